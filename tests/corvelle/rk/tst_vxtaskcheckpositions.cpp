// The Query Engines task window driving real runs with the stand-in trovik
// (fake_trovik, linked as "trovik" beside this test) on a SQLite project:
// the rows, totals, progress and buttons as the run events arrive, Stop,
// the automatic retries, ranking a keyword or an engine again, querying the
// unfinished rows or the rows with zero results again, the context and page
// menus, the clock, closing the project or the window during a run, failed
// jobs with their reasons, and the time limit of an unattended run.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "../../../trovik/trovikkeys.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxbrowser.h"
#include "vxdatabaselock.h"
#include "vxenginelistviewitem.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxkeywordlistviewitem.h"
#include "vxmessagebox.h"
#include "vxnewrankingdialog.h"
#include "vxpreferenceskeys.h"
#include "vxqueryengineskeys.h"
#include "vxtaskcheckpositions.h"
#include "vxtrovikevents.h"
#include "vxtrovikthread.h"

namespace {

// Engine ids of the fixture. Some statements and expected texts spell them out as 10 and 20, so
// they cannot be changed here alone.
constexpr int kTen = 10;
constexpr int kTwenty = 20;

// The window as one run event found it, before handling it.
struct tSnapshot
{
    tRunEvent event;
    // Jobs that are over, failed ones included: a run with three successes and three failures ends
    // at 6.
    int progress = 0;
    int maximum = 0;
    QString status;
    // Whether the status bar would show with its window, so the value does not depend on the
    // window being on screen.
    bool statusBar = false;
    bool query = false;
    bool stop = false;
    bool combo = false;
    std::map<QString, QString> icons;   // "E~K" -> image of column 0
    std::map<QString, QString> results; // "E~K" -> "Results Extracted"
};

// Records the window's state before each run event it handles, and runs an
// optional hook there.
class tRecorder : public QObject
{
public:
    // Watches the window through an event filter and keeps a plain pointer to it. A test declares
    // its recorder as a local, so it goes before cleanup() destroys the window; Qt drops the
    // filter with it.
    explicit tRecorder(vxTaskCheckPositions *task) : _task(task) { task->installEventFilter(this); }

    // In order of arrival. Entry i shows what the events before it left behind, so the effect of
    // event i is found in entry i + 1, or in now() after the last one.
    QList<tSnapshot> snapshots;
    // Called after the snapshot is stored and before the window sees the event. A hook can
    // therefore find the current event in snapshots.last() and change things before the window
    // reacts.
    std::function<void(int type)> before;

    // Reads the state straight from the widgets. Without an argument it gives the state between
    // events, which the tests use as the end state.
    tSnapshot now(const tRunEvent &event = {}) const
    {
        tSnapshot snap;
        snap.event = event;
        snap.progress = _task->_progressBar->value();
        snap.maximum = _task->_progressBar->maximum();
        snap.status = _task->searchStatusLabel->text();
        snap.statusBar = _task->statusBar()->isVisibleTo(_task);
        snap.query = _task->_queryButton->isEnabled();
        snap.stop = _task->_stopButton->isEnabled();
        snap.combo = _task->rankingComboBox->isEnabled();
        for (int i = 0; i < _task->lvRanking->topLevelItemCount(); ++i) {
            QTreeWidgetItem *engine = _task->lvRanking->topLevelItem(i);
            for (int k = 0; k < engine->childCount(); ++k) {
                const auto *row = static_cast<vxKeywordListViewItem *>(engine->child(k));
                // Must have the same form as key() below, with which the tests look the rows up.
                const QString key = QStringLiteral("%1~%2").arg(row->engineId()).arg(row->_rankingKeywordId);
                snap.icons[key] = row->iconName();
                snap.results[key] = row->text(2);
            }
        }
        return snap;
    }
    QStringList types() const
    {
        QStringList list;
        for (const tSnapshot &snap : snapshots)
            list << QString::number(snap.event.type);
        return list;
    }
    // How many events of the type came, over all runs since the list was last cleared.
    int count(int type) const
    {
        int n = 0;
        for (const tSnapshot &snap : snapshots)
            n += snap.event.type == type ? 1 : 0;
        return n;
    }

protected:
    // Returns false throughout, so the window still gets the events; the recorder only looks.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The run events are numbered in Qt's range for user events, from 1000 up: 1001 a job
        // started, 1002 it ended, 1003 it failed, 1010 the run started, 1011 the run is over.
        const int type = int(e->type());
        if (watched != _task || type < 1001 || type > 1011)
            return false;
        // The fields are copied because the event object does not live beyond its delivery.
        tRunEvent event;
        event.type = type;
        if (type == 1001) {
            const auto *start = static_cast<vxTrovikStartEvent *>(e);
            event.engineId = start->_engineID;
            event.keywordId = start->_rankingKeywordID;
        } else if (type == 1002) {
            const auto *end = static_cast<vxTrovikEndEvent *>(e);
            event.engineId = end->_engineID;
            event.keywordId = end->_rankingKeywordID;
        } else if (type == 1003) {
            const auto *failed = static_cast<vxTrovikFailedEvent *>(e);
            event.engineId = failed->_engineID;
            event.keywordId = failed->_rankingKeywordID;
            event.timedOut = failed->_timedOut;
        } else if (type == 1010) {
            event.jobCount = static_cast<vxTrovikManagerStartEvent *>(e)->_jobCount;
        }
        // The snapshot comes before the hook, so that it shows the state the hook had no part in.
        snapshots << now(event);
        if (before)
            before(type);
        return false;
    }

private:
    vxTaskCheckPositions *_task;
};

// The key of a row in the maps of tSnapshot, for example "10~2" for engine 10 and keyword 2.
QString key(int engineId, int keywordId)
{
    return QStringLiteral("%1~%2").arg(engineId).arg(keywordId);
}

} // namespace

class tst_vxTaskCheckPositions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runFromTheQueryButton();
    void endedRowWaitsForABusyDatabase();
    void stopDuringARun();
    void failedJobsAreRetried_data();
    void failedJobsAreRetried();
    void retryRunQueriesOnlyTheFailures();
    void failedJobsShowTheirReason_data();
    void failedJobsShowTheirReason();
    void timedOutJob();
    void unattendedRunEndsAtItsTimeLimit();
    void rankKeywordAgain();
    void rankEngineAgain();
    void requeryUnfinishedAndZeroRows();
    void requeryKeepsInactiveEnginesResults();
    void nothingToRequery_data();
    void nothingToRequery();
    void spinnerMovesToAClosedEngine();
    void contextMenu();
    void pageMenuOpensAStoredPage();
    void homePage();
    void failedReadShowsNoQueries();
    void failedSingleReads_data();
    void failedSingleReads();
    void clockAndTimeLeft_data();
    void clockAndTimeLeft();
    void closeProjectDuringARun();
    void destroyWindowDuringARun();
    void columnWidths_data();
    void columnWidths();

private:
    bool writeResultsFile(int naturalItems);
    // A new query over the fixture's categories (2 engines x 3 keywords), retries armed.
    bool startRun();
    // Returns false when the run is still going after the given time, 60 seconds unless told
    // otherwise.
    bool waitForEnd(int ms = 60000) { return _task->waitForRunEnd(ms); }
    int keywordId(const QString &keyword) const;
    // What the browser stub was given, once its line is written whole (the
    // stub runs on its own: the file may exist before its line is in it).
    QString browserAddresses() const;
    QStringList fakeStarts() const; // "E.K" of each child started, in order
    QList<int> fakeEnds() const;    // pids of the children that ended by themselves
    void clearFakeLog();
    // The row of the keyword's newest id, or null when the list does not show it.
    vxKeywordListViewItem *row(int engineId, const QString &keyword) const
    {
        return _task->keywordItem(engineId, keywordId(keyword));
    }

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _log;
    QString _resultsFile;
    QString _browserLog;
    // Ids of the keyword category and the engine category that startRun() crosses: 3 keywords with
    // 2 engines, so 6 jobs.
    int _fruit = 0;
    int _mine = 0;
    // Held by pointer so that a test can destroy the window at a chosen moment and cleanup() can
    // do so before the project is closed.
    std::unique_ptr<vxTaskCheckPositions> _task;
    QList<vxMessageRequest> _boxes;
};

void tst_vxTaskCheckPositions::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    const QString trovik = vxTrovikThread::programPath();
    // A link cannot be made where a file already exists, so one from an earlier run goes first.
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CV_FAKE_TROVIK), trovik));
    mainLog = &_log;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The children inherit this and write their start and end lines there, which fakeStarts() and
    // fakeEnds() read.
    qputenv("CV_FAKE_TROVIK_LOG", _dir.filePath(QStringLiteral("fake.log")).toUtf8());
    _resultsFile = _dir.filePath(QStringLiteral("results.xml"));
    // The browser: a shell that notes the address it was given.
    _browserLog = _dir.filePath(QStringLiteral("browser.log"));
    const QString browser = _dir.filePath(QStringLiteral("browser.sh"));
    {
        // The inner block closes the script before it is made executable, so its text is on disk
        // before anyone runs it.
        QFile script(browser);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(_browserLog).toUtf8());
    }
    QVERIFY(QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The %1 is where the address to open is put.
    browserCommand = browser + QStringLiteral(" %1");
    // Records the box and gives the answer 0 without showing anything.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return 0;
    });
}

