// cvreportrun DRIVER DATABASE USER HOST PORT LOGFILE [CUSTOM_ID [STANDARD_ID]]:
// runs the stock Position Change report of a server project, or its custom
// report CUSTOM_ID (of the stock report STANDARD_ID, 12 unless given), as
// the auto mode's "report" option does (the /pref reports/timeLimit setting,
// the CSV saved beside the log file), for the projects that the auto mode
// cannot open (PostgreSQL). The password comes in CV_REPORTRUN_PASSWORD.
// Exit code: the batch report's result (0: saved), 20 when the project could
// not be opened, 21 on a wrong call.

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QFileInfo>

#include "aautooptions.h"
#include "tmanagerfixture.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 7 || arguments.size() > 9) {
        std::fprintf(stderr, "usage: cvreportrun DRIVER DATABASE USER HOST PORT LOGFILE [CUSTOM_ID [STANDARD_ID]]\n");
        return 21;
    }
    if (!tRkProject::prepareFolders())
        return 20;
    vxEventLog log(arguments.at(6));
    vxLog *const previousLog = std::exchange(autoLog, &log);
    currentProject.clear();
    currentProject.setDriver(arguments.at(1));
    currentProject.setDatabase(arguments.at(2));
    currentProject.setUser(arguments.at(3));
    currentProject.setPassword(qEnvironmentVariable("CV_REPORTRUN_PASSWORD"));
    currentProject.setHost(arguments.at(4));
    currentProject.setPort(arguments.at(5));
    {
        QSqlDatabase db = databaseLock.addProject(currentProject);
        if (!vxDatabaseLock::openConnection(db))
            return 20;
    }
    const vxRankingReportFactory factory;
    int result = 0;
    {
        tManagerHost host;
        host.manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
        aOption option;
        option._Name = QStringLiteral("report");
        option.aParams.emplace(QStringLiteral("group_id"), QStringLiteral("1"));
        option.aParams.emplace(
            QStringLiteral("standard_id"), arguments.size() > 8 ? arguments.at(8) : QStringLiteral("12"));
        if (arguments.size() > 7)
            option.aParams.emplace(QStringLiteral("custom_id"), arguments.at(7));
        option.aParams.emplace(QStringLiteral("action"), QStringLiteral("save"));
        option.aParams.emplace(QStringLiteral("format"), QStringLiteral("csv"));
        option.aParams.emplace(QStringLiteral("filename"),
            QFileInfo(arguments.at(6)).absolutePath() + QStringLiteral("/change"));
        result = host.manager->runBatchReport(option, QStringLiteral("rk_"));
    }
    autoLog = previousLog;
    databaseLock.removeProject();
    return result;
}
