#include "vxsqliterows.h"

#include <limits>

#include "vxreportstatements.h"
#include "vxsqlstatement.h"

bool vxSqliteRows::canRead(const QSqlDatabase &db)
{
    return vxSqlStatement::canReadRows(db);
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, int *columns,
    QVariantList *values, QString *error)
{
    values->clear();
    *columns = 0;
    int count = 0;
    const bool ok = read(db, statement, std::numeric_limits<qsizetype>::max(),
        [&](int n, const QVariantList &rows) {
            count = n;
            *values = rows;
            return true;
        },
        error);
    if (!ok) {
        values->clear();
        return false;
    }
    *columns = count;
    return true;
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, const QVariantList &values)> &take, QString *error)
{
    vxReportStatements::Statement running;
    return vxSqlStatement::readRows(db, statement, batchRows, take, error,
        [&running](QString *refusal) { return running.start(refusal); });
}
