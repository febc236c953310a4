#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "crpositionsummary.h"
#include "vxcasecolumn.h"
#include "vxreportsql.h"

class vxRankingStandardReport;

// What a statement of the standard report is besides its definition: which
// forms its clauses take and what stands in for the value column. Every
// statement is built from the definition as it is and one of these.
struct vxStatementShape
{
    // The clauses' zero-rows forms: the keywords and engines of the rankings
    // joined whether or not they have data, restricted to the work table's
    // row keys.
    bool zeroRows = false;
    // The select list ends on the category display orders its ORDER BY
    // reads; the work table has no room for them.
    bool displayOrders = true;
    // The column selected as the constant 0 under its work-table name (the
    // zero rows' value column); -1 for none.
    int zeroColumn = -1;
    // Columns with a case expression grouped by the value they show: two
    // rankings of one day are one pivot value of the work table.
    bool groupByShownValues = false;
    // Zero rows of the pivot values the work table lacks only.
    bool newPivotsOnly = false;
    // The result items the zero rows read are sought by ranking and host
    // (on SQLite): for the few keys of the pivot way, where the zero rows'
    // join costs little beside reading the items.
    bool itemsByRanking = false;
    // Read in place of the result items: a table of their rankings and the
    // columns zeroRowsItemKeys() names, where the pivot way knows those.
    QString itemsTable;

    // The statement of the column list.
    static vxStatementShape plain();
    // The clause methods' forms: the plain statement's or the zero rows'
    // (no display orders), the definition's columns as they are.
    static vxStatementShape clauses(bool zeroRows);
    // The rows of the cross-tab's work table.
    static vxStatementShape workTableRows();
    // The zero rows of the work table, valueColumn the constant 0.
    static vxStatementShape zeroRowsOf(int valueColumn, bool newPivotsOnly, bool itemsByRanking = false);
};

// The SQL text of the standard report's statements over the project's
// ranking tables: "SELECT " selectClause fromClause whereClause
// groupByClause havingClause orderByClause, each clause ending with one
// blank. The text is the same on every database except where MySQL or
// PostgreSQL need their own form (casts, subquery aliases, HAVING on the
// aggregate, GROUP BY completeness, backslashes in literals); the SQLite text
// is the reference.
//
// It reads the report's definition, filters, settings and work table name,
// and asks the report for the hooks of the stock reports (engine types, sort
// direction); it changes nothing. Valid while the report lives unchanged.
class vxReportStatementBuilder
{
public:
    vxReportStatementBuilder(const vxRankingStandardReport &report, const vxStatementShape &shape);

    // The whole SELECT, with the LIMIT of the settings.
    QString statement() const;
    // "INSERT INTO table SELECT …" without a limit.
    QString insertStatement(const QString &table) const;

    QString selectClause() const;
    QString fromClause() const;
    QString whereClause() const;
    QString groupByClause() const;
    QString havingClause() const;
    QString orderByClause() const;
    // The columns' filters and the report's extra condition, joined by AND.
    QString columnConditions() const;

    // Whether the statement reads the table: "se" always, a table of a shown
    // or filtered column, or one the filters need.
    bool usesTable(const QString &table) const;
    bool hiddenColumnUsesTable(const QString &table) const;
    // Whether the statement can read each of the names a case value reads
    // (as vxReportSql::expression gives them): false, *why saying why, for
    // a column of a table it does not join and a name without its table
    // that more than one it joins has.
    bool readsNames(const QStringList &names, QString *why) const;

    // The columns as this statement sees them (the zero column replaced).
    int columnCount() const { return int(_rc.crColumns.size()); }
    const crColumn &columnAt(int index) const;
    // The result names of the columns, which a case value may name besides
    // the columns of the report's tables.
    QStringList resultNames() const;
    // A column's name in the work table: its field's, with "_" and its index
    // added when another shown column has the same name.
    QString workColumnName(int column) const;

    // The column's value: its case expression or its field, text compared as stored.
    QString valueExpression(const crColumn &column) const;
    // fn(expression) as the select list writes it, without the alias.
    QString aggregateExpression(const crColumn &column, const QString &expression) const;
    QString caseExpression(const crCaseFunction &caseFunction, const crField &field) const;
    // A column's case function over its field, as this statement writes it.
    vxCaseColumn caseColumn(const crCaseFunction &caseFunction, const crField &field) const;
    bool isCategorySort(int which) const;

    // The zero rows' pieces (vxreportstatementzerorows.cpp). Whether the zero
    // rows join the table of row keys column by column: a shown row column
    // reads result or page items and only rows of existing keys are wanted.
    bool zeroRowsFollowKeys() const;
    // The work table's row keys are copied into "<table>_keys": on MySQL (a
    // statement reads a temporary table once only) and where the zero rows
    // follow the keys.
    bool usesKeysTable() const;
    // The result or page items the zero rows read, as their distinct values
    // in the columns the statement needs when that can be told (known set),
    // else the whole table. Known only for a statement with a zero column.
    QStringList zeroRowsColumns(const QString &alias, bool *known) const;
    QString zeroRowsItems(const QString &table, const QString &alias) const;
    // Where the zero rows read of the result items no more than their ranking
    // and row column values that the report's rows show as they are (plain
    // fields), and the report's rows leave out no item they read but by a
    // join: each such column's name and row column. Empty otherwise.
    std::vector<std::pair<QString, int>> zeroRowsItemKeys() const;
    // The zero rows' restriction to the row keys of the work table.
    QString crosstabRestriction() const;
    // The row columns of the work table joined as one text, as the restriction compares them.
    QString storedRowKey() const;
    // MySQL: the keys table's column holding storedRowKey(), a name none of the row columns has.
    QString keysRowKeyColumn() const;
    // MySQL: the row columns the zero rows seek the keys table by, which it
    // indexes: those of the result and page items, which the zero rows join
    // before the keys. Empty elsewhere.
    std::vector<int> keysSoughtBy() const;
    // Each row column's value equal to the keys table's ("xk") column.
    QString rowKeyConditions() const;
    // The pivot value is none of those the work table holds.
    QString newPivotCondition() const;

    // Whether a text holds SQL rather than a value (withSelect: "select"
    // counts); a quote counts where the text's quotes pair up.
    static bool containsMarker(const QString &text, bool withSelect);
    // Aggregated in the select list: a function, over anything but the constant 0.
    static bool selectsAggregate(const crColumn &column);
    // The non-empty conditions joined by "AND ".
    static QString joinedWithAnd(const QStringList &conditions);
    static bool isTextField(const crField &field);
    // The suffix of the work table's keys table.
    static QString keysSuffix();

private:
    QString selectItem(const crColumn &column) const;
    QString columnReference(const crField &field) const;
    // The expression of a text field compared as stored (vxReportSql::binaryText).
    QString textExpression(const QString &expression, const crField &field) const;
    QString zeroRowsFrom() const;
    QString zeroRowsWhere() const;
    // Whether the zero rows read the table: it is used, by a hidden column too.
    bool zeroRowsRead(const char *table) const;

    const vxRankingStandardReport &_report;
    const crPositionSummary &_rc;
    const vxStatementShape _shape;
    const vxReportSql::Dialect _dialect;
    const QString _workTable;
    crColumn _zero; // the constant standing in for the zero column
};
