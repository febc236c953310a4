/*
 * Reduces the rankings stored by a query run to answer entries. extractServiceAnswers() fills a
 * temporary table with one placeholder row per engine and keyword, adds rows for results whose
 * title matches, and keeps the best rank of each pair. extractTitleSearch() instead lists the
 * ranks found for the title keyword, grouped by engine. Both gather their entries in a local list
 * and append them to the shared answer only after the last row was read. The title keyword's id
 * links the two: the first leaves it out, the second reads nothing else.
 */
#include "vxserviceanswers.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "aanswer.h"
#include "aautooptions.h"
#include "rrequest.h"
#include "vxdatabaselocker.h"
#include "vxnotify.h"
#include "vxservicekeys.h"
#include "vxsqlrows.h"

namespace {

// Call this before the query object runs another statement, since lastError() describes the latest
// one only.
void warnSql(const char *text, const QSqlQuery &query)
{
    qWarning().noquote() << QStringLiteral("%1 \"%2\"").arg(QLatin1String(text), query.lastError().text());
}

// Stored date-times are ISO text already; anything else is passed on as read.
QString isoDateTime(const QVariant &value)
{
    // The fixed pattern drops fractions of a second, so parsed times go out in whole seconds.
    const QDateTime dateTime = QDateTime::fromString(value.toString(), Qt::ISODate);
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : value.toString();
}

// total_engine is text in the schema; an empty one counts as 0.
qint64 number(const QVariant &value)
{
    // toLongLong() gives 0 when the text is not a plain whole number, so unreadable totals count
    // as no results too.
    return value.toString().trimmed().toLongLong();
}

} // namespace

vxServiceAnswers::vxServiceAnswers(const rRequest &request, aAnswer &answer)
    : _request(request)
    , _answer(answer)
{ }

// "O'Neil wins" becomes "O''Neil wins", with outer double quotes when quoted is set. The
// statements here bind the raw title instead; a bound value with doubled quotes would not match
// the stored text.
QString vxServiceAnswers::serviceTitle(const rRequest &request, bool quoted)
{
    QString title = request.rPressRelease.rDocument._Title;
    title.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted ? QLatin1Char('"') + title + QLatin1Char('"') : title;
}

