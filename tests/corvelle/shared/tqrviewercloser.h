#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "vxquickreportdialog.h"

// Closes each quick report viewer that opens while it lives, keeping the
// viewer's report text (texts, in the order they opened).
class tQrViewerCloser : public QObject
{
public:
    tQrViewerCloser() { qApp->installEventFilter(this); }
    ~tQrViewerCloser() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *viewer = qobject_cast<vxQuickReportDialog *>(watched);
        if (event->type() == QEvent::Show && viewer) {
            QPointer<vxQuickReportDialog> guard(viewer);
            QTimer::singleShot(0, viewer, [this, guard] {
                if (!guard)
                    return;
                texts << guard->reportText();
                guard->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};
