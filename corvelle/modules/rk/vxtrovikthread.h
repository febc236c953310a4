#pragma once

#include <map>

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include "eosearchengine.h"
#include "researchengine.h"

class QSqlDatabase;
class QSqlQuery;

// One worker of a query run: carries out one job per start on a thread of
// its own. It writes the job as the options file "E.K.o", removes an old
// results file "E.K.r" (both in this process's job folder of the cache), runs
// trovik from the program folder as a child process within the job's time
// budget (polled every 250 ms, killed at the budget or on abort), reads the
// results file and stores it in the project under the database lock, in one
// transaction.
//
// Events posted to the receiver (vxtrovikevents.h): vxTrovikStartEvent first,
// then vxTrovikEndEvent when the job's results were stored, else
// vxTrovikFailedEvent with its cause: the child could not start, was killed,
// ended with an exit code other than 0, left no readable results, the store
// failed, or the run was stopped. Nothing is stored for a failed job.
//
// The manager assigns _options only while the worker is not running. The
// receiver must outlive every run (abort and wait before destroying it).
class vxTrovikThread : public QThread
{
    Q_OBJECT

public:
    explicit vxTrovikThread(QObject *parent);
    ~vxTrovikThread() override;

    // The process-wide abort flag of query runs, under its own mutex. The
    // run's window sets it; a new manager clears it.
    static void setAbort(bool abort);
    static bool isAborted();

    // fileName is a bare name in the cache folder. The worker passes false
    // for compressed. writeOptions replaces the file whole (false when it
    // cannot be written); readResults clears results first and is false
    // when the file is not a regular file, is too large for the pages of
    // _options or does not parse (why: the reason, unless it did not parse).
    bool writeOptions(const QString &fileName, const eoSearchEngine &job, bool compressed);
    bool readResults(
        const QString &fileName, reSearchEngine &results, bool compressed, QString *why = nullptr);

    // Stores _results for the job _options, started at _startTime, through
    // db (the caller holds the database lock): the engine ranking, its pages,
    // page texts (when the job keeps pages), page items and result items, in
    // one transaction that an abort rolls back. A failed row is left out;
    // once the database ends the transaction by itself (a full disk, a
    // deadlock) nothing more runs and nothing of the job is kept. Returns
    // the new engine ranking id; 0 when nothing was stored (its row failed,
    // the transaction could not begin, ended or failed to commit, or an
    // abort rolled it back).
    int storeResults();

    // "SQLError(vxTrovikThread::<where>): <error text>" as a warning; false
    // when the query failed.
    static bool checkSqlError(const QSqlQuery &query, const QString &where);

    // trovik in the program folder.
    static QString programPath();
    // The command line as the log shows it: "%1 -options %2 -results %3 -id
    // %4 %5" (the program quoted when it holds a blank; extra is the main
    // program's option "trovik", so the line ends in a blank without it).
    static QString commandLine(const QString &program, const QString &optionsName, const QString &resultsName,
        int rankingKeywordId, const QString &extra);
    // The same as the child's argument list: extra split into words.
    static QStringList arguments(
        const QString &optionsName, const QString &resultsName, int rankingKeywordId, const QString &extra);
    // Seconds the child may run: killTrovik + page limit x the larger delay,
    // each value first clamped to its range (clampOptions; killTrovik to
    // vxQueryRun::kKillTrovikMin to kKillTrovikMax).
    static int timeBudget(const eoSearchEngine &job, int killTrovik);
    // Brings every number of a job into the range trovik and the pacing can
    // use (see the .cpp table): no zero time-out, no pause of years, no
    // overflow in a budget. Values in range are left as they are.
    static void clampOptions(eoSearchEngine &job);

    // This process's folder for job files in the cache, as a name relative
    // to the cache folder ending in "/" ("corvelle-<pid>-XXXXXX/"): another
    // program querying at the same time (a second window, a service or auto
    // run) never meets these files. Made on the first call (mode 0700) and
    // removed with its files when the process ends; empty when it cannot be
    // made.
    static QString jobFolder();

    // Longest wait for a child to start or to go once killed.
    static constexpr int kProcessWaitMs = 30000;
    // The main log's text for an exit code of trovik; null for codes not logged.
    static QString exitCodeText(int exitCode);

    eoSearchEngine _options;
    reSearchEngine _results;
    QObject *_parent;
    QDateTime _startTime;
    // This thread's project connection while the store runs, else null.
    QSqlDatabase *db = nullptr;
    // Running rank per result type within one job.
    std::map<int, int> _setTypeRanks;

protected:
    void run() override;

private:
    struct Store;

    void post(QEvent *event) const;
    int storePass(Store &store);
    int insertEngineRankingRecord(int rankingId, int rankingKeywordId);
    int lastEngineRankingID(int rankingId, int rankingKeywordId, int engineId);
    int insertPageRecord(int engineRankingId, int rankingId, int pageNumber, const rePageResults &page);
    int lastPageID(int engineRankingId, int pageNumber);
    void insertPageTextRecord(int pageId, int rankingId, const QString &text);
    void insertPageItems(int pageId, int rankingId, const rePageItems &items);
    void insertResultSets(
        int pageId, int rankingId, int pageNumber, int rankingKeywordId, const reResultSets &sets);
    void insertResultItems(int rankingId, int pageId, int engineId, int rankingKeywordId, int setType,
        int pageNumber, const reResults &items);

    Store *_store = nullptr; // set while storeResults runs

    static bool _abort; // guarded by _abortMutex
    static QMutex _abortMutex;
    // Taken by a worker before the database lock, released after it.
    static QMutex _storeQueue;
};
