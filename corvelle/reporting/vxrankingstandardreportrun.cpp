// The standard report's runs: its statements run under the database lock,
// their rows read, then the report tree or the chart built from them.

#include "vxrankingstandardreport.h"

#include <limits>
#include <set>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "re_tree_stream.h"
#include "vxdatabaselocker.h"
#include "vxreportstatements.h"
#include "vxsqliterows.h"
#include "vxsqlscript.h"

namespace {

// Rows read at a time when a report is printed as it is read.
constexpr qsizetype kStreamBatchRows = 4096;

// A number of a cell's text: format 2 as a decimal, else whole; 0 when it is none.
double chartValue(const QString &text, int format)
{
    bool ok = false;
    if (format == 2) {
        const double value = text.toDouble(&ok);
        return ok ? value : 0;
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok ? double(value) : 0;
}

} // namespace

// --- running statements -----------------------------------------------------

QString vxRankingStandardReport::logStatement(const QString &statement)
{
    _sqlLog += vxReportSql::escapeRich(statement) + QStringLiteral("\r\n<br>\r\n<br>\r\n");
    return statement;
}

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

bool vxRankingStandardReport::readWorkRows(
    QSqlDatabase &db, const QString &statement, Rows &rows, QString &error)
{
    if (!vxSqliteRows::canRead(db)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!runStatement(query, statement, error))
            return false;
        readRows(query, rows);
        return true;
    }
    logStatement(statement);
    if (vxSqliteRows::read(db, statement, &rows.columns, &rows.values, &error))
        return true;
    checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), QString());
    return false;
}

bool vxRankingStandardReport::readRows(QSqlQuery &query, Rows &rows)
{
    rows.columns = query.record().count();
    rows.values.clear();
    if (!query.isActive() || rows.columns == 0)
        return query.isActive();
    while (query.next() && !vxReportStatements::stopRequested()) {
        for (int i = 0; i < rows.columns; ++i)
            rows.values.push_back(query.isNull(i) ? QVariant() : query.value(i));
    }
    return true;
}

bool vxRankingStandardReport::readStatement(
    const QString &statement, const char *place, Rows &rows, QString *error)
{
    rows = Rows();
    return readStatement(
        statement, place, std::numeric_limits<qsizetype>::max(),
        [&rows](const Rows &all) {
            rows = all;
            return true;
        },
        error);
}

bool vxRankingStandardReport::readStatement(const QString &statement, const char *place, qsizetype batchRows,
    const std::function<bool(const Rows &)> &take, QString *error)
{
    QString problem = definitionError(false);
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
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            *error = tr("No project is open.");
            return;
        }
        Rows batch;
        if (vxSqliteRows::canRead(*locker.database())) {
            ok = vxSqliteRows::read(
                *locker.database(), statement, batchRows,
                [&](int columns, const QVariantList &values) {
                    batch.columns = columns;
                    batch.values = values;
                    const bool more = take(batch) && !vxReportStatements::stopRequested();
                    batch.values.clear();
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
        if (!query.isActive() || batch.columns == 0) {
            take(batch);
            return;
        }
        while (!vxReportStatements::stopRequested() && query.next()) {
            for (int i = 0; i < batch.columns; ++i)
                batch.values.push_back(query.isNull(i) ? QVariant() : query.value(i));
            if (batch.count() >= batchRows) {
                if (!take(batch))
                    return;
                batch.values.clear();
            }
        }
        if (!batch.values.isEmpty() || batchRows == std::numeric_limits<qsizetype>::max())
            take(batch);
    });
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
    _report->_no_records
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>%2<br><br><center><i>%3"
                         "</i></center></blockquote><br><br></p>")
              .arg(title.isEmpty() ? tr("Unable to Generate Custom Report!") : title, _sqlLog,
                  vxReportSql::escapeRich(errorText.left(4096)));
    setRunFailed(errorText);
}

void vxRankingStandardReport::showQueryErrorPage(const QString &title, const QString &errorText)
{
    if (!_report)
        return;
    const QString page
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>[[query]]<br><br><center>"
                         "<i>%2</i></center></blockquote><br><br></p>")
              .arg(title, vxReportSql::escapeRich(errorText.left(4096)));
    _report->_no_records = substitutePlaceholders(page);
    setRunFailed(errorText);
}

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
    _query.replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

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

bool vxRankingStandardReport::doColumnarReport()
{
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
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
    default:
        break;
    }
    vxDisposeRowsLater(std::move(rows));
    return true;
}

int vxRankingStandardReport::visibleColumnCount() const
{
    int count = 0;
    for (const crColumn &column : _rc.crColumns)
        if (column._Hidden == 0)
            ++count;
    return count;
}

