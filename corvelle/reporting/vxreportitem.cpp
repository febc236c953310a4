#include "vxreportitem.h"

#include "vxreportbuilder.h"
#include "vxstandardreportitem.h"

vxReportItem::vxReportItem(
    QTreeWidget *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report)
    : QTreeWidgetItem(QStringList { text })
    , _report(report)
{
    if (parent)
        parent->insertTopLevelItem(after ? parent->indexOfTopLevelItem(after) + 1 : 0, this);
}

vxReportItem::vxReportItem(
    QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report)
    : QTreeWidgetItem(QStringList { text })
    , _report(report)
{
    // Its place is among all its siblings: pending ones are made first.
    if (auto *stock = dynamic_cast<vxStandardReportItem *>(parent))
        stock->makeCustomItems();
    if (parent)
        parent->insertChild(after ? parent->indexOfChild(after) + 1 : 0, this);
}

vxReportItem::~vxReportItem()
{
    delete _report;
    _report = nullptr;
}

vxReportBuilder *vxReportItem::report() const
{
    if (!_report && _make) {
        const Maker make = std::move(_make);
        _make = nullptr;
        _report = make();
        const_cast<vxReportItem *>(this)->reportMade();
    }
    return _report;
}

vxReportBuilder *vxReportItem::takeReport()
{
    vxReportBuilder *report = this->report();
    _report = nullptr;
    return report;
}
