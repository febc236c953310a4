// Import and export of custom report files (".cr").

#include "vxreportmanager.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "crcustomreport.h"
#include "vxconfirmoverwrite.h"
#include "vxcustomreportitem.h"
#include "vxfolders.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportslistview.h"

namespace {

// The folder a file dialog opens in: the one stored under key, else the documents folder, made
// absolute in either case.
QString startFolder(const vxSettingKey<QString> &key)
{
    QString folder = key.value();
    if (folder.isEmpty() && folders)
        folder = folders->path(QStringLiteral("documents"));
    return QFileInfo(folder).absoluteFilePath();
}

} // namespace

// The selected item does not decide where the report goes: addCustomReportDocument finds the stock
// report from the ids in the file and makes its item the current one. That is why a missing
// current item is only logged here.
void vxReportManager::importCustomReport()
{
    if (!_currentItem)
        qWarning("ASSERT: \"%s\" in %s (%d)", "_currentItem", __FILE__, __LINE__);
    const QString fileName = askFileName(mainWidget(), QStringLiteral("import_custom_report"),
        QStringLiteral("Import Custom Report"), startFolder(vxReportMruKeys::importFolder),
        tr("Custom Report (*.cr)"), false);
    if (fileName.isEmpty())
        return;
    // Stored before the file is read, so the next dialog opens here even when this file is
    // refused.
    vxReportMruKeys::importFolder.setValue(QFileInfo(fileName).absolutePath());
    crCustomReport document;
    if (!document.readFile(fileName))
        return;
    if (!document.refusal().isEmpty()) {
        qWarning("Refused custom report %s: %s", qUtf8Printable(fileName), qUtf8Printable(document.refusal()));
        vxMessageBox::information(_listView, tr("Import Custom Report"),
            tr("The custom report was not imported: it holds %1.\r\n\r\n%2").arg(document.refusal(), fileName),
            tr("OK"), QString(), QString(), 0, -1, true);
        return;
    }
    // Checks the module, the stock report and duplicates, and tells the user itself when one of
    // them rules the report out.
    addCustomReportDocument(document);
}

void vxReportManager::exportCustomReport()
{
    if (!dynamic_cast<vxCustomReportItem *>(_currentItem)) {
        qWarning("ASSERT: \"%s\" in %s (%d)", "_currentItem && dynamic_cast<vxCustomReportItem*>(_currentItem)",
            __FILE__, __LINE__);
        if (!_currentItem)
            return;
    }
    // A custom report is made from its stored texts when first asked for, so this call may read
    // the project. Damage is known only afterwards, hence the order of the checks.
    vxReportBuilder *report = _currentItem->report();
    if (!report) {
        qWarning("ASSERT: \"%s\" in %s (%d)", "report", __FILE__, __LINE__);
        return;
    }
    if (report->isDamaged()) {
        vxMessageBox::warning(mainWidget(), QStringLiteral("Export Custom Report"),
            tr("The custom report '%1' cannot be exported: its definition could not be read (%2). It can still "
               "be removed.")
                .arg(report->shownName(), report->damage()));
        return;
    }
    const QString proposed = vxFolders::addSeparator(startFolder(vxReportMruKeys::exportFolder))
        + report->customReportFileName() + QStringLiteral(".cr");
    QString fileName = askFileName(mainWidget(), QStringLiteral("export_custom_report"),
        QStringLiteral("Export Custom Report"), proposed, tr("Custom Report (*.cr)"), true);
    if (fileName.isEmpty())
        return;
    // Done before the question about replacing, so that it is asked about the very path that is
    // written: for "top" that is "top.cr".
    fileName = withExtension(fileName, QStringLiteral(".cr"));
    if (!confirmReplace(fileName))
        return;
    vxReportMruKeys::exportFolder.setValue(QFileInfo(fileName).absolutePath());

    crCustomReport document;
    // An import goes by these three ids: the module must equal the task's own, and the other two
    // pick the stock report the custom one is put below.
    document._ModuleID = _moduleId;
    document._GroupID = report->kind();
    document._StandardReportID = report->id();
    document.crReportSettings.fromString(report->reportSettingsXml());
    // Empty filters or columns are not parsed; the document then keeps that part as it was
    // constructed.
    const QString filters = report->reportFiltersXml();
    if (!filters.isEmpty())
        document.crReportFilters.fromString(filters);
    const QString columns = report->reportColumnsXml();
    if (!columns.isEmpty())
        document.crPositionSummary.fromString(columns);
    if (!document.writeFile(fileName))
        vxMessageBox::warning(mainWidget(), QStringLiteral("Export Custom Report"),
            tr("Failed saving report: '%1'").arg(fileName));
}
