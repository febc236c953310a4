#include "vxcrosstabtree.h"

#include <QHash>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "vxrankingstandardreport.h"

namespace {

// Joins the values of a cross-tab row key.
const QString kKeySeparator = QStringLiteral("\r\t\n");

} // namespace

vxCrosstabTree::vxCrosstabTree(const vxRankingStandardReport &report, reReport *root, const QStringList &keys)
    : _report(report)
    , _root(root)
    , _keys(keys)
{
    for (const QString &key : keys)
        _cells.insert(key, QString());
}

vxCrosstabTree::Place vxCrosstabTree::firstPlace() const
{
    const crPositionSummary &rc = _report.columns();
    Place place;
    place.style = rc._Style;
    place.pivot = _report.crosstabPivotColumn();
    place.format0 = vxRankingStandardReport::displayFormat(rc.crColumns.at(0));
    place.format1 = rc.crColumns.size() > 1 ? vxRankingStandardReport::displayFormat(rc.crColumns.at(1)) : 0;
    place.firstRowColumn = place.style == 1 ? 1 : place.style == 2 ? 2 : 0;
    for (int i = 0; i < place.firstRowColumn && i < place.pivot; ++i)
        if (rc.crColumns.at(size_t(i))._Hidden == 0)
            ++place.firstResult;
    return place;
}

reDetail *vxCrosstabTree::addRow(Place &place, const vxReportRows &rows, int r)
{
    // A row with an empty group value gets a group of its own.
    if (place.style >= 1) {
        const QString key = rows.text(r, 0);
        if (!place.group || place.groupKey.isEmpty() || key != place.groupKey) {
            place.group = new reGroup(reValue(_report.formatValue(key, place.format0)));
            _root->add(place.group);
            place.groupKey = key;
            place.subKey.clear();
            place.subGroup = nullptr;
        }
    }
    if (place.style == 2) {
        const QString key = rows.text(r, 1);
        if (!place.subGroup || place.subKey.isEmpty() || key != place.subKey) {
            place.subGroup = new reGroup(reValue(_report.formatValue(key, place.format1)));
            place.group->add(place.subGroup);
            place.subKey = key;
        }
    }
    auto *detail = new reDetail;
    reGroup *parent = place.style == 2 ? place.subGroup : place.style == 1 ? place.group : _root;
    parent->add(detail);
    const crPositionSummary &rc = _report.columns();
    int k = place.firstResult;
    for (int i = place.firstRowColumn; i < place.pivot; ++i) {
        const crColumn &column = rc.crColumns.at(size_t(i));
        if (column._Hidden != 0) {
            detail->_values.append(reValue(QString()));
            continue;
        }
        detail->_values.append(
            reValue(_report.formatValue(rows.text(r, k++), vxRankingStandardReport::displayFormat(column))));
    }
    return detail;
}

QString vxCrosstabTree::rowKey(const vxReportRows &rows, int row) const
{
    const crPositionSummary &rc = _report.columns();
    const int pivot = _report.crosstabPivotColumn();
    QString key;
    int k = 0;
    for (int i = 0; i < pivot && i < int(rc.crColumns.size()); ++i) {
        if (rc.crColumns.at(size_t(i))._Hidden != 0)
            continue;
        if (!key.isEmpty())
            key += kKeySeparator;
        key += rows.text(row, k++);
    }
    return key;
}

void vxCrosstabTree::resetCells()
{
    for (auto it = _cells.begin(); it != _cells.end(); ++it)
        it.value() = QStringLiteral("0");
}

void vxCrosstabTree::emitCells(reNode *detail)
{
    if (_keys.size() != _cells.size())
        VX_REPORT_ASSERTION("_crosstabColumnCount == _dataMap.size()");
    for (const QString &key : _keys)
        detail->_values.append(reValue(_cells.value(key)));
}

bool vxCrosstabTree::addRows(const vxReportRows &rows)
{
    const crPositionSummary &rc = _report.columns();
    const int pivot = _report.crosstabPivotColumn();
    const int value = _report.crosstabValueColumn();
    const int hidden = _report.crosstabHiddenCount();
    const int pivotResult = pivot - hidden;
    const int valueResult = value - hidden;
    const int pivotFormat = vxRankingStandardReport::displayFormat(rc.crColumns.at(size_t(pivot)));
    const int valueFormat = vxRankingStandardReport::displayFormat(rc.crColumns.at(size_t(value)));

    resetCells();
    QHash<QString, QString> pivotTexts;
    Place place = firstPlace();
    bool read = false;
    reNode *detail = nullptr;
    QString previousRowKey;
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        read = true;
        const QString key = rowKey(rows, r);
        // The pivot takes few values: each is formatted once (dates are slow to).
        const QString pivotText = rows.text(r, pivotResult);
        auto formatted = pivotTexts.constFind(pivotText);
        if (formatted == pivotTexts.constEnd())
            formatted = pivotTexts.insert(pivotText, _report.formatValue(pivotText, pivotFormat));
        const QString &pivotValue = *formatted;
        const QString cellValue = _report.formatValue(rows.text(r, valueResult), valueFormat);
        // Groups change only where a report row starts.
        if (!detail || key != previousRowKey) {
            if (detail) {
                emitCells(detail);
                resetCells();
            }
            previousRowKey = key;
            detail = addRow(place, rows, r);
        }
        QString &cell = _cells[pivotValue];
        if (!cell.isEmpty()) {
            if (cell == QLatin1String("0"))
                cell.clear();
            else
                cell += QLatin1Char(',');
        }
        cell += cellValue;
    }
    if (read && detail)
        emitCells(detail);
    return read;
}

bool vxCrosstabTree::addPivotedRows(const vxReportRows &rows)
{
    const crPositionSummary &rc = _report.columns();
    const int valueFormat
        = vxRankingStandardReport::displayFormat(rc.crColumns.at(size_t(_report.crosstabValueColumn())));
    const int cells = int(_keys.size());
    const int firstCell = rows.columns - cells - 1;
    const QString zero = QStringLiteral("0");
    Place place = firstPlace();
    bool read = false;
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        read = true;
        reDetail *detail = addRow(place, rows, r);
        for (int c = 0; c < cells; ++c) {
            const QVariant &cell = rows.at(r, firstCell + c);
            detail->_values.append(reValue(
                cell.isValid() ? _report.formatValue(rows.text(r, firstCell + c), valueFormat) : zero));
        }
    }
    return read;
}
