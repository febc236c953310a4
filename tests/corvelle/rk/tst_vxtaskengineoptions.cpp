// The Engine Properties task on a real project (SQLite, and the PostgreSQL and
// MariaDB test servers when they run), driven through its widgets: the engine
// list and option rows, writing global and per-engine values, what a query
// job inherits from them, Reset Engine and Reset All, a reload while a value
// is edited, failed writes, and the window settings.

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "cvsplitterdrag.h"
#include "trkproject.h"
#include "vxengineoptionslistviewitem.h"
#include "vxmessagebox.h"
#include "vxpropertylistview.h"
#include "vxpropertylistviewitem.h"
#include "vxqueryrun.h"
#include "vxsettings.h"
#include "vxtaskengineoptions.h"

namespace {

// These are the 19 option columns of engine_options that the tests check. The details list has a
// row for 17 of them: get_links and get_images have none. Checks through the widgets therefore
// expect 17 values, while checks through the database run over all 19. A new option column belongs
// here, and if it also gets a row, the 17 in the tests changes too.
const QStringList kOptionColumns = { "timeout", "send_pages", "send_redirects", "max_attempts", "max_redirects_http",
    "max_redirects_html", "max_wait_html", "page_limit", "delay_min", "delay_max", "get_links", "get_images",
    "hdr_user_agent", "hdr_accept", "hdr_accept_lang", "keyword_delay", "block_update", "log_activity",
    "matching_only" };

} // namespace

// Each test opens a fresh project with the same few engines, shows the task window on it, acts
// through clicks and key presses, then compares two sides: what the rows show and what
// engine_options holds. The helpers below keep those sides apart: type(), pick() and choose()
// drive the widgets, row() and shownValues() read them, and stored() goes to the database
// directly. The tests don't build on each other, because init() and cleanup() run around each one
// and around each data row.
class tst_vxTaskEngineOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    // Qt Test pairs a slot with the slot of the same name plus "_data", so each test that runs on
    // all backends needs its own small function here, even though the three share one table.
    void editGlobalAndEngine_data() { backends(); }
    void editGlobalAndEngine();
    void editThenChooseAnotherEngine();
    void showsTheValuesInForce();
    void numberRowsRefuseText_data();
    void numberRowsRefuseText();
    void jobsInheritTheOptions_data() { backends(); }
    void jobsInheritTheOptions();
    void resetEngine_data() { backends(); }
    void resetEngine();
    void resetAll_data();
    void resetAll();
    void reloadWhileEditing();
    void failedWritesShowWhatIsStored();
    void windowSettings();
    void screenshot();

private:
    void backends();
    bool openProject(const QString &backend);
    void makeTask();
    vxPropertyListViewItem *row(const QString &key) const;
    vxEngineOptionsListViewItem *engine(const QString &name) const;
    void choose(QTreeWidgetItem *engineRow);
    bool type(const QString &key, const QString &text);
    bool pick(const QString &key, int entry);
    QString stored(int engineId, const QString &column);
    QStringList shownValues() const;
    QLineEdit *lineEditor() const
    {
        // The editor is found by its object name among the children of the viewport, so the result
        // is null when no line edit is open. The tests use this both to reach the editor and to
        // prove that it is gone.
        return _task->lvDetails->viewport()->findChild<QLineEdit *>("vxLineEditItem::lineEdit");
    }

    // One folder serves all tests of the run, and the projects are opened under it. QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir _dir;
    tRkProject _project;
    // The window has no parent, so the test owns it: cleanup() deletes it, and a test that deletes
    // it earlier has to replace the pointer or set it to null.
    vxTaskEngineOptions *_task = nullptr;
};

// This has to be a macro, because QFAIL and QSKIP return from the function they stand in; inside a
// helper they would end the helper and let the test run on without a project. An error text means
// a real failure. Without one the backend is merely not available, which skips the test unless the
// servers are required. The do/while makes the macro a single statement.
#define OPEN_PROJECT(backend)                                                                                   \
    do {                                                                                                        \
        if (!openProject(backend)) {                                                                            \
            if (!_project.error().isEmpty())                                                                    \
                QFAIL(qPrintable(_project.error()));                                                            \
            if (tRkProject::serversRequired())                                                                  \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _project.skipReason()));    \
            QSKIP(qPrintable(_project.skipReason()));                                                           \
        }                                                                                                       \
        makeTask();                                                                                             \
    } while (false)

