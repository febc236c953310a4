// The texts with which the designer shows conditions, HAVING and case
// conditions, join words and emphasis rules; the operator tokens of a rule.

#include <QtTest>

#include "crcondition.h"
#include "cremphasis2.h"
#include "vxaggregatedialog.h"
#include "vxcasestatementdialog.h"
#include "vxdesignertext.h"

// Checks the designer's wording functions against tables of expected strings. A slot ending in
// _data fills the rows, and the slot of the same name without that ending runs once per row,
// fetches the columns by name and compares. One table feeds a condition through
// describeCondition() and the conditionText() of two dialogs, so three wordings stay side by side.
// The operator tests split a rule's value into a code and an operand, and the emphasis test joins
// both again into a sentence. The metatype declarations must come before the first addColumn()
// that stores these structs in a row.
Q_DECLARE_METATYPE(crCondition)
Q_DECLARE_METATYPE(crEmphasis2)

namespace {

// Fills just the operand members that belong to the given type, so a row shows which member the
// texts read. An operand left out is passed as a null QString, and b is used by type 4 alone.
crCondition condition(int type, int negated, const QString &a = QString(), const QString &b = QString())
{
    crCondition c;
    c._Type = type;
    // Stored as given, not reduced to 0 or 1, so that rows can pass other nonzero flags such as 7.
    c._Not = negated;
    switch (type) {
    case 0:
        c._EqualTo = a;
        break;
    case 1:
        c._LessThan = a;
        break;
    case 2:
        c._GreaterThan = a;
        break;
    case 3:
        c._InSet = a;
        break;
    case 4:
        c._BetweenX = a;
        c._BetweenY = b;
        break;
    case 5:
        c._Like = a;
        break;
    default:
        // A type outside 0 to 5 still gets its text here, so the unknown-type row can show that
        // the operand does not reach the output.
        c._EqualTo = a;
    }
    return c;
}

// The value string carries both the operator token and the operand, for example "!= 5". Texts left
// out stay null, and a null replacement is what describeEmphasis() shows as 'Original Value'.
crEmphasis2 rule(const QString &value, const QString &prepend = QString(), const QString &replace = QString(),
    const QString &append = QString(), int stop = 0)
{
    crEmphasis2 r;
    r._Value = value;
    r._Prepend = prepend;
    r._ReplaceWith = replace;
    r._Append = append;
    r._StopProcessing = stop;
    return r;
}

// One condition through the three texts the designer shows it with.
void conditionRows()
{
    // Column names and types must match the QFETCH calls in conditions(), and each row must stream
    // its values in the order of these columns.
    QTest::addColumn<crCondition>("condition");
    QTest::addColumn<QString>("described"); // the filter lists' text
    QTest::addColumn<QString>("having"); // the Aggregate dialog's, on the field "position"
    QTest::addColumn<QString>("cased"); // the Case Statement dialog's, on the field "position"

    // An untouched condition counts as no condition in the dialogs: the having text is null and
    // the case text is the bare field name. The filter text has no such special case.
    QTest::newRow("default condition") << crCondition() << "is equal to ''" << QString() << "position";
    QTest::newRow("equal to") << condition(0, 0, "5") << "is equal to '5'"
                              << "position equal to '5'"
                              << "position is equal to '5'";
    // Unlike the row above, type, flag and an empty but non-null value have been assigned, and the
    // two dialogs now spell the condition out.
    QTest::newRow("empty value, set type") << condition(0, 0, "") << "is equal to ''"
                                           << "position equal to ''"
                                           << "position is equal to ''";
    QTest::newRow("not equal to") << condition(0, 1, "5") << "is not equal to '5'"
                                  << "position not equal to '5'"
                                  << "position is not equal to '5'";
    QTest::newRow("less than") << condition(1, 0, "3") << "is less than '3'"
                               << "position less than '3'"
                               << "position is less than '3'";
    // Negating an ordering gives the complementary ordering instead of an added "not": not less
    // than 3 is greater than or equal to 3.
    QTest::newRow("negated less than turns around")
        << condition(1, 1, "3") << "is greater than or equal to '3'"
        << "position greater than or equal to '3'"
        << "position is greater than or equal to '3'";
    // The flag 7 shows that negation means nonzero, not exactly 1.
    QTest::newRow("negated greater than turns around")
        << condition(2, 7, "3") << "is less than or equal to '3'"
        << "position less than or equal to '3'"
        << "position is less than or equal to '3'";
    // The set is one string and is quoted as a whole, not item by item.
    QTest::newRow("in shows the joined items") << condition(3, 0, "a,b") << "is in 'a,b'"
                                               << "position in 'a,b'"
                                               << "position is in 'a,b'";
    QTest::newRow("not in") << condition(3, 1, "1,2") << "is not in '1,2'"
                            << "position not in '1,2'"
                            << "position is not in '1,2'";
    QTest::newRow("between") << condition(4, 0, "1", "5") << "is between '1' and '5'"
                             << "position between '1' and '5'"
                             << "position is between '1' and '5'";
    QTest::newRow("not between") << condition(4, 1, "1", "10") << "is not between '1' and '10'"
                                 << "position not between '1' and '10'"
                                 << "position is not between '1' and '10'";
    QTest::newRow("like") << condition(5, 0, "%shop_") << "is like '%shop_'"
                          << "position like '%shop_'"
                          << "position is like '%shop_'";
    QTest::newRow("not like") << condition(5, 1, "a") << "is not like 'a'"
                              << "position not like 'a'"
                              << "position is not like 'a'";
    // The inner apostrophe is not doubled, and %1 and %2 must survive. Filling a template with
    // chained arg() calls would let a later call replace markers that came in with the operand.
    QTest::newRow("quotes and placeholders stay as typed")
        << condition(0, 0, "O'Neil %1 %2") << "is equal to 'O'Neil %1 %2'"
        << "position equal to 'O'Neil %1 %2'"
        << "position is equal to 'O'Neil %1 %2'";
    // An unknown type gives a fixed text with neither the field name nor the operand.
    QTest::newRow("unknown type") << condition(7, 0, "x") << "Unknow Condition"
                                  << "Unknown Condition"
                                  << "Unknown Condition";
    QTest::newRow("unknown type, negated") << condition(-1, 1) << "Unknow Condition"
                                           << "Unknown Condition"
                                           << "Unknown Condition";
    // The OR flag alone makes the condition differ from a default one, so both dialogs print it,
    // although value and type were never set.
    crCondition ored;
    ored._Ored = 1;
    QTest::newRow("only joined by OR: not empty") << ored << "is equal to ''"
                                                  << "position equal to ''"
                                                  << "position is equal to ''";
}

} // namespace

