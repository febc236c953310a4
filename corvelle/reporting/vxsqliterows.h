#pragma once

#include <functional>

#include <QString>
#include <QVariant>

#include "vxsqlcells.h"

class QSqlDatabase;

// Reads the rows of a report statement on an SQLite project straight from
// the SQLite library (the database layer's vxSqlStatement::readRows), as a
// statement of the report: it does not start once the report was told to
// stop.
namespace vxSqliteRows {

// True when db is an open connection of Qt's SQLite driver.
bool canRead(const QSqlDatabase &db);

// Runs statement (one statement, no bound values) on db and appends its rows
// to values, row after row; columns gets the column count. Values are typed
// as Qt's driver types them (vxSqlStatement::readRows). A text equal to the
// one above it in its column shares that value's data. False, with error set
// and values cleared, when the statement fails or holds a second statement.
bool read(const QSqlDatabase &db, const QString &statement, int *columns, vxSqlCells *values,
    QString *error);
// The same as QVariants: integers qlonglong, reals double, texts QString,
// blobs QByteArray; NULL is an invalid QVariant.
bool read(const QSqlDatabase &db, const QString &statement, int *columns, QVariantList *values,
    QString *error);

// The same, handing the rows over in batches of at most batchRows rows as
// they are read: take() gets the column count and the batch (its to keep:
// move it away), which is emptied after it returns, and returns false to stop (the read then
// succeeds with the rows so far). Texts are shared with the row above across
// batches too.
bool read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, vxSqlCells &values)> &take, QString *error);
bool read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, const QVariantList &values)> &take, QString *error);

} // namespace vxSqliteRows