void tst_vxTaskEngineOptions::initTestCase()
{
    // When initTestCase() fails, Qt Test runs none of the test functions, so a missing folder is
    // reported once here and not in each test.
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

void tst_vxTaskEngineOptions::init()
{
    // Window settings outlive a window, so those written by the previous test would change the
    // column widths and splitter sizes of the next one. They have to be cleared before makeTask()
    // builds the window.
    vxSettings().clear();
    // A message box that no test expects gets an answer at once, so the run does not wait for a
    // user. The answer -1 is the one resetAll_data() uses for a closed box. Tests that expect a
    // box install their own responder after this one.
    vxMessageBox::setResponder([](const vxMessageRequest &request) {
        qWarning("Unexpected message box: %s", qPrintable(request.text));
        return -1;
    });
}

void tst_vxTaskEngineOptions::cleanup()
{
    // The order matters: the window goes while its project is still open, and the responder is
    // taken away last, so a box raised during closing would still be answered. This also runs
    // after a failed or skipped test, when _task may be null, which delete accepts.
    delete _task;
    _task = nullptr;
    _project.close();
    vxMessageBox::setResponder({});
}

void tst_vxTaskEngineOptions::backends()
{
    QTest::addColumn<QString>("backend");
    // The backend name is also the name of the data row, so a single one can be run from the
    // command line, for example "editGlobalAndEngine:sqlite". A server that is not running skips
    // its own row and leaves the others alone.
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

bool tst_vxTaskEngineOptions::openProject(const QString &backend)
{
    // False with an empty error text is the signal for "skip", and OPEN_PROJECT relies on it. A
    // failure while the engines are being added leaves an error text and ends in a failed test.
    if (!_project.open(backend, _dir.path()))
        return false;
    // Engines in the library (category 1) sort by lower-cased name; one in
    // use only in another category, and a link to an engine that is gone.
    const int mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    // The ids and the names sort differently on purpose: by id the order is Zeta 10, alpha 20,
    // Beta 30, by lower-cased name it is alpha, Beta, Zeta. A list sorted by id, or with capitals
    // first, would fail in layout(). Engine 40 carries the extra flag that keeps it out of the
    // list, and id 99 is linked without being added.
    const bool ok = mine > 2 && _project.addEngine(10, QStringLiteral("Zeta"), 1, 1)
        && _project.addEngine(20, QStringLiteral("alpha"), mine, 2)
        && _project.addEngine(30, QStringLiteral("Beta"), 1, 3)
        && _project.addEngine(40, QStringLiteral("Retired"), 1, 4, true) && _project.linkEngine(99, 1, 5);
    if (!ok && _project.error().isEmpty())
        return false;
    return ok;
}

void tst_vxTaskEngineOptions::makeTask()
{
    _task = new vxTaskEngineOptions(nullptr, QStringLiteral("vxTaskEngineOptions"), Qt::Window);
    _task->resize(900, 700);
    // The tables are loaded before the window is shown, so the tests start with a filled list and
    // the global options in the rows.
    QVERIFY(_task->postOpenTables());
    _task->show();
    _task->activateWindow();
    // Keyboard focus is given to the active window, and layout() checks that the engine list has
    // it, so the test waits here until the window system has activated the window.
    QVERIFY(QTest::qWaitForWindowActive(_task));
}

vxPropertyListViewItem *tst_vxTaskEngineOptions::row(const QString &key) const
{
    // The iterator goes through all levels of the tree, which is needed because rows such as
    // delay_min lie two headings deep. Headings have an empty key and so never match a column
    // name. The result is null for an option without a row. Fetch it again after a reload, since
    // the items are replaced then.
    for (QTreeWidgetItemIterator it(_task->lvDetails); *it; ++it) {
        auto *item = dynamic_cast<vxPropertyListViewItem *>(*it);
        if (item && item->keyName() == key)
            return item;
    }
    return nullptr;
}

vxEngineOptionsListViewItem *tst_vxTaskEngineOptions::engine(const QString &name) const
{
    // Without the recursive flag findItems() looks at the top level and, by default, at column 0,
    // which is where the engine names are. The match is on the whole name, and a name that is not
    // listed gives null.
    const QList<QTreeWidgetItem *> found = _task->lvSource->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : dynamic_cast<vxEngineOptionsListViewItem *>(found.first());
}

void tst_vxTaskEngineOptions::choose(QTreeWidgetItem *engineRow)
{
    QTreeWidget *list = _task->lvSource;
    // The rectangle is in viewport coordinates and would lie outside the visible area for a row
    // that is scrolled away, so the scrolling has to come first. A real click is sent, not a call
    // to set the current item, so the task reacts the same way as for a user.
    list->scrollToItem(engineRow);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(engineRow).center());
}

// Types into an option's line edit and commits with Return; an empty text blanks it.
bool tst_vxTaskEngineOptions::type(const QString &key, const QString &text)
{
    vxPropertyListView *list = _task->lvDetails;
    vxPropertyListViewItem *item = row(key);
    if (!item)
        return false;
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    // The rectangle of a tree item spans all columns, so only its height is used here. The
    // horizontal position comes from the header: ten pixels into column 1, the value column,
    // whatever width column 0 has.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        QPoint(list->header()->sectionViewportPosition(1) + 10, rect.center().y()));
    QLineEdit *editor = lineEditor();
    if (!editor)
        return false;
    // The old text is selected and deleted first, because the editor opens with the stored value
    // and typing could otherwise add to it. With an empty text keyClicks() sends nothing, and
    // Return then commits a blank.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // True means that the editor opened and closed again, not that the value was stored. A refused
    // text and a failed write also return true, so callers check stored() or the row afterwards.
    return !lineEditor();
}

// Chooses an entry of a true/false row (0 empty, 1 true, 2 false) and commits.
bool tst_vxTaskEngineOptions::pick(const QString &key, int entry)
{
    vxPropertyListView *list = _task->lvDetails;
    vxPropertyListViewItem *item = row(key);
    if (!item)
        return false;
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        QPoint(list->header()->sectionViewportPosition(1) + 10, rect.center().y()));
    auto *combo = list->viewport()->findChild<QComboBox *>("vxBoolEditItem::combo");
    if (!combo)
        return false;
    // The index is set directly, so no popup has to be opened and clicked. Nothing is written by
    // that alone as far as the tests go: they look at the database after Return has closed the
    // editor.
    combo->setCurrentIndex(entry);
    QTest::keyClick(combo, Qt::Key_Return);
    return !list->editingItem();
}

