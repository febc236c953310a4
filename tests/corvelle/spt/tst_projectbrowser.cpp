// The SQL Project Browser task (8000) as the program shows it: the main
// window with both modules on a new project (SQLite file, and the PostgreSQL
// and MariaDB test servers), the task reached through the navigator and
// driven through its widgets: statements and their status texts, "show
// tables" and "desc", the history with Back, Next and Empty Cache, saved
// queries, snippets dropped and double-clicked, the CSV export read back by
// Python, printing to PDF, the keys that run a query, stopping a long
// statement, and the window's settings.
// CORVELLE_SCREENSHOT=<file.png> also saves the window with a result (run
// it under a display, e.g. xvfb-run, for real fonts).

#include <algorithm>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>

#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "cvdialogcloser.h"
#include "cvopenwatch.h"
#include "cvsqlclients.h"
#include "cvsplitterdrag.h"
#include "cvtestdatabase.h"
#include "trkproject.h"
#include "tspcsvreader.h"
#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxpreferenceskeys.h"
#include "vxprinter.h"
#include "vxprojectbrowserkeys.h"
#include "vxqueryeventfilter.h"
#include "vxresultmodel.h"
#include "vxsettings.h"
#include "vxsnippetlistview.h"
#include "vxtaskprojectbrowser.h"
#include "vxtextdocument.h"
#include "vxtoolboxaction.h"

namespace {

// The number under which showBrowser() asks the main window for the task's action. firstLook()
// checks that the task reports the same number as its id, so the two change together.
constexpr int kProjectBrowser = 8000;

// The main window without the Welcome dialog of a normal start.
class tWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

    // The stack is found by its object name, so that name has to stay "widget_stack". The result
    // is whatever page is on top, the browser or not, and the caller has to cast it and test the
    // cast.
    QWidget *shownTask() const
    {
        return findChild<QStackedWidget *>(QStringLiteral("widget_stack"))->currentWidget();
    }

protected:
    void offerWelcomeDialog() override { }
};

// Counts the page objects in the raw bytes of a PDF. The pattern wants a character other than "s"
// after "/Page", which leaves out the "/Type /Pages" node of the page tree: three pages and one
// tree node give 3. This works while page objects stand uncompressed in the file. A file that
// cannot be opened gives -1, which fails a check for a least number of pages.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into exactly one character, so binary streams in the PDF cannot
    // upset the conversion as they could with UTF-8.
    return QString::fromLatin1(file.readAll())
        .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
}

// The statement that keeps each server busy until it is stopped.
QString longStatement(const QString &backend)
{
    // The servers sleep for 120 seconds, four times the 30 seconds that stopLongStatement()
    // allows. A statement that ends within that time was therefore stopped and did not run out by
    // itself.
    if (backend == QLatin1String("postgresql"))
        return QStringLiteral("SELECT pg_sleep(120)");
    if (backend == QLatin1String("mariadb"))
        return QStringLiteral("SELECT SLEEP(120)");
    // SQLite has no built-in sleep function, so it counts to two billion in a recursive query.
    // COUNT(*) gives its single row only at the end, so no row can reach the grid while the
    // statement is being stopped.
    return QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
        "SELECT COUNT(*) FROM c");
}

} // namespace

// Each data row is a test of its own: Qt Test calls init() before it and cleanup() after it, so
// window, settings, project and message box records start anew. A typical test opens a project
// with OPEN_PROJECT, which sets _task, then sends text through run(), which waits for the
// manager's executionFinished signal, and compares labels, buttons and grid. What the project
// really holds is read beside the program, with rows().
class tst_ProjectBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLook();
    void windowSettings();
    void timeText_data();
    void timeText();
    void statements_data() { backends(true); }
    void statements();
    void oneStatement_data();
    void oneStatement();
    void statementTexts_data();
    void statementTexts();
    void resultColumnsShown_data();
    void resultColumnsShown();
    void temporaryProject();
    void history_data() { backends(); }
    void history();
    void savedQueries_data() { backends(); }
    void savedQueries();
    void snippets_data() { backends(); }
    void snippets();
    void storesReadWhole();
    void csvExport_data() { backends(true); }
    void csvExport();
    void failedExportKeepsTheOldFile();
    void valuesWhole();
    void boundedResult_data() { backends(); }
    void boundedResult();
    void printing();
    void keys_data();
    void keys();
    void stopLongStatement_data() { backends(); }
    void stopLongStatement();
    void rowsWhileRunning_data();
    void rowsWhileRunning();
    void failedReadKeepsNothing_data();
    void failedReadKeepsNothing();
    void connectionLostWhileReading_data();
    void connectionLostWhileReading();
    void closeProjectWhileRunning();
    void screenshot();

private:
    // SQLite, PostgreSQL and MariaDB; with odbc also both through ODBC.
    void backends(bool odbc = false);
    // Sets _task. The helpers below that reach the editor, the grid or the snippet list go through
    // that pointer, so they may be called only after this has returned true.
    bool showBrowser();
    // Runs the editor's text (or text) through the Execute SQL button and
    // waits for the outcome.
    bool execute();
    bool run(const QString &text);
    QStringList column(int column) const;
    QStringList headings(int count) const;
    QStringList rows(const QString &sql, const QVariantList &values = {}) const;
    // Ordered by ndx, so the newest entry comes last; the tests read the statement just run with
    // constLast(). The texts come from the database itself and not from the manager's own list.
    QStringList historyRows() const
    {
        return rows(QStringLiteral("SELECT query_text FROM pb_cache ORDER BY ndx"));
    }
    void drop(const QString &text);
    // Asks the manager each time and keeps no pointer of its own. It needs _task to be set.
    vxResultModel *model() const { return _task->manager()->resultModel(); }
    // Answers the next message box with button answer (by index).
    void answerNext(int answer) { _answers << answer; }

    // One folder for the whole run, not for each row. Tests that run on several back-ends
    // therefore put the back-end's name into their file or folder names, so that one row does not
    // find the files of another.
    QTemporaryDir _dir;
    // The database of the current row's project: OPEN_PROJECT prepares it and cleanup() drops it.
    cvTestDatabase _database;
    std::unique_ptr<tWindow> _window;
    // Hands the dialogs that open to the handler a test has set, and records their captions. A
    // test has to set its handler before the click that opens the dialog, because that click
    // returns only after the dialog has closed.
    std::unique_ptr<cvDialogCloser> _closer;
    // Not owned: it points to a page inside _window, so it is valid only between showBrowser() and
    // cleanup().
    vxTaskProjectBrowser *_task = nullptr;
    // The requests for message boxes in the order they came. Some tests clear the list midway, so
    // that the counts after it cover only the next step.
    QList<vxMessageRequest> _boxes;
    // A queue, first in and first out, holding indexes into the box's list of buttons: for "&Yes",
    // "&Cancel" a 0 means Yes and a 1 means Cancel. When it is empty, a box gets its default
    // button.
    QList<int> _answers;
};

// A new project of the row's backend made through the main window (every
// module's tables in one transaction, the task's load step among them), and
// the task shown through the navigator. Skips when the backend is not there.
#define OPEN_PROJECT(backend)                                                                                \
    do {                                                                                                     \
        CV_PREPARE_BACKEND(_database, (backend), _dir.path(), currentProject);                               \
        {                                                                                                    \
            QSqlDatabase db = databaseLock.addProject(currentProject);                                       \
            QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));                 \
        }                                                                                                    \
        QVERIFY(_window->addTables(currentProject));                                                         \
        QVERIFY(showBrowser());                                                                              \
    } while (false)

// Runs once before all tests. What is made here, the files beside the program and the default
// locale, is shared by them and is not put back by cleanup().
void tst_ProjectBrowser::initTestCase()
{
    // Without its own folder no test could keep its project or exports apart from the user's
    // files, so a failure here ends the run at the start.
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    // What an installation puts beside the program: without an engine pack
    // the main window ends the program.
    const QString app = folders->path(QStringLiteral("app"));
    // QFile::copy() refuses to write over an existing file, so a copy left by an earlier run has
    // to go first. The result of remove() is not checked, as there may be nothing to remove.
    QFile::remove(app + QStringLiteral("natural.epk"));
    QVERIFY(
        QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), app + QStringLiteral("natural.epk")));
    // The help pages, which the task's quick help shows.
    if (!QFileInfo::exists(app + QStringLiteral("help")))
        QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/help"), app + QStringLiteral("help")));
    // Expected texts such as "0.000 seconds  " need a decimal point whatever the machine's
    // language is. timeText() changes this locale for a moment and has to put the same one back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The order matters: settings, message responder, dialog closer and module factories are all in
// place before the window is constructed, since the window may use any of them from its first
// moment.
void tst_ProjectBrowser::init()
{
    // Also takes back what a test stored, such as the small row limit of boundedResult() or the
    // splitter sizes of windowSettings(). It has to come before the two values below, which it
    // would wipe out.
    vxSettings().clear();
    QVERIFY(vxPrefKeys::checkVersion.setValue(false));
    QVERIFY(vxPrefKeys::checkEnginePacks.setValue(false));
    // The project is a global, so a value left by an earlier test would otherwise be the current
    // project of the new window.
    currentProject.clear();
    _boxes.clear();
    _answers.clear();
    // Stands in for the real message boxes: it notes the request and answers at once, so no test
    // waits for a click. It captures this object, and cleanup() takes it back.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        // takeFirst() uses up one answer for each box. A test that expects two boxes and queues
        // one answer leaves the second box to its default button, as the export tests do with
        // their failure message.
        return _answers.isEmpty() ? request.defaultButton : _answers.takeFirst();
    });
    _closer = std::make_unique<cvDialogCloser>();
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    _window = std::make_unique<tWindow>();
    _window->resize(1100, 800);
    _window->show();
    // Clicks, keys and geometry are only dependable once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // The clipboard outlives a single test. snippets() expects the insert action to be off at
    // first, which holds only with nothing to insert.
    QApplication::clipboard()->clear();
}

// Takes things down in the reverse sense of init(): first the project, then the window, then the
// closer and the database. A new step has to fit into that order.
void tst_ProjectBrowser::cleanup()
{
    // The project is closed while the window and its task still exist, which also ends a statement
    // a failed test left running. The check covers a window that was never made.
    if (_window)
        _window->closeProject();
    // Cleared before the window deletes the task, so that no later helper can follow a dead
    // pointer.
    _task = nullptr;
    _window.reset();
    // Goes after the window, so that a dialog opened while the window closes still finds it.
    _closer.reset();
    // Only now, with the project closed and the window gone: PostgreSQL, for one, refuses to drop
    // a database that still has sessions.
    _database.drop();
    vxMessageBox::setResponder(nullptr);
    vxMainWindow::setModuleFactories({});
    currentProject.clear();
    // printing() points this global at a printer on its own stack. Clearing it here covers the
    // runs in which that test ends early through a failed check as well.
    sharedPrinter = nullptr;
}

// Each row is named after its back-end, so a single one can be run from the command line, for
// example "history:sqlite". The test function fetches the same text from the "backend" column.
void tst_ProjectBrowser::backends(bool odbc)
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : cvTestDatabase::backends(odbc))
        QTest::newRow(qPrintable(backend)) << backend;
}

