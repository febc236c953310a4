/*
 * Turns a column type given as text into one rebuilt from a fixed list of names and from parsed
 * numbers, so none of the input text is passed on as it came. Both public functions start with
 * read(), which parses, looks up and normalises; one joins the parts again, the other maps them to
 * a dialect. A refused type travels as a Type with an empty name and ends as an empty QString.
 */
#include "vxsqlcolumntype.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Decides both which arguments read() accepts and which type a server gets. Where names of one
// kind differ, as TINYINT and INT do on PostgreSQL, the name is looked at as well.
enum class Kind
{
    Sized,
    Text,
    Whole,
    Decimal,
    Real,
    Time,
    Truth
};

struct Type
{
    QString name; // empty: not a column type
    QString arguments; // "(n)" or "(p,s)", or empty
    // Means nothing while name is empty.
    Kind kind = Kind::Text;
};

Type read(const QString &type)
{
    // A name ("DOUBLE PRECISION" too), then a size, or a precision and a scale.
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*([A-Za-z]+(?:\s+PRECISION)?)\s*(?:\(\s*(\d{1,5})\s*(?:,\s*(\d{1,2})\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Keys have the form name gets below: capitals, with one space between words. A name added
    // here takes on the argument rules and the mappings of its Kind.
    static const QHash<QString, Kind> kinds { { QStringLiteral("VARCHAR"), Kind::Sized },
        { QStringLiteral("CHAR"), Kind::Sized }, { QStringLiteral("TEXT"), Kind::Text },
        { QStringLiteral("MEDIUMTEXT"), Kind::Text }, { QStringLiteral("LONGTEXT"), Kind::Text },
        { QStringLiteral("TINYINT"), Kind::Whole }, { QStringLiteral("SMALLINT"), Kind::Whole },
        { QStringLiteral("INT"), Kind::Whole }, { QStringLiteral("INTEGER"), Kind::Whole },
        { QStringLiteral("BIGINT"), Kind::Whole }, { QStringLiteral("NUMERIC"), Kind::Decimal },
        { QStringLiteral("DECIMAL"), Kind::Decimal }, { QStringLiteral("REAL"), Kind::Real },
        { QStringLiteral("FLOAT"), Kind::Real }, { QStringLiteral("DOUBLE"), Kind::Real },
        { QStringLiteral("DOUBLE PRECISION"), Kind::Real }, { QStringLiteral("DATE"), Kind::Time },
        { QStringLiteral("TIME"), Kind::Time }, { QStringLiteral("DATETIME"), Kind::Time },
        { QStringLiteral("TIMESTAMP"), Kind::Time }, { QStringLiteral("BOOLEAN"), Kind::Truth },
        { QStringLiteral("BOOL"), Kind::Truth } };

    const QRegularExpressionMatch match = form.match(type);
    if (!match.hasMatch())
        return Type();
    // The pattern lets any run of white space stand between the two words; simplified() makes it
    // one space, so "double   precision" finds its key.
    const QString name = match.captured(1).toUpper().simplified();
    const auto found = kinds.constFind(name);
    if (found == kinds.constEnd())
        return Type();
    // A group that took no part in the match gives an empty text, which from here on means that
    // the argument was not written.
    const QString length = match.captured(2);
    const QString scale = match.captured(3);
    const Kind kind = *found;
    // Only sizes and precisions take arguments (and MySQL's display widths of whole numbers).
    if ((!length.isEmpty() && kind != Kind::Sized && kind != Kind::Decimal && kind != Kind::Whole)
        || (!scale.isEmpty() && kind != Kind::Decimal))
        return Type();
    Type read;
    read.name = name;
    read.kind = kind;
    // The numbers are written anew, which drops spaces and leading zeros: "decimal( 010 , 2 )"
    // gives "(10,2)". The pattern's five and two digits at most keep toInt() from overflowing.
    if (!length.isEmpty())
        read.arguments = QLatin1Char('(') + QString::number(length.toInt())
            + (scale.isEmpty() ? QString() : QLatin1Char(',') + QString::number(scale.toInt()))
            + QLatin1Char(')');
    return read;
}

} // namespace

QString vxSqlColumnType(const QString &type)
{
    const Type t = read(type);
    return t.name.isEmpty() ? QString() : t.name + t.arguments;
}

QString vxSqlColumnType(const QString &type, vxSqlDialect dialect)
{
    const Type t = read(type);
    if (t.name.isEmpty())
        return QString();
    switch (dialect) {
    case vxSqlDialect::SQLite:
        return t.name + t.arguments;
    case vxSqlDialect::PostgreSql:
        // Dates are text in a project; texts of any length fit TEXT.
        switch (t.kind) {
        case Kind::Sized:
        case Kind::Text:
        case Kind::Time:
            return QStringLiteral("TEXT");
        // The arguments are dropped, as PostgreSQL's whole numbers take no display width:
        // "INT(11)" becomes INTEGER. It has no TINYINT either, so the next larger type stands in.
        case Kind::Whole:
            return t.name == QLatin1String("TINYINT") ? QStringLiteral("SMALLINT")
                : t.name == QLatin1String("INT")      ? QStringLiteral("INTEGER")
                                                      : t.name;
        case Kind::Real:
            return t.name == QLatin1String("REAL") ? t.name : QStringLiteral("DOUBLE PRECISION");
        case Kind::Truth:
            return QStringLiteral("BOOLEAN");
        case Kind::Decimal:
            return t.name + t.arguments;
        }
        break;
    case vxSqlDialect::MySql:
        // Texts come whole whatever size the type gives them: a sized column
        // would cut (CHAR also pad) what is longer, and TEXT ends at 64 KB.
        if (t.kind == Kind::Sized || t.kind == Kind::Text)
            return QStringLiteral("LONGTEXT");
        // Compared by name, because the other names of Kind::Real pass unchanged below.
        if (t.name == QLatin1String("DOUBLE PRECISION"))
            return QStringLiteral("DOUBLE");
        if (t.kind == Kind::Truth)
            return QStringLiteral("BOOLEAN");
        // Numbers and dates keep their arguments here, so "INT(11)" and "DECIMAL(10,2)" stay
        // whole.
        return t.name + t.arguments;
    }
    // Reached only by a value outside the enumerations, since each listed case returns.
    return QString();
}
