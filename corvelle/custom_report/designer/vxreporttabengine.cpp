/*
 * Supplies the engine tables and texts to the common category page and converts between crEngines
 * and the page's filter.
 */
#include "vxreporttabengine.h"

namespace {

// With 2 as libraryIds, categories 1 and 2 both get the library icon.
const vxReportTabCategories::Kind kEngines { "vxReportTabEngine",
    QT_TRANSLATE_NOOP("vxReportTabEngine", "Engines"), "lvEngines",
    QT_TRANSLATE_NOOP("vxReportTabEngine", "Engine Categories"), "se_category", "se_link",
    QT_TRANSLATE_NOOP("vxReportTabEngine", "&Use engines in the selected rankings"), 2,
    "Failed loading project engines." };

vxCategoryFilter filterOf(const crEngines &engines)
{
    vxCategoryFilter filter;
    filter.notIn = engines._NotIn;
    filter.categorySort = engines._CategorySort;
    filter.useSelection = engines._UseSelection;
    filter.categories = engines.crCategories;
    return filter;
}

} // namespace

vxReportTabEngine::vxReportTabEngine(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxReportTabCategories(kEngines, parent, name, flags)
    , lvEngines(list)
{ }

// Builds a new value from the edited filter, so the caller's result does not follow later clicks;
// filterOf() is the reverse mapping, and a new field must be added to both.
crEngines vxReportTabEngine::customEngines() const
{
    crEngines engines;
    engines._NotIn = _customFilter.notIn;
    engines._CategorySort = _customFilter.categorySort;
    engines._UseSelection = _customFilter.useSelection;
    static_cast<std::set<int> &>(engines.crCategories) = _customFilter.categories;
    return engines;
}

void vxReportTabEngine::setCustomEngines(const crEngines &current, const crEngines &defaults)
{
    setFilters(filterOf(current), filterOf(defaults));
}
