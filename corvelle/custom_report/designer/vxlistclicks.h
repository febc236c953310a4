#pragma once

#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;

// The clicks of a list as the designer's forms react to them: a click or a
// double click on a row gives that row, one on the empty part of the list
// gives null (a QTreeWidget says nothing there). Clicks on a row come after
// the list has handled them (a check box has already changed). Owned by the
// list.
class vxListClicks : public QObject
{
    Q_OBJECT

public:
    explicit vxListClicks(QTreeWidget *list);

signals:
    void clicked(QTreeWidgetItem *item);
    void doubleClicked(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *_list;
};
