#include "vxsqlrows.h"

#include <QSqlQuery>

bool vxSqlRows::next()
{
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