// Goes the way a user goes, through the action, and not by constructing the task. False means that
// no module offers the task, that another page is on top, or that the page does not show.
bool tst_ProjectBrowser::showBrowser()
{
    vxToolBoxAction *action = _window->actionByTaskId(kProjectBrowser);
    if (!action)
        return false;
    action->trigger();
    // The cast gives null for any other kind of page, which the return value below turns into a
    // failed OPEN_PROJECT.
    _task = qobject_cast<vxTaskProjectBrowser *>(_window->shownTask());
    return _task && _task->isVisible();
}

// True means only that an outcome has arrived, not that the statement succeeded: a refused or
// failed statement also ends with the signal. Tests have to look at the error label for the
// difference.
bool tst_ProjectBrowser::execute()
{
    // The spy has to exist before the click. A statement can be over before mouseClick() returns,
    // and its signal would then be missed.
    QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
    // A click on a disabled button does nothing, so the wait below would last its full 60 seconds.
    // This way the test fails at once and the warning tells whether a running statement was the
    // cause.
    if (!_task->executeButton->isEnabled()) {
        qWarning("Execute SQL is off (running: %d)", int(_task->manager()->isRunning()));
        return false;
    }
    QTest::mouseClick(_task->executeButton, Qt::LeftButton);
    // The list is looked at first, because wait() waits for a further signal and would time out
    // when the only one came during the click.
    return !done.isEmpty() || done.wait(60000);
}

// Replaces all of the editor's text. An empty text cannot be run: it turns the Execute button off,
// and execute() returns false.
bool tst_ProjectBrowser::run(const QString &text)
{
    _task->queryEdit->setPlainText(text);
    return execute();
}

// The texts of one column as the grid displays them, top to bottom. A NULL comes out as an empty
// text, so a note column holding NULL, 'x' and 'y' gives "", "x", "y".
QStringList tst_ProjectBrowser::column(int column) const
{
    QStringList texts;
    for (int row = 0; row < model()->rowCount(); ++row)
        texts << model()->data(model()->index(row, column)).toString();
    return texts;
}

// Callers ask for one heading more than the result has fields: headings(5) on four fields has to
// end with an empty text, which shows that no heading of an older result was left behind.
QStringList tst_ProjectBrowser::headings(int count) const
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << model()->headerData(i, Qt::Horizontal).toString();
    return texts;
}

