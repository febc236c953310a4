#pragma once

#include "vxreportitem.h"

// A custom report, always below the item of its stock report; its picture
// shows the report's layout (columnar, cross-tab, chart).
class vxCustomReportItem : public vxReportItem
{
public:
    vxCustomReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report);
    ~vxCustomReportItem() override;

    // The parent's group.
    int groupId() const override;
    // The picture of the report's layout type; other types keep the picture.
    void setTypeIcon(vxReportBuilder *report);
    // The picture name of a layout type, empty for an unknown one.
    static QString typeImage(int type);
};
