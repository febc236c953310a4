/*
 * Puts stored report filters and emphasis rules into words for the user. A filter condition
 * carries a type number that selects a phrase, plus a flag that selects its negated form. An
 * emphasis rule keeps operator and operand together in one string, such as "<= 10", which code()
 * and operand() take apart using the token table. describeEmphasis() builds on those two and on
 * text() to make a full sentence. The tables hold untranslated text and are translated at each
 * call, so the wording follows the language then installed.
 */
#include "vxdesignertext.h"

#include <QCoreApplication>

#include "crcondition.h"
#include "cremphasis2.h"

namespace {

// Must stay equal to the literal context in the QT_TRANSLATE_NOOP marks used with it: the macro
// needs a literal, and a lookup under another context would not find the translation.
const char *const kFilterContext = "vxColumnFilterBase";

// The two wordings of one condition type. The negated one is the logical opposite, so "is less
// than" pairs with "is greater than or equal to".
struct Phrase
{
    const char *plain;
    const char *negated;
};

// Indexed by crCondition::_Type, 0 to 5, so the order must match the cases in describeCondition().
// A new type needs a row here and in kNegatedDescriptions, a case there, and wider range checks.
const Phrase kPhrases[] = {
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is equal to"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is not equal to") },
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is less than"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is greater than or equal to") },
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is greater than"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is less than or equal to") },
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is in"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is not in") },
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is between"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is not between") },
    { QT_TRANSLATE_NOOP("vxColumnFilterBase", "is like"),
        QT_TRANSLATE_NOOP("vxColumnFilterBase", "is not like") },
};

// Indexed by the same type numbers as kPhrases, but these texts belong to another translation
// context.
const char *const kNegatedDescriptions[] = {
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is not equal to)"),
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is greater than or equal to)"),
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is less than or equal to)"),
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is not in)"),
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is not between)"),
    QT_TRANSLATE_NOOP("vxFieldFilterBase", "(is not like)"),
};

// Takes the context at run time because the texts here come from several; this is a free function,
// not QObject's tr().
QString tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// One emphasis operator: the token that stands for it in a stored value, its name for the user,
// and the hint that explains what to enter.
struct Operator
{
    const char *token;
    const char *text;
    const char *note;
};

// The row number is the operator code, so the rows must keep the order of the vxEmphasisOperator
// constants. A token that takes an operand ends in a space, which is part of it: "in " does not
// match "inside", and "< " does not match "<= 10". The whole-value tokens, "added" to "highlight",
// have no such space. Equal To has an empty token because it is what remains when no other
// matches. Tokens are stored data and are not translated.
const Operator kOperators[vxEmphasisOperator::count] = {
    { "", QT_TRANSLATE_NOOP("vxEmphasisBase", "Equal To"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is equal to the value, the Then section "
            "will "
            "be applied.") },
    { "!= ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Not Equal To"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is not equal to the value, the Then "
            "section "
            "will be applied.") },
    { "in ", QT_TRANSLATE_NOOP("vxEmphasisBase", "In"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a comma separated list of values that when the column data is equal to one "
            "of "
            "the items, the Then section will be applied.") },
    { "!in ", QT_TRANSLATE_NOOP("vxEmphasisBase", "No In"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a comma separated list of values that when the column data is not equal to "
            "one "
            "of the items, the Then section will be applied.") },
    { "< ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Less Than"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is less than the value, the Then section "
            "will "
            "be applied.") },
    { "<= ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Less Than or Equal To"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is less than or equal to the value, the "
            "Then "
            "section will be applied.") },
    { "> ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Greater Than"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is greater than the value, the Then "
            "section "
            "will be applied.") },
    { ">= ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Greater Than or Equal To"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data is greater than or equal to the value, the "
            "Then section will be applied.") },
    { "sw ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Start With"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data starts with the value, the Then section "
            "will "
            "be applied.") },
    { "ew ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Ends With"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter a value that when the column data ends with the value, the Then section will "
            "be "
            "applied.") },
    { "in(domain names) ", QT_TRANSLATE_NOOP("vxEmphasisBase", "In(Domain Names)"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter one or more Domain Name categories, separated by commas, that when the "
            "column "
            "data is in one of these categories, the Then section will be applied. Category names are case "
            "sensitive.") },
    { "!in(domain names) ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Not In(Domain Names)"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter one or more Domain Name categories, separated by commas, that when the "
            "column "
            "data is not in one of these categories, the Then section will be applied. Category names are "
            "case "
            "sensitive.") },
    { "in(keywords) ", QT_TRANSLATE_NOOP("vxEmphasisBase", "In(Keywords)"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter one or more Keyword categories, separated by commas, that when the column "
            "data "
            "is in one of these categories, the Then section will be applied. Category names are case "
            "sensitive.") },
    { "!in(keywords) ", QT_TRANSLATE_NOOP("vxEmphasisBase", "Not In(Keywords)"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> Enter one or more Keyword categories, separated by commas, that when the column "
            "data "
            "is not in one of these categories, the Then section will be applied. Category names are case "
            "sensitive.") },
    { "added", QT_TRANSLATE_NOOP("vxEmphasisBase", "Added"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the prior column "
            "value is zero (=0) and this column is greater than zero (>0), the Then section will be "
            "applied.") },
    { "removed", QT_TRANSLATE_NOOP("vxEmphasisBase", "Removed"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the prior column "
            "value is greater then zero (>0) and this column is equal to zero (=0), the Then section will be "
            "applied.") },
    { "up", QT_TRANSLATE_NOOP("vxEmphasisBase", "Up"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the prior column "
            "value is greater than this column (i.e., the difference is positive), the Then section will be "
            "applied.") },
    { "down", QT_TRANSLATE_NOOP("vxEmphasisBase", "Down"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the prior column "
            "value is less than this column (i.e., the difference is negative), the Then section will be "
            "applied.") },
    { "unchanged", QT_TRANSLATE_NOOP("vxEmphasisBase", "Unchanged"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the prior column "
            "value is equal to this column (i.e., the difference is zero), the Then section will be "
            "applied.") },
    { "zero", QT_TRANSLATE_NOOP("vxEmphasisBase", "Zero"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Cross-tab reports. When selected, if the column value "
            "is "
            "zero (0), the Then section will be applied.") },
    { "highlight", QT_TRANSLATE_NOOP("vxEmphasisBase", "Highlight"),
        QT_TRANSLATE_NOOP("vxEmphasisBase",
            "<b>NOTE:</b> This option only works with Grouped or Subgrouped reports. When selected, the "
            "first "
            "grouped value above the detail row is parsed on spaces and the resulting text used to highlight "
            "matches in this column.") },
};

