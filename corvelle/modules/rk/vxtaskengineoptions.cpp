/*
 * Shows and edits per-engine settings stored in the engine_options table, with one row per engine
 * and a global row under id 0 that supplies what an engine leaves empty. Opening a project fills
 * the engine list, and selecting a row makes it the current engine and loads its stored options
 * into the property rows. An edit goes the other way, from a property row through a check into an
 * UPDATE for the current engine. The row's key name doubles as the column name, which ties the
 * static row table, the SQL and the editor together. Writes that fail are followed by a re-read,
 * so the editor follows the table.
 */
#include "vxtaskengineoptions.h"

#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "qrengineoptions.h"
#include "vxbooledititem.h"
#include "vxdatabaselocker.h"
#include "vxengineoptions.h"
#include "vxengineoptionskeys.h"
#include "vxengineoptionslistviewitem.h"
#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxlineedititem.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxpropertygroupitem.h"
#include "vxpropertylistview.h"
#include "vxqueryrun.h"
#include "vxquickreportrun.h"
#include "vxranking.h"
#include "vxsplittertext.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"

namespace {

// Must be the same context as in the QT_TRANSLATE_NOOP marks below, otherwise the lookup in
// translated() finds no translation and the English text appears.
const char *const kContext = "vxTaskEngineOptions";

// Columns are read by name in fillPropertyRows, so their order is free, but the key of each editor
// row has to be among them.
const QString kSelectOptions = QStringLiteral(
    "SELECT timeout, send_pages, send_redirects, max_attempts, max_redirects_http, max_redirects_html, "
    "max_wait_html, page_limit, delay_min, delay_max, get_links, get_images, hdr_user_agent, hdr_accept, "
    "hdr_accept_lang, keyword_delay, block_update, log_activity, matching_only FROM engine_options WHERE "
    "engine_id=?");

// Writes empty strings rather than deleting the row. An empty option means "inherit", so the row
// stays in place for later edits, which are plain UPDATEs and need it to exist.
const QString kResetOptions = QStringLiteral(
    "UPDATE engine_options SET timeout='',send_pages='',send_redirects='',max_attempts='',max_redirects_http='',"
    "max_redirects_html='',max_wait_html='',page_limit='',delay_min='',delay_max='',get_links='',get_images='',"
    "hdr_user_agent='',hdr_accept='',hdr_accept_lang='', keyword_delay='', block_update='', log_activity='', "
    "matching_only='' WHERE engine_id=?");

// One option row of the editor, in display order. A maximum length below 0
// makes a true/false row.
struct OptionRow
{
    // Rows of one heading must stand next to each other in the table: createPropertyRows compares
    // with the row before and would open a second group of the same name otherwise.
    const char *heading;
    // Null puts the row directly under its heading.
    const char *subHeading;
    // Serves as the row's key name and as the column name in engine_options, so it has to match
    // the column exactly.
    const char *key;
    // Holds the untranslated text, as do the headings; translated() looks it up when the row is
    // built.
    const char *caption;
    int maxLength;
};

// The two meta refresh rows edit the option their caption names: the number
// of refreshes is max_redirects_html, the wait before one max_wait_html.
const OptionRow kOptionRows[] = {
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Connection Settings"), nullptr, "timeout",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Timeout (sec)"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Connection Settings"), nullptr, "max_attempts",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum Attempts"), 1 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"), nullptr, "page_limit",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum Pages to Download"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"), nullptr, "max_redirects_http",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum HTTP Redirects"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"),
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Delays Between Pages"), "delay_min",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Minimum (sec)"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"),
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Delays Between Pages"), "delay_max",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum (sec)"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"),
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Meta Tag 'Refresh'"), "max_redirects_html",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum Refreshes"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Page Settings"),
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Meta Tag 'Refresh'"), "max_wait_html",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Maximum Wait Before Refresh (sec)"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Keyword Settings"), nullptr, "keyword_delay",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Minimum Delay Between Keywords (sec)"), 3 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Domain Settings"), nullptr, "matching_only",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Throw Out Results Not Matching My Domains"), -1 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Request Header Settings"), nullptr, "hdr_accept",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "accept"), 255 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Request Header Settings"), nullptr, "hdr_accept_lang",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "accept-language"), 255 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Request Header Settings"), nullptr, "hdr_user_agent",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "user-agent"), 255 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Troubleshooting"), nullptr, "log_activity",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Log Parser Activity"), -1 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Troubleshooting"), nullptr, "block_update",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Block Parser from Updating"), -1 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Troubleshooting"), nullptr, "send_pages",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Store Returned Pages"), -1 },
    { QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Troubleshooting"), nullptr, "send_redirects",
        QT_TRANSLATE_NOOP("vxTaskEngineOptions", "Store Redirect Requests"), -1 },
};

