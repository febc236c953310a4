/*
 * Builds the SQL texts for a crosstab report and runs none of them. The first way goes through a
 * work table: createTable(), insertRows(), then rowKeys() on the filled table, zeroRows(), and at
 * the end distinctValues() for the column heads and select() for the cells. The second, open only
 * if pivotAllowed() says so, reads the heads with pivotValues() and has pivot() return one row per
 * key with a column for each head; the methods after it serve the zero rows of that way. The
 * statements fit together through the work column names and by leaving out hidden columns
 * everywhere.
 */
#include "vxcrosstabstatements.h"

#include <limits>

#include <QStringList>

#include "vxrankingstandardreport.h"
#include "vxreportsql.h"

namespace {

// A MySQL work table's: not the database's default collation; text is
// grouped as stored, blanks at the end counting.
const QString kMySqlTableOptions
    = QStringLiteral(" DEFAULT CHARSET=utf8mb4 COLLATE=") + QLatin1String(vxReportSql::mySql::kBinaryCollation);

} // namespace

// The dialect is read once here, so all statements of one object are written for the same kind of
// database.
vxCrosstabStatements::vxCrosstabStatements(const vxRankingStandardReport &report)
    : _report(report)
    , _rc(report.columns())
    , _columns(report, vxStatementShape::plain())
    , _dialect(vxReportSql::projectDialect())
{ }

// The prefixes temp. and pg_temp., and the word TEMPORARY on MySQL, confine the drop to temporary
// tables: a permanent table of the same name stays.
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
        // Hidden columns get no work column. insertKey() and select() skip them by the same test,
        // and all of them ask for names by the index among all columns, hidden ones counted.
        if (column._Hidden != 0)
            continue;
        // From the fixed list only (a run refuses any other type).
        const QString type = vxReportSql::columnType(column.crField._Type, _dialect);
        // Without a known type the column is declared by its name alone.
        items << _columns.workColumnName(i) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type);
    }
    const bool mysql = _dialect == vxReportSql::Dialect::MySql;
    return (mysql ? QStringLiteral("CREATE TEMPORARY TABLE ") : QStringLiteral("CREATE TEMP TABLE ")) + table
        + QStringLiteral(" ( ") + items.join(QStringLiteral(", ")) + QStringLiteral(" )")
        + (mysql ? kMySqlTableOptions : QString());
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
    // An empty text means there is no statement to run; dropKeys() uses the same test, so the two
    // agree on whether the table exists.
    if (!_columns.usesKeysTable())
        return QString();
    QStringList names;
    // The pivot column stands directly before the value column, and the row keys are the visible
    // columns before it: with the value at index 3 the pivot is 2 and the keys are columns 0 and
    // 1.
    const int pivot = _report.valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < _columns.columnCount(); ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            names << _columns.workColumnName(i);
    const QString keys = table + vxReportStatementBuilder::keysSuffix();
    // SQLite and PostgreSQL take the columns and their types from the SELECT alone. The statement
    // reads the work table, so the data rows must be in it by then.
    if (_dialect != vxReportSql::Dialect::MySql)
        return QStringLiteral("CREATE TEMP TABLE ") + keys + QStringLiteral(" AS SELECT DISTINCT ")
            + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
    // MySQL: the stored row key in a column of its own for the restriction,
    // and the columns the zero rows seek the keys by, each indexed; a text by
    // its first 191 characters (767 bytes, the longest prefix every engine
    // and row format indexes), the row comparing the whole value.
    const QString rowKey = _columns.keysRowKeyColumn();
    // MySQL matches declared columns with those of the SELECT by name, so the row key selected
    // under this name at the end of the statement fills the LONGTEXT column. A utf8mb4 character
    // takes up to 4 bytes, so 191 of them need at most 764.
    QStringList definitions { rowKey + QStringLiteral(" LONGTEXT"),
        QStringLiteral("INDEX (") + rowKey + QStringLiteral("(191))") };
    for (const int i : _columns.keysSoughtBy()) {
        const QString type = vxReportSql::columnType(_columns.columnAt(i).crField._Type, _dialect);
        // MySQL indexes a text column only with a prefix length, while other types must do without
        // one. The test on the ending covers TEXT as well as its longer kinds.
        definitions << QStringLiteral("INDEX (") + _columns.workColumnName(i)
                + (type.endsWith(QLatin1String("TEXT")) ? QStringLiteral("(191))") : QStringLiteral(")"));
    }
    return QStringLiteral("CREATE TEMPORARY TABLE ") + keys + QStringLiteral(" ( ")
        + definitions.join(QStringLiteral(", ")) + QStringLiteral(" )") + kMySqlTableOptions
        + QStringLiteral(" AS SELECT DISTINCT ") + names.join(QStringLiteral(", ")) + QStringLiteral(", ")
        + _columns.storedRowKey() + QStringLiteral(" AS ") + rowKey + QStringLiteral(" FROM ") + table;
}

