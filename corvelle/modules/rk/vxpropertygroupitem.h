#pragma once

#include "vxpropertylistviewitem.h"

// A heading row of the engine options editor: bold, never edited.
class vxPropertyGroupItem : public vxPropertyListViewItem
{
public:
    vxPropertyGroupItem(QTreeWidget *parent, const QString &caption);
    vxPropertyGroupItem(QTreeWidgetItem *parent, const QString &caption);

    void takeEditorValue(QWidget *editor) override;
    void restoreValue(QWidget *editor) override;
    QWidget *createEditor(QWidget *parent) override;
    QVariant data(int column, int role) const override;
};
