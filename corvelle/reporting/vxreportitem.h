#pragma once

#include <QTreeWidgetItem>

class vxReportBuilder;

// An item of the report tree that owns the report object it runs: the item
// deletes it with itself, so clearing the tree deletes every report.
class vxReportItem : public QTreeWidgetItem
{
public:
    vxReportItem(QTreeWidget *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report);
    vxReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report);
    ~vxReportItem() override;

    vxReportBuilder *report() const { return _report; }
    // Gives up the report (the caller deletes it); the item then has none.
    vxReportBuilder *takeReport();
    // The report group the item belongs to.
    virtual int groupId() const = 0;

protected:
    vxReportBuilder *_report = nullptr; // owned
};
