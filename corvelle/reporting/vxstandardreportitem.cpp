#include "vxstandardreportitem.h"

#include <QCoreApplication>

#include "vximages.h"
#include "vxreportbuilder.h"
#include "vxreportslistview.h"

vxStandardReportItem::vxStandardReportItem(
    QTreeWidget *listView, QTreeWidgetItem *after, const QString &name, int groupId, vxReportBuilder *report)
    : vxReportItem(listView, after, name, report)
    , _groupId(groupId)
    , _standardReportId(report ? report->id() : 0)
    , _name(name)
{
    setLook();
}

vxStandardReportItem::vxStandardReportItem(QTreeWidget *listView, QTreeWidgetItem *after, const QString &name,
    int groupId, int standardReportId, Maker make)
    : vxReportItem(listView, after, name, nullptr)
    , _groupId(groupId)
    , _standardReportId(standardReportId)
    , _name(name)
{
    setMaker(std::move(make));
    setLook();
}

void vxStandardReportItem::setLook()
{
    setFlags(flags() & ~Qt::ItemIsSelectable);
    const QString image = QStringLiteral("rpt_group_16.png");
    // The view's picture, loaded once for all its stock reports.
    auto *view = dynamic_cast<vxReportsListView *>(treeWidget());
    setIcon(0, view ? view->picture(image) : QIcon(loadPixmap(image)));
    setData(0, Qt::UserRole, image);
}

vxStandardReportItem::~vxStandardReportItem() = default;

void vxStandardReportItem::updateText()
{
    const int count = childCount();
    if (count == 0) {
        setText(0, _name);
        return;
    }
    setText(0,
        QCoreApplication::translate("vxReportManager", "%1 (%2 %3)")
            .arg(_name, QString::number(count),
                count == 1 ? QStringLiteral("report") : QStringLiteral("reports")));
}
