#include "vxcrosstabstatements.h"

#include <QStringList>

#include "vxrankingstandardreport.h"

vxCrosstabStatements::vxCrosstabStatements(const vxRankingStandardReport &report)
    : _report(report)
    , _rc(report.columns())
    , _columns(report, vxStatementShape::plain())
    , _dialect(vxReportSql::projectDialect())
{ }

QString vxCrosstabStatements::dropTable(const QString &table) const
{
    switch (_dialect) {
    case vxReportSql::Dialect::SQLite:
        return QStringLiteral("DROP TABLE IF EXISTS temp.") + table;
    case vxReportSql::Dialect::PostgreSql:
        return QStringLiteral("DROP TABLE IF EXISTS pg_temp.") + table;
    case vxReportSql::Dialect::MySql:
        break;
    }
    return QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + table;
}

QString vxCrosstabStatements::createTable(const QString &table) const
{
    QStringList items;
    for (int i = 0; i < _columns.columnCount(); ++i) {
        const crColumn &column = _columns.columnAt(i);
        if (column._Hidden != 0)
            continue;
        // From the fixed list only (a run refuses any other type).
        const QString type = vxReportSql::columnType(column.crField._Type, _dialect);
        items << _columns.workColumnName(i) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type);
    }
    const bool mysql = _dialect == vxReportSql::Dialect::MySql;
    // MySQL: not the database's default collation; text is grouped as stored.
    const QString options
        = mysql ? QStringLiteral(" DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin") : QString();
    return (mysql ? QStringLiteral("CREATE TEMPORARY TABLE ") : QStringLiteral("CREATE TEMP TABLE ")) + table
        + QStringLiteral(" ( ") + items.join(QStringLiteral(", ")) + QStringLiteral(" )") + options;
}

QString vxCrosstabStatements::insertRows(const QString &table) const
{
    // Grouped by the shown values: two rankings of one day are one pivot
    // value, and the value column's aggregate (the better rank) must cover
    // both, not the final MAX.
    return vxReportStatementBuilder(_report, vxStatementShape::workTableRows()).insertStatement(table);
}

QString vxCrosstabStatements::rowKeys(const QString &table) const
{
    if (!_columns.usesKeysTable())
        return QString();
    QStringList names;
    const int pivot = _report.valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < _columns.columnCount(); ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            names << _columns.workColumnName(i);
    return (_dialect == vxReportSql::Dialect::MySql ? QStringLiteral("CREATE TEMPORARY TABLE ")
                                                    : QStringLiteral("CREATE TEMP TABLE "))
        + table + vxReportStatementBuilder::keysSuffix() + QStringLiteral(" AS SELECT DISTINCT ")
        + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

QString vxCrosstabStatements::dropKeys() const
{
    if (!_columns.usesKeysTable())
        return QString();
    return dropTable(_report._workTable + vxReportStatementBuilder::keysSuffix());
}

QString vxCrosstabStatements::zeroRows(const QString &table, bool newPivotsOnly, bool itemsByRanking) const
{
    if (!_columns.usesTable(QStringLiteral("ranking_keywords")) && !_columns.usesTable(QStringLiteral("se")))
        return QString();
    const int index = _report.valueColumnIndex();
    if (index < 0 || index >= _columns.columnCount()) {
        VX_REPORT_ASSERTION("index >= 0 && index < (int)_rc.columns().size()");
        return QString();
    }
    return vxReportStatementBuilder(
        _report, vxStatementShape::zeroRowsOf(index, newPivotsOnly, itemsByRanking))
        .insertStatement(table);
}

QString vxCrosstabStatements::select(const QString &table) const
{
    const int value = _report.crosstabValueColumn();
    const bool aggregated = value >= 0 && value < _columns.columnCount()
        && !_columns.columnAt(value).crAggregate._FunctionName.isEmpty();
    QStringList select;
    QStringList group;
    QStringList order;
    // Keys that differ in case alone sort together; the server breaks the
    // tie as it likes (MariaDB otherwise with a limit than without), and the
    // tie decides which report row a value goes to. SQLite keeps the order
    // it reads them in.
    QStringList ties;
    for (int i = 0; i < _columns.columnCount(); ++i) {
        const crColumn &column = _columns.columnAt(i);
        if (column._Hidden != 0)
            continue;
        const QString name = _columns.workColumnName(i);
        if (i == value) {
            select << (aggregated ? QStringLiteral("MAX(") + name + QStringLiteral(") AS ") + name : name);
            if (!aggregated)
                order << name;
        } else {
            select << name;
            if (aggregated)
                group << name;
            const bool text = vxReportStatementBuilder::isTextField(column.crField);
            order << _report.orderDirection(
                text ? QStringLiteral("lower(") + name + QLatin1Char(')') : name, column);
            if (text && _dialect != vxReportSql::Dialect::SQLite)
                ties << _report.orderDirection(name, column);
        }
    }
    order << ties;
    QString text = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table + QLatin1Char(' ');
    if (!group.isEmpty())
        text += QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", ")) + QLatin1Char(' ');
    if (!order.isEmpty())
        text += QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")) + QLatin1Char(' ');
    const int limit = _report.settings()._LimitResults;
    if (limit > 0)
        text += QStringLiteral(" LIMIT ") + QString::number(limit);
    return text;
}

