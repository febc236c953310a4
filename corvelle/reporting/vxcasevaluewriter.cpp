// vxCaseValueWriter: what every dialect's writer shares.

#include "vxcasevaluewriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vxcasevaluemysqlwriter.h"
#include "vxcasevaluepostgresqlwriter.h"
#include "vxcasevaluesqlitewriter.h"
#include "vxsqlliteral.h"

vxCaseValueWriter::vxCaseValueWriter(vxSqlDialect dialect)
    : _dialect(dialect)
{ }

vxCaseValueWriter::~vxCaseValueWriter() = default;

std::unique_ptr<vxCaseValueWriter> vxCaseValueWriter::forDialect(vxSqlDialect dialect)
{
    switch (dialect) {
    case vxSqlDialect::MySql:
        return std::make_unique<vxCaseValueMySqlWriter>();
    case vxSqlDialect::PostgreSql:
        return std::make_unique<vxCaseValuePostgreSqlWriter>();
    case vxSqlDialect::SQLite:
        break;
    }
    return std::make_unique<vxCaseValueSqliteWriter>();
}

bool vxCaseValueWriter::write(
    const Node &root, const QString &trail, QString *sql, QString *why, bool shown, bool besideFraction)
{
    _why.clear();
    if (_dialect != vxSqlDialect::SQLite && (!besideFraction || wholeBesideFraction(root)))
        wholeInDouble(root, false);
    const QString value = write(root, Place::Value);
    const QString text = root.lead + (shown ? shownText(root, value) : value) + trail;
    if (refused()) {
        *why = _why;
        return false;
    }
    *sql = text;
    return true;
}

QString vxCaseValueWriter::write(const Node &node, Place where)
{
    // A value that is always NULL (arithmetic with NULL, a case of NULLs) is
    // written NULL on the servers, which type it otherwise: PostgreSQL takes
    // one for a text or for no type at all (-NULL), MariaDB makes NULL + 1 a
    // double and NULL / 2 a decimal, and a coalesce or a case of it and a
    // whole number one too.
    if (_dialect != vxSqlDialect::SQLite && node.type == Type::Null && node.kind != Kind::Null)
        return QStringLiteral("NULL");
    const Place outer = _place;
    _place = where;
    const QString text = at(node, where);
    _place = outer;
    return text;
}

QString vxCaseValueWriter::written(const Node &node)
{
    switch (node.kind) {
    case Kind::Text:
        // Every literal as the back-end reads it back as this value.
        return vxSqlLiteral(node.text, _dialect);
    case Kind::Number:
        return number(node);
    case Kind::Sign:
        return sign(node);
    case Kind::Concat:
        return concat(node);
    case Kind::Arithmetic:
        return arithmetic(node);
    case Kind::Comparison:
    case Kind::In:
    case Kind::Between:
        return comparison(node);
    case Kind::Like:
        return like(node);
    case Kind::Case:
        return caseValue(node, Rewrite());
    case Kind::Call:
        // A replace of an empty search is its value as it is, a number too
        // (the reader gave it that value's type): the others make a text.
        if (node.name == QLatin1String("replace") && node.child(1).text.isEmpty())
            return QLatin1Char('(') + write(node.child(0), _place) + QLatin1Char(')');
        return call(node);
    case Kind::Cast:
        return cast(node);
    case Kind::Column:
        // As the schema spells it: MariaDB and MySQL tell a table's alias by
        // its letter case.
        return asTyped(node, Rewrite(), [](int, const QString &typed) { return typed.toLower(); });
    default:
        return asTyped(node);
    }
}

QString vxCaseValueWriter::at(const Node &node, Place)
{
    return written(node);
}

QString vxCaseValueWriter::asTyped(const Node &node, const Rewrite &child, const Rewrite &token)
{
    const Place here = _place;
    QString text;
    for (const Node::Piece &piece : node.pieces) {
        if (piece.child) {
            const Node &part = node.child(piece.index);
            const Place where = placeOf(node, piece.index);
            const QString written = write(part, where == Place::Same ? here : where);
            text += part.lead + (child ? child(piece.index, written) : written);
        } else {
            const Node::Token &typed = node.tokens.at(piece.index);
            text += typed.lead + (token ? token(piece.index, typed.text) : typed.text);
        }
    }
    return text;
}