// Runs a statement on the project's own connection, past the program under test, and joins each
// record's fields with "|". A failure comes back as a single "<failed: ...>" row, so it shows in
// the comparison. A change without a result gives an empty list, which is why callers take
// isEmpty() as success for INSERT, UPDATE and ALTER.
QStringList tst_ProjectBrowser::rows(const QString &sql, const QVariantList &values) const
{
    // Declared before the query, so it is destroyed after it: the query never outlives the hold on
    // the database it uses.
    vxDatabaseLocker locker;
    if (!locker)
        return { QStringLiteral("<no project>") };
    QSqlQuery query(*locker.database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return { QStringLiteral("<failed: %1>").arg(query.lastError().text()) };
    QStringList result;
    // For a statement that returns no rows next() is false at once, which leaves the result empty.
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

// Plays a drag of text onto the snippet list by sending its events directly, since a real drag
// would start the system's own drag loop. A failed check in here returns from this helper only;
// the test is marked as failed, but its function goes on after the call.
void tst_ProjectBrowser::drop(const QString &text)
{
    // In an item view the viewport receives the drag events, not the list itself.
    QWidget *viewport = _task->manager()->snippetList()->viewport();
    QMimeData mime;
    mime.setText(text);
    const QPointF pos = viewport->rect().center();
    // Both actions are offered, as a text editor does, so that the check at the end shows which
    // one the list picks.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos.toPoint(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    // The events follow in the order Qt sends them, enter, move, drop, each accepted before the
    // next one. The mime data lives on the stack, which is enough because sendEvent() returns
    // after the event is handled.
    QDragMoveEvent move(pos.toPoint(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent dropped(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    QVERIFY(dropped.isAccepted());
    // Copied, so text dragged out of the editor stays there.
    QCOMPARE(dropped.dropAction(), Qt::CopyAction);
}

// Builds the task alone, with neither main window nor project, so it sees what the constructor
// sets up before any load step has run.
void tst_ProjectBrowser::firstLook()
{
    vxTaskProjectBrowser task(nullptr, QStringLiteral("vxTaskProjectBrowser"), Qt::Window);
    QCOMPARE(task.id(), 8000);
    QCOMPARE(task.offset(), 0);
    QCOMPARE(task.taskName(), QStringLiteral("projectbrowser"));
    QVERIFY(task.helpFile().endsWith(QStringLiteral("spt_pb.html")));
    QCOMPARE(task.windowTitle(), QStringLiteral("  SQL Project Browser"));
    QCOMPARE(task.windowIconText(), QStringLiteral("SQL Project Browser"));
    QCOMPARE(task.manager()->objectName(), QStringLiteral("project_browser"));

    // The tool bar, left to right, every button off until the manager says otherwise.
    QStringList texts;
    // Reads the bar through its actions, because they keep the order on screen and include the
    // separators. A separator is written as "|", so the comparison below covers the grouping as
    // well.
    for (QAction *action : task.toolBar->actions()) {
        if (action->isSeparator()) {
            texts << QStringLiteral("|");
            continue;
        }
        auto *button = qobject_cast<QToolButton *>(task.toolBar->widgetForAction(action));
        QVERIFY(button);
        QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        QVERIFY(!button->icon().isNull());
        texts << button->text();
    }
    QCOMPARE(texts,
        QStringList({ "Back", "Next", "|", "Execute SQL", "Stop", "|", "Save Results...", "Empty Cache" }));
    QVERIFY(!task.toolBar->isMovable());
    QCOMPARE(task.record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(task.timer_label->text(), QStringLiteral("0.000 seconds  "));
    QCOMPARE(task.error_message_label->text(), QStringLiteral("No Error"));
    QVERIFY(!task.statusBar()->isSizeGripEnabled());

    // The designer's 25 columns until a result replaces them.
    QCOMPARE(task.lvResults->model()->columnCount(), 25);
    QCOMPARE(task.manager()->resultModel()->heading(0), QStringLiteral("Column 1"));
    QCOMPARE(task.manager()->resultModel()->heading(24), QStringLiteral("New Column"));
    // The snippet list that takes drops stands where the form's list was.
    auto *snippets = qobject_cast<vxSnippetListView *>(task.lvSnippets);
    // The cast succeeds only for the class that takes drops, while the name and the parent are
    // still those of the form's list. Code that looks the list up by name keeps working.
    QVERIFY(snippets);
    QCOMPARE(snippets->objectName(), QStringLiteral("lvSnippets"));
    QCOMPARE(snippets->parentWidget(), task.snippetFrame);
    QCOMPARE(snippets->headerItem()->text(0), QStringLiteral("Snippets"));
    QVERIFY(snippets->whatsThis().startsWith(QStringLiteral("Drag selected text")));
    // One tree widget in the whole window: the form's own list was removed and not merely covered
    // by the new one.
    QCOMPARE(task.findChildren<QTreeWidget *>().size(), 1);

    // Typing enables Execute and Save Query; no saved query is chosen.
    task.queryEdit->setPlainText(QStringLiteral("SELECT 1"));
    QVERIFY(task.executeButton->isEnabled());
    QVERIFY(task.saveQueryAsButton->isEnabled());
    QVERIFY(!task.deleteQueryButton->isEnabled());
    QVERIFY(task.nextButton->isEnabled()); // it would blank the editor
    QVERIFY(!task.backButton->isEnabled());
    task.queryEdit->clear();
    QVERIFY(!task.executeButton->isEnabled());
    QVERIFY(!task.saveQueryAsButton->isEnabled());
}

void tst_ProjectBrowser::windowSettings()
{
    // Shows a new window and returns the sizes of its first splitter. A null text leaves the
    // setting alone; any other text is stored before the window is made, so that the window can
    // read it. Each window writes its own sizes when it goes, so the call with the null text has
    // to be the first one.
    const auto sizes = [](const QString &stored) {
        if (!stored.isNull())
            vxSettings().setValue(QStringLiteral("/geometry/spt/pb/splitter1/"), stored);
        auto task = std::make_unique<vxTaskProjectBrowser>(nullptr, QString(), Qt::Window);
        task->resize(900, 700);
        task->show();
        // An empty list stands for a window that never appeared. The check of the list's size
        // after the first call catches it.
        if (!QTest::qWaitForWindowExposed(task.get()))
            return QList<int>();
        return task->splitter1->sizes();
    };
    // No setting: the designed proportion, 581 to 263.
    QList<int> shown = sizes(QString());
    QCOMPARE(shown.size(), 2);
    // Compares the proportion crosswise, without division: 413 and 187 give 108619 and 108647, a
    // difference of 28. Moving one pixel from one pane to the other changes the difference by 581
    // + 263 = 844, so the limit of 3000 lets about three pixels pass for rounding and the handle.
    QVERIFY2(qAbs(shown.at(0) * 263 - shown.at(1) * 581) < 600 * 5, qPrintable(QString::number(shown.at(0))));
    // A stored text is read back.
    shown = sizes(QStringLiteral("[100,400]"));
    // Only the proportion of 100 to 400 has to hold, since the splitter spreads the sizes over its
    // real height: 120 and 480 pass too. One pixel moved between the panes counts for five here,
    // so three pixels of rounding are allowed.
    QVERIFY2(qAbs(shown.at(0) * 4 - shown.at(1)) < 20, qPrintable(QString::number(shown.at(0))));
    // One that is not a splitter's leaves the layout's sizes.
    shown = sizes(QStringLiteral("garbage"));
    QVERIFY(shown.at(0) > 0 && shown.at(1) > 0);

    // Both splitters are written when the window goes, in the text form.
    QList<int> one;
    QList<int> two;
    {
        // The inner block matters: the sizes are stored when the window is destroyed at its end.
        // They are noted before that, for the comparison below.
        vxTaskProjectBrowser task(nullptr, QString(), Qt::Window);
        task.resize(900, 700);
        task.show();
        QVERIFY(QTest::qWaitForWindowExposed(&task));
        QVERIFY(cvDragSplitter(task.splitter1, 300));
        QVERIFY(cvDragSplitter(task.splitter2, 200));
        // Lets pending resize events take effect before the sizes are read.
        QCoreApplication::processEvents();
        one = task.splitter1->sizes();
        two = task.splitter2->sizes();
    }
    // In the designed proportion the first pane is the larger one. That it is now smaller proves
    // that the drag reached the splitter, so the stored text cannot be the default by chance.
    QVERIFY(one.at(0) < one.at(1));
    vxSettings settings;
    // The text is the list in square brackets with a comma and no blank: sizes of 300 and 380 are
    // stored as "[300,380]", the form that the first half of this test reads back.
    QCOMPARE(settings.value(QStringLiteral("/geometry/spt/pb/splitter1/")).toString(),
        QStringLiteral("[%1,%2]").arg(one.at(0)).arg(one.at(1)));
    QCOMPARE(settings.value(QStringLiteral("/geometry/spt/pb/splitter2/")).toString(),
        QStringLiteral("[%1,%2]").arg(two.at(0)).arg(two.at(1)));
}

// Milliseconds are shown as seconds with three decimals, padded with zeros, so 16 ms is 0.016. In
// the German rows the comma is the decimal sign: "1,234" is a little over one second. The two
// blanks at the end belong to the text.
void tst_ProjectBrowser::timeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("16 ms") << english << qint64(16) << "0.016 seconds  ";
    QTest::newRow("16 ms, decimal comma") << german << qint64(16) << "0,016 seconds  ";
    QTest::newRow("1234 ms") << english << qint64(1234) << "1.234 seconds  ";
    QTest::newRow("1234 ms, decimal comma") << german << qint64(1234) << "1,234 seconds  ";
}

void tst_ProjectBrowser::timeText()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QLocale::setDefault(locale);
    // The function takes the default locale, so that is switched for this one call only. It is set
    // back before the comparison, since a failed QCOMPARE returns at once and would leave later
    // tests with a decimal comma.
    const QString text = vxProjectBrowserManager::timeText(ms);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(text, expected);
    // One takes the singular and zero the plural.
    QCOMPARE(vxProjectBrowserManager::recordsText(1), QStringLiteral("1 record  "));
    QCOMPARE(vxProjectBrowserManager::recordsText(0), QStringLiteral("0 records  "));
}

// One long session on a single table: the later parts rely on the three rows inserted near the
// start and on the prices after the UPDATE. A step added in between must leave t_pb as it found
// it.
void tst_ProjectBrowser::statements()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    const bool mysql = backend == QLatin1String("mariadb");
    // The load step left an empty editor and grid.
    QVERIFY(_task->queryEdit->toPlainText().isEmpty());
    QCOMPARE(model()->rowCount(), 0);
    // A task that has just been constructed shows the designer's column names, as firstLook()
    // checks. Empty headings here show that the load step has replaced them.
    QCOMPARE(headings(2), QStringList({ "", "" }));

    QVERIFY(run(QStringLiteral(
        "CREATE TABLE t_pb (id INTEGER, name VARCHAR(50), price DOUBLE PRECISION, note TEXT)")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    // The time differs from run to run, so only its form is checked: digits, a point, three
    // decimals and the two blanks.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} seconds  $"))
                .match(_task->timer_label->text())
                .hasMatch());

    // A change shows the rows it reached.
    QVERIFY(run(QStringLiteral(
        "INSERT INTO t_pb VALUES (1, 'it''s', 1.5, NULL), (2, 'b', 2.25, 'x'), (3, 'c', 3, 'y')")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("3 records  "));
    // The count of 3 is the number of rows changed; the statement returned none, so there is
    // nothing to save.
    QVERIFY(!_task->saveResultsButton->isEnabled());
    QVERIFY(run(QStringLiteral("UPDATE t_pb SET price = price * 2 WHERE id >= 2")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("2 records  "));
    QVERIFY(run(QStringLiteral("DELETE FROM t_pb WHERE id = 99")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));

    QVERIFY(run(QStringLiteral("SELECT id, name, price, note FROM t_pb ORDER BY id")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("3 records  "));
    QVERIFY(_task->saveResultsButton->isEnabled());
    QCOMPARE(headings(5), QStringList({ "id", "name", "price", "note", "" }));
    QCOMPARE(column(0), QStringList({ "1", "2", "3" }));
    QCOMPARE(column(1), QStringList({ "it's", "b", "c" }));
    // The UPDATE doubled the prices where id >= 2: 2.25 became 4.5 and 3 became 6, while the first
    // row kept 1.5. Whole numbers show without decimals.
    QCOMPARE(column(2), QStringList({ "1.5", "4.5", "6" }));
    // The NULL in the first row shows as an empty text.
    QCOMPARE(column(3), QStringList({ "", "x", "y" }));
    // The columns without a field do not show, the others fit their texts.
    QVERIFY(_task->lvResults->isColumnHidden(4));
    QVERIFY(_task->lvResults->isColumnHidden(24));
    const QFontMetrics header(_task->lvResults->horizontalHeader()->font());
    // At least 12 pixels more than the heading's own text, so that it is not cut off.
    QVERIFY(_task->lvResults->columnWidth(1) >= header.horizontalAdvance(QStringLiteral("name")) + 12);

    QVERIFY(run(QStringLiteral("SELECT name FROM t_pb WHERE id = 1")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("1 record  "));
    QVERIFY(run(QStringLiteral("SELECT name FROM t_pb WHERE id = 99")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QVERIFY(!_task->saveResultsButton->isEnabled());

    // A failed statement: the database's own text, nothing in the history.
    QVERIFY(run(QStringLiteral("SELECT id FROM t_pb")));
    // Counted after a statement that succeeded, so the comparison below shows that the failed one
    // added nothing.
    const int entries = int(historyRows().size());
    QVERIFY(run(QStringLiteral("SELEC * FROM t_pb")));
    // The back-ends word the error differently. The word "syntax" in any case and the mistyped
    // keyword are what the test asks of all of them.
    QVERIFY2(_task->error_message_label->toolTip().contains(QStringLiteral("syntax"), Qt::CaseInsensitive),
        qPrintable(_task->error_message_label->toolTip()));
    QVERIFY(_task->error_message_label->toolTip().contains(QStringLiteral("SELEC")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!_task->saveResultsButton->isEnabled());
    QCOMPARE(int(historyRows().size()), entries);
    // An error that quotes the statement shows it as written when its tooltip
    // opens, which reads nothing the quote names.
    const QString secret = _dir.filePath(QStringLiteral("secret.png"));
    {
        QFile picture(secret);
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write("not a picture") > 0);
    }
    // Made after the file was written and closed, so that the test's own opening of it is not
    // counted.
    const cvOpenWatch watch(secret);
    QVERIFY(watch.isValid());
    // No table has this name, so the error quotes an image tag with the path of a real file. If
    // the tooltip took the quote for rich text, Qt would open that file to draw the picture.
    QVERIFY(run(QStringLiteral("SELECT * FROM \"<img src='%1'>\"").arg(secret)));
    QLabel *error = _task->error_message_label;
    // Sent by hand, as the real event comes only after the mouse has rested on the label.
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), error->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(error, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    // The text was taken just before: once the tooltip is hidden, QToolTip::text() is empty.
    QToolTip::hideText();
    QVERIFY2(!watch.opened(), "the tooltip read a file its text names");
    // The tooltip may hold the tag in escaped form, so its text is first turned back into the
    // characters a reader sees. Those have to include the tag as it was typed.
    QVERIFY2(vxTextDocument::plainText(tip).contains(QStringLiteral("<img src='%1'>").arg(secret)),
        qPrintable(tip));
    // So does a second statement, on every back-end alike.
    QVERIFY(run(QStringLiteral("SELECT 1; DELETE FROM t_pb")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("Only one statement can run at a time."));
    // Read from the database itself: all three rows are there, so the DELETE behind the semicolon
    // did not run.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM t_pb")), QStringList { QStringLiteral("3") });

    // "show tables" in capitals, with blanks around it; entered as typed.
    QVERIFY(run(QStringLiteral("  SHOW TABLES \n")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(headings(2), QStringList({ "tables", "" }));
    // Compared without regard to case below, so that a back-end may report the names in its own
    // spelling. The list is not compared as a whole, because a project has more tables than the
    // ones named.
    const QStringList tables = column(0);
    for (const char *table : { "t_pb", "keywords", "pb_cache", "pb_queries", "pb_snippets", "rankings" })
        QVERIFY2(
            tables.contains(QString::fromLatin1(table), Qt::CaseInsensitive), qPrintable(tables.join(',')));
    QCOMPARE(_task->record_count_label->text(), vxProjectBrowserManager::recordsText(tables.size()));
    QCOMPARE(historyRows().constLast(), QStringLiteral("  SHOW TABLES \n"));
    if (!mysql) {
        // With a semicolon it is a statement, which these databases do not know.
        QVERIFY(run(QStringLiteral("show tables;")));
        QVERIFY(_task->error_message_label->text() != QLatin1String("No Error"));
    }

    QVERIFY(run(QStringLiteral("desc keywords")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(headings(6), QStringList({ "field", "type", "length", "precision", "default", "" }));
    // The expected fields come from the Qt driver's own description of the table, so this test
    // need not change when the table gains a field. The block keeps the locker only as long as it
    // takes to read them.
    QStringList expected;
    {
        vxDatabaseLocker locker;
        const QSqlRecord record = locker.database()->record(QStringLiteral("keywords"));
        for (int i = 0; i < record.count(); ++i)
            expected << record.fieldName(i);
    }
    QVERIFY(expected.contains(QStringLiteral("name")));
    QCOMPARE(column(0), expected);
    // The type column names Qt's type for the field, not the database's. The row is found through
    // the position of "name", wherever that field stands in the table.
    QCOMPARE(column(1).at(int(expected.indexOf(QStringLiteral("name")))), QStringLiteral("QString"));
    QCOMPARE(_task->record_count_label->text(), vxProjectBrowserManager::recordsText(expected.size()));
    QCOMPARE(historyRows().constLast(), QStringLiteral("desc keywords"));
    // Two blanks: the name begins with one, and no table has it.
    QVERIFY(run(QStringLiteral("desc  keywords")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
}

// In each row the server sees two statements where a simpler reader sees one. The setup column is
// for rows that need a session setting changed first. All the texts aim a DELETE at t_victim,
// whose rows the test counts afterwards.
void tst_ProjectBrowser::oneStatement_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setup"); // run first, in the same session
    QTest::addColumn<QString>("text");
    // Texts that a reading of quotes and comments takes for one statement
    // while the server reads two; through ODBC the driver may pass both on.
    for (const QString &backend : { QStringLiteral("postgresql"), QStringLiteral("odbc-postgresql") }) {
        // Names the row after the back-end and the case and fills in the first column. The caller
        // streams the remaining two, setup and text, into the returned row, which Qt Test owns.
        const auto row = [&backend](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(backend + QStringLiteral(": ") + QLatin1String(name))) << backend;
        };
        row("dollar quote after a symbol")
            << QString() << QStringLiteral("SELECT 1 AS \u00d7$$ ; DELETE FROM t_victim");
        row("nested comment") << QString() << QStringLiteral("SELECT 1 /* /* */ ' */ ; DELETE FROM t_victim");
        // With the setting off, \' is an escaped quote and the next quote ends the text, so the
        // semicolon counts. By the standard reading the two quotes after the backslash are one
        // doubled quote, and the text runs on to the last apostrophe.
        row("backslash escapes turned on") << QStringLiteral("SET standard_conforming_strings = off")
                                           << QStringLiteral("SELECT 'a\\'' ; DELETE FROM t_victim -- '");
    }
    const QString mariadb = QStringLiteral("mariadb");
    // MariaDB needs a blank after two dashes for a comment. Here it computes 1 - -1 and then meets
    // the semicolon, while a reader that takes every -- for a comment sees nothing after it.
    QTest::newRow("mariadb: two dashes without a blank")
        << mariadb << QString() << QStringLiteral("SELECT 1 --1; DELETE FROM t_victim");
    // The opposite of the PostgreSQL case: without backslash escapes the text ends right after the
    // backslash, and the semicolon counts. With escapes \' would belong to the text, which would
    // then reach to the last apostrophe.
    QTest::newRow("mariadb: backslash escapes turned off")
        << mariadb << QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'")
        << QStringLiteral("SELECT 'a\\' ; DELETE FROM t_victim -- '");
}

// Runs a text that holds a hidden DELETE and checks from several sides that nothing of it took
// effect: the victim's rows, the labels, the grid and the history.
void tst_ProjectBrowser::oneStatement()
{
    QFETCH(QString, backend);
    QFETCH(QString, setup);
    QFETCH(QString, text);
    OPEN_PROJECT(backend);
    QVERIFY(run(QStringLiteral("CREATE TABLE t_victim (id INTEGER)")));
    QVERIFY(run(QStringLiteral("INSERT INTO t_victim VALUES (1), (2), (3)")));
    // The setup goes through the editor like any statement, because it has to act on the session
    // that runs the text afterwards; rows() uses another connection. An empty one is passed over,
    // since the button is off for an empty text.
    if (!setup.isEmpty()) {
        QVERIFY(run(setup));
        QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    }
    // Taken after the setup, which is an entry of its own, so that only the tested text could make
    // a difference.
    const QStringList before = historyRows();
    QVERIFY(run(text));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM t_victim")), QStringList { QStringLiteral("3") });
    // Only an error of some kind is asked for, as its wording may be the console's or the
    // server's.
    QVERIFY2(_task->error_message_label->text() != QLatin1String("No Error"),
        qPrintable(_task->error_message_label->text()));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(historyRows(), before);
    // The session goes on.
    QVERIFY(run(QStringLiteral("SELECT COUNT(*) FROM t_victim")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(column(0), QStringList { QStringLiteral("3") });
}

// Texts that the console once read differently from the reports, on the real
// servers: what one back-end takes for a single statement runs there and
// shows its value; where the back-end reads a second statement, the console
// refuses the text before the server sees it.
void tst_ProjectBrowser::statementTexts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // empty: refused
    const QString nested = QStringLiteral("SELECT 1 /* /* */ ; */");
    // Only PostgreSQL among these three knows dollar quotes and sees one text, "x; y". For the
    // others the semicolon stands outside any quote.
    const QString dollar = QStringLiteral("SELECT $$x; y$$");
    // In PostgreSQL's E texts \' is an escaped quote, so the value is "a'; b". SQLite knows no
    // such escape: the text ends after the backslash and the semicolon follows it.
    const QString eText = QStringLiteral("SELECT E'a\\'; b'");
    QTest::newRow("postgresql: nested comment") << "postgresql" << nested << "1";
    QTest::newRow("postgresql: dollar quote") << "postgresql" << dollar << "x; y";
    QTest::newRow("postgresql: E text") << "postgresql" << eText << "a'; b";
    QTest::newRow("mariadb: nested comment") << "mariadb" << nested << QString();
    QTest::newRow("mariadb: dollar quote") << "mariadb" << dollar << QString();
    QTest::newRow("sqlite: nested comment") << "sqlite" << nested << QString();
    QTest::newRow("sqlite: dollar quote") << "sqlite" << dollar << QString();
    QTest::newRow("sqlite: E text") << "sqlite" << eText << QString();
}

void tst_ProjectBrowser::statementTexts()
{
    QFETCH(QString, backend);
    QFETCH(QString, text);
    QFETCH(QString, value);
    OPEN_PROJECT(backend);
    QVERIFY(run(text));
    // An empty value marks the rows in which the console must refuse the text. The exact message
    // is compared here, which tells its refusal from an error of the server.
    if (value.isEmpty()) {
        QCOMPARE(_task->error_message_label->text(), QStringLiteral("Only one statement can run at a time."));
        QCOMPARE(model()->rowCount(), 0);
    } else {
        QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
        QCOMPARE(column(0), QStringList { value });
    }
}

void tst_ProjectBrowser::resultColumnsShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown"); // the headings that show, in order

    QStringList thirty;
    QStringList fields;
    // Builds "1 AS c1" to "30 AS c30", as arg() fills both places marked %1. Only the first
    // kColumns headings are expected, so with 25 columns the list ends at c25.
    for (int i = 1; i <= 30; ++i) {
        fields << QStringLiteral("%1 AS c%1").arg(i);
        if (i <= vxResultModel::kColumns)
            thirty << QStringLiteral("c%1").arg(i);
    }
    QTest::newRow("three fields") << "SELECT id, name, price FROM t_cols" << QStringList { "id", "name", "price" };
    QTest::newRow("thirty fields") << "SELECT " + fields.join(QStringLiteral(", ")) << thirty;
    QTest::newRow("show tables") << "show tables" << QStringList { "tables" };
    QTest::newRow("desc") << "desc t_cols" << QStringList { "field", "type", "length", "precision", "default" };
    QTest::newRow("no result columns") << "UPDATE t_cols SET price = 2" << QStringList();
    QTest::newRow("failed statement") << "SELECT nothing FROM nowhere" << QStringList();
}

// The grid's header shows the result's columns and nothing after them, after
// a wider result as well; the grid keeps its 25 columns for the next one.
void tst_ProjectBrowser::resultColumnsShown()
{
    // The statement with seven columns runs just before the tested one, so a narrower result has
    // columns to hide again that were visible a moment ago.
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(run(QStringLiteral("CREATE TABLE t_cols (id INTEGER, name VARCHAR(20), price DOUBLE PRECISION)")));
    QVERIFY(run(QStringLiteral("INSERT INTO t_cols VALUES (1, 'a', 1.5)")));
    QVERIFY(run(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS c, 4 AS d, 5 AS e, 6 AS f, 7 AS g")));
    QVERIFY(run(text));

    QTableView *grid = _task->lvResults;
    QHeaderView *header = grid->horizontalHeader();
    QCOMPARE(model()->columnCount(), vxResultModel::kColumns);
    QStringList showing;
    int end = 0;
    for (int column = 0; column < vxResultModel::kColumns; ++column) {
        if (grid->isColumnHidden(column))
            continue;
        // A shown column has to stand right after the shown ones before it. With three fields the
        // positions are 0, 1 and 2; if column 1 were hidden but column 2 not, column 2 would be at
        // position 2 while only one had been counted.
        QCOMPARE(header->visualIndex(column), showing.size());
        // headings() starts from the first column, so the last of column + 1 headings is the one
        // wanted.
        showing << headings(column + 1).last();
        end = header->sectionPosition(column) + header->sectionSize(column);
    }
    QCOMPARE(showing, shown);
    // Nothing follows the last column.
    QCOMPARE(header->length(), end);
}

void tst_ProjectBrowser::temporaryProject()
{
    // The statements run on the worker's own connection, which sees the
    // same in-memory database as the project's.
    _window->fileNewTemporaryProject();
    QVERIFY(currentProject.isTemporary());
    QVERIFY(showBrowser());
    QVERIFY(run(QStringLiteral("CREATE TABLE t_mem (n INTEGER)")));
    QVERIFY(run(QStringLiteral("INSERT INTO t_mem VALUES (1), (2)")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("2 records  "));
    // Counted on the project's connection, while the rows were inserted through the worker's: this
    // is the proof that both see one database.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM t_mem")), QStringList { QStringLiteral("2") });
    QVERIFY(run(QStringLiteral("show tables")));
    QVERIFY(column(0).contains(QStringLiteral("t_mem")));
    QVERIFY(run(QStringLiteral("desc t_mem")));
    QCOMPARE(column(0), QStringList { QStringLiteral("n") });
    // The four statements run through the editor, CREATE, INSERT, "show tables" and "desc". The
    // count made with rows() is not among them.
    QCOMPARE(historyRows().size(), 4);
}

// The history is a list with a position in it, and the position may stand one past the last entry,
// where the editor is blank. Back and Next are on or off according to that position and the
// editor's text, so the buttons are checked after the moves.
void tst_ProjectBrowser::history()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    QVERIFY(!_task->backButton->isEnabled());
    QVERIFY(!_task->nextButton->isEnabled());
    QVERIFY(!_task->emptyCacheButton->isEnabled());

    // The worked sequence: three statements, back twice, forward past the end.
    const QString q1 = QStringLiteral("SELECT 1 AS a");
    const QString q2 = QStringLiteral("SELECT 2 AS a");
    const QString q3 = QStringLiteral("SELECT 'it''s \\ x' AS a");
    QVERIFY(run(q1));
    QVERIFY(!_task->backButton->isEnabled()); // the one entry is in the editor already
    QVERIFY(_task->nextButton->isEnabled());
    QVERIFY(_task->emptyCacheButton->isEnabled());
    QVERIFY(run(q2));
    QVERIFY(run(q3));
    QVERIFY(_task->backButton->isEnabled());
    // After three runs the editor shows the last entry. Back goes to q2 and then to q1, where it
    // turns off; Next goes to q2, to q3 and finally past the end, which empties the editor and
    // turns Next off.
    QTest::mouseClick(_task->backButton, Qt::LeftButton);
    QCOMPARE(_task->queryEdit->toPlainText(), q2);
    QTest::mouseClick(_task->backButton, Qt::LeftButton);
    QCOMPARE(_task->queryEdit->toPlainText(), q1);
    QVERIFY(!_task->backButton->isEnabled());
    QTest::mouseClick(_task->nextButton, Qt::LeftButton);
    QCOMPARE(_task->queryEdit->toPlainText(), q2);
    QTest::mouseClick(_task->nextButton, Qt::LeftButton);
    QCOMPARE(_task->queryEdit->toPlainText(), q3); // byte for byte, backslash and quote
    QTest::mouseClick(_task->nextButton, Qt::LeftButton);
    QVERIFY(_task->queryEdit->toPlainText().isEmpty());
    QVERIFY(!_task->nextButton->isEnabled());
    QVERIFY(_task->backButton->isEnabled());
    // The same statement again moves to the end; one differing in case does not.
    QVERIFY(run(q1));
    // q1 stood first and is now last, with no second copy: q1, q2, q3 has become q2, q3, q1.
    QCOMPARE(historyRows(), QStringList({ q2, q3, q1 }));
    QVERIFY(run(QStringLiteral("select 2 as a")));
    QCOMPARE(historyRows(), QStringList({ q2, q3, q1, "select 2 as a" }));
    QCOMPARE(int(_task->manager()->cacheNdx().size()), 4);

    // A new load of the project brings the same history, the position past its end.
    QVERIFY(_task->postOpenTables());
    QVERIFY(_task->queryEdit->toPlainText().isEmpty());
    // The entries have the positions 0 to 3, so 4 is the place after the last one, and a single
    // Back leads to the newest statement.
    QCOMPARE(_task->manager()->cachePos(), 4);
    QTest::mouseClick(_task->backButton, Qt::LeftButton);
    QCOMPARE(_task->queryEdit->toPlainText(), QStringLiteral("select 2 as a"));

    // Empty Cache asks first; Cancel keeps everything.
    answerNext(1);
    QTest::mouseClick(_task->emptyCacheButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.constLast().caption, QStringLiteral("Project Browser"));
    QCOMPARE(_boxes.constLast().text, QStringLiteral("Are you sure you want to clear out the query cache?"));
    QCOMPARE(_boxes.constLast().buttons, QStringList({ "&Yes", "&Cancel" }));
    QVERIFY(_boxes.constLast().beep);
    // Button 1 was Cancel, so all four entries are still stored.
    QCOMPARE(historyRows().size(), 4);
    answerNext(0);
    QTest::mouseClick(_task->emptyCacheButton, Qt::LeftButton);
    QVERIFY(historyRows().isEmpty());
    QVERIFY(!_task->backButton->isEnabled());
    QVERIFY(!_task->emptyCacheButton->isEnabled());
    QVERIFY(_task->nextButton->isEnabled()); // the editor still holds text
    QCOMPARE(_task->queryEdit->toPlainText(), QStringLiteral("select 2 as a"));
}

// Follows saved queries through the name dialog, the list and the table. The entries pass through
// all three, so a text changed on the way by quoting or trimming would show up in one of the
// comparisons.
void tst_ProjectBrowser::savedQueries()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    QComboBox *combo = _task->queriesComboBox;
    // The first entry, a single blank, stands for "no saved query". It is there in an empty
    // project too, so the counts below are one higher than the number of queries.
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral(" "));

    // Quotes, backslashes and a line break come back byte for byte.
    const QString name = QStringLiteral("today's list \\ x");
    // After the compiler has read it, the text holds a backslash followed by the letter n, then
    // two backslashes, and further on one real line break. A layer that interprets escapes would
    // mix these up.
    const QString text1 = QStringLiteral("SELECT 'a\\nb\\\\' AS \"x\" -- it's\nFROM t WHERE a = 'x'");
    const QString text2 = QStringLiteral("SELECT 2 -- 'quoted' \\");
    QString typed = name;
    // The name is captured by reference, so each later assignment to it changes what the next
    // dialog receives. A null name makes the handler cancel the dialog.
    _closer->setHandler([&typed](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            if (typed.isNull()) {
                input->reject();
                return;
            }
            input->setTextValue(typed);
            input->accept();
        }
    });
    _task->queryEdit->setPlainText(text1);
    QTest::mouseClick(_task->saveQueryAsButton, Qt::LeftButton);
    QVERIFY(_closer->captions.contains(QStringLiteral("Save Query As")));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), name);
    QVERIFY(_task->deleteQueryButton->isEnabled());
    QCOMPARE(
        rows(QStringLiteral("SELECT name, query_text FROM pb_queries")), QStringList { name + '|' + text1 });

    // Typing deselects it.
    QTest::keyClick(_task->queryEdit, Qt::Key_End, Qt::ControlModifier);
    // The blank is typed as a real key, at the end of the text, because typing is what makes the
    // chosen query no longer match the editor.
    QTest::keyClick(_task->queryEdit, Qt::Key_Space);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!_task->deleteQueryButton->isEnabled());

    // The same name again: its text is replaced, no question asked.
    _task->queryEdit->setPlainText(text2);
    // The count stays at 2, the blank entry and one query, and the table holds one row with the
    // new text.
    QTest::mouseClick(_task->saveQueryAsButton, Qt::LeftButton);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(
        rows(QStringLiteral("SELECT name, query_text FROM pb_queries")), QStringList { name + '|' + text2 });
    QVERIFY(_boxes.isEmpty());
    // A name that differs only in case is another query.
    typed = QStringLiteral("Today's List \\ X");
    _task->queryEdit->setPlainText(text1);
    QTest::mouseClick(_task->saveQueryAsButton, Qt::LeftButton);
    QCOMPARE(combo->count(), 3);
    QStringList both = rows(QStringLiteral("SELECT name, query_text FROM pb_queries"));
    // The SELECT gives no order, so the rows are sorted here. QStringList::sort() compares
    // character codes, which puts the capital T first.
    both.sort();
    QCOMPARE(both, QStringList({ typed + '|' + text1, name + '|' + text2 }));
    // Cancel in the name dialog saves nothing.
    typed = QString();
    QTest::mouseClick(_task->saveQueryAsButton, Qt::LeftButton);
    // The two queries saved before, and no third one.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM pb_queries")), QStringList { QStringLiteral("2") });

    // A new load lists both; choosing one replaces the editor's text.
    QVERIFY(_task->postOpenTables());
    QCOMPARE(combo->count(), 3);
    const int index = combo->findText(name);
    QVERIFY(index > 0);
    _task->queryEdit->setPlainText(QStringLiteral("unsaved"));
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit textActivated, which QComboBox keeps for a choice
    // made by the user. The test therefore emits it itself to make the task load the query.
    emit combo->textActivated(name);
    QCOMPARE(_task->queryEdit->toPlainText(), text2);
    QCOMPARE(combo->currentIndex(), index);
    QVERIFY(_task->deleteQueryButton->isEnabled());

    // Delete asks; No keeps it, Yes removes it and keeps the editor's text.
    answerNext(1);
    // The queued 1 is the second button, "&No".
    QTest::mouseClick(_task->deleteQueryButton, Qt::LeftButton);
    QCOMPARE(_boxes.constLast().text, QStringLiteral("Delete the selected saved query?"));
    QCOMPARE(_boxes.constLast().buttons, QStringList({ "&Yes", "&No" }));
    QCOMPARE(combo->count(), 3);
    answerNext(0);
    QTest::mouseClick(_task->deleteQueryButton, Qt::LeftButton);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!_task->deleteQueryButton->isEnabled());
    QCOMPARE(_task->queryEdit->toPlainText(), text2);
    // The names differ only in case, so the one that is left shows that the delete matched the
    // chosen name exactly.
    QCOMPARE(rows(QStringLiteral("SELECT name FROM pb_queries")),
        QStringList { QStringLiteral("Today's List \\ X") });
}

// Takes the snippet list through its inputs and outputs: drops, double-clicks, the menu and the
// clipboard. Both snippets hold characters that quoting could damage, a line break, a backslash
// and a pair of apostrophes.
void tst_ProjectBrowser::snippets()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    vxSnippetListView *list = _task->manager()->snippetList();
    const QString lines = QStringLiteral("a\nb\\");
    const QString empty = QStringLiteral("WHERE x = ''");

    // Text dragged out of the editor onto the list.
    _task->queryEdit->setPlainText(QStringLiteral("SELECT * FROM t ") + empty);
    drop(empty);
    drop(lines);
    QCOMPARE(list->topLevelItemCount(), 2);
    // Sorted by text as the locale orders it; each stored once, exactly as dropped.
    QCOMPARE(list->topLevelItem(0)->text(0), lines);
    QCOMPARE(list->topLevelItem(1)->text(0), empty);
    QStringList stored = rows(QStringLiteral("SELECT snippet FROM pb_snippets"));
    // This sort goes by character codes and puts "WHERE" before "a". The list above is in the
    // locale's order, which has them the other way round, so the two expected orders differ on
    // purpose.
    stored.sort();
    QCOMPARE(stored, QStringList({ empty, lines }));
    // The same text again selects the snippet it already is.
    list->setCurrentItem(list->topLevelItem(0));
    // The other entry was made current just before, so the check below can only pass if the drop
    // itself moved the selection.
    drop(empty);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->currentItem()->text(0), empty);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM pb_snippets")), QStringList { QStringLiteral("2") });

    // A double-click inserts at the cursor, replacing the selection.
    _task->queryEdit->setPlainText(QStringLiteral("SELECT * FROM t ORDER BY 1"));
    QTextCursor cursor = _task->queryEdit->textCursor();
    // "SELECT * FROM t " is 16 characters long and "ORDER BY 1" another 10, so the selection runs
    // from 16 to 26.
    cursor.setPosition(16);
    cursor.setPosition(26, QTextCursor::KeepAnchor); // "ORDER BY 1"
    _task->queryEdit->setTextCursor(cursor);
    // Looks the item up by its text each time, so the place the list has sorted it to does not
    // matter. A failed check in here leaves only the lambda.
    const auto doubleClick = [list](const QString &text) {
        QTreeWidgetItem *item = list->findItems(text, Qt::MatchExactly).value(0);
        QVERIFY(item);
        // A click first: a double-click is the second press of two.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(empty);
    QCOMPARE(_task->queryEdit->toPlainText(), QStringLiteral("SELECT * FROM t ") + empty);
    doubleClick(lines);
    QCOMPARE(_task->queryEdit->toPlainText(), QStringLiteral("SELECT * FROM t ") + empty + lines);
    // The line break of the second snippet has to become a real new line in the editor, which
    // makes two blocks.
    QCOMPARE(_task->queryEdit->document()->blockCount(), 2);

    // The menu on the empty part of the list offers only the clipboard, off while it is empty.
    QStringList offered;
    bool insertEnabled = true;
    // The menu runs its own event loop and holds up the caller until it closes. The timer is
    // therefore armed before the menu is opened: it fires inside that loop, notes the actions and
    // closes the menu, without which the call would not return.
    const auto readMenu = [&] {
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    if (!action->isSeparator())
                        offered << action->text();
                insertEnabled = menu->actions().value(0)->isEnabled();
                menu->close();
            }
        });
    };
    readMenu();
    // A null item stands for a click on the empty part of the list.
    _task->manager()->showSnippetMenu(nullptr, list->viewport()->mapToGlobal(QPoint(5, 200)), 0);
    QCOMPARE(offered, QStringList { QStringLiteral("&Insert Snippet from Clipboard") });
    QVERIFY(!insertEnabled);
    offered.clear();
    QApplication::clipboard()->setText(QStringLiteral("ORDER BY 1"));
    readMenu();
    // With an item the three actions that need one come along, and the clipboard now holds text,
    // so the first action is on.
    _task->manager()->showSnippetMenu(list->topLevelItem(0), QCursor::pos(), 0);
    QCOMPARE(offered, QStringList({ "&Insert Snippet from Clipboard", "Cu&t", "&Copy", "&Delete" }));
    QVERIFY(insertEnabled);

    // From the clipboard, copy, cut and delete (no question asked).
    _task->manager()->findChild<QAction *>(QStringLiteral("insert_snippet_action"))->trigger();
    QCOMPARE(list->topLevelItemCount(), 3);
    list->setCurrentItem(list->findItems(empty, Qt::MatchExactly).value(0));
    _task->manager()->copySnippet();
    QCOMPARE(QApplication::clipboard()->text(), empty);
    // The item is looked up again before each action, since cutting and inserting change the list.
    list->setCurrentItem(list->findItems(QStringLiteral("ORDER BY 1"), Qt::MatchExactly).value(0));
    _task->manager()->cutSnippet();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ORDER BY 1"));
    list->setCurrentItem(list->findItems(empty, Qt::MatchExactly).value(0));
    _task->manager()->deleteSnippet();
    QVERIFY(_boxes.isEmpty());
    // Of three snippets one was cut and one deleted, which leaves the one with the line break.
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(rows(QStringLiteral("SELECT snippet FROM pb_snippets")), QStringList { lines });

    // A new load shows what the project holds.
    QVERIFY(_task->postOpenTables());
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), lines);
}

void tst_ProjectBrowser::storesReadWhole()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // Written past the program with rows(), whose empty list means that the INSERT worked. The
    // task learns of the new rows only through loadProject().
    for (const char *name : { "a", "b", "c" }) {
        QVERIFY(rows(QStringLiteral("INSERT INTO pb_queries (name, query_text) VALUES (?, 'SELECT 1')"),
            { QString::fromLatin1(name) })
                    .isEmpty());
        QVERIFY(rows(
            QStringLiteral("INSERT INTO pb_snippets (snippet) VALUES (?)"), { QString::fromLatin1(name) })
                    .isEmpty());
    }
    _task->manager()->loadProject();
    // Three queries and the blank first entry.
    QCOMPARE(_task->queriesComboBox->count(), 4);
    QCOMPARE(_task->manager()->snippetList()->topLevelItemCount(), 3);

    // Read through views whose third row cannot be computed: the read ends
    // in an error after two rows, and neither list shows those two as all.
    const auto failAtC = [this](const QString &table, const QString &column, const QString &more) {
        // The table moves aside and a view takes over its name, so the program reads it without
        // knowing. Both statements have to succeed for the result to be true.
        return rows(QStringLiteral("ALTER TABLE %1 RENAME TO %1_whole").arg(table)).isEmpty()
            && rows(QStringLiteral("CREATE VIEW %1 AS SELECT CASE WHEN %2 = 'c' THEN abs(length(%2) * 0 - "
                                   "9223372036854775807 - 1) ELSE %2 END AS %2%3 FROM %1_whole")
                        .arg(table, column, more))
                   .isEmpty();
    };
    QVERIFY(failAtC(QStringLiteral("pb_queries"), QStringLiteral("name"), QStringLiteral(", query_text")));
    QVERIFY(failAtC(QStringLiteral("pb_snippets"), QStringLiteral("snippet"), QString()));
    _task->manager()->loadProject();
    // Only the blank entry is left, although "a" and "b" could be read. The lists loaded before
    // are gone as well.
    QCOMPARE(_task->queriesComboBox->count(), 1);
    QCOMPARE(_task->manager()->snippetList()->topLevelItemCount(), 0);
}

void tst_ProjectBrowser::csvExport()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    QVERIFY(run(QStringLiteral(
        "CREATE TABLE t_csv (id INTEGER, txt VARCHAR(100), note TEXT, amount DOUBLE PRECISION)")));
    // The values are chosen for the format: quotes, a comma and a line break have to be quoted in
    // a CSV file, and a NULL has to stay apart from its neighbours as an empty field.
    QVERIFY(
        run(QStringLiteral("INSERT INTO t_csv VALUES (1, 'say \"hi\"', 'a, b', 1.5), (2, 'two\nlines', NULL, "
                           "NULL), (3, NULL, 'x''y', -2)")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QVERIFY(run(QStringLiteral("SELECT * FROM t_csv ORDER BY id")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("3 records  "));

    // A folder for each back-end, so that "result.csv" from an earlier row does not bring up the
    // question about replacing a file.
    const QString folder = _dir.filePath(backend);
    QVERIFY(QDir().mkpath(folder));
    QString chosen;
    // The path is captured by reference and set before each click. A check that fails in here
    // leaves the handler before the dialog is accepted.
    _closer->setHandler([&chosen](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            QCOMPARE(files->objectName(), QStringLiteral("save_as_csv"));
            QCOMPARE(files->nameFilters(), QStringList { QStringLiteral("CSV File (*.csv)") });
            files->selectFile(chosen);
            // QFileDialog declares accept() as protected, while QDialog has it public. The call
            // through the base class is virtual and still runs the file dialog's own version.
            static_cast<QDialog *>(files)->accept();
        }
    });
    // A name without an extension gets ".csv".
    chosen = QDir(folder).filePath(QStringLiteral("result"));
    QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
    QVERIFY(_closer->captions.contains(QStringLiteral("Save Query Results")));
    const QString file = QDir(folder).filePath(QStringLiteral("result.csv"));
    QVERIFY(QFile::exists(file));
    // The heading comes first, then one record per row. Both NULLs are empty fields, and the line
    // break stays inside its field and starts no new record.
    const QList<QStringList> expected { { "id", "txt", "note", "amount" },
        { "1", "say \"hi\"", "a, b", "1.5" }, { "2", "two\nlines", "", "" }, { "3", "", "x'y", "-2" } };
    QCOMPARE(tspReadCsv(file), expected);
    // The folder of the last export is remembered, without the file's name.
    QCOMPARE(
        vxSettings().value(QStringLiteral("/mru/spt/pb/export/")).toString(), QDir(folder).absolutePath());

    // 30 fields: the grid shows 25, the file holds all 30; "wide.txt" keeps its name.
    QStringList fields;
    for (int i = 1; i <= 30; ++i)
        fields << QStringLiteral("%1 AS c%1").arg(i);
    QVERIFY(run(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))));
    // The model keeps the whole record although it offers only 25 columns to the grid; the export
    // takes its fields from all 30.
    QCOMPARE(model()->record().count(), 30);
    QCOMPARE(model()->heading(24), QStringLiteral("c25"));
    QCOMPARE(model()->columnCount(), 25);
    chosen = QDir(folder).filePath(QStringLiteral("wide.txt"));
    QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
    const QList<QStringList> wide = tspReadCsv(chosen);
    QCOMPARE(wide.size(), 2);
    QCOMPARE(wide.at(0).size(), 30);
    QCOMPARE(wide.at(0).constLast(), QStringLiteral("c30"));
    // The thirtieth field is "30 AS c30", so the heading and the value check that the columns
    // behind the grid's last one are written in their right places.
    QCOMPARE(wide.at(1).constLast(), QStringLiteral("30"));

    // Replacing a file asks first; No leaves it.
    answerNext(1);
    QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
    QCOMPARE(_boxes.constLast().caption, QStringLiteral("File Already Exists"));
    // The file is read again and compared with what the export before had written.
    QCOMPARE(tspReadCsv(chosen), wide);
}

// On MariaDB the grid and the CSV export hold each value whole, as the server
// sends it and the mariadb client prints it, however short the length the
// server declares for it: a DOUBLE column's (22), an expression's.
void tst_ProjectBrowser::valuesWhole()
{
    OPEN_PROJECT(QStringLiteral("mariadb"));
    QVERIFY(run(QStringLiteral("CREATE TABLE t_whole (d DOUBLE PRECISION, v VARCHAR(20)) DEFAULT "
                               "CHARSET=utf8mb4 COLLATE=utf8mb4_bin")));
    QVERIFY(run(QStringLiteral("INSERT INTO t_whole VALUES (-1.2345678901234567e-300, 'Stra\u00dfe')")));
    // The long values test whether a declared length cuts them off: a double with 17 digits and a
    // large negative exponent, large numbers out of coalesce() and ifnull(), and a text with a
    // character outside ASCII.
    const QString statement = QStringLiteral(
        "SELECT d, coalesce(123456789012345678, 0.2e0) AS c, ifnull(NULL + 1, 9223372036854775807) - 1 AS m, "
        "CONCAT(v, '|end') AS e FROM t_whole");
    QVERIFY(run(statement));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    // The expected values come from the mariadb client and not from literals, so the test holds
    // the program to the server's own form of the numbers. With --raw the client escapes nothing,
    // and tabs separate the fields.
    const QStringList server = QString::fromUtf8(
        cvSqlClients::run(QStringLiteral("mariadb"),
            cvSqlClients::mariadbArguments()
                + QStringList { QStringLiteral("--raw"), _database.name(), QStringLiteral("-e"), statement }))
                                   .trimmed()
                                   .split(QLatin1Char('\t'));
    // Four parts mean a single line of four fields; a line of headings before it would make it
    // seven.
    QCOMPARE(server.size(), 4);
    QStringList shown;
    // The result has one row, so each column adds one text.
    for (int i = 0; i < server.size(); ++i)
        shown << column(i);
    QCOMPARE(shown, server);

    const QString file = _dir.filePath(QStringLiteral("whole.csv"));
    _closer->setHandler([&file](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(file);
            static_cast<QDialog *>(files)->accept();
        }
    });
    QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
    const QList<QStringList> expected { { "d", "c", "m", "e" }, server };
    QCOMPARE(tspReadCsv(file), expected);
}

// Makes an export break off in the middle by lowering the process's file-size limit, then checks
// that the file it was to replace is untouched. The 20000 rows need at least 15 bytes each, about
// 300000 bytes, far more than the limit lets through.
void tst_ProjectBrowser::failedExportKeepsTheOldFile()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "SELECT i, 'row number ' || i AS label FROM n")));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("20000 records  "));
    const QString folder = _dir.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("kept.csv"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old,content\n");
    }
    _closer->setHandler([file](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(file);
            static_cast<QDialog *>(files)->accept();
        }
    });
    // A disk that fills up after 64 KiB (a file-size limit, which holds for root too).
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept for putting back. With SIGXFSZ ignored, a write past the limit returns
    // an error; by default the signal would end the whole test program.
    rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    answerNext(0); // replace it
    QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
    // Put back before the first check, because the limit holds for all files of the process and a
    // failed check would leave the function with it in force.
    setrlimit(RLIMIT_FSIZE, &before);

    // The first box is the question about replacing, answered with the queued 0; the second
    // reports the failure and gets its default button.
    QCOMPARE(_boxes.size(), 2);
    QCOMPARE(_boxes.at(0).caption, QStringLiteral("File Already Exists"));
    QCOMPARE(_boxes.at(1).caption, QStringLiteral("Save Query Results"));
    QVERIFY2(_boxes.at(1).text.contains(QStringLiteral("kept.csv")), qPrintable(_boxes.at(1).text));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old,content\n"));
    // Hidden files are listed as well, so that a temporary file left behind by the broken export
    // would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("kept.csv") });
    QVERIFY(!QApplication::overrideCursor());
}

