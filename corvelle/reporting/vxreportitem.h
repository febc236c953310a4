#pragma once

#include <functional>

#include <QTreeWidgetItem>

class vxReportBuilder;

// An item of the report tree that owns the report object it runs: the item
// deletes it with itself, so clearing the tree deletes every report. An item
// may get a maker instead of the report: the report is made the first time
// report() is asked for it.
class vxReportItem : public QTreeWidgetItem
{
public:
    using Maker = std::function<vxReportBuilder *()>;

    vxReportItem(QTreeWidget *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report);
    vxReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report);
    ~vxReportItem() override;

    vxReportBuilder *report() const;
    // Gives up the report (the caller deletes it); the item then has none.
    vxReportBuilder *takeReport();
    // The report group the item belongs to.
    virtual int groupId() const = 0;

protected:
    void setMaker(Maker make) { _make = std::move(make); }
    // Called once report() made the report (null when none was made).
    virtual void reportMade() { }

    // Both change when report() makes the report.
    mutable vxReportBuilder *_report = nullptr; // owned
    mutable Maker _make;
};