QString vxCrosstabStatements::dropKeys() const
{
    if (!_columns.usesKeysTable())
        return QString();
    // Goes by the report's own work table, not by a parameter, so it matches rowKeys() only if
    // that was called with the same table.
    return dropTable(_report._workTable + vxReportStatementBuilder::keysSuffix());
}

QString vxCrosstabStatements::zeroRows(
    const QString &table, bool newPivotsOnly, bool itemsByRanking, const QString &itemsTable) const
{
    // Zero rows are made only for reports that use the keywords or the search engines; for others
    // the empty text means nothing to run.
    if (!_columns.usesTable(QStringLiteral("ranking_keywords")) && !_columns.usesTable(QStringLiteral("se")))
        return QString();
    const int index = _report.valueColumnIndex();
    if (index < 0 || index >= _columns.columnCount()) {
        VX_REPORT_ASSERTION("index >= 0 && index < (int)_rc.columns().size()");
        return QString();
    }
    // The flags and the items table only change the shape of the statement; the builder is the
    // same one that writes the data rows in insertRows().
    vxStatementShape shape = vxStatementShape::zeroRowsOf(index, newPivotsOnly, itemsByRanking);
    shape.itemsTable = itemsTable;
    return vxReportStatementBuilder(_report, shape).insertStatement(table);
}

QString vxCrosstabStatements::select(const QString &table) const
{
    const int value = _report.crosstabValueColumn();
    // Decides the form of the whole statement: with an aggregate the rows are grouped by all other
    // visible columns, without one they are listed singly and sorted by the value too.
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
            // A zero row and a data row with equal keys fall into one group, and MAX keeps the
            // data: 0 and 7 give 7.
            select << (aggregated ? QStringLiteral("MAX(") + name + QStringLiteral(") AS ") + name : name);
            if (!aggregated)
                order << name;
        } else {
            select << name;
            if (aggregated)
                group << name;
            // Text sorts without regard to case; the selected and grouped column stays as stored.
            const bool text = vxReportStatementBuilder::isTextField(column.crField);
            order << _report.orderDirection(
                text ? QStringLiteral("lower(") + name + QLatin1Char(')') : name, column);
            if (text && _dialect != vxReportSql::Dialect::SQLite)
                ties << _report.orderDirection(name, column);
        }
    }
    // The exact keys go behind all the folded ones. For two text columns a and b the order is
    // lower(a), lower(b), a, b; placed earlier, the exact a would decide before lower(b) is looked
    // at.
    order << ties;
    QString text = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table + QLatin1Char(' ');
    if (!group.isEmpty())
        text += QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", ")) + QLatin1Char(' ');
    if (!order.isEmpty())
        text += QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")) + QLatin1Char(' ');
    // A limit of 0 or less means all rows. It counts rows of this result, that is single cells,
    // not rows of the finished crosstab.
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
    // Only the sorting ignores case: values that differ in case alone are still listed as separate
    // values.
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
    // The limit in select() counts cells, while pivot() returns all cells of a key in one row, so
    // the same number would cut off something else. At least one column has to stand before the
    // pivot to serve as row key.
    if (!_columns.zeroRowsFollowKeys() || _report.settings()._LimitResults > 0 || _rc._Style < 0 || _rc._Style > 2 || pivot < 1
        || value >= count)
        return false;
    // pivot() writes no HAVING clause, so a report that has one must take the work table.
    if (!_report.extraCondition().isEmpty() || !_columns.havingClause().isEmpty())
        return false;
    // pivot() sorts by the plain values of the row columns only, which can't give a category
    // order.
    for (int which = 0; which < 3; ++which)
        if (_columns.isCategorySort(which))
            return false;
    // MIN and MAX leave a cell without data NULL and count no row twice.
    const crColumn &valueColumn = _columns.columnAt(value);
    // COUNT, for example, would show 0 in a cell without data, which could not be told from a real
    // 0. The name is compared in upper case, so "max" passes as well.
    const QString function = valueColumn.crAggregate._FunctionName.toUpper();
    if ((function != QLatin1String("MIN") && function != QLatin1String("MAX"))
        || !vxReportSql::isNumberType(valueColumn.crField._Type))
        return false;
    // pivotValues() and pivotRankings() evaluate the pivot expression in a query on rankings r
    // alone, so the column must come from that table under that alias.
    const crColumn &pivotColumn = _columns.columnAt(pivot);
    if (!pivotColumn.crAggregate._FunctionName.isEmpty()
        || pivotColumn.crField._Table.compare(QLatin1String("rankings"), Qt::CaseInsensitive) != 0
        || pivotColumn.crField._TableAlias != QLatin1String("r"))
        return false;
    // The row columns go into GROUP BY in pivot(), where an aggregate is not allowed. Without any
    // visible one that clause would be empty and the statement invalid, hence the count.
    int rowColumns = 0;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _columns.columnAt(i);
        if (column._Hidden != 0)
            continue;
        if (vxReportStatementBuilder::selectsAggregate(column))
            return false;
        ++rowColumns;
    }
    // pivot() selects nothing that stands behind the value column, so a visible column there would
    // be lost.
    for (int i = value + 1; i < count; ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            return false;
    return rowColumns > 0;
}