// When a result has more rows than the limit, the grid holds the first ones and the export runs
// the statement again for all of them. The test covers that path, the refusal to repeat a
// statement that changes data, and a result of exactly the limit's size.
void tst_ProjectBrowser::boundedResult()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    // Below the least the setting allows: the grid holds 100 rows.
    QVERIFY(vxProjectBrowserKeys::maxRows.setValue(5));
    QVERIFY(run(QStringLiteral("CREATE TABLE t_many (i INTEGER, label VARCHAR(20))")));
    const QString numbers
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) ");
    // For MariaDB the WITH stands behind INSERT INTO and the text is joined with CONCAT(), since
    // || means OR there by default. The other databases take the WITH first and join with ||.
    QVERIFY(run(backend == QLatin1String("mariadb")
            ? QStringLiteral("INSERT INTO t_many ") + numbers
                + QStringLiteral("SELECT i, CONCAT('row ', i) FROM n")
            : numbers + QStringLiteral("INSERT INTO t_many SELECT i, 'row ' || i FROM n")));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM t_many")), QStringList { QStringLiteral("250") });

    const QString select = QStringLiteral("SELECT i, label FROM t_many ORDER BY i");
    QVERIFY(run(select));
    QCOMPARE(model()->rowCount(), 100);
    QCOMPARE(column(0).constLast(), QStringLiteral("100"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("100 records  "));
    const QString message = _task->error_message_label->text();
    QVERIFY2(message.contains(QStringLiteral("first 100 rows"))
            && message.contains(QStringLiteral("Save Results")),
        qPrintable(message));
    QVERIFY(_task->manager()->isTruncated());
    QCOMPARE(historyRows().constLast(), select);
    QVERIFY(_task->saveResultsButton->isEnabled());

    // Save Results... writes every row, from the statement run again.
    QString chosen;
    _closer->setHandler([&chosen](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(chosen);
            static_cast<QDialog *>(files)->accept();
        }
    });
    // Saves under the given name and waits for the worker, as execute() does: the statement runs
    // again, so the file is complete only when the signal comes. False means that nothing came
    // within 60 seconds.
    const auto save = [this, &chosen](const QString &name) {
        chosen = _dir.filePath(name);
        QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
        QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
        return !done.isEmpty() || done.wait(60000);
    };
    QVERIFY(save(backend + QStringLiteral("-all.csv")));
    const QList<QStringList> all = tspReadCsv(chosen);
    // One heading and 250 rows. The grid still holds its 100 afterwards, so saving does not reload
    // it.
    QCOMPARE(all.size(), 251);
    QCOMPARE(all.at(0), QStringList({ "i", "label" }));
    QCOMPARE(all.constLast(), QStringList({ "250", "row 250" }));
    QCOMPARE(model()->rowCount(), 100);
    QVERIFY(_task->saveResultsButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    // Running a statement again never changes the project: one that
    // changes rows is refused, and no file is written.
    QVERIFY(run(QStringLiteral("INSERT INTO t_many SELECT i + 1000, label FROM t_many RETURNING i")));
    // RETURNING makes the INSERT hand back its 250 new rows, more than the limit of 100, so the
    // grid would need the statement run again to save them all.
    QVERIFY(_task->manager()->isTruncated());
    // Counted after the INSERT has run once. The same count after the save shows that it did not
    // run a second time.
    const QStringList count = rows(QStringLiteral("SELECT COUNT(*) FROM t_many"));
    _boxes.clear();
    QVERIFY(save(backend + QStringLiteral("-changed.csv")));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM t_many")), count);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).caption, QStringLiteral("Save Query Results"));
    QVERIFY(!QFile::exists(chosen));

    // A result within the limit is whole again.
    QVERIFY(run(QStringLiteral("SELECT i FROM t_many WHERE i <= 100")));
    // The rows added above start at 1001, so exactly 100 match. A result that just reaches the
    // limit counts as whole; only one with more rows is cut short.
    QCOMPARE(model()->rowCount(), 100);
    QVERIFY(!_task->manager()->isTruncated());
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
}

