#pragma once

#include <QStringList>

class QSqlDatabase;

// The engine_options table: one row of query options per engine id, the row
// of engine 0 holding those of every engine. Every option is text and the
// empty text means "not set".
class vxEngineOptions
{
public:
    // The columns in table order; copying an older table back relies on it.
    static const QStringList &columns();

    // What opening an older project does to its engine_options: a table that
    // has the column matching_only and at least one row is left alone;
    // otherwise it is re-created from the one statement of rk.sql that
    // contains "CREATE TABLE engine_options" and its rows are copied back (the
    // first nineteen columns, by position), engine 0 getting matching_only 0.
    //
    // False when the table was dropped and could not be rebuilt with its
    // rows: the caller must roll back. A failure before the drop, or a script
    // without exactly one such statement, changes nothing and is true.
    static bool upgradeTable(QSqlDatabase &db, const QString &driver);
};
