#include "vxsqliterows.h"

#include <limits>
#include <utility>

#include "vxreportstatements.h"
#include "vxsqlstatement.h"

namespace {

QVariantList variants(const vxSqlCells &cells)
{
    QVariantList values;
    values.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        values.push_back(cells.value(i));
    return values;
}

} // namespace

bool vxSqliteRows::canRead(const QSqlDatabase &db)
{
    return vxSqlStatement::canReadRows(db);
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, int *columns,
    vxSqlCells *values, QString *error)
{
    values->clear();
    *columns = 0;
    int count = 0;
    const bool ok = read(db, statement, std::numeric_limits<qsizetype>::max(),
        [&](int n, vxSqlCells &rows) {
            count = n;
            *values = std::move(rows);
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

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, int *columns,
    QVariantList *values, QString *error)
{
    vxSqlCells cells;
    const bool ok = read(db, statement, columns, &cells, error);
    *values = variants(cells);
    return ok;
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, vxSqlCells &values)> &take, QString *error)
{
    vxReportStatements::Statement running;
    return vxSqlStatement::readRows(db, statement, batchRows, take, error,
        [&running](QString *refusal) { return running.start(refusal); });
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, const QVariantList &values)> &take, QString *error)
{
    return read(
        db, statement, batchRows,
        [&take](int columns, vxSqlCells &values) { return take(columns, variants(values)); }, error);
}
