// The zero rows of a cross-tab: for every row key of the work table, each
// keyword and engine of the rankings (and pivot value) that has no data, so
// that the report shows a 0 there.

#include "vxreportstatementbuilder.h"

#include <algorithm>

#include "vxrankingstandardreport.h"

bool vxReportStatementBuilder::zeroRowsRead(const char *table) const
{
    const QString name = QLatin1String(table);
    return usesTable(name) || hiddenColumnUsesTable(name);
}

QString vxReportStatementBuilder::zeroRowsFrom() const
{
    // With new pivot values only, the pivot's own table leads, so that a
    // value the data holds is left out before anything is joined to it.
    const int pivot = _report.crosstabPivotColumn();
    const QString pivotTable = _shape.newPivotsOnly && pivot >= 0 && pivot < columnCount()
        ? columnAt(pivot).crField._Table.toLower()
        : QString();
    QStringList items;
    QStringList first;
    const auto add = [&](const QString &table, const QStringList &tableItems) {
        (table == pivotTable ? first : items) << tableItems;
    };
    const bool mysqlFollowsKeys = _dialect == vxReportSql::Dialect::MySql && zeroRowsFollowKeys();
    if (zeroRowsRead("result_items"))
        add(QStringLiteral("result_items"),
            { zeroRowsItems(QStringLiteral("result_items"), QStringLiteral("ri")) });
    if (zeroRowsRead("page_items"))
        add(QStringLiteral("page_items"),
            { zeroRowsItems(QStringLiteral("page_items"), QStringLiteral("pi")) });
    if (mysqlFollowsKeys) {
        // Left to choose, MySQL starts from the rankings and compares every
        // keyword x engine x item combination with every key. Here each item
        // seeks its keys by the keys table's index on the item columns (a
        // derived table of long texts takes no index to be sought by), then
        // its ranking, keywords and engines by theirs: STRAIGHT_JOIN keeps
        // this order.
        items << _workTable + keysSuffix() + QStringLiteral(" xk");
        if (zeroRowsRead("rankings"))
            add(QStringLiteral("rankings"), { QStringLiteral("rankings r") });
        if (zeroRowsRead("ranking_keywords"))
            add(QStringLiteral("ranking_keywords"), { QStringLiteral("ranking_keywords rk") });
        if (zeroRowsRead("se"))
            add(QStringLiteral("se"), { QStringLiteral("ranking_engines re"), QStringLiteral("se") });
        items = first + items;
        return QStringLiteral("FROM ") + items.join(QStringLiteral(" STRAIGHT_JOIN ")) + QLatin1Char(' ');
    }
    if (zeroRowsRead("se"))
        add(QStringLiteral("se"), { QStringLiteral("se"), QStringLiteral("ranking_engines re") });
    if (zeroRowsRead("ranking_keywords"))
        add(QStringLiteral("ranking_keywords"), { QStringLiteral("ranking_keywords rk") });
    if (zeroRowsRead("rankings"))
        add(QStringLiteral("rankings"), { QStringLiteral("rankings r") });
    if (zeroRowsFollowKeys()) {
        // The row keys first, each table joined to them: SQLite takes the
        // tables in the order of a CROSS JOIN (the others choose).
        items.prepend(_workTable + keysSuffix() + QStringLiteral(" xk"));
        items = first + items;
        return QStringLiteral("FROM ") + items.join(QStringLiteral(" CROSS JOIN ")) + QLatin1Char(' ');
    }
    items = first + items;
    return QStringLiteral("FROM ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString vxReportStatementBuilder::zeroRowsWhere() const
{
    QStringList conditions;
    if (zeroRowsRead("ranking_keywords"))
        conditions << _report.rankingCondition(QStringLiteral("rk"))
                   << _report.keywordCondition(QStringLiteral("rk"));
    if (zeroRowsRead("se"))
        conditions << _report.rankingCondition(QStringLiteral("re"))
                   << QStringLiteral("re.engine_id = se.engine_id ")
                   << _report.engineCondition(QStringLiteral("se"));
    if (zeroRowsRead("result_items")) {
        // Those of the result items alone are part of their projection (zeroRowsItems).
        bool projected = false;
        zeroRowsColumns(QStringLiteral("ri"), &projected);
        if (!projected)
            conditions << _report.rankingCondition(QStringLiteral("ri")) << _report.domainCondition()
                       << _report.resultSetCondition();
        else if (_report.filters().crRankings.crByList._Use == 2)
            conditions << _report.rankingCondition(QStringLiteral("ri"));
    }
    if (zeroRowsRead("rankings")) {
        conditions << _report.rankingCondition(QStringLiteral("r"));
        if (usesTable(QStringLiteral("result_items")))
            conditions << QStringLiteral("ri.ranking_id = r.ranking_id ");
        if (usesTable(QStringLiteral("se")))
            conditions << QStringLiteral("re.ranking_id = r.ranking_id ");
        if (usesTable(QStringLiteral("ranking_keywords")))
            conditions << QStringLiteral("rk.ranking_id = r.ranking_id ");
    }
    conditions << columnConditions();
    if (zeroRowsFollowKeys())
        conditions << rowKeyConditions();
    if (_shape.newPivotsOnly)
        conditions << newPivotCondition();
    else if (_rc._ShowAllZeroRows == 0)
        conditions << crosstabRestriction();
    conditions << _report.engineTypeCondition();
    return joinedWithAnd(conditions);
}

bool vxReportStatementBuilder::zeroRowsFollowKeys() const
{
    if (_rc._ShowAllZeroRows != 0)
        return false;
    const int pivot = _report.valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        const QString table = column.crField._Table.toLower();
        if (column._Hidden == 0
            && (table == QLatin1String("result_items") || table == QLatin1String("page_items")))
            return true;
    }
    return false;
}

bool vxReportStatementBuilder::usesKeysTable() const
{
    return _dialect == vxReportSql::Dialect::MySql || zeroRowsFollowKeys();
}

QStringList vxReportStatementBuilder::zeroRowsColumns(const QString &alias, bool *known) const
{
    *known = false;
    // The zero column's aggregate counts nothing; any other needs every row.
    if (_shape.zeroColumn < 0)
        return {};
    // A name the table may have: its own columns are these and item_<field>.
    const QStringList keys = alias == QLatin1String("ri")
        ? QStringList { QStringLiteral("ranking_id"), QStringLiteral("page_id"), QStringLiteral("engine_id"),
              QStringLiteral("ranking_keyword_id"), QStringLiteral("set_type") }
        : QStringList { QStringLiteral("page_id"), QStringLiteral("ranking_id") };
    const auto ownColumn = [&keys](const QString &name) {
        const QString lower = name.toLower();
        return lower.startsWith(QLatin1String("item_")) || keys.contains(lower);
    };
    if (!_report.extraCondition().isEmpty())
        return {};
    QStringList columns;
    if (alias == QLatin1String("ri"))
        columns << QStringLiteral("ranking_id");
    const auto add = [&columns](const QString &name) {
        for (const QString &known : std::as_const(columns))
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return;
        columns << name;
    };
    const QStringList names = resultNames();
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        const bool selected = column._Hidden == 0;
        const bool filtered = !column.crField.crFilter.empty();
        const bool aggregateFiltered = !column.crAggregate.crFilter.empty() && i != _shape.zeroColumn;
        if (!selected && !filtered && !aggregateFiltered)
            continue;
        // An aggregate counts the rows it reads: those of the table must all be there.
        if (i != _shape.zeroColumn && (aggregateFiltered || (selected && selectsAggregate(column))))
            return {};
        if (column.crField._TableAlias == alias)
            add(column.crField._Name);
        if (!selected && !aggregateFiltered)
            continue;
        for (const vxCaseColumn::Part &part : caseColumn(column.crCaseFunction, column.crField).parts()) {
            if (!part.why.isEmpty())
                return {};
            for (const QString &name : part.names) {
                const int dot = int(name.indexOf(QLatin1Char('.')));
                if (dot < 0 && ownColumn(name))
                    add(name);
                else if (dot > 0 && name.left(dot) == alias)
                    add(name.mid(dot + 1));
            }
        }
    }
    *known = true;
    return columns;
}

