// The standard report's runs: its statements run under the database lock,
// their rows read, then the report tree or the chart built from them.

#include "vxrankingstandardreport.h"

#include <limits>
#include <utility>
#include <vector>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "re_report.h"
#include "re_tree_stream.h"
#include "vxdatabaselocker.h"
#include "vxhtmlentities.h"
#include "vxreportchartfill.h"
#include "vxreportstatements.h"
#include "vxreporttreefill.h"
#include "vxsqliterows.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxsqlstatement.h"

namespace {

// Rows read at a time when a report is printed as it is read.
constexpr qsizetype kStreamBatchRows = 4096;

} // namespace

// --- running statements -----------------------------------------------------

QString vxRankingStandardReport::logStatement(const QString &statement)
{
    // Escaped here, because showErrorPage puts the log into its page as it stands. doReport and
    // doReportInto empty the log, so it holds the statements of one run.
    _sqlLog += vxHtmlEscape(statement, vxHtmlQuote::keep) + QStringLiteral("\r\n<br>\r\n<br>\r\n");
    return statement;
}

// An error already in error or in the query makes this return false at once, so a chain of calls
// stops at its first failure and keeps that message. An empty statement counts as done without
// being run.
bool vxRankingStandardReport::runStatement(QSqlQuery &query, const QString &statement, QString &error)
{
    if (!error.isEmpty() || query.lastError().type() != QSqlError::NoError)
        return false;
    if (statement.isEmpty())
        return true;
    if (vxReportStatements::stopRequested()) {
        error = tr("The report was stopped.");
        return false;
    }
    // Logged before the separator check, so a refused statement also shows up in the log.
    logStatement(statement);
    if (vxReportSql::hasStatementSeparator(statement, dialect())) {
        error = tr("The statement holds more than one SQL statement; it was not run.");
        qWarning("SQLError() %s", qUtf8Printable(error));
        return false;
    }
    if (vxReportSql::execOne(query, statement, &error))
        return true;
    checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), QString());
    return false;
}

// Reads a whole result into rows, by vxSqliteRows where it can read this database and through a
// QSqlQuery otherwise. Both ways report a failure through checkSqlError and leave its text in
// error.
bool vxRankingStandardReport::readWorkRows(
    QSqlDatabase &db, const QString &statement, Rows &rows, QString &error)
{
    if (!vxSqliteRows::canRead(db)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!runStatement(query, statement, error))
            return false;
        readRows(query, rows);
        // The failure is asked of the query, not taken from readRows' result, which is also false
        // for a query that is merely not active.
        if (!vxSqlRows::readFailed(query))
            return true;
        error = query.lastError().text();
        checkSqlError(query.lastError(), QString());
        return false;
    }
    // This branch doesn't pass through runStatement, so it has to log the statement itself.
    logStatement(statement);
    if (vxSqliteRows::read(db, statement, &rows.columns, &rows.values, &error))
        return true;
    checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), QString());
    return false;
}

// Fills rows.values with the cells row after row, rows.columns to each row. A statement without
// columns succeeds with no rows. A requested stop is no failure either: the rows read so far stay
// and the result is true, so a caller that cares must ask stopRequested itself.
bool vxRankingStandardReport::readRows(QSqlQuery &query, Rows &rows)
{
    rows.columns = query.record().count();
    rows.values.clear();
    if (!query.isActive() || rows.columns == 0)
        return query.isActive();
    // Worked out once per statement, since the columns stay the same for all its rows.
    const std::vector<bool> textsAsBytes = vxSqlStatement::textsGivenAsBytes(query);
    vxSqlRows read(query);
    while (read.next() && !vxReportStatements::stopRequested())
        vxSqlStatement::appendRow(query, textsAsBytes, rows.values);
    if (!read.readFailed())
        return true;
    // The rows before the failure are not the statement's rows.
    rows.values.clear();
    return false;
}