// QTest finds the tests as private slots through the meta-object, which is why Q_OBJECT and the
// moc include at the end are needed.
class tst_DesignerTexts : public QObject
{
    Q_OBJECT

private slots:
    void conditions_data() { conditionRows(); }
    void conditions();
    void joinWords();
    void negatedDescriptions();
    void operators_data();
    void operators();
    void operatorTable();
    void describeEmphasis_data();
    void describeEmphasis();
};

void tst_DesignerTexts::conditions()
{
    QFETCH(crCondition, condition);
    QFETCH(QString, described);
    QFETCH(QString, having);
    QFETCH(QString, cased);

    QCOMPARE(describeCondition(condition), described);

    // Both dialogs receive this field before conditionText() is asked, because their expected
    // texts begin with its name.
    crField field;
    field._Name = QStringLiteral("position");
    vxAggregateDialog aggregate;
    aggregate.setAggregate(crAggregate(), field);
    QCOMPARE(aggregate.conditionText(condition), having);
    // QCOMPARE treats a null and an empty QString as equal, so the null state that marks "no
    // condition" needs its own comparison.
    QCOMPARE(aggregate.conditionText(condition).isNull(), having.isNull());
    vxCaseStatementDialog caseStatement;
    caseStatement.setCaseFunction(crCaseFunction(), field);
    QCOMPARE(caseStatement.conditionText(condition), cased);
}

