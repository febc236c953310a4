/*
 * Works out what each column of a ranking report does in its layout. ownColumnCount supplies the
 * count, columnRole turns a 1-based position and that count into a role, and roleText turns the
 * role into a heading. Only duplicateColumn changes the object, by raising _NextAlias.
 */
#include "crpositionsummary.h"

#include <QtGlobal>

// The scan stops at the first standard column: _Standard values 0, 0, 1, 0 give 2, not 3.
int crPositionSummary::ownColumnCount() const
{
    int count = 0;
    for (const crColumn &column : crColumns) {
        if (column._Standard != 0)
            break;
        ++count;
    }
    return count;
}

crPositionSummary::Role crPositionSummary::columnRole(
    int type, int style, int chartStyle, int position, int count)
{
    if (type == Chart) {
        if (position == 1)
            return XLabelsRole;
        if (chartStyle != 1)
            return YSeriesRole;
        if (position == 2)
            return YSeriesGroupRole;
        return position == 3 ? YSeriesRole : IgnoredRole;
    }
    // Group columns are tested before the cross-tab columns, so a group wins where positions
    // overlap. Cross-tab, style 1, count 3: position 1 is a Row, 2 the Cross-tab, 3 the Data.
    const int groups = (style == 1 || style == 2) ? style : 0;
    if (position >= 1 && position <= groups)
        return RowRole;
    if (type == Crosstab) {
        if (position == count)
            return DataRole;
        if (position == count - 1)
            return CrosstabRole;
    }
    return ColumnRole;
}

crPositionSummary::Role crPositionSummary::columnRole(int position, int count) const
{
    return columnRole(_Type, _Style, _ChartStyle, position, count);
}

const char *crPositionSummary::roleText(int role)
{
    switch (role) {
    case ColumnRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Column");
    case RowRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Row");
    case CrosstabRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Cross-tab");
    case XLabelsRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "X-Labels");
    case YSeriesGroupRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Y-Series Group");
    case YSeriesRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Y-Series");
    case IgnoredRole:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Ignored");
    default:
        return QT_TRANSLATE_NOOP("vxReportTabPositionSummary", "Data");
    }
}

int crPositionSummary::minimumColumns(int type, int styleOrChartStyle)
{
    static const int table[3][3] = {
        { 1, 1, 2 }, // columnar: flat, grouped, subgrouped
        { 3, 3, 4 }, // cross-tab
        { 2, 3, 0 }, // chart: flat series, grouped series, (none)
    };
    // Both indexes are forced into 0 to 2, so an unexpected stored value cannot read outside the
    // table.
    const int row = (type == Crosstab || type == Chart) ? type : Columnar;
    const int column = (styleOrChartStyle == 1 || styleOrChartStyle == 2) ? styleOrChartStyle : 0;
    return table[row][column];
}

// With _NextAlias 4, alias "pos" becomes "pos4" and the counter 5. The caller must insert the
// result; crColumns is not touched.
crColumn crPositionSummary::duplicateColumn(const crColumn &column)
{
    crColumn copy = column;
    copy.crField._FieldAlias = column.crField._FieldAlias + QString::number(_NextAlias);
    ++_NextAlias;
    return copy;
}