// Guards the table lookups that take a code from outside; codes returned by code() are already
// valid.
bool inRange(int code)
{
    return code >= 0 && code < vxEmphasisOperator::count;
}

} // namespace

// Picks the phrase by type and negation, then adds the operand field that belongs to that type;
// the other operand fields are ignored. Type 1 with _Not set and _LessThan "5" gives "is greater
// than or equal to '5'"; type 4 without _Not, from "1" to "10", gives "is between '1' and '10'".
QString describeCondition(const crCondition &condition)
{
    // Has to come before the table is indexed, as the type is used directly as a row number.
    if (condition._Type < 0 || condition._Type > 5)
        return tr(kFilterContext, QT_TRANSLATE_NOOP("vxColumnFilterBase", "Unknow Condition"));
    const Phrase &phrase = kPhrases[condition._Type];
    const QString words = tr(kFilterContext, condition._Not != 0 ? phrase.negated : phrase.plain);
    switch (condition._Type) {
    case 0:
        return tr(kFilterContext, QT_TRANSLATE_NOOP("vxColumnFilterBase", "%1 '%2'"))
            .arg(words, condition._EqualTo);
    case 1:
        // The same source text as in case 0, where it is marked for translation, so one translated
        // entry serves all the single-operand cases.
        return tr(kFilterContext, "%1 '%2'").arg(words, condition._LessThan);
    case 2:
        return tr(kFilterContext, "%1 '%2'").arg(words, condition._GreaterThan);
    case 3:
        return tr(kFilterContext, "%1 '%2'").arg(words, condition._InSet);
    case 4:
        return tr(kFilterContext, QT_TRANSLATE_NOOP("vxColumnFilterBase", "%1 '%2' and '%3'"))
            .arg(words, condition._BetweenX, condition._BetweenY);
    // Can only be type 5, since the check at the top has returned for everything outside 0 to 5.
    default:
        return tr(kFilterContext, "%1 '%2'").arg(words, condition._Like);
    }
}

// Any nonzero value counts as OR.
QString conditionJoinWord(int ored)
{
    return ored != 0 ? tr(kFilterContext, QT_TRANSLATE_NOOP("vxColumnFilterBase", "OR"))
                     : tr(kFilterContext, QT_TRANSLATE_NOOP("vxColumnFilterBase", "AND"));
}

// A type outside 0 to 5 gives an empty string here, not a message as in describeCondition().
QString negatedConditionDescription(int type)
{
    if (type < 0 || type > 5)
        return QString();
    return tr("vxFieldFilterBase", kNegatedDescriptions[type]);
}

