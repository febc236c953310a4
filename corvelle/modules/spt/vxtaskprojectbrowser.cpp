/*
 * Connects the form's widgets to the manager in both directions: clicks go to the manager's slots,
 * while its signals enable the buttons and fill the status labels. The constructor creates the
 * tool bar and status bar, connects the editor and then restores the splitters; the destructor
 * stores them again. The main window's actions are shared, so they are attached and detached by
 * connectActions and disconnectActions, and updateActions sets their enabled state from the editor
 * and the clipboard.
 */
#include "vxtaskprojectbrowser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxprojectbrowserkeys.h"
#include "vxsettings.h"
#include "vxsnippetlistview.h"
#include "vxsplittertext.h"
#include "vxtextdocument.h"

// Builds the description once, on the first call, and returns the same object from then on. The
// macros only mark the two titles for translation, so the structure holds the untranslated texts
// and whoever displays them has to translate them.
const vxTaskInfo &vxTaskProjectBrowser::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 8000, 0, "vxProjectBrowserTask",
        QT_TRANSLATE_NOOP("vxProjectBrowserTask", "  SQL Project Browser"),
        QT_TRANSLATE_NOOP("vxProjectBrowserTask", "SQL Project Browser"), nullptr, "spt_pb.html",
        "projectbrowser" };
    return info;
}

// The order of construction matters: the base class comes first, so the form's widgets exist when
// the manager receives them. The manager in turn exists before the body runs, where the tool bar
// and status bar connect to it.
vxTaskProjectBrowser::vxTaskProjectBrowser(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxProjectBrowserTask(parent, name, flags)
    , _manager(queryEdit, lvSnippets, lvResults, queriesComboBox, this, QStringLiteral("project_browser"))
{
    // The manager put its own snippet list in place of the form's.
    lvSnippets = _manager.snippetList();
    setTaskInfo(taskInfo());
    createToolBar();
    createStatusBar();
    createConnections();
    installEventFilters(this);
    readSettings();
}

// The body runs before the manager and the form are destroyed, so the splitters can still be read.
vxTaskProjectBrowser::~vxTaskProjectBrowser()
{
    writeSettings();
}

void vxTaskProjectBrowser::createToolBar()
{
    // Creates a button at the end of the tool bar, so the calls below also fix the order on
    // screen. The text serves as label and tool tip alike.
    const auto makeButton
        = [this](const char *objectName, const char *image, const QString &text, const QString &whatsThis) {
              auto *button = new QToolButton(toolBar);
              button->setObjectName(QString::fromLatin1(objectName));
              button->setIcon(loadIconSet(QString::fromLatin1(image)));
              button->setText(text);
              button->setToolTip(text);
              button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
              button->setAutoRaise(true);
              button->setWhatsThis(whatsThis);
              // Each button starts disabled and waits for the manager to enable it through one of
              // the signals connected below.
              button->setEnabled(false);
              toolBar->addWidget(button);
              return button;
          };
    backButton
        = makeButton("back_button", "backsql.png", tr("Back"), tr("Click to go back to the prior query."));
    nextButton = makeButton("next_button", "nextsql.png", tr("Next"),
        tr("Click to go forward to the next query or blank out the current query."));
    toolBar->addSeparator();
    executeButton = makeButton(
        "execute_button", "executesql.png", tr("Execute SQL"), tr("Click to execute the SQL query."));
    stopButton = makeButton("stop_button", "stop.png", tr("Stop"), tr("Click to stop the running query."));
    toolBar->addSeparator();
    saveResultsButton = makeButton("save_results_button", "savesql.png", tr("Save Results..."),
        tr("Click to save the current query to a CSV file."));
    emptyCacheButton = makeButton("empty_cache_button", "emptysql.png", tr("Empty Cache"),
        tr("Click to empty the cache, resetting the Back and Next buttons."));

    connect(backButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::backClicked);
    connect(nextButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::nextClicked);
    connect(executeButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::executeClicked);
    connect(stopButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::stop);
    connect(saveResultsButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::saveAsClicked);
    connect(emptyCacheButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::emptyCacheClicked);
    // These signals carry the new state as a bool straight into setEnabled, so the manager alone
    // decides when a button can be used. A new button needs such a connection too, or it stays
    // grey.
    connect(&_manager, &vxProjectBrowserManager::updateBackButton, backButton, &QWidget::setEnabled);
    connect(&_manager, &vxProjectBrowserManager::updateNextButton, nextButton, &QWidget::setEnabled);
    connect(&_manager, &vxProjectBrowserManager::updateExecuteButton, executeButton, &QWidget::setEnabled);
    connect(&_manager, &vxProjectBrowserManager::updateStopButton, stopButton, &QWidget::setEnabled);
    connect(&_manager, &vxProjectBrowserManager::hasRecords, saveResultsButton, &QWidget::setEnabled);
    connect(&_manager, &vxProjectBrowserManager::hasCache, emptyCacheButton, &QWidget::setEnabled);
}

void vxTaskProjectBrowser::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Adds a label on the permanent side of the bar, where temporary status messages do not cover
    // it. A stretch of 0 keeps a label at its own width; the error label's 1 gives it the
    // remaining space.
    const auto makeLabel = [bar](const char *objectName, const QString &text, int stretch) {
        auto *label = new QLabel(text, bar);
        label->setObjectName(QString::fromLatin1(objectName));
        bar->addPermanentWidget(label, stretch);
        return label;
    };
    record_count_label = makeLabel("record_count_label", tr("0 records  "), 0);
    timer_label = makeLabel("timer_label", vxProjectBrowserManager::timeText(0), 0);
    error_message_label = makeLabel("error_message_label", tr("No Error"), 1);
    // A long error shows its first line in full width; the whole text on hover.
    error_message_label->setTextFormat(Qt::PlainText);
    connect(&_manager, &vxProjectBrowserManager::totalRecords, record_count_label, &QLabel::setText);
    connect(&_manager, &vxProjectBrowserManager::queryTime, timer_label, &QLabel::setText);
    connect(&_manager, &vxProjectBrowserManager::errorMessage, this, [this](const QString &text) {
        error_message_label->setText(text.section(QLatin1Char('\n'), 0, 0));
        error_message_label->setToolTip(vxTextDocument::plainToolTip(text));
    });
}

