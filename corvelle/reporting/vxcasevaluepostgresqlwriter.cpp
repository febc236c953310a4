// vxCaseValuePostgreSqlWriter: a case value for PostgreSQL.

#include "vxcasevaluepostgresqlwriter.h"

#include <QSet>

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

// A coalesce of a text and a number: PostgreSQL makes every value of it a text.
bool isTextCoalesce(const Node &node)
{
    if (node.kind != Kind::Call
        || (node.name != QLatin1String("coalesce") && node.name != QLatin1String("ifnull")))
        return false;
    bool texts = false;
    bool others = false;
    for (int k = 0; k < node.childCount(); ++k) {
        const Type type = node.child(k).type;
        texts = texts || type == Type::Text;
        others = others || (type != Type::Text && type != Type::Null);
    }
    return texts && others;
}

// The type PostgreSQL gives a value.
Type typeOf(const Node &node)
{
    return isTextCoalesce(node) ? Type::Text : node.type;
}

QString asTextCast(const QString &written)
{
    return QStringLiteral("CAST(") + written + QStringLiteral(" AS TEXT)");
}

} // namespace

vxCaseValuePostgreSqlWriter::vxCaseValuePostgreSqlWriter()
    : vxCaseValueWriter(vxSqlDialect::PostgreSql)
{ }

// Where a condition gives a value, PostgreSQL's is true or false: 1 or 0
// elsewhere.
QString vxCaseValuePostgreSqlWriter::at(const Node &node, Place place)
{
    const QString text = written(node);
    if (place == Place::Value && isBoolean(node))
        return QStringLiteral("CAST((") + text + QStringLiteral(") AS INTEGER)");
    return text;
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
        const QString part = at(node.child(k), Place::Operand);
        parts << (typeOf(node.child(k)) == Type::Text ? part : asTextCast(part));
    }
    return parts.join(QStringLiteral(" || "));
}

QString vxCaseValuePostgreSqlWriter::arithmetic(const Node &node)
{
    for (int k = 0; k < node.childCount(); ++k) {
        const Node &operand = node.child(k);
        if (typeOf(operand) == Type::Text && operand.kind != Kind::Text)
            return refuse(QStringLiteral("arithmetic over a text, which PostgreSQL does not do (cast it to "
                                         "integer or to real first)"));
    }
    if (node.name != QLatin1String("/") && node.name != QLatin1String("%"))
        return asTyped(node);
    // PostgreSQL stops the statement on a division by zero; the others give
    // NULL. A number written in the value other than 0 needs no guard.
    const Node *divisor = &node.child(1);
    while (divisor->kind == Kind::Sign)
        divisor = &divisor->child(0);
    if (divisor->kind == Kind::Number && divisor->tokens.first().text.toDouble() != 0)
        return asTyped(node);
    return asTyped(node, [](int k, const QString &written) {
        return k == 1 ? called(QStringLiteral("NULLIF"), { written, QStringLiteral("0") }) : written;
    });
}

// Texts ordered as stored, by their characters' codes, as SQLite orders
// them: PostgreSQL orders them by the database's collation, which may be a
// language's.
QString vxCaseValuePostgreSqlWriter::comparison(const Node &node)
{
    static const QSet<QString> orderings { QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
        QStringLiteral(">="), QStringLiteral("between") };
    if (node.kind == Kind::In || !orderings.contains(node.name))
        return asTyped(node);
    // In parentheses: the bounds of a BETWEEN take no COLLATE of their own.
    return asTyped(node, [this, &node](int k, const QString &written) {
        return typeOf(node.child(k)) == Type::Text
            ? QLatin1Char('(') + collated(node.child(k), written) + QLatin1Char(')')
            : written;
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
            QString text = typeOf(side) == Type::Text ? written : asTextCast(written);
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

QString vxCaseValuePostgreSqlWriter::asText(const Node &call, int k)
{
    const QString written = arg(call, k);
    return typeOf(call.child(k)) == Type::Text ? written : asTextCast(written);
}

bool vxCaseValuePostgreSqlWriter::anyNumberArg(const Node &call, int count) const
{
    for (int k = 0; k < count; ++k)
        if (typeOf(call.child(k)) != Type::Text)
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
    if (is({ "left", "right" }))
        return anyNumberArg(node, 1) ? called(f, { asText(node, 0), arg(node, 1) }) : asTyped(node);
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
    if (is({ "coalesce", "ifnull" })) {
        // One type for all of them: a text beside a number makes every one a text.
        const bool mixed = isTextCoalesce(node);
        QStringList list;
        for (int k = 0; k < count; ++k)
            list << (mixed && node.child(k).type != Type::Null ? asText(node, k) : arg(node, k));
        return mixed || f == QLatin1String("ifnull") ? called(QStringLiteral("coalesce"), list)
                                                     : asTyped(node);
    }
    if (f == QLatin1String("round")) {
        // Halves away from zero, and places before the point too: PostgreSQL
        // rounds a double half to even and has no places of one. A double
        // again after.
        QStringList list { QStringLiteral("CAST(") + arg(node, 0) + QStringLiteral(" AS NUMERIC)") };
        if (count > 1)
            list << arg(node, 1);
        return QStringLiteral("CAST(") + called(QStringLiteral("round"), list)
            + QStringLiteral(" AS DOUBLE PRECISION)");
    }
    return asTyped(node);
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
        return QStringLiteral("CAST(TRUNC(CAST(") + value + QStringLiteral(" AS NUMERIC)) AS BIGINT)");
    case Type::Fraction:
        return QStringLiteral("CAST(") + value + QStringLiteral(" AS DOUBLE PRECISION)");
    default:
        break;
    }
    // PostgreSQL's char has one character when it has no size.
    if (node.typeSize == 0)
        return asTextCast(value);
    return QStringLiteral("CAST(") + value + QStringLiteral(" AS VARCHAR(%1))").arg(node.typeSize);
}
