#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "vxwelcomedialog.h"

// Answers the dialogs that show while it lives, so that code running a modal
// dialog can be tested: each dialog is noted by its caption and handed to the
// handler once its event loop runs (fill its fields, then accept or reject
// it). Without a handler, or when the handler leaves the dialog open, it is
// rejected. A Welcome dialog is always accepted with no action.
class cvDialogCloser : public QObject
{
public:
    using Handler = std::function<void(QDialog *dialog)>;

    explicit cvDialogCloser(Handler handler = {})
        : _handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }
    ~cvDialogCloser() override { qApp->removeEventFilter(this); }

    QStringList captions;

    void setHandler(Handler handler) { _handler = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return QObject::eventFilter(watched, event);
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [this, guard] {
            if (!guard || !guard->isVisible())
                return;
            if (auto *welcome = qobject_cast<vxWelcomeDialog *>(guard.data())) {
                welcome->_result = -1;
                welcome->accept();
                return;
            }
            captions << guard->windowTitle();
            if (_handler)
                _handler(guard);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return QObject::eventFilter(watched, event);
    }

private:
    Handler _handler;
};
