#pragma once

#include <QByteArray>

#include "vxreportitem.h"

struct vxCustomReportOutline;
class vxReportsListView;

// A custom report, always below the item of its stock report; its picture
// shows the report's layout (columnar, cross-tab, chart). A report without a
// name shows as "(no name)"; one whose definition did not load is marked as
// damaged, with the warning picture.
class vxCustomReportItem : public vxReportItem
{
public:
    vxCustomReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, vxReportBuilder *report);
    // Custom report customReportId, whose definition make reads when the
    // report is first asked for: until then the item shows what the outline
    // of its stored texts tells (the picture of its layout, or its damage).
    vxCustomReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, int customReportId,
        const vxCustomReportOutline &outline, Maker make);
    // The same, made without a parent, to be added to an item of view with
    // the other items of its stock report at once (each item added alone
    // tells the view, which costs more than the item itself).
    vxCustomReportItem(vxReportsListView *view, const QString &name, int customReportId,
        const vxCustomReportOutline &outline, Maker make);
    ~vxCustomReportItem() override;

    // Known without making the report.
    int customReportId() const;
    // What the duplicate check compares (vxReportFileIndex::identity): from
    // the outline while the report is not made and the outline tells it,
    // else from the report, made for it. Empty without a report.
    QByteArray identity() const;

    // Shows the report's name (as above).
    void showName(const QString &name);
    // The text of an item for name: "(no name)" for a blank one, "(damaged)"
    // after a damaged report's.
    static QString itemText(const QString &name, bool damaged);

    // The parent's group.
    int groupId() const override;
    // The picture of the report's layout type; other types keep the picture.
    void setTypeIcon(vxReportBuilder *report);
    // The picture name of a layout type, empty for an unknown one.
    static QString typeImage(int type);
    // The picture name an item shows for a report (or outline) of type,
    // damaged or not; empty: none.
    static QString pictureOf(bool damaged, int type);

protected:
    // Shows the made report in place of the outline.
    void reportMade() override;

private:
    void setLook(bool damaged, int type, vxReportsListView *view = nullptr);
    void setOutline(const QString &name, int type, vxReportsListView *view, Maker make);

    int _customReportId = 0; // of a report not made yet
    QString _name; // shown once the report is made
    QString _damage; // the outline's, until the report is made
    QByteArray _identity; // the outline's; empty when it does not tell
};
