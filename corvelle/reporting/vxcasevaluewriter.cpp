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
    const QString text = root.lead + at(root, Place::Value) + trail;
    if (refused()) {
        *why = _why;
        return false;
    }
    *sql = text;
    return true;
}

QString vxCaseValueWriter::written(const Node &node)
{
    switch (node.kind) {
    case Kind::Text:
        // Every literal as the back-end reads it back as this value.
        return vxSqlLiteral(node.text, _dialect);
    case Kind::Number:
        return number(node);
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
        return caseValue(node);
    case Kind::Call:
        return call(node);
    case Kind::Cast:
        return cast(node);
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
    QString text;
    for (const Node::Piece &piece : node.pieces) {
        if (piece.child) {
            const Node &part = node.child(piece.index);
            const QString written = at(part, placeOf(node, piece.index));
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

QString vxCaseValueWriter::caseValue(const Node &node)
{
    return asTyped(node);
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
    return at(call.child(k), Place::Value);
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
        const QString written = arg(call, k);
        if (wholeLiteral(call.child(k), &number)) {
            list << written;
            continue;
        }
        const QString value = operand(call.child(k), written);
        const QString least = k == 1 ? QStringLiteral("1") : QStringLiteral("0");
        list << QStringLiteral("CASE WHEN ") + value + QStringLiteral(" < ") + least
                + QStringLiteral(" THEN ") + least + QStringLiteral(" ELSE ") + value
                + QStringLiteral(" END");
        changed = true;
    }
    return changed ? called(call.name, list) : asTyped(call);
}
