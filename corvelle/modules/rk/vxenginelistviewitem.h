#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

class QTreeWidget;

// The row of one search engine of the shown query in the Query Engines list,
// with a row per keyword under it (vxKeywordListViewItem). Bold on a light
// blue ground; an inactive engine is grey and marked " (Inactive)". While one
// of its jobs runs (_busy) and the row is closed, the row itself turns the
// spinner, since the running keyword row cannot be seen. GUI thread.
class vxEngineListViewItem : public QTreeWidgetItem
{
public:
    enum { Type = QTreeWidgetItem::UserType + 1 };

    // Becomes the list's first top-level row; with no list the row stays
    // loose until the caller inserts it.
    vxEngineListViewItem(QTreeWidget *list, int engineId, const QString &name, bool inactive);

    // The row was opened: the running keyword row shows the spinner again.
    void showExpanded();
    // The row was closed: it takes the spinner over at frame 0.
    void showCollapsed();
    // Column 0 shows the engine's icon.
    void showIcon();
    // Column 0 shows a spinner frame (0 to 3).
    void showFrame(int frame);
    // The name of the image column 0 shows ("se_<id>.png", "spinner1.png" ...).
    QString iconName() const;

    // "spinner1.png" to "spinner4.png", loaded once per process.
    static QIcon spinnerFrame(int frame);
    static QString spinnerFrameName(int frame);

    int _engineId;
    bool _inactive;
    QIcon _icon;
    QString _iconName;
    int _frame = 1;
    bool _collapsed = false;
    bool _busy = false;

private:
    bool _showsIcon = true;
};