QString tst_vxTaskEngineOptions::stored(int engineId, const QString &column)
{
    // A column name can't be a bound parameter, so it is put into the statement as text, while the
    // engine id is bound. Pass names from the list at the top, not arbitrary text.
    const QVariant value
        = _project.scalar(QStringLiteral("SELECT %1 FROM engine_options WHERE engine_id=?").arg(column), { engineId });
    // QString treats a null string and an empty one as equal, so without this marker a NULL in the
    // database would pass for the blank text the tests ask for. With it, comparing to QString()
    // proves that an empty text is stored.
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

QStringList tst_vxTaskEngineOptions::shownValues() const
{
    QStringList values;
    for (const QString &column : kOptionColumns) {
        // value() is what is set for the chosen engine itself; the inherited or default value that
        // a blank row displays is in text(1) and does not appear here. Columns without a row are
        // skipped, so a row that went missing makes the list shorter than 17 and fails the
        // comparison.
        if (const vxPropertyListViewItem *item = row(column))
            values << item->value();
    }
    return values;
}

void tst_vxTaskEngineOptions::layout()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QCOMPARE(_task->windowTitle(), QStringLiteral("  Engine Properties"));
    QCOMPARE(_task->windowIconText(), QStringLiteral("Engine Properties"));
    QCOMPARE(_task->id(), 1000);
    QCOMPARE(_task->offset(), 0);
    QCOMPARE(_task->taskName(), QStringLiteral("engineproperties"));
    QVERIFY(_task->helpFile().endsWith(QStringLiteral("rk_engine_options.html")));
    QVERIFY(!_task->statusBar()->isVisible());
    QCOMPARE(_task->lvSource->headerItem()->text(0), QStringLiteral("Search Engines"));
    QCOMPARE(_task->lvDetails->headerItem()->text(0), QStringLiteral("Property"));
    QCOMPARE(_task->lvDetails->headerItem()->text(1), QStringLiteral("Value"));
    // This holds only for a window that is active, which makeTask() waits for.
    QVERIFY(_task->lvSource->hasFocus());

    // "Global Properties" first and bold, then the engines of the library by
    // lower-cased name; the inactive engine is not in the library, a link
    // without its engine gives no row.
    QStringList names;
    for (int i = 0; i < _task->lvSource->topLevelItemCount(); ++i)
        names << _task->lvSource->topLevelItem(i)->text(0);
    QCOMPARE(names, (QStringList { "Global Properties", "alpha", "Beta", "Zeta" }));
    auto *global = engine(QStringLiteral("Global Properties"));
    QVERIFY(global);
    // Id 0 stands for the global options in engine_options; the later tests read and write the
    // global values under it.
    QCOMPARE(global->engineId(), 0);
    QVERIFY(global->font(0).bold());
    QVERIFY(!engine(QStringLiteral("Beta"))->font(0).bold());
    QVERIFY(!global->icon(0).isNull());
    QCOMPARE(engine(QStringLiteral("Zeta"))->engineId(), 10);
    // No engine image "se_10.png" exists: the blank image stands in.
    QCOMPARE(_task->engineIconName(10), QStringLiteral("blank_16x16.png"));

    // Right after loading the global options show, no row is selected, and
    // Reset Engine is off.
    QCOMPARE(_task->currentEngineItem(), global);
    // The current engine and the selection are separate here: the global options are loaded
    // although nothing is highlighted, so code that asks the selection for the engine would find
    // none at this point.
    QVERIFY(_task->lvSource->selectedItems().isEmpty());
    QVERIFY(!_task->resetEngineButton->isEnabled());
    QVERIFY(_task->resetAllButton->isEnabled());
    QCOMPARE(_task->resetAllButton->text(), QStringLiteral("Reset All"));
    QCOMPARE(_task->quickReportButton->popupMode(), QToolButton::MenuButtonPopup);
    QStringList reports;
    for (QAction *action : _task->quickReportMenu->actions())
        reports << action->text();
    QCOMPARE(reports, (QStringList { "Connection Settings", "Page Settings", "Keyword Settings", "Domain Settings",
                          "Request Header Settings", "Troubleshooting" }));

    // The rows under their headings, each with its column and editor; the
    // two meta refresh rows edit the option their caption names.
    QStringList rows;
    // The tree is turned into one text line per item, so a single comparison covers order,
    // nesting, captions, columns and kinds of editor, and a failure shows the first line that
    // differs.
    for (QTreeWidgetItemIterator it(_task->lvDetails); *it; ++it) {
        auto *item = dynamic_cast<vxPropertyListViewItem *>(*it);
        QVERIFY(item);
        QVERIFY((*it)->isExpanded() || (*it)->childCount() == 0);
        // The indent is two spaces for each level, with at most two levels told apart. "Timeout
        // (sec)" has one heading above it and gets two spaces, "Minimum (sec)" lies under "Delays
        // Between Pages" within "Page Settings" and gets four.
        QString line = QString(QLatin1Char(' ')).repeated(2 * (item->parent() ? item->parent()->parent() ? 2 : 1 : 0))
            + item->text(0);
        if (!item->keyName().isEmpty()) {
            _task->lvDetails->scrollToItem(item);
            _task->lvDetails->editItem(item);
            QWidget *editor = item->editor();
            QVERIFY(editor);
            auto *lineEdit = qobject_cast<QLineEdit *>(editor);
            line += QStringLiteral(" = %1 %2").arg(item->keyName(),
                lineEdit ? QStringLiteral("line %1").arg(lineEdit->maxLength()) : QStringLiteral("combo"));
            // Cancelling closes the editor without committing, so looking at a row leaves its
            // value alone and the next row can be opened.
            _task->lvDetails->cancelEdit();
        } else {
            QVERIFY(item->font(0).bold());
        }
        rows << line;
    }
    QCOMPARE(rows,
        (QStringList { "Connection Settings", "  Timeout (sec) = timeout line 3",
            "  Maximum Attempts = max_attempts line 1", "Page Settings",
            "  Maximum Pages to Download = page_limit line 3", "  Maximum HTTP Redirects = max_redirects_http line 3",
            "  Delays Between Pages", "    Minimum (sec) = delay_min line 3", "    Maximum (sec) = delay_max line 3",
            "  Meta Tag 'Refresh'", "    Maximum Refreshes = max_redirects_html line 3",
            "    Maximum Wait Before Refresh (sec) = max_wait_html line 3", "Keyword Settings",
            "  Minimum Delay Between Keywords (sec) = keyword_delay line 3", "Domain Settings",
            "  Throw Out Results Not Matching My Domains = matching_only combo", "Request Header Settings",
            "  accept = hdr_accept line 255", "  accept-language = hdr_accept_lang line 255",
            "  user-agent = hdr_user_agent line 255", "Troubleshooting", "  Log Parser Activity = log_activity combo",
            "  Block Parser from Updating = block_update combo", "  Store Returned Pages = send_pages combo",
            "  Store Redirect Requests = send_redirects combo" }));
}

