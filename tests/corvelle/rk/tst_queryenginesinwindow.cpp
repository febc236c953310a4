// The Query Engines and Engine Properties tasks as the program shows them:
// the main window with both modules on a new file project, the navigator
// entries bringing up the real task windows, a run started from the Query
// button with the stand-in trovik (fake_trovik, linked as "trovik" beside
// this test), and closing the project while a run goes on.
// CORVELLE_SCREENSHOT=<file.png> also saves the window in the middle of a run
// (run it under a display, e.g. xvfb-run, for real fonts).

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "cvdialogcloser.h"
#include "ivxmodule.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxdatabaselocker.h"
#include "vxenginelistviewitem.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxkeywordlistviewitem.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxnewfileprojectdialog.h"
#include "vxnewrankingdialog.h"
#include "vxpreferenceskeys.h"
#include "vxsettings.h"
#include "vxtaskcheckpositions.h"
#include "vxtaskengineoptions.h"
#include "vxtoolboxaction.h"
#include "vxtrovikthread.h"

namespace {

// Task ids under which the window and its modules look up the navigator entries and task widgets.
// They have to match the ids the modules use.
constexpr int kQueryEngines = 1100;
constexpr int kEngineProperties = 1000;

// The main window without the Welcome dialog of a normal start.
class tWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

    // Finds the stack by its object name, so the string has to match the name the main window
    // gives it. The current widget is the task brought up last.
    QWidget *shownTask() const
    {
        return findChild<QStackedWidget *>(QStringLiteral("widget_stack"))->currentWidget();
    }

protected:
    void offerWelcomeDialog() override { }
};

// The position in this list becomes the display order, and the size enters the expected number of
// searches. The texts must differ from each other, because newProject() finds each new id by its
// name.
const QStringList kKeywords { "running shoes", "trail running shoes", "waterproof hiking boots",
    "lightweight rain jacket", "merino wool socks", "ultralight tent", "headlamp reviews", "camping stove" };

} // namespace

// Each test gets a fresh window from init() and makes its own project with newProject(). The
// results file, the log and the program links made in initTestCase() are shared by all of them.
class tst_QueryEnginesInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void navigatorShowsTheTasks();
    void runFromTheWindow();
    void closeProjectDuringARun();

private:
    bool exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // A new file project through File|New Project, with keywords and an
    // engine category of the catalogue's engines chosen for queries.
    bool newProject();
    // Triggers the navigator entry and returns the task then shown; null when there is no such
    // entry or another kind of widget came up.
    vxTaskCheckPositions *showQueryEngines();
    // Starts a run from the Query button; false when it does not run.
    bool startFromTheQueryButton(const QString &name);

    QTemporaryDir _dir;
    // Made in init() and destroyed in cleanup(), so no window outlives its test.
    std::unique_ptr<tWindow> _window;
    std::unique_ptr<cvDialogCloser> _closer;
    // mainLog points here from initTestCase() on. It is not emptied between tests, so a count
    // covers everything logged so far.
    tCaptureLog _log;
    // The category id of "Tracked", not a number of engines. Set by newProject().
    int _engines = 0;
    // Text of the last statement that failed in exec(). It stays as it was when the lock is
    // refused, when scalar() fails or when the project is not created, so it can be empty although
    // newProject() returned false.
    QString _sqlError;
};

void tst_QueryEnginesInWindow::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Has to come before the first use of folders, which gives the program's folder below.
    QVERIFY(tRkProject::prepareFolders());
    mainLog = &_log;
    // Keeps text that is formatted by locale the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // What an installation puts beside the program: the engine pack.
    const QString app = folders->path(QStringLiteral("app"));
    QFile::remove(app + QStringLiteral("natural.epk"));
    QVERIFY(
        QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), app + QStringLiteral("natural.epk")));
    const QString trovik = vxTrovikThread::programPath();
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CV_FAKE_TROVIK), trovik));

    reSearchEngine results;
    results._Locale = QStringLiteral("en-US");
    results._TotalSeconds = 2.5;
    rePageResults &page = results.rePages[1];
    page._PageData = QStringLiteral("<html>Result page</html>");
    page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("48,200,000"));
    page.reResultSets[QStringLiteral("natural")] = naturalResults(1, 10);
    const QString resultsFile = _dir.filePath(QStringLiteral("results.xml"));
    // Local to this function, so it is flushed and closed before the first run can read it.
    QFile file(resultsFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && results.save(&file));
    qputenv("CV_FAKE_TROVIK_RESULTS", resultsFile.toUtf8());
}

