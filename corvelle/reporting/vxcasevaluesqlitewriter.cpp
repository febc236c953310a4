// vxCaseValueSqliteWriter: a case value for SQLite.

#include "vxcasevaluesqlitewriter.h"

#include <algorithm>
#include <limits>

vxCaseValueSqliteWriter::vxCaseValueSqliteWriter()
    : vxCaseValueWriter(vxSqlDialect::SQLite)
{ }

// Where a value is made a text (what "||" joins, LIKE's sides, a text
// function's text): SQLite prints any number, the others refuse one they
// cannot print as it does, and so does SQLite.
QString vxCaseValueSqliteWriter::concat(const Node &node)
{
    return asTyped(
        node, [this, &node](int k, const QString &written) { return textOf(node.child(k), written); });
}

QString vxCaseValueSqliteWriter::like(const Node &node)
{
    return asTyped(node, [this, &node](int k, const QString &written) {
        return k > 1 ? written : textOf(node.child(k), written);
    });
}

QString vxCaseValueSqliteWriter::textArg(const Node &call, int k)
{
    return textOf(call.child(k), arg(call, k));
}

QString vxCaseValueSqliteWriter::call(const Node &node)
{
    const QString &f = node.name;
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    qint64 number = 0;
    if (is({ "substr", "substring" }))
        return substr(node, textArg(node, 0), false);
    if (is({ "left", "right" })) {
        // SQLite has neither; the reader let only a whole number of 0 or
        // more be the length. substr reads it in 32 bits: past them, past
        // any text, the whole text. right gives substr the length too:
        // substr(x, -n) alone gives nothing for an n past 10^9.
        wholeLiteral(node.child(1), &number);
        const QString text = textArg(node, 0);
        if (number > std::numeric_limits<qint32>::max())
            return called(QStringLiteral("substr"), { text, QStringLiteral("1") });
        return f == QLatin1String("left") || number == 0
            ? called(QStringLiteral("substr"), { text, QStringLiteral("1"), QString::number(number) })
            : called(QStringLiteral("substr"), { text, QString::number(-number), QString::number(number) });
    }
    if (is({ "char_length", "character_length" }))
        return called(QStringLiteral("length"), { textArg(node, 0) });
    if (is({ "upper", "lower", "length", "trim", "ltrim", "rtrim", "replace", "instr" })
        && (!printable(node.child(0)) || (f == QLatin1String("instr") && !printable(node.child(1)))))
        return QString();
    if (f == QLatin1String("round") && node.childCount() > 1 && wholeLiteral(node.child(1), &number)
        && number < 0) {
        // SQLite rounds to no place before the point.
        const QString scale = QLatin1Char('1') + QString(int(-number), QLatin1Char('0'));
        return QStringLiteral("(round((") + arg(node, 0) + QStringLiteral(") / ") + scale
            + QStringLiteral(".0) * ") + scale + QLatin1Char(')');
    }
    if (f == QLatin1String("round") && node.childCount() > 1 && wholeLiteral(node.child(1), &number)
        && number > 0 && node.child(0).type != Type::Null) {
        const QString value = arg(node, 0);
        const QString real = QStringLiteral("CAST(") + value + QStringLiteral(" AS REAL)");
        // A whole number rounds to itself.
        if (node.child(0).type == Type::Whole)
            return real;
        if (node.child(0).type == Type::Fraction && value.size() <= kShortRounded)
            return roundedDigits(value, int(number));
        // SQLite rounds to places through a print of that many digits, which
        // past a double's 16 or so are wrong (4294967296 to 16 places gives
        // 4294967295.999999). From 2^53 / 10^places on a double's own step
        // is wider than such a place, and rounding to it changes nothing, as
        // on the servers. The value is written three times, so only a short
        // one, and nesting cannot triple a statement's length.
        constexpr qsizetype kThrice = 1000;
        if (value.size() <= kThrice)
            return QStringLiteral("CASE WHEN abs(") + real + QStringLiteral(") < 9007199254740992e-")
                + QString::number(number) + QStringLiteral(" THEN ")
                + called(QStringLiteral("round"), { value, QString::number(number) })
                + QStringLiteral(" ELSE ") + real + QStringLiteral(" END");
    }
    if (f == QLatin1String("concat")) {
        // SQLite has no concat; NULL counts as an empty text in it, and what
        // it gives is a text, of one number too.
        QStringList parts;
        for (int k = 0; k < node.childCount(); ++k)
            if (!printable(node.child(k)))
                return QString();
        for (int k = 0; k < node.childCount(); ++k)
            parts << (node.child(k).kind == Kind::Text
                    ? arg(node, k)
                    : called(QStringLiteral("coalesce"), { arg(node, k), QStringLiteral("''") }));
        if (parts.size() == 1 && node.child(0).kind != Kind::Text)
            parts << QStringLiteral("''");
        return QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
    }
    return asTyped(node);
}