QString vxCrosstabStatements::distinctValues(const QString &table) const
{
    const int pivot = _report.crosstabPivotColumn();
    if (pivot < 0 || pivot >= _columns.columnCount())
        return QString();
    const crColumn &column = _columns.columnAt(pivot);
    const QString name = _columns.workColumnName(pivot);
    const QString expression = vxReportStatementBuilder::isTextField(column.crField)
        ? QStringLiteral("lower(") + name + QLatin1Char(')')
        : name;
    // PostgreSQL sorts DISTINCT rows only by what they select.
    if (_dialect == vxReportSql::Dialect::PostgreSql)
        return QStringLiteral("SELECT ") + name + QStringLiteral(" FROM ") + table
            + QStringLiteral(" GROUP BY ") + name + QStringLiteral(" ORDER BY ")
            + _report.orderDirection(expression, column);
    return QStringLiteral("SELECT DISTINCT(") + name + QStringLiteral(") FROM ") + table
        + QStringLiteral(" ORDER BY ") + _report.orderDirection(expression, column);
}

// --- the pivot way ------------------------------------------------------------

bool vxCrosstabStatements::pivotAllowed() const
{
    const int value = _report.valueColumnIndex();
    const int pivot = value - 1;
    const int count = _columns.columnCount();
    if (!_columns.zeroRowsFollowKeys() || _report.settings()._LimitResults > 0 || _rc._Style < 0 || _rc._Style > 2 || pivot < 1
        || value >= count)
        return false;
    if (!_report.extraCondition().isEmpty() || !_columns.havingClause().isEmpty())
        return false;
    for (int which = 0; which < 3; ++which)
        if (_columns.isCategorySort(which))
            return false;
    // MIN and MAX leave a cell without data NULL and count no row twice.
    const crColumn &valueColumn = _columns.columnAt(value);
    const QString function = valueColumn.crAggregate._FunctionName.toUpper();
    if ((function != QLatin1String("MIN") && function != QLatin1String("MAX"))
        || !vxReportSql::isNumberType(valueColumn.crField._Type))
        return false;
    const crColumn &pivotColumn = _columns.columnAt(pivot);
    if (!pivotColumn.crAggregate._FunctionName.isEmpty()
        || pivotColumn.crField._Table.compare(QLatin1String("rankings"), Qt::CaseInsensitive) != 0
        || pivotColumn.crField._TableAlias != QLatin1String("r"))
        return false;
    int rowColumns = 0;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _columns.columnAt(i);
        if (column._Hidden != 0)
            continue;
        if (vxReportStatementBuilder::selectsAggregate(column))
            return false;
        ++rowColumns;
    }
    for (int i = value + 1; i < count; ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            return false;
    return rowColumns > 0;
}

