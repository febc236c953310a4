#include "vxcustomreportitem.h"

#include "vximages.h"
#include "vxreportbuilder.h"

vxCustomReportItem::vxCustomReportItem(
    QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &text, vxReportBuilder *report)
    : vxReportItem(parent, after, text, report)
{
    setTypeIcon(report);
}

vxCustomReportItem::~vxCustomReportItem() = default;

int vxCustomReportItem::groupId() const
{
    const auto *stock = dynamic_cast<const vxReportItem *>(parent());
    return stock ? stock->groupId() : 0;
}

QString vxCustomReportItem::typeImage(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("rpt_columnar_16.png");
    case 1:
        return QStringLiteral("rpt_crosstab_16.png");
    case 2:
        return QStringLiteral("rpt_chart_16.png");
    default:
        return QString();
    }
}

void vxCustomReportItem::setTypeIcon(vxReportBuilder *report)
{
    if (!report)
        return;
    const QString image = typeImage(report->type());
    if (image.isEmpty())
        return;
    setIcon(0, QIcon(loadPixmap(image)));
    setData(0, Qt::UserRole, image);
}