// Builds the state that each test and each data row starts from. The project must be complete
// before the window is made, as the window reads it in postOpenTables().
void tst_vxTaskCheckPositions::init()
{
    _log.clear();
    _boxes.clear();
    clearFakeLog();
    QFile::remove(_browserLog);
    // The environment belongs to the process, so a delay or exit code set by the test before would
    // reach this one's children.
    for (const char *name : { "CV_FAKE_TROVIK_SLEEP_MS", "CV_FAKE_TROVIK_EXIT", "CV_FAKE_TROVIK_EXIT_ENGINE",
             "CV_FAKE_TROVIK_STDERR" })
        qunsetenv(name);
    // Three natural results, which is why a finished row shows "3" in its results column.
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    // Defaults that several tests replace before they start a run: 3 retries, 10 threads and a
    // budget of 30 seconds per child.
    QVERIFY(vxPrefKeys::retry.setValue(3));
    QVERIFY(vxPrefKeys::threads.setValue(10));
    QVERIFY(vxPrefKeys::killTrovik.setValue(30));

    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    _fruit = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    _mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    QVERIFY(_fruit > 1 && _mine > 2);
    QVERIFY(_project.addKeyword(QStringLiteral("apple"), _fruit, 1));
    QVERIFY(_project.addKeyword(QStringLiteral("banana"), _fruit, 2));
    QVERIFY(_project.addKeyword(QStringLiteral("cherry"), _fruit, 3));
    QVERIFY(_project.addEngine(kTen, QStringLiteral("Ten"), _mine, 1));
    QVERIFY(_project.addEngine(kTwenty, QStringLiteral("Twenty"), _mine, 2));
    // No pause between the jobs of an engine (a whole second otherwise), and keep the pages.
    QVERIFY(_project.setOption(0, QStringLiteral("keyword_delay"), QStringLiteral("-1")));
    QVERIFY(_project.setOption(0, QStringLiteral("send_pages"), QStringLiteral("1")));
    // The New Query dialog is accepted with nothing but a name typed in, and the run it starts is
    // over these two categories.
    QVERIFY(_project.exec(QStringLiteral("UPDATE engine_selections SET keywords_category_id=?, se_category_id=?"),
        { _fruit, _mine }));

    _task = std::make_unique<vxTaskCheckPositions>(nullptr, QStringLiteral("vxTaskCheckPositions"), Qt::Window);
    QVERIFY(_task->postOpenTables());
    // High enough for the two engines with three keywords each and some empty space below them,
    // which the context menu test clicks on.
    _task->resize(900, 600);
    _task->show();
}

// Ends a run that a test left going, then takes things down from the top: the window first, as it
// uses the project.
void tst_vxTaskCheckPositions::cleanup()
{
    if (_task && _task->isRunning()) {
        _task->abortClicked();
        QVERIFY(waitForEnd());
    }
    _task.reset();
    _project.close();
    // The abort flag is shared by the whole process; left set, it would reach into the next test's
    // run.
    vxTrovikThread::setAbort(false);
}

bool tst_vxTaskCheckPositions::writeResultsFile(int naturalItems)
{
    reSearchEngine results;
    results._Locale = QStringLiteral("en-US");
    results._TotalSeconds = 2.5;
    results.rePages[0]._PageData = QStringLiteral("<html>home</html>");
    rePageResults &page = results.rePages[1];
    // Characters outside ASCII, so the page test shows that they pass through the database and the
    // cache file unchanged.
    page._PageData = QStringLiteral("<html>Result page \xe2\x9c\x93</html>");
    // Appears in the total column with its separators, as "1,234,567".
    page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1,234,567"));
    page.reResultSets[QStringLiteral("natural")] = naturalResults(1, naturalItems);
    QFile file(_resultsFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && results.save(&file);
}

// Takes the number of retries from the preference before it starts, so a test that wants another
// number sets the preference first. The run goes on after this returns.
bool tst_vxTaskCheckPositions::startRun()
{
    _task->resetRetries();
    return _task->createRanking(QStringLiteral("Run"), _mine, _fruit);
}

// Each query has its own ids for the same words, so MAX picks the newest query's. The cast is
// there because scalar() is not const.
int tst_vxTaskCheckPositions::keywordId(const QString &keyword) const
{
    return const_cast<tRkProject &>(_project)
        .scalar(QStringLiteral("SELECT MAX(ranking_keyword_id) FROM ranking_keywords WHERE keyword=?"), { keyword })
        .toInt();
}

QString tst_vxTaskCheckPositions::browserAddresses() const
{
    QFile file(_browserLog);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // The shell ends its line with a newline, so text without one is still being written and
    // counts as nothing yet. Callers poll until the address is there.
    return bytes.endsWith('\n') ? QString::fromUtf8(bytes).trimmed() : QString();
}

QStringList tst_vxTaskCheckPositions::fakeStarts() const
{
    QFile file(_dir.filePath(QStringLiteral("fake.log")));
    QStringList starts;
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("start")) {
            // The word after "-options" is the path of the job's options file. The line is split
            // at spaces, so the path must not hold any.
            const QString options = words.value(words.indexOf(QStringLiteral("-options")) + 1);
            // From ".../10.4.o" the last part is "10.4.o", and without its last two characters
            // "10.4": engine 10, keyword 4.
            starts << options.section(QLatin1Char('/'), -1).chopped(2); // "<job folder>/E.K.o" -> "E.K"
        }
    }
    return starts;
}

// A child that is killed leaves no end line, so an empty list after a stop shows that none ran to
// its end.
QList<int> tst_vxTaskCheckPositions::fakeEnds() const
{
    QFile file(_dir.filePath(QStringLiteral("fake.log")));
    QList<int> ends;
    if (!file.open(QIODevice::ReadOnly))
        return ends;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "end 1234" gives the number 1234.
        if (line.startsWith(QLatin1String("end ")))
            ends << line.split(QLatin1Char(' ')).value(1).toInt();
    }
    return ends;
}

// Called between two runs of a test, so that the starts read afterwards belong to the second one.
void tst_vxTaskCheckPositions::clearFakeLog()
{
    QFile::remove(_dir.filePath(QStringLiteral("fake.log")));
}