// The table's texts are only marked for translation where they are defined. The lookup waits until
// the rows are created, when the application's translators can be in place.
QString translated(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// The wait cursor while the task reads or writes the project.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so these objects may nest, as when loading the engine
    // list goes on to selectionChanged. Each destructor removes the one cursor its constructor
    // pushed, on early returns too.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that belongs to an outer
    // scope.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Gives null for a null item as well as for an item of another type, so callers test the result
// once for both cases.
vxEngineOptionsListViewItem *engineRow(QTreeWidgetItem *item)
{
    return dynamic_cast<vxEngineOptionsListViewItem *>(item);
}

} // namespace

// The static is built on the first call and shared from then on, so the returned reference stays
// valid for callers that keep it.
const vxTaskInfo &vxTaskEngineOptions::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 1000, 0, "vxEngineOptionsTask",
        QT_TRANSLATE_NOOP("vxEngineOptionsTask", "  Engine Properties"),
        QT_TRANSLATE_NOOP("vxEngineOptionsTask", "Engine Properties"), nullptr, "rk_engine_options.html",
        "engineproperties" };
    return info;
}

// The property rows are created before the itemEdited signal is connected, so building them cannot
// reach the code that writes to the project. The saved column widths are applied last, once the
// details list is set up.
vxTaskEngineOptions::vxTaskEngineOptions(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxEngineOptionsTask(parent, name, flags)
{
    lvDetails->setRootIsDecorated(true);
    // The query delivers the engines in display order and the global row has to stay first;
    // sorting in the widget would upset both.
    lvSource->setSortingEnabled(false);
    setTaskInfo(taskInfo());
    statusBar()->hide();

    createPropertyRows();
    setupToolBar();
    installEventFilters(this);
    readSettings();
}

// The layout is saved here because the child widgets still exist in this body; they are destroyed
// later, by the base classes.
vxTaskEngineOptions::~vxTaskEngineOptions()
{
    writeSettings();
}

// Like postOpenTables, reports success even when the engines could not be read: the loader tells
// the user itself and leaves the global row usable.
bool vxTaskEngineOptions::postAddTables()
{
    loadSearchEngineListView();
    return true;
}

bool vxTaskEngineOptions::postOpenTables()
{
    loadSearchEngineListView();
    return true;
}

// The lists never show an engine or a value of a project that has closed.
void vxTaskEngineOptions::closeProject()
{
    // Comes first because it also cancels an open edit, which must not be committed once its
    // project is gone.
    clearPropertyRows();
    // Blanking the values is not enough, since the inherited texts also come from the project's
    // global row.
    for (vxPropertyListViewItem *row : std::as_const(_optionRows))
        row->setInheritedText(QString(), QString());
    // The item is about to be deleted by clear(), so the pointer is dropped before it can dangle.
    _currentEngineItem = nullptr;
    {
        // Keeps the list's selection signal from reaching selectionChanged while the items are
        // being removed.
        const QSignalBlocker quiet(lvSource);
        lvSource->clear();
    }
    _globalValues.clear();
    updateActions();
}

// Changed tables cause no reload here; the engine list is rebuilt by the two hooks that run when
// tables are added or opened.
void vxTaskEngineOptions::tablesChanged(const QStringList &) { }

// Copy and paste are switched off for this task. Either action may be null, hence the tests.
void vxTaskEngineOptions::updateActions()
{
    if (editCopyAction)
        editCopyAction->setEnabled(false);
    if (editPasteAction)
        editPasteAction->setEnabled(false);
}

void vxTaskEngineOptions::showEvent(QShowEvent *event)
{
    vxEngineOptionsTask::showEvent(event);
    lvSource->setFocus();
}

// The text goes to the main window's bar, since this task hides its own. Without a main window or
// a bar the message is dropped.
void vxTaskEngineOptions::message(const QString &text, int milliseconds)
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    // Looks for an existing bar instead of calling QMainWindow::statusBar(), which would create
    // one if the window had none. Restricting the search to direct children avoids picking the bar
    // of an embedded window.
    QStatusBar *bar = window ? window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar)
        bar->showMessage(text, milliseconds);
}

