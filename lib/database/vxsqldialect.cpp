#include "vxsqldialect.h"

#include <QSqlDatabase>
#include <QSqlDriver>

vxSqlDialect vxSqlDialectOf(const QString &driver, const QString &odbcDbms)
{
    const QString upper = driver.toUpper();
    if (upper.startsWith(QLatin1String("QMYSQL")) || upper == QLatin1String("QMARIADB"))
        return vxSqlDialect::MySql;
    if (upper.startsWith(QLatin1String("QPSQL")))
        return vxSqlDialect::PostgreSql;
    if (upper.startsWith(QLatin1String("QODBC"))) {
        if (odbcDbms.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
            || odbcDbms.contains(QLatin1String("maria"), Qt::CaseInsensitive))
            return vxSqlDialect::MySql;
        if (odbcDbms.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
            return vxSqlDialect::PostgreSql;
    }
    return vxSqlDialect::SQLite;
}

vxSqlDialect vxSqlDialectOf(const QSqlDatabase &db)
{
    QString dbms;
    if (db.isOpen() && db.driver()) {
        switch (db.driver()->dbmsType()) {
        case QSqlDriver::MySqlServer:
            dbms = QStringLiteral("MySQL");
            break;
        case QSqlDriver::PostgreSQL:
            dbms = QStringLiteral("PostgreSQL");
            break;
        default:
            break;
        }
    }
    return vxSqlDialectOf(db.driverName(), dbms);
}

vxSqlDriver vxSqlDriverOf(const QSqlDatabase &db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("QPSQL")
        || driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return vxSqlDriver::Native;
    if (driver == QLatin1String("QODBC"))
        return vxSqlDriver::Odbc;
    return vxSqlDriver::Other;
}

bool vxSqlIsNative(const QSqlDatabase &db, vxSqlDialect dialect)
{
    return vxSqlDriverOf(db) == vxSqlDriver::Native && vxSqlDialectOf(db.driverName()) == dialect;
}