void tst_vxTaskEngineOptions::editGlobalAndEngine()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);

    // A global value is written for engine 0 at once.
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("20")));
    QCOMPARE(stored(0, QStringLiteral("timeout")), QStringLiteral("20"));
    QVERIFY(pick(QStringLiteral("send_pages"), 1));
    QCOMPARE(stored(0, QStringLiteral("send_pages")), QStringLiteral("1"));

    // An engine without a row gets one with only its id; every option shows empty.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_options WHERE engine_id=20")).toInt(), 0);
    choose(engine(QStringLiteral("alpha")));
    QCOMPARE(_task->currentEngineItem(), engine(QStringLiteral("alpha")));
    QVERIFY(_task->resetEngineButton->isEnabled());
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_options WHERE engine_id=20")).toInt(), 1);
    // The check covers get_links and get_images too, which the details list could not show. A NULL
    // would come back as "<null>" and fail.
    for (const QString &column : kOptionColumns)
        QVERIFY2(stored(20, column).isEmpty(), qPrintable(column));
    QCOMPARE(shownValues(), QStringList(17, QString()));

    // The engine's own values; the global ones stay.
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("45")));
    QVERIFY(pick(QStringLiteral("matching_only"), 1));
    // The global value is "1", so storing "0" shows that a "No" is a value of its own and is kept
    // apart from an option that is not set.
    QVERIFY(pick(QStringLiteral("send_pages"), 2));
    // The meta refresh rows: the number of refreshes and the wait.
    QVERIFY(type(QStringLiteral("max_redirects_html"), QStringLiteral("4")));
    QVERIFY(type(QStringLiteral("max_wait_html"), QStringLiteral("12")));
    // Both kinds of quotes, the semicolon and the backslash would break a statement pasted
    // together from text, and the backslash is treated differently by the database servers. The
    // text has 40 characters before the 200 x, 240 in all, so it fits into the 255 the editor
    // takes and must come back unchanged.
    const QString agent = QStringLiteral("Mozilla/5.0 (it's \"quoted\"; back\\slash) ") + QString(200, QLatin1Char('x'));
    QVERIFY(type(QStringLiteral("hdr_user_agent"), agent));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("45"));
    QCOMPARE(stored(20, QStringLiteral("matching_only")), QStringLiteral("1"));
    QCOMPARE(stored(20, QStringLiteral("send_pages")), QStringLiteral("0"));
    QCOMPARE(stored(20, QStringLiteral("max_redirects_html")), QStringLiteral("4"));
    QCOMPARE(stored(20, QStringLiteral("max_wait_html")), QStringLiteral("12"));
    QCOMPARE(stored(20, QStringLiteral("hdr_user_agent")), agent);
    QCOMPARE(stored(0, QStringLiteral("timeout")), QStringLiteral("20"));
    QCOMPARE(stored(0, QStringLiteral("send_pages")), QStringLiteral("1"));

    // At most three characters in a number row, one in Maximum Attempts.
    QVERIFY(type(QStringLiteral("page_limit"), QStringLiteral("12345")));
    QCOMPARE(stored(20, QStringLiteral("page_limit")), QStringLiteral("123"));
    QVERIFY(type(QStringLiteral("max_attempts"), QStringLiteral("25")));
    QCOMPARE(stored(20, QStringLiteral("max_attempts")), QStringLiteral("2"));

    // Blanking stores the empty text, not NULL; so does the empty combo entry.
    QVERIFY(type(QStringLiteral("timeout"), QString()));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QString());
    QVERIFY(pick(QStringLiteral("matching_only"), 0));
    QCOMPARE(stored(20, QStringLiteral("matching_only")), QString());

    // Back to the global row and to the engine: each shows its own values.
    choose(engine(QStringLiteral("Global Properties")));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("20"));
    QCOMPARE(row(QStringLiteral("send_pages"))->text(1), QStringLiteral("Yes"));
    QVERIFY(!_task->resetEngineButton->isEnabled());
    choose(engine(QStringLiteral("alpha")));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QString());
    QCOMPARE(row(QStringLiteral("send_pages"))->text(1), QStringLiteral("No"));
    QCOMPARE(row(QStringLiteral("max_redirects_html"))->text(0), QStringLiteral("Maximum Refreshes"));
    QCOMPARE(row(QStringLiteral("max_redirects_html"))->value(), QStringLiteral("4"));
    QCOMPARE(row(QStringLiteral("hdr_user_agent"))->value(), agent);
    // The two rows are those of engines 0 and 20. Choosing alpha a second time must find its row
    // again and not insert another.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_options")).toInt(), 2);
}

void tst_vxTaskEngineOptions::editThenChooseAnotherEngine()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // Beta gets a value that differs from the one typed below. If the open editor were committed
    // after the switch, 99 would end up on engine 30 and replace this 7.
    QVERIFY(_project.setOption(30, QStringLiteral("timeout"), QStringLiteral("7")));
    choose(engine(QStringLiteral("alpha")));
    vxPropertyListView *list = _task->lvDetails;
    // The click is written out here because type() would finish with Return, and this test needs
    // an editor that is still open when the engine changes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        QPoint(list->header()->sectionViewportPosition(1) + 10, list->visualItemRect(row("timeout")).center().y()));
    QVERIFY(lineEditor());
    QTest::keyClicks(lineEditor(), QStringLiteral("99"));
    // Choosing another engine commits the value for the engine it was typed for.
    choose(engine(QStringLiteral("Beta")));
    QVERIFY(!lineEditor());
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("99"));
    QCOMPARE(stored(30, QStringLiteral("timeout")), QStringLiteral("7"));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("7"));
}

