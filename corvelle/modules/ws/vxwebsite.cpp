/*
 * Registers the website tasks and fills or reconciles a project's se and se_link tables from
 * engineFile. addTables and openTables have the same shape: a pre pass over the tasks, a check
 * that the tables exist, the catalogue step under a vxDatabaseLocker, then the main and post
 * passes. A pass that returns false ends the sequence at once. Failed catalogue statements are
 * logged and do not change the result of either method.
 */
#include "vxwebsite.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "elenginefile.h"
#include "vxdatabaselocker.h"
#include "vximages.h"
#include "vxsqlscript.h"
#include "vxtaskcheckpositions.h"
#include "vxtaskrankingreports.h"
#include "vxtaskkeywords.h"
#include "vxtasksearchengines.h"
#include "vxtaskurls.h"

namespace {

// A statement whose failure is logged (the statement as the where part) and
// skipped without spoiling the caller's transaction.
bool execLogged(QSqlDatabase &db, QSqlQuery &query, const QString &statement)
{
    vxModuleBase::execSkippable(db, query);
    // True means the statement went through; synchronizeEngineCatalogue relies on this before it
    // reads a row from the query.
    return checkSqlError(query, statement);
}

// The text as the catalogue gives it, never a null text: Qt binds a null
// text as NULL, and se.date_inactive must not be NULL.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The placeholders are positional, so the twelve columns here and the twelve addBindValue calls in
// insertEngine must keep the same order.
const QString kInsertSe = QStringLiteral(
    "INSERT INTO se (engine_id, engine_type, engine_set, short_name, name, locale, home_url, add_url, notes, "
    "no_delete, date_inactive, date_created ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )");
const QString kInsertLink = QStringLiteral("INSERT INTO se_link ( engine_id, category_id, display_order, "
                                           "no_delete, date_created ) VALUES ( ?, ?, ?, ?, ? )");
// Leaves no_delete and date_created as they were when the engine was inserted. engine_id is the
// last placeholder and so has to be bound last.
const QString kUpdateSe = QStringLiteral("UPDATE se SET engine_type=?, engine_set=?, short_name=?, name=?, "
                                         "locale=?, home_url=?, add_url=?, notes=?, "
                                         "date_inactive=? WHERE engine_id=?");
// The category in the WHERE clause restricts the move to links in that one category; links of the
// engine in other categories stay where they are.
const QString kMoveInactive
    = QStringLiteral("UPDATE se_link SET category_id=? WHERE engine_id=? AND category_id=?");
const QString kHasEngine = QStringLiteral("SELECT engine_id FROM se WHERE engine_id=?");
const QString kMaxOrder = QStringLiteral("SELECT MAX(display_order) FROM se_link");

// Prepared once per walk, bound per engine.
struct EngineStatements
{
    explicit EngineStatements(QSqlDatabase &db)
        : insertSe(db)
        , insertLink(db)
        , updateSe(db)
        , moveInactive(db)
        , hasEngine(db)
    {
        insertSe.prepare(kInsertSe);
        insertLink.prepare(kInsertLink);
        updateSe.prepare(kUpdateSe);
        moveInactive.prepare(kMoveInactive);
        hasEngine.prepare(kHasEngine);
    }

    QSqlQuery insertSe;
    QSqlQuery insertLink;
    QSqlQuery updateSe;
    QSqlQuery moveInactive;
    QSqlQuery hasEngine;
};

// Writes the engine row and then its one link row. Neither result is checked, so a failed first
// insert does not stop the second.
void insertEngine(QSqlDatabase &db, EngineStatements &sql, const elEngine &engine, int displayOrder)
{
    QSqlQuery &se = sql.insertSe;
    // Qt starts counting positional binds afresh after an exec, which is what lets one prepared
    // statement serve engine after engine.
    se.addBindValue(engine._EngineID);
    se.addBindValue(engine._EngineType);
    se.addBindValue(text(engine._EngineSet));
    se.addBindValue(text(engine._ShortName));
    se.addBindValue(text(engine._Name));
    se.addBindValue(text(engine._Locale));
    se.addBindValue(text(engine._HomeUrl));
    se.addBindValue(text(engine._AddUrl));
    se.addBindValue(text(engine._Notes));
    se.addBindValue(1);
    se.addBindValue(text(engine._DateInactive));
    se.addBindValue(text(engine._DateCreated));
    execLogged(db, se, kInsertSe);

    QSqlQuery &link = sql.insertLink;
    link.addBindValue(engine._EngineID);
    // An engine without an inactive date is linked to category 1, one with a date to category 2,
    // the same pair that synchronizeEngineCatalogue moves between.
    link.addBindValue(engine._DateInactive.isEmpty() ? 1 : 2);
    link.addBindValue(displayOrder);
    link.addBindValue(1);
    link.addBindValue(text(engine._DateCreated));
    execLogged(db, link, kInsertLink);
}

} // namespace

vxWebsite::vxWebsite(QWidget *parent)
    : vxModuleBase(parent)
{ }

QIcon vxWebsite::iconSet() const
{
    return loadIconSet(QStringLiteral("ranking.png"));
}

QString vxWebsite::name() const
{
    return QStringLiteral("Website Ranking");
}

QString vxWebsite::menuText() const
{
    return QStringLiteral("&Website Ranking");
}

bool vxWebsite::inTaskRange(int taskId) const
{
    return taskId >= 100 && taskId < 999;
}

QColor vxWebsite::color() const
{
    return QColor(236, 250, 219);
}