namespace vxEmphasisOperator {

// Finds the operator by comparing the start of the value, or all of it, with the tokens. Every
// string gets a code: an empty value, or one with no known token, is EqualTo. The space counts, so
// "< 5" is a less-than test while "<5" is compared as the literal text "<5".
int code(const QString &value)
{
    // Two spellings are read for this operator, but the table holds only "!= ", which is why it is
    // handled outside the loop.
    if (value.startsWith(QLatin1String("!= ")) || value.startsWith(QLatin1String("<> ")))
        return NotEqualTo;
    // Case matters for these tokens: "in a,b" is In, but "IN a,b" falls through to EqualTo. No
    // token here is the start of another, so the order of the tests does not affect the result.
    for (int c = In; c <= EndsWith; ++c) {
        if (value.startsWith(QLatin1String(kOperators[c].token)))
            return c;
    }
    // From here on case is ignored; the table's tokens must therefore be in lower case to match.
    const QString lower = value.toLower();
    for (int c = InDomainNames; c <= NotInKeywords; ++c) {
        if (lower.startsWith(QLatin1String(kOperators[c].token)))
            return c;
    }
    // These must equal the entire value: "Up" is the Up operator, while "upper" is ordinary text
    // to compare with.
    for (int c = Added; c <= Highlight; ++c) {
        if (lower == QLatin1String(kOperators[c].token))
            return c;
    }
    return EqualTo;
}

// Returns what follows the token, in its original case, since the lower-case form is used only for
// matching. "<= 10" gives "10", "in(keywords) Brand" gives "Brand", and "added" gives an empty
// string because the token is the whole value.
QString operand(const QString &value)
{
    const int c = code(value);
    if (isWholeValue(c))
        return QString();
    // "<> " is cut correctly too, because it has the same three characters in length as the
    // table's "!= ". Another spelling of a different length would need its own handling.
    if (c != EqualTo)
        return value.mid(int(qstrlen(kOperators[c].token)));
    // Tokens the reports know but the dialog offers no operator for.
    const QString lower = value.toLower();
    for (const char *engines : { "in(search engines) ", "!in(search engines) " }) {
        if (lower.startsWith(QLatin1String(engines)))
            return value.mid(int(qstrlen(engines)));
    }
    return value;
}

// The reverse of code() for operators with a token: "< " in front of "5" is read back as less
// than. A value stored as "<> 5" would come back as "!= 5". An unknown code gives the same empty
// string as EqualTo.
QString token(int code)
{
    return inRange(code) ? QString::fromLatin1(kOperators[code].token) : QString();
}

// Relies on the constants from Added to Highlight being consecutive; an operator that takes an
// operand must not be placed between them, or operand() would drop its text.
bool isWholeValue(int code)
{
    return code >= Added && code <= Highlight;
}

// An unknown code shows the first row, Equal To, in keeping with the empty token it gets from
// token().
QString text(int code)
{
    return tr("vxEmphasisBase", kOperators[inRange(code) ? code : 0].text);
}

// The notes contain HTML markup, so they need a widget that shows rich text.
QString note(int code)
{
    return tr("vxEmphasisBase", kOperators[inRange(code) ? code : 0].note);
}

} // namespace vxEmphasisOperator

// Combines the test with its effect. With _Value "> 10", _Prepend "[", _Append "]" and no
// replacement, the test reads 'Greater Than 10' and the result '[Original Value]'. A rule for "up"
// has no operand, so its test is just 'Up'.
QString describeEmphasis(const crEmphasis2 &rule)
{
    const int code = vxEmphasisOperator::code(rule._Value);
    QString when = vxEmphasisOperator::text(code);
    const QString operand = vxEmphasisOperator::operand(rule._Value);
    if (!operand.isEmpty())
        when += QLatin1Char(' ') + operand;
    // An empty replacement is described as keeping the original value. This phrase and those below
    // use the context "vxEmphasizeBase", whereas operator names use "vxEmphasisBase"; the two
    // spellings are separate lookups.
    const QString replacement = !rule._ReplaceWith.isEmpty()
        ? rule._ReplaceWith
        : tr("vxEmphasizeBase", QT_TRANSLATE_NOOP("vxEmphasizeBase", "Original Value"));
    const QString stop = rule._StopProcessing != 0
        ? tr("vxEmphasizeBase", QT_TRANSLATE_NOOP("vxEmphasizeBase", " and 'stop'"))
        : QString();
    // All five parts go into one arg() call, which fills the markers in a single pass. With
    // chained calls, an operand or prefix that itself contained "%2" would be taken for a marker.
    return tr("vxEmphasizeBase", QT_TRANSLATE_NOOP("vxEmphasizeBase", "When value '%1' then '%2%3%4' %5"))
        .arg(when, rule._Prepend, replacement, rule._Append, stop);
}