// Every row shows the value a query would use: its own, else (greyed) the
// global one, else the built-in default; a job built from the same rows gets
// just those values.
void tst_vxTaskEngineOptions::showsTheValuesInForce()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // The tests recognise an inherited value by the disabled text colour of the list's own
    // palette, so they don't depend on the style or on a fixed colour.
    const QColor grey = _task->lvDetails->palette().color(QPalette::Disabled, QPalette::Text);
    const auto shown = [this](const char *key) { return row(QLatin1String(key))->text(1); };
    const auto greyed
        = [this, &grey](const char *key) { return row(QLatin1String(key))->foreground(1).color() == grey; };

    // The global row with nothing set: the built-in defaults, greyed.
    QCOMPARE(shown("timeout"), QStringLiteral("15"));
    QCOMPARE(shown("max_attempts"), QStringLiteral("1"));
    QCOMPARE(shown("page_limit"), QStringLiteral("1"));
    QCOMPARE(shown("max_redirects_http"), QStringLiteral("5"));
    QCOMPARE(shown("max_wait_html"), QStringLiteral("3"));
    QCOMPARE(shown("delay_min"), QStringLiteral("0"));
    QCOMPARE(shown("send_pages"), QStringLiteral("No"));
    QCOMPARE(shown("hdr_user_agent"), QStringLiteral("(browser profile)"));
    QVERIFY(greyed("timeout") && greyed("send_pages"));
    QCOMPARE(row(QStringLiteral("timeout"))->data(1, Qt::ToolTipRole).toString(),
        QStringLiteral("Not set: the built-in default is used."));
    // The defaults above are display only: the same rows still have an empty value(). This keeps a
    // shown default from being taken for a setting of the engine.
    QCOMPARE(shownValues(), QStringList(17, QString()));

    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("20")));
    QVERIFY(pick(QStringLiteral("send_pages"), 1));
    QVERIFY(type(QStringLiteral("hdr_accept_lang"), QStringLiteral("de")));
    QCOMPARE(shown("timeout"), QStringLiteral("20"));
    QVERIFY(!greyed("timeout"));

    // An engine without values of its own shows the global ones, greyed;
    // what the global row leaves empty shows the default.
    choose(engine(QStringLiteral("alpha")));
    // All three sources meet here. Alpha's timeout is blank and shows the global 20, page_limit is
    // blank in both places and shows the default 1, and both are greyed because neither is alpha's
    // own.
    QCOMPARE(shown("timeout"), QStringLiteral("20"));
    QCOMPARE(shown("send_pages"), QStringLiteral("Yes"));
    QCOMPARE(shown("hdr_accept_lang"), QStringLiteral("de"));
    QCOMPARE(shown("page_limit"), QStringLiteral("1"));
    QVERIFY(greyed("timeout") && greyed("send_pages") && greyed("page_limit"));
    QCOMPARE(row(QStringLiteral("timeout"))->data(1, Qt::ToolTipRole).toString(),
        QStringLiteral("Not set for this engine: the Global Properties value is used."));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QString());

    // Its own value shows plainly; blanked, the inherited one is back.
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("45")));
    QCOMPARE(shown("timeout"), QStringLiteral("45"));
    QVERIFY(!greyed("timeout"));
    QVERIFY(pick(QStringLiteral("send_pages"), 2));
    QCOMPARE(shown("send_pages"), QStringLiteral("No"));
    QVERIFY(!greyed("send_pages"));
    // A blank removes alpha's 45, and the row falls back to the global 20 at once, without the
    // engine being chosen again. The database holds an empty text for alpha, not a copy of the 20.
    QVERIFY(type(QStringLiteral("timeout"), QString()));
    QCOMPARE(shown("timeout"), QStringLiteral("20"));
    QVERIFY(greyed("timeout"));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QString());

    // A job of that engine carries what the rows show.
    vxTrovikJobs jobs;
    eoSearchEngine job;
    // The job is given only its engine id; applyEngineOptions() has to find the rest in the open
    // project. It gets a timeout of 20 from the global row, a page limit of 1 and a wait of 3 from
    // the defaults, and alpha's own 0 for _SendPages over the global 1.
    job._EngineID = 20;
    jobs << job;
    vxQueryRun::applyEngineOptions(jobs);
    QCOMPARE(QString::number(jobs.first()._Timeout), shown("timeout"));
    QCOMPARE(QString::number(jobs.first()._PageLimit), shown("page_limit"));
    QCOMPARE(QString::number(jobs.first()._MaxWaitHtml), shown("max_wait_html"));
    QCOMPARE(jobs.first()._SendPages, 0);
}

void tst_vxTaskEngineOptions::numberRowsRefuseText_data()
{
    // The texts must fit into the editor: three characters at most, and one for max_attempts. A
    // longer one would be cut before the number check sees it, so "12xy" would test no more than
    // "12x" does.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    // As an empty entry means "refused", this table can't hold a row that blanks an option;
    // editGlobalAndEngine() covers that.
    QTest::addColumn<QString>("stored"); // empty: refused, the value stays "7"
    QTest::newRow("letters") << "timeout"
                             << "abc" << QString();
    QTest::newRow("number and letters") << "page_limit"
                                        << "12x" << QString();
    QTest::newRow("decimal") << "delay_max"
                             << "1.5" << QString();
    QTest::newRow("one letter") << "max_attempts"
                                << "x" << QString();
    QTest::newRow("number") << "keyword_delay"
                            << "12"
                            << "12";
    QTest::newRow("negative number") << "keyword_delay"
                                     << "-1"
                                     << "-1";
    // The blanks are accepted but not stored, so the result is "9" and not the text as typed.
    QTest::newRow("blanks around") << "max_wait_html"
                                   << " 9 "
                                   << "9";
}

void tst_vxTaskEngineOptions::numberRowsRefuseText()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    // This variable hides the member function of the same name, which is why the calls below are
    // written with this->.
    QFETCH(QString, stored);
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QList<vxMessageRequest> boxes;
    // The responder collects the boxes and answers each at once. The list has to outlive the edits
    // that may add to it, so it is declared first; cleanup() removes the responder.
    vxMessageBox::setResponder([&boxes](const vxMessageRequest &request) {
        boxes << request;
        return 0;
    });
    choose(engine(QStringLiteral("Beta")));
    QVERIFY(_project.setOption(30, key, QStringLiteral("7")));
    // setOption() writes to the database without the task knowing, so the rows still show the old
    // values. Going to another engine and back makes them load the 7.
    choose(engine(QStringLiteral("alpha")));
    choose(engine(QStringLiteral("Beta")));
    QCOMPARE(row(key)->value(), QStringLiteral("7"));

    // A refused text also gives true here, because the editor closes either way; what became of
    // the text is checked below.
    QVERIFY(type(key, typed));
    if (stored.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.first().caption, QStringLiteral("Engine Properties"));
        // The box text is HTML, so the caption of the row and the typed text are looked for in
        // their escaped form.
        QVERIFY2(boxes.first().text.contains(row(key)->text(0).toHtmlEscaped())
                && boxes.first().text.contains(QStringLiteral("takes a whole number"))
                && boxes.first().text.contains(typed.toHtmlEscaped()),
            qPrintable(boxes.first().text));
        QCOMPARE(this->stored(30, key), QStringLiteral("7"));
        QCOMPARE(row(key)->value(), QStringLiteral("7"));
    } else {
        QVERIFY(boxes.isEmpty());
        QCOMPARE(this->stored(30, key), stored);
        QCOMPARE(row(key)->value(), stored);
    }
}

