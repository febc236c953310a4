#pragma once

#include <QString>
#include <QTreeWidgetItem>

class vxDetailListView;

// One row of a detail list: a detail (keyword, engine, domain) as linked into
// the category the list shows. Column 0 is the name; it can be renamed in
// place when the list was editable at the row's creation.
class vxDetailListViewItem : public QTreeWidgetItem
{
public:
    // The row is not yet in a list: the list inserts it (in bulk while loading).
    vxDetailListViewItem(const QString &label0, const QString &label1, int linkId, int detailId,
        int categoryId, bool noDelete, int displayOrder, bool renameEnabled);
    // The row at the end of list, or after the given row.
    vxDetailListViewItem(vxDetailListView *list, QTreeWidgetItem *after, const QString &label0,
        const QString &label1, int linkId, int detailId, int categoryId, bool noDelete, int displayOrder,
        const QStringList &moreLabels = {});

    vxDetailListView *detailList() const;

    // Rows compare by display order, except while the list sorts by a header
    // click, when they compare by the column's text.
    bool operator<(const QTreeWidgetItem &other) const override;

    // In-place rename of column 0 (other columns do nothing).
    void startRename(int column);
    // The editor's text for column 0: stored when the list accepts it, else
    // refused with the list's warning and the editor opened again on it.
    void okRename(int column, const QString &text);
    void cancelRename(int column);

    // Forwarded to the list.
    int validDetailItemText(QString &text, int detailId);
    QString invalidTitle() const;
    QString invalidText() const;
    QString duplicateText() const;

    int _linkId = -1;
    int _detailId = -1;
    int _categoryId = -1;
    bool _noDelete = false;
    int _displayOrder = -1;
    QString _oldName; // the name before a rename
};
