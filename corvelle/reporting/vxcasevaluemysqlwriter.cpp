// vxCaseValueMySqlWriter: a case value for MariaDB and MySQL.

#include "vxcasevaluemysqlwriter.h"

#include "vxsqlliteral.h"

namespace {

// Texts compared as stored, byte for byte, as SQLite compares them: MariaDB
// and MySQL compare texts in their collation, which for a literal ignores
// letter case and accents, and for every PAD SPACE one (utf8mb4_bin too)
// blanks at the end.
QString bytes(const QString &written)
{
    return QStringLiteral("CAST(") + written + QStringLiteral(" AS BINARY)");
}

// A text as stored, its characters compared as stored: for a search inside it.
QString characters(const QString &written)
{
    return QStringLiteral("CONVERT(") + written + QStringLiteral(" USING utf8mb4) COLLATE utf8mb4_bin");
}

// written with its ASCII letters in upper or lower case and every other
// character as it is, as SQLite's upper and lower change them (MariaDB and
// MySQL change every letter that has a case).
QString asciiCase(const QString &written, bool upper)
{
    QString text = written;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QChar lower = QLatin1Char(letter);
        const QChar capital = lower.toUpper();
        text = QStringLiteral("REPLACE(") + text + QStringLiteral(", '") + (upper ? lower : capital)
            + QStringLiteral("', '") + (upper ? capital : lower) + QStringLiteral("')");
    }
    return text;
}

} // namespace

vxCaseValueMySqlWriter::vxCaseValueMySqlWriter()
    : vxCaseValueWriter(vxSqlDialect::MySql)
{ }

// A fraction is a double, as SQLite computes it: MySQL reads 2.5 as a
// decimal, which divides to 4 places more and prints its zeros (2.50).
QString vxCaseValueMySqlWriter::number(const Node &node)
{
    const QString typed = asTyped(node);
    return node.type == Type::Fraction ? typed + QStringLiteral("e0") : typed;
}

// MySQL reads "||" as OR.
QString vxCaseValueMySqlWriter::concat(const Node &node)
{
    QStringList parts;
    for (int k = 0; k < node.childCount(); ++k)
        parts << at(node.child(k), Place::Operand);
    return called(QStringLiteral("CONCAT"), parts);
}

QString vxCaseValueMySqlWriter::arithmetic(const Node &node)
{
    if (node.name != QLatin1String("/"))
        return asTyped(node);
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
    // MariaDB declares a DIV no wider than its dividend, and an aggregate
    // or a temporary table cuts the value to that ("-3" of 7 DIV -2 to
    // "-"); a cast declares a whole number's full width.
    const bool spaced = !node.tokens.first().lead.isEmpty() && !node.child(1).lead.isEmpty();
    const QString divided = asTyped(node, Rewrite(),
        [spaced](int, const QString &) { return spaced ? QStringLiteral("DIV") : QStringLiteral(" DIV "); });
    return QStringLiteral("CAST(") + divided + QStringLiteral(" AS SIGNED)");
}

QString vxCaseValueMySqlWriter::comparison(const Node &node)
{
    bool text = false;
    for (int k = 0; k < node.childCount(); ++k)
        text = text || node.child(k).type == Type::Text;
    if (!text)
        return asTyped(node);
    return asTyped(node, [](int, const QString &written) { return bytes(written); });
}

QString vxCaseValueMySqlWriter::caseValue(const Node &node)
{
    bool text = false;
    for (int k = 0; k < node.childCount(); ++k)
        text = text || (isCompared(node, k) && node.child(k).type == Type::Text);
    if (!text)
        return asTyped(node);
    return asTyped(node,
        [&node](int k, const QString &written) { return isCompared(node, k) ? bytes(written) : written; });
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
        const QString lowered = isAscii(node.child(k)) ? called(QStringLiteral("LOWER"), { written })
                                                       : asciiCase(written, false);
        if (k == 0 || escapes)
            return characters(lowered);
        return characters(lowered) + QStringLiteral(" ESCAPE ") + vxSqlLiteral(QString(QChar(1)), _dialect);
    });
}

QString vxCaseValueMySqlWriter::call(const Node &node)
{
    const QString &f = node.name;
    if (f == QLatin1String("substr") || f == QLatin1String("substring"))
        return substr(node, arg(node, 0), false);
    if ((f == QLatin1String("upper") || f == QLatin1String("lower")) && !isAscii(node.child(0)))
        return asciiCase(arg(node, 0), f == QLatin1String("upper"));
    // Characters, not bytes.
    if (f == QLatin1String("length"))
        return called(QStringLiteral("CHAR_LENGTH"), args(node));
    if ((f == QLatin1String("trim") || f == QLatin1String("ltrim") || f == QLatin1String("rtrim"))
        && node.childCount() > 1)
        return refuse(
            QStringLiteral("\"%1\" with characters to remove, which MariaDB/MySQL does not have").arg(f));
    if (f == QLatin1String("round") && node.child(0).type != Type::Whole) {
        // Halves away from zero: MySQL rounds a double half to even.
        // A double again after.
        QStringList list { QStringLiteral("CAST(") + arg(node, 0) + QStringLiteral(" AS DECIMAL(65,30))") };
        if (node.childCount() > 1)
            list << arg(node, 1);
        return QStringLiteral("CAST(") + called(QStringLiteral("ROUND"), list)
            + QStringLiteral(" AS DOUBLE)");
    }
    if (f == QLatin1String("nullif")
        && (node.child(0).type == Type::Text || node.child(1).type == Type::Text)) {
        const QString value = arg(node, 0);
        return QStringLiteral("CASE WHEN ") + bytes(value) + QStringLiteral(" = ") + bytes(arg(node, 1))
            + QStringLiteral(" THEN NULL ELSE ") + value + QStringLiteral(" END");
    }
    if (f == QLatin1String("instr"))
        return called(QStringLiteral("INSTR"), { characters(arg(node, 0)), characters(arg(node, 1)) });
    // NULL counts as an empty text (MySQL's concat gives NULL).
    if (f == QLatin1String("concat"))
        return called(QStringLiteral("CONCAT_WS"), QStringList { QStringLiteral("''") } + args(node));
    return asTyped(node);
}

QString vxCaseValueMySqlWriter::cast(const Node &node)
{
    const QString value = arg(node, 0);
    switch (node.type) {
    case Type::Whole:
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
    return QStringLiteral("CAST(") + value + QStringLiteral(" AS CHAR") + size + QLatin1Char(')');
}