bool vxRankingStandardReport::readStatement(
    const QString &statement, const char *place, Rows &rows, QString *error)
{
    // Emptied first, so rows of an earlier statement can't remain when this one is refused or
    // fails before handing anything over.
    rows = Rows();
    // The rows read are handed over as they are: a copy would hold them twice.
    return readStatement(
        statement, place, std::numeric_limits<qsizetype>::max(),
        [&rows](Rows &all) {
            rows = std::move(all);
            return true;
        },
        error);
}

// Checks the statement, then runs it on the statement thread and hands its rows to take in batches
// of about batchRows. The batch belongs to this method and is used again, so take must move out or
// finish with what it needs before it returns. take returns false to end the reading early. error
// must not be null, and is written only when something goes wrong.
bool vxRankingStandardReport::readStatement(const QString &statement, const char *place, qsizetype batchRows,
    const std::function<bool(Rows &)> &take, QString *error)
{
    QString problem = definitionError();
    if (problem.isEmpty() && vxReportSql::hasStatementSeparator(statement, dialect()))
        problem = tr("The statement holds more than one SQL statement; it was not run.");
    if (!problem.isEmpty()) {
        qWarning("SQLError(%s) %s", place, qUtf8Printable(problem));
        *error = problem;
        return false;
    }
    // take runs on the statement thread, the lock held: it must not need the
    // database (printing while reading preloads what its rules read).
    bool ok = false;
    // The lambda captures locals by reference, ok and problem's neighbours among them, and reports
    // through ok and error; finished tells whether it was run to its end.
    const bool finished = vxReportStatements::run(*this, [&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            *error = tr("No project is open.");
            return;
        }
        Rows batch;
        if (vxSqliteRows::canRead(*locker.database())) {
            ok = vxSqliteRows::read(
                *locker.database(), statement, batchRows,
                [&](int columns, vxSqlCells &values) {
                    batch.columns = columns;
                    // Swapping passes the cells to take without copying them; the second swap
                    // returns the same storage to the reader.
                    std::swap(batch.values, values);
                    const bool more = take(batch) && !vxReportStatements::stopRequested();
                    // Its room serves the next batch.
                    std::swap(batch.values, values);
                    return more;
                },
                error);
            if (!ok)
                checkSqlError(QSqlError(QString(), *error, QSqlError::StatementError), QLatin1String(place));
            return;
        }
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        ok = vxReportSql::execOne(query, statement, error);
        if (!ok) {
            checkSqlError(QSqlError(QString(), *error, QSqlError::StatementError), QLatin1String(place));
            return;
        }
        batch.columns = query.record().count();
        // A statement that yields no columns still gets one call of take, with an empty batch, and
        // counts as a success.
        if (!query.isActive() || batch.columns == 0) {
            take(batch);
            return;
        }
        const std::vector<bool> textsAsBytes = vxSqlStatement::textsGivenAsBytes(query);
        vxSqlRows read(query);
        // The stop is asked before the next row is fetched, so no row is read only to be dropped.
        while (!vxReportStatements::stopRequested() && read.next()) {
            vxSqlStatement::appendRow(query, textsAsBytes, batch.values);
            // With batchRows 4096 and 10000 rows, take is called at rows 4096 and 8192, and the
            // remaining 1808 go out after the loop.
            if (batch.count() >= batchRows) {
                // ok stays true here: a reader that wants no more rows has not met an error.
                if (!take(batch))
                    return;
                batch.values.clear();
            }
        }
        // A read the server ended in an error (a value it could not make at
        // a later row, a lost connection) gave only some of the rows.
        if (read.readFailed()) {
            // ok was set when the statement started, so it must be taken back. Batches already
            // given to take can't be recalled; the rows still in batch are not handed over.
            ok = false;
            *error = read.error().text();
            checkSqlError(read.error(), QLatin1String(place));
            return;
        }
        // The largest batchRows marks a caller that wants everything at once. It gets its call
        // even without rows, so that it learns the column count; a batching caller is spared an
        // empty batch.
        if (!batch.values.isEmpty() || batchRows == std::numeric_limits<qsizetype>::max())
            take(batch);
    });
    // Replaces any message the lambda may have left, so a stopped report says that it was stopped.
    if (!finished) {
        *error = tr("The report was stopped.");
        return false;
    }
    return ok;
}

