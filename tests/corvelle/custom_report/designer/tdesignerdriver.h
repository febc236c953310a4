#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "vxhelp.h"
#include "vxmessagebox.h"

// Answers the modal dialogs that open while it lives, in the order they show:
// each takes the next handler (fill the fields, accept or reject), nested
// dialogs included. A dialog left open by its handler, or shown when no
// handler is left, is rejected. Message boxes go to answer(): each is noted
// and answered with the next scripted button index (0 when none is left).
class tDialogDriver : public QObject
{
public:
    using Handler = std::function<void(QDialog *dialog)>;

    tDialogDriver()
    {
        qApp->installEventFilter(this);
        vxMessageBox::setResponder([this](const vxMessageRequest &request) {
            boxes << request;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    ~tDialogDriver() override
    {
        qApp->removeEventFilter(this);
        vxMessageBox::setResponder({});
    }

    void push(Handler handler) { _handlers.append(std::move(handler)); }
    bool allUsed() const { return _handlers.isEmpty(); }

    QStringList captions; // of the dialogs shown, in order
    QStringList names; // their object names
    QList<vxMessageRequest> boxes;
    QList<int> answers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return QObject::eventFilter(watched, event);
        captions << dialog->windowTitle();
        names << dialog->objectName();
        Handler handler = _handlers.isEmpty() ? Handler() : _handlers.takeFirst();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, handler] {
            if (!guard || !guard->isVisible())
                return;
            if (handler)
                handler(guard);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return QObject::eventFilter(watched, event);
    }

private:
    QList<Handler> _handlers;
};

// The help object of the tests: notes the context ids asked for.
class tHelp : public vxHelp
{
public:
    tHelp() { helpSystem = this; }
    ~tHelp() override { helpSystem = nullptr; }

    void setHelpFile(const QString &) override { }
    QString helpFile() const override { return QString(); }
    bool displayContext(quint32 context) override
    {
        contexts << int(context);
        return true;
    }
    bool displayContents() override { return true; }
    bool displaySearch() override { return true; }
    bool displayIndex(const QString &) override { return true; }

    QList<int> contexts;
};
