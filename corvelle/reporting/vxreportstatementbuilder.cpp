/*
 * Builds the SQL of a ranking report from its column definitions, its filters and a
 * vxStatementShape that picks the variant. The constructor settles the dialect and, where the
 * shape names a zero column, a constant that columnAt() then hands out in place of the real
 * column. statement() and insertStatement() join the clauses; a clause built here is empty or ends
 * in a blank, so they need no separators. fromClause() and whereClause() must agree on table
 * aliases, and readsNames() parses the FROM text to learn which tables a written expression may
 * read.
 */
#include "vxreportstatementbuilder.h"

#include <algorithm>

#include <QHash>

#include "vxrankingstandardreport.h"
#include "vxreportrows.h"
#include "vxschemacolumns.h"

namespace {

// A text holds SQL rather than a value when it contains one of these.
const char *const kExpressionMarkers[] = { "'", "||", "substr(", "upper(", "case ", "lower(", "length(" };

} // namespace

// --- shapes -----------------------------------------------------------------

vxStatementShape vxStatementShape::plain()
{
    return vxStatementShape();
}

// Zero rows take their tables from zeroRowsFrom(), not from the list in fromClause() that adds the
// link tables, so the display orders are selected only for ordinary rows.
vxStatementShape vxStatementShape::clauses(bool zeroRows)
{
    vxStatementShape shape;
    shape.zeroRows = zeroRows;
    shape.displayOrders = !zeroRows;
    return shape;
}

vxStatementShape vxStatementShape::workTableRows()
{
    vxStatementShape shape;
    shape.displayOrders = false;
    shape.groupByShownValues = true;
    return shape;
}

vxStatementShape vxStatementShape::zeroRowsOf(int valueColumn, bool newPivotsOnly, bool itemsByRanking)
{
    vxStatementShape shape;
    shape.zeroRows = true;
    shape.displayOrders = false;
    shape.zeroColumn = valueColumn;
    shape.groupByShownValues = true;
    shape.newPivotsOnly = newPivotsOnly;
    shape.itemsByRanking = itemsByRanking;
    return shape;
}

// --- helpers ----------------------------------------------------------------

bool vxReportStatementBuilder::containsMarker(const QString &text, bool withSelect)
{
    // Every quoted text of an expression holds its quotes in pairs: a text
    // with one left open ("Widget's group", "O'Brien & Co") is a label,
    // whatever its quote.
    const bool quotesPaired = text.count(QLatin1Char('\'')) % 2 == 0;
    // The markers are matched in lower case only. An odd count of quotes disables just the quote
    // marker: "upper(name) isn't" still counts as SQL through "upper(".
    for (const char *marker : kExpressionMarkers)
        if (text.contains(QLatin1String(marker)) && (quotesPaired || qstrcmp(marker, "'") != 0))
            return true;
    return withSelect && text.contains(QLatin1String("select"));
}

bool vxReportStatementBuilder::selectsAggregate(const crColumn &column)
{
    // The zero column carries the function name of the column it replaces, so that groupByClause()
    // leaves it out, but its name "0" has it selected bare rather than as SUM(0).
    return !column.crAggregate._FunctionName.isEmpty() && column.crField._Name != QLatin1String("0");
}

QString vxReportStatementBuilder::joinedWithAnd(const QStringList &conditions)
{
    QString text;
    for (const QString &condition : conditions) {
        if (condition.isEmpty())
            continue;
        // No blank is put before AND, so a condition must bring its own at the end: "a = 1 " and
        // "b = 2 " give "a = 1 AND b = 2 ". Nor are parentheses added; a condition with an OR has
        // to come with them.
        if (!text.isEmpty())
            text += QStringLiteral("AND ");
        text += condition;
    }
    return text;
}

bool vxReportStatementBuilder::isTextField(const crField &field)
{
    const QString type = field._Type.toLower();
    return type.contains(QLatin1String("text")) || type.contains(QLatin1String("char"));
}

