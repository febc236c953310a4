/*
 * Defines a stock report that pairs each engine and keyword with the suggestion text stored among
 * the page items. defineColumns() narrows the rows through a condition on a hidden column, not
 * through the report's filters, and hands the finished definition to the base class as the
 * default.
 */
#include "vxspellingsuggestionsreport.h"

vxSpellingSuggestionsReport::vxSpellingSuggestionsReport(
    int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxSpellingSuggestionsReport::~vxSpellingSuggestionsReport() = default;

int vxSpellingSuggestionsReport::id() const
{
    return 9;
}

QString vxSpellingSuggestionsReport::name() const
{
    return tr("Spelling Suggestions");
}

vxReportBuilder *vxSpellingSuggestionsReport::clone() const
{
    return new vxSpellingSuggestionsReport;
}

QString vxSpellingSuggestionsReport::subTitle() const
{
    return tr("By Engine");
}

QString vxSpellingSuggestionsReport::notesText() const
{
    return tr(
        "<b>Spelling Suggestions Reports</b><hr><p>Use the Spelling Suggestions reports to help you discover "
        "more potential keywords for your web site. Various grouping options are available.</p><p>Click on "
        "any of the reports listed below this group to see a sample and a brief description.</p>");
}

void vxSpellingSuggestionsReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 5;
    _rc._Style = 1;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    // The markup is given in the older emphasis form, which finishColumns() converts.
    setOlderEmphasis(
        addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1", 0, 1),
        QStringLiteral("<nobr>"), QStringLiteral("</nobr>"));
    addColumn("Spelling Suggestion", "page_items", "pi", "item_text", "TEXT", "pi_item_text2");
    // Only the spelling suggestions (page attribute 2).
    crColumn &pageItem = addColumn("Page Item", "page_items", "pi", "item_name", "TINYINT", "pi_item_name3");
    // The column is there to carry the condition, so it is kept out of the visible report.
    pageItem._Hidden = 1;
    crCondition suggestion;
    suggestion._Type = 0;
    suggestion._EqualTo = QStringLiteral("2");
    // The condition is filled in before it is appended, and the column reference is last used
    // here, before addStandardColumns() makes the list grow.
    pageItem.crField.crFilter.push_back(suggestion);
    addStandardColumns({ "Page Item", "Engine", "Keyword", "Listing Type", "Ranking ID", "Ranking Name",
        "Ranking Date", "Imported From" });
    // No filters were preset above, so the default filters are left as the base class set them.
    finishColumns();
}
