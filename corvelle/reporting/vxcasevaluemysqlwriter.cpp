// vxCaseValueMySqlWriter: a case value for MariaDB and MySQL.

#include "vxcasevaluemysqlwriter.h"

#include <limits>

#include <QRegularExpression>

#include "vxreportsql.h"
#include "vxsqlliteral.h"

namespace {

// Texts compared, searched and changed as SQLite compares, searches and
// changes them.
using vxReportSql::mySql::asciiCase;
using vxReportSql::mySql::bytes;
using vxReportSql::mySql::characters;

// Texts compared with texts: a number beside a text in quotes (which the
// reader let only a column of numbers have) compares as a number.
bool comparesTexts(const QList<const vxCaseValueNode *> &values)
{
    bool text = false;
    for (const vxCaseValueNode *value : values) {
        const vxCaseValueType type = value->type;
        if (type == vxCaseValueType::Whole || type == vxCaseValueType::Fraction
            || type == vxCaseValueType::Truth)
            return false;
        text = text || type == vxCaseValueType::Text;
    }
    return text;
}

// A value that may be of type: one, or a value it may give (a coalesce's
// arguments, a case's results, what stands in parentheses or after a plus,
// which changes nothing) when its own type is not known here.
bool mayBe(const vxCaseValueNode &node, vxCaseValueType type)
{
    using Kind = vxCaseValueNode::Kind;
    if (node.type == type)
        return true;
    if (node.type != vxCaseValueType::Other)
        return false;
    const bool plus = node.kind == Kind::Sign && node.name == QLatin1String("+");
    for (int k = 0; k < node.childCount(); ++k) {
        if ((plus || node.givesChild(k)) && mayBe(node.child(k), type))
            return true;
    }
    return false;
}

bool mayBeText(const vxCaseValueNode &node)
{
    return mayBe(node, vxCaseValueType::Text);
}

// A whole number in quotes that fits in 64 bits: SQLite computes with it as
// that number.
bool isWholeText(const vxCaseValueNode &node)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    bool fits = false;
    return node.kind == vxCaseValueNode::Kind::Text && whole.match(node.text).hasMatch()
        && (node.text.toLongLong(&fits), fits);
}

// A whole number as MariaDB computes it: one, one in quotes (cast), and a
// sign or parentheses of one.
bool isWholeHere(const vxCaseValueNode &node)
{
    using Kind = vxCaseValueNode::Kind;
    if (node.type == vxCaseValueType::Whole || isWholeText(node))
        return true;
    return (node.kind == Kind::Group || node.kind == Kind::Sign) && isWholeHere(node.child(0));
}

// A number in quotes computed as a whole number: MariaDB and MySQL compute
// with a text as a double.
QString asWhole(const QString &written)
{
    return QStringLiteral("CAST(") + written + QStringLiteral(" AS SIGNED)");
}

// A choice among values: a case, a coalesce, an ifnull, a nullif.
bool isChoice(const vxCaseValueNode &node)
{
    if (node.kind == vxCaseValueNode::Kind::Case)
        return true;
    return node.kind == vxCaseValueNode::Kind::Call
        && (node.name == QLatin1String("coalesce") || node.name == QLatin1String("ifnull")
            || node.name == QLatin1String("nullif"));
}

} // namespace

vxCaseValueMySqlWriter::vxCaseValueMySqlWriter()
    : vxCaseValueWriter(vxSqlDialect::MySql)
{ }

// MariaDB declares a choice of whole numbers narrower than its values can
// be: coalesce(NULL, CAST(1000000000000000000.5e0 AS SIGNED)) 18 characters,
// of CAST(-1e18 AS SIGNED) 6 (a 32-bit INT when cast again). A text made of
// it, and a table made of the statement, keep no more (100000000000000000),
// and a client reads a value past 32 bits in an INT as another. A cast to a
// decimal of no places declares the full width of a whole number, SIGNED
// after it a BIGINT.
QString vxCaseValueMySqlWriter::at(const Node &node, Place place)
{
    const QString text = vxCaseValueWriter::at(node, place);
    if (node.type != Type::Whole || !isChoice(node) || refused())
        return text;
    return QStringLiteral("CAST(CAST(") + text + QStringLiteral(" AS DECIMAL(20,0)) AS SIGNED)");
}

// A fraction is a double, as SQLite computes it: MySQL reads 2.5 as a
// decimal, which divides to 4 places more and prints its zeros (2.50).
QString vxCaseValueMySqlWriter::number(const Node &node)
{
    const QString typed = asTyped(node);
    return node.type == Type::Fraction ? typed + QStringLiteral("e0") : typed;
}

