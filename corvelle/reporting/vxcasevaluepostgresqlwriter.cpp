// vxCaseValuePostgreSqlWriter: a case value for PostgreSQL.

#include "vxcasevaluepostgresqlwriter.h"

#include <limits>

#include <QRegularExpression>
#include <QSet>

#include "vxcasevaluetypes.h"
#include "vxsqlliteral.h"

namespace {

using Node = vxCaseValueNode;
using Kind = vxCaseValueNode::Kind;
using Type = vxCaseValueType;

// What PostgreSQL reads as true or false, where the others read 1 or 0.
bool isBoolean(const Node &node)
{
    switch (node.kind) {
    case Kind::Comparison:
    case Kind::Logical:
    case Kind::Not:
    case Kind::Like:
    case Kind::In:
    case Kind::Between:
    case Kind::IsNull:
    case Kind::Truth:
        return true;
    case Kind::Group:
        return isBoolean(node.child(0));
    default:
        return false;
    }
}

Type typeOf(const Node &node);

// A coalesce of a text and a number: PostgreSQL makes every value of it a text.
bool isTextCoalesce(const Node &node)
{
    if (node.kind != Kind::Call
        || (node.name != QLatin1String("coalesce") && node.name != QLatin1String("ifnull")))
        return false;
    bool texts = false;
    bool others = false;
    for (int k = 0; k < node.childCount(); ++k) {
        const Type type = typeOf(node.child(k));
        texts = texts || type == Type::Text;
        others = others || (type != Type::Text && type != Type::Null);
    }
    return texts && others;
}

// Whether child k of a case is one of its results (a THEN's or the ELSE's).
bool isResult(const Node &caseNode, int k)
{
    const int first = caseNode.subject ? 1 : 0;
    if (k < first)
        return false;
    if (caseNode.otherwise && k == caseNode.childCount() - 1)
        return true;
    return (k - first) % 2 == 1;
}

// A case with a result of text: PostgreSQL gives a case one type, so the
// writer makes every result a text (all of them, when texts and numbers).
bool isTextCase(const Node &node, bool mixed)
{
    if (node.kind != Kind::Case)
        return false;
    bool texts = false;
    bool others = false;
    for (int k = 0; k < node.childCount(); ++k) {
        if (!isResult(node, k))
            continue;
        const Type type = typeOf(node.child(k));
        texts = texts || type == Type::Text;
        others = others || (type != Type::Text && type != Type::Null);
    }
    return texts && (others || !mixed);
}

bool isChoice(const Node &node)
{
    return node.kind == Kind::Call
        && (node.name == QLatin1String("coalesce") || node.name == QLatin1String("ifnull"));
}

// The type PostgreSQL gives a value. A coalesce of a text, and a nullif of
// one, are texts there, whatever the reader could tell of them (a case of
// texts and numbers is "Other" to it).
Type typeOf(const Node &node)
{
    if (node.kind == Kind::Group || (node.kind == Kind::Call && node.name == QLatin1String("nullif")))
        return typeOf(node.child(0));
    if (isChoice(node)) {
        for (int k = 0; k < node.childCount(); ++k)
            if (typeOf(node.child(k)) == Type::Text)
                return Type::Text;
    }
    return isTextCoalesce(node) || isTextCase(node, false) ? Type::Text : node.type;
}

QString asTextCast(const QString &written)
{
    return QStringLiteral("CAST(") + written + QStringLiteral(" AS TEXT)");
}

// A text in quotes that holds a whole number, which PostgreSQL takes for
// that number where one must stand.
bool isWholeText(const Node &node)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    return node.kind == Kind::Text && whole.match(node.text).hasMatch();
}

bool isPast32Bits(qint64 number)
{
    return number > std::numeric_limits<qint32>::max() || number < std::numeric_limits<qint32>::min();
}

// A whole number PostgreSQL keeps in 64 bits: a cast to one, arithmetic or
// a negation the writer widened, a number written past 32 bits.
bool isWide(const Node &node)
{
    switch (node.kind) {
    case Kind::Cast:
        return node.type == Type::Whole;
    case Kind::Arithmetic:
        return node.type == Type::Whole && (node.name != QLatin1String("%") || isWide(node.child(0)));
    case Kind::Group:
        return isWide(node.child(0));
    case Kind::Sign:
        // A number written after a sign is one number with it there:
        // -2147483648 is a 32-bit one.
        if (node.whole)
            return isPast32Bits(node.number);
        return (node.name == QLatin1String("-") && node.type == Type::Whole) || isWide(node.child(0));
    case Kind::Number:
        return node.whole && isPast32Bits(node.number);
    default:
        return false;
    }
}