int vxWebsite::createTasks()
{
    registerTask<vxTaskUrls>(QStringLiteral("vxTaskUrls"));
    registerTask<vxTaskKeywords>(QStringLiteral("vxTaskKeywords"));
    registerTask<vxTaskSearchEngines>(QStringLiteral("vxTaskSearchEngines"));
    registerTask<vxTaskCheckPositions>(QStringLiteral("vxTaskCheckPositions"));
    registerTask<vxTaskRankingReports>(QStringLiteral("vxTaskRankingReports"));
    // The base class's count after the registrations above, not a number kept here.
    return taskCount();
}

// The parameterless name hides the base class's version, hence the qualified call. Both callers
// use it before the catalogue step, so no engine rows are attempted in a project that lacks these
// tables.
bool vxWebsite::hasTables() const
{
    // The tables the module's statements need, and whatever else the script makes.
    return vxModuleBase::hasTables(
        { QStringLiteral("keywords"), QStringLiteral("keywords_link"), QStringLiteral("keywords_category"),
            QStringLiteral("se"), QStringLiteral("se_link"), QStringLiteral("se_category"),
            QStringLiteral("urls"), QStringLiteral("urls_link"), QStringLiteral("urls_category") },
        QStringLiteral("ws.sql"), QStringLiteral("website"));
}

// Inserts without looking for existing rows, so it suits tables that hold no catalogue engines
// yet; synchronizeEngineCatalogue is the one that copes with filled tables.
void vxWebsite::writeEngineCatalogue(QSqlDatabase &db)
{
    EngineStatements sql(db);
    int displayOrder = 1;
    for (const auto &[key, engine] : std::as_const(engineFile)) {
        Q_UNUSED(key);
        // The order advances even when an insert fails: if the third engine is skipped, the stored
        // orders run 1, 2, 4.
        insertEngine(db, sql, engine, displayOrder++);
    }
}

// Walks the catalogue, not the table, so engines in se that the catalogue does not list are
// neither changed nor removed. Known engines keep their display order.
void vxWebsite::synchronizeEngineCatalogue(QSqlDatabase &db)
{
    EngineStatements sql(db);
    // MAX over an empty table still returns one row, holding NULL, which toInt turns into 0, so
    // numbering starts at 1. With a largest order of 40 the first new engine gets 41. The inner
    // block destroys the query before the walk begins.
    int next = 1;
    {
        QSqlQuery max(db);
        max.prepare(kMaxOrder);
        // A failed query counts as an empty table.
        if (execLogged(db, max, kMaxOrder) && max.next())
            next = max.value(0).toInt() + 1;
    }

    for (const auto &[key, engine] : std::as_const(engineFile)) {
        Q_UNUSED(key);
        sql.hasEngine.addBindValue(engine._EngineID);
        const bool present = execLogged(db, sql.hasEngine, kHasEngine) && sql.hasEngine.next()
            && sql.hasEngine.value(0).toInt() == engine._EngineID;
        // Closes the lookup's result before the writes below, while the statement stays prepared
        // for the next engine.
        sql.hasEngine.finish();
        if (!present) {
            // insertEngine picks the category from the inactive date itself, so a new engine needs
            // no move afterwards.
            insertEngine(db, sql, engine, next++);
            continue;
        }

        QSqlQuery &update = sql.updateSe;
        update.addBindValue(engine._EngineType);
        update.addBindValue(text(engine._EngineSet));
        update.addBindValue(text(engine._ShortName));
        update.addBindValue(text(engine._Name));
        update.addBindValue(text(engine._Locale));
        update.addBindValue(text(engine._HomeUrl));
        update.addBindValue(text(engine._AddUrl));
        update.addBindValue(text(engine._Notes));
        update.addBindValue(text(engine._DateInactive));
        update.addBindValue(engine._EngineID);
        execLogged(db, update, kUpdateSe);

        // Once the link is in category 2 the WHERE clause no longer matches, so running this again
        // at the next opening changes nothing.
        if (!engine._DateInactive.isEmpty() && engine._DateInactive != QLatin1String("0000-00-00")) {
            QSqlQuery &move = sql.moveInactive;
            // Bound in statement order: the new category, the engine, the category it leaves.
            move.addBindValue(2);
            move.addBindValue(engine._EngineID);
            move.addBindValue(1);
            execLogged(db, move, kMoveInactive);
        }
    }
}

bool vxWebsite::addTables()
{
    if (!eachTablePass(&vxTaskWindow::preAddTables))
        return false;

    // Nothing is taken from the script calls themselves; the table check below decides whether
    // creation worked.
    runScript(QStringLiteral("ws.sql"), QStringLiteral("Website"));
    runScript(QStringLiteral("ws_user.sql"), QStringLiteral("Website"));
    // A read-only database or a broken script leaves tables out.
    if (!hasTables())
        return false;

    {
        // The block ends the locker's life before the task passes start. When no lock is obtained,
        // the catalogue step is skipped and the method carries on.
        vxDatabaseLocker locker;
        if (locker)
            writeEngineCatalogue(*locker.database());
    }

    // The short circuit keeps the post pass from running after a task has refused in the main
    // pass.
    return eachTablePass(&vxTaskWindow::addTables) && eachTablePass(&vxTaskWindow::postAddTables);
}

// Runs no script, so missing tables are not created here; the catalogue is reconciled before the
// tasks' openTables pass, which therefore comes after the engine updates.
bool vxWebsite::openTables()
{
    if (!eachTablePass(&vxTaskWindow::preOpenTables))
        return false;

    // A file that is not a project (or one whose creation failed) has none
    // of the tables; opening it must not pass for success.
    if (!hasTables())
        return false;

    {
        vxDatabaseLocker locker;
        if (locker)
            synchronizeEngineCatalogue(*locker.database());
    }

    return eachTablePass(&vxTaskWindow::openTables) && eachTablePass(&vxTaskWindow::postOpenTables);
}