// Links the editor to updateActions, and the form's two saved-query buttons to the manager. Unlike
// the tool bar's buttons, these two belong to the form and are only wired here.
void vxTaskProjectBrowser::createConnections()
{
    connect(queryEdit, &QPlainTextEdit::selectionChanged, this, &vxTaskProjectBrowser::updateActions);
    connect(queryEdit, &QPlainTextEdit::textChanged, this, &vxTaskProjectBrowser::updateActions);
    // The signal's flag is dropped because updateActions asks the editor for its selection itself.
    connect(queryEdit, &QPlainTextEdit::copyAvailable, this, [this](bool) { updateActions(); });
    connect(
        saveQueryAsButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::saveQueryAsClicked);
    connect(&_manager, &vxProjectBrowserManager::updateSaveQueryAsButton, saveQueryAsButton,
        &QWidget::setEnabled);
    connect(
        deleteQueryButton, &QToolButton::clicked, &_manager, &vxProjectBrowserManager::deleteQueryClicked);
    connect(&_manager, &vxProjectBrowserManager::updateDeleteQueryButton, deleteQueryButton,
        &QWidget::setEnabled);
}

// Each action may be absent, hence the null tests. Qt::UniqueConnection keeps a repeated call from
// connecting twice, which would make one Paste insert the text two times. It works only with
// member functions, so a lambda must not be used as the slot here.
void vxTaskProjectBrowser::connectActions()
{
    if (filePrintAction)
        connect(filePrintAction, &QAction::triggered, &_manager, &vxProjectBrowserManager::print,
            Qt::UniqueConnection);
    if (editCutAction)
        connect(editCutAction, &QAction::triggered, queryEdit, &QPlainTextEdit::cut, Qt::UniqueConnection);
    if (editCopyAction)
        connect(editCopyAction, &QAction::triggered, queryEdit, &QPlainTextEdit::copy, Qt::UniqueConnection);
    if (editPasteAction)
        connect(
            editPasteAction, &QAction::triggered, queryEdit, &QPlainTextEdit::paste, Qt::UniqueConnection);
    if (editSelectAllAction)
        connect(editSelectAllAction, &QAction::triggered, queryEdit, &QPlainTextEdit::selectAll,
            Qt::UniqueConnection);
}

