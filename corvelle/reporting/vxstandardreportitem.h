#pragma once

#include <functional>
#include <memory>

#include <QByteArray>

#include "vxreportitem.h"

struct vxCustomReportMaking;
struct vxCustomReportRow;
struct vxCustomReportRows;

// A stock report at the top level of the report tree. Never selected (it
// can still be the current item); its text counts its custom reports once
// updateText() is called by whoever adds or removes them.
//
// A fill may leave the items of its custom reports pending: the item keeps
// their rows (shared with the fill's other stock items) and makes the items
// the first time anything needs them, which must call makeCustomItems()
// before it walks the children. Until then the item shows the indicator of
// children it does not have yet.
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
    // "Name", or "Name (n report[s])" with n custom reports below, made or
    // pending.
    void updateText();
    // The custom reports below, made or pending.
    int customReportCount() const;

    // Rows [first, end) of rows are its custom reports, their items made
    // when first needed.
    void setPendingCustomItems(std::shared_ptr<const vxCustomReportRows> rows,
        std::shared_ptr<const vxCustomReportMaking> making, qsizetype first, qsizetype end);
    // Makes the pending items, after any it has, in the rows' order; does
    // nothing once they are made.
    void makeCustomItems();
    // The rows of the items not made yet (none once made).
    const vxCustomReportRow *pendingBegin() const;
    const vxCustomReportRow *pendingEnd() const;
    // Its custom reports' identities (vxReportFileIndex::identity), in
    // order, to take until it returns true; true when it did. The pending
    // rows' outlines tell them without the items; when one does not, the
    // items are made, and the report of any whose outline does not.
    bool anyCustomIdentity(const std::function<bool(const QByteArray &identity)> &take);

private:
    void setLook();

    int _groupId;
    int _standardReportId;
    QString _name;
    // The pending items' rows; null once made.
    std::shared_ptr<const vxCustomReportRows> _pendingRows;
    std::shared_ptr<const vxCustomReportMaking> _making;
    qsizetype _pendingFirst = 0;
    qsizetype _pendingEnd = 0;
};
