/*
 * Builds a SQLite project full of invented rankings. genProject opens a new project in the
 * target's folder, lets fill insert the rows in one transaction, closes it and moves the file to
 * its final name. The rows go through one tBatch per table, which collects them and writes many at
 * a time. Ids come from counters and not from the database, and all random choices from one
 * generator used in a fixed order, so adding or moving a draw changes the project that a seed
 * gives.
 */
#include "genproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include "trkproject.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"

namespace {

// A small linear congruential generator: the same seed, the same project.
class tRandom
{
public:
    // The multiplication spreads neighbouring seeds apart. Unsigned arithmetic wraps modulo 2^32,
    // here and in next, and the generator relies on that.
    explicit tRandom(quint32 seed)
        : _state(seed * 2654435761u + 1)
    { }
    quint32 next()
    {
        _state = _state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest 8 are
        // dropped. The result lies between 0 and 16,777,215.
        return (_state >> 8) & 0xffffff;
    }
    // True with the given chance in percent.
    bool chance(int percent) { return next() % 100 < quint32(percent); }

private:
    quint32 _state;
};

// Multi-row inserts with bound values, a few hundred rows per statement.
class tBatch
{
public:
    // The row limit depends on the width of the table: 11 columns give 400 / 11 = 36, times 4 =
    // 144 rows, and 4 columns give 400. That keeps a statement of up to 400 columns at 1,600 bound
    // values or fewer.
    tBatch(QSqlDatabase &db, const QString &table, const QStringList &columns)
        : _query(db)
        , _table(table)
        , _columns(columns)
        , _rows(std::max(1, 400 / int(columns.size()) * 4))
    { }
    // The row must have one value for each column, in their order, because rows are told apart
    // only by counting values. False means that a full batch could not be written, which concerns
    // earlier rows too.
    bool add(const QVariantList &row)
    {
        _values << row;
        return _values.size() / _columns.size() < _rows || flush();
    }
    // Must be called once more after the last add, or the rows of an unfilled batch are lost. With
    // nothing collected it succeeds without a statement.
    bool flush()
    {
        const int count = int(_values.size() / _columns.size());
        if (count == 0)
            return true;
        const QString one = QLatin1Char('(')
            + QStringList(int(_columns.size()), QStringLiteral("?")).join(QLatin1Char(','))
            + QLatin1Char(')');
        const QString sql
            = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(_table, _columns.join(QLatin1Char(',')))
            + QStringList(count, one).join(QLatin1Char(','));
        // The SQL text depends only on the number of rows, so full batches share one prepared
        // statement and just a smaller last one needs another.
        if (_prepared != count) {
            if (!_query.prepare(sql))
                return fail();
            _prepared = count;
        }
        for (int i = 0; i < _values.size(); ++i)
            _query.bindValue(i, _values.at(i));
        _values.clear();
        return _query.exec() || fail();
    }
    // Empty until a statement fails, which lets fill join the texts of several batches without
    // asking which one failed.
    QString error;

private:
    bool fail()
    {
        error = _table + QStringLiteral(": ") + _query.lastError().text();
        return false;
    }