// A value PostgreSQL computes as a whole number: one, a condition's 1 or
// 0, a sign or arithmetic over whole numbers in quotes (written as bigints),
// or a choice of them (a coalesce, a case).
bool isWholeValue(const Node &node)
{
    if (node.type == Type::Whole || node.type == Type::Truth || node.type == Type::Null)
        return true;
    if (node.type != Type::Other)
        return false;
    if (node.kind == Kind::Sign || node.kind == Kind::Arithmetic) {
        for (int k = 0; k < node.childCount(); ++k)
            if (!isWholeText(node.child(k)) && !isWholeValue(node.child(k)))
                return false;
        return true;
    }
    const bool choice = node.kind == Kind::Call
        && (node.name == QLatin1String("coalesce") || node.name == QLatin1String("ifnull"));
    if (!choice && node.kind != Kind::Case && node.kind != Kind::Group)
        return false;
    for (int k = 0; k < node.childCount(); ++k)
        if ((choice || node.kind == Kind::Group || isResult(node, k)) && !isWholeValue(node.child(k)))
            return false;
    return true;
}

QString asBigint(const QString &written)
{
    return QStringLiteral("CAST(") + written + QStringLiteral(" AS BIGINT)");
}

// PostgreSQL reads "%-", "!=-" and the like as one operator: a sign after
// an operator stands apart from it.
QString apart(const Node &operand, const QString &written)
{
    const bool sign = written.startsWith(QLatin1Char('-')) || written.startsWith(QLatin1Char('+'));
    return sign && operand.lead.isEmpty() ? QLatin1Char(' ') + written : written;
}

// A value PostgreSQL computes as a number whatever the reader could tell of
// its type (arithmetic over a number in quotes is "Other" to it): a sign,
// arithmetic, abs, a condition's 1 or 0, or a choice of such values (a
// coalesce, a case, a nullif's first, what stands in parentheses).
bool isNumberValue(const Node &node)
{
    if (vxCaseValueTypes::isNumeric(node) || isBoolean(node))
        return true;
    if (node.type != Type::Other)
        return false;
    if (node.kind == Kind::Call && node.name == QLatin1String("nullif"))
        return isNumberValue(node.child(0));
    bool any = false;
    for (int k = 0; k < node.childCount(); ++k) {
        if (!node.givesChild(k) || node.child(k).type == Type::Null)
            continue;
        if (!isNumberValue(node.child(k)))
            return false;
        any = true;
    }
    return any;
}

} // namespace

vxCaseValuePostgreSqlWriter::vxCaseValuePostgreSqlWriter()
    : vxCaseValueWriter(vxSqlDialect::PostgreSql)
{ }

QString vxCaseValuePostgreSqlWriter::at(const Node &node, Place place)
{
    if (isBoolean(node)) {
        if (place == Place::Condition)
            return written(node);
        // A condition's value, as a value or compared: PostgreSQL's is true
        // or false, 1 or 0 elsewhere. A condition in parentheses stays one
        // inside them.
        setPlace(Place::Condition);
        return QStringLiteral("CAST((") + written(node) + QStringLiteral(") AS INTEGER)");
    }
    const QString text = written(node);
    // What stands in parentheses is tested inside them; a sign, arithmetic,
    // abs and a choice of them are numbers whatever they read.
    const bool number = isNumberValue(node);
    if (place != Place::Condition || node.kind == Kind::Group || node.type == Type::Null
        || (node.type == Type::Other && !number))
        return text;
    // A value where a condition is tested: true unless 0, as the others read it.
    if (node.type == Type::Text)
        return refuse(QStringLiteral("a text where a condition must stand, which PostgreSQL does not read as "
                                     "one (compare it)"));
    return operand(node, text) + QStringLiteral(" <> 0");
}

