// Save Results... (the grid as a CSV file) and Print (the query text).

#include "vxprojectbrowsermanager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include "vxsavefile.h"
#include <QStatusBar>
#include <QTextDocument>

#include "vxconfirmoverwrite.h"
#include "vxfolders.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxprinter.h"
#include "vxprojectbrowserkeys.h"
#include "vxresultcsv.h"
#include "vxresultmodel.h"

namespace {

// Looks for an existing bar among the window's direct children, because QMainWindow::statusBar()
// would create one where there is none. Null when the main widget is no QMainWindow or has no bar,
// so callers test it.
QStatusBar *mainStatusBar()
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    return window ? window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void vxProjectBrowserManager::saveAsClicked()
{
    if (_running)
        return;
    QString folder = vxProjectBrowserKeys::exportFolder.value();
    // Applies until a first export has stored a folder. Without the folders object the name stays
    // empty, and QDir then stands for the current directory.
    if (folder.isEmpty() && folders)
        folder = folders->path(QStringLiteral("documents"));
    const QString start = QDir(folder).absolutePath();

    QFileDialog dialog(mainWidget(), tr("Save Query Results"), start, tr("CSV File (*.csv)"));
    dialog.setObjectName(QStringLiteral("save_as_csv"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The overwrite question is the program's own, asked below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString fileName = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (fileName.isEmpty())
        return;
    // Looks at the last part of the path only: "/a.b/out" becomes "/a.b/out.csv", while "out.txt"
    // stays. It has to come before confirmReplace, which must ask about the name really written.
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        fileName += QStringLiteral(".csv");
    // The old file stays until the new one is complete.
    if (!confirmReplace(fileName))
        return;
    // Stored once the name is settled, before anything is written, so a failed export also moves
    // the next dialog to this folder.
    vxProjectBrowserKeys::exportFolder.setValue(QFileInfo(fileName).absolutePath());
    if (_truncated) {
        // The grid holds only the first rows: the statement runs again and
        // its rows go straight into the file.
        startExport(fileName);
        return;
    }

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    vxSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // commit() is reached only when every row was written; a failed write is cancelled
        // instead, and the earlier file stays in place. A failed open skips both and goes to the
        // message below.
        ok = vxResultCsv::write(file, *_model);
        if (ok)
            ok = file.commit();
        else
            file.cancelWriting();
    }
    // Given back before exportFailed opens its message box.
    QGuiApplication::restoreOverrideCursor();
    if (!ok)
        exportFailed(fileName, file.errorString());
}

void vxProjectBrowserManager::exportFailed(const QString &fileName, const QString &why)
{
    // Both values go into one arg() call, which replaces the places in a single pass. A "%2"
    // inside the file name is thus printed as it is and not taken for the reason.
    vxMessageBox::warning(mainWidget(), tr("Save Query Results"),
        tr("The results could not be saved to %1: %2. An earlier file of that name is unchanged.")
            .arg(QDir::toNativeSeparators(fileName), why));
}

std::unique_ptr<QTextDocument> vxProjectBrowserManager::printDocument(const QString &text)
{
    // Plain text: "<" and runs of blanks print as typed, not as markup.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QApplication::font());
    document->setPlainText(text);
    return document;
}

void vxProjectBrowserManager::print()
{
    if (!sharedPrinter) {
        qWarning("vxProjectBrowserManager::print: no shared printer");
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPrintDialog setup(sharedPrinter, _queryEdit);
    if (setup.exec() == QDialog::Accepted) {
        if (QStatusBar *bar = mainStatusBar())
            bar->showMessage(tr("Printing SQL Query..."));
        // Lets the status bar paint its message before the printing keeps this thread busy.
        QCoreApplication::processEvents();
        // The temporary document lives until the end of this full expression, so the pointer from
        // get() is valid for the whole call.
        printRichText(sharedPrinter, printDocument(_queryEdit->toPlainText()).get());
    }
    // Runs after a cancelled dialog too. The bar is looked up anew, since events were processed in
    // between.
    if (QStatusBar *bar = mainStatusBar())
        bar->clearMessage();
    QGuiApplication::restoreOverrideCursor();
}