void vxRankingStandardReport::showErrorPage(const QString &errorText, const QString &title)
{
    if (!_report)
        return;
    // The three texts go in by one arg call, which doesn't look for place markers in what it
    // inserts; chained calls would take a "%2" inside the logged SQL for one. The error is cut to
    // 4096 characters before escaping, so no entity is cut in half, while setRunFailed gets the
    // full text.
    _report->_no_records
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>%2<br><br><center><i>%3"
                         "</i></center></blockquote><br><br></p>")
              .arg(title.isEmpty() ? tr("Unable to Generate Custom Report!") : title, _sqlLog,
                  vxHtmlEscape(errorText.left(4096), vxHtmlQuote::keep));
    setRunFailed(errorText);
}

void vxRankingStandardReport::showQueryErrorPage(const QString &title, const QString &errorText)
{
    if (!_report)
        return;
    // [[query]] is no arg marker; it stays in the page until substitutePlaceholders handles it.
    const QString page
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>[[query]]<br><br><center>"
                         "<i>%2</i></center></blockquote><br><br></p>")
              .arg(title, vxHtmlEscape(errorText.left(4096), vxHtmlQuote::keep));
    _report->_no_records = substitutePlaceholders(page);
    setRunFailed(errorText);
}

// text goes into the page as it is, so the caller must pass it already escaped, as beginStatement
// does.
void vxRankingStandardReport::showTroubleshootingPage(const QString &text)
{
    if (!_report)
        return;
    _report->_no_records
        = QStringLiteral("<p><center><b>%1</b></center><br><blockquote>%2</blockquote><br><br></p>")
              .arg(tr("SQL Query"), text);
}

