// vxCaseValueReader: what it asks of the values a comparison puts side by
// side, and of the names a value reads.

#include "vxcasevaluereader.h"

#include "vxcasevaluetypes.h"

using namespace vxCaseValueTypes;

namespace {

using Node = vxCaseValueNode;
using Kind = vxCaseValueNode::Kind;
using Type = vxCaseValueType;

// The number a text in quotes holds, beside a column of numbers
// (numberInQuotes), put in the text's place as if it were written so.
bool takenAsNumber(const Node &column, Node &text)
{
    QString literal;
    if (column.kind != Kind::Column || text.kind != Kind::Text
        || !numberInQuotes(text.text, column.type, &literal))
        return false;
    vxCaseValueReader reader(literal, QStringList());
    std::unique_ptr<Node> number = reader.read();
    if (!number)
        return false;
    number->lead = text.lead;
    text = std::move(*number);
    return true;
}

} // namespace

bool vxCaseValueReader::comparableAll(const Node &node)
{
    bool texts = false;
    bool numbers = false;
    for (int k = 0; k < node.childCount(); ++k) {
        texts = texts || mayBe(node.child(k), isText);
        numbers = numbers || mayBe(node.child(k), isNumeric);
    }
    return !(texts && numbers)
        || refuse(QStringLiteral("\"%1\" of texts and numbers, which the back-ends compare differently (cast "
                                 "them to one)")
                      .arg(node.name.toUpper()));
}

bool vxCaseValueReader::comparable(Node &a, Node &b)
{
    if (takenAsNumber(a, b) || takenAsNumber(b, a))
        return true;
    if ((mayBe(a, isNumeric) && mayBe(b, isText)) || (mayBe(b, isNumeric) && mayBe(a, isText)))
        return refuse(QStringLiteral(
            "a comparison of a text with a number, which the back-ends compare differently (SQLite orders "
            "every number before every text): cast one of them, or write a number in quotes beside a "
            "column of numbers"));
    return true;
}

bool vxCaseValueReader::compare(Node &value, Type subject)
{
    Node column;
    column.kind = Kind::Column;
    column.type = subject == Type::Truth ? Type::Whole : subject;
    return comparable(column, value);
}

bool vxCaseValueReader::isColumn(const QString &name, Type *type) const
{
    const QString lower = name.toLower();
    if (vxCaseValueLexer::columnType(lower, type))
        return true;
    *type = Type::Other;
    return isResultName(name);
}

// A result name that names no column of the report's tables: the statement
// computes it beside the value, so no back-end lets the value read it (a
// column's name, which the tables have, reads the column).
bool vxCaseValueReader::isResultName(const QString &name) const
{
    const QString lower = name.toLower();
    Type type = Type::Other;
    return !lower.contains(QLatin1Char('.')) && _aliases.contains(lower)
        && !vxCaseValueLexer::columnType(lower, &type);
}
