// The emphasis formatter: escaping, URL parts, the rule operators in their
// evaluation order, the cross-tab comparisons, highlighting, row colours and
// the category lookups.

#include <QtTest>

#include "crpositionsummary.h"
#include "re_detail.h"
#include "re_printer_rich_text.h"
#include "re_report.h"
#include "vxemphasizeformatter.h"

namespace {

// Fills the parts that most tests need; a replacement or a row colour is set on the result by the
// caller. A stop other than 0 keeps later rules from running once this one has matched.
crEmphasis2 rule(
    const QString &value, const QString &prepend = QString(), const QString &append = QString(), int stop = 0)
{
    crEmphasis2 r;
    r._Value = value;
    r._Prepend = prepend;
    r._Append = append;
    r._StopProcessing = stop;
    return r;
}

// Makes columns named C0, C1 and so on, without rules. Tests keep the result in a local variable,
// hand its address to the formatter and go on editing it, so it has to outlive the formatter.
crPositionSummary columns(int count, int type = 0)
{
    crPositionSummary rc;
    rc._Type = type;
    for (int i = 0; i < count; ++i) {
        crColumn column;
        column._Name = QStringLiteral("C%1").arg(i);
        rc.crColumns.push_back(column);
    }
    return rc;
}

// Counts the category reads instead of asking a project.
class tFormatter : public vxEmphasizeFormatter
{
public:
    using vxEmphasizeFormatter::vxEmphasizeFormatter;
    // Counts both kinds of category together, which lets categories() tell a remembered set from
    // one read again.
    int loads = 0;

protected:
    void loadDomainCategory(const QString &name, QSet<QString> &members) override
    {
        // Counted before the name is looked at, so a category that turns out empty, such as
        // "Mine", counts as a read too.
        ++loads;
        if (name == QLatin1String("Competitors"))
            members.insert(QStringLiteral("rival.com"));
    }
    void loadKeywordCategory(const QString &name, QSet<QString> &members) override
    {
        ++loads;
        if (name == QLatin1String("Money"))
            members.insert(QStringLiteral("cheap widgets"));
    }
};

// A report tree with one detail under the root.
struct tRow
{
    // The title matters: highlightAndGroups() uses it as the words to find for a row that has no
    // group above it.
    reReport report { QStringLiteral("Cheap Flights") };
    // The constructor adds this to the report before it fills in the values. The pointer stays
    // usable for as long as the tRow lives.
    reDetail *detail = new reDetail;
    explicit tRow(const QStringList &values)
    {
        report.add(detail);
        for (const QString &value : values)
            detail->_values << reValue(value);
    }
};

} // namespace

// The tests share one pattern: build the columns, give them to a tFormatter, call resetRules() so
// that the rules are compiled, then ask for cell texts. What a test changes in the rules
// afterwards needs another resetRules() to take effect.
class tst_vxEmphasizeFormatter : public QObject
{
    Q_OBJECT

private slots:
    void escaping();
    void urlParts_data();
    void urlParts();
    void operators_data();
    void operators();
    void evaluationOrder();
    void crosstabComparisons();
    void highlightAndGroups();
    void rowColour();
    void categories();
    void outOfRange();
};

void tst_vxEmphasizeFormatter::escaping()
{
    crPositionSummary rc = columns(2);
    // An else value makes column 1 one whose text comes from the definition. That is the
    // difference between the two columns here, and it decides whether the <html> wrapper is
    // removed or escaped.
    rc.crColumns[1].crCaseFunction._ElseValue = QStringLiteral("x");
    tFormatter formatter(&rc);
    formatter.resetRules();
    tRow row({ QStringLiteral("<b>"), QStringLiteral("<html><b>x</b></html>") });
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("&lt;b&gt;"));
    // Only a column whose text the definition makes may pass markup.
    QCOMPARE(formatter.cell_text(row.detail, 1), QStringLiteral("<b>x</b>"));
    // Column 0 has no such definition, so the same kind of wrapper, here in capitals, is shown as
    // plain characters.
    tRow scraped({ QStringLiteral("<HTML><script>x</script></HTML>"), QString() });
    QCOMPARE(formatter.cell_text(scraped.detail, 0),
        QStringLiteral("&lt;HTML&gt;&lt;script&gt;x&lt;/script&gt;&lt;/HTML&gt;"));
    // A replacement is the definition's own text.
    crEmphasis2 replace = rule(QStringLiteral("<b>"));
    // The <html> wrapper marks the replacement as markup and is dropped from the result, even
    // though the column's own values are escaped.
    replace._ReplaceWith = QStringLiteral("<html><i>bold</i></html>");
    rc.crColumns[0].crEmphasize2.push_back(replace);
    formatter.resetRules();
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("<i>bold</i>"));
}

