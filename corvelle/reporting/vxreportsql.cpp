#include "vxreportsql.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "vxdatabaselock.h"
#include "vxproject.h"
#include "vxreportstatements.h"
#include "vxsqlstatement.h"
#include "vxstatementtext.h"

namespace vxReportSql {

Dialect projectDialect()
{
    // Only the server behind an ODBC connection needs the connection, which
    // belongs to the GUI thread.
    const QString name = currentProject.connectionName();
    if (currentProject.driver().startsWith(QLatin1String("QODBC"), Qt::CaseInsensitive)
        && QSqlDatabase::contains(name)) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return vxSqlDialectOf(db);
    }
    return vxSqlDialectOf(currentProject.driver());
}

QString columnType(const QString &type, Dialect dialect)
{
    // A name ("DOUBLE PRECISION" too), then a size, or a precision and a scale.
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*([A-Za-z]+(?:\s+PRECISION)?)\s*(?:\(\s*(\d{1,5})\s*(?:,\s*(\d{1,2})\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(type);
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1).toUpper().simplified();
    const QString length = match.captured(2);
    const QString scale = match.captured(3);
    const bool sized = !length.isEmpty();
    QString arguments;
    if (sized)
        arguments = QLatin1Char('(') + QString::number(length.toInt())
            + (scale.isEmpty() ? QString() : QLatin1Char(',') + QString::number(scale.toInt()))
            + QLatin1Char(')');
    enum Kind
    {
        Sized,
        Text,
        Whole,
        Decimal,
        Real,
        Time,
        Truth
    };
    static const QHash<QString, Kind> kinds { { QStringLiteral("VARCHAR"), Sized },
        { QStringLiteral("CHAR"), Sized }, { QStringLiteral("TEXT"), Text },
        { QStringLiteral("MEDIUMTEXT"), Text }, { QStringLiteral("LONGTEXT"), Text },
        { QStringLiteral("TINYINT"), Whole }, { QStringLiteral("SMALLINT"), Whole },
        { QStringLiteral("INT"), Whole }, { QStringLiteral("INTEGER"), Whole },
        { QStringLiteral("BIGINT"), Whole }, { QStringLiteral("NUMERIC"), Decimal },
        { QStringLiteral("DECIMAL"), Decimal }, { QStringLiteral("REAL"), Real },
        { QStringLiteral("FLOAT"), Real }, { QStringLiteral("DOUBLE"), Real },
        { QStringLiteral("DOUBLE PRECISION"), Real }, { QStringLiteral("DATE"), Time },
        { QStringLiteral("TIME"), Time }, { QStringLiteral("DATETIME"), Time },
        { QStringLiteral("TIMESTAMP"), Time }, { QStringLiteral("BOOLEAN"), Truth },
        { QStringLiteral("BOOL"), Truth } };
    const auto found = kinds.constFind(name);
    if (found == kinds.constEnd())
        return QString();
    const Kind kind = *found;
    // Only sizes and precisions take arguments (and MySQL's display widths of whole numbers).
    if ((sized && kind != Sized && kind != Decimal && kind != Whole) || (!scale.isEmpty() && kind != Decimal))
        return QString();
    switch (dialect) {
    case Dialect::SQLite:
        return name + arguments;
    case Dialect::PostgreSql:
        // Dates are text in a project; texts of any length fit TEXT.
        switch (kind) {
        case Sized:
        case Text:
        case Time:
            return QStringLiteral("TEXT");
        case Whole:
            return name == QLatin1String("TINYINT") ? QStringLiteral("SMALLINT")
                : name == QLatin1String("INT")      ? QStringLiteral("INTEGER")
                                                    : name;
        case Real:
            return name == QLatin1String("REAL") ? name : QStringLiteral("DOUBLE PRECISION");
        case Truth:
            return QStringLiteral("BOOLEAN");
        case Decimal:
            return name + arguments;
        }
        break;
    case Dialect::MySql:
        if (kind == Sized && !sized)
            return QStringLiteral("TEXT");
        if (name == QLatin1String("DOUBLE PRECISION"))
            return QStringLiteral("DOUBLE");
        if (kind == Truth)
            return QStringLiteral("BOOLEAN");
        return name + arguments;
    }
    return QString();
}

bool isNumberType(const QString &type)
{
    // The PostgreSQL forms tell: texts and dates become TEXT there.
    const QString mapped = columnType(type, Dialect::PostgreSql);
    return !mapped.isEmpty() && mapped != QLatin1String("TEXT") && mapped != QLatin1String("BOOLEAN");
}

QString setItems(const QString &inSet, Dialect dialect)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QStringList items;
    const QStringList parts = inSet.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (number.match(trimmed).hasMatch())
            items << trimmed;
        else
            items << vxSqlLiteral(part, dialect);
    }
    return items.join(QLatin1Char(','));
}

bool isIsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return form.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

bool isAggregateName(const QString &name)
{
    static const QStringList names { QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
        QStringLiteral("MIN"), QStringLiteral("SUM") };
    return names.contains(name.toUpper());
}

bool hasStatementSeparator(const QString &statement, Dialect dialect)
{
    return vxStatementText::separator(statement, dialect) >= 0;
}

QString binaryText(const QString &expression, Dialect dialect)
{
    if (dialect != Dialect::MySql)
        return expression;
    return QLatin1Char('(') + expression + QStringLiteral(" COLLATE utf8mb4_bin)");
}

bool isTextType(const QString &type)
{
    const QString lower = type.toLower();
    return lower.contains(QLatin1String("text")) || lower.contains(QLatin1String("char"));
}

bool execOne(QSqlQuery &query, const QString &statement, QString *error)
{
    vxReportStatements::Statement running;
    return vxSqlStatement::execOne(
        query, statement, error, [&running](QString *refusal) { return running.start(refusal); });
}

} // namespace vxReportSql
