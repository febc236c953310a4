#pragma once

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

class QTreeWidgetItem;

// The report tree of a report-showing task: one column "Reports", stock
// reports at the top level with their custom reports below, never sorted.
// A double click over an item emits doubleClick() only (the item neither
// opens nor closes); Return and Space over the current item, and the context
// menu (which first makes the pressed item current), have signals of their
// own for the report manager. An item whose text the pane cuts short shows
// its whole text as its tip (above the item's own tip, if any).
class vxReportsListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit vxReportsListView(QWidget *parent = nullptr, const QString &name = QString());
    ~vxReportsListView() override;

    // The width the widest item needs, with its indentation, whether its
    // parent is open or not; custom reports whose items are still pending
    // count as those items will, without being made.
    int widestRow() const;
    // The picture of an image name (loadPixmap), loaded once for all the
    // items that show it: a tree may hold thousands.
    QIcon picture(const QString &image);

signals:
    void doubleClick(QTreeWidgetItem *item);
    void returnPressed(QTreeWidgetItem *item);
    void spacePressed(QTreeWidgetItem *item);
    // globalPos in screen coordinates; item null over empty space.
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos, int column);
    // Rows were added or an item's look changed: widestRow() may have grown.
    void rowsChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QHash<QString, QIcon> _pictures;
};