// Printing depends on the editor alone, so the test first sets up the contrast: a result in the
// grid with nothing in the editor.
void tst_ProjectBrowser::printing()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(run(QStringLiteral("SELECT 1")));
    // Print follows the editor's text, not the grid.
    _task->queryEdit->clear();
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(filePrintAction);
    QVERIFY(!filePrintAction->isEnabled());

    // Markup-like text prints as typed.
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("SELECT a<b, '  two  blanks' <i>not italic</i> -- line %1").arg(i);
    const QString text = lines.join(QLatin1Char('\n'));
    _task->queryEdit->setPlainText(text);
    QVERIFY(filePrintAction->isEnabled());
    // The document is read back as plain text, which would lose the tags and the doubled blanks if
    // they had been taken for markup.
    QCOMPARE(vxProjectBrowserManager::printDocument(text)->toPlainText(), text);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = _dir.filePath(QStringLiteral("query.pdf"));
    printer.setOutputFileName(pdf);
    // The program prints through this global, here to a PDF file and not to a real printer. The
    // printer is local to this function, and cleanup() clears the pointer.
    sharedPrinter = &printer;
    bool asked = false;
    _closer->setHandler([&asked](QDialog *dialog) {
        if (auto *setup = qobject_cast<QPrintDialog *>(dialog)) {
            asked = true;
            setup->accept();
        }
    });
    filePrintAction->trigger();
    QVERIFY(asked);
    // The 200 lines do not fit on two pages, so fewer than three would mean that text was lost.
    QVERIFY2(pdfPages(pdf) >= 3, qPrintable(QString::number(pdfPages(pdf))));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(_window->statusBar()->currentMessage().isEmpty());

    // Cancel prints nothing.
    QFile::remove(pdf);
    // Without a handler nobody accepts the print dialog. The file was removed just before, so its
    // existence would prove a new print.
    _closer->setHandler({});
    filePrintAction->trigger();
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QApplication::overrideCursor());
}

