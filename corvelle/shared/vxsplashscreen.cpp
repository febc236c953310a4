/*
 * Keeps one process-wide pointer to the current splash screen, set by the constructor and cleared
 * by the destructor, through which splashMessage() reaches it; drawContents() then paints the
 * text.
 */
#include "vxsplashscreen.h"

#include <QCoreApplication>
#include <QPainter>

vxSplashScreen *splashScreen = nullptr;

vxSplashScreen::vxSplashScreen(const QPixmap &pixmap, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags)
{
    splashScreen = this;
}

vxSplashScreen::~vxSplashScreen()
{
    // A newer splash screen may have taken over the pointer, and destroying the older one must not
    // clear it.
    if (splashScreen == this)
        splashScreen = nullptr;
}

QRect vxSplashScreen::messageRect(const QRect &widgetRect)
{
    return QRect(widgetRect.x() + 102, widgetRect.y() + 303, 296, 22);
}

void vxSplashScreen::drawContents(QPainter *painter)
{
    painter->setPen(Qt::white);
    painter->drawText(messageRect(rect()), Qt::AlignLeft | Qt::AlignTop, message());
}

void splashMessage(const QString &text)
{
    if (!splashScreen)
        return;
    // showMessage keeps the text, emits messageChanged and repaints at once.
    splashScreen->showMessage(text, Qt::AlignLeft | Qt::AlignTop, Qt::white);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
