#pragma once

#include <vector>

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "re_value.h"
#include "vxreportrows.h"

class reDetail;
class reGroup;
class reNode;
class reReport;
class vxRankingStandardReport;

// What the pivot statement's rows need to give the work table's report: the
// cells that are report columns, and where the work table would hold a row
// that the pivot cannot tell.
struct vxPivotLayout
{
    // Cells of the statement, one per pivot value it was given.
    int statementCells = 0;
    // The cells shown, in heading order.
    std::vector<int> cells;
    // Rows [first, end) whose report rows the work table would interleave:
    // their row keys sort alike (they differ in case alone, or a NULL
    // beside an empty text), so their rows mix by pivot value.
    std::vector<std::pair<int, int>> runs;
    // For rows of a run: the cells (row * statementCells + cell) where the
    // work table holds a zero row.
    QSet<qint64> zeroRows;
};

// The report rows of a cross-tab under root, in the report's style: the row
// columns, then a cell per pivot value (keys, in heading order).
class vxCrosstabTree
{
public:
    vxCrosstabTree(const vxRankingStandardReport &report, reReport *root, const QStringList &keys);

    // From the work table's rows (row columns, pivot, value; sorted by row
    // key): a report row per row key, a cell's values joined by ",", "0"
    // where the pivot value has none. False when there was no row.
    bool addRows(const vxReportRows &rows);
    // From the pivot statement's rows (row columns, a cell per pivot value,
    // the NULL count), as addRows() makes the report of the work table with
    // its zero rows: a report row per row, "0" for a NULL cell, a value below
    // 0 as its zero row's 0 (a row key with a NULL has no zero rows); the
    // rows of a run as the work table reads them. The rows give
    // back their room as their report rows are made (vxSqlCells::releaseBefore).
    bool addPivotedRows(vxReportRows &rows, const vxPivotLayout &layout);

    // Whether two rows of the pivot statement that follow each other belong
    // to one run (vxPivotLayout::runs).
    bool interleaves(const vxReportRows &rows, int a, int b) const;

private:
    // Where the next report row goes: its groups so far, and how the
    // statement's row columns map onto the report's.
    struct Place
    {
        int style = 0;
        int pivot = 0;
        int firstRowColumn = 0;
        int firstResult = 0;
        int format0 = 0;
        int format1 = 0;
        reGroup *group = nullptr;
        reGroup *subGroup = nullptr;
        QString groupKey;
        QString subKey;
    };
    Place firstPlace() const;
    // A report row for row r, in new groups where r starts them; its row
    // columns wait in _row, with room for cells more, until finishRow().
    reDetail *addRow(Place &place, const vxReportRows &rows, int r, int cells);
    QString rowKey(const vxReportRows &rows, int row) const;
    void resetCells();
    // The cells into _row, and _row into detail.
    void emitCells(reNode *detail);
    void finishRow(reNode *detail);
    // A value into the cell of the report row being built, as the work table's rows add up.
    void addToCell(const QString &pivotValue, const QString &value);
    // The rows [first, end) of a run, in the work table's order.
    void addRun(Place &place, const vxReportRows &rows, const vxPivotLayout &layout, int first, int end);
    // Whether two rows sort alike: the statement orders text by lower().
    bool sortAlike(const vxReportRows &rows, int a, int b) const;
    QString pivotedCell(const vxReportRows &rows, int row, int cell, bool zeroRow) const;
    // A letter as the statement's lower() makes it.
    char16_t lower(char16_t c) const;

    const vxRankingStandardReport &_report;
    reReport *const _root;
    const QStringList _keys;
    const int _valueFormat;
    const bool _server; // a PostgreSQL or MySQL project
    std::vector<bool> _textRowColumns; // per shown row column: compared as text
    QMap<QString, QString> _cells; // pivot value -> cell text of the row being built
    QList<reValue> _row; // the values of the row being built
};