QString vxCrosstabStatements::pivotRankingCondition() const
{
    // Shared by pivotValues() and pivotRankings(), so the heads and the rankings assigned to them
    // come from the same set. The result may be empty, and both add WHERE only if it is not.
    QStringList conditions { _report.rankingCondition(QStringLiteral("r")) };
    // Data and zero rows alike come from the rankings that hold result
    // items of the report's domains and result sets.
    if (_columns.usesTable(QStringLiteral("result_items"))
        && !_columns.usesTable(QStringLiteral("page_items")))
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM result_items ri WHERE ")
                + vxReportStatementBuilder::joinedWithAnd({ QStringLiteral("ri.ranking_id = r.ranking_id "),
                    _report.domainCondition(), _report.resultSetCondition() })
                + QStringLiteral(") ");
    return vxReportStatementBuilder::joinedWithAnd(conditions);
}

QString vxCrosstabStatements::pivotValues() const
{
    const crColumn &column = _columns.columnAt(_report.crosstabPivotColumn());
    const QString condition = pivotRankingCondition();
    // The order of this result is the order of the report's columns, because pivot() adds one
    // column for each row it is handed. The inner query gives the expression a name that the outer
    // one can sort by.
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
    // The result has the visible row columns first, then a cell for each pivot value, then one
    // count. With 2 row columns and 3 pivot values the cells are columns 2 to 4 and the count is
    // column 5. A cell's CASE has no ELSE, so rows of other pivot values give NULL, which the
    // aggregate passes over.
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
    // As in select(), the exact keys come after all folded ones.
    order << ties;
    // The values were read from the project; they go in as literals.
    for (int r = 0; r < pivotValues.count(); ++r)
        select << _columns.aggregateExpression(valueColumn,
            QStringLiteral("CASE WHEN (") + pivotExpression + QStringLiteral(") = ")
                + vxSqlLiteral(pivotValues.text(r, 0), _dialect) + QStringLiteral(" THEN ")
                + valueText + QStringLiteral(" END"));
    // The number of rows in the group that have no value: 10 rows with 8 values give 2.
    select << QStringLiteral("COUNT(*) - COUNT(") + valueText + QLatin1Char(')');
    // Left to itself SQLite reads every result item; with the rankings first
    // it seeks those of the report's domains by ranking and host.
    QString from = _columns.fromClause();
    const QString items = QStringLiteral("FROM result_items ri, ");
    const QString rankings = QStringLiteral(", rankings r ");
    // The clause is rewritten only if it has the expected first and last table; otherwise it stays
    // as built. "FROM result_items ri, se, rankings r " becomes "FROM rankings r CROSS JOIN
    // result_items ri, se ". SQLite keeps the order of tables around a CROSS JOIN, which is what
    // fixes the rankings as the outer loop. An excluding domain filter or none at all gives
    // nothing to seek by, so the order is left to the database.
    if (!_report.domainCondition().isEmpty() && _report.filters().crDomains._NotIn == 0
        && from.startsWith(items) && from.endsWith(rankings))
        from = QStringLiteral("FROM rankings r CROSS JOIN result_items ri, ")
            + from.mid(items.size(), from.size() - items.size() - rankings.size()) + QLatin1Char(' ');
    // GROUP BY follows the condition directly, so the where clause has to end in a blank. Both
    // lists have an entry as long as pivotAllowed() was true.
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ') + from
        + _columns.whereClause() + QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", "))
        + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString vxCrosstabStatements::insertKey(const QString &table) const
{
    // One parameter for each visible column, the value included, to be bound in column order. For
    // a key the value must be bound as NULL, because selectZeroRows() tells keys from zero rows by
    // it.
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
    // The visible row columns and the pivot column. The value is not selected, as it is 0 in each
    // row that passes the condition.
    QStringList names;
    for (int i = 0; i < value && i < _columns.columnCount(); ++i)
        if (_columns.columnAt(i)._Hidden == 0)
            names << _columns.workColumnName(i);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table
        + QStringLiteral(" WHERE ") + _columns.workColumnName(value) + QStringLiteral(" IS NOT NULL");
}