void tst_vxEmphasizeFormatter::urlParts_data()
{
    QTest::addColumn<QList<int>>("flags"); // host, path, file name, fragment, query
    QTest::addColumn<QString>("expected");
    QTest::newRow("host and path") << QList<int> { 1, 1, 0, 0, 0 } << "www.example.com/dir/sub/";
    QTest::newRow("file name") << QList<int> { 0, 0, 1, 0, 0 } << "page.html";
    // The query is escaped after it is cut out. Left alone, "&reg" in it could be read by HTML as
    // a character reference.
    QTest::newRow("query") << QList<int> { 0, 0, 0, 0, 1 } << "?q=&lt;1&amp;reg=&quot;eu&quot;";
    // The output puts the fragment first, although in the address it follows the query.
    QTest::newRow("fragment before query")
        << QList<int> { 0, 0, 0, 1, 1 } << "#frag?q=&lt;1&amp;reg=&quot;eu&quot;";
    QTest::newRow("path alone") << QList<int> { 0, 1, 0, 0, 0 } << "/dir/sub/";
}

void tst_vxEmphasizeFormatter::urlParts()
{
    QFETCH(QList<int>, flags);
    QFETCH(QString, expected);
    crPositionSummary rc = columns(1);
    // These switches belong to the column's list and not to a rule in it, so they work here with
    // the list empty.
    crEmphasize2 &e = rc.crColumns[0].crEmphasize2;
    e._ShowHost = flags.at(0);
    e._ShowPath = flags.at(1);
    e._ShowFileName = flags.at(2);
    e._ShowFragment = flags.at(3);
    e._ShowQuery = flags.at(4);
    tFormatter formatter(&rc);
    formatter.resetRules();
    tRow row({ QStringLiteral("http://www.example.com/dir/sub/page.html?q=<1&reg=\"eu\"#frag") });
    QCOMPARE(formatter.cell_text(row.detail, 0), expected);
}

void tst_vxEmphasizeFormatter::operators_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("matches");
    QTest::newRow("equal") << "abc"
                           << "abc" << true;
    QTest::newRow("equal is exact") << "abc"
                                    << "ABC" << false;
    // The rule is taken as plain text, so it would match a cell that reads "= 5" and not one that
    // reads "5".
    QTest::newRow("'= ' is no operator") << "= 5"
                                         << "5" << false;
    QTest::newRow("not equal") << "!= 5"
                               << "6" << true;
    QTest::newRow("not equal, other form") << "<> 5"
                                           << "5" << false;
    // The empty item between the commas does not end the list: "b" after it is still found.
    QTest::newRow("in") << "in a,,b"
                        << "b" << true;
    // The second item is " b" with its blank, which differs from "b".
    QTest::newRow("in, items not trimmed") << "in a, b"
                                           << "b" << false;
    QTest::newRow("not in") << "!in a,b"
                            << "c" << true;
    // Compared as text, "9" would come after "10" and the rule would fail.
    QTest::newRow("less, as numbers") << "< 10"
                                      << "9" << true;
    // Text that is no number counts as 0, and 0 is less than 1.
    QTest::newRow("less, text counts 0") << "< 1"
                                         << "abc" << true;
    QTest::newRow("less or equal") << "<= 10"
                                   << "10" << true;
    QTest::newRow("greater") << "> 3"
                             << "5" << true;
    // 2147483648 is 2^31 and does not fit a signed 32-bit integer; 4294967296 is 2^32, whose low
    // 32 bits are 0. The comparison holds just with wider numbers.
    QTest::newRow("greater, 64-bit") << "> 2147483648"
                                     << "4294967296" << true;
    QTest::newRow("greater or equal") << ">= 3"
                                      << "2" << false;
    QTest::newRow("starts with") << "sw ab"
                                 << "abc" << true;
    QTest::newRow("ends with") << "ew bc"
                               << "abc" << true;
    QTest::newRow("search engines: as text") << "in(search engines) Google"
                                             << "Google" << true;
    QTest::newRow("zero") << "zero"
                          << "0" << true;
    // The operator's name is matched without regard to case. The row fails because the value is 1.
    QTest::newRow("zero, not") << "ZERO"
                               << "1" << false;
    // The row has a single value, so there is nothing to compare it with and the rule does not
    // match.
    QTest::newRow("added needs a cell to the left") << "added"
                                                    << "3" << false;
}