QString vxCaseValuePostgreSqlWriter::sign(const Node &node)
{
    const Node &child = node.child(0);
    // SQLite negates whole numbers in 64 bits, PostgreSQL an integer column
    // in 32 (and stops at -2147483648).
    if (node.name == QLatin1String("-") && child.type != Type::Null && isWholeValue(child) && !node.whole
        && !isWide(child))
        return asTyped(node, [](int, const QString &written) { return asBigint(written); });
    if (typeOf(child) != Type::Text)
        return asTyped(node);
    if (!isWholeText(child))
        return refuse(
            QStringLiteral("a sign before a text, which PostgreSQL does not take (cast it to integer "
                           "or to real first)"));
    return asTyped(node, [](int, const QString &written) { return asBigint(written); });
}

// substr takes 32-bit numbers only: past 32 bits a position is past the
// end, a length the whole rest. A fraction cut to its whole part, not rounded.
QString vxCaseValuePostgreSqlWriter::clamped(const Node &arg, const QString &written, int least)
{
    if (typeOf(arg) == Type::Text)
        return refuse(
            QStringLiteral("a substr position or length that PostgreSQL takes for a text (cast it to "
                           "integer)"));
    const QString value
        = arg.type == Type::Fraction ? called(QStringLiteral("TRUNC"), { written }) : operand(arg, written);
    const QString bound = QString::number(least);
    return QStringLiteral("CAST(CASE WHEN ") + value + QStringLiteral(" < ") + bound
        + QStringLiteral(" THEN ") + bound + QStringLiteral(" WHEN ") + value
        + QStringLiteral(" > 2147483647 THEN 2147483647 ELSE ") + value + QStringLiteral(" END AS INTEGER)");
}

QString vxCaseValuePostgreSqlWriter::plainText(const Node &node, const QString &written)
{
    if (typeOf(node) == Type::Text)
        return written;
    // PostgreSQL writes a negative zero "-0", which SQLite's value, 0 in a
    // report, is not.
    if (node.type == Type::Fraction)
        return asTextCast(operand(node, written) + QStringLiteral(" + 0"));
    return asTextCast(written);
}

// PostgreSQL writes a double by the fewest digits that tell it, with an
// exponent where a report writes one: its text is the report's, but for
// "-0".
QString vxCaseValuePostgreSqlWriter::shownText(const Node &node, const QString &written)
{
    return plainText(node, written);
}

// A double's 15 significant digits are what PostgreSQL keeps of it as a
// numeric. SQLite writes them with an exponent where they start below 10^-4
// or from 10^15 on (1.0e-05, 2.0e+16), as to_char writes them there less
// its zeros.
QString vxCaseValuePostgreSqlWriter::fractionText(const Node &, const QString &written)
{
    const QString digits = QStringLiteral("CAST(") + written + QStringLiteral(" AS NUMERIC)");
    const QString plain = called(QStringLiteral("regexp_replace"),
        { asTextCast(digits), QStringLiteral("'^(-?[0-9]+)$'"),
            vxSqlLiteral(QStringLiteral("\\1.0"), _dialect) });
    const QString exponent = called(QStringLiteral("regexp_replace"),
        { called(QStringLiteral("regexp_replace"),
              { called(QStringLiteral("btrim"),
                    { called(QStringLiteral("to_char"),
                        { QStringLiteral("CAST(") + written + QStringLiteral(" AS DOUBLE PRECISION)"),
                            QStringLiteral("'9.99999999999999EEEE'") }) }),
                  QStringLiteral("'0+e'"), QStringLiteral("'e'") }),
            QStringLiteral("'[.]e'"), QStringLiteral("'.0e'") });
    return QStringLiteral("CASE WHEN abs(") + digits + QStringLiteral(") >= 0.0001 AND abs(") + digits
        + QStringLiteral(") < 1e15 OR ") + digits + QStringLiteral(" = 0 THEN ") + plain
        + QStringLiteral(" ELSE ") + exponent + QStringLiteral(" END");
}