// Walks the table once and opens a group whenever the heading or subheading text changes. For
// example, delay_min follows max_redirects_http under "Page Settings", so it keeps that heading
// but opens "Delays Between Pages"; delay_max then joins it, and max_redirects_html opens "Meta
// Tag 'Refresh'" under the same heading.
void vxTaskEngineOptions::createPropertyRows()
{
    vxPropertyGroupItem *heading = nullptr;
    vxPropertyGroupItem *subHeading = nullptr;
    const char *headingText = nullptr;
    const char *subHeadingText = nullptr;
    for (const OptionRow &option : kOptionRows) {
        // Compares the text, not the pointers, because equal string literals need not share one
        // address.
        if (!headingText || qstrcmp(headingText, option.heading) != 0) {
            heading = new vxPropertyGroupItem(lvDetails, translated(option.heading));
            _groupRows << heading;
            headingText = option.heading;
            // A new heading forgets the subheading, so the same subheading text under two headings
            // would give two groups.
            subHeading = nullptr;
            subHeadingText = nullptr;
        }
        if (option.subHeading && (!subHeadingText || qstrcmp(subHeadingText, option.subHeading) != 0)) {
            subHeading = new vxPropertyGroupItem(heading, translated(option.subHeading));
            _groupRows << subHeading;
            subHeadingText = option.subHeading;
        }
        QTreeWidgetItem *parent = option.subHeading ? static_cast<QTreeWidgetItem *>(subHeading) : heading;
        const QString key = QString::fromLatin1(option.key);
        // matching_only has -1 and becomes a true/false row, while max_attempts has 1 and becomes
        // a text field for a single character.
        if (option.maxLength < 0)
            _optionRows << new vxBoolEditItem(parent, key, translated(option.caption), -1);
        else
            _optionRows << new vxLineEditItem(parent, key, translated(option.caption), QString(), option.maxLength,
                nullptr, false, QLineEdit::Normal);
    }
    lvDetails->expandAll();
}