QString vxReportStatementBuilder::keysSuffix()
{
    return QStringLiteral("_keys");
}

// --- the columns --------------------------------------------------------------

vxReportStatementBuilder::vxReportStatementBuilder(
    const vxRankingStandardReport &report, const vxStatementShape &shape)
    : _report(report)
    , _rc(report.columns())
    , _shape(shape)
    , _dialect(vxReportSql::projectDialect())
    , _workTable(report._workTable)
{
    // An index outside the columns leaves the definition as it is. _zero gets no table alias,
    // which makes columnReference() write a bare 0. workColumnName() can run while _zero is half
    // filled because it skips the column it is asked about.
    if (_shape.zeroColumn >= 0 && _shape.zeroColumn < columnCount()) {
        _zero.crField._Name = QStringLiteral("0");
        _zero.crField._FieldAlias = workColumnName(_shape.zeroColumn);
        _zero.crAggregate._FunctionName
            = _rc.crColumns.at(size_t(_shape.zeroColumn)).crAggregate._FunctionName;
    }
}

const crColumn &vxReportStatementBuilder::columnAt(int index) const
{
    if (index == _shape.zeroColumn)
        return _zero;
    return _rc.crColumns.at(size_t(index));
}

QStringList vxReportStatementBuilder::resultNames() const
{
    QStringList names;
    for (int i = 0; i < columnCount(); ++i)
        if (!columnAt(i).crField._FieldAlias.isEmpty())
            names << columnAt(i).crField._FieldAlias;
    return names;
}

QString vxReportStatementBuilder::workColumnName(int column) const
{
    const int count = columnCount();
    if (column < 0 || column >= count)
        return QString();
    // The definition's names: the zero column keeps its field's.
    const QString name = _rc.crColumns.at(size_t(column)).crField._Name;
    // Only another visible column of the same name forces a suffix. With columns 2 and 5 both
    // visible and named "position", the names are "position_2" and "position_5"; with 5 hidden,
    // column 2 stays "position" while 5 still becomes "position_5".
    for (int i = 0; i < count; ++i) {
        if (i != column && columnAt(i)._Hidden == 0 && _rc.crColumns.at(size_t(i)).crField._Name == name)
            return name + QLatin1Char('_') + QString::number(column);
    }
    return name;
}

bool vxReportStatementBuilder::isCategorySort(int which) const
{
    const crReportFilters &filters = _report.filters();
    // 0 is domains, 1 keywords and any other value engines; the arrays of display orders further
    // down are laid out in this order.
    switch (which) {
    case 0:
        return filters.crDomains._CategorySort != 0;
    case 1:
        return filters.crKeywords._CategorySort != 0;
    default:
        return filters.crEngines._CategorySort != 0;
    }
}

bool vxReportStatementBuilder::usesTable(const QString &table) const
{
    if (table == QLatin1String("se"))
        return true;
    // A hidden column with a filter still needs its table, since columnConditions() writes its
    // condition; a hidden one without a filter does not. The table argument must be in lower case
    // to match.
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if ((column._Hidden == 0 || !column.crField.crFilter.empty())
            && column.crField._Table.toLower() == table)
            return true;
    }
    // Naming the class in the call bypasses virtual dispatch: the base class's own test runs, even
    // where a derived report overrides it.
    return _report.vxRankingReport::usesTable(table);
}

bool vxReportStatementBuilder::hiddenColumnUsesTable(const QString &table) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (columnAt(i)._Hidden != 0 && columnAt(i).crField._Table.toLower() == table)
            return true;
    return false;
}