QString vxCaseValuePostgreSqlWriter::caseValue(const Node &node, const Rewrite &result)
{
    const bool texts = isTextCase(node, true);
    // A number in quotes compared with numbers, as far as it goes (as in a
    // comparison).
    bool numbers = false;
    for (int k = 0; k < node.childCount(); ++k)
        numbers = numbers || (isCompared(node, k) && isNumber(node.child(k).type));
    // NULL equals nothing, and PostgreSQL takes a NULL it tests for a text
    // (which it does not compare with a number): a case of NULL tests NULL.
    const bool nothing = node.subject && node.child(0).type == Type::Null;
    return asTyped(node, [this, &node, &result, texts, nothing, numbers](int k, const QString &written) {
        if (nothing && isCompared(node, k))
            return k == 0 ? QString() : QStringLiteral("NULL");
        if (numbers && isCompared(node, k) && node.child(k).kind == Kind::Text)
            return QStringLiteral("CAST(") + written + QStringLiteral(" AS NUMERIC)");
        if (!isResult(node, k))
            return written;
        if (result)
            return result(k, written);
        // SQLite gives a number as such: as the text of the number, not its print.
        return texts ? plainText(node.child(k), written) : written;
    });
}

// A fraction is a double, as SQLite computes it: PostgreSQL reads 2.5 as a
// numeric, which divides to 20 places and prints its zeros (2.50).
QString vxCaseValuePostgreSqlWriter::number(const Node &node)
{
    const QString typed = asTyped(node);
    return node.type == Type::Fraction
        ? QStringLiteral("CAST(") + typed + QStringLiteral(" AS DOUBLE PRECISION)")
        : typed;
}

// PostgreSQL joins no two numbers.
QString vxCaseValuePostgreSqlWriter::concat(const Node &node)
{
    QStringList parts;
    for (int k = 0; k < node.childCount(); ++k) {
        const QString part = write(node.child(k), Place::Operand);
        parts << textOf(node.child(k), part);
    }
    return parts.join(QStringLiteral(" || "));
}

QString vxCaseValuePostgreSqlWriter::arithmetic(const Node &node)
{
    for (int k = 0; k < node.childCount(); ++k) {
        const Node &operand = node.child(k);
        if (typeOf(operand) == Type::Text && !isWholeText(operand))
            return refuse(QStringLiteral("arithmetic over a text, which PostgreSQL does not do (cast it to "
                                         "integer or to real first)"));
    }
    // PostgreSQL stops the statement on a division by zero; the others give
    // NULL. A number written in the value other than 0 needs no guard.
    const bool divides = node.name == QLatin1String("/") || node.name == QLatin1String("%");
    const Node *divisor = &node.child(1);
    while (divisor->kind == Kind::Sign)
        divisor = &divisor->child(0);
    const bool guarded
        = divides && !(divisor->kind == Kind::Number && divisor->tokens.first().text.toDouble() != 0);
    // SQLite computes whole numbers in 64 bits, PostgreSQL those of 32-bit
    // ones in 32 (and stops past them: -2147483648 / -1 too); a remainder
    // is no larger than they are.
    const bool widened = node.name != QLatin1String("%") && isWholeValue(node.child(0))
        && isWholeValue(node.child(1)) && !isWide(node.child(0));
    return asTyped(node, [&node, guarded, widened](int k, const QString &written) {
        const Node &operand = node.child(k);
        if (operand.kind == Kind::Text || (k == 0 && widened)) {
            // a divisor of 0 in quotes gives NULL too
            const QString whole = asBigint(written);
            return k == 1 && guarded ? called(QStringLiteral("NULLIF"), { whole, QStringLiteral("0") })
                                     : whole;
        }
        if (k == 1 && guarded)
            return called(QStringLiteral("NULLIF"), { written, QStringLiteral("0") });
        return k == 1 ? apart(operand, written) : written;
    });
}

// Texts ordered as stored, by their characters' codes, as SQLite orders
// them: PostgreSQL orders them by the database's collation, which may be a
// language's.
QString vxCaseValuePostgreSqlWriter::comparison(const Node &node)
{
    static const QSet<QString> orderings { QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
        QStringLiteral(">="), QStringLiteral("between") };
    // Texts ordered against texts: a number beside a text in quotes (which
    // the reader let only a column of numbers have) orders as a number.
    bool texts = false;
    bool numbers = false;
    for (int k = 0; k < node.childCount(); ++k) {
        texts = texts || typeOf(node.child(k)) == Type::Text;
        numbers = numbers || isNumber(node.child(k).type) || node.child(k).type == Type::Truth;
    }
    const bool ordering = node.kind != Kind::In && orderings.contains(node.name) && texts && !numbers;
    // In parentheses: the bounds of a BETWEEN take no COLLATE of their own.
    return asTyped(node, [this, &node, ordering, numbers](int k, const QString &written) {
        const Node &operand = node.child(k);
        if (ordering && typeOf(operand) == Type::Text)
            return QLatin1Char('(') + collated(operand, written) + QLatin1Char(')');
        // A number in quotes beside numbers, as far as it goes: PostgreSQL
        // reads it as a value of the column's type, which may be smaller.
        if (numbers && operand.kind == Kind::Text)
            return QStringLiteral("CAST(") + written + QStringLiteral(" AS NUMERIC)");
        return k == 1 && node.kind == Kind::Comparison ? apart(operand, written) : written;
    });
}