// A plus changes nothing, before a text too, there as on SQLite.
QString vxCaseValueMySqlWriter::sign(const Node &node)
{
    const Node &child = node.child(0);
    if (node.name == QLatin1String("+"))
        return asTyped(node);
    if (mayBeText(child) && !isWholeText(child))
        return refuse(QStringLiteral("a sign before a text, which MariaDB/MySQL computes through a double "
                                     "(cast it to integer or to real first)"));
    // MariaDB makes the negation of a negative whole number it computes
    // beforehand (not a number or a column as typed) a decimal, which a
    // report reads as a double: a product stays a whole number in 64 bits,
    // and stops past them as a sum does. The least one's negation, a
    // decimal, is SQLite's fraction.
    qint64 number = 0;
    const Node *inner = &child;
    while (inner->kind == Kind::Group)
        inner = &inner->child(0);
    const bool least = wholeLiteral(*inner, &number) && number == std::numeric_limits<qint64>::min();
    const bool whole = isWholeHere(child);
    if (!whole || least || child.kind == Kind::Number || child.kind == Kind::Column)
        return asTyped(node);
    const QString value = write(child, Place::Operand);
    return QLatin1Char('(') + (isWholeText(child) ? asWhole(value) : operand(child, value))
        + QStringLiteral(" * -1)");
}

// MySQL reads "||" as OR.
QString vxCaseValueMySqlWriter::concat(const Node &node)
{
    QStringList parts;
    for (int k = 0; k < node.childCount(); ++k)
        parts << textOf(node.child(k), write(node.child(k), Place::Operand));
    return called(QStringLiteral("CONCAT"), parts);
}

QString vxCaseValueMySqlWriter::arithmetic(const Node &node)
{
    if (node.name != QLatin1String("/")) {
        // SQLite reads the number a text holds, a whole one in 64 bits.
        for (int k = 0; k < node.childCount(); ++k)
            if (mayBeText(node.child(k)) && !isWholeText(node.child(k)))
                return refuse(QStringLiteral("arithmetic over a text, which MariaDB/MySQL computes through a "
                                             "double (cast it to integer or to real first)"));
        return asTyped(node, [&node](int k, const QString &written) {
            return isWholeText(node.child(k)) ? asWhole(written) : written;
        });
    }
    // SQLite and PostgreSQL divide whole numbers to a whole number, MySQL
    // to a fraction unless told DIV; what the operands hold must be known
    // to choose.
    const auto numberOrNull = [](Type type) { return isNumber(type) || type == Type::Null; };
    const Type dividend = node.child(0).type;
    const Type divisor = node.child(1).type;
    if (!numberOrNull(dividend) || !numberOrNull(divisor))
        return refuse(QStringLiteral(
            "\"/\" over a value that is not known to be a number: MariaDB/MySQL divides whole numbers to a "
            "fraction where the other back-ends do not (cast it to integer or to real first)"));
    if (dividend != Type::Whole || divisor != Type::Whole)
        return asTyped(node);
    // MariaDB declares a DIV no wider than its dividend, or narrower, and
    // an aggregate or a table made of a statement cuts the value to that
    // ("-3" of 7 DIV -2 to "-"); a cast to a decimal of no places declares
    // the full width of a whole number (one to SIGNED keeps the DIV's).
    const bool spaced = !node.tokens.first().lead.isEmpty() && !node.child(1).lead.isEmpty();
    const QString divided = asTyped(node, Rewrite(),
        [spaced](int, const QString &) { return spaced ? QStringLiteral("DIV") : QStringLiteral(" DIV "); });
    // A decimal is read as a double, which holds 53 bits: SIGNED after.
    return QStringLiteral("CAST(CAST(") + divided + QStringLiteral(" AS DECIMAL(20,0)) AS SIGNED)");
}

QString vxCaseValueMySqlWriter::comparison(const Node &node)
{
    QList<const Node *> values;
    for (int k = 0; k < node.childCount(); ++k)
        values << &node.child(k);
    if (!comparesTexts(values))
        return asTyped(node);
    return asTyped(node, [](int, const QString &written) { return bytes(written); });
}