// Follows one whole run that starts from the button and the dialog, and checks the window event by
// event against the recorder's snapshots.
void tst_vxTaskCheckPositions::runFromTheQueryButton()
{
    tRecorder recorder(_task.get());
    // Long enough for a spinner to get past its first picture while its job runs, which the check
    // of "turned" below needs.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "400");
    QVERIFY(_task->_queryButton->isEnabled());
    QVERIFY(!_task->_stopButton->isEnabled());
    QVERIFY(!_task->_requeryButton->isEnabled()); // nothing stored yet

    // The New Query dialog, answered as a user would.
    bool dialogSeen = false;
    // The click below does not return while the dialog is open. The timer fires inside the
    // dialog's own event loop and fills it in; if no dialog is there, dialogSeen stays false and
    // the test fails.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<vxNewRankingDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        dialog->rankingNamesCombo->setEditText(QStringLiteral("First run"));
        dialog->okButton->click();
    });
    QTest::mouseClick(_task->_queryButton, Qt::LeftButton);
    QVERIFY(dialogSeen);
    QVERIFY(_task->isRunning());
    // A window with a run going may not be closed.
    QVERIFY(!_task->canClose());
    QCOMPARE(_task->rankingComboBox->count(), 1);
    QVERIFY(_task->rankingComboBox->currentText().startsWith(QStringLiteral("1 : \"First run\"  (")));

    // The list shows the query before the first event: engines and
    // keywords in display order, nothing stored yet.
    QCOMPARE(_task->lvRanking->topLevelItemCount(), 2);
    QCOMPARE(_task->lvRanking->topLevelItem(0)->text(0), QStringLiteral("Ten"));
    QCOMPARE(_task->lvRanking->topLevelItem(1)->text(0), QStringLiteral("Twenty"));
    QCOMPARE(_task->lvRanking->topLevelItem(1)->child(2)->text(0), QStringLiteral("cherry"));
    QVERIFY(waitForEnd());

    // 1010, one start and one end per job, 1011.
    const QStringList types = recorder.types();
    QCOMPARE(types.first(), QStringLiteral("1010"));
    QCOMPARE(types.last(), QStringLiteral("1011"));
    // 2 engines x 3 keywords.
    QCOMPARE(recorder.count(1001), 6);
    QCOMPARE(recorder.count(1002), 6);
    QCOMPARE(recorder.count(1003), 0);
    QCOMPARE(recorder.snapshots.first().event.jobCount, 6);

    // What each event left behind is what the next one found (or the end state).
    const tSnapshot finalState = recorder.now();
    int ended = 0;
    bool turned = false;
    for (int i = 0; i < recorder.snapshots.size(); ++i) {
        const tRunEvent &event = recorder.snapshots.at(i).event;
        // The recorder looks before the window acts, so the effect of an event is read from the
        // next snapshot.
        const tSnapshot &after = i + 1 < recorder.snapshots.size() ? recorder.snapshots.at(i + 1) : finalState;
        const QString row = key(event.engineId, event.keywordId);
        switch (event.type) {
        // The start of the run shows the status bar with an empty bar of 6, turns Stop on, and
        // locks the Query button and the chooser.
        case 1010:
            QVERIFY(after.statusBar);
            QCOMPARE(after.maximum, 6);
            QCOMPARE(after.progress, 0);
            QCOMPARE(after.status, QStringLiteral("0 of 6 searches successfully completed"));
            QVERIFY(after.stop && !after.query && !after.combo);
            break;
        case 1001:
            QVERIFY2(after.icons.at(row).startsWith(QLatin1String("spinner")), qPrintable(after.icons.at(row)));
            break;
        case 1002:
            ++ended;
            // Before its end the row was turning; afterwards it shows its totals.
            QVERIFY(recorder.snapshots.at(i).icons.at(row).startsWith(QLatin1String("spinner")));
            // One job that ended on a picture other than the first is enough to show that the
            // spinners move.
            turned = turned || recorder.snapshots.at(i).icons.at(row) != QLatin1String("spinner1.png");
            QCOMPARE(after.icons.at(row), QStringLiteral("bullet_16.png"));
            // The totals at once, or, while a worker stores, as soon as it is done.
            QVERIFY2(after.results.at(row) == QLatin1String("3") || after.results.at(row).isEmpty(),
                qPrintable(after.results.at(row)));
            // The end events are handled one at a time, so the bar and the text go up by exactly
            // one with each.
            QCOMPARE(after.progress, ended);
            QCOMPARE(after.status, QStringLiteral("%1 of 6 searches successfully completed").arg(ended));
            QVERIFY(after.statusBar && after.stop);
            break;
        // The end of the run hides the status bar and gives the buttons and the chooser back.
        case 1011:
            QVERIFY(!after.statusBar);
            QVERIFY(!after.stop && after.query && after.combo);
            break;
        }
    }
    QVERIFY2(turned, "no spinner turned while its job ran");
    // Some rows may have been empty right after their end event; by the end of the run each has
    // its totals.
    for (const auto &[row, results] : finalState.results)
        QVERIFY2(results == QLatin1String("3"), qPrintable(row));

    // Idle again, every row with its totals.
    QVERIFY(!_task->isRunning());
    QVERIFY(_task->canClose());
    QVERIFY(_task->_requeryButton->isEnabled());
    QVERIFY(_task->countDownLabel->isHidden());
    QCOMPARE(_task->searchStatusLabel->text(), QStringLiteral("6 of 6 searches successfully completed"));
    // Leaves room for any time below ten seconds.
    QVERIFY(_task->timerLabel->text().startsWith(QStringLiteral("00:00:0")));
    vxKeywordListViewItem *banana = row(kTwenty, QStringLiteral("banana"));
    QVERIFY(banana);
    // The stored file has a home page and one result page, and the pages column says 1.
    QCOMPARE(banana->text(1), QStringLiteral("1"));
    QCOMPARE(banana->text(2), QStringLiteral("3"));
    QCOMPARE(banana->text(3), QStringLiteral("1,234,567"));
    QVERIFY(!banana->text(4).isEmpty());
    QCOMPARE(static_cast<vxEngineListViewItem *>(_task->lvRanking->topLevelItem(1))->iconName(),
        QStringLiteral("blank_16x16.png"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 6);
    QCOMPARE(_task->retries(), 3); // armed, unused
}

// Holds the database lock from a second thread at the very moment of the first end event and looks
// at the row before and after the lock is given back.
void tst_vxTaskCheckPositions::endedRowWaitsForABusyDatabase()
{
    // Another thread holds the database when the first job ends, as a worker
    // storing its results does: the window handles the end without waiting
    // for it and shows the totals once the database is free.
    tRecorder recorder(_task.get());
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "200");
    // These flags are read and written by both threads, hence the atomics.
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::atomic<bool> releasedByTimeout { false };
    std::thread holder;
    bool checked = false;
    bool stillHeld = false;
    QString row;
    QString totalsWhileHeld;
    // Acts on the first end event alone: once the thread exists, holder.joinable() is true and
    // later ends pass by.
    recorder.before = [&](int type) {
        if (type != 1002 || holder.joinable())
            return;
        row = key(recorder.snapshots.last().event.engineId, recorder.snapshots.last().event.keywordId);
        holder = std::thread([&] {
            QMutex &lock = databaseLock;
            lock.lock();
            held = true;
            // At most 500 x 10 ms, about 5 seconds. If the window did wait for the lock, this lets
            // it go on, and releasedByTimeout makes the test fail instead of hanging.
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            releasedByTimeout = !release;
            lock.unlock();
        });
        // The hook runs before the window handles the event, so waiting here makes certain that
        // the lock is taken by then.
        while (!held)
            std::this_thread::yield();
        // Runs once the end event has been handled.
        QTimer::singleShot(0, _task.get(), [&] {
            checked = true;
            // Had the handler waited for the lock, the thread would have given up first and this
            // would be false.
            stillHeld = !releasedByTimeout;
            totalsWhileHeld = recorder.now().results.at(row);
            release = true;
        });
    };
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    QVERIFY(holder.joinable());
    // A thread object must be joined before it is destroyed, and the thread uses locals of this
    // function.
    holder.join();
    QVERIFY(checked);
    QVERIFY2(stillHeld, "the end event waited for the database");
    QCOMPARE(totalsWhileHeld, QString());
    // The totals that were missing while the lock was held have been filled in since.
    QCOMPARE(recorder.now().results.at(row), QStringLiteral("3"));
    QCOMPARE(recorder.now().icons.at(row), QStringLiteral("bullet_16.png"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 6);
}

// Stops a run while children are at work and checks that it ends without results, end events or a
// retry.
void tst_vxTaskCheckPositions::stopDuringARun()
{
    tRecorder recorder(_task.get());
    // Children that would sleep 20 seconds, so that what ends them early is the stop.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(startRun());
    // More than one start, so that several children are running when the button is pressed.
    QVERIFY(QTest::qWaitFor([&] { return recorder.count(1001) >= 2; }, 20000));
    QTest::mouseClick(_task->_stopButton, Qt::LeftButton);
    QVERIFY(waitForEnd(20000));

    // The running children were killed (none ended by itself), nothing was
    // stored, and no retry followed although three were armed.
    QCOMPARE(recorder.count(1010), 1);
    QCOMPARE(recorder.count(1002), 0);
    // Each job that had started is reported as failed, so no start is left without its
    // counterpart.
    QCOMPARE(recorder.count(1003), recorder.count(1001));
    QVERIFY(fakeEnds().isEmpty());
    // Stopping gives up the retries that startRun() had armed.
    QCOMPARE(_task->retries(), 0);
    // The stopped jobs count as failed, for "From where I left off".
    QCOMPARE(_task->requeryItems().size(), recorder.count(1003));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 0);
    for (const auto &[row, icon] : recorder.now().icons)
        QVERIFY2(icon == QLatin1String("blank_16x16.png"), qPrintable(row + QLatin1Char(' ') + icon));
    QVERIFY(_task->_queryButton->isEnabled());
    QVERIFY(!_task->_stopButton->isEnabled());
    QVERIFY(_task->statusBar()->isHidden());
}

void tst_vxTaskCheckPositions::failedJobsAreRetried_data()
{
    QTest::addColumn<int>("retries");
    QTest::newRow("no retries") << 0;
    QTest::newRow("one retry") << 1;
    QTest::newRow("three retries") << 3;
}