QString vxReportStatementBuilder::zeroRowsItems(const QString &table, const QString &alias) const
{
    if (alias == QLatin1String("ri") && !_shape.itemsTable.isEmpty())
        return _shape.itemsTable + QStringLiteral(" ri");
    bool known = false;
    const QStringList columns = zeroRowsColumns(alias, &known);
    if (!known)
        return table + QLatin1Char(' ') + alias;
    QStringList items;
    for (const QString &column : columns)
        items << alias + QLatin1Char('.') + column;
    if (items.isEmpty())
        items << QStringLiteral("1 AS one");
    // The conditions on the result items alone (not the ranking's name,
    // which reads the rankings).
    QStringList conditions;
    if (alias == QLatin1String("ri")) {
        if (_report.filters().crRankings.crByList._Use != 2)
            conditions << _report.rankingCondition(alias);
        // Left to itself SQLite reads every result item; a ranking in the
        // condition lets it seek those of the domains by ranking and host.
        if (_shape.itemsByRanking && _dialect == vxReportSql::Dialect::SQLite
            && !_report.domainCondition().isEmpty() && _report.filters().crDomains._NotIn == 0)
            conditions << QStringLiteral("ri.ranking_id IN (SELECT ranking_id FROM rankings) ");
        conditions << _report.domainCondition() << _report.resultSetCondition();
    }
    const QString where = joinedWithAnd(conditions);
    return QStringLiteral("(SELECT DISTINCT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table + QLatin1Char(' ') + alias + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
        + QStringLiteral(") ") + alias;
}

std::vector<std::pair<QString, int>> vxReportStatementBuilder::zeroRowsItemKeys() const
{
    // The report's rows then hold every item the zero rows read, save those
    // of engines the report leaves out or of keywords the project lacks.
    if (zeroRowsRead("page_items") || !zeroRowsRead("result_items") || !columnConditions().isEmpty()
        || !_report.keywordCondition(QStringLiteral("ri")).isEmpty()
        || !_report.engineCondition(QStringLiteral("ri")).isEmpty())
        return {};
    bool known = false;
    const QStringList columns = zeroRowsColumns(QStringLiteral("ri"), &known);
    if (!known)
        return {};
    const int pivot = _report.valueColumnIndex() - 1;
    std::vector<std::pair<QString, int>> keys;
    for (const QString &name : columns.mid(1)) {
        int key = -1;
        for (int i = 0; i < pivot && i < columnCount() && key < 0; ++i) {
            const crColumn &column = columnAt(i);
            if (column._Hidden == 0 && column.crCaseFunction.isDefault()
                && column.crField._TableAlias == QLatin1String("ri")
                && column.crField._Name.compare(name, Qt::CaseInsensitive) == 0)
                key = i;
        }
        if (key < 0)
            return {};
        keys.emplace_back(name, key);
    }
    return keys;
}

QString vxReportStatementBuilder::crosstabRestriction() const
{
    const bool mysql = _dialect == vxReportSql::Dialect::MySql;
    const QString separator = mysql ? QStringLiteral(",'~',") : QStringLiteral(" || '~' || ");
    QString rowValues = mysql ? QStringLiteral("CONCAT(") : QStringLiteral("(");
    const int pivot = _report.crosstabPivotColumn();
    bool added = false;
    for (int i = 0; i < pivot && i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if (column._Hidden != 0)
            continue;
        if (added)
            rowValues += separator;
        added = true;
        // SQLite alone knows the select list's names in WHERE.
        rowValues += _dialect == vxReportSql::Dialect::SQLite ? column.crField._FieldAlias
                                                              : valueExpression(column);
    }
    // A MySQL statement reads a temporary table once only: the keys are
    // copied into a table of their own first (rowKeysStatement), each with
    // its stored row key in an indexed column that the server seeks (it
    // indexes no expression, and puts no long text in a subquery's table).
    if (mysql)
        return rowValues + QStringLiteral(") IN (SELECT ") + keysRowKeyColumn() + QStringLiteral(" FROM ")
            + _workTable + keysSuffix() + QStringLiteral(") ");
    return rowValues + QStringLiteral(") IN (SELECT DISTINCT(") + storedRowKey() + QStringLiteral(") FROM ")
        + _workTable + QStringLiteral(") ");
}

QString vxReportStatementBuilder::storedRowKey() const
{
    const bool mysql = _dialect == vxReportSql::Dialect::MySql;
    const QString separator = mysql ? QStringLiteral(",'~',") : QStringLiteral(" || '~' || ");
    QString key;
    const int pivot = _report.crosstabPivotColumn();
    bool added = false;
    for (int i = 0; i < pivot && i < columnCount(); ++i) {
        if (columnAt(i)._Hidden != 0)
            continue;
        if (added)
            key += separator;
        added = true;
        key += workColumnName(i);
    }
    return mysql ? QStringLiteral("CONCAT(") + key + QLatin1Char(')') : key;
}

QString vxReportStatementBuilder::keysRowKeyColumn() const
{
    QStringList names;
    const int pivot = _report.valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < columnCount(); ++i)
        if (columnAt(i)._Hidden == 0)
            names << workColumnName(i);
    QString name = QStringLiteral("row_key");
    while (names.contains(name, Qt::CaseInsensitive))
        name += QLatin1Char('_');
    return name;
}

