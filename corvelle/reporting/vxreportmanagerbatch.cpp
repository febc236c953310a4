// Reports of the scheduling file's "report" option: run, then saved or mailed,
// with nothing shown; every event is a line of the auto-run log.

#include "vxreportmanager.h"

#include <optional>

#include <QFileInfo>
#include "vxsavefile.h"
#include <QSqlQuery>
#include <QVariant>

#include "aautooptions.h"
#include "vxchartpainter.h"
#include "vxchartwidget.h"
#include "vxdatabaselocker.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxplaceholders.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxsqlscript.h"

namespace {

constexpr int kDefaultChartWidth = 800;
constexpr int kDefaultChartHeight = 600;
// A picture larger than this on a side is drawn at this size.
constexpr int kMaxChartSide = 10000;

QString param(const aParams &params, const char *key)
{
    const auto it = params.find(QString::fromLatin1(key));
    return it == params.end() ? QString() : it->second;
}

// Decimal; a text that is no number reads as 0.
int intParam(const aParams &params, const char *key)
{
    return param(params, key).trimmed().toInt();
}

int chartSide(int asked, int fallback)
{
    if (asked <= 0)
        return fallback;
    return std::min(asked, kMaxChartSide);
}

} // namespace

QString vxReportManager::withExtension(const QString &fileName, const QString &extension)
{
    const QString base = QFileInfo(fileName).fileName();
    const int dot = base.indexOf(QLatin1Char('.'));
    if (dot >= 0 && dot < base.size() - 1)
        return fileName;
    if (dot == base.size() - 1 && extension.startsWith(QLatin1Char('.')))
        return fileName + extension.mid(1);
    return fileName + extension;
}

int vxReportManager::batchMailTimeoutMs = 120000;

int vxReportManager::runBatchReport(const aOption &option, const QString &prefix)
{
    const aParams params = option.aParams;
    const int groupId = intParam(params, "group_id");
    const int customId = intParam(params, "custom_id");
    int standardId = intParam(params, "standard_id");

    if (standardId == 0) {
        const QString sql = QStringLiteral("SELECT cr.standard_report_id FROM %1custom_reports cr WHERE "
                                           "cr.custom_report_id=%2")
                                .arg(prefix, QString::number(customId));
        bool found = false;
        {
            vxDatabaseLocker locker;
            if (locker) {
                QSqlQuery query(*locker.database());
                query.setForwardOnly(true);
                query.exec(sql);
                const bool ran = checkSqlError(query, QString()) && query.isActive();
                if (ran && query.next()) {
                    standardId = query.value(0).toInt();
                    found = true;
                } else if (ran) {
                    // A read that failed says why.
                    checkSqlError(query, QString());
                }
            }
        }
        if (!found)
            autoLog->write(tr("Failed looking up standard_id: '%1'").arg(sql));
        if (standardId == 0) {
            autoLog->write(tr("No standard id supplied or found: group=%1, custom_id=%2").arg(groupId).arg(customId));
            return BatchNoReport;
        }
    }

    vxReportBuilder *report = findReport(groupId, standardId, customId);
    if (!report) {
        autoLog->write(tr("Unable to open report: group_id=%1, standard_id=%2, custom_id=%3")
                           .arg(groupId)
                           .arg(standardId)
                           .arg(customId));
        return BatchNoReport;
    }

    const QString action = param(params, "action");
    const int outputType = outputTypeForFormat(param(params, "format"));
    // A report saved as text is printed straight into its file, never held
    // whole; the file replaces the old one only when it is complete.
    const QString fileName = param(params, "filename");
    const bool saveText = action == QLatin1String("save") && outputType != 6 && !fileName.isEmpty();
    const QString savePath
        = saveText ? withExtension(expandPlaceholders(fileName), extensionForType(outputType)) : QString();
    std::optional<vxSaveFile> file;
    if (saveText) {
        file.emplace(savePath);
        if (!file->open(QIODevice::WriteOnly))
            file.reset();
    }
    report->setStale(true);
    // Nobody is there to press Cancel: a report that never ends must still end.
    report->setTimeLimit(qint64(vxReportKeys::timeLimitSeconds()) * 1000);
    report->run(outputType, nullptr, file ? &*file : nullptr);
    report->setTimeLimit(0);
    // An error page is no report: nothing is saved or mailed as if it were.
    if (report->runFailed() || report->canceled()) {
        const QString reason = report->runFailed() ? report->failureText() : tr("Report Canceled");
        autoLog->write(tr("Report failed: group_id=%1, standard_id=%2, custom_id=%3: %4")
                           .arg(groupId)
                           .arg(standardId)
                           .arg(customId)
                           .arg(reason));
        return BatchRunFailed;
    }

    const QSize chartSize(chartSide(intParam(params, "chart_width"), kDefaultChartWidth),
        chartSide(intParam(params, "chart_height"), kDefaultChartHeight));
    if (saveText) {
        if (!file) {
            autoLog->write(tr("Failed saving report: '%1'").arg(savePath));
            return BatchSaveFailed;
        }
        // A write that failed on the way keeps the old file; the line says
        // what stopped it (no space left, the file too large).
        if (!file->commit()) {
            autoLog->write(tr("Failed saving report: '%1': %2").arg(savePath, file->errorString()));
            return BatchSaveFailed;
        }
        return BatchOk;
    }
    if (action == QLatin1String("save"))
        return batchSave(report, outputType, fileName, chartSize);
    if (action == QLatin1String("email"))
        return batchEmail(report, outputType, option, chartSize);
    return BatchOk;
}

bool vxReportManager::writeChartFile(const QString &path, const QSize &size, vxReportBuilder *report)
{
    // The task's chart widget keeps what it was last given, as after a
    // displayed chart.
    if (_chartWidget) {
        _chartWidget->setData(report->chartData());
        _chartWidget->setParams(report->chartParams());
    }
    return vxChartPainter::savePng(path, size, report->chartParams(), report->chartData());
}

int vxReportManager::batchSave(
    vxReportBuilder *report, int outputType, const QString &fileName, const QSize &chartSize)
{
    if (fileName.isEmpty())
        return BatchOk;
    const QString path = withExtension(expandPlaceholders(fileName), extensionForType(outputType));
    if (outputType == 6) {
        if (!writeChartFile(path, chartSize, report)) {
            autoLog->write(tr("Failed saving chart: '%1'").arg(path));
            return BatchSaveFailed;
        }
        return BatchOk;
    }
    if (!writeOutputFile(path, report->canceledOutput())) {
        autoLog->write(tr("Failed saving report: '%1'").arg(path));
        return BatchSaveFailed;
    }
    return BatchOk;
}
