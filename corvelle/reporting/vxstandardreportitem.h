#pragma once

#include "vxreportitem.h"

// A stock report at the top level of the report tree. Never selected (it
// can still be the current item); its text counts its custom reports once
// updateText() is called by whoever adds or removes them.
class vxStandardReportItem : public vxReportItem
{
public:
    vxStandardReportItem(
        QTreeWidget *listView, QTreeWidgetItem *after, const QString &name, int groupId, vxReportBuilder *report);
    // The stock report standardReportId of groupId, made by make when first asked for.
    vxStandardReportItem(QTreeWidget *listView, QTreeWidgetItem *after, const QString &name, int groupId,
        int standardReportId, Maker make);
    ~vxStandardReportItem() override;

    int groupId() const override { return _groupId; }
    // Known without making the report.
    int standardReportId() const { return _standardReportId; }
    QString name() const { return _name; }
    // "Name", or "Name (n report[s])" with n custom reports below.
    void updateText();

private:
    void setLook();

    int _groupId;
    int _standardReportId;
    QString _name;
};
