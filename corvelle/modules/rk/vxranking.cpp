/*
 * Registers the module's two tasks and takes a project's tables through creation and opening. Both
 * addTables and openTables run a pre pass over the tasks, then the module's own work, then the
 * main and post passes, and they give up as soon as a pass or the table check fails. On opening,
 * the module's own work brings older tables up to date, so the tasks' main pass meets the current
 * columns. The upgrade steps take the database locker themselves.
 */
#include "vxranking.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vxcustomreportoutline.h"
#include "vxdatabaselocker.h"
#include "vxengineoptions.h"
#include "vximages.h"
#include "vxproject.h"
#include "vxsqldialect.h"
#include "vxsqlscript.h"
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

void vxRanking::addReportOutlines()
{
    // Another project may be behind the same connection now.
    vxCustomReportOutline::forgetColumns();
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlDatabase &db = *locker.database();
    const QString prefix = QStringLiteral("rk_");
    const QString table = prefix + QStringLiteral("custom_reports");
    const QString column = vxCustomReportOutline::columnName();
    const QSqlRecord record = db.record(table);
    // No table: the script makes it, with the column.
    if (record.isEmpty() || record.indexOf(column) >= 0)
        return;
    // The column's type as the script writes it for this back-end.
    QStringList statements;
    readSqlScript(statements, QStringLiteral("rk.sql"), currentProject.driver());
    // The bracket after the name keeps a table whose name merely begins the same way from
    // matching. Being static, both patterns keep the table and column names of the first call, so
    // these must not vary between calls.
    static const QRegularExpression create(
        QStringLiteral("CREATE\\s+TABLE\\s+%1\\s*\\(").arg(table), QRegularExpression::CaseInsensitiveOption);
    // Captures what follows the column name up to the next comma or closing bracket: for a column
    // c, "(id INTEGER, c TEXT)" gives TEXT. The bracket or comma required in front keeps the name
    // from matching inside a longer one.
    static const QRegularExpression definition(
        QStringLiteral("[(,]\\s*%1\\s+([^,)]+)").arg(column), QRegularExpression::CaseInsensitiveOption);
    QString type;
    for (const QString &statement : std::as_const(statements)) {
        if (create.match(statement).hasMatch())
            type = definition.match(statement).captured(1).trimmed();
    }
    // Without a type from the script there is no statement to build, so the table stays as it is
    // and nothing is remembered.
    if (type.isEmpty())
        return;
    QSqlQuery query(db);
    const bool added = execSkippable(db, query, vxSqlAddColumnStatement(db, table, column, type));
    if (!added)
        qWarning("The custom reports' outlines are not kept in this project (the table could not be "
                 "altered); they are read from the reports' texts");
    // Reached after a failure as well: remember() is given the outcome either way.
    vxCustomReportOutline::remember(db, prefix, added);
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
    // Whether the scripts did their work is judged by the tables that exist afterwards, before any
    // task's main pass relies on them.
    if (!hasTables())
        return false;

    // The && keeps the post pass from running unless the main pass succeeded.
    return eachTablePass(&vxTaskWindow::addTables) && eachTablePass(&vxTaskWindow::postAddTables);
}

bool vxRanking::openTables()
{
    if (!eachTablePass(&vxTaskWindow::preOpenTables))
        return false;

    if (!upgradeEngineOptions())
        return false;
    addReportOutlines();
    // Checked after the upgrade, which may have re-created engine_options.
    if (!hasTables())
        return false;

    return eachTablePass(&vxTaskWindow::openTables) && eachTablePass(&vxTaskWindow::postOpenTables);
}