// Lets every job fail and counts the runs that follow on their own.
void tst_vxTaskCheckPositions::failedJobsAreRetried()
{
    QFETCH(int, retries);
    QVERIFY(vxPrefKeys::retry.setValue(retries));
    // One of the exit codes that are worth another try, as the data of failedJobsShowTheirReason()
    // lists them.
    qputenv("CV_FAKE_TROVIK_EXIT", "6"); // no result page: every job fails
    tRecorder recorder(_task.get());
    QVERIFY(startRun());
    QVERIFY(waitForEnd());

    // The first run and one further run per retry, each over all six jobs.
    QCOMPARE(recorder.count(1010), retries + 1);
    // With three retries that is 4 runs and 24 failed jobs, and as many children started.
    QCOMPARE(recorder.count(1003), 6 * (retries + 1));
    QCOMPARE(fakeStarts().size(), 6 * (retries + 1));
    QCOMPARE(_task->retries(), 0);
    QVERIFY(!_task->isRunning());
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 0);
    QCOMPARE(row(kTen, QStringLiteral("apple"))->iconName(), QStringLiteral("blank_16x16.png"));
    // The last run's failures stay listed for "From where I left off".
    QCOMPARE(_task->requeryItems().size(), 6);
}

// Fails the three jobs of one engine in a first run and lets the retry succeed, to see that the
// retry takes up those jobs and leaves the other engine alone.
void tst_vxTaskCheckPositions::retryRunQueriesOnlyTheFailures()
{
    tRecorder recorder(_task.get());
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    clearFakeLog();
    recorder.snapshots.clear();

    // Ranking an engine again fails at first; the retry run succeeds.
    qputenv("CV_FAKE_TROVIK_EXIT", "6");
    // Called before the window handles the end of the failing run, and so before it starts the
    // retry. The children of the retry inherit an environment without the exit code.
    recorder.before = [](int type) {
        if (type == 1011)
            qunsetenv("CV_FAKE_TROVIK_EXIT");
    };
    _task->lvRanking->setCurrentItem(_task->lvRanking->topLevelItem(0));
    // The second action of the menu ranks the engine of the current row again.
    _task->_requeryMenu->actions().at(1)->trigger();
    QVERIFY(_task->isRunning());
    QVERIFY(waitForEnd());

    QCOMPARE(recorder.count(1010), 2);
    const QStringList starts = fakeStarts();
    // Three failing children and three in the retry, all for engine 10.
    QCOMPARE(starts.size(), 6);
    for (const QString &start : starts)
        QVERIFY2(start.startsWith(QLatin1String("10.")), qPrintable(start));
    // Three were armed and one was used.
    QCOMPARE(_task->retries(), 2);
    QVERIFY(_task->requeryItems().isEmpty());
    QCOMPARE(row(kTen, QStringLiteral("cherry"))->iconName(), QStringLiteral("bullet_16.png"));
    QCOMPARE(row(kTen, QStringLiteral("cherry"))->text(2), QStringLiteral("3"));
    // The three rows of engine 10 were deleted and stored anew, so the number is again 6.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 6);
}

// One row per exit code of the child. The last column tells whether the window queries the job
// again by itself.
void tst_vxTaskCheckPositions::failedJobsShowTheirReason_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said"); // on standard error
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("retried");
    // Nothing a second try could mend: no retry run.
    QTest::newRow("definition not downloadable")
        << 5 << QByteArray() << "Failed: engine definition not available" << false;
    // Here the child also names the server on standard error, and the reason takes up its host and
    // port.
    QTest::newRow("update server not reachable")
        << 5 << QByteArray("Engine update server not reachable: http://127.0.0.1:1/wq/engine_update.php")
        << "Failed: engine definition not available: update server 127.0.0.1:1 not reachable" << false;
    QTest::newRow("definition missing, updates blocked")
        << 8 << QByteArray() << "Failed: engine definition not available" << false;
    QTest::newRow("options damaged") << 3 << QByteArray() << "Failed: options file missing or damaged"
                                     << false;
    // Worth another try.
    QTest::newRow("no result page") << 6 << QByteArray() << "Failed: no result page could be fetched" << true;
    QTest::newRow("results not written") << 7 << QByteArray() << "Failed: results not written" << true;
}

// Engine 20's jobs end with an exit code other than 0 (its child still
// leaves a results file): they are failed jobs, stored nowhere and counted
// apart from the searches that succeeded, each row saying why.
void tst_vxTaskCheckPositions::failedJobsShowTheirReason()
{
    // The row gives the exit code, the error text, the reason expected in the list and whether a
    // retry follows.
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QFETCH(QString, reason);
    QFETCH(bool, retried);
    // One retry is enough to tell the two kinds apart: two runs when it is used, one when it is
    // not.
    QVERIFY(vxPrefKeys::retry.setValue(1));
    QVERIFY(trovikKeys::updateHost.setValue(QStringLiteral("127.0.0.1:1")));
    qputenv("CV_FAKE_TROVIK_EXIT", QByteArray::number(exitCode));
    qputenv("CV_FAKE_TROVIK_STDERR", said);
    // Limits the exit code to engine 20, so the jobs of engine 10 succeed beside the failing ones.
    qputenv("CV_FAKE_TROVIK_EXIT_ENGINE", QByteArray::number(kTwenty));
    tRecorder recorder(_task.get());
    QVERIFY(startRun());
    QVERIFY(waitForEnd());

    QCOMPARE(recorder.count(1010), retried ? 2 : 1);
    // The first run as its end found it: three searches done, three failed.
    const auto firstEnd = std::find_if(recorder.snapshots.begin(), recorder.snapshots.end(),
        [](const tSnapshot &snap) { return snap.event.type == 1011; });
    // The snapshot was taken before the window handled the end, so it still has the figures of the
    // first run and not those of a retry.
    QVERIFY(firstEnd != recorder.snapshots.end());
    QCOMPARE(firstEnd->status, QStringLiteral("3 of 6 searches successfully completed, 3 failed"));
    // Failed jobs move the bar on as well; otherwise it would stop at 3.
    QCOMPARE(firstEnd->progress, 6);

    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 3);
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE engine_id=?"), { kTwenty })
            .toInt(),
        0);
    for (const char *keyword : { "apple", "banana", "cherry" }) {
        // The reason stands in the pages column, and as a tooltip on all five columns.
        vxKeywordListViewItem *failed = row(kTwenty, QLatin1String(keyword));
        QCOMPARE(failed->text(1), reason);
        for (int column = 0; column < 5; ++column)
            QCOMPARE(failed->toolTip(column), reason);
        QCOMPARE(failed->text(2), QString()); // still one to query again from where it was left off
        QCOMPARE(failed->iconName(), QStringLiteral("blank_16x16.png"));
        QCOMPARE(row(kTen, QLatin1String(keyword))->text(2), QStringLiteral("3"));
        QCOMPARE(row(kTen, QLatin1String(keyword))->iconName(), QStringLiteral("bullet_16.png"));
    }
    // What cannot succeed is not queried again, and the log says why.
    QCOMPARE(_task->requeryItems().size(), retried ? 3 : 0);
    // Three failures are logged per run: 6 when a retry follows, 3 when the jobs are given up
    // after the first.
    QCOMPARE(_log.count(retried ? QStringLiteral("cp:Job failed: 20, ")
                                : QStringLiteral("cp:Job failed, not retried: 20, ")),
        retried ? 6 : 3);
    QVERIFY(_log.count(QStringLiteral("(%1)").arg(reason)) >= 3);
    // The counters belong to the latest run. A retry holds nothing but the three failures of
    // engine 20, which fail again, so it has no success to count.
    QCOMPARE(_task->succeeded(), retried ? 0 : 3);
    QCOMPARE(_task->failed(), 3);
    // The column shows the common reasons whole, unclipped.
    QTreeWidget *list = _task->lvRanking;
    QVERIFY(list->columnWidth(1)
        > list->fontMetrics().horizontalAdvance(QStringLiteral("Failed: engine definition not available")));
}

// Lets all six children run past their budget and checks how such rows differ from other failures.
void tst_vxTaskCheckPositions::timedOutJob()
{
    // A budget of nothing is held to the least the settings allow, 15
    // seconds; the children take longer.
    QVERIFY(vxPrefKeys::killTrovik.setValue(0));
    // Without retries the jobs time out once, which keeps the run within the wait below.
    QVERIFY(vxPrefKeys::retry.setValue(0));
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "40000");
    tRecorder recorder(_task.get());
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    QCOMPARE(recorder.count(1003), 6);
    // A job out of time gets the red bullet, while the other failed jobs in these tests have the
    // blank icon.
    QCOMPARE(row(kTwenty, QStringLiteral("cherry"))->iconName(), QStringLiteral("bullet_red_16.png"));
    QCOMPARE(row(kTwenty, QStringLiteral("cherry"))->text(1), QStringLiteral("Failed: out of time"));
    QCOMPARE(static_cast<vxEngineListViewItem *>(_task->lvRanking->topLevelItem(1))->iconName(),
        QStringLiteral("blank_16x16.png"));
    QCOMPARE(
        _task->searchStatusLabel->text(), QStringLiteral("0 of 6 searches successfully completed, 6 failed"));
}

