/*
 * Keeps a row whose only content is its caption in column 0: the editor hooks do nothing and
 * createEditor returns null.
 */
#include "vxpropertygroupitem.h"

#include <QFont>
#include <QTreeWidget>

vxPropertyGroupItem::vxPropertyGroupItem(QTreeWidget *parent, const QString &caption)
    : vxPropertyListViewItem(parent)
{
    setText(0, caption);
}

vxPropertyGroupItem::vxPropertyGroupItem(QTreeWidgetItem *parent, const QString &caption)
    : vxPropertyListViewItem(parent)
{
    setText(0, caption);
}

void vxPropertyGroupItem::takeEditorValue(QWidget *) { }

void vxPropertyGroupItem::restoreValue(QWidget *) { }

QWidget *vxPropertyGroupItem::createEditor(QWidget *)
{
    return nullptr;
}

QVariant vxPropertyGroupItem::data(int column, int role) const
{
    // An item that is in no tree has no font to derive from, so the base class answers for it.
    if (role == Qt::FontRole && treeWidget()) {
        QFont bold = treeWidget()->font();
        bold.setWeight(QFont::Bold);
        return bold;
    }
    return vxPropertyListViewItem::data(column, role);
}
