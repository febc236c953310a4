/*
 * Declares a category list that supplies its table and icons, while adding, duplicating, clearing
 * and deleting categories stay in vxSourceListView.
 */
#pragma once

#include "vxsourcelistview.h"

// The keyword categories (table keywords_category).
class vxKeywordSourceListView : public vxSourceListView
{
    Q_OBJECT

public:
    explicit vxKeywordSourceListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    QString categoryTable() const override;
    QString categoryIcon(int categoryId, bool isSmart) const override;
};