bool vxReportStatementBuilder::readsNames(const QStringList &names, QString *why) const
{
    // The tables the FROM clause joins, by alias (a table without one by its name).
    QHash<QString, QString> joined;
    const QString from = fromClause().mid(int(qstrlen("FROM ")));
    // An item is "table alias" or a bare table: "result_items ri" is stored as ri to result_items,
    // "se" as se to se. A FROM clause written with JOIN could not be read this way.
    for (const QString &item : from.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = item.simplified().split(QLatin1Char(' '));
        joined.insert(words.value(1, words.first()).toLower(), words.first().toLower());
    }
    const auto columnsOf = [](const QString &table) {
        for (const vxSchemaTable &schema : vxSchemaTables)
            if (table == QLatin1String(schema.name))
                return QString::fromLatin1(schema.columns).split(QLatin1Char(' '));
        return QStringList();
    };
    QStringList results;
    for (const QString &name : resultNames())
        results << name.toLower();
    for (const QString &name : names) {
        const QString lower = name.toLower();
        const qsizetype dot = lower.indexOf(QLatin1Char('.'));
        int tables = 0;
        // A qualified name needs its alias joined and its column in that table's list, so
        // "r.started" can count only when "rankings r" is in the FROM clause. This branch comes
        // first, so a name with a dot is never taken for a result name.
        if (dot >= 0) {
            const auto table = joined.constFind(lower.left(dot));
            tables = table != joined.constEnd() && columnsOf(*table).contains(lower.mid(dot + 1)) ? 1 : 0;
        } else if (results.contains(lower)) {
            continue;
        } else {
            for (const QString &table : std::as_const(joined))
                tables += columnsOf(table).contains(lower) ? 1 : 0;
        }
        // The count tells the failures apart: 0 is an unknown name, 2 or more an ambiguous one.
        // The first failing name ends the check, and why is written without a test for null, so
        // the caller must pass it.
        if (tables == 1)
            continue;
        *why = tables == 0
            ? QStringLiteral("the name \"%1\", whose table the report does not read (show a column of it)")
                  .arg(name)
            : QStringLiteral("the name \"%1\", which more than one of the tables the report reads has (name "
                             "its table before it)")
                  .arg(name);
        return false;
    }
    return true;
}

// --- expressions --------------------------------------------------------------

QString vxReportStatementBuilder::columnReference(const crField &field) const
{
    // Only the constant 0 of the zero-rows statement has no table alias.
    if (field._TableAlias.isEmpty())
        return field._Name;
    return field._TableAlias + QLatin1Char('.') + field._Name;
}

QString vxReportStatementBuilder::textExpression(const QString &expression, const crField &field) const
{
    return isTextField(field) ? vxReportSql::binaryText(expression, _dialect) : expression;
}

// Shared by the select list, ORDER BY, HAVING on PostgreSQL, and GROUP BY when it groups by shown
// values, so that a value is written the same way in each.
QString vxReportStatementBuilder::valueExpression(const crColumn &column) const
{
    if (column.crCaseFunction.isDefault())
        return textExpression(columnReference(column.crField), column.crField);
    return caseColumn(column.crCaseFunction, column.crField).value();
}

QString vxReportStatementBuilder::aggregateExpression(const crColumn &column, const QString &expression) const
{
    const QString function = column.crAggregate._FunctionName;
    QString argument = expression;
    const QString upper = function.toUpper();
    // PostgreSQL has no SUM or AVG of text (a case expression's values), and
    // rounds only numeric values.
    if (_dialect == vxReportSql::Dialect::PostgreSql
        && (upper == QLatin1String("SUM") || upper == QLatin1String("AVG")))
        argument = QStringLiteral("CAST(") + expression + QStringLiteral(" AS NUMERIC)");
    // The places are held to 0 to 33. AVG of er.position with 2 places gives
    // ROUND(AVG(er.position), 2 ), and on PostgreSQL ROUND(AVG(CAST(er.position AS NUMERIC)), 2 ).
    if (column.crAggregate._RoundValue != 0 && function == QLatin1String("AVG"))
        return QStringLiteral("ROUND(") + function + QLatin1Char('(') + argument + QStringLiteral("), ")
            + QString::number(std::clamp(column.crAggregate._DecimalPlaces, 0, 33)) + QStringLiteral(" )");
    return function + QLatin1Char('(') + argument + QLatin1Char(')');
}

