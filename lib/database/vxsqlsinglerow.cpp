#include "vxsqlsinglerow.h"

#include <QSqlQuery>

vxSqlSingleRow::vxSqlSingleRow(QSqlQuery &query)
{
    if (query.next()) {
        _found = true;
        return;
    }
    // A successful exec() leaves no error behind, so one present now came
    // from the statement or its read.
    if (query.lastError().isValid())
        _error = query.lastError();
    else if (!query.isActive())
        _error
            = QSqlError(QString(), QStringLiteral("The statement did not run."), QSqlError::StatementError);
}