void tst_DesignerTexts::joinWords()
{
    QCOMPARE(conditionJoinWord(0), QStringLiteral("AND"));
    QCOMPARE(conditionJoinWord(1), QStringLiteral("OR"));
    // Any nonzero flag joins with OR, negative ones included.
    QCOMPARE(conditionJoinWord(-3), QStringLiteral("OR"));
}

void tst_DesignerTexts::negatedDescriptions()
{
    // The position in the list is the condition type, 0 to 5.
    const QStringList expected { "(is not equal to)", "(is greater than or equal to)",
        "(is less than or equal to)", "(is not in)", "(is not between)", "(is not like)" };
    for (int type = 0; type < 6; ++type)
        QCOMPARE(negatedConditionDescription(type), expected.at(type));
    // The values just outside the range on both sides must give an empty text.
    QVERIFY(negatedConditionDescription(6).isEmpty());
    QVERIFY(negatedConditionDescription(-1).isEmpty());
}

void tst_DesignerTexts::operators_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("operand");

    // Without a known token the code is 0 and the whole value is the operand.
    QTest::newRow("no token") << "5" << 0 << "5";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("'= ' is no token") << "= 5" << 0 << "= 5";
    QTest::newRow("!=") << "!= 5" << 1 << "5";
    // Two spellings share code 1, so the code alone cannot tell which one was stored.
    QTest::newRow("<> reads as !=") << "<> 5" << 1 << "5";
    QTest::newRow("in") << "in a,b" << 2 << "a,b";
    // The trailing blank belongs to the token, so "in " is complete with an empty operand, whereas
    // "in" is plain text.
    QTest::newRow("bare 'in ' token") << "in " << 2 << "";
    QTest::newRow("'in' without its blank") << "in" << 0 << "in";
    // This token is matched with its case, while the parenthesised tokens and whole-value words
    // below are also accepted in capitals.
    QTest::newRow("In in capitals is no token") << "In a" << 0 << "In a";
    QTest::newRow("!in") << "!in a" << 3 << "a";
    QTest::newRow("<") << "< 3" << 4 << "3";
    // The blank inside the token keeps the two apart: "<= 3" does not begin with "< ".
    QTest::newRow("<=") << "<= 3" << 5 << "3";
    QTest::newRow(">") << "> 3" << 6 << "3";
    QTest::newRow(">=") << ">= 3" << 7 << "3";
    QTest::newRow("sw") << "sw http" << 8 << "http";
    QTest::newRow("ew") << "ew .com" << 9 << ".com";
    QTest::newRow("in(domain names)") << "in(domain names) Competitors" << 10 << "Competitors";
    QTest::newRow("!in(domain names) in capitals") << "!IN(Domain Names) Mine" << 11 << "Mine";
    QTest::newRow("in(keywords) in capitals") << "IN(KEYWORDS) Cars" << 12 << "Cars";
    QTest::newRow("!in(keywords)") << "!in(keywords) a,b" << 13 << "a,b";
    // From code 14 on the word is the entire value, so no operand remains.
    QTest::newRow("added") << "added" << 14 << "";
    QTest::newRow("removed") << "Removed" << 15 << "";
    QTest::newRow("up") << "UP" << 16 << "";
    QTest::newRow("down") << "down" << 17 << "";
    QTest::newRow("unchanged") << "unchanged" << 18 << "";
    QTest::newRow("zero") << "zero" << 19 << "";
    QTest::newRow("highlight") << "highlight" << 20 << "";
    // Such a word must match the complete value. With text behind it, the value falls back to code
    // 0 and is kept whole.
    QTest::newRow("whole value followed by text") << "addedfoo" << 0 << "addedfoo";
    // Here code 0 does not mean an untouched value: the prefix is cut off and just the name
    // remains.
    QTest::newRow("search engines: no operator, token removed")
        << "in(search engines) Google" << 0 << "Google";
    QTest::newRow("not search engines") << "!In(Search Engines) G" << 0 << "G";
}

void tst_DesignerTexts::operators()
{
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, operand);
    QCOMPARE(vxEmphasisOperator::code(value), code);
    QCOMPARE(vxEmphasisOperator::operand(value), operand);
}