void tst_vxTaskEngineOptions::jobsInheritTheOptions()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("20")));
    QVERIFY(type(QStringLiteral("max_redirects_html"), QStringLiteral("4")));
    QVERIFY(pick(QStringLiteral("send_pages"), 1));
    QVERIFY(type(QStringLiteral("hdr_accept_lang"), QStringLiteral("de")));
    choose(engine(QStringLiteral("alpha")));
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("45")));
    QVERIFY(pick(QStringLiteral("send_pages"), 2));
    QVERIFY(type(QStringLiteral("max_wait_html"), QStringLiteral("9")));
    choose(engine(QStringLiteral("Beta")));
    // Writing a value and blanking it leaves Beta with a row whose timeout is an empty text. Zeta
    // is never chosen and so has no row at all. Both cases must lead to the global value.
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("33")));
    QVERIFY(type(QStringLiteral("timeout"), QString()));

    vxTrovikJobs jobs;
    // The order of the ids fixes the indexes used below: 20 is alpha at 0, 30 is Beta at 1, 10 is
    // Zeta at 2.
    for (int id : { 20, 30, 10 }) {
        eoSearchEngine job;
        job._EngineID = id;
        jobs << job;
    }
    vxQueryRun::applyEngineOptions(jobs);
    const eoSearchEngine &alpha = jobs.at(0);
    const eoSearchEngine &beta = jobs.at(1);
    const eoSearchEngine &zeta = jobs.at(2);
    // alpha's own values win, a "0" over the global "1" too.
    QCOMPARE(alpha._Timeout, 45);
    QCOMPARE(alpha._SendPages, 0);
    QCOMPARE(alpha._MaxWaitHtml, 9);
    QCOMPARE(alpha._MaxRedirectsHtml, 4);
    // Beta's blanked value and Zeta's missing row take the global ones, and
    // the built-in defaults where the global row is empty too.
    for (const eoSearchEngine *job : { &beta, &zeta }) {
        QCOMPARE(job->_Timeout, 20);
        QCOMPARE(job->_SendPages, 1);
        QCOMPARE(job->_MaxRedirectsHtml, 4);
        // The global row has no max_wait_html, and alpha's own 9 must not reach the other jobs, so
        // both get the default 3, while the timeout of 20 comes from the global row.
        QCOMPARE(job->_MaxWaitHtml, 3);
        QCOMPARE(job->_MaxAttempts, 1);
        QCOMPARE(job->_PageLimit, 1);
    }
    for (const eoSearchEngine *job : { &alpha, &beta, &zeta }) {
        // The global "de" must reach alpha too, which has options of its own but no
        // accept-language, and each job must carry the header exactly once.
        QCOMPARE(int(job->eoHeaders.count(QStringLiteral("accept-language"))), 1);
        QCOMPARE(job->eoHeaders.at(QStringLiteral("accept-language")), QStringLiteral("de"));
    }
}

void tst_vxTaskEngineOptions::resetEngine()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    // All 19 columns are filled with "1" globally and "0" for Beta, so a column the reset forgets,
    // or one it clears for the wrong engine, shows up below. This includes the two without a row.
    // Beta is chosen afterwards, so its rows load these values.
    for (const QString &column : kOptionColumns) {
        QVERIFY(_project.setOption(0, column, QStringLiteral("1")));
        QVERIFY(_project.setOption(30, column, QStringLiteral("0")));
    }
    choose(engine(QStringLiteral("Beta")));
    QCOMPARE(shownValues(), QStringList(17, QStringLiteral("0")));
    // An editor still open is dropped with the reset.
    vxPropertyListView *list = _task->lvDetails;
    // The open editor holds the old "0". If it were committed after the reset, delay_min would be
    // stored again and the loop below would fail on that column.
    list->editItem(row(QStringLiteral("delay_min")));
    QVERIFY(lineEditor());
    QTest::mouseClick(_task->resetEngineButton, Qt::LeftButton);
    QVERIFY(!lineEditor());
    for (const QString &column : kOptionColumns) {
        QCOMPARE(stored(30, column), QString());
        QCOMPARE(stored(0, column), QStringLiteral("1"));
    }
    QCOMPARE(shownValues(), QStringList(17, QString()));

    // On the global row the button is off and the slot changes nothing.
    choose(engine(QStringLiteral("Global Properties")));
    QVERIFY(!_task->resetEngineButton->isEnabled());
    // A click on a disabled button does nothing, so the slot is called directly to prove that it
    // protects the global values by itself.
    _task->clearOptions();
    QCOMPARE(stored(0, QStringLiteral("timeout")), QStringLiteral("1"));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("1"));
}

void tst_vxTaskEngineOptions::resetAll_data()
{
    // The answer is the index of the button in the box: 0 is "&Yes", 1 is "&No", and -1 means that
    // the box was closed without a choice.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("cleared");
    // This differs from "cleared" in the last row alone: the listed engines are emptied there, but
    // the rows on screen belong to the global options, which the reset leaves as they are.
    QTest::addColumn<bool>("rowsBlank");
    QTest::newRow("No") << 1 << "alpha" << false << false;
    QTest::newRow("box closed") << -1 << "alpha" << false << false;
    QTest::newRow("Yes on an engine") << 0 << "alpha" << true << true;
    QTest::newRow("Yes on the global row") << 0 << "Global Properties" << true << false;
}

