#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include "vxcheckpositionstask.h"

class QAction;
class QMenu;
class QPoint;
class QProgressBar;
class QSqlQuery;
class QTreeWidgetItem;
class aOption;
class aOptions;
class eoSearchEngine;
class vxEngineListViewItem;
class vxKeywordListViewItem;
class vxRunRelay;
class vxTrovikFailedEvent;
class vxTrovikThreadManager;

// The "Query Engines" task (1100): starts a query run over a keyword and an
// engine category, follows it row by row (spinners, totals, progress, clock
// and time left), stops it, queries failed jobs again while retries last,
// ranks single keywords or engines again, lists, shows and deletes the
// project's stored queries, and opens an engine's home page or a stored
// result page.
//
// GUI thread only. A run's manager and workers reach the window only through
// the run events (vxtrovikevents.h), which they post to a relay object that
// hands them to customEvent(); at most one run exists at a time. The run API
// (createRanking, abortClicked, isRunning, waitForRunEnd, runFinished) works
// without the buttons, for the unattended modes.
class vxTaskCheckPositions : public vxCheckPositionsTask
{
    Q_OBJECT

public:
    explicit vxTaskCheckPositions(
        QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
    // A run still going is stopped and waited for (bounded) first.
    ~vxTaskCheckPositions() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    // Task hooks.
    void connectActions() override;
    void disconnectActions() override;
    bool postAddTables() override;
    bool postOpenTables() override;
    // False while a run is active.
    bool canClose() override;
    // Stops a run in progress and waits (bounded) for its end, so that no
    // worker touches the project after it is gone.
    void closeProject() override;

    // Run API.
    // Stores a new query over the two categories, shows it and starts its
    // run. False when a run is active, nothing could be stored or no manager
    // was made (logged). Arms no retries: resetRetries() does.
    bool createRanking(const QString &name, int seCategoryId, int keywordsCategoryId);
    bool isRunning() const { return _manager != nullptr; }
    // Processes events (user input excluded) until no run is active, retry
    // runs included; false when msecs (-1: no limit) passed first.
    bool waitForRunEnd(int msecs = -1);
    // Unattended entries (auto and service mode): each returns when its
    // query run, and any retry run, has ended, or when a run outlasts its
    // time limit (then stopped; see waitForUnattendedRun).
    void runBatch(const aOptions &options) override;
    void runServiceRanking(int seCategoryId, int keywordsCategoryId);
    // The option's "name", else "Untitled".
    QString batchRankingName(const aOption &option) const;
    // The option's category id, else the one last chosen in the New Query
    // dialog; -1 (logged) when neither gives one, -2 (logged) when the last
    // choice could not be read.
    int batchEngineCategoryId(const aOption &option);
    int batchKeywordCategoryId(const aOption &option);
    // Arms the automatic retries: /app/retry/ further runs over failed jobs.
    void resetRetries();
    int retries() const { return _retries; }
    // Jobs of the current (or last) run that ended: all of them, those whose
    // results were stored, and those that failed.
    int completed() const { return _completed; }
    int succeeded() const { return _succeeded; }
    int failed() const { return _failed; }
    const QList<vxKeywordListViewItem *> &requeryItems() const { return _requeryItems; }
    // The shown query's keyword row of a job; null when not shown.
    vxKeywordListViewItem *keywordItem(int engineId, int rankingKeywordId) const;

    // The query chosen in rankingComboBox; -1 when none.
    int rankingID() const;
    void setRunning(bool running);
    void setEnginesOpen(bool open);
    // "N of M searches successfully completed", with ", F failed" once a job failed.
    void showSearchStatus(int done, int total, int failed = 0);
    // The text a failed job's row shows in its "Pages Downloaded" column.
    static QString failureText(const vxTrovikFailedEvent &event);
    // Widens that column, when need be, to show the common reasons whole
    // (the row's tooltip holds any reason in full).
    void fitFailureColumn();
    // The clock after ms of a run, and the estimate of the time left.
    void showElapsed(qint64 ms);
    void loadSettings();
    void saveSettings();

    // Stored queries.
    void insertNewRankingCombo();
    void initializeRankingCombo(int index);
    void initializeRankingListView();
    void initializeSearchStatus();
    // False when the row's results could not be read (which it says).
    bool updateKeywordListViewItem(vxKeywordListViewItem *item);
    void updateEngineListViewItem(vxEngineListViewItem *item);
    // Deletes the stored results of a query: engineId and rankingKeywordId
    // below 1 stand for all; both below 1 remove the query itself too. One
    // transaction; any failed statement rolls it all back and gives false.
    bool deleteResults(int rankingId, int engineId, int rankingKeywordId);

    // Queries the rows again (rows of inactive engines get no job and keep
    // their results).
    void requery(const QList<vxKeywordListViewItem *> &items);

    // "SQLError(vxTaskCheckPositions::<method>): <error>" as a warning and to
    // the main log; false when the query failed.
    static bool checkSqlError(const QSqlQuery &query, const QString &method);
    // Workers of a run: /app/threads/, read at every start.
    static int threadCount();

    // Longest wait for a stopped run when the project or the window closes.
    static constexpr int kCloseWaitMs = 30000;

    QToolButton *_queryButton;
    QToolButton *_requeryButton;
    QToolButton *_stopButton;
    QMenu *_requeryMenu;
    QMenu *_rankingMenu;
    QMenu *_pageMenu;
    QProgressBar *_progressBar;
    QAction *_openHomePageAction;
    QAction *_rankEngineAction;
    QAction *_rankKeywordAction;
    QAction *_expandAllAction;
    QAction *_collapseAllAction;

signals:
    // A run ended and no retry run followed: the task is idle.
    void runFinished();

public slots:
    void startClicked();
    void restartClicked();
    void restartZeroClicked();
    void rankingChanged(int index);
    void copyAction();
    void abortClicked();
    void expandAll();
    void collapseAll();
    // Builds the list's context menu for the row hit (none: no menu) and
    // shows it at the global point.
    void slotRankingRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void setupPageMenu();
    void setupRequeryMenu();
    void pageItemActivated(int page);
    void openHomePage();
    void parseEngine();
    void parseKeyword();
    void rankEngine();
    void rankKeyword();
    void deleteSelectedRanking();
    void collapsed(QTreeWidgetItem *item);
    void expanded(QTreeWidgetItem *item);
    void updateActions() override;

public:
    // The context menu's entries for the row hit, without showing it; false
    // when no menu shows.
    bool setupRankingMenu(QTreeWidgetItem *item);

protected:
    void customEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // Builds the list an unattended open left for later.
    void showEvent(QShowEvent *event) override;

private:
    void setupToolbar();
    void setupActions();
    // Starts a run over jobs built by the caller; false (logged) without a manager.
    bool startRun(const QList<eoSearchEngine> &jobs);
    bool deleteResultsOf(int rankingId, const QList<QPair<int, int>> &pairs);
    void showNoResults(vxKeywordListViewItem *item);
    vxEngineListViewItem *currentEngineItem() const;
    vxKeywordListViewItem *currentKeywordItem() const;
    void queryAgain(bool zeroResults);
    // Waits (bounded) for the stopped run's threads, then hands its last
    // events to customEvent; a run that does not end in time is left to
    // its relay.
    void finishStoppedRun();
    void endRun();
    // Waits for the run and its retry runs while the event loop turns; each
    // run gets the time limit of its manager, after which it is stopped
    // (logged), so that an unattended run always comes to an end. False
    // when a run was stopped so.
    bool waitForUnattendedRun();
    // Shows the stored totals of the rows whose jobs ended. Without wait it
    // does so only while no worker holds the database lock, and otherwise
    // tries again shortly, so that a worker's store never stalls the window.
    void refreshEndedRows(bool wait);

    int _lastPage = -1;
    QHash<QString, vxKeywordListViewItem *> _keywordItems;
    int _completed = 0;
    int _succeeded = 0;
    int _failed = 0;
    vxTrovikThreadManager *_manager = nullptr;
    vxRunRelay *_relay = nullptr; // receiver of the running manager's events
    bool _enginesOpen = true;
    QElapsedTimer _runTime;
    int _clockTimer = 0;
    int _spinnerTimer = 0;
    QSet<vxKeywordListViewItem *> _spinners;
    QList<vxKeywordListViewItem *> _endedRows; // totals not read yet
    int _endedRowsTimer = 0;
    int _retries = 0;
    QList<vxKeywordListViewItem *> _requeryItems;
    // Jobs whose last attempt failed, across a run and its retry runs.
    QSet<QString> _failedJobs;
    // The open of an unattended run left the list empty: it is built when the
    // task is shown (a run builds its own list).
    bool _rankingListPending = false;
};