// Ctrl+Return runs the query but not with Shift added, while F5 runs it with or without Shift.
// Return and the keypad's Enter belong to the editor. The keys are kept as plain integers and
// turned back into Qt's types for the key click.
void tst_ProjectBrowser::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("executes");
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Shift+Return")
        << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
}

void tst_ProjectBrowser::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, executes);
    OPEN_PROJECT(QStringLiteral("sqlite"));
    _task->queryEdit->setPlainText(QStringLiteral("SELECT 7"));
    _task->queryEdit->setFocus();
    // The filter is found by its object name as a child of the editor. Its signal is watched apart
    // from the manager's, so the keys that must not run anything are checked at both ends.
    auto *filter = _task->queryEdit->findChild<vxQueryEventFilter *>(QStringLiteral("execute_filter"));
    QVERIFY(filter);
    QSignalSpy pressed(filter, &vxQueryEventFilter::executePressed);
    QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
    QTest::keyClick(_task->queryEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (executes) {
        QVERIFY(!done.isEmpty() || done.wait(10000));
        QCOMPARE(column(0), QStringList { QStringLiteral("7") });
        // Consumed: the editor never saw the key.
        QCOMPARE(_task->queryEdit->toPlainText(), QStringLiteral("SELECT 7"));
    } else {
        // Passed on to the editor as an ordinary key.
        QTest::qWait(50);
        // The short wait before this gives a run started by mistake the time to show itself, as it
        // would go through the event loop.
        QVERIFY(pressed.isEmpty());
        QVERIFY(done.isEmpty());
        QVERIFY(!_task->manager()->isRunning());
    }
}

