#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "vxreportrows.h"

class reDetail;
class reGroup;
class reNode;
class reReport;
class vxRankingStandardReport;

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
    // From the pivot statement's rows (row columns, a cell per key, the NULL
    // count): a report row per row, "0" for a NULL cell.
    bool addPivotedRows(const vxReportRows &rows);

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
    // A report row of row r's row columns, in new groups where r starts them.
    reDetail *addRow(Place &place, const vxReportRows &rows, int r);
    QString rowKey(const vxReportRows &rows, int row) const;
    void resetCells();
    void emitCells(reNode *detail);

    const vxRankingStandardReport &_report;
    reReport *const _root;
    const QStringList _keys;
    QMap<QString, QString> _cells; // pivot value -> cell text of the row being built
};
