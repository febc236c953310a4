/*
 * Turns pieces of a report definition into SQL text for one dialect, and runs the finished
 * statement. Nothing is kept between calls beyond constant patterns and name lists; the dialect is
 * found by projectDialect() and then passed to the functions that need it. Only projectDialect()
 * looks at the open project and only execOne() touches a query; the rest work on their arguments
 * alone.
 */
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
#include "vxsqlcolumntype.h"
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
        // The false keeps database() from opening a closed connection; one that is not open falls
        // through to the driver name alone.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return vxSqlDialectOf(db);
    }
    return vxSqlDialectOf(currentProject.driver());
}

QString columnType(const QString &type, Dialect dialect)
{
    return vxSqlColumnType(type, dialect);
}

bool isNumberType(const QString &type)
{
    // The PostgreSQL forms tell: texts and dates become TEXT there.
    const QString mapped = columnType(type, Dialect::PostgreSql);
    // A type outside the list maps to an empty text and so counts as no number.
    return !mapped.isEmpty() && mapped != QLatin1String("TEXT") && mapped != QLatin1String("BOOLEAN");
}

QString setItems(const QString &inSet, Dialect dialect)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QStringList items;
    const QStringList parts = inSet.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Only the number test sees the trimmed item; a text keeps its blanks. "10, abc,,-2.5"
        // becomes 10,' abc',-2.5, while "1e5" does not fit the pattern and is quoted.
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
    // The pattern fixes digits and hyphens, QDate the calendar: 2023-02-30 passes the first and
    // fails the second.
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
    return QLatin1Char('(') + expression + QStringLiteral(" COLLATE ") + QLatin1String(mySql::kBinaryCollation)
        + QLatin1Char(')');
}

namespace mySql {

QString bytes(const QString &expression)
{
    return QStringLiteral("CAST(") + expression + QStringLiteral(" AS BINARY)");
}

QString characters(const QString &expression)
{
    return QStringLiteral("CONVERT(") + expression + QStringLiteral(" USING utf8mb4) COLLATE utf8mb4_bin");
}

QString asciiCase(const QString &expression, bool upper)
{
    QString text = expression;
    // Each turn wraps the text in one more REPLACE, 26 in the end, so expression itself is written
    // only once. For upper the innermost is REPLACE(x, 'a', 'A'). This relies on REPLACE matching
    // letter case exactly.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QChar lower = QLatin1Char(letter);
        const QChar capital = lower.toUpper();
        text = QStringLiteral("REPLACE(") + text + QStringLiteral(", '") + (upper ? lower : capital)
            + QStringLiteral("', '") + (upper ? capital : lower) + QStringLiteral("')");
    }
    return text;
}

QChar likeEscape()
{
    return QChar(1);
}

} // namespace mySql

bool isTextType(const QString &type)
{
    const QString lower = type.toLower();
    return lower.contains(QLatin1String("text")) || lower.contains(QLatin1String("char"));
}

bool execOne(QSqlQuery &query, const QString &statement, QString *error)
{
    // Declared outside the callback, which holds it by reference, so that it lives until the run
    // is over.
    vxReportStatements::Statement running;
    return vxSqlStatement::execOne(
        query, statement, error, [&running](QString *refusal) { return running.start(refusal); });
}

} // namespace vxReportSql
