/*
 * Turns an action's trigger into a signal carrying its task id, with one shared pointer
 * remembering the last action so that the next can switch it off, and gives the actions' tool
 * buttons a common style and their container's colour.
 */
#include "vxtoolboxaction.h"

#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

vxToolBoxAction *currentTaskAction = nullptr;
QStyle *toolButtonStyle = nullptr;

vxToolBoxAction::vxToolBoxAction(int taskId, const QString &text, const QString &menuText,
    const QKeySequence &accel, QObject *parent, const QString &name, bool toggle)
    : QAction(menuText, parent)
    , _taskId(taskId)
{
    setObjectName(name);
    setIconText(text);
    setToolTip(text);
    if (!accel.isEmpty())
        setShortcut(accel);
    setCheckable(toggle);
    connect(this, &QAction::triggered, this, qOverload<>(&vxToolBoxAction::clicked));
}

void vxToolBoxAction::clicked()
{
    if (currentTaskAction)
        currentTaskAction->setChecked(false);
    // Slots called directly by this signal still find the previous action in currentTaskAction.
    emit clicked(_taskId);
    currentTaskAction = this;
}

vxToolBoxAction::~vxToolBoxAction()
{
    // Otherwise the next click would call setChecked() on a deleted action.
    if (currentTaskAction == this)
        currentTaskAction = nullptr;
}

void vxToolBoxAction::addedTo(QWidget *actionWidget, QWidget *container)
{
    auto *button = qobject_cast<QToolButton *>(actionWidget);
    if (!button)
        return;
    if (!toolButtonStyle)
        toolButtonStyle = QStyleFactory::create(QStringLiteral("Windows"));
    // setStyle() takes no ownership, so the buttons can share one style.
    if (toolButtonStyle)
        button->setStyle(toolButtonStyle);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (container) {
        button->setAutoFillBackground(true);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, container->palette().color(container->backgroundRole()));
        palette.setColor(QPalette::Window, container->palette().color(container->backgroundRole()));
        button->setPalette(palette);
    }
}
