// The standard report's size estimate: the counts of the rankings, keywords,
// engines and result items it covers, multiplied.

#include "vxrankingstandardreport.h"

#include <limits>

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include "vxdatabaselocker.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"

// Builds the COUNT statements for the rankings, keywords, engines and result items a report
// definition covers, runs each through runCount, and multiplies the results. The statement
// builders only assemble text from the definition's conditions; the database is touched in
// runCount, which takes the lock anew for each count. A count that can't be had comes back as 0
// and makes the whole product 0. estimatedRecordCount ties it together, and products too large for
// 64 bits stop at the largest qint64.
Q_LOGGING_CATEGORY(lcReportEstimate, "corvelle.report.estimate", QtWarningMsg)

namespace {

// Counts aren't negative, so an overflow can only be upwards and the largest value stands for "too
// many". A zero factor still gives 0, even against a value that was already capped.
qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return std::numeric_limits<qint64>::max();
    return result;
}

// head selects from one ranking table under alias; own is the condition on
// that table, ranking the one on rankings r; either may be empty.
QString perRankingStatement(
    const QString &head, const QString &alias, const QString &own, const QString &ranking)
{
    // Starts with "AND " so that it can follow the own condition; where there is none, mid(4) cuts
    // those four characters and the join opens the WHERE clause itself.
    const QString join = QStringLiteral("AND %1.ranking_id=r.ranking_id AND ").arg(alias);
    QString text = head;
    if (!own.isEmpty()) {
        // rankings r is listed only when a condition on it follows. With own "A" and ranking "B"
        // under alias rk the text ends ", rankings r WHERE A AND rk.ranking_id=r.ranking_id AND
        // B"; with "A" alone it ends " WHERE A ". With both empty, head is returned unchanged.
        text += ranking.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", rankings r ");
        text += QStringLiteral("WHERE ") + own + QLatin1Char(' ');
        if (!ranking.isEmpty())
            text += join + ranking;
    } else if (!ranking.isEmpty()) {
        text += QStringLiteral(", rankings r WHERE ") + join.mid(4) + ranking;
    }
    return text;
}

} // namespace

QString vxRankingStandardReport::countStatement(const QString &statement) const
{
    if (dialect() == vxReportSql::Dialect::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(statement);
    // MySQL, for one, refuses a subselect in FROM that has no name, so dialects other than SQLite
    // get one; nothing refers to it.
    return QStringLiteral("SELECT COUNT(*) FROM (%1) AS PassTwoCount").arg(statement);
}

QString vxRankingStandardReport::rankingCountStatement() const
{
    const QString c = rankingCondition(QStringLiteral("r"));
    return QStringLiteral("SELECT COUNT(*) FROM ")
        + (c.isEmpty() ? QStringLiteral("rankings r ") : QStringLiteral("rankings r WHERE ") + c);
}

QString vxRankingStandardReport::keywordsStatement() const
{
    // DISTINCT works on what binaryText makes of the column, not on the bare column, so that
    // expression decides which keywords count as the same.
    return perRankingStatement(QStringLiteral("SELECT DISTINCT ")
            + vxReportSql::binaryText(QStringLiteral("rk.keyword"), dialect())
            + QStringLiteral(" FROM ranking_keywords rk"),
        QStringLiteral("rk"), keywordCondition(QStringLiteral("rk")), rankingCondition(QStringLiteral("r")));
}

QString vxRankingStandardReport::enginesStatement() const
{
    return perRankingStatement(QStringLiteral("SELECT DISTINCT re.engine_id FROM ranking_engines re"),
        QStringLiteral("re"), engineCondition(QStringLiteral("re")), rankingCondition(QStringLiteral("r")));
}

QString vxRankingStandardReport::resultItemCountStatement() const
{
    const QString d = domainCondition();
    const QString c = rankingCondition(QStringLiteral("r"));
    const QString keywords = keywordsStatement();
    const QString engines = enginesStatement();
    QString text = QStringLiteral("SELECT COUNT(*) FROM result_items ri, rankings r")
        + (keywords.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ranking_keywords rk "))
        + QStringLiteral("WHERE ri.ranking_id=r.ranking_id ");
    if (!d.isEmpty())
        text += QStringLiteral("AND ") + d + QLatin1Char(' ');
    // Unlike d, c gets no space added, so it must itself end in a way that lets the next AND
    // follow.
    if (!c.isEmpty())
        text += QStringLiteral("AND ") + c;
    // A name listed in a subselect's own FROM hides the same name outside it, so rankings r in
    // there is a separate pass over the table and not the outer row.
    text += QStringLiteral("AND ri.engine_id IN (") + engines + QStringLiteral(") ");
    text += QStringLiteral("AND ri.ranking_keyword_id=rk.ranking_keyword_id AND rk.keyword IN (") + keywords
        + QStringLiteral(") ");
    return text;
}

// Returns 0 for a refused statement, a missing database and an SQL error as well as for a true
// count of zero; the caller can't tell them apart.
qint64 vxRankingStandardReport::runCount(const QString &statement)
{
    qCDebug(lcReportEstimate).noquote() << statement;
    qint64 count = 0;
    if (vxReportSql::hasStatementSeparator(statement, dialect())) {
        qWarning("SQLError(%s) The statement holds more than one statement and was not run.",
            qUtf8Printable(statement));
    } else {
        // Declared before the query, so the query is destroyed first, while the locker still
        // exists.
        vxDatabaseLocker locker;
        if (!locker.database()) {
            VX_REPORT_ASSERTION("db");
        } else {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            QString error;
            // A failed start and a failed fetch are reported separately: execOne fills error,
            // while a fetch that fails leaves its error in the query.
            if (!vxReportSql::execOne(query, statement, &error))
                checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), statement);
            else if (query.isActive() && query.next())
                count = query.value(0).toLongLong();
            else if (vxSqlRows::readFailed(query))
                checkSqlError(query.lastError(), statement);
        }
    }
    qCDebug(lcReportEstimate) << count;
    return count;
}

qint64 vxRankingStandardReport::rankingCount()
{
    return runCount(rankingCountStatement());
}

qint64 vxRankingStandardReport::keywordCount()
{
    return runCount(countStatement(keywordsStatement()));
}

qint64 vxRankingStandardReport::engineCount()
{
    return runCount(countStatement(enginesStatement()));
}

qint64 vxRankingStandardReport::resultItemCount()
{
    return runCount(resultItemCountStatement());
}

qint64 vxRankingStandardReport::estimatedRecordCount()
{
    // A definition the run refuses is not counted either.
    if (!definitionError().isEmpty())
        return 0;
    qint64 n = rankingCount();
    // Only a crosstab multiplies by keywords and engines as well. With 2 rankings, 10 keywords, 3
    // engines and 500 items a crosstab gives 2*10*3*500 = 30000, any other type 2*500 = 1000.
    if (_rc._Type == crPositionSummary::Crosstab) {
        n = saturatedProduct(n, keywordCount());
        n = saturatedProduct(n, engineCount());
    }
    return saturatedProduct(n, resultItemCount());
}
