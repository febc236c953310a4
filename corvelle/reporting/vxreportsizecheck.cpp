/*
 * Weighs a report's estimated record count against the stored threshold of its layout and, above
 * it, lets the user decide in a modal dialog. checkReportSize() goes from cheap to costly: layout
 * and thresholds first, then the estimate, then the dialog. The variant picked on the way selects
 * the HTML from reportSizeMessage(), the window title, the icon and the default button. A
 * threshold changed in the dialog goes back into the setting it came from.
 */
#include "vxreportsizecheck.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QLocale>
#include <QTextBrowser>

#include "vxfolders.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportsizewarningdialog.h"

namespace {

// The order matters: items(false) leaves out the first entry, the advice on all-zero rows, so that
// entry must stay at index 0. Others can be added or moved behind it without touching items().
const char *const kItems[] = {
    "<li>Uncheck the <b>Show All Zero Rows</b> option on the Columns tab in the Custom Report dialog.</li>",
    "<li>Limit the Rankings included on the Rankings tab in the Custom Report dialog.</li>",
    "<li>Limit the Domains included by creating a new category and selecting it on the Domains tab in the "
    "Custom "
    "Report dialog.</li>",
    "<li>Limit the Keywords included by creating a new category and selecting it on the Keywords tab in the "
    "Custom "
    "Report dialog.</li>",
    "<li>Limit the Engines included by creating a new category and selecting it on the Engines tab in the "
    "Custom "
    "Report dialog.</li>",
    "<li>Select and delete any unnecessary query data from your project in the Query Engines task using the "
    "<b>Delete this Query</b> button.</li>",
};

QString items(bool withFirst)
{
    QString text;
    for (size_t i = withFirst ? 0 : 1; i < std::size(kItems); ++i)
        text += QLatin1String(kItems[i]);
    return text;
}

// A stored threshold below 0 counts as off.
int storedThreshold(const vxSettingKey<int> &key)
{
    return std::max(0, key.value());
}

} // namespace

QString reportSizeMessage(int variant, qint64 count)
{
    const QString number = QLocale().toString(count);
    // Ends with the closing tag of the note's paragraph, which variants 1 and 2 leave open for it;
    // the columnar message closes its own and goes without this text.
    const QString ending = QStringLiteral(
        "<blockquote>If this report is taking too much time, you can stop it at any time with "
        "<b>Cancel</b>. Stopping a report will not harm your data.</blockquote></p>");
    switch (variant) {
    case 1:
        return QStringLiteral("<qt><p><font size=+3><b>This report is too large to display!</b></font></p>")
            + QStringLiteral("<p>The report you are about to run will generate as many as <b>") + number
            + QStringLiteral("</b> records.</p>")
            + QStringLiteral(
                "<p>You can decrease the size of this report by trying one or more of the following:")
            + QStringLiteral("<ul>") + items(true) + QStringLiteral("</ul></p>")
            + QStringLiteral(
                "<p><B>IMPORTANT NOTE:</b><br>Although you can continue to run this report, it will "
                "take minutes, or even hours to generate. While the report is running, the program "
                "will appear to not respond &mdash; but it is working hard on your report.<br>")
            + ending + QStringLiteral("</qt>");
    // Chosen when all-zero rows are off, so the list goes without the advice to uncheck that
    // option.
    case 2:
        return QStringLiteral(
                   "<qt><p><font size=+3><b>This report could be too large to display!</b></font></p>")
            + QStringLiteral("<p>The report you are about to run could generate as many as <b>") + number
            + QStringLiteral(
                "</b> records, but could be significantly less depending on filter options and the "
                "number of matching records in your database.</p>")
            + QStringLiteral(
                "<p>If you would like to decrease the size of this report before running it, you could "
                "try one or more of the following:")
            + QStringLiteral("<ul>") + items(false) + QStringLiteral("</ul></p>")
            + QStringLiteral(
                "<p><B>IMPORTANT NOTE:</b><br>You can still continue and run this report, but while "
                "the report is generating the program may appear to not respond &mdash; but it is "
                "working hard on your report. This report could take a few seconds, minutes, or even "
                "hours to generate depending on the capabilities of your computer, the filters options "
                "set, and the number of possible matching records in your database.<br>")
            + ending + QStringLiteral("</qt>");
    default:
        return QStringLiteral("<qt><font size=+3><b>This report is large and could take serveral minutes to "
                              "display!</b></font><br><br>")
            + QStringLiteral("<p>The report you are about to run could generate as many as <b>") + number
            + QStringLiteral("</b> records.</p>")
            + QStringLiteral(
                "<p>While the report is generating, the program may appear to not respond &mdash; but "
                "it is working hard on your report.</p>")
            + QStringLiteral(
                "<p>If you would like to decrease the size of this report before running it, you could "
                "try one or more of the following:")
            + QStringLiteral("<ul>") + items(false) + QStringLiteral("</ul></p>") + QStringLiteral("</qt>");
    }
}

bool checkReportSize(vxReportBuilder *report, QWidget *parent)
{
    if (!report)
        return false;
    const int layout = report->type();
    const bool zeroRows = report->showAllZeroRows();
    const int crosstab = storedThreshold(vxReportKeys::crosstabThreshold);
    const int columnar = storedThreshold(vxReportKeys::columnarThreshold);
    // False lets the report run. Leaving here, before the estimate, spares its cost when the
    // layout's check is off or the layout is neither 0 nor 1.
    if ((layout == 1 && crosstab == 0) || (layout == 0 && columnar == 0) || (layout != 0 && layout != 1))
        return false;

    // Override cursors stack, so each set needs its restore. Restoring before the dialog is built
    // keeps the wait cursor from showing over its buttons.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint64 count = report->estimatedRecordCount();
    QApplication::restoreOverrideCursor();

    int variant = 0;
    int maximum = 0;
    // Strictly above: with a threshold of 10000, a count of 10000 runs unasked and 10001 opens the
    // dialog. The maximum is what the slider's far end will stand for.
    if (layout == 1 && count > crosstab) {
        variant = zeroRows ? 1 : 2;
        maximum = 250000;
    } else if (layout == 0 && count > columnar) {
        variant = 3;
        maximum = 50000;
    } else {
        return false;
    }
    const int threshold = layout == 1 ? crosstab : columnar;

    vxReportSizeWarningDialog dialog(
        parent, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(variant == 1
            ? QCoreApplication::translate("vxReportManager", "Report Size Warning")
            : QCoreApplication::translate("vxReportManager", "Report Size Information"));
    if (folders)
        dialog.messageText->setSearchPaths({ folders->path(QStringLiteral("images")) });
    dialog.messageText->setHtml(reportSizeMessage(variant, count));
    dialog.setWarningIcon(variant == 1 ? 0 : 1);
    dialog.setContinueDefault(variant != 1);
    // The maximum has to come first, since setThreshold() divides by the step it yields: 250000
    // gives 2500 a step, so a threshold of 10000 puts the slider at 4.
    dialog.setMaxThreshold(maximum);
    dialog.setThreshold(threshold);
    const int result = dialog.exec();
    const int chosen = dialog.threshold();
    // Stored for either answer, so a moved slider counts after Abort too. At 8 a cross-tab stores
    // 20000; at 0 it stores 0, and later checks of that layout return early.
    if (chosen != threshold)
        (layout == 1 ? vxReportKeys::crosstabThreshold : vxReportKeys::columnarThreshold).setValue(chosen);
    // Abort is wired to accept(), hence Accepted means do not run. Continue, and Escape as QDialog
    // handles it, reject and let the report run.
    return result == QDialog::Accepted;
}
