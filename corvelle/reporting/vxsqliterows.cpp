/*
 * Reads the rows of an SQLite statement and hands them on as cells or as QVariants, all at once or
 * in batches. Each form of read() ends in the batched one for cells, which runs the statement as
 * one of the report's. The QVariant forms convert what comes back and let equal texts that follow
 * each other in a column share one string.
 */
#include "vxsqliterows.h"

#include <limits>
#include <utility>

#include "vxreportstatements.h"
#include "vxsqlstatement.h"

namespace {

// A column's text equal to the one above it is that one string, across
// batches too (above holds each column's last text).
QVariantList variants(const vxSqlCells &cells, int columns, QList<QString> &above)
{
    QVariantList values;
    values.reserve(cells.size());
    above.resize(columns);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Cells lie row after row: with 3 columns, cell 7 is in column 1.
        const int column = columns > 0 ? int(i % columns) : 0;
        if (cells.kind(i) != vxSqlCells::Kind::Text || columns <= 0) {
            if (columns > 0)
                above[column] = QString();
            values.push_back(cells.value(i));
            continue;
        }
        const QStringView text = cells.textView(i);
        QString &last = above[column];
        // QString compares null and empty as equal; the null tests keep an empty text from being
        // passed on as the null string that a non-text cell above left here.
        if (last.isNull() || text.isNull() || last != text)
            last = text.toString();
        values.push_back(last);
    }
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
    // With no practical limit on the batch all rows come in one, so the lambda can move it into
    // values instead of appending.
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
    QList<QString> above;
    *values = variants(cells, *columns, above);
    return ok;
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, vxSqlCells &values)> &take, QString *error)
{
    // Has to live until readRows() returns, as the callback refers to it.
    vxReportStatements::Statement running;
    return vxSqlStatement::readRows(db, statement, batchRows, take, error,
        [&running](QString *refusal) { return running.start(refusal); });
}

bool vxSqliteRows::read(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, const QVariantList &values)> &take, QString *error)
{
    // Kept outside the lambda, so the first row of a batch can share texts with the last row of
    // the batch before.
    QList<QString> above;
    return read(
        db, statement, batchRows,
        [&take, &above](int columns, vxSqlCells &values) { return take(columns, variants(values, columns, above)); },
        error);
}