QString vxReportStatementBuilder::selectItem(const crColumn &column) const
{
    const QString expression = valueExpression(column);
    if (!selectsAggregate(column))
        return expression + QStringLiteral(" AS ") + column.crField._FieldAlias;
    return aggregateExpression(column, expression) + QStringLiteral(" AS ") + column.crField._FieldAlias;
}

QString vxReportStatementBuilder::caseExpression(
    const crCaseFunction &caseFunction, const crField &field) const
{
    return caseColumn(caseFunction, field).expression();
}

vxCaseColumn vxReportStatementBuilder::caseColumn(const crCaseFunction &caseFunction, const crField &field) const
{
    const QString condition
        = caseFunction.crFilter.empty() ? QString() : _report.filterCondition(field, caseFunction.crFilter, false);
    return vxCaseColumn(caseFunction, field, condition, resultNames(), _dialect);
}

// --- statements and clauses -----------------------------------------------------

QString vxReportStatementBuilder::statement() const
{
    QString text = QStringLiteral("SELECT ") + selectClause() + fromClause() + whereClause() + groupByClause()
        + havingClause() + orderByClause();
    // Zero or less means no limit. insertStatement() leaves the limit out altogether.
    const int limit = _report.settings()._LimitResults;
    if (limit > 0)
        text += QStringLiteral(" LIMIT ") + QString::number(limit);
    return text;
}

QString vxReportStatementBuilder::insertStatement(const QString &table) const
{
    // The table is given no column list, so values land by position: its columns must stand in the
    // order of the selected ones and match them in number. A shape with display orders would add
    // columns at the end.
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ") + selectClause() + fromClause()
        + whereClause() + groupByClause() + havingClause() + orderByClause();
}

QString vxReportStatementBuilder::selectClause() const
{
    QString text;
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if (column._Hidden != 0)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += selectItem(column);
    }
    // These come after the report's own columns, whose positions in the result therefore do not
    // move.
    if (_shape.displayOrders) {
        const char *const orders[]
            = { "urls_link.display_order ", "keywords_link.display_order ", "se_link.display_order " };
        for (int which = 0; which < 3; ++which) {
            if (!isCategorySort(which))
                continue;
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QLatin1String(orders[which]);
        }
    }
    return text + QLatin1Char(' ');
}

