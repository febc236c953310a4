/*
 * Keeps the application's main widget and searches the top-level widgets by object name when none
 * is registered.
 */
#include "vxmainwidget.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Becomes null when the widget is destroyed, so mainWidget() then searches again instead of
// returning a dangling pointer.
QPointer<QWidget> registeredMainWidget;

} // namespace

void setMainWidget(QWidget *widget)
{
    registeredMainWidget = widget;
}

QWidget *mainWidget()
{
    if (registeredMainWidget)
        return registeredMainWidget;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        if (widget->objectName() == QLatin1String("mainWindow"))
            return widget;
    }
    return nullptr;
}