std::vector<std::pair<QString, int>> vxCrosstabStatements::pivotItemKeys() const
{
    const int value = _report.valueColumnIndex();
    if (value < 0 || value >= _columns.columnCount())
        return {};
    // Each pair holds the name of a result_items column and the index of the report column that
    // shows it. An index out of range gave an empty list above, so there is nothing to match.
    std::vector<std::pair<QString, int>> keys
        = vxReportStatementBuilder(_report, vxStatementShape::zeroRowsOf(value, false, true))
              .zeroRowsItemKeys();
    // The pivot statement's row columns are the shown ones.
    for (auto &key : keys) {
        // Turns the index among all columns into the position in a row of pivot() by counting the
        // visible columns before it: with column 1 hidden, index 3 becomes 2.
        int shown = 0;
        for (int i = 0; i < key.second; ++i)
            if (_columns.columnAt(i)._Hidden == 0)
                ++shown;
        key.second = shown;
    }
    return keys;
}

QString vxCrosstabStatements::pivotRankings() const
{
    // The same condition as in pivotValues(), so the pivot value returned with a ranking is also
    // one of the report's heads.
    const QString condition = pivotRankingCondition();
    return QStringLiteral("SELECT r.ranking_id, ")
        + _columns.valueExpression(_columns.columnAt(_report.crosstabPivotColumn()))
        + QStringLiteral(" FROM rankings r")
        + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
}

QString vxCrosstabStatements::keywordsOutsidePivot() const
{
    // The items in the gaps between the project's keyword ids, one index
    // seek each: every result item counts.
    constexpr qint64 kBelow = -std::numeric_limits<qint64>::max();
    // The two limits close the open ends before the first id and after the last. The lower one is
    // one above the smallest 64-bit number, so it can be written as a plain negative literal.
    constexpr qint64 kAbove = std::numeric_limits<qint64>::max();
    // Returns a row if some result item has a keyword id that ranking_keywords lacks. For the ids
    // 1, 2 and 5 the gaps are those below 1, between 2 and 5, and above 5; 1 and 2 adjoin and are
    // dropped by g.id > g.below + 1. If the table is empty, COALESCE supplies the lower limit and
    // a single gap spans everything.
    return QStringLiteral(
        "SELECT 1 FROM (SELECT ranking_keyword_id AS id, LAG(ranking_keyword_id, 1, %1) OVER (ORDER "
        "BY ranking_keyword_id) AS below FROM ranking_keywords UNION ALL SELECT %2, COALESCE((SELECT "
        "MAX(ranking_keyword_id) FROM ranking_keywords), %1)) AS g WHERE g.id > g.below + 1 AND "
        "EXISTS (SELECT 1 FROM result_items ri WHERE ri.ranking_keyword_id > g.below AND "
        "ri.ranking_keyword_id < g.id) LIMIT 1")
        .arg(kBelow)
        .arg(kAbove);
}

QString vxCrosstabStatements::enginesOutsidePivot() const
{
    // Each ranking's engines one index seek after the other: the items
    // themselves are not read.
    const QString engineTypes = _report.engineTypeCondition();
    // Starts with the smallest engine id of each ranking and moves on to the next greater one
    // until MIN finds none and gives NULL. Items with the engines 3, 3 and 7 yield 3, 7 and NULL,
    // and the outer query drops the NULL. What remains are the pairs of ranking and engine whose
    // engine is missing from se or fails the type condition; they fit the two parameters of
    // insertItemsOf().
    return QStringLiteral(
               "WITH RECURSIVE e(ranking_id, engine_id) AS (SELECT r.ranking_id, (SELECT MIN(ri.engine_id) "
               "FROM result_items ri WHERE ri.ranking_id = r.ranking_id) FROM rankings r UNION ALL SELECT "
               "e.ranking_id, (SELECT MIN(ri.engine_id) FROM result_items ri WHERE ri.ranking_id = "
               "e.ranking_id AND ri.engine_id > e.engine_id) FROM e WHERE e.engine_id IS NOT NULL) "
               "SELECT ranking_id, engine_id FROM e WHERE engine_id IS NOT NULL AND engine_id NOT IN "
               "(SELECT se.engine_id FROM se")
        + (engineTypes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + engineTypes) + QLatin1Char(')');
}

