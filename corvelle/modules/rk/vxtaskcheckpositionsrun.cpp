// vxTaskCheckPositions: starting, following, stopping and repeating query runs.

#include "vxtaskcheckpositions.h"

#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "vxdatabaselock.h"
#include "vxenginelistviewitem.h"
#include "vxglobals.h"
#include "vxkeywordlistviewitem.h"
#include "vxlog.h"
#include "vxmessagebox.h"
#include "vxnewrankingdialog.h"
#include "vxqueryrun.h"
#include "vxtaskcheckpositionsprivate.h"
#include "vxtrovikevents.h"
#include "vxtrovikthread.h"
#include "vxtrovikthreadmanager.h"

namespace {

// Starts query runs and turns the events of their worker threads into row states, counters and log
// lines. A non-null _manager marks a run in progress, and the methods that start one return at
// once while it is set. The run posts its events to a vxRunRelay, which passes them to
// customEvent(); the manager's end event leads to endRun(), which gives up the manager and either
// starts a retry run from _requeryItems or emits runFinished(). Stopping only sets flags, so a
// stopped run still closes through that same end event.
const QString kLogTag = QStringLiteral("cp");

// These are the event types customEvent() handles. A new run event must be added here too, or the
// relay leaves it to QObject::event() and the task does not see it.
bool isRunEvent(int type)
{
    return type == vxTrovikStartEvent::eventType || type == vxTrovikEndEvent::eventType
        || type == vxTrovikFailedEvent::eventType || type == vxTrovikManagerStartEvent::eventType
        || type == vxTrovikManagerEndEvent::eventType;
}

// Engine 3 with keyword 41 gives "3~41". The separator keeps pairs such as 1, 23 and 12, 3 apart.
// initializeRankingListView() builds the keys of _keywordItems in the same form by itself, so the
// two must change together.
QString itemKey(int engineId, int rankingKeywordId)
{
    return QString::number(engineId) + QLatin1Char('~') + QString::number(rankingKeywordId);
}

vxRankingKeywordRow rowOf(const vxKeywordListViewItem *item)
{
    vxRankingKeywordRow row;
    row.engineId = item->engineId();
    row.engineInactive = item->_engineItem->_inactive;
    row.rankingKeywordId = item->_rankingKeywordId;
    row.keyword = item->text(0);
    return row;
}

} // namespace

vxRunRelay::vxRunRelay(vxTaskCheckPositions *task) : _task(task) { }

vxRunRelay::~vxRunRelay() = default;

// With _task cleared, event() no longer forwards anything: the events of the abandoned run are
// swallowed, and just the manager's end event still has an effect. From here on the relay is
// responsible for deleting the manager and itself.
void vxRunRelay::orphan(vxTrovikThreadManager *manager)
{
    _task = nullptr;
    _orphanManager = manager;
}

bool vxRunRelay::event(QEvent *event)
{
    const int type = int(event->type());
    if (!isRunEvent(type))
        return QObject::event(event);
    if (_task) {
        // sendEvent() is synchronous, so customEvent(), and with it endRun(), runs while this
        // relay's event() is still on the stack.
        QCoreApplication::sendEvent(_task, event);
    } else if (type == vxTrovikManagerEndEvent::eventType && _orphanManager) {
        // Its last act was to post this event; bounded all the same.
        vxTrovikThreadManager *manager = std::exchange(_orphanManager, nullptr);
        if (manager->wait(QDeadlineTimer(vxTaskCheckPositions::kCloseWaitMs))) {
            delete manager;
        } else {
            // Connect first, then ask: a thread that finishes between the failed wait and the
            // connect has already emitted finished(), and only the isFinished() check catches
            // that. Should both happen, the second deleteLater() does no harm.
            connect(manager, &QThread::finished, manager, &QObject::deleteLater);
            if (manager->isFinished())
                manager->deleteLater();
        }
        deleteLater();
    }
    return true;
}

// The order matters: the abort comes before the wait, so that the workers are already stopping
// while the time runs. When the manager ends in time, manager and relay are deleted here, and the
// relay's undelivered events vanish with it. Otherwise the relay is orphaned and _relay set to
// null, which makes the delete below a no-op.
vxTaskCheckPositions::~vxTaskCheckPositions()
{
    saveSettings();
    if (_manager) {
        // Workers must not post to a window that is gone.
        abortClicked();
        if (_manager->wait(QDeadlineTimer(kCloseWaitMs))) {
            delete _manager;
        } else {
            mainLog->write(kLogTag, QStringLiteral("The stopped query run did not end in time"));
            _relay->orphan(_manager);
            _relay = nullptr;
        }
        _manager = nullptr;
    }
    delete _relay;
    _keywordItems.clear();
    _spinners.clear();
    _endedRows.clear();
    _requeryItems.clear();
}