QString vxCaseValueMySqlWriter::caseValue(const Node &node, const Rewrite &result)
{
    QList<const Node *> values;
    for (int k = 0; k < node.childCount(); ++k)
        if (isCompared(node, k))
            values << &node.child(k);
    const bool text = comparesTexts(values);
    return asTyped(node, [&node, &result, text](int k, const QString &written) {
        if (isCompared(node, k))
            return text ? bytes(written) : written;
        return result ? result(k, written) : written;
    });
}

// A LIKE ignores the letter case of ASCII letters only and takes no escape
// character unless told (ESCAPE), as SQLite reads it; MySQL ignores letter
// case and accents as the collation of its values does and escapes with a
// backslash. Both sides in lower case, their characters compared as stored.
QString vxCaseValueMySqlWriter::like(const Node &node)
{
    const bool escapes = node.childCount() > 2;
    if (escapes) {
        // A letter of the pattern may change its case, the escape character would not.
        const Node &escape = node.child(2);
        if (escape.kind != Kind::Text || escape.text.size() != 1 || escape.text.at(0).isLetter())
            return refuse(
                QStringLiteral("an ESCAPE other than one character in quotes that is no letter, which "
                               "MariaDB/MySQL would read otherwise"));
    }
    return asTyped(node, [this, &node, escapes](int k, const QString &written) {
        if (k > 1)
            return written;
        const QString text = textOf(node.child(k), written);
        const QString lowered
            = isAscii(node.child(k)) ? called(QStringLiteral("LOWER"), { text }) : asciiCase(text, false);
        if (k == 0 || escapes)
            return characters(lowered);
        return characters(lowered) + QStringLiteral(" ESCAPE ")
            + vxSqlLiteral(QString(vxReportSql::mySql::likeEscape()), _dialect);
    });
}

QString vxCaseValueMySqlWriter::call(const Node &node)
{
    const QString &f = node.name;
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    // An argument as the text SQLite makes of it, and whether MySQL would
    // make another of it (a fraction, a choice of one and a text too).
    const auto text = [this, &node](int k) { return textOf(node.child(k), arg(node, k)); };
    const bool fraction = node.childCount() > 0 && mayBe(node.child(0), Type::Fraction);
    if (is({ "substr", "substring" }))
        return substr(node, text(0), fraction);
    if (is({ "upper", "lower" }) && !isAscii(node.child(0)))
        return asciiCase(text(0), f == QLatin1String("upper"));
    // Characters, not bytes.
    if (f == QLatin1String("length"))
        return called(QStringLiteral("CHAR_LENGTH"), { text(0) });
    if (is({ "trim", "ltrim", "rtrim" }) && node.childCount() > 1)
        return refuse(
            QStringLiteral("\"%1\" with characters to remove, which MariaDB/MySQL does not have").arg(f));
    if (is({ "left", "right", "upper", "lower", "char_length", "character_length", "trim", "ltrim", "rtrim",
            "replace" })) {
        if (!fraction)
            return asTyped(node);
        QStringList list = args(node);
        list[0] = text(0);
        return called(f, list);
    }
    if (f == QLatin1String("round")) {
        qint64 places = 0;
        if (node.childCount() > 1)
            wholeLiteral(node.child(1), &places);
        const Type of = node.child(0).type;
        const QString value = arg(node, 0);
        const QString real = QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE)");
        // As every back-end rounds (tenthsOf tells how). The values are
        // written a few times, so only short ones.
        if (places < 0) {
            const QString scale = QStringLiteral("1e") + QString::number(-places);
            const QString divided
                = QLatin1Char('(') + real + QStringLiteral(" / ") + scale + QLatin1Char(')');
            if (divided.size() <= kShortRounded)
                return QLatin1Char('(') + roundedToNone(divided) + QStringLiteral(" * ") + scale
                    + QLatin1Char(')');
        } else if (places == 0 && of != Type::Whole && value.size() <= kShortRounded) {
            return roundedToNone(real);
        } else if (places > 0 && of == Type::Fraction && value.size() <= kShortRounded) {
            return QStringLiteral("CASE WHEN ABS(") + value + QStringLiteral(") < 1e")
                + QString::number(15 - places) + QStringLiteral(" THEN CAST(ROUND(")
                + fifteenDigits(node.child(0), value) + QStringLiteral(" * 1")
                + QString(int(places), QLatin1Char('0')) + QStringLiteral(", 0) AS DOUBLE)")
                + tenthsOf(int(places), QStringLiteral("1e%1")) + QStringLiteral(" ELSE ") + real
                + QStringLiteral(" END");
        }
        // Halves away from zero: MySQL rounds a double half to even. A
        // double after, as SQLite's round gives, a whole number's too.
        QStringList list { of == Type::Whole
                ? value
                : QStringLiteral("CAST(") + value + QStringLiteral(" AS DECIMAL(65,30))") };
        if (node.childCount() > 1)
            list << arg(node, 1);
        return QStringLiteral("CAST(") + called(QStringLiteral("ROUND"), list)
            + QStringLiteral(" AS DOUBLE)");
    }
    if (f == QLatin1String("nullif") && comparesTexts({ &node.child(0), &node.child(1) })) {
        const QString value = arg(node, 0);
        return QStringLiteral("CASE WHEN ") + bytes(value) + QStringLiteral(" = ") + bytes(arg(node, 1))
            + QStringLiteral(" THEN NULL ELSE ") + value + QStringLiteral(" END");
    }
    if (f == QLatin1String("instr"))
        return called(QStringLiteral("INSTR"), { characters(text(0)), characters(text(1)) });
    // SQLite's abs of a text is the fraction it holds, of a whole number a
    // whole number; MariaDB's of a value that may be either is a double.
    if (f == QLatin1String("abs") && mayBeText(node.child(0)) && mayBe(node.child(0), Type::Whole))
        return refuse(QStringLiteral("\"abs\" of a value that may be a text or a whole number, which "
                                     "MariaDB/MySQL computes through a double (cast it to integer or to real "
                                     "first)"));
    // NULL counts as an empty text (MySQL's concat gives NULL).
    if (f == QLatin1String("concat")) {
        QStringList list { QStringLiteral("''") };
        for (int k = 0; k < node.childCount(); ++k)
            list << text(k);
        return called(QStringLiteral("CONCAT_WS"), list);
    }
    return asTyped(node);
}

