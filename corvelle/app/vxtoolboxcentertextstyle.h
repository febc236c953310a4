#pragma once

#include <QProxyStyle>

// The application's style: Fusion, except that the navigator's two module
// captions are drawn centred with two trailing blanks.
class vxToolboxCenterTextStyle : public QProxyStyle
{
    Q_OBJECT

public:
    vxToolboxCenterTextStyle();
    ~vxToolboxCenterTextStyle() override;

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
        const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};
