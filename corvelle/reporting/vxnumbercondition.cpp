// vxNumberCondition: a filter's conditions on a field of numbers.

#include "vxnumbercondition.h"

#include <QStringList>

#include "vxcasevaluelexer.h"
#include "vxcasevaluetypes.h"
#include "vxsqlliteral.h"

namespace vxNumberCondition {

namespace {

using Type = vxCaseValueType;

// The values a condition compares with, as typed: an "in the set"'s items
// without the empty ones.
QStringList values(const crCondition &c)
{
    // A "like" condition (5) and unknown types give no values, so nonNumber() has nothing to
    // object to in them.
    switch (c._Type) {
    case 0:
        return { c._EqualTo };
    case 1:
        return { c._LessThan };
    case 2:
        return { c._GreaterThan };
    case 3:
        return c._InSet.split(QLatin1Char(','), Qt::SkipEmptyParts);
    case 4:
        return { c._BetweenX, c._BetweenY };
    default:
        return {};
    }
}

// The value must first read as a number of the type and then be writable in the dialect. On false,
// sql is not to be used.
bool number(const QString &value, Type type, vxReportSql::Dialect dialect, QString *sql)
{
    QString literal;
    return vxCaseValueTypes::numberInQuotes(value, type, &literal)
        && vxReportSql::caseColumnValue(literal, dialect, vxReportSql::CaseValueUse(), sql);
}

} // namespace

Type fieldType(const crField &field)
{
    Type type = Type::Other;
    // A column the lexer knows by its lower-cased "alias.name" decides first; the field's stored
    // type is used only when that gives nothing or Other.
    if (!field._TableAlias.isEmpty()
        && vxCaseValueLexer::columnType((field._TableAlias + QLatin1Char('.') + field._Name).toLower(), &type)
        && type != Type::Other)
        return type;
    // PostgreSQL's type names serve here only to tell fractions from whole numbers. NUMERIC and
    // DECIMAL are matched by their start because a precision may follow, as in "NUMERIC(10,2)".
    const QString mapped = vxReportSql::columnType(field._Type, vxReportSql::Dialect::PostgreSql);
    if (mapped == QLatin1String("REAL") || mapped == QLatin1String("DOUBLE PRECISION")
        || mapped.startsWith(QLatin1String("NUMERIC")) || mapped.startsWith(QLatin1String("DECIMAL")))
        return Type::Fraction;
    return vxReportSql::isNumberType(field._Type) ? Type::Whole : Type::Text;
}

// Finds the first value that text() would write as NULL, judged for SQLite. Without one, *value is
// left untouched.
bool nonNumber(const crFilter &filter, Type type, QString *value)
{
    for (const crCondition &c : filter) {
        for (const QString &each : values(c)) {
            QString sql;
            if (!number(each, type, vxReportSql::Dialect::SQLite, &sql)) {
                *value = each;
                return true;
            }
        }
    }
    return false;
}

// Joins the conditions inside one pair of brackets with none between them, so SQL binds AND before
// OR. The first condition's _Ored is not read.
QString text(const QString &column, const crFilter &filter, Type type, vxReportSql::Dialect dialect)
{
    if (filter.empty())
        return QString();
    const auto bare = [type, dialect](const QString &value) {
        QString sql;
        // NULL keeps the SQL well formed. Comparing with it by = or <, negated or not, is true for
        // no row, while an IN list still finds its other items.
        return number(value, type, dialect, &sql) ? sql : QStringLiteral("NULL");
    };
    const auto written = [&bare](const QString &value) { return bare(value) + QLatin1Char(' '); };
    QString text;
    bool first = true;
    for (const crCondition &c : filter) {
        if (first)
            text += QStringLiteral(" (");
        else
            text += c._Ored != 0 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        first = false;
        const bool negate = c._Not != 0;
        switch (c._Type) {
        case 0:
            text += column + (negate ? QStringLiteral(" != ") : QStringLiteral(" = ")) + written(c._EqualTo);
            break;
        case 1:
            // Negation uses the opposite operator: not less than 5 is written as ">= 5".
            text += column + (negate ? QStringLiteral(" >= ") : QStringLiteral(" < ")) + written(c._LessThan);
            break;
        case 2:
            text += column + (negate ? QStringLiteral(" <= ") : QStringLiteral(" > ")) + written(c._GreaterThan);
            break;
        case 3: {
            QStringList items;
            for (const QString &item : values(c))
                items << bare(item);
            // As SQLite reads "IN ()": no value is in it, not even NULL.
            if (items.isEmpty())
                text += negate ? QStringLiteral(" 1=1 ") : QStringLiteral(" 1=0 ");
            else
                text += column + (negate ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                    + items.join(QLatin1Char(',')) + QStringLiteral(") ");
            break;
        }
        case 4:
            text += column + (negate ? QStringLiteral(" NOT between ") : QStringLiteral(" between "))
                + written(c._BetweenX) + QStringLiteral("and ") + written(c._BetweenY);
            break;
        case 5:
            // The pattern is text, so it is written as a string literal and not checked as a
            // number.
            text += column + (negate ? QStringLiteral(" NOT like ") : QStringLiteral(" like "))
                + vxSqlLiteral(c._Like, dialect) + QLatin1Char(' ');
            break;
        default:
            // An unknown type is true for each row, even when negated, and keeps the AND and OR
            // around it complete.
            text += QStringLiteral(" 1=1 ");
            break;
        }
    }
    return text + QStringLiteral(") ");
}

} // namespace vxNumberCondition