QString vxCaseValueMySqlWriter::cast(const Node &node)
{
    const QString value = arg(node, 0);
    switch (node.type) {
    case Type::Whole:
        // A value that may be a text and a fraction is neither way cast as
        // SQLite casts it.
        if (mayBeText(node.child(0)) && mayBe(node.child(0), Type::Fraction))
            return refuse(QStringLiteral("a cast to integer of a value that may be a text or a fraction, "
                                         "which MariaDB/MySQL reads otherwise (cast it to text or to "
                                         "real first)"));
        if (mayBeText(node.child(0)))
            // The whole number the text starts with, past 64 bits the nearest
            // that fits, as SQLite reads it: MySQL reads its fraction and
            // exponent too, through a double, and wraps one past 64 bits.
            return QStringLiteral("CAST(LEAST(GREATEST(CAST(REGEXP_SUBSTR(") + value
                + QStringLiteral(", '^[[:space:]]*[-+]?[0-9]+') AS DECIMAL(65,0)), -9223372036854775808), "
                                 "9223372036854775807) AS SIGNED)");
        // The fraction cut off: MySQL rounds it.
        return node.child(0).type == Type::Whole
            ? QStringLiteral("CAST(") + value + QStringLiteral(" AS SIGNED)")
            : QStringLiteral("CAST(TRUNCATE(") + value + QStringLiteral(", 0) AS SIGNED)");
    case Type::Fraction:
        return QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE)");
    default:
        break;
    }
    const QString size = node.typeSize == 0 ? QString() : QStringLiteral("(%1)").arg(node.typeSize);
    return QStringLiteral("CAST(") + textOf(node.child(0), value) + QStringLiteral(" AS CHAR") + size
        + QLatin1Char(')');
}

// A fraction cut to its whole part, as SQLite takes it: MySQL rounds it.
QString vxCaseValueMySqlWriter::clamped(const Node &arg, const QString &written, int least)
{
    if (arg.type != Type::Fraction)
        return vxCaseValueWriter::clamped(arg, written, least);
    return vxCaseValueWriter::clamped(
        arg, called(QStringLiteral("TRUNCATE"), { written, QStringLiteral("0") }), least);
}

// written, a double, as the decimal of its 15 significant digits, as
// SQLite writes it: MySQL makes a double a decimal of every digit it needs
// (0.30000000000000004). Their places from LOG10, which rounds up just below
// a power of ten (999999999999999 to 15), so one less there; LOG10 of 0 has
// no value: of 1 then.
QString vxCaseValueMySqlWriter::fifteenDigits(const Node &node, const QString &written)
{
    const QString magnitude = QStringLiteral("ABS(") + written + QStringLiteral(") + (")
        + operand(node, written) + QStringLiteral(" = 0)");
    const QString power = QStringLiteral("FLOOR(LOG10(") + magnitude + QStringLiteral("))");
    const QString exponent = power + QStringLiteral(" - (") + magnitude + QStringLiteral(" < POW(10, ")
        + power + QStringLiteral("))");
    return QStringLiteral("ROUND(CAST(") + written + QStringLiteral(" AS DECIMAL(65,30)), 14 - (") + exponent
        + QStringLiteral("))");
}