// Mirrors connectActions pair by pair. Naming signal, receiver and slot leaves other connections
// of the shared actions alone; an action added above has to be added here too, or it would go on
// acting on this editor.
void vxTaskProjectBrowser::disconnectActions()
{
    if (filePrintAction)
        disconnect(filePrintAction, &QAction::triggered, &_manager, &vxProjectBrowserManager::print);
    if (editCutAction)
        disconnect(editCutAction, &QAction::triggered, queryEdit, &QPlainTextEdit::cut);
    if (editCopyAction)
        disconnect(editCopyAction, &QAction::triggered, queryEdit, &QPlainTextEdit::copy);
    if (editPasteAction)
        disconnect(editPasteAction, &QAction::triggered, queryEdit, &QPlainTextEdit::paste);
    if (editSelectAllAction)
        disconnect(editSelectAllAction, &QAction::triggered, queryEdit, &QPlainTextEdit::selectAll);
}

// Reads the current state afresh instead of tracking changes, so it can be called at any time and
// also copes with absent actions.
void vxTaskProjectBrowser::updateActions()
{
    const bool selected = queryEdit->textCursor().hasSelection();
    if (filePrintAction)
        filePrintAction->setEnabled(!queryEdit->toPlainText().isEmpty());
    if (editCutAction)
        editCutAction->setEnabled(selected);
    if (editCopyAction)
        editCopyAction->setEnabled(selected);
    // Looks at the ordinary clipboard, not the mouse selection of X11; content without a text form
    // leaves Paste disabled.
    if (editPasteAction)
        editPasteAction->setEnabled(!QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    // Select All depends on the keyboard focus being in the editor, even when the editor is empty.
    if (editSelectAllAction)
        editSelectAllAction->setEnabled(queryEdit->hasFocus());
}

// Reports success in every case; nothing from loadProject enters the result.
bool vxTaskProjectBrowser::postAddTables()
{
    _manager.loadProject();
    return true;
}

bool vxTaskProjectBrowser::postOpenTables()
{
    _manager.loadProject();
    return true;
}

void vxTaskProjectBrowser::closeProject()
{
    _manager.stopAndWait();
}

void vxTaskProjectBrowser::readSettings()
{
    // A stored text that does not apply leaves the panes as the layout made them.
    restoreSplitterSizes(splitter1, vxProjectBrowserKeys::splitter1.value(), QString());
    restoreSplitterSizes(splitter2, vxProjectBrowserKeys::splitter2.value(), QString());
}

void vxTaskProjectBrowser::writeSettings()
{
    // An unattended run's window is nobody's: the layout the user left stays.
    if (isAutoMode() || isServiceRun())
        return;
    vxSettings settings;
    // Each splitter is paired with the address of its own settings key, so a further splitter
    // needs one more pair here and a matching line in readSettings.
    for (const auto &[kept, key] : { std::pair { splitter1, &vxProjectBrowserKeys::splitter1 },
             std::pair { splitter2, &vxProjectBrowserKeys::splitter2 } }) {
        const QString sizes = splitterTextToStore(kept);
        // A null text means there is nothing to store and the earlier value remains; an empty text
        // that is not null would be written.
        if (!sizes.isNull())
            key->setValue(settings, sizes);
    }
}
