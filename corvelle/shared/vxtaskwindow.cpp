/*
 * Holds the state shared by task windows in one private record and gives neutral defaults for the
 * project operations. A window starts with counter values; setTaskInfo() replaces them with those
 * of its vxTaskInfo and keeps the pointer, so that a language change can translate the texts
 * again. The show and hide handlers use the flag in the record to pair connectActions() with
 * disconnectActions().
 */
#include "vxtaskwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include "vxfolders.h"

namespace {

// Both counters belong to the GUI thread, where every task window is made.
int idCounter = 1;
int offsetCounter = 1;

QString translated(const char *context, const char *text)
{
    // Translated at each call rather than stored, so the result follows the language installed at
    // that moment.
    return text ? QCoreApplication::translate(context, text) : QString();
}

} // namespace

QString vxTaskInfo::translatedCaption() const
{
    return translated(context, caption);
}

QString vxTaskInfo::translatedIconText() const
{
    return translated(context, iconText);
}

QString vxTaskInfo::translatedToolTip() const
{
    return translated(context, toolTip);
}

QString vxTaskInfo::helpFile() const
{
    const QString page = QString::fromLatin1(helpPage);
    // Without folders the result is the bare page name, not a path.
    return folders ? folders->localeFileName(QStringLiteral("help"), page) : page;
}

vxTaskWindow::vxTaskWindow(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , _task(new Record { idCounter++, offsetCounter++, QStringLiteral("blank.htm"), false, nullptr })
{
    if (!name.isEmpty()) {
        setObjectName(name);
        // A task window is made when first needed: the debug log tells which
        // ones a run needed.
        qDebug().noquote() << QStringLiteral("Task window %1 made").arg(name);
    }
    // The counter has already advanced: the first window has id 1 and the caption number 2.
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
    return _task->info ? QString::fromLatin1(_task->info->imageKey) : QString();
}

void vxTaskWindow::setTaskInfo(const vxTaskInfo &info)
{
    // Must be set before applyTexts(), which reads the texts through this pointer without a null
    // check.
    _task->info = &info;
    setId(info.id);
    setOffset(info.offset);
    // This is virtual: called while a constructor runs, it does not reach an override in a class
    // derived further.
    setHelpFile(info.helpFile());
    applyTexts();
}

void vxTaskWindow::applyTexts()
{
    setWindowTitle(_task->info->translatedCaption());
    setWindowIconText(_task->info->translatedIconText());
    // Without a tool tip in the info, the one the window already has stays untouched.
    if (_task->info->toolTip)
        setToolTip(_task->info->translatedToolTip());
}

void vxTaskWindow::changeEvent(QEvent *event)
{
    // The event can arrive before setTaskInfo() was called, when there are no texts to translate.
    if (event->type() == QEvent::LanguageChange && _task->info)
        applyTexts();
    QMainWindow::changeEvent(event);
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
    // Set before the call, so a show event raised while the actions are being connected does not
    // connect them again.
    _task->actionsConnected = true;
    connectActions();
}

void vxTaskWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A hide with no show before it, or a repeated one, has nothing to disconnect.
    if (!_task->actionsConnected)
        return;
    _task->actionsConnected = false;
    disconnectActions();
}