// Runs a statement far longer than the test would wait, checks the window in the meantime, and
// stops it. The history is taken after the first statement, so it has to be the same at the end.
void tst_ProjectBrowser::stopLongStatement()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    QVERIFY(run(QStringLiteral("SELECT 1")));
    const QStringList before = historyRows();
    _task->queryEdit->setPlainText(longStatement(backend));
    QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(_task->executeButton, Qt::LeftButton);
    // The window stays usable; what would need the project waits for the end.
    QTest::qWait(500);
    QVERIFY(done.isEmpty());
    QVERIFY(_task->manager()->isRunning());
    QVERIFY(_task->stopButton->isEnabled());
    // The type of the list is spelled out because the widgets are of different classes and no
    // common type could be deduced.
    for (QWidget *off : std::initializer_list<QWidget *> { _task->executeButton, _task->backButton,
             _task->nextButton, _task->emptyCacheButton, _task->saveQueryAsButton, _task->queriesComboBox,
             _task->manager()->snippetList(), _task->saveResultsButton })
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QTest::mouseClick(_task->stopButton, Qt::LeftButton);
    QVERIFY(!done.isEmpty() || done.wait(30000));
    // The clock started before the click. Less than 30 seconds in all, against a sleep of 120,
    // means that Stop ended the statement.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(_task->error_message_label->text() != QLatin1String("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    // A stopped statement is treated like a failed one: it leaves no rows and no entry.
    QCOMPARE(historyRows(), before);
    QVERIFY(!_task->stopButton->isEnabled());
    QVERIFY(_task->executeButton->isEnabled());
    QVERIFY(_task->queriesComboBox->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    // The connection goes on working.
    QVERIFY(run(QStringLiteral("SELECT 2")));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(column(0), QStringList { QStringLiteral("2") });
}

void tst_ProjectBrowser::rowsWhileRunning_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("slow"); // rows, then a long pause at row 300
    QTest::addColumn<QString>("failing"); // rows, then an error at row 300
    // The padding makes each row about 1000 bytes, so roughly 300 KB come before row 300. That is
    // enough for the server to send rows while it still works on later ones. The divisor i - i is
    // 0 but depends on the row, so the error waits for row 300 and does not come while the
    // statement is planned.
    QTest::newRow("postgresql")
        << "postgresql"
        << "SELECT i, repeat('x', 1000) AS pad, CASE WHEN i = 300 THEN pg_sleep(60) END AS pause "
           "FROM generate_series(1, 400) AS g(i)"
        << "SELECT i, repeat('x', 1000) AS pad, CASE WHEN i < 300 THEN 1 ELSE 1 / (i - i) END AS bad "
           "FROM generate_series(1, 400) AS g(i)";
    // The table seq_1_to_400 comes from MariaDB's sequence engine. From row 300 on the subquery
    // returns two rows, seq and seq + 1, where a single value is needed, which is an error at that
    // row.
    QTest::newRow("mariadb") << "mariadb"
                             << "SELECT seq, REPEAT('x', 1000) AS pad, IF(seq = 300, SLEEP(60), 0) AS pause "
                                "FROM seq_1_to_400"
                             << "SELECT seq, REPEAT('x', 1000) AS pad, IF(seq < 300, 1, (SELECT seq UNION "
                                "SELECT seq + 1)) AS bad FROM seq_1_to_400";
}

