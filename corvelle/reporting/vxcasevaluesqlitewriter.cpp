// vxCaseValueSqliteWriter: a case value for SQLite.

#include "vxcasevaluesqlitewriter.h"

vxCaseValueSqliteWriter::vxCaseValueSqliteWriter()
    : vxCaseValueWriter(vxSqlDialect::SQLite)
{ }

QString vxCaseValueSqliteWriter::call(const Node &node)
{
    const QString &f = node.name;
    qint64 number = 0;
    if (f == QLatin1String("substr") || f == QLatin1String("substring"))
        return substr(node, arg(node, 0), false);
    if (f == QLatin1String("left") || f == QLatin1String("right")) {
        // SQLite has neither; the reader let only a whole number of 0 or more be the length.
        wholeLiteral(node.child(1), &number);
        return f == QLatin1String("left") || number == 0
            ? called(QStringLiteral("substr"), { arg(node, 0), QStringLiteral("1"), QString::number(number) })
            : called(QStringLiteral("substr"), { arg(node, 0), QString::number(-number) });
    }
    if (f == QLatin1String("char_length") || f == QLatin1String("character_length"))
        return called(QStringLiteral("length"), args(node));
    if (f == QLatin1String("round") && node.childCount() > 1 && wholeLiteral(node.child(1), &number)
        && number < 0) {
        // SQLite rounds to no place before the point.
        const QString scale = QLatin1Char('1') + QString(int(-number), QLatin1Char('0'));
        return QStringLiteral("(round((") + arg(node, 0) + QStringLiteral(") / ") + scale
            + QStringLiteral(".0) * ") + scale + QLatin1Char(')');
    }
    if (f == QLatin1String("concat")) {
        // SQLite has no concat; NULL counts as an empty text in it, and what
        // it gives is a text, of one number too.
        QStringList parts;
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
    const QString text = QStringLiteral("CAST(") + value + QStringLiteral(" AS TEXT)");
    if (node.typeSize == 0)
        return text;
    return called(QStringLiteral("substr"), { text, QStringLiteral("1"), QString::number(node.typeSize) });
}
