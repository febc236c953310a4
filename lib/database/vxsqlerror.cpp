#include "vxsqlerror.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

bool checkSqlError(const QSqlError &error, const QString &where)
{
    if (error.type() == QSqlError::NoError)
        return true;
    // Some failures (a driver that did not load, a closed connection) carry
    // only the driver's text.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Passed as data, never as a format, so '%' needs no doubling.
    qWarning().noquote() << QStringLiteral("SQLError(") + where + QStringLiteral(") ") + text.left(4096);
    return false;
}

bool checkSqlError(const QSqlQuery &query, const QString &where)
{
    return checkSqlError(query.lastError(), where);
}