QString vxReportStatementBuilder::fromClause() const
{
    if (_shape.zeroRows)
        return zeroRowsFrom();
    // A comma list is a cross join: a table added here must be tied to the others by a condition
    // in whereClause(), or the rows multiply. readsNames() also depends on the commas and the
    // "table alias" form.
    QStringList items;
    if (usesTable(QStringLiteral("result_items")))
        items << QStringLiteral("result_items ri");
    if (usesTable(QStringLiteral("page_items")))
        items << QStringLiteral("page_items pi, pages p, engine_rankings er");
    if (usesTable(QStringLiteral("se")))
        items << QStringLiteral("se");
    if (usesTable(QStringLiteral("ranking_keywords")))
        items << QStringLiteral("ranking_keywords rk");
    if (usesTable(QStringLiteral("rankings")))
        items << QStringLiteral("rankings r");
    if (isCategorySort(0))
        items << QStringLiteral("urls_link, urls ");
    if (isCategorySort(1))
        items << QStringLiteral("keywords_link, keywords ");
    if (isCategorySort(2))
        items << QStringLiteral("se_link ");
    return QStringLiteral("FROM ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString vxReportStatementBuilder::whereClause() const
{
    QString text;
    if (_shape.zeroRows) {
        text = zeroRowsWhere();
    } else {
        QStringList conditions;
        // The alias of the table that carries engine_id, ranking_keyword_id and ranking_id: ri for
        // result items, er for page items. While it stays empty, the joins and conditions built on
        // it are left out.
        QString central;
        if (usesTable(QStringLiteral("result_items"))) {
            central = QStringLiteral("ri");
            // One explicit COLLATE decides a comparison on MySQL, so wrapping urls.name is enough
            // to match ri.item_host byte for byte.
            if (isCategorySort(0))
                conditions << QStringLiteral("ri.item_host = ")
                        + vxReportSql::binaryText(QStringLiteral("urls.name"), _dialect) + QLatin1Char(' ')
                        + QStringLiteral("AND urls.url_id = urls_link.url_id ")
                        + QStringLiteral("AND urls_link.category_id in (") + _report.domainCategoryIds()
                        + QStringLiteral(") ");
            conditions << _report.domainCondition() << _report.resultSetCondition();
        } else if (usesTable(QStringLiteral("page_items"))) {
            central = QStringLiteral("er");
            conditions << QStringLiteral(
                "pi.page_id = p.page_id and p.engine_ranking_id = er.engine_ranking_id ");
        }
        if (!central.isEmpty()) {
            if (isCategorySort(1))
                conditions << central + QStringLiteral(".ranking_keyword_id = rk.ranking_keyword_id ")
                        + QStringLiteral("AND rk.keyword = ")
                        + vxReportSql::binaryText(QStringLiteral("keywords.name"), _dialect)
                        + QLatin1Char(' ')
                        + QStringLiteral("AND keywords.keyword_id = keywords_link.keyword_id ")
                        + QStringLiteral("AND keywords_link.category_id in (") + _report.keywordCategoryIds()
                        + QStringLiteral(") ");
            if (isCategorySort(2))
                conditions << central + QStringLiteral(".engine_id = se_link.engine_id ")
                        + QStringLiteral("AND se_link.category_id in (") + _report.engineCategoryIds()
                        + QStringLiteral(") ");
            if (usesTable(QStringLiteral("se")))
                conditions << central + QStringLiteral(".engine_id = se.engine_id ");
            // After a keyword category sort this repeats a condition already given, which changes
            // nothing in an AND.
            if (usesTable(QStringLiteral("ranking_keywords")))
                conditions << central + QStringLiteral(".ranking_keyword_id = rk.ranking_keyword_id ");
            if (usesTable(QStringLiteral("rankings")))
                conditions << central + QStringLiteral(".ranking_id = r.ranking_id ");
            conditions << _report.rankingCondition(central) << _report.keywordCondition(central)
                       << _report.engineCondition(central);
        }
        conditions << columnConditions() << _report.engineTypeCondition();
        text = joinedWithAnd(conditions);
    }
    if (text.isEmpty())
        return QString();
    return QStringLiteral("WHERE ") + text + QLatin1Char(' ');
}

QString vxReportStatementBuilder::columnConditions() const
{
    QStringList conditions;
    for (int i = 0; i < columnCount(); ++i) {
        // Hidden columns are not skipped: one can filter the rows without being shown.
        const crField &field = columnAt(i).crField;
        if (!field.crFilter.empty())
            conditions << _report.filterCondition(field, field.crFilter, false);
    }
    conditions << _report.extraCondition();
    return joinedWithAnd(conditions);
}

QString vxReportStatementBuilder::havingClause() const
{
    // The zero rows' value column is the constant: nothing to filter.
    const int valueColumn = _shape.zeroRows ? _report.valueColumnIndex() : -1;
    QStringList conditions;
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if (column.crAggregate.crFilter.empty() || i == valueColumn)
            continue;
        if (_dialect == vxReportSql::Dialect::PostgreSql) {
            // PostgreSQL does not know the select list's names in HAVING.
            const QString expression = valueExpression(column);
            // The whole expression is written again, such as SUM(CAST(er.position AS NUMERIC)); a
            // column without a function is tested by its plain value.
            conditions << _report.conditionText(
                selectsAggregate(column) ? aggregateExpression(column, expression) : expression,
                column.crAggregate.crFilter);
        } else {
            conditions << _report.filterCondition(column.crField, column.crAggregate.crFilter, true);
        }
    }
    const QString text = joinedWithAnd(conditions);
    if (text.isEmpty())
        return QString();
    return QStringLiteral("HAVING ") + text + QLatin1Char(' ');
}

QString vxReportStatementBuilder::groupByClause() const
{
    const int valueColumn = _shape.zeroRows ? _report.valueColumnIndex() : -1;
    QString text;
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        // A column with a function is computed over the group, so it cannot define it. When no
        // column is left there is no clause, and aggregates run over the whole selection.
        if (column._Hidden != 0 || !column.crAggregate._FunctionName.isEmpty() || i == valueColumn)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // If stored values 1 and 2 both show as "top", grouping by shown values gives one row;
        // grouping by the column gives two, each showing "top".
        text += _shape.groupByShownValues ? valueExpression(column)
                                          : textExpression(columnReference(column.crField), column.crField);
    }
    // PostgreSQL wants every selected column grouped, the display orders too.
    if (!_shape.zeroRows && !text.isEmpty() && _dialect == vxReportSql::Dialect::PostgreSql) {
        const char *const orders[]
            = { "urls_link.display_order", "keywords_link.display_order", "se_link.display_order" };
        for (int which = 0; which < 3; ++which)
            if (isCategorySort(which))
                text += QStringLiteral(", ") + QLatin1String(orders[which]);
    }
    if (text.isEmpty())
        return QString();
    return QStringLiteral("GROUP BY ") + text + QLatin1Char(' ');
}