// "50%_a" becomes "50\%\_a%": the two wildcards turn into plain characters and only the final "%"
// stays open. An empty prefix gives "%", which matches any text, so callers have to rule that out
// first.
QString vxServiceAnswers::likePrefix(const QString &prefix)
{
    QString pattern;
    pattern.reserve(prefix.size() + 1);
    for (const QChar c : prefix) {
        // The backslash is escaped as well, because it would otherwise act on the character after
        // it.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

// Pass 0 as titleKeywordId when there was no title search; no keyword is then left out. The
// temporary table stays on the connection afterwards, so a second call on the same project would
// fail at its creation.
int vxServiceAnswers::extractServiceAnswers(int titleKeywordId)
{
    qDebug("extractServiceAnswers(title_keyword_id=%d)", titleKeywordId);
    vxDatabaseLocker locker;
    // Without an open database the result is 2, the same code as for a failed temporary table.
    if (!locker)
        return 2;
    // Declared after the locker, so it is destroyed first and the statement ends while the lock is
    // still held.
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    // The title is bound as it was written: the doubled quotes of the
    // plain form only matter where it is pasted into SQL text.
    const QString title = _request.rPressRelease.rDocument._Title;
    qDebug().noquote()
        << QStringLiteral("extractServiceAnswer() : title = \"%1\"").arg(serviceTitle(_request, false));

    if (!query.exec(
            QStringLiteral("CREATE TEMP TABLE pr (engine_id INTEGER, keyword VARCHAR(255), date_begin "
                           "DATETIME,  total_natural INTEGER, total_results INTEGER, rank INTEGER, html "
                           "MEDIUMTEXT, item_agency VARCHAR(32), item_age VARCHAR(128) )"))) {
        warnSql("extractServiceAnswers() failed creating 'pr' temp table :", query);
        return 2;
    }

    // Rank 9999 stands for "title not found". It guarantees a row for each stored engine and
    // keyword pair, and loses to any smaller real rank in the final query.
    QString defaults = QStringLiteral("INSERT INTO pr SELECT er.engine_id, rk.keyword, er.started, "
                                      "er.total_natural, er.total_engine, 9999, '', "
                                      "'', '' FROM engine_rankings er, ranking_keywords rk WHERE "
                                      "er.ranking_keyword_id=rk.ranking_keyword_id ");
    if (titleKeywordId != 0)
        defaults += QStringLiteral("AND rk.ranking_keyword_id <> ") + QString::number(titleKeywordId);
    if (!query.exec(defaults)) {
        warnSql("extractServiceAnswers() failed inserting default entries :", query);
        return 3;
    }

    // A job that failed stored no engine ranking; its entry still belongs in
    // the answer, as one without results (error code 1).
    QString failed = QStringLiteral(
        "INSERT INTO pr SELECT e.engine_id, k.keyword, r.started, 0, 0, 9999, '', '', '' "
        "FROM ranking_engines e, ranking_keywords k, rankings r "
        "WHERE e.ranking_id=k.ranking_id AND r.ranking_id=e.ranking_id AND NOT EXISTS (SELECT 1 FROM "
        "engine_rankings er WHERE er.engine_id=e.engine_id AND er.ranking_keyword_id=k.ranking_keyword_id) ");
    if (titleKeywordId != 0)
        failed += QStringLiteral("AND k.ranking_keyword_id <> ") + QString::number(titleKeywordId);
    // These rows carry 0 for both totals, which is what later gives them error code 1. NOT EXISTS
    // keeps them apart from the default rows, so a pair gets one placeholder and not two.
    if (!query.exec(failed)) {
        warnSql("extractServiceAnswers() failed inserting default entries :", query);
        return 3;
    }

    // The title is a bound LIKE prefix with its own wildcards escaped: a
    // request's "%" or "_" must not widen what counts as the press release.
    // An empty title is no press release to look for: it would match the
    // first result of every list.
    if (!title.isEmpty()) {
        // The subquery finds the smallest matching rank per engine and keyword, and the outer
        // query fetches that result's page text, source and date. The "~" keeps joined keys
        // distinct: engine 1 with keyword 23 and engine 12 with keyword 3 would both read "123"
        // without it. A result that has no page_text row produces nothing here, so its pair keeps
        // the 9999 placeholder.
        QString found = QStringLiteral(
            "INSERT INTO pr SELECT er.engine_id, rk.keyword, er.started, er.total_natural, er.total_engine, "
            "ri.item_rank, pt.page_text, ri.item_source, ri.item_date "
            "FROM page_text pt, result_items ri LEFT JOIN engine_rankings er ON (ri.engine_id=er.engine_id "
            "AND ri.ranking_keyword_id=er.ranking_keyword_id), ranking_keywords rk "
            "WHERE er.ranking_keyword_id=rk.ranking_keyword_id and pt.page_id=ri.page_id and ri.set_type='0' "
            "and (ri.engine_id || '~' || ri.ranking_keyword_id || '~' || ri.item_rank) in ( select "
            "engine_id || '~' || ranking_keyword_id || '~' || min(item_rank) from result_items "
            "where item_title like ? ESCAPE '\\' ");
        // This condition lands inside the subquery, where rk is the outer query's table. It has to
        // be added before the GROUP BY that closes the subquery.
        if (titleKeywordId != 0)
            found += QStringLiteral("AND rk.ranking_keyword_id <> ") + QString::number(titleKeywordId)
                + QLatin1Char(' ');
        found += QStringLiteral(" group by engine_id, ranking_keyword_id) ");
        query.prepare(found);
        query.addBindValue(likePrefix(title));
        if (!query.exec()) {
            warnSql("extractServiceAnswers() failed inserting engine/keywords with values :", query);
            return 4;
        }
    }

    // For engine 5 and one keyword with rows ranked 9999 and 4, min(rank) is 4 and the placeholder
    // drops out. If only the 9999 row exists, it is the one that stays.
    if (!query.exec(QStringLiteral(
            "SELECT engine_id, keyword, date_begin, total_natural, total_results, rank, html, item_agency, "
            "item_age FROM pr WHERE (engine_id || '~' || keyword || '~' || rank) in (select engine_id || '~' "
            "|| "
            "keyword || '~' || min(rank) from pr group by engine_id, keyword) ORDER BY engine_id, "
            "keyword"))) {
        warnSql("extractServiceAnsers() failed main query to eliminate duplicates :", query);
        return 5;
    }

    bool noticeSent = false;
    aResults entries;
    vxSqlRows rows(query);
    while (rows.next()) {
        aResult entry;
        entry._Engine = query.value(0).toInt();
        entry._Keyword = query.value(1).toString();
        // Both totals must be 0 for an error. An engine that reports 1200 results but has no
        // natural ones stored is still a valid answer.
        if (number(query.value(3)) == 0 && number(query.value(4)) == 0) {
            entry._ErrorCode = 1;
            if (!noticeSent) {
                // The notice is requested while rows are still being read, so a call that ends
                // with 6 may already have sent it.
                sendServiceNotice(entry._Engine, entry._Keyword);
                noticeSent = true;
            }
        }
        const int rank = query.value(5).toInt();
        // The placeholder rank is internal; in the answer 0 means that the press release was not
        // found.
        entry._PageRank = rank == 9999 ? 0 : rank;
        entry._DateTime = isoDateTime(query.value(2));
        entry._Results = QString::number(number(query.value(4)));
        entry._Agency = query.value(7).toString();
        entry._Age = query.value(8).toString();
        // Page text goes out only when the request asks for it and a position was found;
        // placeholder rows have none to give.
        if (entry._PageRank != 0 && _request.rPressRelease._IncludeHTML != 0)
            entry._HTML = QStringLiteral("<![CDATA[") + query.value(6).toString() + QStringLiteral("]]>");
        // All values at once: a "%1" in a keyword is text, not a place.
        qDebug().noquote() << QStringLiteral(
            "en: %1, kw: %2, err: %3, dt: %4, rs: %5, pr: %6, a: %7, age: %8")
                                  .arg(QString::number(entry._Engine), entry._Keyword,
                                      QString::number(entry._ErrorCode), entry._DateTime, entry._Results,
                                      QString::number(entry._PageRank), entry._Agency, entry._Age);
        entries.push_back(entry);
    }
    // The entries before a failed read are not every engine and keyword: the
    // answer would say nothing of the others.
    if (rows.readFailed()) {
        warnSql("extractServiceAnswers() failed reading the main query :", query);
        return 6;
    }
    query.finish();
    // From here on nothing can fail, so the answer receives either the whole list or, after an
    // early return above, none of it.
    for (aResult &entry : entries)
        _answer.aPressRelease.aResults.push_back(entry);
    return 0;
}

// Walks the rows once and starts a new result whenever the engine id changes. Ranks for engines 3,
// 3 and 7 thus give two results, with two positions and one. When the keyword has no rows, nothing
// is appended and the call still returns 0. A missing database returns 1, like a failed query.
int vxServiceAnswers::extractTitleSearch(int titleKeywordId)
{
    qDebug("extractTitleSearch(title_keyword_id=%d)", titleKeywordId);
    vxDatabaseLocker locker;
    if (!locker)
        return 1;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    // The grouping below relies on this sort order: unsorted rows would split one engine over
    // several results.
    if (!query.exec(
            QStringLiteral("SELECT ri.engine_id, er.started, er.total_engine, er.total_natural, "
                           "ri.item_rank, ri.item_date, ri.item_source FROM result_items ri, "
                           "engine_rankings er WHERE ri.ranking_keyword_id=er.ranking_keyword_id AND "
                           "ri.engine_id=er.engine_id AND ri.ranking_keyword_id=%1 ORDER BY ri.engine_id "
                           "ASC, ri.item_rank ASC")
                .arg(titleKeywordId))) {
        qDebug().noquote() << QStringLiteral(
            "extractTitleSearch() no matching records or failed query : \"%1\"")
                                  .arg(query.lastError().text());
        return 1;
    }
    // Points into results, so it is set again after each push_back, which may move the elements.
    aTitleSearchResult *current = nullptr;
    int currentEngine = 0;
    aTitleSearchResults results;
    vxSqlRows rows(query);
    while (rows.next()) {
        const int engine = query.value(0).toInt();
        // The null test makes the first row open a result whatever its engine id is. Totals and
        // time come from an engine's first row; later rows add positions only.
        if (!current || engine != currentEngine) {
            currentEngine = engine;
            aTitleSearchResult entry;
            entry._Engine = engine;
            entry._ErrorCode = number(query.value(2)) == 0 && number(query.value(3)) == 0 ? 1 : 0;
            entry._DateTime = isoDateTime(query.value(1));
            entry._Results = QString::number(number(query.value(3)));
            results.push_back(entry);
            current = &results.back();
        }
        aSERP serp;
        serp._PageRank = query.value(4).toInt();
        serp._Age = query.value(5).toString();
        serp._Agency = query.value(6).toString();
        current->aSERPS.push_back(serp);
    }
    // Some of the ranks are no title search answer.
    if (rows.readFailed()) {
        warnSql("extractTitleSearch() failed reading the ranks :", query);
        return 2;
    }
    for (aTitleSearchResult &entry : results)
        _answer.aPressRelease.aTitleSearchResults.push_back(entry);
    return 0;
}

// The outcome of the mail is dropped on purpose: a notice that cannot be sent does not change the
// code the extraction returns.
void vxServiceAnswers::sendServiceNotice(int engineId, const QString &keyword) const
{
    const QString to = vxServiceKeys::noticeTo.value();
    if (to.isEmpty()) {
        qDebug("The service notice has no recipients and is not sent.");
        return;
    }
    aOption notice;
    notice.aParams.emplace(QStringLiteral("from"), vxServiceKeys::noticeFrom.value());
    notice.aParams.emplace(QStringLiteral("to"), to);
    notice.aParams.emplace(QStringLiteral("subject"),
        QStringLiteral("FormMainWindow::vxMainWindow::extractServiceAnswers() failed."));
    notice.aParams.emplace(QStringLiteral("message"),
        QStringLiteral("en: %1, kw: %2, job: %3").arg(QString::number(engineId), keyword, _request._GUID));
    (void)notifyByEmail(notice);
}