    QSqlQuery _query;
    QString _table;
    QStringList _columns;
    int _rows;
    // Matches no row count, so the first flush prepares its statement.
    int _prepared = -1;
    QVariantList _values;
};

// Leaves the transaction to the caller. On failure the comma expressions set error first and then
// return false, with part of the rows already inserted.
bool fill(QSqlDatabase &db, const tGenTier &tier, quint32 seed, QString *error)
{
    tRandom random(seed);
    tBatch se(db, QStringLiteral("se"),
        { "engine_id", "engine_type", "engine_set", "short_name", "name", "locale", "no_delete",
            "date_inactive", "date_created" });
    tBatch seLink(
        db, QStringLiteral("se_link"), { "engine_id", "category_id", "display_order", "date_created" });
    for (int e = 1; e <= tier.engines; ++e) {
        const QString name = QStringLiteral("Engine %1").arg(e, 2, 10, QLatin1Char('0'));
        if (!se.add({ e, 0, "natural", name, name, "en_US", 1, "", "2024-01-01" })
            || !seLink.add({ e, 1, e, "2024-01-01" }))
            return *error = se.error + seLink.error, false;
    }
    tBatch keywords(db, QStringLiteral("keywords"), { "keyword_id", "name", "date_created" });
    tBatch keywordLinks(db, QStringLiteral("keywords_link"),
        { "keyword_id", "category_id", "display_order", "date_created" });
    for (int k = 1; k <= tier.keywords; ++k) {
        if (!keywords.add({ k, QStringLiteral("keyword %1").arg(k, 4, 10, QLatin1Char('0')), "2024-01-01" })
            || !keywordLinks.add({ k, 1, k, "2024-01-01" }))
            return *error = keywords.error + keywordLinks.error, false;
    }
    // Writes out the engines and keywords before the rankings that refer to their ids.
    if (!se.flush() || !seLink.flush() || !keywords.flush() || !keywordLinks.flush())
        return *error = se.error + seLink.error + keywords.error + keywordLinks.error, false;

    tBatch rankings(db, QStringLiteral("rankings"),
        { "ranking_id", "name", "started", "keywords_category_id", "se_category_id", "imported_from" });
    tBatch rankingKeywords(db, QStringLiteral("ranking_keywords"),
        { "ranking_keyword_id", "ranking_id", "keyword", "display_order" });
    tBatch rankingEngines(
        db, QStringLiteral("ranking_engines"), { "ranking_id", "engine_id", "display_order" });
    tBatch engineRankings(db, QStringLiteral("engine_rankings"),
        { "engine_ranking_id", "ranking_id", "ranking_keyword_id", "engine_id", "locale", "started",
            "total_pages", "total_natural" });
    tBatch pages(db, QStringLiteral("pages"), { "page_id", "engine_ranking_id", "ranking_id", "page_num" });
    tBatch pageItems(db, QStringLiteral("page_items"), { "page_id", "ranking_id", "item_name", "item_text" });
    tBatch items(db, QStringLiteral("result_items"),
        { "ranking_id", "page_id", "engine_id", "ranking_keyword_id", "set_type", "item_rank", "item_page",
            "item_position", "item_url", "item_title", "item_host" });
    const int perPage = 10;
    // Rounds up: 50 results take 5 pages, 51 would take 6.
    const int pagesPerJob = (tier.results + perPage - 1) / perPage;
    // These three run on through all rankings and are not reset, so each id is used once in its
    // table.
    qint64 rankingKeywordId = 0;
    qint64 engineRankingId = 0;
    qint64 pageId = 0;
    for (int r = 1; r <= tier.rankings; ++r) {
        // The ranking number serves as the month, so a tier can have at most 12 rankings with
        // valid dates.
        const QString started = QStringLiteral("2024-%1-01T09:00:00").arg(r, 2, 10, QLatin1Char('0'));
        if (!rankings.add({ r, QStringLiteral("Ranking %1").arg(r), started, 1, 1, 0 }))
            return *error = rankings.error, false;
        for (int e = 1; e <= tier.engines; ++e)
            if (!rankingEngines.add({ r, e, e }))
                return *error = rankingEngines.error, false;
        for (int k = 1; k <= tier.keywords; ++k) {
            ++rankingKeywordId;
            const QString keyword = QStringLiteral("keyword %1").arg(k, 4, 10, QLatin1Char('0'));
            if (!rankingKeywords.add({ rankingKeywordId, r, keyword, k }))
                return *error = rankingKeywords.error, false;
            for (int e = 1; e <= tier.engines; ++e) {
                ++engineRankingId;
                if (!engineRankings.add({ engineRankingId, r, rankingKeywordId, e, "en_US", started,
                        pagesPerJob, tier.results }))
                    return *error = engineRankings.error, false;
                // Kept before pageId moves on, so that the results below can work out the id of
                // their page.
                const qint64 firstPage = pageId + 1;
                for (int p = 1; p <= pagesPerJob; ++p) {
                    ++pageId;
                    if (!pages.add({ pageId, engineRankingId, r, p }))
                        return *error = pages.error, false;
                    for (int attribute = 0; attribute < 4; ++attribute)
                        if (!pageItems.add(
                                { pageId, r, attribute, QStringLiteral("attribute %1").arg(attribute) }))
                            return *error = pageItems.error, false;
                }
                // Both ranks start again for each keyword and engine and count separately: if only
                // the third result is sponsored, it gets rank 1 and the fourth gets natural rank
                // 3.
                int naturalRank = 0;
                int sponsoredRank = 0;
                for (int n = 1; n <= tier.results; ++n) {
                    const bool sponsored = random.chance(10);
                    // The type is drawn only for sponsored items, so the number of draws differs
                    // from item to item.
                    const int setType = sponsored ? 2 + int(random.next() % 4) : 0;
                    const int rank = sponsored ? ++sponsoredRank : ++naturalRank;
                    const QString host = random.chance(5)
                        ? QStringLiteral("example.com")
                        : QStringLiteral("site%1.com").arg(random.next() % 500, 3, 10, QLatin1Char('0'));
                    // Result 23 is on page 22 / 10 + 1 = 3, at position 22 % 10 + 1 = 3.
                    const int page = (n - 1) / perPage + 1;
                    if (!items.add({ r, firstPage + page - 1, e, rankingKeywordId, setType, rank, page,
                            (n - 1) % perPage + 1,
                            QStringLiteral("http://%1/%2/%3.html").arg(host).arg(k).arg(n),
                            QStringLiteral("%1 result %2").arg(keyword).arg(n), host }))
                        return *error = items.error, false;
                }
            }
        }
    }
    // Writes the rows left in the unfilled batches.
    for (tBatch *batch :
        { &rankings, &rankingKeywords, &rankingEngines, &engineRankings, &pages, &pageItems, &items })
        if (!batch->flush())
            return *error = batch->error, false;
    return true;
}

} // namespace