QString vxReportStatementBuilder::orderByClause() const
{
    const int style = _rc._Style;
    // The first one or two visible columns are sorted even with _Sort at 0. With style 2 and
    // columns A, B, C unsorted and D sorted, A and B are taken, C is passed over because taken is
    // already 2, and D is added: A, B, D. Priority follows the column order, not the value of
    // _Sort.
    const int alwaysSorted = style == 1 ? 1 : style == 2 ? 2 : 0;
    const int valueColumn = _shape.zeroRows ? _report.valueColumnIndex() : -1;
    QString text;
    int taken = 0;
    for (int i = 0; i < columnCount(); ++i) {
        const crColumn &column = columnAt(i);
        if (column._Hidden != 0 || i == valueColumn)
            continue;
        if (column._Sort == 0 && taken >= alwaysSorted)
            continue;
        text += taken == 0 ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
        ++taken;
        // A column with a case expression sorts by the value it shows.
        QString expression = valueExpression(column);
        // The rounding of aggregateExpression() is left out, so averages shown alike as 2.44 still
        // sort by their full values, such as 2.441 and 2.444.
        if (!column.crAggregate.isDefault()) {
            QString argument = expression;
            const QString upper = column.crAggregate._FunctionName.toUpper();
            if (_dialect == vxReportSql::Dialect::PostgreSql
                && (upper == QLatin1String("SUM") || upper == QLatin1String("AVG")))
                argument = QStringLiteral("CAST(") + expression + QStringLiteral(" AS NUMERIC)");
            expression = column.crAggregate._FunctionName + QLatin1Char('(') + argument + QLatin1Char(')');
        } else if (isTextField(column.crField)) {
            // Folding the case puts "beta" between "Alpha" and "Gamma", where byte order would put
            // it after both.
            expression = QStringLiteral("lower(") + expression + QLatin1Char(')');
        }
        // A display order replaces whatever was built above, aggregate or lower() included. For
        // ordinary rows fromClause() joins the link table under the same isCategorySort() test, so
        // the column named here exists in the statement.
        const QString &field = column.crField._Name;
        if (field == QLatin1String("item_host") && isCategorySort(0))
            expression = QStringLiteral("urls_link.display_order");
        else if (field == QLatin1String("keyword") && isCategorySort(1))
            expression = QStringLiteral("keywords_link.display_order");
        else if (field == QLatin1String("name") && isCategorySort(2))
            expression = QStringLiteral("se_link.display_order");
        text += _report.orderDirection(expression, column);
    }
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    return text;
}
