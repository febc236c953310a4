#pragma once

#include <QAction>
#include <QKeySequence>

class QStyle;
class QWidget;

// The navigator action of one task: a toggle button on its module's page and
// an entry of the module's View submenu. At most one task action is on.
class vxToolBoxAction : public QAction
{
    Q_OBJECT

public:
    // text: the button text and status text; menuText: the View menu entry.
    vxToolBoxAction(int taskId, const QString &text, const QString &menuText, const QKeySequence &accel,
        QObject *parent, const QString &name = QString(), bool toggle = false);
    ~vxToolBoxAction() override;

    int taskId() const { return _taskId; }

    // Styles the tool button a navigator page made for this action.
    void addedTo(QWidget *actionWidget, QWidget *container);

public slots:
    // Switches the previous task action off, announces this task and becomes
    // the current task action.
    void clicked();

signals:
    void clicked(int taskId);

private:
    int _taskId;
};

// The action last clicked; null before the first.
extern vxToolBoxAction *currentTaskAction;
// Shared by every navigator tool button; made on first use.
extern QStyle *toolButtonStyle;
