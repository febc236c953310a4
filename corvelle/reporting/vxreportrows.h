#pragma once

#include <QString>
#include <QVariant>

#include "vxsqlcells.h"

// Rows read from a report statement, row after row, columns values each.
struct vxReportRows
{
    int columns = 0;
    vxSqlCells values;
    int count() const { return columns > 0 ? int(values.size() / columns) : 0; }
    // The value as Qt's driver gives it; NULL, and a place outside the rows,
    // an invalid variant.
    QVariant at(int row, int column) const;
    bool isNull(int row, int column) const { return values.isNull(index(row, column)); }
    QString text(int row, int column) const;
    // Where a value of the rows lies in values.
    qsizetype index(int row, int column) const { return qsizetype(row) * columns + column; }
};

// Freeing millions of values takes a while: the thread pool does it, so a run
// (a cancelled one above all) ends at once. Fewer are freed here and now.
void vxDisposeRowsLater(vxReportRows &&rows);

// An impossible state of the standard report's code, logged where it was met.
#define VX_REPORT_ASSERTION(condition) qWarning("ASSERT: \"%s\" in %s (%d)", condition, __FILE__, __LINE__)