// Connects the two lists to their handlers and builds the buttons. selectionChanged uses
// resetEngineButton, so this has to run before the first engine list is loaded.
void vxTaskEngineOptions::setupToolBar()
{
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Only a newly selected row counts, as with a single-selection list.
        const QList<QTreeWidgetItem *> selected = lvSource->selectedItems();
        // Clearing the list leaves nothing selected; that case is ignored and the current engine
        // stays as the clearing code set it.
        if (!selected.isEmpty())
            selectionChanged(selected.first());
    });
    connect(lvDetails, &vxPropertyListView::itemEdited, this, &vxTaskEngineOptions::itemEdited);

    // Serves all three buttons. The object name and icon name are fixed identifiers, while the
    // text and the help arrive already translated.
    const auto makeButton = [this](const char *objectName, const char *icon, const QString &text,
                                const QString &whatsThis) {
        auto *button = new QToolButton(toolBar);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setIcon(loadIconSet(QString::fromLatin1(icon)));
        button->setText(text);
        button->setToolTip(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setWhatsThis(whatsThis);
        button->setAutoRaise(true);
        toolBar->addWidget(button);
        return button;
    };
    resetAllButton = makeButton("resetAllButton", "resetall.png", tr("Reset All"),
        tr("Click to reset global and all engines properties back to default values."));
    resetEngineButton = makeButton("resetEngineButton", "resetengine.png", tr("Reset Engine"),
        tr("Click to reset the selected engine's properties back to default values."));
    toolBar->addSeparator();
    quickReportButton = makeButton("quickReportButton", "quickreport.png", tr("Quick Report"),
        tr("Click to choose a Quich Report for your engine options."));

    quickReportMenu = new QMenu(quickReportButton);
    quickReportMenu->setObjectName(QStringLiteral("quickReportMenu"));
    // Pairs each menu text with the member function it starts, so a further report needs one more
    // entry here and no separate connect call.
    const std::pair<QString, void (vxTaskEngineOptions::*)()> reports[] = {
        { tr("Connection Settings"), &vxTaskEngineOptions::reportByConnectionSettings },
        { tr("Page Settings"), &vxTaskEngineOptions::reportByPageSettings },
        { tr("Keyword Settings"), &vxTaskEngineOptions::reportByKeywordSettings },
        { tr("Domain Settings"), &vxTaskEngineOptions::reportByDomainSettings },
        { tr("Request Header Settings"), &vxTaskEngineOptions::reportByRequestHeaderSettings },
        { tr("Troubleshooting"), &vxTaskEngineOptions::reportByTroubleshooting },
    };
    for (const auto &report : reports) {
        QAction *action = quickReportMenu->addAction(report.first);
        connect(action, &QAction::triggered, this, report.second);
    }
    quickReportButton->setMenu(quickReportMenu);
    // The arrow opens the menu; the button repeats the report chosen last.
    quickReportButton->setPopupMode(QToolButton::MenuButtonPopup);

    connect(resetAllButton, &QToolButton::clicked, this, &vxTaskEngineOptions::clearAllOptions);
    connect(resetEngineButton, &QToolButton::clicked, this, &vxTaskEngineOptions::clearOptions);
    // This is the starting choice, before a report has been picked; runQuickReport replaces the
    // connection with the report it has just run.
    connect(quickReportButton, &QToolButton::clicked, this, &vxTaskEngineOptions::reportByConnectionSettings);
}

// The column widths are one comma-separated text: "200,90" sets column 0 to 200 and column 1 to
// 90. Surplus numbers are ignored, and columns without a number keep their width.
void vxTaskEngineOptions::readSettings()
{
    // A damaged value leaves the designed sizes rather than an even split.
    restoreSplitterSizes(splitter, vxEngineOptionsKeys::splitter);
    const QString widths = vxEngineOptionsKeys::detail.value();
    if (widths.isEmpty())
        return;
    const QStringList parts = widths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size() && i < lvDetails->columnCount(); ++i)
        lvDetails->setColumnWidth(i, parts.at(i).trimmed().toInt());
}

void vxTaskEngineOptions::writeSettings()
{
    // An unattended run's window is nobody's: the layout the user left stays.
    if (isAutoMode() || isServiceRun())
        return;
    // Written in column order and joined with commas, the form readSettings splits again.
    QStringList widths;
    for (int i = 0; i < lvDetails->columnCount(); ++i)
        widths << QString::number(lvDetails->columnWidth(i));
    vxSettings settings;
    storeSplitterSizes(splitter, vxEngineOptionsKeys::splitter, settings);
    vxEngineOptionsKeys::detail.setValue(settings, widths.join(QLatin1Char(',')));
}

