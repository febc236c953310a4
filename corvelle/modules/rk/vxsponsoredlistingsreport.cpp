/*
 * Defines a stock report of paid results, grouped under engine and keyword, with location, page,
 * position and address for each. defineColumns() works in two parts: it first presets the result
 * set filter, then adds the visible columns and the hidden standard ones. finishColumns() stores
 * both parts as defaults.
 */
#include "vxsponsoredlistingsreport.h"

vxSponsoredListingsReport::vxSponsoredListingsReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxSponsoredListingsReport::~vxSponsoredListingsReport() = default;

int vxSponsoredListingsReport::id() const
{
    return 11;
}

QString vxSponsoredListingsReport::name() const
{
    return tr("Sponsored Listings");
}

vxReportBuilder *vxSponsoredListingsReport::clone() const
{
    return new vxSponsoredListingsReport;
}

QString vxSponsoredListingsReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxSponsoredListingsReport::notesText() const
{
    return tr("<b>Sponsored Listings Reports</b><hr><p>Use the Sponsored Listings reports when you need help "
              "determining who your competitors might be based on who is purchasing Sponsored Listings in "
              "your keyword space. Various grouping options are available.</p><p>Click on any of the reports "
              "listed below this group to see a sample and a brief description.</p>");
}

void vxSponsoredListingsReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 7;
    // Sponsored results only: top, bottom, right and left.
    _filters.crResultSet.crCategories.clear();
    // Inserted into a set of categories emptied just before, so exactly these four types remain
    // however often the definition is rebuilt.
    for (int type : { 2, 3, 4, 5 })
        _filters.crResultSet.crCategories.insert(type);
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    // The reference is used by the loop below, so no other column may be added before that loop
    // ends.
    crColumn &location = addColumn("Location", "result_items", "ri", "set_type", "TINYINT", "ri_set_type2");
    const struct
    {
        const char *type;
        const char *text;
    } locations[] = { { "2", QT_TRANSLATE_NOOP("vxRankingReport", "Top") },
        { "3", QT_TRANSLATE_NOOP("vxRankingReport", "Bottom") },
        { "4", QT_TRANSLATE_NOOP("vxRankingReport", "Right") },
        { "5", QT_TRANSLATE_NOOP("vxRankingReport", "Left") } };
    // Each rule is stored under the value it matches, so a stored set type of 2 is shown as Top
    // and 5 as Left. The types are the same four that the filter lets through.
    for (const auto &entry : locations) {
        crEmphasis rule;
        rule._Value = QLatin1String(entry.type);
        // The class declares no Q_OBJECT of its own, so tr() looks the text up in the context of
        // the nearest base class that has one; adding the macro here would change that context.
        rule._ReplaceWith = tr(entry.text);
        location.crEmphasize[rule._Value] = rule;
    }
    addColumn("Page", "result_items", "ri", "item_page", "TINYINT", "ri_item_page3", 1, 1);
    addColumn("Position", "result_items", "ri", "item_position", "SMALLINT", "ri_item_position4", 1, 1);
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url5");
    // Page, Position and others appear a second time as hidden templates. Their aliases differ
    // from the visible ones, for example ri_item_page against ri_item_page3.
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    // Passing true makes the result set preset part of the defaults too.
    finishColumns(true);
}
