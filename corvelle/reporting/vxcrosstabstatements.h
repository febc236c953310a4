#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "vxreportrows.h"
#include "vxreportstatementbuilder.h"

class vxRankingStandardReport;

// The statements of a cross-tab run. The work table way: the report's rows
// go into a temporary table of the connection's own (table, named by the
// run), the zero rows are added, the distinct pivot values become the
// columns and the table is read back row key by row key. The pivot way,
// where it gives the same report: the pivot values, then one grouped
// statement with a column per pivot value.
//
// Column roles: the value column is the last one before the first template
// column, the pivot column the one before it, the row columns those before
// that (vxRankingStandardReport::valueColumnIndex).
class vxCrosstabStatements
{
public:
    explicit vxCrosstabStatements(const vxRankingStandardReport &report);

    // The drop names the temporary schema, so it never reaches a table of the project.
    QString dropTable(const QString &table) const;
    QString createTable(const QString &table) const;
    // The report's rows, grouped by the values they show.
    QString insertRows(const QString &table) const;
    // The table's distinct row keys into "<table>_keys" where the zero rows
    // read them (vxReportStatementBuilder::usesKeysTable); empty elsewhere.
    QString rowKeys(const QString &table) const;
    QString dropKeys() const;
    // Empty when the report reads neither keywords nor engines.
    // itemsByRanking, itemsTable: vxStatementShape's.
    QString zeroRows(const QString &table, bool newPivotsOnly, bool itemsByRanking = false,
        const QString &itemsTable = QString()) const;
    QString distinctValues(const QString &table) const;
    // The final read: the table's rows in report order.
    QString select(const QString &table) const;

    // Whether the pivot way applies: a pivot over the rankings, MIN or MAX
    // of a number, no limit, no aggregate filter, no category sort, shown
    // row columns that aggregate nothing.
    bool pivotAllowed() const;
    // The pivot values the rankings of the report can give, in heading order:
    // those of rankings with result items of its domains and result sets.
    QString pivotValues() const;
    // Row columns, one cell per pivot value, then the count of NULL values.
    QString pivot(const vxReportRows &pivotValues) const;
    // A row of the work table's shown columns, every value bound: where the
    // pivot way asks which zero rows the work table would hold for some keys.
    QString insertKey(const QString &table) const;
    // The zero rows a table filled by insertKey() was given: row columns, pivot.
    QString selectZeroRows(const QString &table) const;

    // Where the zero rows of some keys can be told from the pivot statement's
    // rows (vxReportStatementBuilder::zeroRowsItemKeys): the item columns
    // they read besides the ranking, each with its row column in those rows.
    std::vector<std::pair<QString, int>> pivotItemKeys() const;
    // The rankings that pivotValues() reads: ranking id, pivot value.
    QString pivotRankings() const;
    // A row where a result item has a keyword the project lacks, which the
    // pivot statement's join leaves out.
    QString keywordsOutsidePivot() const;
    // The rankings and engines of result items whose engine the pivot
    // statement leaves out (not one of the report's engine types, or none).
    QString enginesOutsidePivot() const;
    // A table of items for the zero rows (vxStatementShape::itemsTable) and
    // one of its rows, every value bound: ranking, then pivotItemKeys().
    QString createItems(const QString &table) const;
    QString insertItem(const QString &table) const;
    // Into that table, the items of one ranking and engine (bound) that the
    // zero rows of the keys table's keys read.
    QString insertItemsOf(const QString &table) const;

private:
    // The condition of the rankings with result items of the report's domains and result sets.
    QString pivotRankingCondition() const;

    const vxRankingStandardReport &_report;
    const crPositionSummary &_rc;
    const vxReportStatementBuilder _columns;
    const vxReportSql::Dialect _dialect;
};
