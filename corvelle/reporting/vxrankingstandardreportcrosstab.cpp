// The cross-tab run: the work table filled, its zero rows added and read
// back into the report rows; or, where it gives the same report, the one
// pivot statement.

#include "vxrankingstandardreport.h"

#include <atomic>
#include <functional>

#include <QCoreApplication>
#include <QDateTime>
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

// Whether a MySQL work table column of field keeps a value as the pivot
// statement reads it: a date column turns text into its own form (texts
// are kept whole).
std::function<bool(const QVariant &)> mysqlKeeps(const crField &field)
{
    const QString type = vxReportSql::columnType(field._Type, vxReportSql::Dialect::MySql).toUpper();
    if (type == QLatin1String("DATE"))
        return [](const QVariant &value) { return !value.isValid() || vxReportSql::isIsoDate(value.toString()); };
    if (type == QLatin1String("DATETIME") || type == QLatin1String("TIMESTAMP"))
        return [](const QVariant &value) {
            const QString text = value.toString();
            return !value.isValid() || vxReportSql::isIsoDate(text)
                || (text.size() == 19 && QDateTime::fromString(text, Qt::ISODate).isValid());
        };
    if (type == QLatin1String("TIME"))
        return [](const QVariant &value) { return !value.isValid(); };
    return [](const QVariant &) { return true; };
}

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
        vxReportStatements::run(*this, [this](vxDatabaseLocker &locker) {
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
    const QString problem = definitionError();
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
    const bool finished = vxReportStatements::run(*this, [&](vxDatabaseLocker &locker) {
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

bool vxRankingStandardReport::readPivotRows(QSqlDatabase &db, const QString &statement, Rows &rows)
{
    QString error;
    if (vxSqliteRows::canRead(db))
        return vxSqliteRows::read(db, statement, &rows.columns, &rows.values, &error);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!vxReportSql::execOne(query, statement, &error) || !readRows(query, rows))
        return false;
    // Texts come as text (readRows()); what MySQL still sends as bytes, of
    // the binary character set (an expression's), the work table's columns
    // would give back as text.
    for (qsizetype i = 0; i < rows.values.size(); ++i)
        if (rows.values.kind(i) == vxSqlCells::Kind::Other) {
            const QVariant value = rows.values.value(i);
            if (value.typeId() == QMetaType::QByteArray)
                rows.values.set(i, QString::fromUtf8(value.toByteArray()));
        }
    return true;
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
    // A cell without data shows "0", whether or not the work table has a zero row there.
    if (formatValue(QStringLiteral("0"), displayFormat(_rc.crColumns.at(size_t(crosstabValueColumn()))))
        != QLatin1String("0"))
        return PivotRun::Declined;
    Rows rows;
    QStringList keys;
    vxPivotLayout layout;
    bool usable = false;
    const bool mysql = dialect() == vxReportSql::Dialect::MySql;
    const auto keepsPivot = mysql ? mysqlKeeps(_rc.crColumns.at(size_t(pivot)).crField)
                                  : std::function<bool(const QVariant &)>();
    const bool finished = vxReportStatements::run(*this, [&](vxDatabaseLocker &locker) {
        if (!locker.database())
            return;
        QSqlDatabase &db = *locker.database();
        Rows values;
        if (!readPivotRows(db, logStatement(statements.pivotValues()), values) || values.columns != 1
            || values.count() == 0 || values.count() > kMostPivotValues)
            return;
        // Texts alone: the work table's column would turn a number-like
        // text into a number, which sorts and compares otherwise.
        QSet<QString> distinct;
        QStringList pivotTexts;
        for (int r = 0; r < values.count(); ++r) {
            const QVariant &v = values.at(r, 0);
            bool number = false;
            v.toString().trimmed().toDouble(&number);
            if (v.typeId() != QMetaType::QString || number || (mysql && !keepsPivot(v)))
                return;
            const QString key = formatValue(v.toString(), pivotFormat);
            if (distinct.contains(key))
                return;
            distinct.insert(key);
            keys << key;
            pivotTexts << v.toString();
        }
        if (!readPivotRows(db, logStatement(statements.pivot(values)), rows) || rows.count() == 0)
            return;
        if (mysql) {
            int k = 0;
            for (int i = 0; i < pivot; ++i) {
                const crColumn &column = _rc.crColumns.at(size_t(i));
                if (column._Hidden != 0)
                    continue;
                const auto keeps = mysqlKeeps(column.crField);
                for (int r = 0; r < rows.count(); ++r)
                    if (!keeps(rows.at(r, k)))
                        return;
                ++k;
            }
        }
        usable = pivotLayout(db, rows, pivotTexts, keys, layout);
    });
    if (!finished)
        return PivotRun::Stopped;
    if (!usable)
        return PivotRun::Declined;
    setCrosstabHeadings(keys);
    vxReportBuilder::progressPass2(rows.count());
    if (!vxCrosstabTree(*this, _report, _crosstabKeys).addPivotedRows(rows, layout))
        resetNoRecordsPage();
    vxDisposeRowsLater(std::move(rows));
    return PivotRun::Built;
}

bool vxRankingStandardReport::pivotLayout(QSqlDatabase &db, const Rows &rows, const QStringList &pivotTexts,
    QStringList &keys, vxPivotLayout &layout)
{
    // The work table adds a zero row of each pivot value that the rankings of
    // a row key give it (a cell with data always has one): its 0 wins over a
    // value that is NULL or below 0 (the tree makes that 0), it makes a
    // column of a pivot value without data, and it takes a place among the
    // rows of keys that sort alike. The zero rows of those last two are
    // asked of the project here, for the keys concerned; a row key with a
    // NULL gets no zero rows.
    const int cells = int(pivotTexts.size());
    const int keyColumns = rows.columns - cells - 1;
    if (keyColumns < 1)
        return false;
    layout.statementCells = cells;
    const vxCrosstabTree tree(*this, nullptr, keys);
    std::vector<bool> seen(size_t(cells), false);
    std::vector<bool> nullKey(size_t(rows.count()), false);
    for (int r = 0; r < rows.count(); ++r) {
        for (int k = 0; k < keyColumns; ++k)
            if (rows.isNull(r, k))
                nullKey[size_t(r)] = true;
        // Without zero rows a NULL value shows, but which cell holds it the
        // rows do not tell.
        if (nullKey[size_t(r)] && rows.at(r, rows.columns - 1).toLongLong() != 0)
            return false;
        for (int c = 0; c < cells; ++c)
            if (!rows.isNull(r, keyColumns + c))
                seen[size_t(c)] = true;
        if (r > 0 && tree.interleaves(rows, r - 1, r)) {
            if (!layout.runs.empty() && layout.runs.back().second == r)
                layout.runs.back().second = r + 1;
            else
                layout.runs.emplace_back(r - 1, r + 1);
        }
    }
    // By heading: a MySQL work table stores a date in a form of its own.
    const int pivotFormat = displayFormat(_rc.crColumns.at(size_t(crosstabPivotColumn())));
    QHash<QString, int> cellOf;
    for (int c = 0; c < cells; ++c)
        cellOf.insert(keys.at(c), c);
    const auto cellOfZeroRow = [&](const Rows &zero, int z) {
        return cellOf.constFind(formatValue(zero.text(z, keyColumns), pivotFormat));
    };
    const auto keyText = [&](const Rows &from, int r) {
        QString text;
        for (int k = 0; k < keyColumns; ++k)
            text += from.text(r, k) + QLatin1Char('\x1f');
        return text;
    };
    std::vector<bool> shown = seen;
    if (std::find(seen.cbegin(), seen.cend(), false) != seen.cend()) {
        // Only the pivot values the data lacks: every row key, each with a value it has.
        std::vector<int> keyRows;
        std::vector<QVariant> pivots;
        for (int r = 0; r < rows.count(); ++r) {
            if (nullKey[size_t(r)])
                continue;
            for (int c = 0; c < cells; ++c) {
                if (rows.at(r, keyColumns + c).isValid()) {
                    keyRows.push_back(r);
                    pivots.push_back(pivotTexts.at(c));
                    break;
                }
            }
        }
        Rows zero;
        if (!keyRows.empty() && !pivotZeroRows(db, rows, keyColumns, keyRows, pivots, seen, pivotTexts, zero))
            return false;
        for (int z = 0; z < zero.count(); ++z) {
            const auto c = cellOfZeroRow(zero, z);
            if (c == cellOf.constEnd())
                return false;
            shown[size_t(*c)] = true;
        }
    }
    if (!layout.runs.empty()) {
        std::vector<int> keyRows;
        QHash<QString, int> rowOf;
        for (const auto &run : layout.runs) {
            for (int r = run.first; r < run.second; ++r) {
                if (nullKey[size_t(r)])
                    continue;
                keyRows.push_back(r);
                rowOf.insert(keyText(rows, r), r);
            }
        }
        Rows zero;
        if (!keyRows.empty()
            && !pivotZeroRows(db, rows, keyColumns, keyRows, std::vector<QVariant>(keyRows.size()),
                std::vector<bool>(size_t(cells), false), pivotTexts, zero))
            return false;
        for (int z = 0; z < zero.count(); ++z) {
            const auto r = rowOf.constFind(keyText(zero, z));
            const auto c = cellOfZeroRow(zero, z);
            if (r == rowOf.constEnd() || c == cellOf.constEnd())
                return false;
            layout.zeroRows.insert(qint64(*r) * cells + *c);
        }
    }
    QStringList shownKeys;
    for (int c = 0; c < cells; ++c) {
        if (!shown[size_t(c)])
            continue;
        layout.cells.push_back(c);
        shownKeys << keys.at(c);
    }
    keys = shownKeys;
    return !layout.cells.empty();
}

bool vxRankingStandardReport::pivotZeroRows(QSqlDatabase &db, const Rows &rows, int keyColumns,
    const std::vector<int> &keyRows, const std::vector<QVariant> &pivots, const std::vector<bool> &present,
    const QStringList &pivotTexts, Rows &zero)
{
    // The work table of those keys, with the pivot values present standing
    // for the data's (new pivot values only) or none (every zero row).
    const vxCrosstabStatements statements(*this);
    // A MySQL statement may not read the table it fills: there every zero
    // row of the keys, those of the values present too (which change nothing).
    const bool newPivotsOnly = dialect() != vxReportSql::Dialect::MySql
        && std::find(present.cbegin(), present.cend(), true) != present.cend();
    QString error;
    for (const QString &statement : { statements.dropTable(_workTable), statements.dropKeys() }) {
        if (statement.isEmpty())
            continue;
        QSqlQuery dropQuery(db);
        QString ignored;
        vxReportSql::execOne(dropQuery, logStatement(statement), &ignored);
    }
    QSqlQuery query(db);
    if (!vxReportSql::execOne(query, logStatement(statements.createTable(_workTable)), &error))
        return false;
    QSqlQuery insert(db);
    if (!insert.prepare(logStatement(statements.insertKey(_workTable))))
        return false;
    const auto add = [&](int row, const QVariant &pivotValue) {
        for (int k = 0; k < keyColumns; ++k)
            insert.bindValue(k, row < 0 ? QVariant() : rows.at(row, k));
        insert.bindValue(keyColumns, pivotValue);
        insert.bindValue(keyColumns + 1, QVariant());
        return insert.exec();
    };
    for (size_t i = 0; i < keyRows.size(); ++i)
        if (vxReportStatements::stopRequested() || !add(keyRows[i], pivots[i]))
            return false;
    for (int c = 0; c < int(present.size()) && newPivotsOnly; ++c)
        if (present[size_t(c)] && !add(-1, pivotTexts.at(c)))
            return false;
    QSqlQuery keysQuery(db);
    const QString rowKeys = statements.rowKeys(_workTable);
    if (!rowKeys.isEmpty() && !vxReportSql::execOne(keysQuery, logStatement(rowKeys), &error))
        return false;
    // Read from the rows where they tell it: the project's items have no
    // index on what the keys hold, so the zero rows would read every item of
    // the report's domains once more.
    const QString itemsName = _workTable + QStringLiteral("_items");
    const QString items = newPivotsOnly ? QString() : pivotItems(db, rows, keyRows, pivotTexts, itemsName);
    QSqlQuery zeroQuery(db);
    const QString zeroRows = statements.zeroRows(_workTable, newPivotsOnly, true, items);
    const bool made = !zeroRows.isEmpty() && vxReportSql::execOne(zeroQuery, logStatement(zeroRows), &error);
    zeroQuery.finish();
    if (!items.isEmpty()) {
        QSqlQuery dropQuery(db);
        QString ignored;
        vxReportSql::execOne(dropQuery, logStatement(statements.dropTable(items)), &ignored);
    }
    return made && readWorkRows(db, statements.selectZeroRows(_workTable), zero, error)
        && zero.columns == keyColumns + 1;
}

QString vxRankingStandardReport::pivotItems(QSqlDatabase &db, const Rows &rows,
    const std::vector<int> &keyRows, const QStringList &pivotTexts, const QString &table)
{
    // Its statements and reads are SQLite's; the servers ask the project.
    if (dialect() != vxReportSql::Dialect::SQLite)
        return QString();
    const vxCrosstabStatements statements(*this);
    const auto keys = statements.pivotItemKeys();
    if (keys.empty())
        return QString();
    QString error;
    Rows outside;
    if (!vxSqliteRows::read(
            db, logStatement(statements.keywordsOutsidePivot()), &outside.columns, &outside.values, &error)
        || outside.count() != 0)
        return QString();
    Rows engines;
    if (!vxSqliteRows::read(
            db, logStatement(statements.enginesOutsidePivot()), &engines.columns, &engines.values, &error)
        || engines.columns != 2)
        return QString();
    // Each pivot value a cell holds comes from one ranking.
    Rows rankings;
    if (!vxSqliteRows::read(
            db, logStatement(statements.pivotRankings()), &rankings.columns, &rankings.values, &error)
        || rankings.columns != 2)
        return QString();
    QHash<QString, qint64> rankingOf;
    for (int r = 0; r < rankings.count(); ++r) {
        const QVariant &pivot = rankings.at(r, 1);
        if (pivot.typeId() != QMetaType::QString || rankingOf.contains(pivot.toString()))
            return QString();
        rankingOf.insert(pivot.toString(), rankings.at(r, 0).toLongLong());
    }
    std::vector<qint64> cellRanking;
    for (const QString &text : pivotTexts) {
        const auto ranking = rankingOf.constFind(text);
        if (ranking == rankingOf.constEnd())
            return QString();
        cellRanking.push_back(*ranking);
    }
    // The item values a row holds: texts alone are told apart (a NULL
    // matches nothing, so its row is passed over).
    enum class Values
    {
        Texts,
        Null,
        Other
    };
    const auto itemValues = [&](int r, QStringList &values) {
        values.clear();
        for (const auto &key : keys) {
            const QVariant &v = rows.at(r, key.second);
            if (v.typeId() != QMetaType::QString)
                return v.isValid() ? Values::Other : Values::Null;
            values << *static_cast<const QString *>(v.constData());
        }
        return Values::Texts;
    };
    QSet<QStringList> wanted;
    QStringList values;
    for (const int r : keyRows) {
        if (itemValues(r, values) != Values::Texts)
            return QString();
        wanted.insert(values);
    }
    const int cells = int(pivotTexts.size());
    const int firstCell = rows.columns - cells - 1;
    QSqlQuery query(db);
    QString ignored;
    vxReportSql::execOne(query, logStatement(statements.dropTable(table)), &ignored);
    if (!vxReportSql::execOne(query, logStatement(statements.createItems(table)), &error))
        return QString();
    // Those of any row that match are items of the ranking of each cell
    // where the row has a value, as long as no NULL value hides one.
    QSqlQuery insert(db);
    bool filled = insert.prepare(logStatement(statements.insertItem(table)));
    for (int r = 0; r < rows.count() && filled; ++r) {
        const Values read = itemValues(r, values);
        if (read == Values::Null || (read == Values::Texts && !wanted.contains(values)))
            continue;
        if (read == Values::Other || rows.at(r, rows.columns - 1).toLongLong() != 0) {
            filled = false;
            break;
        }
        for (int c = 0; c < cells && filled; ++c) {
            if (!rows.at(r, firstCell + c).isValid())
                continue;
            insert.bindValue(0, cellRanking[size_t(c)]);
            for (int k = 0; k < int(values.size()); ++k)
                insert.bindValue(k + 1, values.at(k));
            filled = !vxReportStatements::stopRequested() && insert.exec();
        }
    }
    // The items the rows leave out, of engines the report does not show.
    QSqlQuery others(db);
    filled
        = filled && (engines.count() == 0 || others.prepare(logStatement(statements.insertItemsOf(table))));
    for (int e = 0; e < engines.count() && filled; ++e) {
        others.bindValue(0, engines.at(e, 0));
        others.bindValue(1, engines.at(e, 1));
        filled = !vxReportStatements::stopRequested() && others.exec();
    }
    others.finish();
    if (!filled) {
        insert.finish();
        vxReportSql::execOne(query, logStatement(statements.dropTable(table)), &ignored);
        return QString();
    }
    return table;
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
    const bool finished = vxReportStatements::run(*this, [&](vxDatabaseLocker &locker) {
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
        rePrinterHeading heading = makeHeading(_rc.crColumns.at(size_t(value)), title);
        // A cell holds every value of its row and column joined by "," (0
        // for none): text, whatever the value column's type.
        heading._type.clear();
        _headings.append(heading);
    }
}

bool vxRankingStandardReport::fillCrosstab()
{
    Rows rows;
    QString error;
    const bool finished = vxReportStatements::run(*this, [&](vxDatabaseLocker &locker) {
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
