/*
 * Describes a stock report that gives, for an engine and keyword, the number of result items
 * ranked 1 to 10, 11 to 20 and 21 to 30. The small overrides supply its id and texts, while
 * defineColumns() fills the column list inherited from the base class. The counting is not done
 * here: the columns only carry a SUM over a CASE.
 */
#include "vxtoppositionsreport.h"

vxTopPositionsReport::vxTopPositionsReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxTopPositionsReport::~vxTopPositionsReport() = default;

int vxTopPositionsReport::id() const
{
    return 4;
}

QString vxTopPositionsReport::name() const
{
    return tr("Top Positions");
}

vxReportBuilder *vxTopPositionsReport::clone() const
{
    // Built with the default arguments, so the custom report id, parent and name of this object
    // are not carried over; without a parent, the caller has to delete it.
    return new vxTopPositionsReport;
}

QString vxTopPositionsReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxTopPositionsReport::notesText() const
{
    return tr("<b>Top Positions Reports</b><hr><p>Use the Top Positions reports when you want to know what "
              "your rankings are broken out by Top 10, 20, and 30 positions in the search engine results. "
              "Various grouping options are available.</p><p>Click on any of the reports listed below this "
              "group to see a sample and a brief description.</p>");
}

void vxTopPositionsReport::defineColumns()
{
    clearColumns();
    // The aliases written out below end in 0 to 5, so 7 lies clear of them.
    _rc._NextAlias = 7;
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    // Each counts the group's result items whose rank is in its range: 1 to
    // 10 (not above 10), 11 to 20, 21 to 30.
    const struct
    {
        const char *heading;
        const char *fieldAlias;
        int type;
        int negate;
        const char *greaterThan;
        const char *from;
        const char *to;
    } ranges[] = {
        { "Top 10", "ri_item_rank2", 2, 1, "10", "", "" },
        { "Top 20", "ri_item_rank3", 4, 0, "", "11", "20" },
        { "Top 30", "ri_item_rank4", 4, 0, "", "21", "30" },
    };
    for (const auto &range : ranges) {
        // Held by reference, so that the settings below reach the report's own column and not a
        // copy.
        crColumn &column
            = addColumn(range.heading, "result_items", "ri", "item_rank", "SMALLINT", range.fieldAlias, 1, 2);
        column.crAggregate._FunctionName = QStringLiteral("SUM");
        // An item outside the range adds 0: ranks 3, 14, 18 and 31 give 1, 2 and 0 in the three
        // columns, and 31 counts nowhere.
        column.crCaseFunction._ElseValue = QStringLiteral("0");
        addWhenThen(column, QStringLiteral("1"), QStringLiteral("1"));
        crCondition inRange;
        inRange._Type = range.type;
        inRange._Not = range.negate;
        // Type 2 reads one bound, which _Not turns into "at most 10"; type 4 needs both ends.
        if (range.type == 2) {
            inRange._GreaterThan = QLatin1String(range.greaterThan);
        } else {
            inRange._BetweenX = QLatin1String(range.from);
            inRange._BetweenY = QLatin1String(range.to);
        }
        column.crCaseFunction.crFilter.push_back(inRange);
    }
    // Alias numbers follow column order from 0: the counts hold 2 to 4, so this is 5.
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url5");
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