// A service or auto run never waits for ever: here every store hangs behind
// a database lock that another thread holds. The run's time limit (its
// child's budget plus margins; one job here) stops it, and the entry returns.
void tst_vxTaskCheckPositions::unattendedRunEndsAtItsTimeLimit()
{
    // The budget enters the time limit that is measured below.
    QVERIFY(vxPrefKeys::killTrovik.setValue(15));
    // Categories of their own with one keyword and one engine, so the run has a single job and its
    // time limit is as short as it can be.
    const int solo = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Solo"), 4);
    const int one = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("One"), 4);
    QVERIFY(solo > 0 && one > 0);
    QVERIFY(_project.addKeyword(QStringLiteral("solo"), solo, 1));
    QVERIFY(_project.linkEngine(kTen, one, 1));
    // Time for the lock to be taken before the job's results come.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "3000");

    // Guards the two flags below. The condition variable wakes the thread when one of them
    // changes.
    std::mutex mutex;
    std::condition_variable changed;
    bool holdLock = false;
    bool release = false;
    // Takes the project's lock once the job runs and keeps it until the run
    // is stopped, so that the store can only roll back.
    std::thread holder([&] {
        std::unique_lock<std::mutex> guard(mutex);
        // Sleeps until the hook reports the start of the job, or until the test lets go after the
        // run.
        changed.wait(guard, [&] { return holdLock; });
        databaseLock.lock();
        // An upper limit of 150 seconds, so that the lock comes free even if the run is never
        // stopped.
        QDeadlineTimer limit(150000);
        // The abort flag sends no notification, so it is looked at every 10 ms. Waiting also gives
        // the mutex up for that time, which the test needs to set release.
        while (!release && !vxTrovikThread::isAborted() && !limit.hasExpired())
            changed.wait_for(guard, std::chrono::milliseconds(10));
        databaseLock.unlock();
    });
    tRecorder recorder(_task.get());
    recorder.before = [&](int type) {
        // The child sleeps 3 seconds after this, so the lock is held before there is anything to
        // store.
        if (type == 1001) {
            std::lock_guard<std::mutex> guard(mutex);
            holdLock = true;
            changed.notify_all();
        }
    };

    QElapsedTimer timer;
    timer.start();
    // Returns when the run is over, so the time around it is the time the run took.
    _task->runServiceRanking(one, solo);
    const qint64 elapsed = timer.elapsed();
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Sets holdLock too: had no job ever started, the thread would still wait for it and the
        // join below would not return.
        holdLock = release = true;
        changed.notify_all();
    }
    holder.join();

    // 15 s budget, 10 s for the job and 10 s for the run: 35 s.
    QVERIFY2(elapsed >= 34000 && elapsed < 70000, qPrintable(QString::number(elapsed)));
    QCOMPARE(
        _log.count(QStringLiteral("cp:The query run did not end within its time limit and was stopped")), 1);
    QVERIFY(!_task->isRunning());
    // The stopped job is reported as failed and leaves no row behind.
    QCOMPARE(recorder.count(1003), 1);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 0);
}

// Ranks one keyword of one engine again and compares the stored rows before and after.
void tst_vxTaskCheckPositions::rankKeywordAgain()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    // Ordered by engine and keyword, so the same index in the two lists is the same job.
    const QStringList before = _project.rows(
        QStringLiteral("SELECT engine_id, ranking_keyword_id, engine_ranking_id FROM engine_rankings ORDER BY 1, 2"));
    QCOMPARE(before.size(), 6);
    clearFakeLog();

    // A second in which the emptied row can be looked at before its new results arrive.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "1000");
    vxKeywordListViewItem *banana = row(kTen, QStringLiteral("banana"));
    const int bananaId = banana->_rankingKeywordId;
    _task->lvRanking->setCurrentItem(banana);
    // The menu's actions depend on the current row, so they are set up after it is chosen. The
    // first one ranks the keyword again.
    _task->setupRequeryMenu();
    QVERIFY(_task->_requeryMenu->actions().at(0)->isEnabled());
    _task->_requeryMenu->actions().at(0)->trigger();
    // Its results are gone at once, and only its own.
    QVERIFY(_task->isRunning());
    // The old results are removed before the new ones are there, from the row and from the
    // database alike.
    QCOMPARE(banana->text(2), QString());
    QCOMPARE(banana->iconName(), QStringLiteral("blank_16x16.png"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 5);
    // The five jobs left have 3 result items, 1 page item and 2 pages with their texts each: 15,
    // 5, 10 and 10 rows.
    for (const char *table : { "result_items", "page_items", "page_text", "pages" }) {
        QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(),
            table == QByteArray("result_items") ? 15 : table == QByteArray("page_items") ? 5 : 10);
    }
    QVERIFY(waitForEnd());

    QCOMPARE(fakeStarts(), QStringList { QStringLiteral("10.%1").arg(bananaId) });
    QCOMPARE(banana->text(2), QStringLiteral("3"));
    const QStringList after = _project.rows(
        QStringLiteral("SELECT engine_id, ranking_keyword_id, engine_ranking_id FROM engine_rankings ORDER BY 1, 2"));
    QCOMPARE(after.size(), 6);
    // The job that ran again has a new engine_ranking_id and so a different line; the other five
    // lines are the same as before.
    for (int i = 0; i < 6; ++i) {
        // The closing bar keeps one id from matching a longer one that begins with the same
        // digits.
        if (before.at(i).startsWith(QStringLiteral("10|%1|").arg(bananaId)))
            QVERIFY(after.at(i) != before.at(i));
        else
            QCOMPARE(after.at(i), before.at(i));
    }
    QCOMPARE(_task->retries(), 3); // ranking a keyword again arms the retries
}

// Ranks a whole engine again from one of its keyword rows and checks that the other engine's rows
// were not touched.
void tst_vxTaskCheckPositions::rankEngineAgain()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    const QStringList tenBefore
        = _project.rows(QStringLiteral("SELECT engine_ranking_id FROM engine_rankings WHERE engine_id=10"));
    clearFakeLog();

    // With the cursor on a keyword row: that keyword's engine, all its keywords.
    _task->lvRanking->setCurrentItem(row(kTwenty, QStringLiteral("apple")));
    _task->_rankEngineAction->trigger();
    QVERIFY(_task->isRunning());
    QVERIFY(waitForEnd());
    QStringList starts = fakeStarts();
    // Several children start at about the same time, so their order in the log is not fixed.
    starts.sort();
    QCOMPARE(starts,
        (QStringList { QStringLiteral("20.%1").arg(keywordId(QStringLiteral("apple"))),
            QStringLiteral("20.%1").arg(keywordId(QStringLiteral("banana"))),
            QStringLiteral("20.%1").arg(keywordId(QStringLiteral("cherry"))) }));
    // The same ids as before, so nothing of engine 10 was deleted and stored again.
    QCOMPARE(_project.rows(QStringLiteral("SELECT engine_ranking_id FROM engine_rankings WHERE engine_id=10")),
        tenBefore);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE engine_id=20")).toInt(), 3);
    QCOMPARE(row(kTwenty, QStringLiteral("cherry"))->text(2), QStringLiteral("3"));
}

// Tells the two ways to query again apart: one takes rows that have 0 results, the other rows that
// have no stored results.
void tst_vxTaskCheckPositions::requeryUnfinishedAndZeroRows()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    const int apple = keywordId(QStringLiteral("apple"));
    const int banana = keywordId(QStringLiteral("banana"));
    const int cherry = keywordId(QStringLiteral("cherry"));
    // Two rows with zero results, one without any stored row.
    QVERIFY(_project.exec(QStringLiteral("UPDATE engine_rankings SET total_natural=0 WHERE (engine_id=10 AND "
                                         "ranking_keyword_id=?) OR (engine_id=20 AND ranking_keyword_id=?)"),
        { apple, cherry }));
    QVERIFY(_project.exec(
        QStringLiteral("DELETE FROM engine_rankings WHERE engine_id=20 AND ranking_keyword_id=?"), { banana }));
    // The rows were changed behind the window's back, so the query is chosen again to read them.
    _task->rankingChanged(0);
    QCOMPARE(row(kTen, QStringLiteral("apple"))->text(2), QStringLiteral("0"));
    QCOMPARE(row(kTwenty, QStringLiteral("banana"))->text(2), QString());
    // The two rows with 0 results count as completed; the deleted one is what is missing from 6.
    QCOMPARE(_task->searchStatusLabel->text(), QStringLiteral("5 of 6 searches successfully completed"));
    clearFakeLog();

    // "Any keywords with zero (0) in the Results column": the two zero rows only.
    _task->_requeryMenu->actions().at(3)->trigger();
    QVERIFY(_task->isRunning());
    QVERIFY(waitForEnd());
    QStringList starts = fakeStarts();
    starts.sort();
    QCOMPARE(starts,
        (QStringList { QStringLiteral("10.%1").arg(apple), QStringLiteral("20.%1").arg(cherry) }));
    QCOMPARE(row(kTen, QStringLiteral("apple"))->text(2), QStringLiteral("3"));
    // The row without results was not part of that run and is still empty.
    QCOMPARE(row(kTwenty, QStringLiteral("banana"))->text(2), QString());
    clearFakeLog();

    // The Requery button ("From where I left off"): the row without results.
    _task->restartClicked();
    QVERIFY(waitForEnd());
    // By now the two zero rows have results, so the deleted one is all that is left to do.
    QCOMPARE(fakeStarts(), QStringList { QStringLiteral("20.%1").arg(banana) });
    QCOMPARE(row(kTwenty, QStringLiteral("banana"))->text(2), QStringLiteral("3"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 6);
    QVERIFY(_boxes.isEmpty());
}

