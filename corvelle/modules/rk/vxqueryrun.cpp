/*
 * Stores a new query with its keywords and engines, builds one job per engine and keyword, and
 * starts a thread manager on the list. Jobs first get their ids and keyword, either from freshly
 * inserted rows or from rows the caller hands in, and then pass through applyEngineOptions. That
 * step layers the row of engine 0, the engine's own row and a final clamp, in this order. When the
 * options cannot be read, the job list is emptied, so no search runs with half its settings.
 */
#include "vxqueryrun.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxpreferenceskeys.h"
#include "vxsqldialect.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"
#include "vxtrovikthread.h"

namespace {

// applyRow and readOptions address these columns by position, 0 to 18. A column added, removed or
// moved here needs the indexes in applyRow and the bound of 19 in readOptions changed with it.
const QString kOptionColumns = QStringLiteral(
    "SELECT timeout, send_pages, send_redirects, max_attempts, max_redirects_http, max_redirects_html, "
    "max_wait_html, page_limit, delay_min, delay_max, get_links, get_images, hdr_user_agent, hdr_accept, "
    "hdr_accept_lang, keyword_delay, block_update, log_activity, matching_only FROM engine_options WHERE "
    "engine_id = ?");

using OptionRow = QList<QVariant>;

// What the row of engine 0 stands for where a column of it is empty.
constexpr int kDefaultTimeout = vxQueryRun::kDefaultTimeout;
constexpr int kDefaultMaxAttempts = 1;
constexpr int kDefaultMaxRedirectsHttp = 5;
constexpr int kDefaultMaxRedirectsHtml = 5;
constexpr int kDefaultMaxWaitHtml = 3;
constexpr int kDefaultPageLimit = 1;

// The project's domains, read once per run start however many jobs ask.
class DomainList
{
public:
    explicit DomainList(QSqlDatabase &db) : _db(db) {}