void vxTaskCheckPositions::closeProject()
{
    abortClicked();
    finishStoppedRun();
}

// Expects abortClicked() to have been called, since it only waits and does not ask the run to
// stop. Delivering the posted events runs endRun(), which resets _manager and _relay. Failures
// among those last events may refill _requeryItems, but _retries is 0 by then, so no retry starts.
// After a time-out _manager stays set and the run still counts as going on.
void vxTaskCheckPositions::finishStoppedRun()
{
    if (!_manager)
        return;
    if (!_manager->wait(QDeadlineTimer(kCloseWaitMs))) {
        mainLog->write(kLogTag, QStringLiteral("The stopped query run did not end in time"));
        // The type 0 stands for all events posted to the relay, so the last search results are
        // counted before the end event closes the run.
        return;
    }
    // The run's last events, the end among them, while the project is still open.
    QCoreApplication::sendPostedEvents(_relay, 0);
}

void vxTaskCheckPositions::startClicked()
{
    vxNewRankingDialog dialog(this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (dialog.exec() != QDialog::Accepted)
        return;
    resetRetries();
    createRanking(dialog._rankingName, dialog._seCategoryID, dialog._keywordsCategoryID);
}

// Returns false when a run is already going or none could be started; in both cases _manager and
// _relay stay as they were. It does not touch _retries, so startClicked() sets that beforehand.
bool vxTaskCheckPositions::createRanking(const QString &name, int seCategoryId, int keywordsCategoryId)
{
    if (_manager)
        return false;
    auto *relay = new vxRunRelay(this);
    // The list is built before the manager starts: the run's events find
    // their rows through it.
    vxTrovikThreadManager *manager = vxQueryRun::createRanking(relay, name, seCategoryId, keywordsCategoryId,
        [this](int) {
            // The new entry must be in the chooser and selected before the list is built, because
            // the list shows the ranking that rankingID() gives.
            insertNewRankingCombo();
            initializeRankingListView();
        });
    if (!manager) {
        delete relay;
        return false;
    }
    _manager = manager;
    _relay = relay;
    setRunning(true);
    return true;
}

// Starts a run for a ranking that is already stored and listed. The relay has to exist first, as
// the manager is given a pointer to it; if no manager comes back, nothing else uses the relay and
// it is deleted here.
bool vxTaskCheckPositions::startRun(const vxTrovikJobs &jobs)
{
    auto *relay = new vxRunRelay(this);
    vxTrovikThreadManager *manager = vxQueryRun::startThreadManager(relay, jobs, threadCount());
    if (!manager) {
        delete relay;
        mainLog->write(kLogTag, QStringLiteral("Thread Manager failed to create, NULL pointer!"));
        return false;
    }
    _manager = manager;
    _relay = relay;
    setRunning(true);
    return true;
}

// Returns true once no run is left, false when the time is up and the run is still going; it does
// not stop the run. A negative msecs waits without limit. Since runFinished() comes only when no
// retry follows, one call covers a run together with its retries.
bool vxTaskCheckPositions::waitForRunEnd(int msecs)
{
    if (!_manager)
        return true;
    QEventLoop loop;
    connect(this, &vxTaskCheckPositions::runFinished, &loop, &QEventLoop::quit);
    QTimer limit;
    if (msecs >= 0) {
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(msecs);
    }
    // Without user input no click can start, stop or close anything from inside this nested loop,
    // while timers and the run's events are still handled.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !_manager;
}

// Waits for a run and its retries, but stops them once the current manager's time limit is over.
// Returns false only when it stopped the run itself. The limit is looked at every 250 ms, so a run
// with a limit of 60000 ms is stopped at roughly 60000 to 60250 ms.
bool vxTaskCheckPositions::waitForUnattendedRun()
{
    if (!_manager)
        return true;
    bool stopped = false;
    QEventLoop loop;
    connect(this, &vxTaskCheckPositions::runFinished, &loop, &QEventLoop::quit);
    vxTrovikThreadManager *current = nullptr;
    QDeadlineTimer deadline;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!_manager) {
            loop.quit();
            return;
        }
        // Each retry run has a manager, and a limit, of its own.
        if (_manager != current) {
            current = _manager;
            deadline.setRemainingTime(current->timeLimitMs());
            return;
        }
        if (!deadline.hasExpired())
            return;
        const QString text
            = QStringLiteral("The query run did not end within its time limit and was stopped");
        mainLog->write(kLogTag, text);
        if (isAutoMode())
            autoLog->write(text);
        // The abort also drops the retries, so the end delivered by finishStoppedRun() is final.
        // The loop is left even if the thread did not end in time.
        abortClicked();
        finishStoppedRun();
        stopped = true;
        loop.quit();
    });
    tick.start(250);
    // A default QDeadlineTimer has already expired, so the limit is set before the loop runs;
    // otherwise only the first tick would start it.
    if (_manager) {
        current = _manager;
        deadline.setRemainingTime(current->timeLimitMs());
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return !stopped;
}

