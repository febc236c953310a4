#include "vxranking.h"

#include <QDebug>

#include "vxdatabaselocker.h"
#include "vxengineoptions.h"
#include "vximages.h"
#include "vxproject.h"
#include "vxtaskengineoptions.h"
#include "vxtaskprojectbrowser.h"

vxRanking::vxRanking(QWidget *parent)
    : vxModuleBase(parent)
{ }

QIcon vxRanking::iconSet() const
{
    return loadIconSet(QStringLiteral("tools.png"));
}

QString vxRanking::name() const
{
    return QStringLiteral("Project Tools");
}

QString vxRanking::menuText() const
{
    return QStringLiteral("&Project Tools");
}

bool vxRanking::inTaskRange(int taskId) const
{
    return taskId >= 1000 && taskId < 1999;
}

QColor vxRanking::color() const
{
    return QColor(221, 229, 247);
}

int vxRanking::createTasks()
{
    registerTask<vxTaskEngineOptions>(QStringLiteral("vxTaskEngineOptions"));
    registerTask<vxTaskProjectBrowser>(QStringLiteral("vxTaskProjectBrowser"));
    return taskCount();
}

bool vxRanking::upgradeEngineOptions()
{
    vxDatabaseLocker locker;
    if (!locker)
        return true;
    return vxEngineOptions::upgradeTable(*locker.database(), currentProject.driver());
}

bool vxRanking::hasTables() const
{
    // The tables the project's ranking, report and browser statements need,
    // and whatever else the script makes.
    return vxModuleBase::hasTables(
        { QStringLiteral("rankings"), QStringLiteral("ranking_keywords"), QStringLiteral("ranking_engines"),
            QStringLiteral("engine_rankings"), QStringLiteral("pages"), QStringLiteral("page_text"),
            QStringLiteral("page_items"), QStringLiteral("result_items"), QStringLiteral("engine_selections"),
            QStringLiteral("engine_options"), QStringLiteral("rk_report_groups"),
            QStringLiteral("rk_standard_reports"), QStringLiteral("rk_custom_reports"),
            QStringLiteral("pb_queries"), QStringLiteral("pb_snippets"), QStringLiteral("pb_cache") },
        QStringLiteral("rk.sql"), QStringLiteral("ranking"));
}

bool vxRanking::addTables()
{
    if (!eachTablePass(&vxTaskWindow::preAddTables))
        return false;

    runScript(QStringLiteral("rk.sql"), QStringLiteral("Ranking"));
    runScript(QStringLiteral("rk_user.sql"), QStringLiteral("Ranking"));
    if (!hasTables())
        return false;

    return eachTablePass(&vxTaskWindow::addTables) && eachTablePass(&vxTaskWindow::postAddTables);
}

bool vxRanking::openTables()
{
    if (!eachTablePass(&vxTaskWindow::preOpenTables))
        return false;

    if (!upgradeEngineOptions())
        return false;
    // Checked after the upgrade, which may have re-created engine_options.
    if (!hasTables())
        return false;

    return eachTablePass(&vxTaskWindow::openTables) && eachTablePass(&vxTaskWindow::postOpenTables);
}