QString vxCaseValueSqliteWriter::cast(const Node &node)
{
    const QString value = arg(node, 0);
    switch (node.type) {
    case Type::Whole:
        return QStringLiteral("CAST(") + value + QStringLiteral(" AS INTEGER)");
    case Type::Fraction:
        return QStringLiteral("CAST(") + value + QStringLiteral(" AS REAL)");
    default:
        break;
    }
    // A text, cut to its size where it has one (SQLite cuts none).
    if (!printable(node.child(0)))
        return QString();
    const QString text = QStringLiteral("CAST(") + value + QStringLiteral(" AS TEXT)");
    if (node.typeSize == 0)
        return text;
    return called(QStringLiteral("substr"), { text, QStringLiteral("1"), QString::number(node.typeSize) });
}

// A fraction rounded to places as every back-end rounds it: its 15
// significant digits as SQLite writes them (what "||" makes of it), halves
// away from zero; a place past them changes nothing. SQLite's own round goes
// through a print of that many digits and reads it back, a hair off at
// either end (7.333333333333333 to 14 places ends in 4, 0.00006529 comes
// back as 6.528999999999999e-05): here the digits are cut and the whole
// number they make divided by a power of ten (tenthsOf). value, written so,
// is a number or NULL.
QString vxCaseValueSqliteWriter::roundedDigits(const QString &value, int places)
{
    // "d.dddddddddddddde+x": the 15 digits, a 0 for a place just past them,
    // and the power of ten of the first.
    const QString printed = QStringLiteral("printf('%.14e', abs(") + value + QStringLiteral("))");
    const QString digits = QStringLiteral("(substr(") + printed + QStringLiteral(", 1, 1) || substr(")
        + printed + QStringLiteral(", 3, 14) || '0')");
    // How many of them stand before the place (-1 for fewer than none).
    const QString kept = QStringLiteral("max(") + QString::number(places + 1)
        + QStringLiteral(" + CAST(substr(") + printed + QStringLiteral(", 18) AS INTEGER), -1)");
    const QString real = QStringLiteral("CAST(") + value + QStringLiteral(" AS REAL)");
    return QStringLiteral("CASE WHEN abs(") + real + QStringLiteral(") < 1e") + QString::number(15 - places)
        + QStringLiteral(" THEN sign(") + value + QStringLiteral(") * (CAST(substr(") + digits
        + QStringLiteral(", 1, ") + kept + QStringLiteral(") AS INTEGER) + (substr(") + digits
        + QStringLiteral(", ") + kept + QStringLiteral(" + 1, 1) >= '5'))")
        + tenthsOf(places, QStringLiteral("1e%1")) + QStringLiteral(" ELSE ") + real + QStringLiteral(" END");
}

// SQLite reads a position or a length as the whole number it holds (a
// fraction cut, a text's start), in 32 bits, wrapping what is past them:
// one past them is past any text, as the servers take it. min and max give
// NULL of NULL.
QString vxCaseValueSqliteWriter::clamped(const Node &, const QString &written, int least)
{
    const QString whole = QStringLiteral("CAST(") + written + QStringLiteral(" AS INTEGER)");
    return called(QStringLiteral("max"),
        { QString::number(least),
            called(QStringLiteral("min"), { whole, QString::number(std::numeric_limits<qint32>::max()) }) });
}
