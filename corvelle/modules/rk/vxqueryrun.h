#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "vxtrovikthreadmanager.h"

class QObject;
class QSqlDatabase;

// One keyword row of a stored query, as the job builders take it from the
// Query Engines list.
struct vxRankingKeywordRow
{
    int engineId = 0;
    bool engineInactive = false; // the engine's date_inactive held a date when the list was built
    int rankingKeywordId = 0;
    QString keyword;
};

// The data side of starting a query run: storing a new query ("ranking")
// with its keywords and engines, building its jobs with the engine options,
// and starting the run's manager. GUI thread; each step takes the database
// lock itself, so the caller must not hold it.
class vxQueryRun
{
public:
    // A whole new query: batchCreateRanking, then shown (the window puts the
    // query into its chooser and list; the run's events find their rows
    // there), then startThreadManager with threadCount() workers and the
    // receiver of the run's events. Null when no query could be stored (no
    // run, nothing shown) or no manager was made; both are logged.
    static vxTrovikThreadManager *createRanking(QObject *receiver, const QString &name, int seCategoryId,
        int keywordsCategoryId, const std::function<void(int rankingId)> &shown = {});

    // Stores the query in one transaction: its rankings row, the keywords of
    // the keyword category and the engines in use of the engine category,
    // then builds one job per engine and keyword (engines by display order,
    // then keywords by display order) with the engine options applied.
    // rankingId receives the new query's id, 0 when nothing was stored (the
    // category ids name no categories, or a statement failed: rolled back).
    static vxTrovikJobs batchCreateRanking(
        const QString &name, int seCategoryId, int keywordsCategoryId, int *rankingId = nullptr);

    // Fills the option fields of every job from engine_options: the row of
    // engine 0 with built-in defaults for empty columns, then the job's own
    // engine's row, of which only non-empty columns count; the numbers end
    // clamped to their ranges (vxTrovikThread::clampOptions). Jobs with
    // matching_only get the project's domains. False when a row could not
    // be read (the jobs then hold only some of their options).
    static bool applyEngineOptions(vxTrovikJobs &jobs);

    // The value a job carries for an engine_options column (timeout,
    // page_limit, ...) that neither its engine's row nor the row of engine 0
    // sets, as text; empty for the request headers, which then come from
    // the browser profile.
    static QString defaultOption(const QString &column);

    // Adds every domain of the project (urls.name) to the job; the caller
    // holds the database lock and passes its connection.
    static void InsertProjectDomains(eoSearchEngine &job, QSqlDatabase &db);

    // Makes the manager for the jobs and starts it; null when it could not be made.
    static vxTrovikThreadManager *startThreadManager(QObject *parent, const vxTrovikJobs &jobs, int workers);

    // Jobs for ranking again, with the engine options applied: every keyword
    // row of one engine; one keyword row; a requery list, in which rows of an
    // inactive engine get no job.
    static vxTrovikJobs createEngineJobs(int rankingId, const QList<vxRankingKeywordRow> &rows);
    static vxTrovikJobs createKeywordJobs(int rankingId, const vxRankingKeywordRow &row);
    static vxTrovikJobs createRequeryJobs(int rankingId, const QList<vxRankingKeywordRow> &rows);

    // The preferences a run reads, each clamped to the range the
    // Preferences dialog allows, so that a value edited elsewhere can neither
    // leave a run without a worker nor make a child's time budget absurd:
    // workers (default 10, 1 to 25), automatic retry rounds (default 3, 0 to
    // 3) and the base of a child's time budget in seconds (default 30, 15 to
    // 480).
    static int threadCount();
    static int retryCount();
    static int killTrovikSeconds();

    // A job's time-out where no row sets one, or sets one below a second.
    static constexpr int kDefaultTimeout = 15;
    static constexpr int kThreadsMin = 1;
    static constexpr int kThreadsMax = 25;
    static constexpr int kRetryMax = 3;
    static constexpr int kKillTrovikMin = 15;
    static constexpr int kKillTrovikMax = 480;
};