vxCaseValueWriter::Place vxCaseValueWriter::placeOf(const Node &node, int child)
{
    switch (node.kind) {
    case Kind::Call:
    case Kind::Cast:
        return Place::Value;
    case Kind::Logical:
    case Kind::Not:
        return Place::Condition;
    case Kind::Group:
        return Place::Same;
    case Kind::Case: {
        if (node.subject && child == 0)
            return Place::Value;
        if (node.otherwise && child == node.childCount() - 1)
            return Place::Value;
        const bool when = (child - (node.subject ? 1 : 0)) % 2 == 0;
        return when && !node.subject ? Place::Condition : Place::Value;
    }
    default:
        return Place::Operand;
    }
}

QString vxCaseValueWriter::number(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::sign(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::concat(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::arithmetic(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::comparison(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::like(const Node &node)
{
    return asTyped(node);
}

QString vxCaseValueWriter::caseValue(const Node &node, const Rewrite &result)
{
    return asTyped(node, result);
}

bool vxCaseValueWriter::isCompared(const Node &caseNode, int child)
{
    if (!caseNode.subject)
        return false;
    if (child == 0)
        return true;
    if (caseNode.otherwise && child == caseNode.childCount() - 1)
        return false;
    return child % 2 == 1;
}

QString vxCaseValueWriter::refuse(const QString &why)
{
    if (_why.isEmpty())
        _why = why;
    return QString();
}

QString vxCaseValueWriter::arg(const Node &call, int k)
{
    return write(call.child(k), Place::Value);
}

QStringList vxCaseValueWriter::args(const Node &call)
{
    QStringList list;
    for (int k = 0; k < call.childCount(); ++k)
        list << arg(call, k);
    return list;
}

QString vxCaseValueWriter::operand(const Node &node, const QString &written)
{
    switch (node.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Null:
    case Kind::Truth:
    case Kind::Column:
    case Kind::Group:
    case Kind::Call:
    case Kind::Cast:
    case Kind::Case:
        return written;
    default:
        return QLatin1Char('(') + written + QLatin1Char(')');
    }
}

QString vxCaseValueWriter::called(const QString &name, const QStringList &args)
{
    return name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool vxCaseValueWriter::wholeLiteral(const Node &node, qint64 *number)
{
    *number = node.number;
    return node.whole && (node.kind == Kind::Number || node.kind == Kind::Sign);
}

bool vxCaseValueWriter::isNumber(Type type)
{
    return type == Type::Whole || type == Type::Fraction;
}

bool vxCaseValueWriter::isAscii(const Node &node)
{
    if (node.kind == Kind::Text)
        return std::all_of(node.text.cbegin(), node.text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return isNumber(node.type) || node.type == Type::Truth || node.type == Type::Null;
}

QString vxCaseValueWriter::substr(const Node &call, const QString &first, bool changed)
{
    QStringList list { first };
    qint64 number = 0;
    for (int k = 1; k < call.childCount(); ++k) {
        if (wholeLiteral(call.child(k), &number)) {
            list << arg(call, k);
            continue;
        }
        list << clamped(call.child(k), arg(call, k), k == 1 ? 1 : 0);
        changed = true;
    }
    return changed ? called(call.name, list) : asTyped(call);
}

QString vxCaseValueWriter::tenthsOf(int places, const QString &power)
{
    constexpr int kExact = 22;
    if (places <= kExact)
        return QStringLiteral(" / ") + power.arg(places);
    return QStringLiteral(" / ") + power.arg(kExact) + QStringLiteral(" / ") + power.arg(places - kExact);
}

QString vxCaseValueWriter::clamped(const Node &arg, const QString &written, int least)
{
    const QString value = operand(arg, written);
    const QString bound = QString::number(least);
    return QStringLiteral("CASE WHEN ") + value + QStringLiteral(" < ") + bound + QStringLiteral(" THEN ")
        + bound + QStringLiteral(" ELSE ") + value + QStringLiteral(" END");
}

namespace {

using Node = vxCaseValueNode;
using Kind = vxCaseValueNode::Kind;
using Type = vxCaseValueType;

// The values a node takes one of (a coalesce's arguments, a case's results,
// what stands in parentheses), or none.
QList<int> branches(const Node &node)
{
    QList<int> list;
    for (int k = 0; k < node.childCount(); ++k) {
        if (node.givesChild(k))
            list << k;
    }
    return list;
}

// A value SQLite computes to a fraction (a double) whenever it is not NULL.
bool isFraction(const Node &node)
{
    switch (node.kind) {
    case Kind::Number:
    case Kind::Column:
    case Kind::Cast:
        return node.type == Type::Fraction;
    case Kind::Arithmetic:
        return isFraction(node.child(0)) || isFraction(node.child(1));
    case Kind::Sign:
    case Kind::Group:
        return isFraction(node.child(0));
    case Kind::Call:
        if (node.name == QLatin1String("round"))
            return true;
        if (node.name == QLatin1String("abs") || node.name == QLatin1String("nullif"))
            return isFraction(node.child(0));
        break;
    default:
        break;
    }
    const QList<int> list = branches(node);
    return !list.isEmpty() && node.type == Type::Fraction
        && std::all_of(list.cbegin(), list.cend(),
            [&node](int k) { return node.child(k).type == Type::Null || isFraction(node.child(k)); });
}

// A value that may be a fraction: it is one, or a value it computes from
// may be one.
bool mayBeFraction(const Node &node)
{
    if (node.type == Type::Fraction)
        return true;
    QList<int> from = branches(node);
    if (node.kind == Kind::Arithmetic || node.kind == Kind::Sign)
        from = { 0, node.childCount() - 1 };
    else if (node.kind == Kind::Call
        && (node.name == QLatin1String("abs") || node.name == QLatin1String("nullif")))
        from = { 0 };
    return std::any_of(from.cbegin(), from.cend(), [&node](int k) { return mayBeFraction(node.child(k)); });
}

// SQLite prints a whole number a branch gives as one: each branch made a
// text; what is computed from such a value cannot be.
bool isPrintable(const Node &node)
{
    if (isFraction(node) || !mayBeFraction(node))
        return true;
    const QList<int> list = branches(node);
    return !list.isEmpty()
        && std::all_of(list.cbegin(), list.cend(), [&node](int k) { return isPrintable(node.child(k)); });
}

// A double holds every whole number up to 2^53, and a report shows one
// below 10^15 as a whole number's digits (vxReportRows::text).
constexpr double kWholeInDouble = 1e15;

// The largest magnitude a whole number SQLite computes for node may have
// (what is a fraction left out); infinity where nothing tells. The schema's
// whole numbers are 32-bit ones, and so are a text's lengths and positions.
double wholeBound(const Node &node)
{
    constexpr double kColumn = 2147483648.0;
    constexpr double kUnknown = std::numeric_limits<double>::infinity();
    if (isFraction(node))
        return 0;
    const auto of = [&node](int k) { return wholeBound(node.child(k)); };
    switch (node.kind) {
    case Kind::Number:
    case Kind::Sign:
        if (node.whole)
            return std::abs(double(node.number));
        return node.kind == Kind::Sign ? of(0) : 0;
    case Kind::Null:
    case Kind::Concat:
        return 0;
    case Kind::Text: {
        // a whole number in quotes is one in arithmetic
        bool whole = false;
        const qint64 number = node.text.toLongLong(&whole);
        return whole ? std::abs(double(number)) : 0;
    }
    case Kind::Column:
        return node.type == Type::Whole ? kColumn : node.type == Type::Other ? kUnknown : 0;
    case Kind::Group:
        return of(0);
    case Kind::Arithmetic: {
        const QString &op = node.name;
        if (op == QLatin1String("*"))
            return of(0) * of(1);
        if (op == QLatin1String("/"))
            return of(0);
        if (op == QLatin1String("%"))
            return std::min(of(0), of(1));
        return of(0) + of(1);
    }
    case Kind::Cast:
        if (node.type != Type::Whole)
            return 0;
        return node.child(0).type == Type::Whole ? of(0) : kUnknown;
    case Kind::Call: {
        const QString &f = node.name;
        if (f == QLatin1String("abs") || f == QLatin1String("nullif"))
            return of(0);
        if (f == QLatin1String("length") || f == QLatin1String("char_length")
            || f == QLatin1String("character_length") || f == QLatin1String("instr"))
            return kColumn;
        if (f != QLatin1String("coalesce") && f != QLatin1String("ifnull"))
            return node.type == Type::Whole || node.type == Type::Other ? kUnknown : 0;
        break;
    }
    case Kind::Case:
        break;
    default:
        // a condition's 1 or 0
        return 1;
    }
    double bound = 0;
    for (int k : branches(node))
        bound = std::max(bound, of(k));
    return bound;
}

// Where node makes child k a text as SQLite makes one of a number: "||",
// LIKE, the text of a text function, a cast to a text.
bool makesText(const Node &node, int k)
{
    switch (node.kind) {
    case Kind::Concat:
        return true;
    case Kind::Like:
        return k < 2;
    case Kind::Cast:
        return node.type == Type::Text;
    case Kind::Call:
        break;
    default:
        return false;
    }
    const QString &f = node.name;
    if (f == QLatin1String("concat"))
        return true;
    if (f == QLatin1String("instr") || f == QLatin1String("trim") || f == QLatin1String("ltrim")
        || f == QLatin1String("rtrim"))
        return k < 2;
    static const QStringList firsts { QStringLiteral("upper"), QStringLiteral("lower"),
        QStringLiteral("length"), QStringLiteral("char_length"), QStringLiteral("character_length"),
        QStringLiteral("replace"), QStringLiteral("substr"), QStringLiteral("substring"),
        QStringLiteral("left"), QStringLiteral("right") };
    return k == 0 && firsts.contains(f);
}

} // namespace

// A value SQLite gives as a whole number on one row and a fraction on
// another (a coalesce or a case of both, arithmetic of one) is a double on
// the servers, the same while its whole numbers are below 10^15. One made a
// text is written in each of its branches (textOf), as it is.
bool vxCaseValueWriter::wholeInDouble(const Node &node, bool printed)
{
    // (a whole number in quotes in arithmetic is one there too)
    if (!printed && node.type != Type::Text && mayBeFraction(node) && !isFraction(node)
        && wholeBound(node) >= kWholeInDouble) {
        refuse(
            QStringLiteral("a number that may be a whole number of 10^15 or more or a fraction, which "
                           "PostgreSQL and MariaDB/MySQL hold as a double, shown with an exponent and past "
                           "2^53 without its last digits (make its values all whole numbers or all "
                           "fractions: cast them)"));
        return false;
    }
    for (int k = 0; k < node.childCount(); ++k) {
        if (!wholeInDouble(node.child(k), (printed && node.givesChild(k)) || makesText(node, k)))
            return false;
    }
    return true;
}

bool vxCaseValueWriter::wholeBesideFraction(const Node &root)
{
    if (root.type == Type::Text || isFraction(root) || wholeBound(root) < kWholeInDouble)
        return true;
    refuse(
        QStringLiteral("a value that may be a whole number of 10^15 or more beside a fraction among the "
                       "case's values, which PostgreSQL and MariaDB/MySQL then hold as a double, shown with "
                       "an exponent and past 2^53 without its last digits (make them all whole numbers or "
                       "all fractions: cast them)"));
    return false;
}

// What the others cannot print as SQLite does is refused on SQLite too.
bool vxCaseValueWriter::printable(const Node &node)
{
    if (isPrintable(node))
        return true;
    refuse(QStringLiteral("a number made a text that may be whole or a fraction, which the back-ends "
                          "print differently (round it, or cast it to integer or to real)"));
    return false;
}

QString vxCaseValueWriter::textOf(const Node &node, const QString &written)
{
    if (!printable(node))
        return QString();
    // SQLite's own text is the one every back-end gives.
    if (_dialect == vxSqlDialect::SQLite)
        return written;
    if (isFraction(node))
        return fractionText(node, written);
    if (!mayBeFraction(node))
        return plainText(node, written);
    return eachBranch(node, branches(node),
        [this](const Node &branch, const QString &written) { return textOf(branch, written); });
}

QString vxCaseValueWriter::eachBranch(
    const Node &node, const QList<int> &list, const std::function<QString(const Node &, const QString &)> &rewrite)
{
    const Rewrite branch = [&node, &list, &rewrite](int k, const QString &written) {
        return list.contains(k) ? rewrite(node.child(k), written) : written;
    };
    if (node.kind == Kind::Call) {
        QStringList texts;
        for (int k : list)
            texts << branch(k, arg(node, k));
        return called(QStringLiteral("coalesce"), texts);
    }
    return node.kind == Kind::Case ? caseValue(node, branch) : asTyped(node, branch);
}

QString vxCaseValueWriter::plainText(const Node &, const QString &written)
{
    return written;
}

QString vxCaseValueWriter::fractionText(const Node &, const QString &written)
{
    return written;
}

QString vxCaseValueWriter::shownText(const Node &, const QString &written)
{
    return written;
}

QString vxCaseValueWriter::shownFraction(const Node &, const QString &written)
{
    return written;
}

QString vxCaseValueWriter::shownFractions(const Node &node, const QString &written)
{
    if (node.type == Type::Text || !mayBeFraction(node))
        return written;
    const QList<int> list = branches(node);
    if (list.isEmpty() || isFraction(node))
        return shownFraction(node, written);
    return eachBranch(
        node, list, [this](const Node &branch, const QString &written) { return shownFractions(branch, written); });
}
