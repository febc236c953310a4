/*
 * Adapts the general category list to the keyword categories: one column stretched over the full
 * width, the table to read, and an icon for each kind of category.
 */
#include "vxkeywordsourcelistview.h"

#include <QHeaderView>

vxKeywordSourceListView::vxKeywordSourceListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxSourceListView(parent, name, flags)
{
    setHeaderLabels({ tr("Categories") });
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
}

QString vxKeywordSourceListView::categoryTable() const
{
    return QStringLiteral("keywords_category");
}

// The library test comes first, so category 1 shows the library icon even when isSmart is true.
QString vxKeywordSourceListView::categoryIcon(int categoryId, bool isSmart) const
{
    if (categoryId == 1)
        return QStringLiteral("lib_16.png");
    return isSmart ? QStringLiteral("smart_16.png") : QStringLiteral("libnormal_16.png");
}