// Rebuilds the engine list under a fresh global row and then shows the global options. If the
// database cannot be locked, the list holds just the global row and no message appears.
void vxTaskEngineOptions::loadSearchEngineListView()
{
    WaitCursor wait;
    // The rows go with the old project; so does an edit still open for one of them.
    lvDetails->cancelEdit();
    // Cleared before the items are deleted. It also tells selectionChanged at the end that no
    // earlier engine has an edit to finish.
    _currentEngineItem = nullptr;
    lvSource->clear();

    // Id 0 marks this row as the global one throughout the class, and also addresses its row in
    // engine_options.
    auto *global = new vxEngineOptionsListViewItem(lvSource, tr("Global Properties"), 0);
    global->setIcon(0, QIcon(loadPixmap(QStringLiteral("default_16.png"))));
    // Carries a read error out of the block below, so that the message box opens after the
    // database lock has been released rather than while it is held.
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlDatabase &db = *locker.database();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral(
                "SELECT se.engine_id, se.name, se.engine_type, se.engine_set, se.locale FROM se_link l LEFT OUTER "
                "JOIN se ON l.engine_id = se.engine_id WHERE l.category_id = ? ORDER BY lower(se.name), se.locale, "
                "se.engine_type, se.engine_set"));
            query.addBindValue(1);
            vxRanking::execSkippable(db, query);
            checkSqlError(query, QStringLiteral("loadSearchEngineListView"));
            // Each new row is inserted behind the one before, which keeps the query's order with
            // the global row on top.
            QTreeWidgetItem *after = global;
            vxSqlRows rows(query);
            while (rows.next()) {
                // A link to an engine that is gone would be a second, nameless
                // global row.
                if (query.isNull(0))
                    continue;
                const int engineId = query.value(0).toInt();
                auto *row = new vxEngineOptionsListViewItem(lvSource, after, query.value(1).toString(), engineId);
                row->setIcon(0, QIcon(loadPixmap(engineIconName(engineId))));
                after = row;
            }
            // A read can break off after some rows were delivered, which looks like a normal end
            // of the loop unless it is asked for here.
            if (rows.readFailed()) {
                checkSqlError(query, QStringLiteral("loadSearchEngineListView"));
                failed = rows.error();
            }
        }
    }
    if (failed.isValid()) {
        // Some of the engines would pass for all of them: only the global
        // row stays.
        while (lvSource->topLevelItemCount() > 1)
            delete lvSource->takeTopLevelItem(1);
        vxMessageBox::warning(this, tr("Not Read"),
            tr("<qt>The search engines could not be read from the project.<br><br>%1</qt>")
                .arg(failed.text().left(4096).toHtmlEscaped()),
            tr("OK"));
    }
    // Called directly, so the property rows are filled without waiting for a selection signal from
    // the list. It also disables the Reset Engine button, because the global row has id 0.
    selectionChanged(global);
}

// Engine 12 gets se_12.png if that picture loads, otherwise the blank icon, so rows without a
// picture of their own still line up.
QString vxTaskEngineOptions::engineIconName(int engineId)
{
    const QString name = QStringLiteral("se_%1.png").arg(engineId);
    return loadPixmap(name).isNull() ? QStringLiteral("blank_16x16.png") : name;
}

// Makes the item the current engine and loads its options. The pending edit has to be dealt with
// first: itemEdited writes to whatever _currentEngineItem points at, so switching earlier would
// store the value under the new engine.
void vxTaskEngineOptions::selectionChanged(QTreeWidgetItem *item)
{
    // A value still being edited belongs to the engine shown until now.
    if (_currentEngineItem)
        lvDetails->sourceChanged(lvDetails->currentItem());
    _currentEngineItem = item;
    vxEngineOptionsListViewItem *engine = engineRow(item);
    if (engine)
        resetEngineButton->setEnabled(engine->engineId() != 0);

    WaitCursor wait;
    // Asks for a missing row to be added, because edits update an existing row and would otherwise
    // change nothing for an engine that has none yet.
    if (engine)
        showOptions(engine->engineId(), true);
}