// real, a double, rounded to no places as SQLite rounds it: a half added in
// doubles (0.49999999999999994 to 1) and the fraction cut off; from 2^52 on
// a double has no fraction and keeps its value (a half added to an odd one
// would round it to the even one above).
QString vxCaseValueMySqlWriter::roundedToNone(const QString &real)
{
    return QStringLiteral("CAST(IF(ABS(") + real + QStringLiteral(") > 4503599627370496, ") + real
        + QStringLiteral(", TRUNCATE(") + real + QStringLiteral(" + IF(") + real
        + QStringLiteral(" < 0, -0.5e0, 0.5e0), 0)) AS DOUBLE)");
}

// A double's 15 significant digits (fifteenDigits) a double again: MariaDB
// prints a rounded decimal to its places, and every digit a double needs.
// Its text declared as long as a double's can be (34 characters:
// -0.0000000000000012345678901234568): MariaDB declares the text of a
// double 22 long, and an aggregate or a table made of the statement keeps
// no more of it. ".0" after a whole one by adding it to any and keeping
// what stands before a second point: MySQL's regular expressions take
// back-references in another form than MariaDB's. Below 10^-4 and from
// 10^15 on SQLite writes the digits with an exponent (exponentText).
QString vxCaseValueMySqlWriter::fractionText(const Node &node, const QString &written)
{
    const QString rounded
        = QStringLiteral("CAST(") + fifteenDigits(node, written) + QStringLiteral(" AS DOUBLE)");
    const QString plain = called(QStringLiteral("SUBSTRING_INDEX"),
        { called(QStringLiteral("CONCAT"),
              { QStringLiteral("CAST(") + rounded + QStringLiteral(" AS CHAR(40))"),
                  QStringLiteral("'.0'") }),
            QStringLiteral("'.'"), QStringLiteral("2") });
    // The bounds are those of the digits SQLite rounds the double to.
    const QString magnitude = QStringLiteral("ABS(") + written + QLatin1Char(')');
    return QStringLiteral("CASE WHEN ") + magnitude + QStringLiteral(" < 999999999999999.5e0 AND (")
        + magnitude + QStringLiteral(" >= 0.000099999999999999995e0 OR ") + operand(node, written)
        + QStringLiteral(" = 0) THEN ") + plain + QStringLiteral(" ELSE ") + exponentText(node, written)
        + QStringLiteral(" END");
}

// written, a double that is not 0, with SQLite's exponent: its 15
// significant digits, zeros after the first cut but one ("1.0e-19",
// "2.5e+16"), the power of ten signed and of two digits or more. The digits
// are those of the double times the power of ten that makes them a whole
// number of 15 (in two steps, so that neither overflows), rounded; the power
// from LOG10, one less where LOG10 rounded up just below a power of ten
// (9999999999999990 to 16, which would leave 14 digits and write 1.0e+16),
// and one more where the digits came out 16 long (a 9 rounded up).
QString vxCaseValueMySqlWriter::exponentText(const Node &node, const QString &written)
{
    const QString magnitude = QStringLiteral("ABS(") + written + QLatin1Char(')');
    const QString above = QStringLiteral("FLOOR(LOG10(") + magnitude + QStringLiteral("))");
    const QString power = QLatin1Char('(') + above + QStringLiteral(" - (") + magnitude
        + QStringLiteral(" < POW(10, ") + above + QStringLiteral(")))");
    const QString shift = QStringLiteral("(14 - ") + power + QLatin1Char(')');
    const QString half = QLatin1Char('(') + shift + QStringLiteral(" DIV 2)");
    const QString digits = QStringLiteral("CAST(CAST(ROUND(ABS(") + written + QStringLiteral(") * POW(10, ")
        + half + QStringLiteral(") * POW(10, ") + shift + QStringLiteral(" - ") + half
        + QStringLiteral(")) AS DECIMAL(17,0)) AS CHAR)");
    const QString mantissa = called(QStringLiteral("REGEXP_REPLACE"),
        { called(QStringLiteral("REGEXP_REPLACE"),
              { QStringLiteral("INSERT(") + digits + QStringLiteral(", 2, 0, '.')"), QStringLiteral("'0+$'"),
                  QStringLiteral("''") }),
            QStringLiteral("'[.]$'"), QStringLiteral("'.0'") });
    const QString exponent = QStringLiteral("CONCAT('e', ") + power + QStringLiteral(" + CHAR_LENGTH(")
        + digits + QStringLiteral(") - 15)");
    return called(QStringLiteral("CONCAT"),
        { QStringLiteral("IF(") + operand(node, written) + QStringLiteral(" < 0, '-', '')"), mantissa,
            signedExponent(exponent) });
}