// The retries endRun() starts do not come through here; if they did, the count would never run
// down and a search that keeps failing would be repeated for ever.
void vxTaskCheckPositions::resetRetries()
{
    _requeryItems.clear();
    _retries = vxQueryRun::retryCount();
}

// Gives null for a pair that is not in the list. The event handlers then skip the row but still
// count the search.
vxKeywordListViewItem *vxTaskCheckPositions::keywordItem(int engineId, int rankingKeywordId) const
{
    return _keywordItems.value(itemKey(engineId, rankingKeywordId));
}

// Each ended or failed search raises _completed by one, and either _succeeded or _failed. Of 10
// jobs with 7 ended and 3 failed, the bar stands at 10 and the status shows 7 and 3. The counters
// start afresh with each manager, while _failedJobs lasts across retries.
void vxTaskCheckPositions::customEvent(QEvent *event)
{
    switch (int(event->type())) {
    case vxTrovikStartEvent::eventType: {
        const auto *start = static_cast<vxTrovikStartEvent *>(event);
        if (vxKeywordListViewItem *item = keywordItem(start->_engineID, start->_rankingKeywordID)) {
            _spinners.insert(item);
            item->startSpinner();
        }
        break;
    }
    case vxTrovikEndEvent::eventType: {
        const auto *end = static_cast<vxTrovikEndEvent *>(event);
        if (vxKeywordListViewItem *item = keywordItem(end->_engineID, end->_rankingKeywordID)) {
            _spinners.remove(item);
            item->showDone();
            // The row is marked done at once, but its totals have to be read from the database, so
            // it is queued until the lock is free.
            _endedRows.append(item);
            refreshEndedRows(false);
        }
        // A search that failed in one run and succeeds in its retry is no failure any more. What
        // is left in _failedJobs after the last retry is what runBatch() reports.
        _failedJobs.remove(itemKey(end->_engineID, end->_rankingKeywordID));
        _progressBar->setValue(++_completed);
        ++_succeeded;
        showSearchStatus(_succeeded, _progressBar->maximum(), _failed);
        break;
    }
    case vxTrovikFailedEvent::eventType: {
        const auto *failed = static_cast<vxTrovikFailedEvent *>(event);
        const QString reason = failureText(*failed);
        const QString job = QString::number(failed->_engineID) + QStringLiteral(", ")
            + QString::number(failed->_rankingKeywordID);
        if (isAutoMode()) {
            autoLog->write(
                tr("Failed ranking engine '%1' with keyword '%2'")
                    .arg(QString::number(failed->_engineID), QString::number(failed->_rankingKeywordID)));
            autoLog->write(failed->_retry ? reason : tr("%1, not queried again").arg(reason));
        }
        // What a retry cannot mend is not tried again; the log says why.
        mainLog->write(kLogTag,
            (failed->_retry ? QStringLiteral("Job failed: %1 (%2)")
                            : QStringLiteral("Job failed, not retried: %1 (%2)"))
                .arg(job, reason));
        if (vxKeywordListViewItem *item = keywordItem(failed->_engineID, failed->_rankingKeywordID)) {
            if (failed->_retry)
                _requeryItems.append(item);
            _spinners.remove(item);
            if (failed->_timedOut)
                item->showTimedOut();
            else
                item->showFailed();
            item->showFailure(reason);
            fitFailureColumn();
        }
        _failedJobs.insert(itemKey(failed->_engineID, failed->_rankingKeywordID));
        _progressBar->setValue(++_completed);
        ++_failed;
        showSearchStatus(_succeeded, _progressBar->maximum(), _failed);
        break;
    }
    case vxTrovikManagerStartEvent::eventType: {
        const int jobs = static_cast<vxTrovikManagerStartEvent *>(event)->_jobCount;
        statusBar()->show();
        _runTime.start();
        // startTimer() gives a new id each time, so a timer still running must be killed before
        // its id is overwritten, or it could no longer be stopped.
        if (_clockTimer)
            killTimer(_clockTimer);
        if (_spinnerTimer)
            killTimer(_spinnerTimer);
        _clockTimer = startTimer(1000);
        _spinnerTimer = startTimer(150);
        _completed = 0;
        _succeeded = 0;
        _failed = 0;
        _progressBar->setMaximum(jobs);
        _progressBar->setValue(0);
        showSearchStatus(0, jobs);
        break;
    }
    case vxTrovikManagerEndEvent::eventType:
        endRun();
        break;
    default:
        vxCheckPositionsTask::customEvent(event);
        break;
    }
}