// Returns true once the rows have been filled from the table. It takes its own database lock, so
// itemEdited and clearAllOptions leave the scope of theirs before calling it. The global values
// are stored before the rows are filled, because the inherited texts are worked out from them.
bool vxTaskEngineOptions::showOptions(int engineId, bool addMissingRow)
{
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlDatabase &db = *locker.database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(kSelectOptions);

    // An engine's empty option takes the global one: read that first.
    QHash<QString, QString> global;
    // The global row has nothing above it to inherit from; for id 0 the hash stays empty and the
    // built-in defaults are shown.
    if (engineId != 0) {
        query.addBindValue(0);
        vxRanking::execSkippable(db, query);
        checkSqlError(query, QStringLiteral("loadSearchEngineListView::global"));
        vxSqlRows rows(query);
        // A project without a global row is no error: the hash stays empty, with the same result
        // as empty global options.
        if (rows.next()) {
            for (const vxPropertyListViewItem *row : std::as_const(_optionRows))
                global.insert(row->keyName(), query.value(row->keyName()).toString());
        }
        // Empty options would show no global value to take.
        if (rows.readFailed()) {
            checkSqlError(query, QStringLiteral("loadSearchEngineListView::global"));
            return false;
        }
        query.finish();
    }
    _globalValues = global;

    query.addBindValue(engineId);
    vxRanking::execSkippable(db, query);
    checkSqlError(query, QStringLiteral("loadSearchEngineListView::query"));
    vxSqlRows rows(query);
    if (rows.next()) {
        fillPropertyRows(query);
        return true;
    }
    // A row not read is no missing row: a second one would be added.
    if (rows.readFailed()) {
        checkSqlError(query, QStringLiteral("loadSearchEngineListView::query"));
        return false;
    }
    // Set by selectionChanged alone. The calls made after a failed or refused change just re-read,
    // and do not write to the table again.
    if (!addMissingRow)
        return false;
    // Ends the read before the same connection is used for writing.
    query.finish();

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO engine_options ( engine_id ) VALUES ( ? )"));
    insert.addBindValue(engineId);
    vxRanking::execSkippable(db, insert);
    checkSqlError(insert, QStringLiteral("loadSearchEngineListView::insert"));

    // finish() keeps the bound values, so the query runs again for the same engine without a new
    // bind. Reading the row back shows what the table really holds, including any column defaults.
    vxRanking::execSkippable(db, query);
    checkSqlError(query, QStringLiteral("loadSearchEngineListView::query2"));
    if (!query.next())
        return false;
    fillPropertyRows(query);
    return true;
}

// The query must already stand on a row. A NULL column gives an empty string, which counts as "not
// set" just like a stored empty string.
void vxTaskEngineOptions::fillPropertyRows(QSqlQuery &query)
{
    // get_links and get_images have no row.
    for (vxPropertyListViewItem *row : std::as_const(_optionRows))
        row->setValue(query.value(row->keyName()).toString());
    showInheritedValues();
}

// Sets the text that stands for an option the engine leaves empty. With a global timeout of 30, an
// engine's timeout row gets 30 and the note about the Global Properties; with an empty global
// timeout it gets the built-in default and the other note. It relies on _currentEngineItem and
// _globalValues being up to date.
void vxTaskEngineOptions::showInheritedValues()
{
    const vxEngineOptionsListViewItem *engine = engineRow(_currentEngineItem);
    // With no current engine the rows are treated like the global row, so no global value is
    // looked up.
    const bool global = !engine || engine->engineId() == 0;
    for (vxPropertyListViewItem *row : std::as_const(_optionRows)) {
        const QString key = row->keyName();
        const QString globalValue = global ? QString() : _globalValues.value(key);
        const bool fromGlobal = !globalValue.isEmpty();
        QString value = fromGlobal ? globalValue : vxQueryRun::defaultOption(key);
        // Stored true/false values are turned into the wording the row itself uses.
        if (dynamic_cast<vxBoolEditItem *>(row))
            value = vxBoolEditItem::textOf(value);
        else if (value.isEmpty())
            value = tr("(browser profile)");
        row->setInheritedText(value,
            fromGlobal ? tr("Not set for this engine: the Global Properties value is used.")
                       : tr("Not set: the built-in default is used."));
    }
}
// Changes the display and leaves the table alone; the reset functions call it after their UPDATE
// has succeeded. The inherited texts are kept, so after a reset the rows show what the engine now
// falls back to.
void vxTaskEngineOptions::clearPropertyRows()
{
    // An editor still open would put its old text back on its next commit.
    lvDetails->cancelEdit();
    for (vxPropertyListViewItem *row : std::as_const(_optionRows))
        row->setValue(QString());
}