    void addTo(eoSearchEngine &job)
    {
        // An empty but present list counts as read, so a project without domains is not queried
        // again for the next job.
        if (!_names) {
            _names.emplace();
            QSqlQuery query(_db);
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT name FROM urls"));
            checkSqlError(query, QStringLiteral("InsertProjectDomains"));
            vxSqlRows rows(query);
            while (rows.next())
                _names->append(query.value(0).toString());
            if (rows.readFailed()) {
                // The loop ends the same way at the last row and at a failed read. Only this check
                // tells them apart, and applyEngineOptions passes the result on through failed().
                checkSqlError(rows.error(), QStringLiteral("InsertProjectDomains"));
                _failed = true;
            }
        }
        for (const QString &name : *_names)
            job.eoDomains.insert(name);
    }
    // True when the domains could not all be read.
    bool failed() const { return _failed; }

private:
    QSqlDatabase &_db;
    std::optional<QStringList> _names;
    bool _failed = false;
};

bool isEmpty(const QVariant &value)
{
    // A NULL column and an empty text both count as not set, while a stored 0 becomes "0" and
    // counts as a value.
    return value.toString().isEmpty();
}

// A number too large for an int saturates rather than reading as 0, so a
// huge value ends at the top of its range, not at the bottom.
int toInt(const QVariant &value)
{
    // Reading through 64 bits lets 3000000000 arrive whole and then clamp to 2147483647. Text that
    // is no number gives 0.
    const qlonglong number = value.toString().trimmed().toLongLong();
    return int(std::clamp<qlonglong>(number, INT_MIN, INT_MAX));
}

int toFlag(const QVariant &value)
{
    // For text, QVariant::toBool takes "0", "false" and an empty string as false and other text as
    // true, so a stored "2" ends up as 1.
    return value.toBool() ? 1 : 0;
}

// One engine_options row onto a job, column by column. The row of engine 0
// (defaults) fills some empty columns with built-in values; an engine's own
// row leaves the field of an empty column as it is.
void applyRow(eoSearchEngine &job, const OptionRow &row, bool defaults, DomainList &domains)
{
    // A negative builtIn marks a column without a built-in value: when empty it leaves the field
    // alone, even in the row of engine 0. With page_limit empty for engine 0 and 3 for the engine,
    // the field becomes 1 in the first pass and 3 in the second.
    const auto number = [&](int column, int &field, int builtIn) {
        if (!isEmpty(row.at(column)))
            field = toInt(row.at(column));
        else if (defaults && builtIn >= 0)
            field = builtIn;
    };
    // A stored 0 is not empty, so an engine's own row can switch off a flag that the row of engine
    // 0 switched on.
    const auto flag = [&](int column, int &field) {
        if (!isEmpty(row.at(column)))
            field = toFlag(row.at(column));
    };
    // insert_or_assign lets the engine's header replace the one set from engine 0. An empty column
    // adds no entry and removes none.
    const auto header = [&](int column, const char *name) {
        if (!isEmpty(row.at(column)))
            job.eoHeaders.insert_or_assign(QString::fromLatin1(name), row.at(column).toString());
    };
    number(0, job._Timeout, kDefaultTimeout);
    flag(1, job._SendPages);
    flag(2, job._SendRedirects);
    number(3, job._MaxAttempts, kDefaultMaxAttempts);
    number(4, job._MaxRedirectsHttp, kDefaultMaxRedirectsHttp);
    number(5, job._MaxRedirectsHtml, kDefaultMaxRedirectsHtml);
    number(6, job._MaxWaitHtml, kDefaultMaxWaitHtml);
    number(7, job._PageLimit, kDefaultPageLimit);
    number(8, job._DelayMin, -1);
    number(9, job._DelayMax, -1);
    // get_links and get_images (10, 11) are never passed on.
    header(12, "user-agent");
    header(13, "accept");
    header(14, "accept-language");
    number(15, job._KeywordDelay, -1);
    number(16, job._BlockUpdate, -1);
    number(17, job._LogActivity, -1);
    flag(18, job._MatchingOnly);
    // The domain list is asked for only here, so a run in which no row sets matching_only never
    // reads the urls table.
    if (!isEmpty(row.at(18)) && row.at(18).toBool())
        domains.addTo(job);
}

// The engine's row; none when it has none, or when it could not be read
// (failed set).
std::optional<OptionRow> readOptions(QSqlQuery &query, int engineId, const QString &where, bool &failed)
{
    // The caller has prepared the statement once; each call only binds another engine id and runs
    // it again.
    query.bindValue(0, engineId);
    query.exec();
    checkSqlError(query, where);
    vxSqlRows rows(query);
    // A missing row and a failed read both return none. The caller's failed flag is set but never
    // cleared here, so one bad read among many engines is not lost.
    if (!rows.next()) {
        if (rows.readFailed()) {
            checkSqlError(rows.error(), where);
            failed = true;
        }
        return std::nullopt;
    }
    // The values are copied out before finish(), which gives up the result so that the same
    // prepared statement can serve the next engine.
    OptionRow row;
    for (int i = 0; i < 19; ++i)
        row.append(query.value(i));
    query.finish();
    return row;
}

// Shared by the three functions that rank again. It makes one job per row, in the order of the
// rows, and applies the options to the whole list in one call, so an engine's row is read once and
// not once per keyword. Only createRequeryJobs passes skipInactive as true.
vxTrovikJobs jobsFor(int rankingId, const QList<vxRankingKeywordRow> &rows, bool skipInactive)
{
    vxTrovikJobs jobs;
    for (const vxRankingKeywordRow &row : rows) {
        if (skipInactive && row.engineInactive)
            continue;
        eoSearchEngine job;
        job._EngineID = row.engineId;
        job._RankingID = rankingId;
        job._RankingKeywordID = row.rankingKeywordId;
        job.setKeyword(row.keyword);
        jobs.append(job);
    }
    // Searches with some options left at their defaults are no searches the
    // user set up.
    if (!vxQueryRun::applyEngineOptions(jobs)) {
        mainLog->write(
            QStringLiteral("cp"), QStringLiteral("Failed reading the engine options: no search runs"));
        jobs.clear();
    }
    return jobs;
}

QString translated(const char *text)
{
    // The texts are looked up under the context vxTaskCheckPositions, so their translations must
    // be filed under that name and not under this class.
    return QCoreApplication::translate("vxTaskCheckPositions", text);
}

} // namespace

