// The cross-tab run: the work table filled, its zero rows added and read
// back into the report rows; or, where it gives the same report, the one
// pivot statement.

#include "vxrankingstandardreport.h"

#include <atomic>

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include "re_report.h"
#include "vxcrosstabstatements.h"
#include "vxcrosstabtree.h"
#include "vxdatabaselocker.h"
#include "vxreportstatementbuilder.h"
#include "vxreportstatements.h"
#include "vxsqliterows.h"

namespace {

// The cross-tab's work table outside a run; a run names its own after it.
const QString kTable = QStringLiteral("xtab");

} // namespace

QString vxRankingStandardReport::workTableName()
{
    // Temporary tables are the connection's own; the name is the run's own
    // too, so that no run meets a table of another (or of the project).
    static std::atomic<int> runs { 0 };
    return kTable + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QString::number(++runs);
}

bool vxRankingStandardReport::doCrosstabReport()
{
    _workTable = workTableName();
    const bool result = runCrosstab();
    if (_settings._Troubleshooting == 0) {
        // On the connection that made them: the statement thread's.
        vxReportStatements::run([this](vxDatabaseLocker &locker) {
            if (!locker.database())
                return;
            for (const QString &statement : { keysDropStatement(), dropTableStatement(_workTable) }) {
                if (statement.isEmpty())
                    continue;
                QSqlQuery query(*locker.database());
                QString ignored;
                vxReportSql::execOne(query, statement, &ignored);
            }
        });
    }
    _workTable = kTable;
    return result;
}

bool vxRankingStandardReport::runCrosstab()
{
    const vxCrosstabStatements statements(*this);
    const QString drop = statements.dropTable(_workTable);
    const QString create = statements.createTable(_workTable);
    const QString insert = statements.insertRows(_workTable);
    const QString dropKeys = statements.dropKeys();
    const QString keys = statements.rowKeys(_workTable);
    const QString zero = statements.zeroRows(_workTable, false);
    const QString distinct = statements.distinctValues(_workTable);
    const QString select = statements.select(_workTable);
    if (_settings._Troubleshooting != 0) {
        // The keys' statements exist where the zero rows read the keys.
        QStringList texts { drop };
        if (!dropKeys.isEmpty())
            texts << dropKeys;
        texts << create << insert;
        if (!keys.isEmpty())
            texts << keys;
        texts << zero << distinct << select;
        for (const QString &statement : std::as_const(texts))
            logStatement(statement);
        showTroubleshootingPage(_sqlLog);
        return true;
    }
    const int value = valueColumnIndex();
    const int pivot = value - 1;
    if (value < 2 || _rc.crColumns.at(size_t(value))._Hidden != 0
        || _rc.crColumns.at(size_t(pivot))._Hidden != 0) {
        showErrorPage(
            tr("A cross-tab report needs a visible cross-tab column and a visible data column after at "
               "least one row column."));
        return true;
    }
    const QString problem = definitionError(true);
    if (!problem.isEmpty()) {
        showErrorPage(problem);
        return true;
    }
    switch (runPivotCrosstab()) {
    case PivotRun::Built:
        return true;
    case PivotRun::Stopped:
        return false;
    case PivotRun::Declined:
        break;
    }
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        for (const QString &statement : { drop, dropKeys }) {
            if (statement.isEmpty() || vxReportSql::hasStatementSeparator(statement, dialect()))
                continue;
            logStatement(statement);
            QSqlQuery dropQuery(*locker.database());
            QString ignored;
            vxReportSql::execOne(dropQuery, statement, &ignored);
        }
        QSqlQuery query(*locker.database());
        runStatement(query, create, error);
        runStatement(query, insert, error);
        runStatement(query, keys, error);
        QString zeroText = zero;
        if (error.isEmpty() && newPivotsSuffice(*locker.database()))
            zeroText = statements.zeroRows(_workTable, true);
        runStatement(query, zeroText, error);
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    if (!prepareCrosstabColumns())
        return false;
    return fillCrosstab();
}

