#include "vxreportsql.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <libpq-fe.h>

#include "vxproject.h"

namespace vxReportSql {

Dialect dialectOf(const QString &driver, const QString &odbcDbms)
{
    const QString upper = driver.toUpper();
    if (upper.startsWith(QLatin1String("QMYSQL")) || upper == QLatin1String("QMARIADB"))
        return Dialect::MySql;
    if (upper.startsWith(QLatin1String("QPSQL")))
        return Dialect::PostgreSql;
    if (upper.startsWith(QLatin1String("QODBC"))) {
        if (odbcDbms.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
            || odbcDbms.contains(QLatin1String("maria"), Qt::CaseInsensitive))
            return Dialect::MySql;
        if (odbcDbms.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
            return Dialect::PostgreSql;
    }
    return Dialect::SQLite;
}

Dialect projectDialect()
{
    const QString driver = currentProject.driver();
    QString dbms;
    if (driver.startsWith(QLatin1String("QODBC"), Qt::CaseInsensitive)
        && QSqlDatabase::contains(currentProject.connectionName())) {
        const QSqlDatabase db = QSqlDatabase::database(currentProject.connectionName(), false);
        if (db.isOpen() && db.driver()) {
            switch (db.driver()->dbmsType()) {
            case QSqlDriver::MySqlServer:
                dbms = QStringLiteral("MySQL");
                break;
            case QSqlDriver::PostgreSQL:
                dbms = QStringLiteral("PostgreSQL");
                break;
            default:
                break;
            }
        }
    }
    return dialectOf(driver, dbms);
}

QString literalBody(const QString &value, Dialect dialect)
{
    QString body = value;
    if (dialect == Dialect::MySql)
        body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return body;
}

QString literal(const QString &value, Dialect dialect)
{
    if (dialect == Dialect::PostgreSql && value.contains(QLatin1Char('\\'))) {
        QString body = value;
        body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        body.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral("E'") + body + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + literalBody(value, dialect) + QLatin1Char('\'');
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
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
            items << literal(part, dialect);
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

namespace {

// How one server reads quoted text; the statement is scanned once per reading.
struct Reading
{
    bool backslashEscapes = false; // MySQL: a backslash escapes the next character in '...' and "..."
    bool escapeStrings = false; // PostgreSQL: E'...' takes backslash escapes
    bool dollarQuotes = false; // PostgreSQL: $tag$...$tag$
    bool hashComments = false; // MySQL: "#" starts a comment
    bool doubleQuotedStrings = false; // MySQL: "..." is a string, with backslash escapes
    bool nestedComments = false; // PostgreSQL: /* /* */ */ is one comment
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The index after a quoted run that starts at i (the opening quote).
int skipQuoted(const QString &s, int i, QChar quote, bool backslashes)
{
    const int n = s.size();
    ++i;
    while (i < n) {
        const QChar c = s.at(i);
        if (backslashes && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && s.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

bool separatorOutsideQuotes(const QString &s, const Reading &reading)
{
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c == QLatin1Char(';'))
            return true;
        if (c == QLatin1Char('\'')) {
            bool escapes = reading.backslashEscapes;
            if (reading.escapeStrings && i > 0
                && (s.at(i - 1) == QLatin1Char('E') || s.at(i - 1) == QLatin1Char('e'))
                && (i < 2 || !isIdentifierChar(s.at(i - 2))))
                escapes = true;
            i = skipQuoted(s, i, c, escapes);
        } else if (c == QLatin1Char('"')) {
            i = skipQuoted(s, i, c, reading.doubleQuotedStrings && reading.backslashEscapes);
        } else if (c == QLatin1Char('`')) {
            i = skipQuoted(s, i, c, false);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (reading.hashComments && c == QLatin1Char('#')) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s.at(i) == QLatin1Char('*') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else if (reading.nestedComments && s.at(i) == QLatin1Char('/') && i + 1 < n
                    && s.at(i + 1) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (reading.dollarQuotes && c == QLatin1Char('$')
            && (i == 0 || !isIdentifierChar(s.at(i - 1)))) {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            if (j < n && s.at(j) == QLatin1Char('$') && (j == i + 1 || !s.at(i + 1).isDigit())) {
                const QString tag = s.mid(i, j - i + 1);
                const int end = s.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else {
            ++i;
        }
    }
    return false;
}

} // namespace

bool hasStatementSeparator(const QString &statement, Dialect dialect)
{
    Reading reading;
    switch (dialect) {
    case Dialect::MySql:
        reading.backslashEscapes = true;
        reading.hashComments = true;
        reading.doubleQuotedStrings = true;
        break;
    case Dialect::PostgreSql:
        reading.escapeStrings = true;
        reading.dollarQuotes = true;
        reading.nestedComments = true;
        break;
    case Dialect::SQLite:
        break;
    }
    return separatorOutsideQuotes(statement, reading);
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

namespace {

// The libpq connection behind a QPSQL driver; null for other drivers.
PGconn *postgresHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // The type is registered under libpq's struct name.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

bool execOne(QSqlQuery &query, const QString &statement, QString *error)
{
    bool ok = false;
    if (PGconn *connection = postgresHandle(query.driver())) {
        // The simple protocol (Qt's exec, and its prepare, which sends
        // "PREPARE ... AS" that way) runs every statement of a text; the
        // protocol's own prepared statement takes one. Parsed so, the text is
        // known to be one statement, and only then runs as it is.
        query.finish();
        if (PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
            *error = QStringLiteral("The connection is busy with another statement.");
            return false;
        }
        PGresult *parsed = PQprepare(connection, "", statement.toUtf8().constData(), 0, nullptr);
        const bool single = PQresultStatus(parsed) == PGRES_COMMAND_OK;
        if (!single)
            *error = QString::fromUtf8(PQresultErrorMessage(parsed)).trimmed();
        PQclear(parsed);
        if (!single) {
            if (error->isEmpty())
                *error = QStringLiteral("The statement was refused.");
            return false;
        }
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement) && query.exec();
    }
    if (!ok) {
        *error = query.lastError().text();
        if (error->isEmpty())
            *error = QStringLiteral("The statement failed.");
    }
    return ok;
}

QString escapeRich(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}

} // namespace vxReportSql