void tst_vxTaskEngineOptions::resetAll()
{
    QFETCH(int, answer);
    QFETCH(QString, current);
    QFETCH(bool, cleared);
    QFETCH(bool, rowsBlank);
    OPEN_PROJECT(QStringLiteral("sqlite"));
    for (int id : { 0, 10, 20, 30, 40 }) {
        // Each engine gets its own number: 5, 15, 25, 35 and 45 for the ids 0, 10, 20, 30 and 40.
        // A value that landed on the wrong engine can be told by it. The second option has no row
        // in the details list and must be cleared all the same.
        QVERIFY(_project.setOption(id, QStringLiteral("timeout"), QString::number(id + 5)));
        QVERIFY(_project.setOption(id, QStringLiteral("get_links"), QStringLiteral("1")));
    }
    choose(engine(current));
    vxMessageRequest asked;
    // The responder answers while the click is still being handled, so the request is complete
    // when mouseClick() returns and can be checked right after it.
    vxMessageBox::setResponder([&asked, answer](const vxMessageRequest &request) {
        asked = request;
        return answer;
    });
    QTest::mouseClick(_task->resetAllButton, Qt::LeftButton);
    QCOMPARE(asked.caption, QStringLiteral("Clear All Options"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to clear the options for all the listed search engines?"));
    QCOMPARE(asked.buttons, (QStringList { "&Yes", "&No" }));
    QCOMPARE(asked.icon, QMessageBox::Question);
    QVERIFY(asked.beep);

    // The global row keeps its values; the engine that is not listed too.
    QCOMPARE(stored(0, QStringLiteral("timeout")), QStringLiteral("5"));
    QCOMPARE(stored(40, QStringLiteral("timeout")), QStringLiteral("45"));
    for (int id : { 10, 20, 30 }) {
        QCOMPARE(stored(id, QStringLiteral("timeout")), cleared ? QString() : QString::number(id + 5));
        QCOMPARE(stored(id, QStringLiteral("get_links")), cleared ? QString() : QStringLiteral("1"));
    }
    // This is what the timeout row showed before the reset: 20 + 5 for alpha, 0 + 5 for the global
    // row.
    const QString before = current == QLatin1String("alpha") ? QStringLiteral("25") : QStringLiteral("5");
    QCOMPARE(row(QStringLiteral("timeout"))->value(), rowsBlank ? QString() : before);
}

void tst_vxTaskEngineOptions::reloadWhileEditing()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    choose(engine(QStringLiteral("alpha")));
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("8")));
    _task->lvDetails->editItem(row(QStringLiteral("timeout")));
    // The typed character stays uncommitted. A late commit would change the 8 of engine 20, or
    // give engine 0 a timeout once the global row is current again; both are checked after the
    // reload.
    QTest::keyClicks(lineEditor(), QStringLiteral("1"));

    // Another project is loaded while the editor is open: the rows of the
    // old list are gone, and the value is dropped rather than written into
    // the project now open.
    QVERIFY(_task->postOpenTables());
    QVERIFY(!lineEditor());
    QVERIFY(!_task->lvDetails->editingItem());
    QCOMPARE(_task->currentEngineItem(), engine(QStringLiteral("Global Properties")));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("8"));
    QCOMPARE(stored(0, QStringLiteral("timeout")), QString());
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QString());

    // The new rows work as before.
    choose(engine(QStringLiteral("alpha")));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("8"));
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("9")));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("9"));
}

void tst_vxTaskEngineOptions::failedWritesShowWhatIsStored()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(_project.setOption(20, QStringLiteral("timeout"), QStringLiteral("15")));
    choose(engine(QStringLiteral("alpha")));
    // The condition 1=1 holds for each row, so any UPDATE of engine_options fails from here on
    // with the given text. Reading still works, which the task needs to show the stored value
    // again. The 15 has to be written before this.
    QVERIFY(_project.refuse(QStringLiteral("frozen"), QStringLiteral("UPDATE"),
        QStringLiteral("engine_options"), QStringLiteral("1=1"), QStringLiteral("options are frozen")));

    // The expected message must be announced before the action that causes it. A message announced
    // but not received fails the test, so this also proves that the error is reported, and under
    // the name of the slot that failed.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxTaskEngineOptions::itemEdited\\).*options are frozen")));
    QVERIFY(type(QStringLiteral("timeout"), QStringLiteral("60")));
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("15"));
    // The row must not keep the 60 that was typed: after a failed write it goes back to the 15 in
    // the database.
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("15"));

    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxTaskEngineOptions::clearOptions\\).*options are frozen")));
    _task->clearOptions();
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("15"));

    // Reset All stands whole or not at all.
    QVERIFY(_project.exec(QStringLiteral("DROP TRIGGER frozen")));
    QVERIFY(_project.setOption(10, QStringLiteral("timeout"), QStringLiteral("11")));
    QVERIFY(_project.setOption(30, QStringLiteral("timeout"), QStringLiteral("33")));
    // Only the update of engine 30 is refused now, so engines 10 and 20 could be cleared on their
    // own. That they still hold 11 and 15 at the end shows that the whole reset was taken back.
    QVERIFY(
        _project.refuse(QStringLiteral("frozen"), QStringLiteral("UPDATE"), QStringLiteral("engine_options"),
            QStringLiteral("old.engine_id=30"), QStringLiteral("options are frozen")));
    // Reset All asks first, and the answer 0 is Yes; with the responder from init() the reset
    // would not start.
    vxMessageBox::setResponder([](const vxMessageRequest &) { return 0; });
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxTaskEngineOptions::clearAllOptions\\).*options are frozen")));
    _task->clearAllOptions();
    QCOMPARE(stored(20, QStringLiteral("timeout")), QStringLiteral("15"));
    QCOMPARE(stored(10, QStringLiteral("timeout")), QStringLiteral("11"));
    QCOMPARE(row(QStringLiteral("timeout"))->value(), QStringLiteral("15"));
}