void tst_vxEmphasizeFormatter::operators()
{
    QFETCH(QString, rule);
    QFETCH(QString, value);
    QFETCH(bool, matches);
    crPositionSummary rc = columns(1);
    // The fetched variable named rule hides the helper function, hence the leading "::". The
    // brackets make a match visible in the text.
    rc.crColumns[0].crEmphasize2.push_back(::rule(rule, QStringLiteral("["), QStringLiteral("]")));
    tFormatter formatter(&rc);
    formatter.resetRules();
    tRow row({ value });
    QCOMPARE(
        formatter.cell_text(row.detail, 0), matches ? QLatin1Char('[') + value + QLatin1Char(']') : value);
}

void tst_vxEmphasizeFormatter::evaluationOrder()
{
    // Rules run in operator order: "!= x" (1) before "sw a" (8), whatever the list says.
    crPositionSummary rc = columns(1);
    // A reference into the columns, so the edits below reach the definition the formatter was
    // given.
    crEmphasize2 &e = rc.crColumns[0].crEmphasize2;
    e._Prepend = QStringLiteral("(");
    e._Append = QStringLiteral(")");
    // Both rules match "abc" and both stop. The one that runs first is therefore the one whose
    // text shows, and it is the second in the list.
    e.push_back(rule(QStringLiteral("sw a"), QStringLiteral("S"), QString(), 1));
    e.push_back(rule(QStringLiteral("!= x"), QStringLiteral("N"), QStringLiteral("n"), 1));
    tFormatter formatter(&rc);
    formatter.resetRules();
    tRow row({ QStringLiteral("abc") });
    // The N goes inside the column's opening bracket, but the rule's n comes after the closing
    // one.
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("(Nabc)n"));
    // Rules compile once per run: a change shows at the next run.
    e.clear();
    // An emptied list gives the plain text at once, although the compiled rules are still held:
    // with a new rule in the list, the next check gets the old N and n back instead of E.
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("abc"));
    rc.crColumns[0].crEmphasize2.push_back(rule(QStringLiteral("abc"), QStringLiteral("E")));
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("Nabcn"));
    formatter.resetRules();
    // After the reset the list is compiled anew and E, the rule now in it, applies.
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("Eabc"));
}

