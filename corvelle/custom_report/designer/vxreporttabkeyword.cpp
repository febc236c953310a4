/*
 * Supplies the keyword tables and texts to the common category page and converts between
 * crKeywords and the page's filter.
 */
#include "vxreporttabkeyword.h"

namespace {

const vxReportTabCategories::Kind kKeywords { "vxReportTabKeyword",
    QT_TRANSLATE_NOOP("vxReportTabKeyword", "Keywords"), "lvKeywords",
    QT_TRANSLATE_NOOP("vxReportTabKeyword", "Keyword Categories"), "keywords_category", "keywords_link",
    QT_TRANSLATE_NOOP("vxReportTabKeyword", "&Use keywords in the selected rankings"), 1,
    "Failed loading project keywords." };

// Copies the ids too, so edits on the page leave the caller's crKeywords untouched.
vxCategoryFilter filterOf(const crKeywords &keywords)
{
    vxCategoryFilter filter;
    filter.notIn = keywords._NotIn;
    filter.categorySort = keywords._CategorySort;
    filter.useSelection = keywords._UseSelection;
    filter.categories = keywords.crCategories;
    return filter;
}

} // namespace

vxReportTabKeyword::vxReportTabKeyword(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxReportTabCategories(kKeywords, parent, name, flags)
    , lvKeywords(list)
{ }

// The reverse of filterOf(): a field missing from either one would be lost on the way through the
// page. Ids without a row in the list are returned as well.
crKeywords vxReportTabKeyword::customKeywords() const
{
    crKeywords keywords;
    keywords._NotIn = _customFilter.notIn;
    keywords._CategorySort = _customFilter.categorySort;
    keywords._UseSelection = _customFilter.useSelection;
    static_cast<std::set<int> &>(keywords.crCategories) = _customFilter.categories;
    return keywords;
}

void vxReportTabKeyword::setCustomKeywords(const crKeywords &current, const crKeywords &defaults)
{
    setFilters(filterOf(current), filterOf(defaults));
}