// Without wait this never blocks the window on a busy database: if the lock is taken, the rows
// stay queued and a single 5 ms timer is left running for another attempt. With wait the probe is
// skipped and the rows are read now, as endRun() needs before it closes the run.
void vxTaskCheckPositions::refreshEndedRows(bool wait)
{
    if (!wait && !_endedRows.isEmpty()) {
        // A probe only: the rows are read through the locker below.
        QMutex &lock = databaseLock;
        if (!lock.tryLock()) {
            if (!_endedRowsTimer)
                _endedRowsTimer = startTimer(5);
            return;
        }
        lock.unlock();
    }
    if (_endedRowsTimer) {
        killTimer(_endedRowsTimer);
        _endedRowsTimer = 0;
    }
    // The queue is emptied before reading, so rows that end in the meantime gather in a fresh
    // list. After a failed read the remaining rows are not queued again.
    const QList<vxKeywordListViewItem *> rows = std::exchange(_endedRows, {});
    // Said once: the others would fail alike.
    for (vxKeywordListViewItem *row : rows) {
        if (!updateKeywordListViewItem(row))
            break;
    }
}

// Closes one manager's run. The ended rows are read first, then timers and display are reset, then
// the manager is given up, and only then is a retry considered, because requery() returns at once
// while _manager is set.
void vxTaskCheckPositions::endRun()
{
    refreshEndedRows(true);
    statusBar()->hide();
    showElapsed(_runTime.isValid() ? _runTime.elapsed() : 0);
    _progressBar->reset();
    if (_clockTimer)
        killTimer(_clockTimer);
    if (_spinnerTimer)
        killTimer(_spinnerTimer);
    _clockTimer = _spinnerTimer = 0;
    VX_CP_ASSERT(_spinners.empty());
    _spinners.clear();
    countDownLabel->hide();
    if (_manager) {
        setRunning(false);
        // The end event is the manager's last act; its thread is about to
        // end. Should it not, it is deleted once it has, not waited for.
        if (_manager->wait(QDeadlineTimer(kCloseWaitMs))) {
            delete _manager;
        } else {
            mainLog->write(kLogTag, QStringLiteral("The ended query run's thread did not finish in time"));
            connect(_manager, &QThread::finished, _manager, &QObject::deleteLater);
            if (_manager->isFinished())
                _manager->deleteLater();
        }
        _manager = nullptr;
        // The relay's event() is still on the stack when the end event brings control here, so it
        // cannot be deleted directly.
        _relay->deleteLater();
        _relay = nullptr;
    }
    if (_retries > 0 && !_requeryItems.isEmpty()) {
        --_retries;
        requery(_requeryItems);
    }
    // A retry that started has set _manager again, so the signal is held back until the last run
    // of the chain. A retry that could not start leaves _manager null, and the waiting loops are
    // still released.
    if (!_manager)
        emit runFinished();
}

// Returns without waiting; the run ends later through the manager's end event. Clearing the
// retries makes sure that endRun() treats that end as the last one.
void vxTaskCheckPositions::abortClicked()
{
    _retries = 0;
    _requeryItems.clear();
    vxTrovikThread::setAbort(true);
}

// Queries the given rows of the selected ranking again. The jobs are built first, then the old
// results are deleted in one transaction, and the rows are blanked only once that has worked. If
// the deletion fails, no run starts and the rows keep what they show.
void vxTaskCheckPositions::requery(const QList<vxKeywordListViewItem *> &items)
{
    if (_manager)
        return;
    const QList<vxKeywordListViewItem *> rows = items; // items may be _requeryItems
    const int rankingId = rankingID();
    QList<vxRankingKeywordRow> jobRows;
    QList<QPair<int, int>> pairs;
    for (const vxKeywordListViewItem *item : rows) {
        jobRows.append(rowOf(item));
        // An inactive engine gets no job, so its results stay.
        if (!item->_engineItem->_inactive)
            pairs.append({ item->engineId(), item->_rankingKeywordId });
    }
    const vxTrovikJobs jobs = vxQueryRun::createRequeryJobs(rankingId, jobRows);
    if (!deleteResultsOf(rankingId, pairs)) {
        mainLog->write(kLogTag, QStringLiteral("Failed deleting results before querying again"));
        return;
    }
    for (vxKeywordListViewItem *item : rows) {
        if (!item->_engineItem->_inactive)
            showNoResults(item);
    }
    // The list is emptied only for a run that started, so that it can collect the new run's
    // failures. The events of that run are handled later from the event loop, so none of them is
    // lost by the clearing.
    if (startRun(jobs))
        _requeryItems.clear();
}