// Covers the text rows of the table apart from the three request headers. The key of a new number
// row has to be added here as well, or itemEdited will store its text unchecked.
bool vxTaskEngineOptions::isNumericOption(const QString &key)
{
    static const QStringList numeric = { QStringLiteral("timeout"), QStringLiteral("max_attempts"),
        QStringLiteral("page_limit"), QStringLiteral("max_redirects_http"), QStringLiteral("delay_min"),
        QStringLiteral("delay_max"), QStringLiteral("max_redirects_html"), QStringLiteral("max_wait_html"),
        QStringLiteral("keyword_delay") };
    return numeric.contains(key);
}

// Stores one edited value for the current engine. Editing the global row needs no update of
// _globalValues, because showOptions reads them again when an engine is selected.
void vxTaskEngineOptions::itemEdited(QTreeWidgetItem *item)
{
    WaitCursor wait;
    vxEngineOptionsListViewItem *engine = engineRow(_currentEngineItem);
    auto *row = dynamic_cast<vxPropertyListViewItem *>(item);
    if (!engine || !row)
        return;
    const QString key = row->keyName();
    // The key becomes part of the SQL text below, where a name cannot be bound, so just known
    // columns pass. engine_id is refused because changing it would hand the row to another engine.
    if (key == QLatin1String("engine_id") || !vxEngineOptions::columns().contains(key))
        return;
    QString value = row->value();

    // A number row takes a whole number or nothing; anything else would be
    // read as 0 by every run.
    if (isNumericOption(key) && !value.trimmed().isEmpty()) {
        bool number = false;
        value.trimmed().toInt(&number);
        if (!number) {
            vxMessageBox::warning(this, tr("Engine Properties"),
                tr("<p>\"%1\" takes a whole number, such as 15, or nothing for the value it inherits.</p>"
                   "<p>\"%2\" is not a whole number; the property keeps its value.</p>")
                    .arg(row->text(0).toHtmlEscaped(), value.toHtmlEscaped()),
                tr("OK"));
            showOptions(engine->engineId(), false);
            return;
        }
        value = value.trimmed();
        row->setValue(value);
    }

    bool written = false;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        QSqlQuery query(db);
        // The column comes from the fixed row table, the value is bound.
        query.prepare(QStringLiteral("UPDATE engine_options SET %1=? WHERE engine_id=?").arg(key));
        // A null QString would be bound as SQL NULL. Turning it into an empty string keeps the
        // form that the reset statement writes.
        query.addBindValue(value.isNull() ? QString(QLatin1String("")) : value);
        query.addBindValue(engine->engineId());
        vxRanking::execSkippable(db, query);
        written = checkSqlError(query, QStringLiteral("itemEdited"));
    }
    // Never show a value as stored that was not: the rows go back to what
    // the table holds.
    if (!written)
        showOptions(engine->engineId(), false);
}

// Empties the options of the current engine, which then inherits each of them. The global row is
// refused here as well as by the disabled button, so the rule does not depend on the button's
// state.
void vxTaskEngineOptions::clearOptions()
{
    WaitCursor wait;
    vxEngineOptionsListViewItem *engine = engineRow(_currentEngineItem);
    if (!engine || engine->engineId() == 0)
        return;
    bool cleared = false;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        QSqlQuery query(db);
        query.prepare(kResetOptions);
        query.addBindValue(engine->engineId());
        vxRanking::execSkippable(db, query);
        cleared = checkSqlError(query, QStringLiteral("clearOptions"));
    }
    // A failed reset leaves the stored values, and the rows show them.
    if (cleared)
        clearPropertyRows();
}