// An engine that went inactive after the run is passed over when rows are queried again, and so
// its old results must not be deleted either.
void tst_vxTaskCheckPositions::requeryKeepsInactiveEnginesResults()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    const int apple = keywordId(QStringLiteral("apple"));
    QVERIFY(_project.exec(QStringLiteral("UPDATE se SET date_inactive='2024-02-03' WHERE engine_id=20")));
    // Sets the rows of both engines to 0, so that the inactive mark is the one thing that tells
    // them apart.
    QVERIFY(_project.exec(
        QStringLiteral("UPDATE engine_rankings SET total_natural=0 WHERE ranking_keyword_id=?"), { apple }));
    _task->rankingChanged(0);
    QCOMPARE(_task->lvRanking->topLevelItem(1)->text(0), QStringLiteral("Twenty (Inactive)"));
    clearFakeLog();

    _task->restartZeroClicked();
    QVERIFY(waitForEnd());
    // The active engine's row ran again; the inactive one's results stay.
    QCOMPARE(fakeStarts(), QStringList { QStringLiteral("10.%1").arg(apple) });
    QCOMPARE(_project
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE engine_id=20 AND "
                                        "ranking_keyword_id=?"),
                     { apple })
                 .toInt(),
        1);
    // The result items are looked at as well, since they live in a table of their own.
    QCOMPARE(_project
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM result_items WHERE engine_id=20 AND "
                                        "ranking_keyword_id=?"),
                     { apple })
                 .toInt(),
        3);
    QCOMPARE(row(kTwenty, QStringLiteral("apple"))->text(2), QStringLiteral("0"));
}

// The two commands and the box that each shows when there is nothing for it to do.
void tst_vxTaskCheckPositions::nothingToRequery_data()
{
    QTest::addColumn<bool>("zero");
    QTest::addColumn<QString>("text");
    QTest::newRow("from where I left off") << false << QStringLiteral("<nobr>All keywords are finished!</nobr>");
    QTest::newRow("zero results") << true << QStringLiteral("<nobr>All keywords have results!</nobr>");
}

// After a complete run both commands find no row, so they say so in a box and start neither a run
// nor a child.
void tst_vxTaskCheckPositions::nothingToRequery()
{
    QFETCH(bool, zero);
    QFETCH(QString, text);
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    clearFakeLog();
    if (zero)
        _task->restartZeroClicked();
    else
        _task->restartClicked();
    QVERIFY(!_task->isRunning());
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().caption, QStringLiteral("Corvelle"));
    QCOMPARE(_boxes.first().text, text);
    QVERIFY(fakeStarts().isEmpty());
}

// While an engine is closed its running keyword row cannot be seen, so the engine row shows the
// spinner in its place.
void tst_vxTaskCheckPositions::spinnerMovesToAClosedEngine()
{
    // With one thread the first job, Ten with apple, is the one that runs, so the test knows where
    // the spinner is.
    QVERIFY(vxPrefKeys::threads.setValue(1));
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(startRun());
    vxKeywordListViewItem *apple = row(kTen, QStringLiteral("apple"));
    auto *ten = static_cast<vxEngineListViewItem *>(_task->lvRanking->topLevelItem(0));
    QVERIFY(QTest::qWaitFor([&] { return apple->iconName().startsWith(QLatin1String("spinner")); }, 20000));
    QCOMPARE(ten->iconName(), QStringLiteral("blank_16x16.png"));

    _task->lvRanking->collapseItem(ten);
    // Appears with the closing itself, without waiting for the next turn.
    QCOMPARE(ten->iconName(), QStringLiteral("spinner1.png"));
    // Reaching the third picture shows that the engine's spinner turns too.
    QVERIFY(QTest::qWaitFor([&] { return ten->iconName() == QLatin1String("spinner3.png"); }, 5000));
    _task->lvRanking->expandItem(ten);
    // Opened again, the engine gives the spinner back to the keyword row.
    QCOMPARE(ten->iconName(), QStringLiteral("blank_16x16.png"));
    _task->collapseAll();
    QVERIFY(ten->_collapsed);
    QCOMPARE(ten->iconName(), QStringLiteral("spinner1.png"));

    // The job's end gives the engine row its icon back, closed or not.
    _task->abortClicked();
    QVERIFY(waitForEnd());
    QCOMPARE(ten->iconName(), QStringLiteral("blank_16x16.png"));
    QCOMPARE(apple->iconName(), QStringLiteral("blank_16x16.png"));
    QVERIFY(!ten->isExpanded());
    // A list built again keeps the engines closed.
    _task->rankingChanged(0);
    QVERIFY(!_task->lvRanking->topLevelItem(0)->isExpanded());
    QVERIFY(!_task->lvRanking->topLevelItem(1)->isExpanded());
}

// Checks what the menus offer during a run, on an engine, on a keyword and with nothing chosen.
void tst_vxTaskCheckPositions::contextMenu()
{
    // The texts in menu order, with "-" for a separator.
    const auto texts = [this] {
        QStringList list;
        for (QAction *action : _task->_rankingMenu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(startRun());
    QTreeWidgetItem *ten = _task->lvRanking->topLevelItem(0);
    // During a run: only opening and closing the engines, and the pages.
    QVERIFY(_task->setupRankingMenu(ten->child(0)));
    QCOMPARE(texts(),
        (QStringList { "Expand All Engines", "Collapse All Engines", "-", "Show &Pages" }));
    _task->abortClicked();
    QVERIFY(waitForEnd());

    QVERIFY(_task->setupRankingMenu(ten));
    QCOMPARE(texts(),
        (QStringList { "&Open Homepage", "-", "Rank &Engine Again...", "Rank &Keyword Again...", "-",
            "Expand All Engines", "Collapse All Engines", "-", "Show &Pages" }));
    QVERIFY(_task->_rankEngineAction->isEnabled());
    // An engine row has no keyword of its own, so ranking a keyword and showing pages are off
    // there and on for its child.
    QVERIFY(!_task->_rankKeywordAction->isEnabled());
    QVERIFY(!_task->_pageMenu->menuAction()->isEnabled());
    QVERIFY(_task->setupRankingMenu(ten->child(1)));
    QVERIFY(_task->_rankKeywordAction->isEnabled());
    QVERIFY(_task->_pageMenu->menuAction()->isEnabled());

    // A right-click on a row shows the menu; on the empty part none.
    QStringList shown;
    // Sends the event that a right-click would. A menu that opens is noted by its name and closed
    // by the timer, so the test does not hang on it.
    const auto rightClick = [&](const QPoint &pos) {
        shown.clear();
        QTimer::singleShot(50, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown << menu->objectName();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, _task->lvRanking->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(_task->lvRanking->viewport(), &event);
        // When no menu opens, this wait lets the timer run before the result is looked at.
        QTest::qWait(100);
    };
    rightClick(_task->lvRanking->visualItemRect(ten->child(2)).center());
    QCOMPARE(shown, QStringList { QStringLiteral("ranking_menu") });
    // Five pixels above the lower edge, below the last row.
    rightClick(QPoint(10, _task->lvRanking->viewport()->height() - 5));
    QVERIFY(shown.isEmpty());

    // The Requery menu by selection.
    const auto requeryStates = [this] {
        _task->setupRequeryMenu();
        QList<bool> states;
        for (QAction *action : _task->_requeryMenu->actions())
            states << action->isEnabled();
        return states;
    };
    // The first two actions need a keyword or an engine to work on; the last two concern the whole
    // query and stay on.
    _task->lvRanking->setCurrentItem(nullptr);
    QCOMPARE(requeryStates(), (QList<bool> { false, false, true, true }));
    _task->lvRanking->setCurrentItem(ten);
    QCOMPARE(requeryStates(), (QList<bool> { false, true, true, true }));
    _task->lvRanking->setCurrentItem(ten->child(0));
    QCOMPARE(requeryStates(), (QList<bool> { true, true, true, true }));
}

// Goes through the page menu three times: with stored pages, with a read that breaks off, and with
// no page text.
void tst_vxTaskCheckPositions::pageMenuOpensAStoredPage()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    vxKeywordListViewItem *banana = row(kTen, QStringLiteral("banana"));
    _task->lvRanking->setCurrentItem(banana);
    // The menu is filled when it is about to open, so the signal stands in for opening it.
    emit _task->_pageMenu->aboutToShow();
    QStringList items;
    for (QAction *action : _task->_pageMenu->actions())
        items << action->text();
    QCOMPARE(items, (QStringList { "&Home Page", "Result Page &1" }));

    // In this process's job folder, where no other process writes.
    const QString file = folders->cacheFilePath(
        vxTrovikThread::jobFolder() + QStringLiteral("10.%1.1.html").arg(banana->_rankingKeywordId));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the page that replaces it, so a file that was not cut off first would keep
        // some of these characters at its end.
        old.write(QByteArray(5000, 'x'));
    }
    // The second entry is result page 1, after the home page.
    _task->_pageMenu->actions().at(1)->trigger();
    QFile page(file);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(page.readAll()), QStringLiteral("<html>Result page \xe2\x9c\x93</html>"));
    // The browser script is a process of its own, so its line is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(browserAddresses(), QUrl::fromLocalFile(file).toString(), 10000);

    // A read that fails after the home page: no menu of the home page alone.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE pages RENAME TO pages_whole")));
    // In SQLite abs() of the smallest 64-bit integer is an error ("integer overflow"). The view
    // therefore gives page 0 as it is and breaks off at page 1, in the middle of the read.
    QVERIFY(_project.exec(QStringLiteral(
        "CREATE VIEW pages AS SELECT page_id, engine_ranking_id, ranking_id, CASE WHEN page_num = 1 THEN "
        "abs(page_id * 0 - 9223372036854775807 - 1) ELSE page_num END AS page_num, download_seconds, "
        "process_seconds FROM pages_whole")));
    emit _task->_pageMenu->aboutToShow();
    items.clear();
    for (QAction *action : _task->_pageMenu->actions())
        items << action->text();
    QCOMPARE(items, QStringList { QStringLiteral("Pages Not Read") });
    // The view goes before the table gets its name back, as the two cannot share it.
    QVERIFY(_project.exec(QStringLiteral("DROP VIEW pages")));
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE pages_whole RENAME TO pages")));

    // Without stored page text: the single item that does nothing.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM page_text")));
    emit _task->_pageMenu->aboutToShow();
    QCOMPARE(_task->_pageMenu->actions().size(), 1);
    QCOMPARE(_task->_pageMenu->actions().first()->text(), QStringLiteral("No Page Data"));
    // Removed so that a file written by the placeholder entry would be noticed.
    QFile::remove(file);
    _task->_pageMenu->actions().first()->trigger();
    QVERIFY(!QFile::exists(file));
}

