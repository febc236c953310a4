/*
 * Turns the execute keys into executePressed() in two steps: it first claims the key from the
 * window's shortcuts, then emits the signal on the key press that follows.
 */
#include "vxqueryeventfilter.h"

#include <QKeyEvent>

namespace {

bool isExecuteKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5)
        return true;
    // The modifiers are compared as a whole, so Ctrl+Shift+Return does not match.
    return event->key() == Qt::Key_Return && event->modifiers() == Qt::ControlModifier;
}

} // namespace

vxQueryEventFilter::vxQueryEventFilter(QObject *parent, const QString &name)
    : QObject(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
}

bool vxQueryEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys belong to the editor even where a window shortcut uses them.
        if (isExecuteKey(static_cast<QKeyEvent *>(event))) {
            // An accepted override makes Qt deliver the key as a normal KeyPress, which the branch
            // below handles.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (isExecuteKey(static_cast<QKeyEvent *>(event))) {
            emit executePressed();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