// A LIKE ignores the letter case of ASCII letters only and takes no escape
// character unless told (ESCAPE), as SQLite reads it; PostgreSQL heeds case
// and escapes with a backslash, and its ILIKE ignores the case of the
// letters the collation knows: the C one knows ASCII only.
QString vxCaseValuePostgreSqlWriter::like(const Node &node)
{
    const bool escapes = node.childCount() > 2;
    const bool ascii = isAscii(node.child(0)) && isAscii(node.child(1));
    return asTyped(
        node,
        [this, &node, escapes, ascii](int k, const QString &written) {
            if (k > 1)
                return written;
            const Node &side = node.child(k);
            QString text = textOf(side, written);
            if (k == 0)
                return text;
            if (!ascii)
                text = QLatin1Char('(') + collated(side, text) + QLatin1Char(')');
            return escapes ? text : text + QStringLiteral(" ESCAPE ''");
        },
        [](int, const QString &typed) {
            return typed.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ILIKE")
                                                                                  : typed;
        });
}

QString vxCaseValuePostgreSqlWriter::collated(const Node &node, const QString &text) const
{
    // text is a cast of a value that is no text, one operand already
    const QString one = typeOf(node) == Type::Text ? operand(node, text) : text;
    return one + QStringLiteral(" COLLATE \"C\"");
}

// SQLite takes the whole number a text starts with, after blanks (0 when
// it starts with none), held to 64 bits; PostgreSQL would read the whole text
// as a number ('1e3' as 1000) or stop. Its LEAST and GREATEST pass over a
// NULL, which stays NULL here.
QString vxCaseValuePostgreSqlWriter::wholeOfText(const QString &written) const
{
    const QString digits = called(QStringLiteral("regexp_replace"),
        { written, vxSqlLiteral(QStringLiteral("^[ \\t\\n\\v\\f\\r]*([-+]?)([0-9]*).*$"), _dialect),
            vxSqlLiteral(QStringLiteral("\\10\\2"), _dialect) });
    return QStringLiteral("CASE WHEN (") + written
        + QStringLiteral(") IS NOT NULL THEN CAST(GREATEST(LEAST(CAST(") + digits
        + QStringLiteral(" AS NUMERIC), 9223372036854775807), -9223372036854775808) AS BIGINT) END");
}

// SQLite takes the number in digits a text starts with, after blanks (0
// when it starts with none); PostgreSQL would read hexadecimal and
// "Infinity" too, and stop on the rest.
QString vxCaseValuePostgreSqlWriter::fractionOfText(const QString &written) const
{
    const QString number = called(QStringLiteral("regexp_replace"),
        { written,
            vxSqlLiteral(QStringLiteral(
                             "^[ \\t\\n\\v\\f\\r]*([-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?)?.*$"),
                _dialect),
            vxSqlLiteral(QStringLiteral("\\1"), _dialect) });
    return QStringLiteral("CASE WHEN (") + written
        + QStringLiteral(") IS NOT NULL THEN CAST(COALESCE(NULLIF(") + number
        + QStringLiteral(", ''), '0') AS DOUBLE PRECISION) END");
}

QString vxCaseValuePostgreSqlWriter::asText(const Node &call, int k)
{
    return textOf(call.child(k), arg(call, k));
}

bool vxCaseValuePostgreSqlWriter::anyNumberArg(const Node &call, int count) const
{
    // a choice of texts and numbers too: its numbers are made texts as
    // SQLite makes them
    for (int k = 0; k < count; ++k)
        if (typeOf(call.child(k)) != Type::Text || call.child(k).type == Type::Other)
            return true;
    return false;
}

