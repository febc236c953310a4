#pragma once

#include "crcolumn.h"
#include "crcolumns.h"
#include "vxxmlbinding.h"

// The layout and columns of a ranking report. Stored as the text of column rc.
//   _ShowAllZeroRows: cross-tab: not 0 keeps rows whose cells are all zero.
//   _NextAlias:   the number appended to a duplicated column's field alias.
//   _ChartStyle:  0 flat series, 1 grouped series.
//   _Type:        0 columnar, 1 cross-tab, 2 chart.
//   _Style:       0 flat, 1 grouped, 2 subgrouped (the number of leading group columns).
//   _ChartType:   0 bar, 1 line, 2 area, 3 pie.
//   _ChartSubType: bar 0 normal, 1 stacked, 2 percent, 3 multi-rows; line and
//                 area 0 to 2 likewise; pie 0.
//
// The report's own columns are those before the first standard column
// (_Standard not 0); layout roles count positions over them only.
class crPositionSummary : public vxXmlDocument<crPositionSummary>
{
public:
    static constexpr char xmlTag[] = "crPositionSummary";

    enum Type
    {
        Columnar = 0,
        Crosstab = 1,
        Chart = 2
    };

    // What a column is in the layout, by its position among the own columns.
    enum Role
    {
        ColumnRole = 0,
        RowRole = 1, // a group level
        CrosstabRole = 2, // its values become the cross-tab's column headings
        DataRole = 3, // its values fill the cross-tab's cells
        XLabelsRole = 4,
        YSeriesGroupRole = 5, // its values name the series (grouped series)
        YSeriesRole = 6,
        IgnoredRole = 7
    };

    int _ShowAllZeroRows = 0;
    int _NextAlias = 0;
    int _ChartStyle = 0;
    int _Type = 0;
    int _Style = 0;
    int _ChartType = 0;
    int _ChartSubType = 0;
    ::crColumns crColumns;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ShowAllZeroRows), VX_FIELD(_NextAlias), VX_FIELD(_ChartStyle),
            VX_FIELD(_Type), VX_FIELD(_Style), VX_FIELD(_ChartType), VX_FIELD(_ChartSubType),
            VX_FIELD(crColumns));
    }

    // The number of own columns: the index of the first standard column, or
    // every column when there is none.
    int ownColumnCount() const;

    // The role of the column at position (1-based) among count own columns.
    // A type other than 1 and 2 counts as columnar, a style other than 1 and
    // 2 as flat, a chart style other than 1 as flat series; charts ignore the
    // style, the other types the chart style.
    static Role columnRole(int type, int style, int chartStyle, int position, int count);
    Role columnRole(int position, int count) const;
    // The heading of a role ("Row", "Cross-tab" ...), untranslated; the
    // designer translates it in the context "vxReportTabPositionSummary".
    static const char *roleText(int role);

    // The fewest columns a layout needs: for a chart by chart style, else by
    // style (fallbacks as in columnRole); 0 where there is no such layout
    // (a subgrouped chart).
    static int minimumColumns(int type, int styleOrChartStyle);

    // A copy of the column whose field alias gets _NextAlias appended; the
    // number then goes up by one. Everything else is copied unchanged.
    crColumn duplicateColumn(const crColumn &column);
};
