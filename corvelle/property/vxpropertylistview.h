#pragma once

#include <QColor>
#include <QTreeWidget>

class vxPropertyListViewItem;

// A two-column list of named settings, "Property" and "Value", whose Value
// cell is edited in place: the row makes its own editor and the list lays it
// over the cell. A commit (a click anywhere in the list, Return, or
// sourceChanged) emits itemEdited with the row; a discard (Escape,
// cancelEdit) emits nothing. The list stores nothing itself.
//
// A row that is deleted while it is being edited takes its editor with it
// and ends the edit without a signal, so the list never reaches a deleted row.
// GUI thread only.
class vxPropertyListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit vxPropertyListView(QWidget *parent = nullptr, const QString &name = QString());
    ~vxPropertyListView() override;

    // Starts editing a row; rows that make no editor are left alone.
    void editItem(QTreeWidgetItem *item);
    // Reads the colour of every second row from the settings (organisation
    // "Bexmoor", product "qd", "/colors" "/property/rule_highlight/").
    void readColors();

    vxPropertyListViewItem *editingItem() const { return _editingItem; }
    // No valid colour until readColors found a stored text.
    QColor ruleHighlight() const { return _ruleHighlight; }

public slots:
    // Commits a running edit (the owner calls it before it shows other values).
    void sourceChanged(QTreeWidgetItem *item);
    void mouseClick(QTreeWidgetItem *item, const QPoint &position, int column);
    void returnPressed(QTreeWidgetItem *item);
    // Follows a header section that was resized or moved.
    void updateItem();
    // Discards a running edit.
    void cancelEdit();

signals:
    // An edit was committed; the row's Value cell holds the editor's text.
    void itemEdited(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    friend class vxPropertyListViewItem;

    // Ends the edit with a commit and returns the row that was edited.
    vxPropertyListViewItem *commitEditing();

    vxPropertyListViewItem *_editingItem = nullptr;
    QColor _ruleHighlight;
};
