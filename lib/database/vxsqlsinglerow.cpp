#include "vxsqlsinglerow.h"

#include <QSqlQuery>

#include "vxsqlrows.h"

vxSqlSingleRow::vxSqlSingleRow(QSqlQuery &query)
{
    // A statement that did not run has no rows to read: its error, if any,
    // is the one exec() left.
    if (!query.isActive()) {
        _error = query.lastError().isValid()
            ? query.lastError()
            : QSqlError(QString(), QStringLiteral("The statement did not run."), QSqlError::StatementError);
        return;
    }
    // Through the one row reader, so a value the driver could not hand whole
    // fails here as it does in a loop over rows.
    vxSqlRows rows(query);
    _found = rows.next();
    if (!_found)
        _error = rows.error();
}
