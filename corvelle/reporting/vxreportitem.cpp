#include "vxreportitem.h"

#include "vxreportbuilder.h"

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
