#pragma once

// Helpers shared by the sources of vxTaskCheckPositions; not for other users.

#include <QGuiApplication>
#include <QObject>
#include <QPointer>

class QSqlError;
class QString;
class QWidget;
class vxTaskCheckPositions;
class vxTrovikThreadManager;

// Says that stored rows could not be read (so what they would show does not
// show): in the main log, in an auto run's log too, and in a box when
// somebody looks at the window.
void vxCpTellNotRead(QWidget *parent, const QString &what, const QSqlError &error);

// The wait cursor for the life of a scope.
class vxWaitCursor
{
public:
    vxWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~vxWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    vxWaitCursor(const vxWaitCursor &) = delete;
    vxWaitCursor &operator=(const vxWaitCursor &) = delete;
};

// A failed assumption: a warning, and the program goes on.
#define VX_CP_ASSERT(cond)                                                                                      \
    do {                                                                                                        \
        if (!(cond))                                                                                            \
            qWarning("ASSERT: \"%s\" in %s (%d)", #cond, "modules/rk/vxtaskcheckpositions.cpp", __LINE__);       \
    } while (false)

// Receives one run's events in the GUI thread and hands them to the task.
// The workers and the manager keep a plain pointer to it, so it lives as long
// as its run: normally the task deletes it with the manager; when the task is
// destroyed before a stopped run ends in time, the relay takes the manager
// over and deletes both at the run's end event.
class vxRunRelay : public QObject
{
public:
    explicit vxRunRelay(vxTaskCheckPositions *task);
    ~vxRunRelay() override;

    void orphan(vxTrovikThreadManager *manager);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<vxTaskCheckPositions> _task;
    vxTrovikThreadManager *_orphanManager = nullptr;
};
