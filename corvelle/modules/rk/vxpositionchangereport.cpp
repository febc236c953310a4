/*
 * Sets up a cross-tab report with the best rank of a title per keyword, engine and ranking date.
 * The small methods return fixed texts and the id, while defineColumns holds the substance: it
 * sets the layout, adds five columns and gives Rank its change marks. It opens with clearColumns
 * and closes with finishColumns, and the columns are added between them in the order of their
 * alias numbers.
 */
#include "vxpositionchangereport.h"

vxPositionChangeReport::vxPositionChangeReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxPositionChangeReport::~vxPositionChangeReport() = default;

int vxPositionChangeReport::id() const
{
    return 12;
}

QString vxPositionChangeReport::name() const
{
    return tr("Position Change");
}

vxReportBuilder *vxPositionChangeReport::clone() const
{
    // Made with the default arguments and no parent: nothing of this object is carried over, and
    // the caller owns the result.
    return new vxPositionChangeReport;
}

QString vxPositionChangeReport::subTitle() const
{
    return tr("By Keyword/Engine/Title");
}

QString vxPositionChangeReport::notesText() const
{
    return tr("<b>Position Change Reports</b><hr><p>Use the Position Change reports when you want to know "
              "how your rankings have changed over time. These reports can generate large data sets and "
              "usually take longer to run. Various grouping options are available.</p><p>Click on any of the "
              "reports listed below this group to see a sample and a brief description.</p>");
}

void vxPositionChangeReport::defineColumns()
{
    clearColumns();
    // The aliases below end in 0 to 4, so 5 is the next free number; a further column here must
    // raise it.
    _rc._NextAlias = 5;
    _rc._Type = crPositionSummary::Crosstab;
    _rc._Style = 2;
    _filters.crRankings.crByList._Use = 3;
    // The nobr tags keep a long keyword on one line; Engine below is set in bold as well.
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword0"),
        QStringLiteral("<nobr>"), QStringLiteral("</nobr>"));
    setOlderEmphasis(addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name1"),
        QStringLiteral("<nobr><b>"), QStringLiteral("</b></nobr>"));
    setOlderEmphasis(addColumn("Title", "result_items", "ri", "item_title", "VARCHAR(255)", "ri_item_title2"),
        QStringLiteral("<nobr>"), QStringLiteral("</nobr>"));
    // The date part of the start: rankings of one day share a column.
    addColumn("Ranking Date", "rankings", "r", "started", "DATETIME", "r_started3", 5)
        .crCaseFunction._ElseValue
        = QStringLiteral("substr(started, 1, 10)");
    crColumn &rank = addColumn("Rank", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank4", 1);
    // Rank 1 is the best, so the minimum is the best rank: a title found at 8, 3 and 12 on one
    // date shows 3.
    rank.crAggregate._FunctionName = QStringLiteral("MIN");
    // Marks for ranks that came, went, rose or fell since the date before.
    const struct
    {
        const char *word;
        const char *prepend;
        const char *append;
        const char *replaceWith;
    } rules[] = {
        { "added", "<font color=#008000>", " (added)</font>", "" },
        { "down", "<font color=red>", " ([[diff]])</font>", "" },
        { "removed", "<font color=red>", " (dropped)</font>", "" },
        { "up", "<font color=#008000>", " ([[diff]])</font>", "" },
        { "zero", "", "", "--" },
    };
    // Each rule is stored under its own word, which must therefore be unique. The [[diff]] mark is
    // kept as plain text here. Only "zero" has a replacement, "--", and no tags around it.
    for (const auto &rule : rules) {
        crEmphasis emphasis;
        emphasis._Value = QLatin1String(rule.word);
        emphasis._Prepend = QLatin1String(rule.prepend);
        emphasis._Append = QLatin1String(rule.append);
        emphasis._ReplaceWith = QLatin1String(rule.replaceWith);
        rank.crEmphasize[emphasis._Value] = emphasis;
    }
    // Names the five columns added above and ten more.
    addStandardColumns(
        { "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain", "Result Set",
            "Listing Type", "Description", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
