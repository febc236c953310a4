#pragma once

#include <QTreeWidgetItem>

// A row of the Engine Properties task's engine list: a search engine, or
// "Global Properties" (engine 0, shown bold), whose options apply to all.
class vxEngineOptionsListViewItem : public QTreeWidgetItem
{
public:
    // Puts the row first.
    vxEngineOptionsListViewItem(QTreeWidget *parent, const QString &text, int engineId);
    // Puts the row behind after.
    vxEngineOptionsListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const QString &text, int engineId);

    int engineId() const { return _engineId; }
    QVariant data(int column, int role) const override;

private:
    int _engineId;
};
