/*
 * Adapts the general category list to the engine categories: one column stretched over the full
 * width, the table to read, and the icons.
 */
#include "vxsearchenginesourcelistview.h"

#include <QHeaderView>

vxSearchEngineSourceListView::vxSearchEngineSourceListView(
    QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxSourceListView(parent, name, flags)
{
    setHeaderLabels({ tr("Categories") });
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
}

QString vxSearchEngineSourceListView::categoryTable() const
{
    return QStringLiteral("se_category");
}

// Ids 1 and 2 are tested before isSmart, so they keep the library icon whatever the flag says.
// Category 5 gets the smart or the normal icon.
QString vxSearchEngineSourceListView::categoryIcon(int categoryId, bool isSmart) const
{
    // Both libraries, the active and the inactive one.
    if (categoryId == 1 || categoryId == 2)
        return QStringLiteral("lib_16.png");
    return isSmart ? QStringLiteral("smart_16.png") : QStringLiteral("libnormal_16.png");
}
