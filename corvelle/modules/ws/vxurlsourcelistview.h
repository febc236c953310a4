/*
 * Adapts the general category list to domain names by overriding only its table name and its row
 * icon, chosen by id and smart flag.
 */
#pragma once

#include "vxsourcelistview.h"

// The domain name categories (table urls_category).
class vxUrlSourceListView : public vxSourceListView
{
    Q_OBJECT

public:
    explicit vxUrlSourceListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    QString categoryTable() const override;
    QString categoryIcon(int categoryId, bool isSmart) const override;
};
