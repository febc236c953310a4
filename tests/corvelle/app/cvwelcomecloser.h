#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "vxwelcomedialog.h"

// For tests that build a vxMainWindow and run its event loop: the window's
// start shows the modal Welcome dialog, which would wait for a click. While a
// cvWelcomeCloser lives, every Welcome dialog that shows is accepted with no
// action, so nothing runs and the window stays open. Set "/pref"
// "/app/checkVersion/" to false as well, so no version check goes out first.
class cvWelcomeCloser : public QObject
{
public:
    cvWelcomeCloser() { qApp->installEventFilter(this); }
    ~cvWelcomeCloser() override { qApp->removeEventFilter(this); }

    int closed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<vxWelcomeDialog *>(watched)) {
                QTimer::singleShot(0, dialog, [this, dialog] {
                    // Another closer may have answered it already.
                    if (!dialog->isVisible())
                        return;
                    ++closed;
                    dialog->_result = -1;
                    dialog->accept();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
