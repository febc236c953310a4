#pragma once

#include <QPixmap>
#include <QSplashScreen>

// The start-up splash screen: the start picture with the current step written
// in white into the band at (102, 303), 296 x 22 pixels. While it exists,
// splashScreen points to it.
class vxSplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    explicit vxSplashScreen(const QPixmap &pixmap = QPixmap(), Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxSplashScreen() override;

    static QRect messageRect(const QRect &widgetRect);

protected:
    void drawContents(QPainter *painter) override;
};

extern vxSplashScreen *splashScreen;

// When the splash screen exists: makes text its message (messageChanged is
// emitted), repaints it at once and processes pending events other than user
// input. Nothing otherwise (unattended start, hide_splash).
void splashMessage(const QString &text);
inline void showSplashMessage(const QString &text)
{
    splashMessage(text);
}
