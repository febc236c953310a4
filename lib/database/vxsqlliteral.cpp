#include "vxsqlliteral.h"

namespace {

// A body alone is safe only inside the quotes of its own kind: kept here so
// that no caller puts it between other quotes.
QString literalBody(const QString &value, vxSqlDialect dialect)
{
    QString body = value;
    if (dialect == vxSqlDialect::MySql)
        body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return body;
}

} // namespace

QString vxSqlLiteral(const QString &value, vxSqlDialect dialect)
{
    if (dialect == vxSqlDialect::PostgreSql && value.contains(QLatin1Char('\\'))) {
        QString body = value;
        body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        body.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral("E'") + body + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + literalBody(value, dialect) + QLatin1Char('\'');
}
