#include "vxengineoptions.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vxranking.h"
#include "vxsqldialect.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"

namespace {

const QString kCreate = QStringLiteral("CREATE TABLE engine_options");

// Runs one step of the upgrade; a failure is logged with the step.
bool step(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    vxRanking::execSkippable(db, query, statement);
    return checkSqlError(query, statement);
}

} // namespace

const QStringList &vxEngineOptions::columns()
{
    static const QStringList names = { QStringLiteral("engine_id"), QStringLiteral("timeout"),
        QStringLiteral("send_pages"), QStringLiteral("send_redirects"), QStringLiteral("max_attempts"),
        QStringLiteral("max_redirects_http"), QStringLiteral("max_redirects_html"), QStringLiteral("max_wait_html"),
        QStringLiteral("page_limit"), QStringLiteral("delay_min"), QStringLiteral("delay_max"),
        QStringLiteral("get_links"), QStringLiteral("get_images"), QStringLiteral("hdr_user_agent"),
        QStringLiteral("hdr_accept"), QStringLiteral("hdr_accept_lang"), QStringLiteral("keyword_delay"),
        QStringLiteral("block_update"), QStringLiteral("log_activity"), QStringLiteral("matching_only") };
    return names;
}

bool vxEngineOptions::upgradeTable(QSqlDatabase &db, const QString &driver)
{
    {
        QSqlQuery current(db);
        // A missing column is the expected failure here, not worth a warning.
        if (vxRanking::execSkippable(
                db, current, QStringLiteral("SELECT matching_only FROM engine_options"))) {
            vxSqlRows rows(current);
            // A read that failed found the column all the same.
            if (rows.next() || rows.readFailed())
                return true;
        }
    }

    QStringList statements;
    readSqlScript(statements, QStringLiteral("rk.sql"), driver);
    QStringList creates;
    for (const QString &statement : std::as_const(statements)) {
        if (statement.contains(kCreate))
            creates << statement;
    }
    if (creates.size() != 1)
        return true;

    // MySQL knows no "TEMP" and commits on every DROP TABLE that is not a
    // temporary one; its temporary copy needs the long words.
    const bool mysql = vxSqlDialectOf(db) == vxSqlDialect::MySql;
    const QString temporary = mysql ? QStringLiteral("TEMPORARY") : QStringLiteral("TEMP");
    const QString dropCopy = mysql ? QStringLiteral("DROP TEMPORARY TABLE cp_engine_options")
                                   : QStringLiteral("DROP TABLE cp_engine_options");

    // Until the old table is dropped nothing has changed: a failure there
    // leaves the project as it was.
    if (!step(db, QStringLiteral("CREATE %1 TABLE cp_engine_options AS SELECT * from engine_options").arg(temporary)))
        return true;
    int rows = 0;
    bool counted = false;
    {
        QSqlQuery count(db);
        if (vxRanking::execSkippable(db, count, QStringLiteral("SELECT COUNT(*) FROM cp_engine_options"))) {
            vxSqlRows read(count);
            if (read.next()) {
                rows = count.value(0).toInt();
                counted = true;
            }
        }
    }
    // Rows not counted would be taken for none, and dropped with the table.
    if (!counted) {
        step(db, dropCopy);
        return true;
    }
    if (!step(db, QStringLiteral("DROP TABLE engine_options"))) {
        step(db, dropCopy);
        return true;
    }

    // The copy back reads the old table's columns by position, so it only
    // fits a table of the nineteen older columns; an empty one has nothing to
    // carry over.
    bool rebuilt = step(db, creates.first());
    if (rebuilt && rows > 0) {
        rebuilt = step(db,
            QStringLiteral("INSERT INTO engine_options (engine_id, timeout, send_pages, send_redirects,\tmax_attempts, "
                           "max_redirects_http, max_redirects_html, max_wait_html, page_limit, delay_min, delay_max, "
                           "get_links, get_images, hdr_user_agent, hdr_accept, hdr_accept_lang, keyword_delay, "
                           "block_update, log_activity) SELECT * FROM cp_engine_options"));
    }
    if (!rebuilt) {
        // The rows must survive: put the old table back from the copy (where
        // DDL is transactional the caller's rollback restores it as well).
        qWarning().noquote() << QStringLiteral(
            "The engine options could not be brought up to date; the old table is kept.");
        if (!db.record(QStringLiteral("engine_options")).isEmpty())
            step(db, QStringLiteral("DROP TABLE engine_options"));
        step(db, QStringLiteral("CREATE TABLE engine_options AS SELECT * FROM cp_engine_options"));
        step(db, dropCopy);
        return false;
    }

    step(db, QStringLiteral("UPDATE engine_options SET matching_only=0 WHERE engine_id=0"));
    step(db, dropCopy);
    return true;
}
