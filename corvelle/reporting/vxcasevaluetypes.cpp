// vxCaseValueTypes: the types of a case value's nodes, and the one rule for
// a text compared with a number.

#include "vxcasevaluetypes.h"

#include <cmath>
#include <limits>

#include <QLocale>
#include <QRegularExpression>

namespace vxCaseValueTypes {

namespace {

using Node = vxCaseValueNode;
using Kind = vxCaseValueNode::Kind;
using Type = vxCaseValueType;

} // namespace

// Truth is left out here, though isNumeric counts it as a number in comparisons.
bool isNumber(Type type)
{
    return type == Type::Whole || type == Type::Fraction;
}

// The type of a value that may come from a or from b. Null gives way to the other type, Whole with
// Fraction is Fraction, and Whole with Text is Other, which mayBe then resolves by looking into
// the children.
Type either(Type a, Type b)
{
    if (a == Type::Null)
        return b;
    if (b == Type::Null || a == b)
        return a;
    return isNumber(a) && isNumber(b) ? Type::Fraction : Type::Other;
}

Type arithmeticType(Type a, Type b)
{
    // NULL in arithmetic makes the result NULL, so unlike in either() it wins over the other type.
    if (a == Type::Null || b == Type::Null)
        return Type::Null;
    if (a == Type::Whole && b == Type::Whole)
        return Type::Whole;
    // A fraction with anything is one; a text gives whatever number it holds.
    return a == Type::Fraction || b == Type::Fraction ? Type::Fraction : Type::Other;
}

// Whether the node could give a value that passes test, not whether it must. A known type settles
// it at once; only Other sends the search down to the children whose value the node can hand on.
// With no such child the answer is false.
bool mayBe(const Node &node, bool (*test)(const Node &))
{
    if (test(node))
        return true;
    if (node.type != Type::Other)
        return false;
    const bool nullif = node.kind == Kind::Call && node.name == QLatin1String("nullif");
    for (int k = 0; k < node.childCount(); ++k) {
        // nullif(a, b) gives a or NULL, so only its first argument can be the result.
        if ((node.givesChild(k) || (nullif && k == 0)) && mayBe(node.child(k), test))
            return true;
    }
    return false;
}

bool isNumeric(const Node &node)
{
    // Arithmetic, signs and abs count by their kind, since arithmeticType leaves a text plus 1 as
    // Other although the result is a number.
    return isNumber(node.type) || node.type == Type::Truth || node.kind == Kind::Arithmetic
        || node.kind == Kind::Sign || (node.kind == Kind::Call && node.name == QLatin1String("abs"));
}

bool isText(const Node &node)
{
    return node.type == Type::Text;
}

bool isFraction(const Node &node)
{
    return node.type == Type::Fraction;
}

bool mayBeWhole(const Node &node)
{
    switch (node.kind) {
    case Kind::Arithmetic:
        // One fraction operand makes the result a fraction, so both sides must be able to be
        // whole.
        return mayBeWhole(node.child(0)) && mayBeWhole(node.child(1));
    case Kind::Sign:
    case Kind::Group:
        return mayBeWhole(node.child(0));
    case Kind::Call:
        if (node.name == QLatin1String("abs"))
            return node.child(0).type != Type::Text && mayBeWhole(node.child(0));
        if (node.name == QLatin1String("nullif"))
            return mayBeWhole(node.child(0));
        break;
    default:
        break;
    }
    if (node.type == Type::Whole || node.type == Type::Truth)
        return true;
    // Null, Text and Other end here as false. Fraction stays open because either() gives it to a
    // mix of 1 and 2.5, which can still yield 1.
    if (node.type != Type::Fraction)
        return false;
    // a coalesce or a case of whole numbers and fractions
    for (int k = 0; k < node.childCount(); ++k) {
        if (node.givesChild(k) && mayBeWhole(node.child(k)))
            return true;
    }
    return false;
}

// number is written even when the result is false, so use it only after a true return.
bool wholeLiteral(const Node &node, qint64 *number)
{
    *number = node.number;
    return node.whole && (node.kind == Kind::Number || node.kind == Kind::Sign);
}

// Whether the value can be the lowest 64-bit whole number, -9223372036854775808, which has no
// positive counterpart in 64 bits. A literal decides it directly.
bool mayBeLeastWhole(const Node &node)
{
    qint64 number = 0;
    if (wholeLiteral(node, &number))
        return number == std::numeric_limits<qint64>::min();
    const bool nullif = node.kind == Kind::Call && node.name == QLatin1String("nullif");
    for (int k = 0; k < node.childCount(); ++k) {
        if (((nullif && k == 0) || node.givesChild(k)) && mayBeLeastWhole(node.child(k)))
            return true;
    }
    return false;
}

// Unwinds nested signs down to a Number: for -2.5 the child gives 2.5 and the sign flips it. Any
// other kind fails and leaves number unset.
bool literalNumber(const Node &node, double *number)
{
    if (node.kind == Kind::Number) {
        *number = node.tokens.first().text.toDouble();
        return true;
    }
    if (node.kind != Kind::Sign || !literalNumber(node.child(0), number))
        return false;
    if (node.name == QLatin1String("-"))
        *number = -*number;
    return true;
}

// Rewrites a quoted number as a literal fit for the column's type: '1e3' beside a Whole column
// gives 1000, '5.' beside a Fraction column gives 5.0. literal is set only on success.
bool numberInQuotes(const QString &text, Type column, QString *literal)
{
    if (!isNumber(column))
        return false;
    // SQLite's blanks are these six.
    static const QRegularExpression form(QStringLiteral(
        "^[ \\t\\n\\v\\f\\r]*([-+]?)([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?[ \\t\\n\\v\\f\\r]*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    const bool negative = match.capturedView(1) == QLatin1String("-");
    QString mantissa = match.captured(2);
    const QString exponent = match.captured(3);
    // Plain digits go through qint64, so 9007199254740993 keeps its last digit, which a double
    // would lose. Digits that don't fit carry on as a double.
    if (column == Type::Whole && exponent.isEmpty() && !mantissa.contains(QLatin1Char('.'))) {
        bool fits = false;
        const qint64 whole = (negative ? QLatin1Char('-') + mantissa : mantissa).toLongLong(&fits);
        if (fits) {
            *literal = QString::number(whole);
            return true;
        }
    }
    if (mantissa.startsWith(QLatin1Char('.')))
        mantissa.prepend(QLatin1Char('0'));
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.append(QLatin1Char('0'));
    bool ok = false;
    double value = QLocale::c().toDouble(mantissa + exponent, &ok);
    // Past a double's range below is 0 to SQLite too; past it above, no
    // back-end writes it as a number.
    if (!ok && exponent.contains(QLatin1Char('-')))
        value = 0;
    else if (!ok || !std::isfinite(value))
        return false;
    // Zero has no sign as a number here.
    value = (negative ? -value : value) + 0.0;
    // A whole text SQLite's column of whole numbers reads as a whole number.
    constexpr double kWholeInDouble = 9007199254740992.0;
    // Below 2^53 a double holds every whole number exactly, so '5.0' can become 5. From there on
    // the value keeps its fraction form.
    if (column == Type::Whole && value == std::trunc(value) && std::abs(value) < kWholeInDouble) {
        *literal = QString::number(qint64(value));
        return true;
    }
    // The 'f' format writes no exponent, and the added point keeps the literal a fraction: '7'
    // beside a Fraction column becomes 7.0.
    QString digits = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!digits.contains(QLatin1Char('.')))
        digits += QStringLiteral(".0");
    *literal = digits;
    return true;
}

} // namespace vxCaseValueTypes