void vxRankingStandardReport::setQueryText(const QString &statement)
{
    _query = statement;
    // Only "<" is replaced. An "&" is left alone, so entities in a text that was escaped before
    // are not escaped a second time.
    _query.replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

// Makes the statement, keeps its escaped form as the query text, and returns whether to run it.
// With troubleshooting on, the page shows the statement instead, nothing is run, and the callers
// return true.
bool vxRankingStandardReport::beginStatement(QString *text)
{
    *text = statement();
    const QString shown = vxHtmlEscape(*text, vxHtmlQuote::keep);
    setQueryText(shown);
    if (_settings._Troubleshooting == 0)
        return true;
    showTroubleshootingPage(shown);
    return false;
}

// Puts the ordinary text back in place of an error or troubleshooting page. The runs that read
// everything first call it after a good read; printColumnarReport calls it before reading, so that
// a later error page is not overwritten.
void vxRankingStandardReport::resetNoRecordsPage()
{
    if (_report)
        _report->_no_records = noRecordsText();
}

// --- columnar and chart runs -------------------------------------------------

bool vxRankingStandardReport::doReport()
{
    if (!_report) {
        VX_REPORT_ASSERTION("_report");
        qWarning("doReport called with a NULL _report pointer!");
        return false;
    }
    // Without this reset, statements and emphasis rules of the previous run would carry over into
    // this one.
    _sqlLog = QString();
    _emphasizeFormatter.resetRules();
    switch (_rc._Type) {
    case crPositionSummary::Crosstab:
        return doCrosstabReport();
    case crPositionSummary::Chart:
        return doChartReport();
    default:
        return doColumnarReport();
    }
}

// Reads all rows before building the tree. A failed read still returns true: the failure is told
// by the error page and setRunFailed, not by the result.
bool vxRankingStandardReport::doColumnarReport()
{
    QString text;
    if (!beginStatement(&text))
        return true;
    Rows rows;
    QString error;
    if (!readStatement(text, "doColumnarReport", rows, &error)) {
        showQueryErrorPage(tr("Unable to Generate Custom Report!"), error);
        return true;
    }
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(rows.count());
    switch (_rc._Style) {
    case 0:
        buildFlatTree(rows);
        break;
    case 1:
        buildGroupedTree(rows);
        break;
    case 2:
        buildSubgroupedTree(rows);
        break;
    // A style other than 0, 1 or 2 builds no tree.
    default:
        break;
    }
    // Gives the rows away, so nothing after this may use them.
    vxDisposeRowsLater(std::move(rows));
    return true;
}

void vxRankingStandardReport::fillTree(int style, const Rows &rows)
{
    // The null stream means that no printing goes on while the tree is filled, unlike in
    // printColumnarReport.
    vxReportTreeFill fill(*this, _report, style, nullptr);
    for (int r = 0; r < rows.count(); ++r) {
        // Asked at each row; a cancel leaves the tree with the rows added so far.
        if (canceled())
            break;
        fill.add(rows, r);
    }
}

void vxRankingStandardReport::buildFlatTree(const Rows &rows)
{
    fillTree(0, rows);
}

void vxRankingStandardReport::buildGroupedTree(const Rows &rows)
{
    fillTree(1, rows);
}

void vxRankingStandardReport::buildSubgroupedTree(const Rows &rows)
{
    fillTree(2, rows);
}

bool vxRankingStandardReport::printsAsItReads() const
{
    // Crosstabs and charts are left out: doChartReport, for one, needs the row count before it
    // fills anything, which batches can't give.
    return _rc._Type != crPositionSummary::Crosstab && _rc._Type != crPositionSummary::Chart;
}

// Returns false before changing anything when there is no report or its type can't be printed
// while reading.
bool vxRankingStandardReport::doReportInto(reVisitor &visitor)
{
    if (!_report || !printsAsItReads())
        return false;
    _sqlLog = QString();
    _emphasizeFormatter.resetRules();
    reTreeStream stream(visitor, _report);
    const bool made = printColumnarReport(stream);
    // Called whatever the outcome. By now the tree fill that used the stream is gone, and an error
    // page, if there was one, is already set.
    stream.finish();
    return made;
}

// The columnar run with the rows printed as they are read: the statement's
// rows come in batches, and the tree keeps only what the printers still
// need, so a report of millions of rows takes the memory of one batch.
bool vxRankingStandardReport::printColumnarReport(reTreeStream &stream)
{
    QString text;
    if (!beginStatement(&text))
        return true;
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(0);
    // Must come before readStatement: the rows are added on the statement thread with the lock
    // held, where the database must not be needed.
    _emphasizeFormatter.loadCategories();
    vxReportTreeFill fill(*this, _report, _rc._Style, &stream);
    QString error;
    const bool read = readStatement(
        text, "doColumnarReport", kStreamBatchRows,
        [&](const Rows &rows) {
            for (int r = 0; r < rows.count(); ++r) {
                // Returning false also ends the reading, so a cancel doesn't have to wait for the
                // remaining batches.
                if (canceled())
                    return false;
                fill.add(rows, r);
            }
            return true;
        },
        &error);
    if (!read)
        showQueryErrorPage(tr("Unable to Generate Custom Report!"), error);
    return true;
}

bool vxRankingStandardReport::doChartReport()
{
    QString text;
    if (!beginStatement(&text))
        return true;
    Rows rows;
    QString error;
    if (!readStatement(text, "doChartReport", rows, &error)) {
        showQueryErrorPage(tr("Unable to Generate Custom Chart!"), error);
        return true;
    }
    // Set before the fill, because fillFlatSeriesChart passes it on along with the rows.
    _chartRecordCount = rows.count();
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(rows.count());
    // Any style but 0 and 1 leaves the chart data as it was.
    if (_rc._ChartStyle == 0)
        fillFlatSeriesChart(rows);
    else if (_rc._ChartStyle == 1)
        fillGroupedSeriesChart(rows);
    vxDisposeRowsLater(std::move(rows));
    return true;
}

void vxRankingStandardReport::fillFlatSeriesChart(const Rows &rows)
{
    // The filler lives for this one call; it is given the chart data and parameters of this report
    // to work on. The grouped form does the same but takes no record count.
    vxReportChartFill(*this, _chartData, _chartParams).flatSeries(rows, _chartRecordCount);
}

void vxRankingStandardReport::fillGroupedSeriesChart(const Rows &rows)
{
    vxReportChartFill(*this, _chartData, _chartParams).groupedSeries(rows);
}
