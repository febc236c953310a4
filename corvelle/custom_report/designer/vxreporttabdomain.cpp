/*
 * Supplies the domain tables and texts to the common category page and converts between crDomains
 * and the page's filter.
 */
#include "vxreporttabdomain.h"

namespace {

const vxReportTabCategories::Kind kDomains { "vxReportTabDomain",
    QT_TRANSLATE_NOOP("vxReportTabDomain", "Domains"), "lvDomains",
    QT_TRANSLATE_NOOP("vxReportTabDomain", "Domain Categories"), "urls_category", "urls_link", nullptr, 1,
    "Failed loading project domains." };

// useSelection keeps its initial 0, as this page has no such box.
vxCategoryFilter filterOf(const crDomains &domains)
{
    vxCategoryFilter filter;
    filter.notIn = domains._NotIn;
    filter.categorySort = domains._CategorySort;
    filter.categories = domains.crCategories;
    return filter;
}

} // namespace

vxReportTabDomain::vxReportTabDomain(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxReportTabCategories(kDomains, parent, name, flags)
    , lvDomains(list)
{ }

crDomains vxReportTabDomain::customDomains() const
{
    crDomains domains;
    domains._NotIn = _customFilter.notIn;
    domains._CategorySort = _customFilter.categorySort;
    // The filter holds a plain std::set<int>, so the cast selects that class's own assignment to
    // replace the ids.
    static_cast<std::set<int> &>(domains.crCategories) = _customFilter.categories;
    return domains;
}

void vxReportTabDomain::setCustomDomains(const crDomains &current, const crDomains &defaults)
{
    setFilters(filterOf(current), filterOf(defaults));
}
