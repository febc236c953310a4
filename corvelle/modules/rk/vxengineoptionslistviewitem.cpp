/*
 * Adds engine rows at the top of a list or behind a given row, and works out the bold font of
 * engine 0 on request instead of storing it.
 */
#include "vxengineoptionslistviewitem.h"

#include <QFont>
#include <QTreeWidget>

vxEngineOptionsListViewItem::vxEngineOptionsListViewItem(QTreeWidget *parent, const QString &text, int engineId)
    : QTreeWidgetItem(QStringList { text })
    , _engineId(engineId)
{
    if (parent)
        parent->insertTopLevelItem(0, this);
}

vxEngineOptionsListViewItem::vxEngineOptionsListViewItem(
    QTreeWidget *parent, QTreeWidgetItem *after, const QString &text, int engineId)
    : QTreeWidgetItem(parent, after)
    , _engineId(engineId)
{
    setText(0, text);
}

QVariant vxEngineOptionsListViewItem::data(int column, int role) const
{
    // Starting from the list's font keeps its family and size; a row outside a list has none to
    // start from.
    if (role == Qt::FontRole && _engineId == 0 && treeWidget()) {
        QFont bold = treeWidget()->font();
        bold.setWeight(QFont::Bold);
        return bold;
    }
    return QTreeWidgetItem::data(column, role);
}