// Resets the engines in the list after a confirmation, in one transaction where the database
// offers it. Suppose engines 3, 5 and 9 are listed and 5 fails: with a transaction all three keep
// their values; without one, 3 and 9 are cleared and 5 keeps its own.
void vxTaskEngineOptions::clearAllOptions()
{
    const int answer = vxMessageBox::question(this, tr("Clear All Options"),
        tr("Are you sure you want to clear the options for all the listed search engines?"), tr("&Yes"), tr("&No"),
        QString(), 0, 1, true);
    // Answer 0 is the first button, Yes; any other answer leaves the project untouched.
    if (answer != 0)
        return;

    WaitCursor wait;
    bool cleared = true;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        // All engines or none; without transactions each engine on its own.
        std::optional<vxSqlTransaction> transaction(std::in_place, db);
        const bool atomic = transaction->isActive();
        if (!atomic)
            transaction.reset();
        QSqlQuery query(db);
        query.prepare(kResetOptions);
        for (int i = 0; i < lvSource->topLevelItemCount(); ++i) {
            vxEngineOptionsListViewItem *engine = engineRow(lvSource->topLevelItem(i));
            if (!engine || engine->engineId() == 0)
                continue;
            // Binds by position, so each pass overwrites the same placeholder while the statement
            // stays prepared.
            query.bindValue(0, engine->engineId());
            if (atomic)
                transaction->exec(query);
            else
                query.exec();
            if (!checkSqlError(query, QStringLiteral("clearAllOptions"))) {
                cleared = false;
                // One failure already dooms the transaction, so the rest is skipped. Without a
                // transaction the loop goes on, to clear as many engines as it can.
                if (atomic)
                    break;
            }
        }
        if (atomic) {
            // A commit can fail although each UPDATE succeeded. No query holds that error, so it
            // is logged from the transaction and then treated like a failed UPDATE.
            if (cleared && !transaction->commit()) {
                qWarning().noquote() << QStringLiteral("SQLError(vxTaskEngineOptions::clearAllOptions) ")
                        + transaction->why();
                cleared = false;
            }
            if (!cleared)
                transaction->rollback();
        }
    }
    vxEngineOptionsListViewItem *engine = engineRow(_currentEngineItem);
    if (cleared && engine && engine->engineId() != 0)
        clearPropertyRows();
    else if (!cleared && engine)
        showOptions(engine->engineId(), false);
}

// Adds the class name to the place shown in the log and returns the outcome, true meaning no
// error. The leading :: is needed to reach the global function; without it this method would call
// itself.
bool vxTaskEngineOptions::checkSqlError(QSqlQuery &query, const QString &where)
{
    return ::checkSqlError(query, QStringLiteral("vxTaskEngineOptions::") + where);
}

// Runs a report and makes it the one a plain click repeats. The first argument picks the report
// method, the second is the slot of this class that called. Choosing Page Settings from the menu
// runs that report and leaves the button connected to reportByPageSettings.
void vxTaskEngineOptions::runQuickReport(
    const QString &(qrEngineOptions::*method)(), void (vxTaskEngineOptions::*slot)())
{
    const QString title = tr("Engine Options Report");
    ::runQuickReport(this, title, tr("Displaying report..."), true, [title, method](reProgress *progress) {
        qrEngineOptions report(title, progress);
        return (report.*method)();
    });
    // A plain click on the button repeats the report chosen last.
    disconnect(quickReportButton, &QToolButton::clicked, this, nullptr);
    connect(quickReportButton, &QToolButton::clicked, this, slot);
}

// This slot and the five below each pass themselves along with their report method. The two must
// belong together, or a click on the button would repeat a different report from the one just
// shown.
void vxTaskEngineOptions::reportByConnectionSettings()
{
    runQuickReport(&qrEngineOptions::byConnectionSettings, &vxTaskEngineOptions::reportByConnectionSettings);
}

void vxTaskEngineOptions::reportByPageSettings()
{
    runQuickReport(&qrEngineOptions::byPageSettings, &vxTaskEngineOptions::reportByPageSettings);
}

void vxTaskEngineOptions::reportByRequestHeaderSettings()
{
    runQuickReport(&qrEngineOptions::byRequestHeaderSettings, &vxTaskEngineOptions::reportByRequestHeaderSettings);
}

void vxTaskEngineOptions::reportByKeywordSettings()
{
    runQuickReport(&qrEngineOptions::byKeywordSettings, &vxTaskEngineOptions::reportByKeywordSettings);
}

void vxTaskEngineOptions::reportByDomainSettings()
{
    runQuickReport(&qrEngineOptions::byDomainSettings, &vxTaskEngineOptions::reportByDomainSettings);
}

void vxTaskEngineOptions::reportByTroubleshooting()
{
    runQuickReport(&qrEngineOptions::byTroubleshooting, &vxTaskEngineOptions::reportByTroubleshooting);
}