std::vector<int> vxReportStatementBuilder::keysSoughtBy() const
{
    // MySQL allows 64 indexes to a table.
    constexpr size_t kMostIndexes = 32;
    std::vector<int> columns;
    if (_dialect != vxReportSql::Dialect::MySql || !zeroRowsFollowKeys())
        return columns;
    const int pivot = _report.valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < columnCount() && columns.size() < kMostIndexes; ++i) {
        const crColumn &column = columnAt(i);
        const QString table = column.crField._Table.toLower();
        if (column._Hidden == 0
            && (table == QLatin1String("result_items") || table == QLatin1String("page_items")))
            columns.push_back(i);
    }
    return columns;
}

QString vxReportStatementBuilder::rowKeyConditions() const
{
    QStringList conditions;
    const int pivot = _report.valueColumnIndex() - 1;
    // On MySQL a table joined after the keys seeks a plain text column equal
    // to its key by the column's index when the binary collation goes on the
    // key's side (the comparison stays binary); the keys are sought by the
    // columns joined before them (keysSoughtBy) the other way round.
    const std::vector<int> sought = keysSoughtBy();
    for (int i = 0; i < pivot && i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if (column._Hidden != 0)
            continue;
        const QString key = QStringLiteral("xk.") + workColumnName(i);
        if (_dialect == vxReportSql::Dialect::MySql && column.crCaseFunction.isDefault()
            && isTextField(column.crField) && std::find(sought.cbegin(), sought.cend(), i) == sought.cend())
            conditions << columnReference(column.crField) + QStringLiteral(" = ")
                    + vxReportSql::binaryText(key, _dialect) + QLatin1Char(' ');
        else
            conditions << valueExpression(column) + QStringLiteral(" = ") + key + QLatin1Char(' ');
    }
    return joinedWithAnd(conditions);
}

QString vxReportStatementBuilder::newPivotCondition() const
{
    const int pivot = _report.crosstabPivotColumn();
    if (pivot < 0 || pivot >= columnCount())
        return QString();
    // The pivot is computed out here: inside, the table's own columns would
    // take the names a case value reads.
    const QString value = QLatin1Char('(') + valueExpression(columnAt(pivot)) + QLatin1Char(')');
    const QString stored = workColumnName(pivot);
    return QStringLiteral("(") + value + QStringLiteral(" IS NULL AND NOT EXISTS (SELECT 1 FROM ")
        + _workTable + QStringLiteral(" WHERE ") + stored + QStringLiteral(" IS NULL) OR ") + value
        + QStringLiteral(" NOT IN (SELECT ") + stored + QStringLiteral(" FROM ") + _workTable
        + QStringLiteral(" WHERE ") + stored + QStringLiteral(" IS NOT NULL)) ");
}