void vxRankingStandardReport::appendValues(
    reNode *node, const Rows &rows, int row, int firstColumn, int firstResult) const
{
    int k = firstResult;
    const int count = int(_rc.crColumns.size());
    node->_values.reserve(node->_values.size() + count - firstColumn);
    for (int i = firstColumn; i < count; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0) {
            node->_values.append(reValue(QString()));
            continue;
        }
        node->_values.append(reValue(formatValue(rows.text(row, k), displayFormat(column))));
        ++k;
    }
}

// Puts rows into the tree as the style groups them, a row at a time, the
// state carried from one batch of rows to the next. Flat: a row per detail
// under the report. Grouped: a group per run of equal first keys (a detail
// per key when that is the one column shown). Sub-grouped: the same on two
// levels (a detail per second key when two columns are shown). With a tree
// stream, each node is printed as it is added.
class vxRankingStandardReport::TreeFill
{
public:
    TreeFill(const vxRankingStandardReport &report, int style, reTreeStream *stream)
        : _report(report)
        , _root(report._report)
        , _style(style)
        , _stream(stream)
        , _single(report.visibleColumnCount() == 1)
        , _pair(report.visibleColumnCount() == 2)
        , _format0(report._rc.crColumns.size() > 0 ? displayFormat(report._rc.crColumns.at(0)) : 0)
        , _format1(report._rc.crColumns.size() > 1 ? displayFormat(report._rc.crColumns.at(1)) : 0)
    { }

    void add(const Rows &rows, int r)
    {
        vxReportBuilder::reportProgressStep();
        switch (_style) {
        case 0:
            addDetail(_root, rows, r, 0);
            break;
        case 1:
            addGrouped(rows, r);
            break;
        case 2:
            addSubgrouped(rows, r);
            break;
        default:
            break;
        }
    }

private:
    template <class Node> Node *put(reGroup *parent, Node *node)
    {
        parent->add(node);
        if (_stream)
            _stream->added(node);
        return node;
    }
    void addDetail(reGroup *parent, const Rows &rows, int r, int first)
    {
        auto *detail = new reDetail;
        parent->add(detail);
        _report.appendValues(detail, rows, r, first, first);
        if (_stream)
            _stream->added(detail);
    }
    reValue key(const QString &text, int format) const { return reValue(_report.formatValue(text, format)); }

    void addGrouped(const Rows &rows, int r)
    {
        const bool keyNull = !rows.at(r, 0).isValid();
        const QString key1 = rows.text(r, 0);
        if (_previousNull || keyNull || key1 != _previousKey) {
            if (!_single)
                _group = put(_root, new reGroup(key(key1, _format0)));
            else
                put(_root, new reDetail(key(key1, _format0)));
            _previousNull = keyNull;
            _previousKey = key1;
        }
        if (!_single && _group)
            addDetail(_group, rows, r, 1);
    }

    void addSubgrouped(const Rows &rows, int r)
    {
        const bool key1Null = !rows.at(r, 0).isValid();
        const bool key2Null = !rows.at(r, 1).isValid();
        const QString key1 = rows.text(r, 0);
        const QString key2 = rows.text(r, 1);
        if (_previousNull || key1Null || key1 != _previousKey) {
            _group = put(_root, new reGroup(key(key1, _format0)));
            _previousNull = key1Null;
            _previousKey = key1;
            _previousSubForgotten = true;
        }
        if (_previousSubForgotten || _previousSubNull || key2Null || key2 != _previousSubKey) {
            if (!_pair)
                _subGroup = put(_group, new reGroup(key(key2, _format1)));
            else
                put(_group, new reDetail(key(key2, _format1)));
            _previousSubForgotten = false;
            _previousSubNull = key2Null;
            _previousSubKey = key2;
        }
        if (!_pair && _subGroup)
            addDetail(_subGroup, rows, r, 2);
    }

    const vxRankingStandardReport &_report;
    reReport *const _root;
    const int _style;
    reTreeStream *const _stream;
    const bool _single;
    const bool _pair;
    const int _format0;
    const int _format1;
    bool _previousNull = true;
    QString _previousKey;
    bool _previousSubForgotten = true;
    bool _previousSubNull = true;
    QString _previousSubKey;
    reGroup *_group = nullptr;
    reGroup *_subGroup = nullptr;
};

void vxRankingStandardReport::fillTree(int style, const Rows &rows)
{
    TreeFill fill(*this, style, nullptr);
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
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
    return _rc._Type != crPositionSummary::Crosstab && _rc._Type != crPositionSummary::Chart;
}

bool vxRankingStandardReport::doReportInto(reVisitor &visitor)
{
    if (!_report || !printsAsItReads())
        return false;
    _sqlLog = QString();
    _emphasizeFormatter.resetRules();
    reTreeStream stream(visitor, _report);
    const bool made = printColumnarReport(stream);
    stream.finish();
    return made;
}

