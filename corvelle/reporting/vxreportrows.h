#pragma once

#include <QString>
#include <QVariant>

// Rows read from a report statement, row after row, columns values each; NULL
// values are invalid variants.
struct vxReportRows
{
    int columns = 0;
    QVariantList values;
    int count() const { return columns > 0 ? int(values.size() / columns) : 0; }
    // An invalid variant outside the rows.
    const QVariant &at(int row, int column) const;
    QString text(int row, int column) const;
};

// Freeing millions of values takes a while: the thread pool does it, so a run
// (a cancelled one above all) ends at once. Fewer are freed here and now.
void vxDisposeRowsLater(vxReportRows &&rows);

// An impossible state of the standard report's code, logged where it was met.
#define VX_REPORT_ASSERTION(condition) qWarning("ASSERT: \"%s\" in %s (%d)", condition, __FILE__, __LINE__)
