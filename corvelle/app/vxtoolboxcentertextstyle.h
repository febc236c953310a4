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
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;

    // For a process whose windows nobody can see: the style's own icons are
    // left empty instead of read from their pictures.
    void setUnseen(bool unseen) { _unseen = unseen; }

private:
    bool _unseen = false;
};
