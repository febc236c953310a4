#include "vxtoolboxcentertextstyle.h"

#include <QIcon>
#include <QStyleFactory>

vxToolboxCenterTextStyle::vxToolboxCenterTextStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

vxToolboxCenterTextStyle::~vxToolboxCenterTextStyle() = default;

void vxToolboxCenterTextStyle::drawItemText(QPainter *painter, const QRect &rect, int flags,
    const QPalette &pal, bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // The untranslated module names: the navigator's page captions.
    if (text == QLatin1String("Website Ranking") || text == QLatin1String("Project Tools")) {
        QProxyStyle::drawItemText(painter, rect,
            (flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) | Qt::AlignCenter, pal, enabled,
            text + QLatin1String("  "), textRole);
        return;
    }
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
}

QIcon vxToolboxCenterTextStyle::standardIcon(
    StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // Fusion reads each of its icons from a picture; every tool bar asks for
    // its extension button's as it is made.
    if (_unseen)
        return QIcon();
    return QProxyStyle::standardIcon(icon, option, widget);
}