void tst_vxEmphasizeFormatter::crosstabComparisons()
{
    // Row column, pivot, value: cells after the row are judged by the value column's rules.
    crPositionSummary rc = columns(3, crPositionSummary::Crosstab);
    // The rules sit on the last of the three columns. The cells from index 1 on all use them,
    // however many values the row has.
    crEmphasize2 &e = rc.crColumns[2].crEmphasize2;
    // [[diff]] is replaced by the size of the change. "down" matches a number greater than the one
    // to its left and "up" a smaller one, so 0 to 3 is "down" by 3.
    e.push_back(rule(QStringLiteral("down"), QStringLiteral("[v[[diff]]]")));
    e.push_back(rule(QStringLiteral("up"), QStringLiteral("[^[[diff]]]")));
    e.push_back(rule(QStringLiteral("added"), QStringLiteral("[+]")));
    tFormatter formatter(&rc);
    formatter.resetRules();
    QCOMPARE(formatter.valueColumnIndex(), 2);
    QCOMPARE(formatter.crosstabColumnIndex(), 1);
    tRow row({ QStringLiteral("kw"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("1") });
    // The cell to the left is the row's heading, which is not compared, so no rule matches here.
    QCOMPARE(formatter.cell_text(row.detail, 1), QStringLiteral("0"));
    // From 0 to 3 both "added" and "down" match. Neither stops, so both texts are put in front,
    // with [+] outermost.
    QCOMPARE(formatter.cell_text(row.detail, 2), QStringLiteral("[+][v3]3"));
    // 3 to 1 is "up", and the difference is written as 2, without a sign.
    QCOMPARE(formatter.cell_text(row.detail, 3), QStringLiteral("[^2]1"));

    // "removed" before "up"; a stop on it keeps "up" out.
    e.clear();
    // Going from 5 to 0 matches both rules. The list names "up" first, yet the result has R alone.
    e.push_back(rule(QStringLiteral("up"), QStringLiteral("U")));
    e.push_back(rule(QStringLiteral("removed"), QStringLiteral("R"), QString(), 1));
    formatter.resetRules();
    tRow dropped({ QStringLiteral("kw"), QStringLiteral("5"), QStringLiteral("0") });
    QCOMPARE(formatter.cell_text(dropped.detail, 2), QStringLiteral("R0"));

    // "zero" with a cell to the left matches only when that one is 0 too.
    e.clear();
    // The row below reads 0, 4, 0, 0 after its heading. The first 0 has no value to its left and
    // is replaced, the one after 4 stays, and the one after another 0 is replaced.
    crEmphasis2 zero = rule(QStringLiteral("zero"));
    zero._ReplaceWith = QStringLiteral("--");
    e.push_back(zero);
    formatter.resetRules();
    tRow zeros({ QStringLiteral("kw"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("0"),
        QStringLiteral("0") });
    QCOMPARE(formatter.cell_text(zeros.detail, 1), QStringLiteral("--"));
    QCOMPARE(formatter.cell_text(zeros.detail, 3), QStringLiteral("0"));
    QCOMPARE(formatter.cell_text(zeros.detail, 4), QStringLiteral("--"));
}

void tst_vxEmphasizeFormatter::highlightAndGroups()
{
    // Two columns serve the heading levels and the other three the values of a row. The prefixes
    // G, S, 3 and 4 show which column's rules were used.
    crPositionSummary rc = columns(5);
    rc.crColumns[0].crEmphasize2._Prepend = QStringLiteral("G:");
    rc.crColumns[1].crEmphasize2._Prepend = QStringLiteral("S:");
    rc.crColumns[2].crEmphasize2.push_back(
        rule(QStringLiteral("highlight"), QStringLiteral("<u>"), QStringLiteral("</u>")));
    rc.crColumns[3].crEmphasize2._Prepend = QStringLiteral("3:");
    rc.crColumns[4].crEmphasize2._Prepend = QStringLiteral("4:");
    tFormatter formatter(&rc);
    rePrinterRichText printer;
    // Sets two heading levels, which moves the values of a row two columns on.
    printer._group_style = 2;
    printer.set_formatter(&formatter);
    formatter.resetRules();
    reReport report(QStringLiteral("Title"));
    auto *group = new reGroup(reValue(QStringLiteral("Engine <x>")));
    report.add(group);
    auto *sub = new reGroup(reValue(QStringLiteral("Cheap Flights")));
    group->add(sub);
    auto *detail = new reDetail;
    sub->add(detail);
    // The words to mark come from the group right above the row, "Cheap Flights", and are found
    // regardless of case. The outer group's "Engine <x>" plays no part.
    detail->_values << reValue(QStringLiteral("cheap flights to rome")) << reValue(QStringLiteral("a"))
                    << reValue(QStringLiteral("b"));
    QCOMPARE(formatter.heading_text(group), QStringLiteral("G:Engine &lt;x&gt;"));
    QCOMPARE(formatter.subheading_text(sub), QStringLiteral("S:Cheap Flights"));
    // With two heading levels, value i of a row is column i + 2.
    QCOMPARE(formatter.cell_text(detail, 0), QStringLiteral("<u>cheap</u> <u>flights</u> to rome"));
    // Value 1 belongs to column 3 and value 2 to column 4, so their prefixes are 3: and 4:.
    QCOMPARE(formatter.cell_text(detail, 1), QStringLiteral("3:a"));
    QCOMPARE(formatter.cell_text(detail, 2), QStringLiteral("4:b"));
    // A row right under the report takes the report's title as its words.
    tRow row({ QStringLiteral("cheap flights") });
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("<u>cheap</u> <u>flights</u>"));
    // Words are found in the escaped text as they read.
    auto *tom = new reGroup(reValue(QStringLiteral("Tom & Jerry")));
    group->add(tom);
    auto *show = new reDetail;
    tom->add(show);
    show->_values << reValue(QStringLiteral("tom & jerry show"));
    // The '&' is one of the group's words. The mark has to enclose the whole "&amp;", since tags
    // set inside it would break the reference.
    QCOMPARE(formatter.cell_text(show, 0), QStringLiteral("<u>tom</u> <u>&amp;</u> <u>jerry</u> show"));
    // Detaches the formatter while both objects still exist.
    printer.set_formatter(nullptr);
}

void tst_vxEmphasizeFormatter::rowColour()
{
    crPositionSummary rc = columns(1);
    // The value 3 is below both 4 and 9, so both rules match and neither stops. The second one's
    // text is no colour, and it must not replace the green set by the first.
    crEmphasis2 green = rule(QStringLiteral("< 4"));
    green._RowColor = QStringLiteral("#90EE90");
    crEmphasis2 hostile = rule(QStringLiteral("< 9"));
    hostile._RowColor = QStringLiteral("red\" onmouseover=\"alert(1)");
    rc.crColumns[0].crEmphasize2.push_back(green);
    rc.crColumns[0].crEmphasize2.push_back(hostile);
    tFormatter formatter(&rc);
    formatter.resetRules();
    QString colour;
    // The formatter keeps this pointer and writes through it while a cell is made, so it is set
    // before cell_text() and the string has to last through that call.
    formatter.row_color(&colour);
    tRow row({ QStringLiteral("3") });
    // The returned text is not needed; the call is made for the colour it leaves behind.
    formatter.cell_text(row.detail, 0);
    QCOMPARE(colour, QStringLiteral("#90EE90"));
    QVERIFY(vxEmphasizeFormatter::isColorText(QStringLiteral("lightgreen")));
    // A valid name at the start is not enough: the whole text has to be a colour.
    QVERIFY(!vxEmphasizeFormatter::isColorText(QStringLiteral("red;x")));
}

void tst_vxEmphasizeFormatter::categories()
{
    crPositionSummary rc = columns(2);
    // The rule names two categories, and membership in either one matches. "Mine" stays empty in
    // tFormatter, so rival.com is found through "Competitors".
    rc.crColumns[0].crEmphasize2.push_back(
        rule(QStringLiteral("in(domain names) Mine,Competitors"), QStringLiteral("*")));
    // Written in capitals to show that the operator's case does not matter. It matches a keyword
    // that is not in the category, so "widgets" gets the mark and "cheap widgets" does not.
    rc.crColumns[1].crEmphasize2.push_back(rule(QStringLiteral("!IN(KEYWORDS) Money"), QStringLiteral("-")));
    tFormatter formatter(&rc);
    formatter.resetRules();
    tRow rival({ QStringLiteral("rival.com"), QStringLiteral("cheap widgets") });
    tRow own({ QStringLiteral("example.com"), QStringLiteral("widgets") });
    QCOMPARE(formatter.cell_text(rival.detail, 0), QStringLiteral("*rival.com"));
    QCOMPARE(formatter.cell_text(own.detail, 0), QStringLiteral("example.com"));
    QCOMPARE(formatter.cell_text(rival.detail, 1), QStringLiteral("cheap widgets"));
    QCOMPARE(formatter.cell_text(own.detail, 1), QStringLiteral("-widgets"));
    // Four cells were made from three categories, so the second row used the sets read for the
    // first.
    QCOMPARE(formatter.loads, 3); // Mine, Competitors, Money: once each
    formatter.resetRules();
    formatter.cell_text(own.detail, 0);
    // The reset forgets the sets. Column 0 reads its two again, 3 + 2 = 5; "Money" is not read, as
    // column 1 was not asked for.
    QCOMPARE(formatter.loads, 5);
}

void tst_vxEmphasizeFormatter::outOfRange()
{
    // A cross-tab whose own columns are too few: no compare, no rules, escaped text.
    crPositionSummary rc = columns(1, crPositionSummary::Crosstab);
    // The step from 2 to 1 in the row below would match "up", so a U in front would show that the
    // rule had been applied after all.
    rc.crColumns[0].crEmphasize2.push_back(rule(QStringLiteral("up"), QStringLiteral("U")));
    tFormatter formatter(&rc);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("ASSERT: \"crosstabColumnIndex != -1\".*")));
    // The warning comes from this call, so it has to be announced beforehand. QtTest also fails
    // the test if an announced message does not appear.
    formatter.resetRules();
    tRow row({ QStringLiteral("<1"), QStringLiteral("2"), QStringLiteral("1") });
    for (int i = 0; i < 3; ++i)
        QVERIFY(!formatter.cell_text(row.detail, i).startsWith(QLatin1Char('U')));
    QCOMPARE(formatter.cell_text(row.detail, 0), QStringLiteral("&lt;1"));
    // A row with more values than the definition has columns.
    crPositionSummary two = columns(2);
    tFormatter plain(&two);
    plain.resetRules();
    tRow wide({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("<c") });
    // Index 2 has no column behind it. The value is still returned, and still escaped, without
    // reading past the two columns there are.
    QCOMPARE(plain.cell_text(wide.detail, 2), QStringLiteral("&lt;c"));
}

QTEST_MAIN(tst_vxEmphasizeFormatter)
#include "tst_vxemphasizeformatter.moc"
