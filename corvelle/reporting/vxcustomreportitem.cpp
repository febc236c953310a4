#include "vxcustomreportitem.h"

#include <QCoreApplication>

#include "vximages.h"
#include "vxreportbuilder.h"

vxCustomReportItem::vxCustomReportItem(
    QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, vxReportBuilder *report)
    : vxReportItem(parent, after, QString(), report)
{
    showName(name);
    setTypeIcon(report);
}

vxCustomReportItem::vxCustomReportItem(
    QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, int customReportId, Maker make)
    : vxReportItem(parent, after, QString(), nullptr)
    , _customReportId(customReportId)
{
    setText(0, itemText(name, false));
    setMaker([this, name, make = std::move(make)]() -> vxReportBuilder * {
        vxReportBuilder *report = make();
        _report = report;
        showName(name);
        setTypeIcon(report);
        return report;
    });
}

int vxCustomReportItem::customReportId() const
{
    return _report ? _report->customReportId() : _customReportId;
}

QString vxCustomReportItem::itemText(const QString &name, bool damaged)
{
    const QString shown = name.trimmed().isEmpty() ? QCoreApplication::translate("vxReportBuilder", "(no name)") : name;
    return damaged ? QCoreApplication::translate("vxReportManager", "%1 (damaged)").arg(shown) : shown;
}

void vxCustomReportItem::showName(const QString &name)
{
    const bool damaged = _report && _report->isDamaged();
    setText(0, itemText(name, damaged));
    if (damaged)
        setToolTip(0, QCoreApplication::translate("vxReportManager", "Its definition could not be read: %1")
                          .arg(_report->damage()));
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
    const QString image = report->isDamaged() ? QStringLiteral("report_warning.png") : typeImage(report->type());
    if (image.isEmpty())
        return;
    setIcon(0, QIcon(loadPixmap(image)));
    setData(0, Qt::UserRole, image);
}
