/*
 * Declares a category list that differs from the keyword one in its table and in having two
 * library categories instead of one when it picks icons.
 */
#pragma once

#include "vxsourcelistview.h"

// The search engine categories (table se_category).
class vxSearchEngineSourceListView : public vxSourceListView
{
    Q_OBJECT

public:
    explicit vxSearchEngineSourceListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    QString categoryTable() const override;
    QString categoryIcon(int categoryId, bool isSmart) const override;
};