QString vxCaseValuePostgreSqlWriter::call(const Node &node)
{
    const QString &f = node.name;
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    const int count = node.childCount();
    if (is({ "substr", "substring" }))
        return substr(node, asText(node, 0), anyNumberArg(node, 1));
    if (is({ "left", "right" })) {
        // The length is a whole number written in the value; past 32 bits,
        // which PostgreSQL does not take, it is past any text: the whole.
        qint64 length = 0;
        if (wholeLiteral(node.child(1), &length) && length > std::numeric_limits<qint32>::max())
            return called(f, { asText(node, 0), QStringLiteral("2147483647") });
        return anyNumberArg(node, 1) ? called(f, { asText(node, 0), arg(node, 1) }) : asTyped(node);
    }
    if (is({ "upper", "lower" }) && !isAscii(node.child(0)))
        return called(f, { collated(node.child(0), asText(node, 0)) });
    if (is({ "upper", "lower", "length", "char_length", "character_length" }))
        return anyNumberArg(node, 1) ? called(f, { asText(node, 0) }) : asTyped(node);
    if (is({ "trim", "ltrim", "rtrim" })) {
        QStringList list { asText(node, 0) };
        if (count > 1)
            list << asText(node, 1);
        if (count > 1 && f == QLatin1String("trim"))
            return called(QStringLiteral("btrim"), list);
        return anyNumberArg(node, count) ? called(f, list) : asTyped(node);
    }
    if (f == QLatin1String("replace"))
        return anyNumberArg(node, 1) ? called(f, { asText(node, 0), arg(node, 1), arg(node, 2) })
                                     : asTyped(node);
    if (f == QLatin1String("instr"))
        return called(QStringLiteral("strpos"), { asText(node, 0), asText(node, 1) });
    // abs(NULL) has no one type there.
    if (f == QLatin1String("abs") && node.child(0).type == Type::Null)
        return QStringLiteral("NULL");
    // SQLite reads a number from the start of a text, PostgreSQL none.
    if ((f == QLatin1String("abs") || f == QLatin1String("round")) && typeOf(node.child(0)) == Type::Text)
        return refuse(
            QStringLiteral("\"%1\" of a text, which PostgreSQL does not take (cast it to integer or "
                           "to real first)")
                .arg(f));
    // In 64 bits, as a negation: abs(-2147483648) is past 32.
    if (f == QLatin1String("abs") && node.child(0).type != Type::Null && isWholeValue(node.child(0))
        && !isWide(node.child(0)))
        return called(f, { asBigint(arg(node, 0)) });
    // concat makes each value the text SQLite makes of it (a fraction's
    // print).
    if (f == QLatin1String("concat")) {
        QStringList list;
        for (int k = 0; k < count; ++k)
            list << textOf(node.child(k), arg(node, k));
        return called(f, list);
    }
    if (is({ "coalesce", "ifnull" })) {
        // One type for all of them: a text beside a number makes every one a
        // text, a number's the text of the number that SQLite gives.
        const bool mixed = isTextCoalesce(node);
        QStringList list;
        for (int k = 0; k < count; ++k)
            list << (mixed && node.child(k).type != Type::Null ? plainText(node.child(k), arg(node, k))
                                                               : arg(node, k));
        return mixed || f == QLatin1String("ifnull") ? called(QStringLiteral("coalesce"), list)
                                                     : asTyped(node);
    }
    // A nullif gives its first value, of that value's type: PostgreSQL gives
    // it the type both share, a double of a whole number beside a fraction,
    // which keeps no digit past 2^53. Compared as the numbers they are
    // written as (a double as the digits that tell it, not the 15 a numeric
    // keeps of it).
    if (f == QLatin1String("nullif") && isWholeValue(node.child(0))
        && !isWholeValue(node.child(1)) && isNumberValue(node.child(1)))
        return QStringLiteral("CAST(NULLIF(CAST(") + arg(node, 0) + QStringLiteral(" AS NUMERIC), CAST(")
            + asTextCast(arg(node, 1)) + QStringLiteral(" AS NUMERIC)) AS BIGINT)");
    if (f == QLatin1String("round")) {
        qint64 places = 0;
        if (count > 1)
            wholeLiteral(node.child(1), &places);
        const Type of = node.child(0).type;
        const QString value = arg(node, 0);
        const QString real = QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE PRECISION)");
        // As every back-end rounds (tenthsOf tells how). The values are
        // written a few times, so only short ones.
        if (places < 0) {
            const QString scale = doubleOf(QStringLiteral("1e") + QString::number(-places));
            const QString divided
                = QLatin1Char('(') + real + QStringLiteral(" / ") + scale + QLatin1Char(')');
            if (divided.size() <= kShortRounded)
                return QLatin1Char('(') + roundedToNone(divided) + QStringLiteral(" * ") + scale
                    + QLatin1Char(')');
        } else if (places == 0 && of != Type::Whole && value.size() <= kShortRounded) {
            return roundedToNone(real);
        } else if (places > 0 && of == Type::Fraction && value.size() <= kShortRounded) {
            return QStringLiteral("CASE WHEN abs(") + value + QStringLiteral(") < 1e")
                + QString::number(15 - places) + QStringLiteral(" THEN CAST(round(CAST(") + value
                + QStringLiteral(" AS NUMERIC) * 1e") + QString::number(places)
                + QStringLiteral(") AS DOUBLE PRECISION)")
                + tenthsOf(int(places), QStringLiteral("CAST(1e%1 AS DOUBLE PRECISION)"))
                + QStringLiteral(" ELSE ") + real + QStringLiteral(" END");
        }
        // A longer one in numerics, halves away from zero: PostgreSQL rounds
        // a double half to even and has no places of one. A double as every
        // digit that tells it from its neighbours (a double made a numeric
        // keeps 15), a double again after.
        QStringList list { QStringLiteral("CAST(") + (of != Type::Whole ? asTextCast(value) : value)
            + QStringLiteral(" AS NUMERIC)") };
        if (count > 1)
            list << arg(node, 1);
        return QStringLiteral("CAST(") + called(QStringLiteral("round"), list)
            + QStringLiteral(" AS DOUBLE PRECISION)");
    }
    return asTyped(node);
}