// Starts from the sizes of S, the defaults of tGenTier; M and L differ only in their keywords. The
// given name is kept even if it is unknown.
tGenTier genTier(char name)
{
    tGenTier tier;
    tier.name = name;
    if (name == 'M' || name == 'L') {
        tier.keywords = name == 'L' ? 3000 : 1000;
        tier.engines = 10;
        tier.results = 100;
        tier.rankings = 3;
    }
    return tier;
}

bool genProject(const tGenTier &tier, quint32 seed, const QString &path, QString *error)
{
    // The project is made in the folder of the target, so the final rename stays within one folder
    // and copies no data.
    const QString folder = QFileInfo(path).absolutePath();
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), folder)) {
        *error = project.error();
        return false;
    }
    bool ok = false;
    {
        // The block ends the query and the locker before the project is closed below.
        vxDatabaseLocker locker;
        QSqlDatabase &db = *locker.database();
        QSqlQuery pragma(db);
        // Saves the disk work of a journal and of syncing. Both are set before the transaction, as
        // SQLite does not change the synchronous setting inside one.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        db.transaction();
        ok = fill(db, tier, seed, error);
        ok = ok && db.commit();
        if (!ok)
            db.rollback();
    }
    // Read while the project is still open, as the file name is needed after close.
    const QString made = currentProject.database();
    project.close();
    if (!ok) {
        QFile::remove(made);
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to go first. By now the new project is
    // complete and closed.
    QFile::remove(path);
    if (!QFile::rename(made, path)) {
        QFile::remove(made);
        *error = QStringLiteral("cannot move the project to ") + path;
        return false;
    }
    return true;
}