QString vxCrosstabStatements::createItems(const QString &table) const
{
    // Typed as the work table's columns, so the keys compare alike; unique,
    // so the zero rows seek them (and a value met twice is stored once).
    QStringList items { QStringLiteral("ranking_id INTEGER") };
    QStringList unique;
    // insertItemsOf() and pivotItemKeys() ask for the keys with the same shape. It has to stay the
    // same in all three, or the inserts would name columns this table doesn't have.
    const vxReportStatementBuilder zero(
        _report, vxStatementShape::zeroRowsOf(_report.valueColumnIndex(), false, true));
    for (const auto &key : zero.zeroRowsItemKeys()) {
        const QString type = vxReportSql::columnType(_columns.columnAt(key.second).crField._Type, _dialect);
        items << key.first + (type.isEmpty() ? QString() : QLatin1Char(' ') + type);
        unique << key.first;
    }
    // The ranking goes last, so the index can be sought by the item keys first: keys k1 and k2
    // give UNIQUE (k1, k2, ranking_id).
    unique << QStringLiteral("ranking_id");
    return QStringLiteral("CREATE TEMP TABLE ") + table + QStringLiteral(" ( ")
        + items.join(QStringLiteral(", ")) + QStringLiteral(", UNIQUE (") + unique.join(QStringLiteral(", "))
        + QStringLiteral(") )");
}

QString vxCrosstabStatements::insertItem(const QString &table) const
{
    // The parameters are the ranking id and then the values in the order of these keys; the second
    // part of a key tells which column of a pivot row holds its value.
    const auto keys = pivotItemKeys();
    QStringList names { QStringLiteral("ranking_id") };
    QStringList marks { QStringLiteral("?") };
    for (const auto &key : keys) {
        names << key.first;
        marks << QStringLiteral("?");
    }
    // OR IGNORE relies on the UNIQUE constraint from createItems(): an item already stored is
    // passed over instead of failing the statement.
    return QStringLiteral("INSERT OR IGNORE INTO ") + table + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

QString vxCrosstabStatements::insertItemsOf(const QString &table) const
{
    const int value = _report.valueColumnIndex();
    // Run once for each pair of ranking and engine, bound in that order. It reads the keys table
    // of the report's work table, so rowKeys() must have been run for that table before.
    const vxReportStatementBuilder zero(_report, vxStatementShape::zeroRowsOf(value, false, true));
    QStringList names { QStringLiteral("ranking_id") };
    QStringList items { QStringLiteral("ri.ranking_id") };
    QStringList keys;
    // The three lists grow together, which keeps the columns of the INSERT and of the SELECT in
    // the same order. The comparisons let in only items whose values match a row key of the
    // report.
    for (const auto &key : zero.zeroRowsItemKeys()) {
        names << key.first;
        items << QStringLiteral("ri.") + key.first;
        keys << QStringLiteral("xk.") + _columns.workColumnName(key.second) + QStringLiteral(" = ri.")
                + key.first + QLatin1Char(' ');
    }
    // By ranking and engine: not through the items of the report's domains.
    const QString where = vxReportStatementBuilder::joinedWithAnd({ QStringLiteral("ri.ranking_id = ? "),
        QStringLiteral("ri.engine_id = ? "), _report.domainCondition(), _report.resultSetCondition(),
        QStringLiteral("EXISTS (SELECT 1 FROM ") + _report._workTable + vxReportStatementBuilder::keysSuffix()
            + QStringLiteral(" xk WHERE ") + vxReportStatementBuilder::joinedWithAnd(keys)
            + QLatin1Char(')') });
    // DISTINCT drops repeats within one ranking and engine, and OR IGNORE those that an earlier
    // statement has already stored.
    return QStringLiteral("INSERT OR IGNORE INTO ") + table + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") SELECT DISTINCT ")
        + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM result_items ri WHERE ") + where;
}