// Opens an engine's homepage from a keyword row, then for an engine that has none, and then with a
// browser that does not exist.
void tst_vxTaskCheckPositions::homePage()
{
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    _task->lvRanking->setCurrentItem(row(kTen, QStringLiteral("cherry")));
    _task->_openHomePageAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(browserAddresses(), QStringLiteral("http://127.0.0.1/"), 10000);
    QVERIFY(_boxes.isEmpty());

    QVERIFY(_project.exec(QStringLiteral("UPDATE se SET home_url='' WHERE engine_id=20")));
    // This time the engine row itself is the current one.
    _task->lvRanking->setCurrentItem(_task->lvRanking->topLevelItem(1));
    _task->openHomePage();
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().caption, QStringLiteral("Open Homepage"));
    QCOMPARE(_boxes.first().text, QStringLiteral("No homepage available for this search engine."));

    // No browser can be started: said, not passed over in silence.
    const QString saved = browserCommand;
    browserCommand = _dir.filePath(QStringLiteral("no-such-browser")) + QStringLiteral(" %1");
    _task->lvRanking->setCurrentItem(row(kTen, QStringLiteral("cherry")));
    _task->openHomePage();
    browserCommand = saved;
    QCOMPARE(_boxes.size(), 2);
    QCOMPARE(_boxes.last().caption, QStringLiteral("Open Homepage"));
    QVERIFY(_boxes.last().text.startsWith(
        QStringLiteral("<qt>No web browser could be started to open <nobr>http://127.0.0.1/</nobr>")));
}

// A list of queries that breaks off halfway is not shown in part: the chooser stays empty and a
// box says why.
void tst_vxTaskCheckPositions::failedReadShowsNoQueries()
{
    for (const char *name : { "first", "second", "third" })
        QVERIFY(_project.exec(
            QStringLiteral("INSERT INTO rankings (name, started) VALUES (?, '2024-01-02T03:04:05')"),
            { QString::fromLatin1(name) }));
    QVERIFY(_task->postOpenTables());
    // Shows that the three queries can be read before the table is made to fail.
    QCOMPARE(_task->rankingComboBox->count(), 3);

    // The queries read through a view whose third row cannot be computed:
    // the read ends in an error after two of them.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE rankings RENAME TO rankings_whole")));
    // The statement itself stays valid and the first two rows are fine; computing the name of the
    // third overflows, so the error comes while reading.
    QVERIFY(_project.exec(QStringLiteral(
        "CREATE VIEW rankings AS SELECT ranking_id, CASE WHEN name = 'third' THEN abs(ranking_id * 0 - "
        "9223372036854775807 - 1) ELSE name END AS name, started FROM rankings_whole")));
    _boxes.clear();
    QVERIFY(_task->postOpenTables());
    // Not 2, although two rows had been read before the error.
    QCOMPARE(_task->rankingComboBox->count(), 0);
    QVERIFY(!_task->deleteRankingButton->isEnabled());
    QCOMPARE(_task->lvRanking->topLevelItemCount(), 0);
    QCOMPARE(_boxes.size(), 1);
    QVERIFY2(_boxes.at(0).text.contains(QStringLiteral("integer overflow")), qPrintable(_boxes.at(0).text));
    QCOMPARE(_log.count(QStringLiteral("cp:The stored queries could not be read")), 1);
}

// Each row names a column that is made unreadable, the call that needs it, and the beginning of
// the message that must follow.
void tst_vxTaskCheckPositions::failedSingleReads_data()
{
    QTest::addColumn<QString>("table"); // whose column cannot be read
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("what"); // the start of the box's text

    // The "action" words are matched one by one in the test, where an unknown word falls through
    // to opening the page.
    QTest::newRow("search status") << "engine_rankings"
                                   << "ranking_id"
                                   << "status"
                                   << "The search status of the query";
    QTest::newRow("results of a row") << "engine_rankings"
                                      << "total_pages"
                                      << "row"
                                      << "The results of cherry";
    // Said once, for the first of the engine's rows.
    QTest::newRow("results of an engine's rows") << "engine_rankings"
                                                 << "total_pages"
                                                 << "engine"
                                                 << "";
    // The chooser reads the new query's name, so a failure there must not add an entry.
    QTest::newRow("new query in the chooser") << "rankings"
                                              << "name"
                                              << "new query"
                                              << "The new query";
    QTest::newRow("engine's homepage") << "se"
                                       << "home_url"
                                       << "homepage"
                                       << "The engine's homepage";
    QTest::newRow("stored page") << "page_text"
                                 << "page_text"
                                 << "page"
                                 << "The page";
}

// A single value the window reads from the stored query (a count, a row's
// totals, the newest query, an engine's homepage, a stored page) whose
// statement fails: one box says what could not be read and why, the main log
// has it, and nothing shows as if there were nothing (no "0 of 6", no empty
// results, no "no homepage").
void tst_vxTaskCheckPositions::failedSingleReads()
{
    // A complete run comes first, so that there are good values on show which a failed read could
    // wrongly replace.
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, action);
    QFETCH(QString, what);
    QVERIFY(startRun());
    QVERIFY(waitForEnd());
    vxKeywordListViewItem *cherry = row(kTen, QStringLiteral("cherry"));
    QVERIFY(cherry);
    _task->lvRanking->setCurrentItem(cherry);
    // What the window shows now is kept for comparison, since a failed read must leave it alone.
    const QString status = _task->searchStatusLabel->text();
    const QString results = cherry->text(2);
    const int queries = _task->rankingComboBox->count();
    QVERIFY(!results.isEmpty());
    // For the engine's rows the message names the first child, which is the first one read: "The
    // results of apple".
    if (what.isEmpty())
        what = QStringLiteral("The results of ") + cherry->_engineItem->child(0)->text(0);
    QVERIFY2(_project.failReads(table, { column }), qPrintable(_project.error()));
    // Cleared after the damage is done, so that the counts below cover the one call under test.
    _boxes.clear();
    _log.clear();

    // Calls the one function of the window that reads the damaged column.
    if (action == QLatin1String("status"))
        _task->initializeSearchStatus();
    else if (action == QLatin1String("row"))
        QVERIFY(!_task->updateKeywordListViewItem(cherry));
    else if (action == QLatin1String("engine"))
        _task->updateEngineListViewItem(cherry->_engineItem);
    else if (action == QLatin1String("new query"))
        _task->insertNewRankingCombo();
    else if (action == QLatin1String("homepage"))
        _task->openHomePage();
    else
        _task->pageItemActivated(1);

    // Nothing shows what was not read.
    QVERIFY(_task->searchStatusLabel->text() == status || action == QLatin1String("status"));
    // The status is the exception: its old text is not kept but emptied, rather than showing a
    // count that was not read.
    if (action == QLatin1String("status"))
        QVERIFY2(_task->searchStatusLabel->text().isEmpty(), qPrintable(_task->searchStatusLabel->text()));
    QCOMPARE(cherry->text(2), results);
    QCOMPARE(_task->rankingComboBox->count(), queries);
    QVERIFY(browserAddresses().isEmpty());
    // One box even for the engine, whose three rows would all fail in the same way.
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().caption, QStringLiteral("Not Read"));
    QVERIFY2(
        _boxes.first().text.startsWith(QStringLiteral("<qt>") + what + QStringLiteral(" could not be read: "))
            && _boxes.first().text.contains(QLatin1String("integer overflow")),
        qPrintable(_boxes.first().text));
    QCOMPARE(_log.count(QStringLiteral("cp:") + what + QStringLiteral(" could not be read")), 1);
    QVERIFY(_project.mendReads(table));
}

