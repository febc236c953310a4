/*
 * Builds a report and shows it in a viewer that lives on the stack. The viewer is created first
 * but opens only at exec, once its text is set. The call returns when the user closes it.
 */
#include "vxquickreportrun.h"

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "qrprogress.h"
#include "vxmainwidget.h"
#include "vxquickreportdialog.h"

namespace {

QStatusBar *mainStatusBar()
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    return window ? window->statusBar() : nullptr;
}

} // namespace

void runQuickReport(QWidget *task, const QString &title, const QString &statusText, bool withProgress,
    const std::function<QString(reProgress *progress)> &build)
{
    vxQuickReportDialog viewer(
        task, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    viewer.setReportTitle(title);
    // Stays null without withProgress, and build then receives a null sink.
    std::unique_ptr<qrProgress> progress;
    if (withProgress)
        progress = std::make_unique<qrProgress>(task);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QStatusBar *bar = mainStatusBar())
        bar->showMessage(statusText);
    viewer.setText(build(progress.get()));
    if (QStatusBar *bar = mainStatusBar())
        bar->clearMessage();
    // Must come before exec, which blocks: the wait cursor would otherwise stay over the open
    // report.
    QApplication::restoreOverrideCursor();
    viewer.exec();
}
