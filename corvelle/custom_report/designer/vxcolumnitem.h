#pragma once

#include <QTreeWidgetItem>

#include "crcolumn.h"

// A row of the Columns page: its own copy of a report column and the layout
// it is shown under. From its position and the layout it knows the column's
// role, its indentation and whether it may be hidden. Its check box shows
// whether the column is printed: a column the layout needs shows a greyed tick
// (partially checked, not user-checkable) and is never hidden.
//
// The list must tell the row about a user's change of the check box through
// stateChange(); changes the row makes itself are guarded (updating()).
class vxColumnItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 23;
    // Indent level of column 0 (0 to 2), for the list's delegate.
    static constexpr int IndentRole = Qt::UserRole + 1;

    // Inserted after a row, or as the first row when after is null. The check
    // box is set by refresh(), which the page runs on every row after adding.
    vxColumnItem(QTreeWidget *list, QTreeWidgetItem *after, const crColumn &column, int style, int type,
        int chartStyle);
    ~vxColumnItem() override;

    crColumn &column() { return _column; }
    const crColumn &column() const { return _column; }
    bool isChecked() const { return checkState(0) == Qt::Checked; }
    bool updating() const { return _updating; }

    // 1-based place in the list, and the list's row count.
    int position() const;
    int rowCount() const;

    int role() const;
    int indentLevel() const;
    bool canHide() const;
    void setIndent(int level);
    void updateTexts();
    void refresh();
    void setStyle(int style);
    void setType(int type);
    void setChartStyle(int chartStyle);

    // The check box changed to on (ticked) or off by the user.
    void stateChange(bool on);

    // "Default", "Ascending" or "Descending" (any other value).
    static QString sortText(int sort);

private:
    crColumn _column;
    int _style;
    int _chartStyle;
    int _type;
    bool _updating = false;
};
