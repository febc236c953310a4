#include "vxtaskwindow.h"

namespace {

// Both counters belong to the GUI thread, where every task window is made.
int idCounter = 1;
int offsetCounter = 1;

} // namespace

vxTaskWindow::vxTaskWindow(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , _task(new Record { idCounter++, offsetCounter++, QStringLiteral("blank.htm"), false })
{
    if (!name.isEmpty())
        setObjectName(name);
    setWindowTitle(tr("Untitled%1").arg(idCounter));
}

vxTaskWindow::~vxTaskWindow() = default;

int vxTaskWindow::id() const
{
    return _task->id;
}

int vxTaskWindow::offset() const
{
    return _task->offset;
}

QString vxTaskWindow::helpFile() const
{
    return _task->helpFile;
}

void vxTaskWindow::runBatch(const aOptions &) { }

void vxTaskWindow::connectActions() { }

void vxTaskWindow::disconnectActions() { }

bool vxTaskWindow::preAddTables()
{
    return true;
}

bool vxTaskWindow::addTables()
{
    return true;
}

bool vxTaskWindow::postAddTables()
{
    return true;
}

bool vxTaskWindow::preOpenTables()
{
    return true;
}

bool vxTaskWindow::openTables()
{
    return true;
}

bool vxTaskWindow::postOpenTables()
{
    return true;
}

bool vxTaskWindow::canClose()
{
    return true;
}

void vxTaskWindow::closeProject() { }

void vxTaskWindow::tablesChanged(const QStringList &) { }

QString vxTaskWindow::taskName() const
{
    return QString();
}

void vxTaskWindow::setId(int id)
{
    _task->id = id;
}

void vxTaskWindow::setOffset(int offset)
{
    _task->offset = offset;
}

void vxTaskWindow::setHelpFile(const QString &helpFile)
{
    _task->helpFile = helpFile;
}

void vxTaskWindow::updateActions() { }

void vxTaskWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events from the window system may repeat a show; the
    // shared actions are connected once per showing.
    if (_task->actionsConnected)
        return;
    _task->actionsConnected = true;
    connectActions();
}

void vxTaskWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (!_task->actionsConnected)
        return;
    _task->actionsConnected = false;
    disconnectActions();
}
