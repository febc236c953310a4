// vxCaseValueWriter: what every dialect's writer shares.

#include "vxcasevaluewriter.h"

#include <algorithm>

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

bool vxCaseValueWriter::write(const Node &root, const QString &trail, QString *sql, QString *why)
{
    _why.clear();
    const QString text = root.lead + write(root, Place::Value) + trail;
    if (refused()) {
        *why = _why;
        return false;
    }
    *sql = text;
    return true;
}

QString vxCaseValueWriter::write(const Node &node, Place where)
{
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

} // namespace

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
    const QList<int> list = branches(node);
    const Rewrite text = [this, &node, &list](int k, const QString &branch) {
        return list.contains(k) ? textOf(node.child(k), branch) : branch;
    };
    if (node.kind == Kind::Call) {
        QStringList texts;
        for (int k : list)
            texts << text(k, arg(node, k));
        return called(QStringLiteral("coalesce"), texts);
    }
    return node.kind == Kind::Case ? caseValue(node, text) : asTyped(node, text);
}

QString vxCaseValueWriter::plainText(const Node &, const QString &written)
{
    return written;
}

QString vxCaseValueWriter::fractionText(const Node &, const QString &written)
{
    return written;
}