// The columnar run with the rows printed as they are read: the statement's
// rows come in batches, and the tree keeps only what the printers still
// need, so a report of millions of rows takes the memory of one batch.
bool vxRankingStandardReport::printColumnarReport(reTreeStream &stream)
{
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(0);
    _emphasizeFormatter.loadCategories();
    TreeFill fill(*this, _rc._Style, &stream);
    QString error;
    const bool read = readStatement(
        text, "doColumnarReport", kStreamBatchRows,
        [&](const Rows &rows) {
            for (int r = 0; r < rows.count(); ++r) {
                if (vxReportBuilder::canceled)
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
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
    Rows rows;
    QString error;
    if (!readStatement(text, "doChartReport", rows, &error)) {
        showQueryErrorPage(tr("Unable to Generate Custom Chart!"), error);
        return true;
    }
    _chartRecordCount = rows.count();
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(rows.count());
    if (_rc._ChartStyle == 0)
        fillFlatSeriesChart(rows);
    else if (_rc._ChartStyle == 1)
        fillGroupedSeriesChart(rows);
    vxDisposeRowsLater(std::move(rows));
    return true;
}

void vxRankingStandardReport::fillFlatSeriesChart(const Rows &rows)
{
    const int n = firstHiddenColumnIndex();
    const bool pie = _rc._ChartType == 3;
    const int r = _chartRecordCount;
    _chartData.clearAllCells();
    if (pie && r == 1)
        _chartData.expand(1, std::max(n - 1, 0));
    else if (pie)
        _chartData.expand(1, r);
    else
        _chartData.expand(std::max(n - 1, 0), r);
    _chartParams.clearLegendTexts();
    if (!(pie && r != 1))
        for (int i = 1; i < n; ++i)
            _chartParams.setLegendText(i - 1, _rc.crColumns.at(size_t(i))._Name);
    QStringList labels;
    int labelIndex = -1;
    bool hasPrevious = false;
    QString previous;
    for (int row = 0; row < rows.count(); ++row) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        for (int i = 0; i < n; ++i) {
            const crColumn &column = _rc.crColumns.at(size_t(i));
            if (i == 0) {
                const QString label = formatValue(rows.text(row, 0), displayFormat(column));
                if (!hasPrevious || label != previous) {
                    hasPrevious = true;
                    previous = label;
                    labels << label;
                    ++labelIndex;
                    if (pie && r > 1)
                        _chartParams.setLegendText(labelIndex, label);
                }
                continue;
            }
            const double v = chartValue(rows.text(row, i), column._Format);
            if (pie && r == 1)
                _chartData.setCell(0, i - 1, v);
            else if (pie)
                _chartData.setCell(0, labelIndex, v);
            else
                _chartData.setCell(i - 1, labelIndex, v);
        }
    }
    QString header;
    if (pie && r == 1)
        header = labels.isEmpty() ? QString() : vxReportSql::escapeRich(labels.first());
    else if (!_rc.crColumns.empty())
        header = _rc.crColumns.front()._Name;
    _chartParams.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(header));
    _chartParams.setLegendTitleText(QString());
    _chartParams.setLegendPosition(pie ? vxChartParams::LegendRight : vxChartParams::LegendTop);
    _chartParams.setLegendOrientation(pie ? Qt::Vertical : Qt::Horizontal);
    _chartParams.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}

void vxRankingStandardReport::fillGroupedSeriesChart(const Rows &rows)
{
    if (_rc.crColumns.size() < 3)
        return;
    const int format0 = displayFormat(_rc.crColumns.at(0));
    const int format1 = displayFormat(_rc.crColumns.at(1));
    const int format2 = _rc.crColumns.at(2)._Format;
    _chartData.clearAllCells();
    std::set<QString> xs;
    std::set<QString> ys;
    // Keyed by the pair: texts holding "~" cannot meet.
    std::map<std::pair<QString, QString>, QString> values;
    for (int row = 0; row < rows.count(); ++row) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        const QString x = formatValue(rows.text(row, 0), format0);
        const QString y = formatValue(rows.text(row, 1), format1);
        xs.insert(x);
        ys.insert(y);
        values[{ x, y }] = rows.text(row, 2);
    }
    _chartData.expand(int(ys.size()), int(xs.size()));
    _chartParams.clearLegendTexts();
    QStringList labels;
    int xi = 0;
    for (const QString &x : xs) {
        labels << x;
        int yi = 0;
        for (const QString &y : ys) {
            if (xi == 0)
                _chartParams.setLegendText(yi, y);
            const auto found = values.find({ x, y });
            _chartData.setCell(yi, xi, found == values.end() ? 0 : chartValue(found->second, format2));
            ++yi;
        }
        ++xi;
    }
    _chartParams.setLegendTitleText(_rc.crColumns.at(1)._Name);
    _chartParams.setLegendPosition(vxChartParams::LegendRight);
    _chartParams.setLegendOrientation(Qt::Vertical);
    _chartParams.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(_rc.crColumns.front()._Name));
    _chartParams.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}