void tst_DesignerTexts::operatorTable()
{
    // Both lists are indexed by operator code, so inserting an entry shifts the codes of all that
    // follow.
    const QStringList texts { "Equal To", "Not Equal To", "In", "No In", "Less Than", "Less Than or Equal To",
        "Greater Than", "Greater Than or Equal To", "Start With", "Ends With", "In(Domain Names)",
        "Not In(Domain Names)", "In(Keywords)", "Not In(Keywords)", "Added", "Removed", "Up", "Down",
        "Unchanged", "Zero", "Highlight" };
    const QStringList tokens { "", "!= ", "in ", "!in ", "< ", "<= ", "> ", ">= ", "sw ", "ew ",
        "in(domain names) ", "!in(domain names) ", "in(keywords) ", "!in(keywords) ", "added", "removed",
        "up", "down", "unchanged", "zero", "highlight" };
    // The count is pinned to a number because it also bounds the loop; a smaller count would
    // otherwise just test fewer codes.
    QCOMPARE(vxEmphasisOperator::count, 21);
    for (int code = 0; code < vxEmphasisOperator::count; ++code) {
        QCOMPARE(vxEmphasisOperator::text(code), texts.at(code));
        QCOMPARE(vxEmphasisOperator::token(code), tokens.at(code));
        // A token followed by an operand reads back as its own code.
        const QString value = tokens.at(code) + (code < 14 ? QStringLiteral("x") : QString());
        // Code 2 gives "in x", which reads back as 2. Codes from 14 on get no operand, since
        // "addedx" would read back as 0.
        QCOMPARE(vxEmphasisOperator::code(value), code);
        QVERIFY(vxEmphasisOperator::note(code).startsWith(QLatin1String("<b>NOTE:</b> ")));
    }
    // Codes outside 0 to 20 are answered as code 0: its note, its text and its empty token.
    QCOMPARE(vxEmphasisOperator::note(0), vxEmphasisOperator::note(21));
    QCOMPARE(vxEmphasisOperator::text(-1), QStringLiteral("Equal To"));
    QVERIFY(vxEmphasisOperator::token(21).isEmpty());
    QVERIFY(vxEmphasisOperator::note(15).contains(QLatin1String("greater then zero")));
}

void tst_DesignerTexts::describeEmphasis_data()
{
    QTest::addColumn<crEmphasis2>("rule");
    QTest::addColumn<QString>("text");

    // With an empty operand no blank follows the operator text inside the quotes, but the sentence
    // itself ends with one.
    QTest::newRow("default rule") << crEmphasis2() << "When value 'Equal To' then 'Original Value' ";
    QTest::newRow("not equal, bold") << rule("!= 5", "<b>", QString(), "</b>")
                                     << "When value 'Not Equal To 5' then '<b>Original Value</b>' ";
    // The sentence already ends in a blank and the stop part starts with another, hence the two
    // blanks.
    QTest::newRow("with stop: two blanks before and") << rule("!= 5", "<b>", QString(), "</b>",
        2) << "When value 'Not Equal To 5' then '<b>Original Value</b>'  and 'stop'";
    // The operator appears with its display text, not with the token as typed, while the operand
    // keeps its case.
    QTest::newRow("replacement") << rule("IN(KEYWORDS) Cars", QString(), "Car!")
                                 << "When value 'In(Keywords) Cars' then 'Car!' ";
    QTest::newRow("whole value has no operand") << rule("added", "<font color=green>", "new", "</font>")
                                                << "When value 'Added' then '<font color=green>new</font>' ";
    QTest::newRow("empty operand") << rule("in ") << "When value 'In' then 'Original Value' ";
    // The markers come from the rule's own texts and must not be filled in. A stop flag of 1 reads
    // the same as the 2 used above.
    QTest::newRow("placeholders in texts stay") << rule("%1", "%2", "%3", "[[diff]]", 1)
                                                << "When value 'Equal To %1' then '%2%3[[diff]]'  and 'stop'";
}

void tst_DesignerTexts::describeEmphasis()
{
    QFETCH(crEmphasis2, rule);
    QFETCH(QString, text);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::describeEmphasis(rule), text);
}

QTEST_MAIN(tst_DesignerTexts)
#include "tst_designertexts.moc"