void vxTaskCheckPositions::restartClicked()
{
    queryAgain(false);
}

void vxTaskCheckPositions::restartZeroClicked()
{
    queryAgain(true);
}

// With zeroResults the rows whose third column reads as the number 0 are taken, otherwise those
// where it is empty. For the texts "", "0" and "57", false takes the first and true the second.
void vxTaskCheckPositions::queryAgain(bool zeroResults)
{
    if (_manager)
        return;
    _requeryItems.clear();
    for (int i = 0; i < lvRanking->topLevelItemCount(); ++i) {
        QTreeWidgetItem *engine = lvRanking->topLevelItem(i);
        for (int k = 0; k < engine->childCount(); ++k) {
            auto *item = dynamic_cast<vxKeywordListViewItem *>(engine->child(k));
            if (!item)
                continue;
            const QString results = item->text(2);
            bool number = false;
            // toLongLong() gives 0 for text that is no number as well, so the flag it sets is
            // tested after the comparison.
            const bool take = zeroResults ? !results.isEmpty() && results.trimmed().toLongLong(&number) == 0 && number
                                          : results.isEmpty();
            if (take)
                _requeryItems.append(item);
        }
    }
    if (_requeryItems.isEmpty()) {
        vxMessageBox::information(this, tr("Corvelle"),
            zeroResults ? tr("<nobr>All keywords have results!</nobr>") : tr("<nobr>All keywords are finished!</nobr>"),
            tr("OK"));
        return;
    }
    statusBar()->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    lvRanking->scrollToItem(_requeryItems.first());
    requery(_requeryItems);
    // A started run hides the status bar in endRun(); if none started, nobody else would.
    if (!_manager)
        statusBar()->hide();
}

// Queries all listed keywords of the current engine again, with a full set of retries. Rows are
// collected and jobs built before anything is deleted.
void vxTaskCheckPositions::rankEngine()
{
    if (_manager)
        return;
    vxEngineListViewItem *engine = currentEngineItem();
    if (!engine) {
        VX_CP_ASSERT(engine);
        mainLog->write(kLogTag, QStringLiteral("Failed finding parent of keyword item"));
        return;
    }
    const int rankingId = rankingID();
    QList<vxRankingKeywordRow> rows;
    for (int k = 0; k < engine->childCount(); ++k) {
        if (const auto *item = dynamic_cast<vxKeywordListViewItem *>(engine->child(k)))
            rows.append(rowOf(item));
    }
    const vxTrovikJobs jobs = vxQueryRun::createEngineJobs(rankingId, rows);
    // The -1 stands for every keyword. The engine id must be above 0: with both ids below 1,
    // deleteResults() removes the whole ranking, not just its results.
    if (!deleteResults(rankingId, engine->_engineId, -1)) {
        mainLog->write(kLogTag, QStringLiteral("Failed deleting results before querying again"));
        return;
    }
    // Reads the rows back from the database; finding nothing stored for them now, it shows them as
    // without results.
    updateEngineListViewItem(engine);
    resetRetries();
    startRun(jobs);
}

// The same steps as rankEngine() for one row: jobs, deletion, display, retries, run. A failed
// deletion ends it before the row or the retry count is touched.
void vxTaskCheckPositions::rankKeyword()
{
    if (_manager)
        return;
    vxKeywordListViewItem *item = currentKeywordItem();
    if (!item) {
        VX_CP_ASSERT(item);
        mainLog->write(kLogTag, QStringLiteral("Failed finding keyword item"));
        return;
    }
    const int rankingId = rankingID();
    const vxTrovikJobs jobs = vxQueryRun::createKeywordJobs(rankingId, rowOf(item));
    if (!deleteResults(rankingId, item->engineId(), item->_rankingKeywordId)) {
        mainLog->write(kLogTag, QStringLiteral("Failed deleting results before querying again"));
        return;
    }
    updateKeywordListViewItem(item);
    resetRetries();
    startRun(jobs);
}
