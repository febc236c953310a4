/*
 * Turns the text rows of a report's statement into chart cells, legend, axis labels and header,
 * writing straight into the chart data and parameters it was given. Both fills clear the old
 * cells, size the grid as series by points, and then set numbers parsed from the cell texts. One
 * sizes the grid before reading rows, from a row count passed in; the other reads the rows first.
 * A cancelled report ends the reading early, and what was read so far is still charted.
 */
#include "vxreportchartfill.h"

#include <map>
#include <set>

#include "vxchartdata.h"
#include "vxchartparams.h"
#include "vxhtmlentities.h"
#include "vxrankingstandardreport.h"

namespace {

// A number of a cell's text: format 2 as a decimal, else whole; 0 when it is none.
double chartValue(const QString &text, int format)
{
    bool ok = false;
    // The column's format decides the parser: "12.5" gives 12.5 under format 2 but 0 under
    // another, since toLongLong rejects a fraction.
    if (format == 2) {
        const double value = text.toDouble(&ok);
        return ok ? value : 0;
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok ? double(value) : 0;
}

} // namespace

// Keeps references only, so all three objects must outlive this one.
vxReportChartFill::vxReportChartFill(
    const vxRankingStandardReport &report, vxChartData &data, vxChartParams &params)
    : _report(report)
    , _data(data)
    , _params(params)
{ }

void vxReportChartFill::flatSeries(const vxReportRows &rows, int recordCount)
{
    const crPositionSummary &rc = _report.columns();
    const int n = _report.firstHiddenColumnIndex();
    const bool pie = rc._ChartType == 3;
    const int r = recordCount;
    _data.clearAllCells();
    // A pie has one series. A single row gives a slice per value column, so 4 shown columns make 3
    // slices; several rows give a slice per row.
    if (pie && r == 1)
        _data.expand(1, std::max(n - 1, 0));
    else if (pie)
        _data.expand(1, r);
    else
        _data.expand(std::max(n - 1, 0), r);
    _params.clearLegendTexts();
    // Column 0 holds the labels, so column i names series i - 1. A pie of several rows gets its
    // legend from the row labels in the loop below.
    if (!(pie && r != 1))
        for (int i = 1; i < n; ++i)
            _params.setLegendText(i - 1, rc.crColumns.at(size_t(i))._Name);
    QStringList labels;
    int labelIndex = -1;
    bool hasPrevious = false;
    QString previous;
    for (int row = 0; row < rows.count(); ++row) {
        if (_report.canceled())
            break;
        _report.reportProgressStep();
        for (int i = 0; i < n; ++i) {
            const crColumn &column = rc.crColumns.at(size_t(i));
            if (i == 0) {
                const QString label
                    = _report.formatValue(rows.text(row, 0), vxRankingStandardReport::displayFormat(column));
                // Only neighbouring rows with equal labels share a point: A, A, B gives indexes 0,
                // 0, 1, but A, B, A gives 0, 1, 2. Without hasPrevious an empty first label would
                // equal the empty previous, leaving the index at -1.
                if (!hasPrevious || label != previous) {
                    hasPrevious = true;
                    previous = label;
                    labels << label;
                    ++labelIndex;
                    if (pie && r > 1)
                        _params.setLegendText(labelIndex, label);
                }
                continue;
            }
            const double v = chartValue(rows.text(row, i), column._Format);
            if (pie && r == 1)
                _data.setCell(0, i - 1, v);
            else if (pie)
                _data.setCell(0, labelIndex, v);
            else
                _data.setCell(i - 1, labelIndex, v);
        }
    }
    QString header;
    if (pie && r == 1)
        header = labels.isEmpty() ? QString() : vxHtmlEscape(labels.first(), vxHtmlQuote::keep);
    else if (!rc.crColumns.empty())
        header = rc.crColumns.front()._Name;
    _params.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(header));
    _params.setLegendTitleText(QString());
    _params.setLegendPosition(pie ? vxChartParams::LegendRight : vxChartParams::LegendTop);
    _params.setLegendOrientation(pie ? Qt::Vertical : Qt::Horizontal);
    _params.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}

void vxReportChartFill::groupedSeries(const vxReportRows &rows)
{
    const crPositionSummary &rc = _report.columns();
    // Leaves the chart's former content untouched.
    if (rc.crColumns.size() < 3)
        return;
    const int format0 = vxRankingStandardReport::displayFormat(rc.crColumns.at(0));
    const int format1 = vxRankingStandardReport::displayFormat(rc.crColumns.at(1));
    const int format2 = rc.crColumns.at(2)._Format;
    _data.clearAllCells();
    // The sets drop duplicates and fix the order of points and series by text, so "10" comes
    // before "9".
    std::set<QString> xs;
    std::set<QString> ys;
    // Keyed by the pair: texts holding "~" cannot meet.
    std::map<std::pair<QString, QString>, QString> values;
    for (int row = 0; row < rows.count(); ++row) {
        if (_report.canceled())
            break;
        _report.reportProgressStep();
        const QString x = _report.formatValue(rows.text(row, 0), format0);
        const QString y = _report.formatValue(rows.text(row, 1), format1);
        xs.insert(x);
        ys.insert(y);
        // A later row with the same pair replaces the earlier value.
        values[{ x, y }] = rows.text(row, 2);
    }
    _data.expand(int(ys.size()), int(xs.size()));
    _params.clearLegendTexts();
    QStringList labels;
    int xi = 0;
    for (const QString &x : xs) {
        labels << x;
        int yi = 0;
        for (const QString &y : ys) {
            // The series are the same for every x, so the first pass names them all.
            if (xi == 0)
                _params.setLegendText(yi, y);
            const auto found = values.find({ x, y });
            // Rows (A, X, 5) and (B, Y, 7) fill a 2 by 2 grid, where the absent pairs A, Y and B,
            // X become 0.
            _data.setCell(yi, xi, found == values.end() ? 0 : chartValue(found->second, format2));
            ++yi;
        }
        ++xi;
    }
    _params.setLegendTitleText(rc.crColumns.at(1)._Name);
    _params.setLegendPosition(vxChartParams::LegendRight);
    _params.setLegendOrientation(Qt::Vertical);
    _params.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(rc.crColumns.front()._Name));
    _params.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}