vxRankingStandardReport::PivotRun vxRankingStandardReport::runPivotCrosstab()
{
    // More pivot values would each be tested on every row.
    constexpr int kMostPivotValues = 64;
    const vxCrosstabStatements statements(*this);
    if (!statements.pivotAllowed())
        return PivotRun::Declined;
    const int pivot = crosstabPivotColumn();
    const int pivotFormat = displayFormat(_rc.crColumns.at(size_t(pivot)));
    Rows rows;
    QStringList keys;
    bool usable = false;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database() || !vxSqliteRows::canRead(*locker.database()))
            return;
        QSqlDatabase &db = *locker.database();
        Rows values;
        QString error;
        if (!vxSqliteRows::read(
                db, logStatement(statements.pivotValues()), &values.columns, &values.values, &error)
            || values.columns != 1 || values.count() == 0 || values.count() > kMostPivotValues)
            return;
        // Texts alone: the work table's column would turn a number-like
        // text into a number, which sorts and compares otherwise.
        QSet<QString> distinct;
        for (int r = 0; r < values.count(); ++r) {
            const QVariant &v = values.at(r, 0);
            bool number = false;
            v.toString().trimmed().toDouble(&number);
            if (v.typeId() != QMetaType::QString || number)
                return;
            const QString key = formatValue(v.toString(), pivotFormat);
            if (distinct.contains(key))
                return;
            distinct.insert(key);
            keys << key;
        }
        if (!vxSqliteRows::read(
                db, logStatement(statements.pivot(values)), &rows.columns, &rows.values, &error))
            return;
        usable = true;
    });
    if (!finished)
        return PivotRun::Stopped;
    if (!usable || rows.count() == 0)
        return PivotRun::Declined;
    // Where the work table's zero rows would show: a pivot value of no data
    // (a column they might bring), a NULL or negative value (their 0 would
    // win); and row keys that differ in case alone (sorted together, their
    // rows would interleave) or read the same.
    const int cells = int(keys.size());
    const int keyColumns = rows.columns - cells - 1;
    std::vector<bool> seen(size_t(cells), false);
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.at(r, rows.columns - 1).toLongLong() != 0)
            return PivotRun::Declined;
        for (int c = 0; c < cells; ++c) {
            const QVariant &cell = rows.at(r, keyColumns + c);
            if (!cell.isValid())
                continue;
            seen[size_t(c)] = true;
            bool number = false;
            if (cell.toDouble(&number) < 0 && number)
                return PivotRun::Declined;
        }
        if (r == 0)
            continue;
        // (A NULL and an empty text read the same too.)
        bool alike = true;
        for (int k = 0; k < keyColumns && alike; ++k)
            alike = rows.text(r - 1, k).compare(rows.text(r, k), Qt::CaseInsensitive) == 0;
        if (alike)
            return PivotRun::Declined;
    }
    if (std::find(seen.cbegin(), seen.cend(), false) != seen.cend())
        return PivotRun::Declined;
    setCrosstabHeadings(keys);
    vxReportBuilder::progressPass2(rows.count());
    if (!vxCrosstabTree(*this, _report, _crosstabKeys).addPivotedRows(rows))
        resetNoRecordsPage();
    vxDisposeRowsLater(std::move(rows));
    return PivotRun::Built;
}