// exponent, "e" and a power of ten as MariaDB writes one ("e5", "e-5"), as
// SQLite and a report write it: signed, of two digits or more ("e+05").
// No back-references (MySQL writes them otherwise); MariaDB replaces no
// empty match, so each replacement takes the "e" and its sign with it.
QString vxCaseValueMySqlWriter::signedExponent(const QString &exponent)
{
    QString text = called(QStringLiteral("REGEXP_REPLACE"),
        { exponent, QStringLiteral("'e(?=[0-9])'"), QStringLiteral("'e+'") });
    text = called(QStringLiteral("REGEXP_REPLACE"),
        { text, QStringLiteral("'e[+](?=[0-9]$)'"), QStringLiteral("'e+0'") });
    return called(QStringLiteral("REGEXP_REPLACE"),
        { text, QStringLiteral("'e-(?=[0-9]$)'"), QStringLiteral("'e-0'") });
}

// MariaDB makes a text of a number beside texts as it prints one: a whole
// number's is the report's, a double's is not.
QString vxCaseValueMySqlWriter::shownText(const Node &node, const QString &written)
{
    return shownFractions(node, written);
}

// A report shows a double by the fewest digits that tell it, with an
// exponent below 10^-4 and from 10^15 on (vxReportRows::text). MariaDB's
// text of a double has those digits, with its exponent only below 10^-15
// and from 10^15 on (there not where a fraction needs 17 digits:
// 1499999999999999.8), unsigned: the others become an exponent here.
QString vxCaseValueMySqlWriter::shownFraction(const Node &, const QString &written)
{
    const QString text = QStringLiteral("CAST(CAST(") + written + QStringLiteral(" AS DOUBLE) AS CHAR)");
    const QString sign = QStringLiteral("IF(") + text + QStringLiteral(" LIKE '-%', '-', '')");
    // A point after the first of the digits, none after a single one.
    const auto mantissa = [](const QString &digits) {
        return called(QStringLiteral("REGEXP_REPLACE"),
            { QStringLiteral("INSERT(") + digits + QStringLiteral(", 2, 0, '.')"), QStringLiteral("'[.]$'"),
                QStringLiteral("''") });
    };
    // "0.0000123" as "1.23e-05": the digits after the zeros, as many places
    // as the point and the zeros take.
    const QString small = called(QStringLiteral("CONCAT"),
        { sign,
            mantissa(called(QStringLiteral("REGEXP_REPLACE"),
                { text, QStringLiteral("'^-?0[.]0*'"), QStringLiteral("''") })),
            QStringLiteral("'e-'"),
            QStringLiteral("LPAD(CHAR_LENGTH(REGEXP_SUBSTR(") + text
                + QStringLiteral(", '[.]0*')), 2, '0')") });
    // "1499999999999999.8" as "1.4999999999999998e+15": all the digits,
    // as many places as stand before the point but one.
    const QString large = called(QStringLiteral("CONCAT"),
        { sign,
            mantissa(called(QStringLiteral("REGEXP_REPLACE"),
                { text, QStringLiteral("'[-.]|0+$'"), QStringLiteral("''") })),
            QStringLiteral("'e+'"),
            QStringLiteral("CHAR_LENGTH(REGEXP_SUBSTR(") + text + QStringLiteral(", '[0-9]+')) - 1") });
    return QStringLiteral("CASE WHEN ") + text + QStringLiteral(" LIKE '%e%' THEN ") + signedExponent(text)
        + QStringLiteral(" WHEN ") + text + QStringLiteral(" LIKE '0.0000%' OR ") + text
        + QStringLiteral(" LIKE '-0.0000%' THEN ") + small + QStringLiteral(" WHEN ") + text
        + QStringLiteral(" REGEXP '^-?[0-9]{16}' THEN ") + large + QStringLiteral(" ELSE ") + text
        + QStringLiteral(" END");
}
