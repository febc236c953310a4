#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "vxsqldialect.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"

// Statements of the project browser's own tables. Every value goes in bound;
// a text is compared byte for byte on every driver (MySQL and MariaDB
// compare text case- and trailing-blank-insensitively unless told not to).
namespace vxProjectBrowserSql {

// "column=?", exact on every driver.
inline QString equals(const QSqlDatabase &db, const char *column)
{
    const QString name = QString::fromLatin1(column);
    return vxSqlIsNative(db, vxSqlDialect::MySql) ? QStringLiteral("BINARY %1=?").arg(name) : name + QStringLiteral("=?");
}

// Prepares, binds and runs one statement (through transaction when one is
// given); a failure is reported with where.
inline bool run(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &where,
    vxSqlTransaction *transaction = nullptr)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = transaction ? transaction->exec(query) : query.exec();
    }
    checkSqlError(query, where);
    return ok;
}

} // namespace vxProjectBrowserSql
