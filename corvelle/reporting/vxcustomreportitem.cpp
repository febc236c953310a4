/*
 * Shows a custom report as a tree item in one of two states. Without a report, the item draws its
 * text, picture and identity from the values an outline gave it; with one, the report's own values
 * win. Name and picture take separate paths, through showName() and setLook(), and reportMade()
 * sends both through again to replace what the outline showed.
 */
#include "vxcustomreportitem.h"

#include <QCoreApplication>

#include "vxcustomreportoutline.h"
#include "vximages.h"
#include "vxreportbuilder.h"
#include "vxreportfileindex.h"
#include "vxreportslistview.h"

vxCustomReportItem::vxCustomReportItem(
    QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, vxReportBuilder *report)
    : vxReportItem(parent, after, QString(), report)
{
    showName(name);
    setTypeIcon(report);
}

vxCustomReportItem::vxCustomReportItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name,
    int customReportId, const vxCustomReportOutline &outline, Maker make)
    : vxReportItem(parent, after, QString(), nullptr)
    , _customReportId(customReportId)
    , _damage(outline.damage)
    , _identity(outline.identity)
{
    setOutline(name, outline.type, nullptr, std::move(make));
}

vxCustomReportItem::vxCustomReportItem(vxReportsListView *view, const QString &name, int customReportId,
    const vxCustomReportOutline &outline, Maker make)
    : vxReportItem(static_cast<QTreeWidgetItem *>(nullptr), nullptr, QString(), nullptr)
    , _customReportId(customReportId)
    , _damage(outline.damage)
    , _identity(outline.identity)
{
    setOutline(name, outline.type, view, std::move(make));
}

// Reads _damage for both the text and the picture, so the constructors fill it in their
// initialiser lists before calling this. The plain name is kept because the item's text may
// already carry "(no name)" or "(damaged)".
void vxCustomReportItem::setOutline(const QString &name, int type, vxReportsListView *view, Maker make)
{
    showName(name);
    setLook(!_damage.isEmpty(), type, view);
    _name = name;
    // The maker as given: thousands of items, each made when first asked.
    setMaker(std::move(make));
}

void vxCustomReportItem::reportMade()
{
    _damage.clear();
    showName(_name);
    setTypeIcon(_report);
}

int vxCustomReportItem::customReportId() const
{
    return _report ? _report->customReportId() : _customReportId;
}

QByteArray vxCustomReportItem::identity() const
{
    // An empty outline identity means unknown, so it falls through to report(), which can cost
    // reading the whole definition.
    if (!_report && !_identity.isEmpty())
        return _identity;
    const vxReportBuilder *made = report();
    return made ? vxReportFileIndex::identity(*made) : QByteArray();
}

QString vxCustomReportItem::itemText(const QString &name, bool damaged)
{
    // Trimming only decides whether the name is blank; other names keep their spaces. A damaged
    // report named "  " shows as "(no name) (damaged)".
    const QString shown = name.trimmed().isEmpty() ? QCoreApplication::translate("vxReportBuilder", "(no name)") : name;
    return damaged ? QCoreApplication::translate("vxReportManager", "%1 (damaged)").arg(shown) : shown;
}

void vxCustomReportItem::showName(const QString &name)
{
    const QString damage = _report ? (_report->isDamaged() ? _report->damage() : QString()) : _damage;
    setText(0, itemText(name, !damage.isEmpty()));
    if (!damage.isEmpty())
        setToolTip(0, QCoreApplication::translate("vxReportManager", "Its definition could not be read: %1")
                          .arg(damage));
}

vxCustomReportItem::~vxCustomReportItem() = default;

int vxCustomReportItem::groupId() const
{
    // The cast also gives null while the item has no parent, so the group is 0 until it is added
    // below its stock report.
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
    if (report)
        setLook(report->isDamaged(), report->type());
}

QString vxCustomReportItem::pictureOf(bool damaged, int type)
{
    // Damage outranks the layout: type 1 gives the cross-tab picture, but the warning when
    // damaged.
    return damaged ? QStringLiteral("report_warning.png") : typeImage(type);
}

void vxCustomReportItem::setLook(bool damaged, int type, vxReportsListView *view)
{
    const QString image = pictureOf(damaged, type);
    // An undamaged outline of type -1 ends here, leaving both the icon and the stored picture name
    // as they were.
    if (image.isEmpty())
        return;
    // An item made without a parent is in no tree yet, so treeWidget() would find nothing; its
    // constructor passes the view instead.
    if (!view)
        view = dynamic_cast<vxReportsListView *>(treeWidget());
    setIcon(0, view ? view->picture(image) : QIcon(loadPixmap(image)));
    setData(0, Qt::UserRole, image);
}