void tst_vxTaskEngineOptions::windowSettings()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    delete _task;
    // No settings: the columns at 332 and 230, the splitter at 261 and 583
    // when it has room for exactly both.
    const auto shownAtFit = [this](int left, int right) {
        _task = new vxTaskEngineOptions(nullptr, QStringLiteral("vxTaskEngineOptions"), Qt::Window);
        // A splitter scales its panes when their sizes don't add up to the space it has. The width
        // is therefore the two panes plus the handle, 261 + 583 and the handle in the first case,
        // so the sizes can be compared exactly.
        _task->resize(left + right + _task->splitter->handleWidth(), 500);
        _task->show();
        return QTest::qWaitForWindowExposed(_task);
    };
    QVERIFY(shownAtFit(261, 583));
    QCOMPARE(_task->lvDetails->columnWidth(0), 332);
    QCOMPARE(_task->lvDetails->columnWidth(1), 230);
    QCOMPARE(_task->splitter->sizes(), (QList<int> { 261, 583 }));

    // Both are written when the window goes.
    QVERIFY(cvDragSplitter(_task->splitter, 300)); // the pane moved right, the whole width kept
    _task->lvDetails->setColumnWidth(0, 250);
    // The left pane grew from 261 to 300, and the right one gave up the same 39, from 583 to 544.
    // The sum stays at 844.
    QCOMPARE(_task->splitter->sizes(), (QList<int> { 300, 544 }));
    delete _task;
    // A failed comparison below returns from the test at once, and cleanup() then deletes _task.
    // The null pointer keeps it from deleting the same window twice.
    _task = nullptr;
    {
        // The braces end this settings object before the next window is built and reads the values
        // set here.
        vxSettings settings;
        QCOMPARE(settings.value(QStringLiteral("/geometry/rk/engine_opt/splitter/")).toString(),
            QStringLiteral("[300,544]"));
        // Column 0 has the width set above, column 1 its default of 230. The two keys use
        // different forms: a plain list for the columns and one in square brackets for the
        // splitter.
        QCOMPARE(settings.value(QStringLiteral("/geometry/rk/engine_opt/detail/")).toString(),
            QStringLiteral("250,230"));
        // More widths than columns set the columns there are.
        settings.setValue(QStringLiteral("/geometry/rk/engine_opt/detail/"), QStringLiteral("100,120,140"));
        settings.setValue(QStringLiteral("/geometry/rk/engine_opt/splitter/"), QStringLiteral("[200,500]"));
    }
    QVERIFY(shownAtFit(200, 500));
    QCOMPARE(_task->lvDetails->columnWidth(0), 100);
    QCOMPARE(_task->lvDetails->columnWidth(1), 120);
    QCOMPARE(_task->splitter->sizes(), (QList<int> { 200, 500 }));
    delete _task;
    _task = nullptr;

    // A text that is not a splitter's leaves the designed sizes.
    vxSettings().setValue(QStringLiteral("/geometry/rk/engine_opt/splitter/"), QStringLiteral("wide"));
    QVERIFY(shownAtFit(261, 583));
    QCOMPARE(_task->splitter->sizes(), (QList<int> { 261, 583 }));
}

void tst_vxTaskEngineOptions::screenshot()
{
    // Run by hand under a display: CORVELLE_SCREENSHOT=<file.png>.
    const QString file = qEnvironmentVariable("CORVELLE_SCREENSHOT");
    if (file.isEmpty())
        QSKIP("CORVELLE_SCREENSHOT is not set");
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // The window from OPEN_PROJECT has already loaded the old engine names. It is replaced by one
    // built after the changes below, so the picture shows the new names and values.
    delete _task;
    QVERIFY(_project.exec(QStringLiteral("UPDATE se SET name='Google (US)' WHERE engine_id=10")));
    QVERIFY(_project.exec(QStringLiteral("UPDATE se SET name='Bing' WHERE engine_id=20")));
    QVERIFY(_project.exec(QStringLiteral("UPDATE se SET name='DuckDuckGo' WHERE engine_id=30")));
    QVERIFY(_project.addEngine(50, QStringLiteral("Yahoo! Search"), 1, 6));
    QVERIFY(_project.addEngine(60, QStringLiteral("Ecosia"), 1, 7));
    // These values go to engine 0, so the picture shows most of them greyed as inherited. The ones
    // set for engine 20 after the loop appear as its own.
    for (const auto &[column, value] : std::initializer_list<std::pair<const char *, const char *>> {
             { "timeout", "30" }, { "max_attempts", "3" }, { "page_limit", "5" }, { "delay_min", "2" },
             { "delay_max", "8" }, { "keyword_delay", "10" }, { "matching_only", "0" }, { "log_activity", "0" },
             { "hdr_accept_lang", "en-US,en;q=0.9" } })
        QVERIFY(_project.setOption(0, QString::fromLatin1(column), QString::fromLatin1(value)));
    QVERIFY(_project.setOption(20, QStringLiteral("timeout"), QStringLiteral("45")));
    QVERIFY(_project.setOption(20, QStringLiteral("send_pages"), QStringLiteral("1")));
    QVERIFY(_project.setOption(20, QStringLiteral("hdr_user_agent"),
        QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0")));
    _task = new vxTaskEngineOptions(nullptr, QStringLiteral("vxTaskEngineOptions"), Qt::Window);
    QVERIFY(_task->postOpenTables());
    _task->show();
    QVERIFY(QTest::qWaitForWindowExposed(_task));
    choose(engine(QStringLiteral("Bing")));
    // This equals the built-in default of 5, yet it is stored for the engine and so shows plainly,
    // not greyed.
    QVERIFY(type(QStringLiteral("max_redirects_http"), QStringLiteral("5")));
    vxPropertyListView *list = _task->lvDetails;
    // The editor is opened and left open on purpose, so that it is part of the picture.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        QPoint(list->header()->sectionViewportPosition(1) + 10, list->visualItemRect(row("page_limit")).center().y()));
    // The wait runs the event loop, which lets the editor and the rows be painted before the
    // window is grabbed.
    QTest::qWait(300);
    // save() chooses the image format from the file name's suffix and returns false if the file
    // can't be written, which fails the test.
    QVERIFY(_task->grab().save(file));
}

// The macro supplies main() with a QApplication, which the widgets need. The generated moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_vxTaskEngineOptions)
#include "tst_vxtaskengineoptions.moc"