bool vxRankingStandardReport::newPivotsSuffice(QSqlDatabase &db)
{
    // A MySQL statement may not read the table it fills; a limit counts the
    // zero rows; a cell's text must not depend on a zero row beside its data.
    const int value = crosstabValueColumn();
    const int pivot = crosstabPivotColumn();
    if (dialect() == vxReportSql::Dialect::MySql
        || !vxReportStatementBuilder(*this, vxStatementShape::plain()).zeroRowsFollowKeys()
        || _settings._LimitResults > 0 || value < 1 || value >= int(_rc.crColumns.size()))
        return false;
    const crColumn &valueColumn = _rc.crColumns.at(size_t(value));
    if (!vxReportSql::isNumberType(valueColumn.crField._Type)
        || vxReportStatementBuilder::selectsAggregate(_rc.crColumns.at(size_t(pivot))))
        return false;
    const QString valueName = crosstabColumnName(value);
    Rows rows;
    QString error;
    // MAX(v, 0) is v for every value: no NULL, nothing below 0.
    if (!readWorkRows(db,
            QStringLiteral("SELECT 1 FROM ") + _workTable + QStringLiteral(" WHERE ") + valueName
                + QStringLiteral(" IS NULL OR ") + valueName + QStringLiteral(" < 0 LIMIT 1"),
            rows, error)
        || rows.count() != 0)
        return false;
    // The final read sorts text without regard to case: two row keys that
    // differ in case alone would share their place, and the zero rows
    // would change how their rows interleave.
    QStringList keys;
    QStringList sortKeys;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0)
            continue;
        const QString name = crosstabColumnName(i);
        keys << name;
        sortKeys << (isTextField(column.crField) ? QStringLiteral("lower(") + name + QLatin1Char(')') : name);
    }
    if (keys == sortKeys)
        return true;
    const auto count = [&](const QStringList &columns) -> qint64 {
        Rows counted;
        QString failed;
        if (!readWorkRows(db,
                QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(" FROM ") + _workTable + QStringLiteral(") AS k"),
                counted, failed)
            || counted.count() != 1)
            return -1;
        return counted.at(0, 0).toLongLong();
    };
    const qint64 distinctKeys = count(keys);
    return distinctKeys >= 0 && distinctKeys == count(sortKeys);
}

bool vxRankingStandardReport::prepareCrosstabColumns()
{
    const int pivot = crosstabPivotColumn();
    const crColumn &pivotColumn = _rc.crColumns.at(size_t(pivot));
    QStringList keys;
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        Rows values;
        if (!readWorkRows(*locker.database(), distinctValuesStatement(_workTable), values, error))
            return;
        for (int r = 0; r < values.count() && !vxReportStatements::stopRequested(); ++r)
            keys << formatValue(values.text(r, 0), displayFormat(pivotColumn));
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    setCrosstabHeadings(keys);
    return _crosstabColumnCount > 0;
}

void vxRankingStandardReport::setCrosstabHeadings(const QStringList &keys)
{
    const int pivot = crosstabPivotColumn();
    const int value = crosstabValueColumn();
    const crColumn &pivotColumn = _rc.crColumns.at(size_t(pivot));
    _headings.clear();
    for (int i = 0; i < pivot; ++i)
        _headings.append(makeHeading(_rc.crColumns.at(size_t(i)), QString()));
    _crosstabColumnCount = int(keys.size());
    _crosstabKeys = keys;
    const bool fromDefinition = !pivotColumn.crCaseFunction.isDefault();
    for (const QString &key : keys) {
        _emphasizeFormatter.setCurrentColumn(pivot);
        const QString title = _emphasizeFormatter.emphasize(
            key, pivotColumn.crEmphasize2, QString(), QString(), fromDefinition);
        _headings.append(makeHeading(_rc.crColumns.at(size_t(value)), title));
    }
}

bool vxRankingStandardReport::fillCrosstab()
{
    Rows rows;
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        readWorkRows(*locker.database(), crosstabSelectStatement(_workTable), rows, error);
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    vxReportBuilder::progressPass2(rows.count());
    bool built = false;
    if (_rc._Style >= 0 && _rc._Style <= 2)
        built = vxCrosstabTree(*this, _report, _crosstabKeys).addRows(rows);
    if (!built)
        resetNoRecordsPage();
    vxDisposeRowsLater(std::move(rows));
    return true;
}