vxTrovikThreadManager *vxQueryRun::createRanking(QObject *receiver, const QString &name, int seCategoryId,
    int keywordsCategoryId, const std::function<void(int rankingId)> &shown)
{
    int rankingId = 0;
    // Success is judged by rankingId and not by the jobs. A query can be stored and still have
    // none, for example when its engine category holds no engine in use, and a manager is then
    // started with an empty list.
    const vxTrovikJobs jobs = batchCreateRanking(name, seCategoryId, keywordsCategoryId, &rankingId);
    if (rankingId <= 0) {
        // Nothing stored: showing the newest older query as this one would mislead.
        const QString text = QStringLiteral("Failed creating ranking '%1'").arg(name);
        if (isAutoMode())
            autoLog->write(text);
        mainLog->write(QStringLiteral("cp"), text);
        return nullptr;
    }
    if (shown)
        shown(rankingId);
    vxTrovikThreadManager *manager = startThreadManager(receiver, jobs, threadCount());
    if (!manager) {
        if (isAutoMode())
            autoLog->write(translated("Failed creating Thread Manager!"));
        mainLog->write(QStringLiteral("cp"), QStringLiteral("Thread Manager failed to create, NULL pointer!"));
    }
    return manager;
}

vxTrovikJobs vxQueryRun::batchCreateRanking(
    const QString &name, int seCategoryId, int keywordsCategoryId, int *rankingId)
{
    // Cleared first, so that each early return below reports that nothing was stored. The real id
    // is handed out only after the commit.
    if (rankingId)
        *rankingId = 0;
    vxTrovikJobs jobs;
    int newRanking = 0;
    {
        // The locker lives only as long as this block. applyEngineOptions, called after it, takes
        // a locker of its own, so this one has to be gone by then.
        vxDatabaseLocker locker;
        if (!locker)
            return jobs;
        QSqlDatabase &db = *locker.database();
        QSqlQuery query(db);
        query.setForwardOnly(true);

        // Nothing joins the two tables, so a row comes back only when both ids exist. If either
        // category is missing there is no row, and the function leaves before anything is written.
        query.prepare(QStringLiteral("SELECT kc.name, sc.name FROM keywords_category kc, se_category sc WHERE "
                                     "kc.category_id=? AND sc.category_id=?"));
        query.bindValue(0, keywordsCategoryId);
        query.bindValue(1, seCategoryId);
        query.exec();
        checkSqlError(query, QStringLiteral("batchCreateRanking::1"));
        if (!query.next())
            return jobs;
        const QString keywordsCategoryName = query.value(0).toString();
        const QString seCategoryName = query.value(1).toString();
        query.finish();

        // The query with its keywords and engines stands whole or not at all.
        vxSqlTransaction transaction(db);
        if (!transaction.isActive()) {
            qWarning().noquote() << QStringLiteral("SQLError(batchCreateRanking) ") + transaction.why();
            return jobs;
        }
        // The failures after the transaction has begun leave through here. Jobs gathered so far
        // are dropped too, because their ids point at rows that the rollback removes.
        const auto fail = [&transaction, &jobs] {
            transaction.rollback();
            jobs.clear();
            return jobs;
        };

        query.prepare(QStringLiteral("INSERT INTO rankings (name, started, keywords_category_id, "
                                     "keywords_category_name, se_category_id, se_category_name) VALUES (?, ?, ?, "
                                     "?, ?, ?)"));
        // A null QString would be bound as SQL NULL, so a query without a name gets a text that is
        // not null.
        query.bindValue(0, name.isNull() ? QString(QLatin1String("")) : name);
        query.bindValue(1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        query.bindValue(2, keywordsCategoryId);
        query.bindValue(3, keywordsCategoryName);
        query.bindValue(4, seCategoryId);
        query.bindValue(5, seCategoryName);
        if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::2")))
            return fail();

        // The highest id is taken as that of the row just inserted. This counts on ids that rise
        // with each insert and on no other insert coming in between.
        if (!transaction.exec(query, QStringLiteral("SELECT MAX(ranking_id) FROM rankings"))
            || !checkSqlError(query, QStringLiteral("batchCreateRanking::3")) || !query.next())
            return fail();
        newRanking = query.value(0).toInt();
        query.finish();

        // Read, then inserted with bound values, in display order.
        QList<QPair<QVariant, QVariant>> rows;
        query.prepare(QStringLiteral("SELECT k.name, kl.display_order FROM keywords_link kl, keywords k WHERE "
                                     "kl.category_id=? AND k.keyword_id=kl.keyword_id ORDER BY kl.display_order, "
                                     "kl.link_id"));
        query.bindValue(0, keywordsCategoryId);
        if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::4")))
            return fail();
        {
            // A query of some of the keywords is no query of the category.
            vxSqlRows read(query);
            // The rows are collected before anything is inserted because the same query object is
            // prepared again for the INSERT, which discards the result it was reading.
            while (read.next())
                rows.append({ query.value(0), query.value(1) });
            if (!checkSqlError(read.error(), QStringLiteral("batchCreateRanking::4")))
                return fail();
        }
        query.prepare(
            QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (?, ?, ?)"));
        for (const auto &[keyword, order] : std::as_const(rows)) {
            query.bindValue(0, newRanking);
            query.bindValue(1, keyword.toString());
            query.bindValue(2, order.toInt());
            if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::4")))
                return fail();
        }

        // An engine in use has an empty date_inactive, the zero date on MySQL.
        const bool mySql = vxSqlIsNative(db, vxSqlDialect::MySql);
        const QString inUse = mySql ? QStringLiteral("0000-00-00") : QString(QLatin1String(""));
        rows.clear();
        query.prepare(QStringLiteral("SELECT se.engine_id, sl.display_order FROM se_link sl, se WHERE "
                                     "sl.category_id=? AND se.engine_id=sl.engine_id AND se.date_inactive=? "
                                     "ORDER BY sl.display_order, sl.link_id"));
        query.bindValue(0, seCategoryId);
        query.bindValue(1, inUse);
        if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::5")))
            return fail();
        {
            vxSqlRows read(query);
            while (read.next())
                rows.append({ query.value(0), query.value(1) });
            if (!checkSqlError(read.error(), QStringLiteral("batchCreateRanking::5")))
                return fail();
        }
        query.prepare(
            QStringLiteral("INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (?, ?, ?)"));
        for (const auto &[engine, order] : std::as_const(rows)) {
            query.bindValue(0, newRanking);
            query.bindValue(1, engine.toInt());
            query.bindValue(2, order.toInt());
            if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::5")))
                return fail();
        }

        // The jobs are read back from the stored rows because a ranking_keyword_id exists only
        // once its row is inserted. No condition ties engines to keywords, so every pair gives a
        // row: 3 engines and 4 keywords make 12 jobs. The ids in the ORDER BY settle equal display
        // orders.
        query.prepare(QStringLiteral(
            "SELECT e.engine_id, k.ranking_keyword_id, k.keyword, se.engine_type FROM se, ranking_engines e, "
            "ranking_keywords k WHERE e.ranking_id=? AND k.ranking_id=? AND e.engine_id = se.engine_id ORDER BY "
            "e.display_order, e.engine_id, k.display_order, k.ranking_keyword_id"));
        query.bindValue(0, newRanking);
        query.bindValue(1, newRanking);
        if (!transaction.exec(query) || !checkSqlError(query, QStringLiteral("batchCreateRanking::6")))
            return fail();
        vxSqlRows read(query);
        while (read.next()) {
            eoSearchEngine job;
            job._EngineID = query.value(0).toInt();
            job._RankingKeywordID = query.value(1).toInt();
            job.setKeyword(query.value(2).toString());
            job._RankingID = newRanking;
            jobs.append(job);
        }
        if (!checkSqlError(read.error(), QStringLiteral("batchCreateRanking::6")))
            return fail();
        query.finish();

        if (!transaction.commit()) {
            qWarning().noquote() << QStringLiteral("SQLError(batchCreateRanking) ") + transaction.why();
            return fail();
        }
    }
    if (rankingId)
        *rankingId = newRanking;
    // The query is already committed at this point. A failure here empties the jobs but leaves the
    // query stored and its id reported, so createRanking still shows it.
    if (!applyEngineOptions(jobs)) {
        mainLog->write(
            QStringLiteral("cp"), QStringLiteral("Failed reading the engine options: no search runs"));
        jobs.clear();
    }
    return jobs;
}

bool vxQueryRun::applyEngineOptions(vxTrovikJobs &jobs)
{
    vxDatabaseLocker locker;
    if (!locker)
        return true;
    QSqlDatabase &db = *locker.database();
    DomainList domains(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(kOptionColumns);

    bool failed = false;
    // This row goes onto all jobs before any engine's own row, because the later one wins column
    // by column: a timeout of 20 here and 40 in the engine's row leave 40.
    if (const std::optional<OptionRow> all
        = readOptions(query, 0, QStringLiteral("batchCreateRanking::6"), failed)) {
        for (eoSearchEngine &job : jobs)
            applyRow(job, *all, true, domains);
    }
    // An engine's row is read once, however many of its keywords there are.
    std::map<int, std::optional<OptionRow>> engines;
    for (eoSearchEngine &job : jobs) {
        // The map also remembers an engine that has no row, as an empty optional, so that engine
        // is not looked up again for its next keyword.
        auto found = engines.find(job._EngineID);
        if (found == engines.end())
            found
                = engines
                      .emplace(job._EngineID,
                          readOptions(query, job._EngineID, QStringLiteral("batchCreateRanking::7"), failed))
                      .first;
        if (found->second)
            applyRow(job, *found->second, false, domains);
    }
    // Clamping comes last, on the merged values. Done between the two passes, it would leave
    // whatever the engine's own row sets unchecked.
    for (eoSearchEngine &job : jobs)
        vxTrovikThread::clampOptions(job);
    // Unread domains count as a failure as well, since a job with matching_only would otherwise
    // run with only part of its list.
    return !failed && !domains.failed();
}

void vxQueryRun::InsertProjectDomains(eoSearchEngine &job, QSqlDatabase &db)
{
    // The DomainList lasts for this one call, so each call reads the table again, unlike the
    // shared one in applyEngineOptions.
    DomainList(db).addTo(job);
}

vxTrovikThreadManager *vxQueryRun::startThreadManager(QObject *parent, const vxTrovikJobs &jobs, int workers)
{
    auto *manager = new vxTrovikThreadManager(parent, workers, jobs);
    // The manager is already running when it is returned, so anything its events rely on has to be
    // in place before this call. createRanking calls shown first for this reason.
    manager->start();
    return manager;
}

vxTrovikJobs vxQueryRun::createEngineJobs(int rankingId, const QList<vxRankingKeywordRow> &rows)
{
    return jobsFor(rankingId, rows, false);
}

vxTrovikJobs vxQueryRun::createKeywordJobs(int rankingId, const vxRankingKeywordRow &row)
{
    return jobsFor(rankingId, { row }, false);
}

vxTrovikJobs vxQueryRun::createRequeryJobs(int rankingId, const QList<vxRankingKeywordRow> &rows)
{
    return jobsFor(rankingId, rows, true);
}

QString vxQueryRun::defaultOption(const QString &column)
{
    // These entries mirror the built-in values that applyRow passes to number(). A column given a
    // built-in value there needs an entry here too, or this function would answer 0 for it.
    static const QHash<QString, int> defaults = {
        { QStringLiteral("timeout"), kDefaultTimeout },
        { QStringLiteral("max_attempts"), kDefaultMaxAttempts },
        { QStringLiteral("max_redirects_http"), kDefaultMaxRedirectsHttp },
        { QStringLiteral("max_redirects_html"), kDefaultMaxRedirectsHtml },
        { QStringLiteral("max_wait_html"), kDefaultMaxWaitHtml },
        { QStringLiteral("page_limit"), kDefaultPageLimit },
    };
    // Tested before the lookup, which would answer "0" for a header column.
    if (column.startsWith(QLatin1String("hdr_")))
        return QString();
    // Every other option a job leaves at 0.
    return QString::number(defaults.value(column, 0));
}

int vxQueryRun::threadCount()
{
    // A stored 0 gives 1 worker and a stored 40 gives 25.
    return std::clamp(vxPrefKeys::threads.value(), kThreadsMin, kThreadsMax);
}

int vxQueryRun::retryCount()
{
    // Unlike the other two limits, this range starts at 0, so a run may have no automatic retry at
    // all; a stored 10 gives 3.
    return std::clamp(vxPrefKeys::retry.value(), 0, kRetryMax);
}

int vxQueryRun::killTrovikSeconds()
{
    return std::clamp(vxPrefKeys::killTrovik.value(), kKillTrovikMin, kKillTrovikMax);
}
