#pragma once

#include <QString>

class crCondition;
class crEmphasis2;

// Texts with which the designer shows conditions and emphasis rules. They are
// for display only: the report run builds its SQL and evaluates rules itself.

// The one-line text of a filter condition, naming no field: "is not between
// '1' and '10'"; values exactly as stored. Translated in the context
// "vxColumnFilterBase".
QString describeCondition(const crCondition &condition);
// How a condition joins the one before it: "AND" for _Ored 0, else "OR".
QString conditionJoinWord(int ored);
// The description shown beside the kind list of the Filter Condition dialog
// for a negated kind ("(is not in)"); empty for a kind outside 0 to 5.
// Translated in the context "vxFieldFilterBase".
QString negatedConditionDescription(int type);

// The operators of an emphasis rule. A rule's _Value is the operator's token
// followed by the operand; no token means "Equal To". Codes are the positions
// in the rule dialog's operator list (the report's evaluation order is its own).
namespace vxEmphasisOperator {
enum Code
{
    EqualTo = 0,
    NotEqualTo = 1,
    In = 2,
    NotIn = 3,
    LessThan = 4,
    LessThanOrEqualTo = 5,
    GreaterThan = 6,
    GreaterThanOrEqualTo = 7,
    StartsWith = 8,
    EndsWith = 9,
    InDomainNames = 10,
    NotInDomainNames = 11,
    InKeywords = 12,
    NotInKeywords = 13,
    Added = 14, // 14 to 20 are whole values without an operand
    Removed = 15,
    Up = 16,
    Down = 17,
    Unchanged = 18,
    Zero = 19,
    Highlight = 20
};
constexpr int count = 21;

// The code of the token _Value starts with (codes 1 to 9 exact in case, 10
// to 20 on the lower-cased value); 0 when none does.
int code(const QString &value);
// _Value without its token; empty for the whole-value operators; the value
// unchanged when it has none. The two search-engine tokens, which have no
// code, are removed too.
QString operand(const QString &value);
// The token written for a code: empty for 0 and codes out of range.
QString token(int code);
// Whether the operator is a whole value (codes 14 to 20).
bool isWholeValue(int code);
// The operator's entry in the rule dialog's list, translated in the context
// "vxEmphasisBase"; code 0's for codes out of range.
QString text(int code);
// The note the rule dialog shows for a code (code 0's for codes out of range).
QString note(int code);
} // namespace vxEmphasisOperator

// The one-line text of a rule in the column emphasis dialog:
// "When value '<operator> <operand>' then '<prepend><replacement><append>' "
// and " and 'stop'" when the rule stops later rules.
QString describeEmphasis(const crEmphasis2 &rule);
