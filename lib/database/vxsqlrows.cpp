#include "vxsqlrows.h"

#include <QSqlQuery>

#include "vxsqlstatement.h"

bool vxSqlRows::next()
{
    if (!_checked) {
        _checked = true;
        QString why;
        if (!vxSqlStatement::readsWhole(_query, &why)) {
            _error = QSqlError(QString(), why, QSqlError::StatementError);
            return false;
        }
    }
    if (_query.next())
        return true;
    // A successful exec() leaves no error behind, so one present now came
    // from the read.
    if (readFailed(_query))
        _error = _query.lastError();
    return false;
}

bool vxSqlRows::readFailed(const QSqlQuery &query)
{
    return query.lastError().isValid();
}