void tst_QueryEnginesInWindow::init()
{
    // Clearing comes first, since it would also wipe the preferences set below. All of it is done
    // before the window is made.
    vxSettings().clear();
    QVERIFY(vxPrefKeys::checkVersion.setValue(false));
    QVERIFY(vxPrefKeys::checkEnginePacks.setValue(false));
    QVERIFY(vxPrefKeys::retry.setValue(3));
    // The run tests set this delay, and it would otherwise carry over into the next test of the
    // same process. The same goes for the static abort flag below.
    qunsetenv("CV_FAKE_TROVIK_SLEEP_MS");
    vxTrovikThread::setAbort(false);
    currentProject.clear();
    // Answers each message box with its default button, so none waits for a user.
    vxMessageBox::setResponder([](const vxMessageRequest &request) { return request.defaultButton; });
    _closer = std::make_unique<cvDialogCloser>();
    // The factories are static to the class, so they are set before the window is made and emptied
    // again in cleanup().
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    _window = std::make_unique<tWindow>();
    _window->resize(1280, 800);
    _window->show();
    // The clicks and the pictures need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Runs after a failed test too, so a run may still be going on, and there may be no window if
// init() stopped early. The project is closed first, while the message responder and the dialog
// closer can still answer whatever comes up; only then are they taken away.
void tst_QueryEnginesInWindow::cleanup()
{
    if (_window)
        _window->closeProject();
    _window.reset();
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
    vxMainWindow::setModuleFactories({});
    currentProject.clear();
    vxTrovikThread::setAbort(false);
}

bool tst_QueryEnginesInWindow::exec(const QString &sql, const QVariantList &values)
{
    // Holds the database lock until the function returns. The query is declared after it and so is
    // destroyed before the lock is released.
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    _sqlError = sql + QStringLiteral(" -> ") + query.lastError().text();
    return false;
}

// A refused lock, a failed statement and an empty result all give an invalid value, which callers
// turn into 0 with toInt().
QVariant tst_QueryEnginesInWindow::scalar(const QString &sql, const QVariantList &values)
{
    vxDatabaseLocker locker;
    if (!locker)
        return {};
    QSqlQuery query(*locker.database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

bool tst_QueryEnginesInWindow::newProject()
{
    const QString folder = _dir.path();
    // The handler has to be in place before fileNewProject(), because the dialog is filled in and
    // accepted while that call is still running. The folder is captured by value.
    _closer->setHandler([folder](QDialog *dialog) {
        if (auto *files = qobject_cast<vxNewFileProjectDialog *>(dialog)) {
            // The process id keeps the project names of two test programs running at the same time
            // apart.
            files->saveAsEdit->setText(
                QStringLiteral("Outdoor Shop %1").arg(QCoreApplication::applicationPid()));
            files->whereEdit->setText(folder);
            files->okButton->click();
        }
    });
    _window->fileNewProject();
    // Taken off again so that later dialogs are not handled by it.
    _closer->setHandler({});
    if (currentProject.isEmpty())
        return false;

    // One fixed value for every date_created, so the rows do not depend on the day of the run.
    const QString today = QStringLiteral("2024-01-01");
    if (!exec(QStringLiteral(
                  "INSERT INTO keywords_category (name, is_smart, display_order, date_created) VALUES "
                  "('Outdoor', 0, 5, ?)"),
            { today })
        || !exec(
            QStringLiteral("INSERT INTO se_category (name, is_smart, display_order, date_created) VALUES "
                           "('Tracked', 0, 5, ?)"),
            { today }))
        return false;
    // Takes the highest id as that of the category just inserted, which relies on new ids being
    // larger than those the project scripts made. If the read fails, the id is 0.
    const int words = scalar(QStringLiteral("SELECT MAX(category_id) FROM keywords_category")).toInt();
    _engines = scalar(QStringLiteral("SELECT MAX(category_id) FROM se_category")).toInt();
    for (int i = 0; i < kKeywords.size(); ++i) {
        if (!exec(QStringLiteral("INSERT INTO keywords (name, date_created) VALUES (?, ?)"),
                { kKeywords.at(i), today }))
            return false;
        const int id
            = scalar(QStringLiteral("SELECT keyword_id FROM keywords WHERE name=?"), { kKeywords.at(i) })
                  .toInt();
        // Places count from 1: "running shoes" gets 1 and "camping stove", the eighth, gets 8.
        if (!exec(QStringLiteral(
                      "INSERT INTO keywords_link (keyword_id, category_id, display_order, date_created) "
                      "VALUES (?, ?, ?, ?)"),
                { id, words, i + 1, today }))
            return false;
    }
    // Every engine of the catalogue, in its own order.
    if (!exec(
            QStringLiteral("INSERT INTO se_link (engine_id, category_id, display_order, date_created) SELECT "
                           "engine_id, ?, engine_id, ? FROM se"),
            { _engines, today }))
        return false;
    // No pause between an engine's jobs.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM engine_options WHERE engine_id=0")).toInt() == 0
        && !exec(QStringLiteral("INSERT INTO engine_options (engine_id) VALUES (0)")))
        return false;
    // An UPDATE that matches no row succeeds without changing anything, so the row for engine 0
    // was made above if it was missing. The second statement has no WHERE and presets both
    // categories in every row of engine_selections.
    if (!exec(QStringLiteral("UPDATE engine_options SET keyword_delay='-1' WHERE engine_id=0"))
        || !exec(QStringLiteral("UPDATE engine_selections SET keywords_category_id=?, se_category_id=?"),
            { words, _engines }))
        return false;
    return true;
}

vxTaskCheckPositions *tst_QueryEnginesInWindow::showQueryEngines()
{
    vxToolBoxAction *action = _window->actionByTaskId(kQueryEngines);
    if (!action)
        return nullptr;
    action->trigger();
    auto *task = qobject_cast<vxTaskCheckPositions *>(_window->shownTask());
    if (task)
        task->postOpenTables(); // shows the rows the test just stored
    return task;
}

bool tst_QueryEnginesInWindow::startFromTheQueryButton(const QString &name)
{
    vxTaskCheckPositions *task = showQueryEngines();
    if (!task)
        return false;
    // Called while the click below is still being processed, since the dialog opens from within
    // it. The name is captured by value.
    _closer->setHandler([name](QDialog *dialog) {
        if (auto *query = qobject_cast<vxNewRankingDialog *>(dialog)) {
            query->rankingNamesCombo->setEditText(name);
            // The category is picked by its text, as its index depends on which other categories
            // the project has. When no entry matches, the selection stays as the dialog made it.
            for (int i = 0; i < query->enginesCombo->count(); ++i) {
                if (query->enginesCombo->itemText(i) == QLatin1String("Tracked"))
                    query->enginesCombo->setCurrentIndex(i);
            }
            for (int i = 0; i < query->keywordsCombo->count(); ++i) {
                if (query->keywordsCombo->itemText(i) == QLatin1String("Outdoor"))
                    query->keywordsCombo->setCurrentIndex(i);
            }
            query->okButton->click();
        }
    });
    QTest::mouseClick(task->_queryButton, Qt::LeftButton);
    _closer->setHandler({});
    // Also false when the dialog never came up, because then nothing was started.
    return task->isRunning();
}

void tst_QueryEnginesInWindow::navigatorShowsTheTasks()
{
    // The new project's table passes reach the task before its tables exist.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("SQLError|failed a statement")));
    QVERIFY2(newProject(), qPrintable(_sqlError));
    // Takes the widget from the module, before its navigator entry is triggered and without the
    // extra postOpenTables() of showQueryEngines(). The checks below thus see the state that
    // creating the project alone leaves behind.
    auto *queries = qobject_cast<vxTaskCheckPositions *>(
        _window->moduleByTaskId(kQueryEngines)->taskWidget(kQueryEngines));
    QVERIFY(queries);
    QCOMPARE(queries->rankingComboBox->count(), 0);
    QCOMPARE(queries->lvRanking->topLevelItemCount(), 0);
    // Without a stored ranking there is nothing to requery, stop or delete, so of these four
    // buttons only Query is enabled.
    QVERIFY(queries->_queryButton->isEnabled());
    QVERIFY(!queries->_requeryButton->isEnabled());
    QVERIFY(!queries->_stopButton->isEnabled());
    QVERIFY(!queries->deleteRankingButton->isEnabled());
    QCOMPARE(queries->searchStatusLabel->text(), QStringLiteral("0 of 0 searches successfully completed"));

    struct Entry
    {
        int taskId;
        const QMetaObject *type;
        const char *caption;
    };
    // Engine Properties has to stay last: the picture below is taken of the task that the loop
    // leaves on top.
    for (const Entry &entry :
        { Entry { kQueryEngines, &vxTaskCheckPositions::staticMetaObject, "Query Engines" },
            Entry { kEngineProperties, &vxTaskEngineOptions::staticMetaObject, "Engine Properties" } }) {
        vxToolBoxAction *action = _window->actionByTaskId(entry.taskId);
        QVERIFY2(action, qPrintable(QString::number(entry.taskId)));
        action->trigger();
        QWidget *shown = _window->shownTask();
        QVERIFY(shown);
        // Compares the exact class; a subclass, which qobject_cast would accept, fails here.
        QCOMPARE(shown->metaObject(), entry.type);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->windowIconText(), QString::fromLatin1(entry.caption));
    }
    // The Engine Properties task as shown last, beside the run's picture.
    const QString shot = qEnvironmentVariable("CORVELLE_SCREENSHOT");
    if (!shot.isEmpty()) {
        // With the values this test stored after the project was made.
        QVERIFY(qobject_cast<vxTaskEngineOptions *>(_window->shownTask())->postOpenTables());
        QTest::qWait(300);
        // "run.png" becomes "run-engines.png". The replacement works on a copy, and a name without
        // ".png" stays unchanged, so both pictures would then go to the same file.
        QVERIFY(_window->grab().save(
            QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-engines.png"))));
    }
}

void tst_QueryEnginesInWindow::runFromTheWindow()
{
    QVERIFY2(newProject(), qPrintable(_sqlError));
    // newProject() links every engine of the se table to "Tracked", so this is also the number of
    // engines in the run. Zero would make the counts below pass without a single search.
    const int engineCount = scalar(QStringLiteral("SELECT COUNT(*) FROM se")).toInt();
    QVERIFY(engineCount > 0);
    const QString shot = qEnvironmentVariable("CORVELLE_SCREENSHOT");
    // Slows down each search only when a picture is wanted, so that the window can be caught in
    // the middle of the run.
    if (!shot.isEmpty())
        qputenv("CV_FAKE_TROVIK_SLEEP_MS", "900");

    QVERIFY(startFromTheQueryButton(QStringLiteral("Spring campaign")));
    auto *task = qobject_cast<vxTaskCheckPositions *>(_window->shownTask());
    QVERIFY(task);
    // The project is new, so its first ranking has id 1.
    QVERIFY(task->rankingComboBox->currentText().startsWith(QStringLiteral("1 : \"Spring campaign\"  (")));
    QCOMPARE(task->lvRanking->topLevelItemCount(), engineCount);
    QVERIFY(!task->_queryButton->isEnabled());
    QVERIFY(task->_stopButton->isEnabled());
    // The main window will not let the project go while the run is on.
    QVERIFY(!task->canClose());

    if (!shot.isEmpty()) {
        // Some rows done, some turning, the clock and the estimate showing.
        QTRY_VERIFY_WITH_TIMEOUT(task->completed() >= engineCount * 3, 60000);
        QTest::qWait(1300);
        task->lvRanking->setCurrentItem(task->lvRanking->topLevelItem(0)->child(1));
        QVERIFY(_window->grab().save(shot));
    }

    QVERIFY(task->waitForRunEnd(120000));
    // One search for each engine and keyword; with 4 engines that is 4 x 8 = 32. Each must leave
    // one row in engine_rankings, and the label must count all of them as successful.
    const int jobs = engineCount * int(kKeywords.size());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), jobs);
    QCOMPARE(task->searchStatusLabel->text(),
        QStringLiteral("%1 of %1 searches successfully completed").arg(jobs));
    // The row is found by engine id and ranking_keyword_id. The latter comes from
    // ranking_keywords, the ranking's own list, and is not the keyword_id of the keywords table.
    // The cast relies on the top-level items being engine items.
    vxKeywordListViewItem *row
        = task->keywordItem(static_cast<vxEngineListViewItem *>(task->lvRanking->topLevelItem(0))->_engineId,
            scalar(QStringLiteral("SELECT ranking_keyword_id FROM ranking_keywords WHERE keyword=?"),
                { kKeywords.at(0) })
                .toInt());
    QVERIFY(row);
    QCOMPARE(row->text(2), QStringLiteral("10"));
    QCOMPARE(row->iconName(), QStringLiteral("bullet_16.png"));
    // The end of the run must undo both limits checked at its start: a new query can be made and
    // the project can be closed.
    QVERIFY(task->_queryButton->isEnabled());
    QVERIFY(task->canClose());
}

void tst_QueryEnginesInWindow::closeProjectDuringARun()
{
    QVERIFY2(newProject(), qPrintable(_sqlError));
    // Keeps searches going long enough for the project to be closed while some are still under
    // way.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "400");
    QVERIFY(startFromTheQueryButton(QStringLiteral("Interrupted")));
    auto *task = qobject_cast<vxTaskCheckPositions *>(_window->shownTask());
    QVERIFY(task);
    // Waits for the first finished search, so the close falls after results have begun to arrive
    // and not before the run has got going.
    QTRY_VERIFY_WITH_TIMEOUT(task->completed() >= 1, 30000);

    _window->closeProject();
    QVERIFY(currentProject.isEmpty());
    // The task widget is still used after closeProject(), so this test relies on it belonging to
    // the window and not to the project.
    QVERIFY(!task->isRunning());
    // Nothing arrives for the closed project afterwards.
    QTest::qWait(800);
    // The wait before this is twice the 400 ms delay of a search, so one that was still running at
    // the close would have reported by now.
    QVERIFY(!task->isRunning());
    QCOMPARE(_log.count(QStringLiteral("did not end in time")), 0);
}

QTEST_MAIN(tst_QueryEnginesInWindow)
#include "tst_queryenginesinwindow.moc"