QString vxCaseValuePostgreSqlWriter::doubleOf(const QString &literal)
{
    return QStringLiteral("CAST(") + literal + QStringLiteral(" AS DOUBLE PRECISION)");
}

// real, a double, rounded to no places as SQLite rounds it: a half added in
// doubles (0.49999999999999994 to 1) and the fraction cut off, 0 never
// negative; from 2^52 on a double has no fraction and keeps its value (a
// half added to an odd one would round it to the even one above).
QString vxCaseValuePostgreSqlWriter::roundedToNone(const QString &real)
{
    return QStringLiteral("CASE WHEN abs(") + real + QStringLiteral(") > 4503599627370496 THEN ") + real
        + QStringLiteral(" ELSE TRUNC(") + real + QStringLiteral(" + CASE WHEN ") + real
        + QStringLiteral(" < 0 THEN -0.5 ELSE 0.5 END) + 0 END");
}

QString vxCaseValuePostgreSqlWriter::cast(const Node &node)
{
    const QString value = arg(node, 0);
    const Type from = node.child(0).type;
    switch (node.type) {
    case Type::Whole:
        // The fraction cut off: PostgreSQL rounds it.
        if (from == Type::Whole)
            return QStringLiteral("CAST(") + value + QStringLiteral(" AS BIGINT)");
        if (isNumber(from))
            return QStringLiteral("CAST(TRUNC(") + value + QStringLiteral(") AS BIGINT)");
        if (typeOf(node.child(0)) == Type::Text)
            return wholeOfText(value);
        return QStringLiteral("CAST(TRUNC(CAST(") + value + QStringLiteral(" AS NUMERIC)) AS BIGINT)");
    case Type::Fraction:
        if (typeOf(node.child(0)) == Type::Text)
            return fractionOfText(value);
        return QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE PRECISION)");
    default:
        break;
    }
    // PostgreSQL's char has one character when it has no size.
    const bool text = typeOf(node.child(0)) == Type::Text;
    if (node.typeSize == 0)
        return text ? asTextCast(value) : textOf(node.child(0), value);
    return QStringLiteral("CAST(") + (text ? value : textOf(node.child(0), value))
        + QStringLiteral(" AS VARCHAR(%1))").arg(node.typeSize);
}