void tst_ProjectBrowser::rowsWhileRunning()
{
    QFETCH(QString, backend);
    QFETCH(QString, slow);
    QFETCH(QString, failing);
    OPEN_PROJECT(backend);
    // The first rows and their count show while the statement still runs,
    // and Stop ends it.
    _task->queryEdit->setPlainText(slow);
    QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
    QTest::mouseClick(_task->executeButton, Qt::LeftButton);
    // Also ends when the statement is over, so a statement that failed at the start is reported by
    // the next line at once and not after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(model()->rowCount() > 0 || !done.isEmpty(), 30000);
    QVERIFY(done.isEmpty());
    QVERIFY(_task->manager()->isRunning());
    QCOMPARE(column(0).constFirst(), QStringLiteral("1"));
    // The count so far.
    QCOMPARE(_task->record_count_label->text(), vxProjectBrowserManager::recordsText(model()->rowCount()));
    QTest::mouseClick(_task->stopButton, Qt::LeftButton);
    QVERIFY(!done.isEmpty() || done.wait(30000));
    QVERIFY(_task->error_message_label->text() != QLatin1String("No Error"));
    // The rows shown while it ran are taken out again, so a stopped statement does not leave a
    // part that looks like a result.
    QCOMPARE(model()->rowCount(), 0);

    // An error after the first rows is the outcome.
    QVERIFY(run(failing));
    QVERIFY(_task->error_message_label->text() != QLatin1String("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(run(QStringLiteral("SELECT 2")));
    QCOMPARE(column(0), QStringList { QStringLiteral("2") });
}

void tst_ProjectBrowser::failedReadKeepsNothing_data()
{
    QTest::addColumn<QString>("backend");
    // With v = 0 the expressions give 0 or 1. With v = 1 SQLite has to take abs() of the smallest
    // 64-bit integer, and the servers e to the power of 1000, which is beyond the largest double
    // of about 1.8e308. Each then reports an error for that row.
    QTest::addColumn<QString>("value"); // of v: 0 reads, 1 fails that row's read
    // Computed row by row, so that the server has sent rows before the one
    // that fails.
    QTest::newRow("sqlite") << "sqlite"
                            << "abs(v * (0 - 9223372036854775807 - 1))";
    QTest::newRow("postgresql") << "postgresql"
                                << "exp(v * 1000)";
    QTest::newRow("mariadb") << "mariadb"
                             << "EXP(v * 1000)";
}

// The same SELECT runs three times: with all rows good, again for an export after one row was
// spoilt, and once more into the grid. It has no ORDER BY, since sorting would make the server
// compute all rows before sending the first, and the error would come too early.
void tst_ProjectBrowser::failedReadKeepsNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, value);
    OPEN_PROJECT(backend);
    QVERIFY(run(QStringLiteral("CREATE TABLE t_read (g INTEGER, v INTEGER, pad VARCHAR(200))")));
    // 200 characters a row make about 600 KB for 3000 rows, so rows are on their way before the
    // server reaches the bad one.
    const QString pad = QStringLiteral("'%1'").arg(QString(200, QLatin1Char('x')));
    // MariaDB stops a recursive WITH after 1000 steps.
    QVERIFY(run(backend == QLatin1String("mariadb")
            ? QStringLiteral("INSERT INTO t_read SELECT seq, 0, %1 FROM seq_1_to_3000").arg(pad)
            : QStringLiteral("WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < 3000) "
                             "INSERT INTO t_read SELECT g, 0, %1 FROM n")
                  .arg(pad)));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    const QString select = QStringLiteral("SELECT g, %1 AS e, pad FROM t_read").arg(value);

    // Every row read: the same rows on every back-end.
    QVERIFY(run(select));
    QCOMPARE(_task->error_message_label->text(), QStringLiteral("No Error"));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("3000 records  "));
    QStringList all;
    for (int g = 1; g <= 3000; ++g)
        all << QString::number(g);
    QStringList shown = column(0);
    // The rows come in no promised order, so they are sorted by number; as texts "10" would come
    // before "2".
    std::sort(
        shown.begin(), shown.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(shown, all);

    // Save Results... runs a statement cut short in the grid again; a row
    // that now fails to read leaves the old file as it was.
    QVERIFY(vxProjectBrowserKeys::maxRows.setValue(5));
    QVERIFY(run(select));
    QVERIFY(_task->manager()->isTruncated());
    const QString file = _dir.filePath(backend + QStringLiteral("-read.csv"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old,content\n");
    }
    // Spoilt only after the grid was filled with its few rows. The grid has met no error, and the
    // export, which reads all rows anew, is the first to reach it.
    QVERIFY(rows(QStringLiteral("UPDATE t_read SET v = 1 WHERE g = 2500")).isEmpty());
    _closer->setHandler([file](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(file);
            static_cast<QDialog *>(files)->accept();
        }
    });
    _boxes.clear();
    answerNext(0); // replace it
    {
        // The export runs the statement on the worker, so the test waits for its end before it
        // looks at the boxes and the file.
        QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
        QTest::mouseClick(_task->saveResultsButton, Qt::LeftButton);
        QVERIFY(!done.isEmpty() || done.wait(60000));
    }
    QCOMPARE(_boxes.size(), 2);
    QCOMPARE(_boxes.at(1).caption, QStringLiteral("Save Query Results"));
    // The back-ends word the same failure differently, so either phrase will do.
    QVERIFY2(_boxes.at(1).text.contains(QStringLiteral("out of range"), Qt::CaseInsensitive)
            || _boxes.at(1).text.contains(QStringLiteral("overflow"), Qt::CaseInsensitive),
        qPrintable(_boxes.at(1).text));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old,content\n"));
    // The pattern and the hidden files are there to find a partly written file beside the old one.
    QCOMPARE(QDir(_dir.path()).entryList({ backend + QStringLiteral("-read*") }, QDir::Files | QDir::Hidden),
        QStringList { QFileInfo(file).fileName() });

    // In the grid: the server's error, not the rows before it.
    QVERIFY(vxProjectBrowserKeys::maxRows.setValue(100000));
    // The limit is now far above 3000 rows, so the grid reads on into the bad row. The history is
    // noted here because the failed run must not add to it.
    const QStringList history = historyRows();
    QVERIFY(run(select));
    const QString error = _task->error_message_label->toolTip();
    QVERIFY2(error.contains(QStringLiteral("out of range"), Qt::CaseInsensitive)
            || error.contains(QStringLiteral("overflow"), Qt::CaseInsensitive),
        qPrintable(error));
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!_task->saveResultsButton->isEnabled());
    QCOMPARE(historyRows(), history);
}

void tst_ProjectBrowser::connectionLostWhileReading_data()
{
    QTest::addColumn<QString>("backend");
    // The column alias pause_300 is the mark by which the session is found in the server's list.
    // The looking session has to leave itself out, since its own query contains that mark too.
    QTest::addColumn<QString>("session"); // the server's id of the session that runs it
    QTest::addColumn<QString>("kill");
    QTest::addColumn<QString>("statement"); // rows, then a long pause at row 300
    QTest::newRow("postgresql")
        << "postgresql"
        << "SELECT pid FROM pg_stat_activity WHERE query LIKE '%pause_300%' AND pid <> pg_backend_pid()"
        << "SELECT pg_terminate_backend(%1)"
        << "SELECT i, repeat('x', 1000) AS pad, CASE WHEN i = 300 THEN pg_sleep(60) END AS pause_300 "
           "FROM generate_series(1, 400) AS g(i)";
    QTest::newRow("mariadb")
        << "mariadb"
        << "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%pause_300%' "
           "AND ID <> CONNECTION_ID()"
        << "KILL %1"
        << "SELECT seq, REPEAT('x', 1000) AS pad, IF(seq = 300, SLEEP(60), 0) AS pause_300 "
           "FROM seq_1_to_400";
}

// Ends the worker's session from a second connection while rows are coming in. Nobody presses Stop
// here, so the program has to notice the loss itself and report it as the statement's outcome.
void tst_ProjectBrowser::connectionLostWhileReading()
{
    QFETCH(QString, backend);
    QFETCH(QString, session);
    QFETCH(QString, kill);
    QFETCH(QString, statement);
    OPEN_PROJECT(backend);
    const cvTestDatabase::Server server = cvTestDatabase::server(backend);
    const QString name = QStringLiteral("killer");
    // removeDatabase() wants no connection or query object of that name left in use. The ones
    // below therefore live in inner blocks, and the guard removes the connection when the function
    // ends, also after a failed check.
    auto removeKiller = qScopeGuard([name] { QSqlDatabase::removeDatabase(name); });
    {
        QSqlDatabase killer = QSqlDatabase::addDatabase(
            server.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), name);
        killer.setHostName(server.host);
        killer.setPort(server.port.toInt());
        killer.setUserName(server.user);
        killer.setPassword(server.password);
        // Connects to a database that belongs to the server itself, not to the project's.
        killer.setDatabaseName(server.postgres ? QStringLiteral("postgres") : QStringLiteral("mysql"));
        QVERIFY2(killer.open(), qPrintable(killer.lastError().text()));
    }

    // The first rows show; then the connection is ended from outside.
    _task->queryEdit->setPlainText(statement);
    QSignalSpy done(_task->manager(), &vxProjectBrowserManager::executionFinished);
    QTest::mouseClick(_task->executeButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(model()->rowCount() > 0 || !done.isEmpty(), 30000);
    QVERIFY(done.isEmpty());
    {
        QSqlQuery end(QSqlDatabase::database(name));
        QVERIFY2(end.exec(session), qPrintable(end.lastError().text()));
        // Exactly one session must match, no fewer and no more, so that nothing but the statement
        // under test is ended.
        QVERIFY(end.next());
        const QString id = end.value(0).toString();
        QVERIFY(!end.next());
        QVERIFY2(end.exec(kill.arg(id)), qPrintable(end.lastError().text()));
    }
    // The statement itself would pause for 60 seconds at row 300, so an outcome within 30 comes
    // from the lost connection.
    QVERIFY(!done.isEmpty() || done.wait(30000));
    QVERIFY2(_task->error_message_label->text() != QLatin1String("No Error"),
        qPrintable(_task->error_message_label->text()));
    QVERIFY(!_task->error_message_label->text().isEmpty());
    // The rows already shown are dropped, as after any other failure.
    QCOMPARE(_task->record_count_label->text(), QStringLiteral("0 records  "));
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!_task->saveResultsButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// Closing the project has to stop the worker's statement first. closeProject() returns only when
// that is done, so the state can be checked right after it without waiting for a signal.
void tst_ProjectBrowser::closeProjectWhileRunning()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    _task->queryEdit->setPlainText(longStatement(QStringLiteral("sqlite")));
    QTest::mouseClick(_task->executeButton, Qt::LeftButton);
    QTest::qWait(300);
    QVERIFY(_task->manager()->isRunning());
    QElapsedTimer clock;
    clock.start();
    _window->closeProject();
    QVERIFY(clock.elapsed() < 20000);
    QVERIFY(currentProject.isEmpty());
    // The task is still there: the window keeps it until cleanup(), so the pointer may be used
    // after the project is closed.
    QVERIFY(!_task->manager()->isRunning());
    QVERIFY(!QApplication::overrideCursor());
}

// Not a check of behaviour but a way to get a picture: it fills the window with a table, two
// snippets, a saved query and a result. Without the environment variable it is skipped.
void tst_ProjectBrowser::screenshot()
{
    const QString shot = qEnvironmentVariable("CORVELLE_SCREENSHOT");
    if (shot.isEmpty())
        QSKIP("CORVELLE_SCREENSHOT names no file");
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(run(QStringLiteral("CREATE TABLE products (product_id INTEGER, name VARCHAR(60), category "
                               "VARCHAR(30), price DOUBLE PRECISION, stock INTEGER, note TEXT)")));
    QVERIFY(run(QStringLiteral("INSERT INTO products VALUES (1, 'Trail running shoes', 'Footwear', 129.95, "
                               "14, NULL), (2, 'Merino wool "
                               "socks', 'Apparel', 18.5, 120, 'pack of 2'), (3, 'Ultralight tent', "
                               "'Camping', 349, 3, 'two-person'), "
                               "(4, 'Headlamp', 'Camping', 39.9, 56, NULL), (5, 'Rain jacket', 'Apparel', "
                               "189, 22, 'waterproof'), (6, "
                               "'Camping stove', 'Camping', 74.25, 9, NULL)")));
    drop(QStringLiteral("WHERE category = 'Camping'"));
    drop(QStringLiteral("ORDER BY price DESC"));
    // Answers the name dialog of the save below, so it has to be set before that click.
    _closer->setHandler([](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            input->setTextValue(QStringLiteral("Products by price"));
            input->accept();
        }
    });
    QVERIFY(
        run(QStringLiteral("SELECT product_id, name, category, price, stock, note\nFROM products\nORDER BY "
                           "price DESC")));
    QTest::mouseClick(_task->saveQueryAsButton, Qt::LeftButton);
    // Gives the window time to lay out and paint the new result before it is captured.
    QTest::qWait(300);
    // The image format follows from the extension of the given file name.
    QVERIFY(_window->grab().save(shot));
}

// Makes the program's main() with a QApplication. The class is declared in a .cpp file, so the moc
// output it needs is included below.
QTEST_MAIN(tst_ProjectBrowser)
#include "tst_projectbrowser.moc"