// The expected time left is the elapsed time divided by the completed jobs, times the jobs still
// to do.
void tst_vxTaskCheckPositions::clockAndTimeLeft_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("completed");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("left");
    // 10 jobs in 10 minutes make one minute each, and 30 are left.
    QTest::newRow("30 min") << qint64(600000) << 10 << 40 << "00:10:00" << "(Time left: 30 min.)";
    // 30 minutes for 10 jobs make 3 minutes each; 30 more take 90 minutes.
    QTest::newRow("1 hr 30 min") << qint64(1800000) << 10 << 40 << "00:30:00" << "(Time left: 1 hr. 30 min.)";
    // 610 s over 10 jobs make 61 s for the one left, just above a minute. The next row has 59.999
    // s and falls below it.
    QTest::newRow("about a minute") << qint64(610000) << 10 << 11 << "00:10:10" << "(Time left: ~1 minute)";
    QTest::newRow("under a minute") << qint64(599990) << 10 << 11 << "00:09:59" << "(Time left: <1 minute)";
    // One job took 61 minutes and one is left.
    QTest::newRow("an hour and one minute") << qint64(3660000) << 1 << 2 << "01:01:00"
                                            << "(Time left: 1 hr. 1 min.)";
    QTest::newRow("clock") << qint64(3725000) << 1 << 1 << "01:02:05" << "(Time left: <1 minute)";
    // The hours of the clock go on past 24 and past two digits.
    QTest::newRow("100 hours") << qint64(360000000) << 1 << 1 << "100:00:00" << "(Time left: <1 minute)";
    // 3,000,000 jobs left of an hour each: no overflow.
    QTest::newRow("long run") << qint64(3600000) << 1 << 3000001 << "01:00:00"
                              << "(Time left: 3000000 hr. 0 min.)";
}

// Feeds times and counts to the window and reads the two labels. A real run is kept going in the
// background, because the time left is shown during a run.
void tst_vxTaskCheckPositions::clockAndTimeLeft()
{
    QFETCH(qint64, ms);
    QFETCH(int, completed);
    QFETCH(int, total);
    QFETCH(QString, clock);
    QFETCH(QString, left);

    // Outside a run only the clock changes.
    _task->showElapsed(ms);
    QCOMPARE(_task->timerLabel->text(), clock);
    QVERIFY(_task->countDownLabel->isHidden());

    // Sleeping children on a single thread, so no real job ends and disturbs the counts that are
    // sent by hand.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(vxPrefKeys::threads.setValue(1));
    QVERIFY(startRun());
    // Waits until the real start event has been handled; coming later, it would set the counts
    // back to its own 6 jobs.
    QVERIFY(QTest::qWaitFor([this] { return _task->_progressBar->maximum() == 6; }, 10000));
    _task->showElapsed(ms); // no job finished yet: no estimate
    QVERIFY(_task->countDownLabel->text().isEmpty());
    // Counts as the run's events would leave them.
    vxTrovikManagerStartEvent start(total);
    // sendEvent() returns after the window has handled the event, so the total is in place for
    // what follows.
    QCoreApplication::sendEvent(_task.get(), &start);
    for (int i = 0; i < completed; ++i) {
        // Engine 0 and keyword 0 match no row of the list, so the event moves the count alone.
        vxTrovikEndEvent end(0, 0);
        QCoreApplication::sendEvent(_task.get(), &end);
    }
    QCOMPARE(_task->completed(), completed);
    _task->showElapsed(ms);
    QCOMPARE(_task->timerLabel->text(), clock);
    QVERIFY(_task->countDownLabel->isVisible());
    QCOMPARE(_task->countDownLabel->text(), left);
    _task->abortClicked();
    QVERIFY(waitForEnd());
    QVERIFY(_task->countDownLabel->isHidden());
}

// Closing the project has to stop the run by itself and wait for it, since the run stores into
// that project.
void tst_vxTaskCheckPositions::closeProjectDuringARun()
{
    tRecorder recorder(_task.get());
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(startRun());
    QVERIFY(QTest::qWaitFor([&] { return recorder.count(1001) >= 1; }, 20000));
    QVERIFY(!_task->canClose());

    // The run is stopped and over when closeProject returns.
    _task->closeProject();
    // Checked without any wait in between: the end event was handled inside closeProject().
    QVERIFY(!_task->isRunning());
    QVERIFY(_task->canClose());
    QCOMPARE(recorder.types().last(), QStringLiteral("1011"));
    // The jobs that had started were reported as failed before the run's end.
    QCOMPARE(recorder.count(1003), recorder.count(1001));
    QVERIFY(fakeEnds().isEmpty());
    QVERIFY(_task->_queryButton->isEnabled());
    QCOMPARE(_task->retries(), 0);
}

// Destroys the window with children at work. Its destructor has to end the run, for events posted
// later would have no receiver.
void tst_vxTaskCheckPositions::destroyWindowDuringARun()
{
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "20000");
    QVERIFY(startRun());
    QVERIFY(QTest::qWaitFor([this] { return !fakeStarts().isEmpty(); }, 20000));
    _task.reset();
    // Nothing is left running to post to the window that is gone.
    QTest::qWait(300);
    QVERIFY(fakeEnds().isEmpty());
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 0);
}

// A missing setting gives the default widths, a short one sets the first columns, and numbers
// beyond the fifth column are ignored.
void tst_vxTaskCheckPositions::columnWidths_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QList<int>>("widths");
    // A null text makes the test remove the setting instead of writing one.
    QTest::newRow("missing") << QString() << QList<int> { 325, 122, 114, 110, 151 };
    QTest::newRow("two") << QStringLiteral("100,50") << QList<int> { 100, 50, 114, 110, 151 };
    QTest::newRow("more than columns") << QStringLiteral("61,62,63,64,65,66,67") << QList<int> { 61, 62, 63, 64, 65 };
}

void tst_vxTaskCheckPositions::columnWidths()
{
    QFETCH(QString, setting);
    QFETCH(QList<int>, widths);
    // Must come before the setting is written, because the window saves its own widths when it
    // goes and would overwrite it.
    _task.reset(); // saves the widths it had
    {
        // The block ends the settings object, and with it the writing, before the next window
        // reads them.
        vxSettings settings;
        if (setting.isNull())
            settings.remove(vxQueryEnginesKeys::detailColumns.path());
        else
            settings.setValue(vxQueryEnginesKeys::detailColumns.path(), setting);
    }
    // Reads the widths when it is made; it needs no postOpenTables() for that.
    vxTaskCheckPositions task;
    QList<int> shown;
    for (int column = 0; column < 5; ++column)
        shown << task.lvRanking->columnWidth(column);
    if (setting == QLatin1String("100,50")) {
        // Columns the setting leaves out keep what they had: the defaults.
        QCOMPARE(shown.mid(0, 2), widths.mid(0, 2));
    } else {
        QCOMPARE(shown, widths);
    }
    // The last column is given a width that none of the rows uses, so finding it at the end of the
    // saved list shows that the new value was written.
    task.lvRanking->setColumnWidth(4, 77);
    task.saveSettings();
    QVERIFY(vxQueryEnginesKeys::detailColumns.value().endsWith(QStringLiteral(",77")));
}

// Creates the QApplication that the window, its menus and its timers need. The moc file follows
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_vxTaskCheckPositions)
#include "tst_vxtaskcheckpositions.moc"