QString vxCrosstabStatements::pivotValues() const
{
    const crColumn &column = _columns.columnAt(_report.crosstabPivotColumn());
    QStringList conditions { _report.rankingCondition(QStringLiteral("r")) };
    // Data and zero rows alike come from the rankings that hold result
    // items of the report's domains and result sets.
    if (_columns.usesTable(QStringLiteral("result_items"))
        && !_columns.usesTable(QStringLiteral("page_items")))
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM result_items ri WHERE ")
                + vxReportStatementBuilder::joinedWithAnd({ QStringLiteral("ri.ranking_id = r.ranking_id "),
                    _report.domainCondition(), _report.resultSetCondition() })
                + QStringLiteral(") ");
    const QString condition = vxReportStatementBuilder::joinedWithAnd(conditions);
    return QStringLiteral("SELECT DISTINCT pv FROM (SELECT ") + _columns.valueExpression(column)
        + QStringLiteral(" AS pv FROM rankings r")
        + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition)
        + QStringLiteral(") AS v ORDER BY ")
        + _report.orderDirection(vxReportStatementBuilder::isTextField(column.crField)
                ? QStringLiteral("lower(pv)")
                : QStringLiteral("pv"),
            column);
}

QString vxCrosstabStatements::pivot(const vxReportRows &pivotValues) const
{
    const int pivot = _report.crosstabPivotColumn();
    const crColumn &valueColumn = _columns.columnAt(_report.crosstabValueColumn());
    const QString pivotExpression = _columns.valueExpression(_columns.columnAt(pivot));
    const QString valueText = _columns.valueExpression(valueColumn);
    QStringList select;
    QStringList group;
    QStringList order;
    // The servers break ties of keys that sort alike by the exact keys, as
    // the work table's final read does (select()).
    QStringList ties;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _columns.columnAt(i);
        if (column._Hidden != 0)
            continue;
        const QString expression = _columns.valueExpression(column);
        select << expression;
        group << expression;
        const bool text = vxReportStatementBuilder::isTextField(column.crField);
        order << _report.orderDirection(
            text ? QStringLiteral("lower(") + expression + QLatin1Char(')') : expression, column);
        if (text && _dialect != vxReportSql::Dialect::SQLite)
            ties << _report.orderDirection(expression, column);
    }
    order << ties;
    // The values were read from the project; they go in as literals.
    for (int r = 0; r < pivotValues.count(); ++r)
        select << _columns.aggregateExpression(valueColumn,
            QStringLiteral("CASE WHEN (") + pivotExpression + QStringLiteral(") = ")
                + vxSqlLiteral(pivotValues.text(r, 0), _dialect) + QStringLiteral(" THEN ")
                + valueText + QStringLiteral(" END"));
    select << QStringLiteral("COUNT(*) - COUNT(") + valueText + QLatin1Char(')');
    // Left to itself SQLite reads every result item; with the rankings first
    // it seeks those of the report's domains by ranking and host.
    QString from = _columns.fromClause();
    const QString items = QStringLiteral("FROM result_items ri, ");
    const QString rankings = QStringLiteral(", rankings r ");
    if (!_report.domainCondition().isEmpty() && _report.filters().crDomains._NotIn == 0
        && from.startsWith(items) && from.endsWith(rankings))
        from = QStringLiteral("FROM rankings r CROSS JOIN result_items ri, ")
            + from.mid(items.size(), from.size() - items.size() - rankings.size()) + QLatin1Char(' ');
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') + from
        + _columns.whereClause() + QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", "))
        + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString vxCrosstabStatements::insertKey(const QString &table) const
{
    QStringList names;
    QStringList marks;
    for (int i = 0; i < _columns.columnCount(); ++i) {
        if (_columns.columnAt(i)._Hidden != 0)
            continue;
        names << _columns.workColumnName(i);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString vxCrosstabStatements::selectZeroRows(const QString &table) const
{
    // The keys go in without a value; the zero rows carry their 0.
    const int value = _report.crosstabValueColumn();
    QStringList names;
    for (int i = 0; i < value && i < _columns.columnCount(); ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            names << _columns.workColumnName(i);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table
        + QStringLiteral(" WHERE ") + _columns.workColumnName(value) + QStringLiteral(" IS NOT NULL");
}
