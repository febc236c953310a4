#include "vxsqldialect.h"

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
