#include "vxprogress.h"

#include <QApplication>

#include "vxmainwidget.h"

QPointer<QProgressDialog> sharedProgressDialog;

namespace {

void processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

void startProgress(const QString &caption)
{
    endProgress();
    auto *dialog
        = new QProgressDialog(mainWidget(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("progress_dialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(caption);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(2000);
    dialog->setMinimumWidth(320);
    sharedProgressDialog = dialog;
    processEvents();
}

void setProgressText(const QString &text)
{
    processEvents();
    if (!sharedProgressDialog)
        return;
    sharedProgressDialog->setLabelText(QStringLiteral("<nobr>%1</nobr>").arg(text));
    processEvents();
}

void setProgress(int step, int total)
{
    processEvents();
    if (!sharedProgressDialog)
        return;
    if (total > 0)
        sharedProgressDialog->setMaximum(total);
    sharedProgressDialog->setValue(step);
    processEvents();
}

bool progressCancelled()
{
    processEvents();
    return sharedProgressDialog && sharedProgressDialog->wasCanceled();
}

void endProgress()
{
    processEvents();
    if (!sharedProgressDialog)
        return;
    delete sharedProgressDialog.data();
    sharedProgressDialog = nullptr;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
