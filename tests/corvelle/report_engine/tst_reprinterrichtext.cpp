/*
 * Checks the HTML that rePrinterRichText writes, mostly against exact strings, so one tab more or
 * less fails a test. Most tests build a small tree, set up a printer on the stack and run it
 * through printTree. The element writers and one of the failure cases are called directly on a
 * printer that was given a stream by hand, and the escaping function is tested without any
 * printer. The full pages for the three group styles are compared with files in the test data
 * directory.
 */
#include <QtTest>

#include "re_printer_rich_text.h"
#include "re_rich_text_legend.h"
#include "re_rich_text_notes.h"
#include "retesttree.h"

namespace {

// The start of a page printed with neither font nor font size. With either one set, a style block
// goes in before the closing head tag, so this text no longer fits.
const char *head = "<html>\n"
                   "\t<head>\n"
                   "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
                   "\t</head>\n"
                   "\t<body>\n";

// Gives an empty string when the file cannot be opened, so callers have to check for that before
// comparing. CORVELLE_TEST_DATA_DIR must be a string literal, because the slash is joined to it at
// compile time.
QString readData(const QString &name)
{
    QFile file(QStringLiteral(CORVELLE_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A flat report of rows with the given values.
std::unique_ptr<reReport> makeFlat(const QList<QVariantList> &rows)
{
    // The rows hang directly under the report with no group between, which groupStyleAdjusted
    // needs for its case without a group level.
    auto report = std::make_unique<reReport>(QStringLiteral("Flat"));
    for (const QVariantList &values : rows) {
        auto *d = static_cast<reDetail *>(report->add(new reDetail()));
        for (const QVariant &v : values)
            d->_values.append(v);
    }
    return report;
}

// Offers the same colour for every row, valid or not, so that rowColour can see which ones reach
// the tag. row_color has to be called before cell_text, since it supplies the string that
// cell_text writes to.
class ColorFormatter : public rePrinterFormatter
{
public:
    explicit ColorFormatter(const QString &color)
        : _color(color)
    { }
    void row_color(QString *target) override { _target = target; }
    QString cell_text(reDetail *d, int index) override
    {
        *_target = _color;
        return rePrinterFormatter::cell_text(d, index);
    }
    bool cell_bold(reDetail *, int) override { return true; }

private:
    QString _color;
    QString *_target = nullptr;
};

} // namespace

class tst_rePrinterRichText : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data fills a table, and the slot of the same name then runs once for each
    // of its rows, with a new printer and tree each time.
    void goldenPage_data();
    void goldenPage();
    void reportWithoutChildren();
    void styleBlock_data();
    void styleBlock();
    void groupStyleAdjusted_data();
    void groupStyleAdjusted();
    void rowColour_data();
    void rowColour();
    void withoutHeadings();
    void headingCells();
    void notesPositions();
    void elementWriters();
    void failures();
    void htmlText_data();
    void htmlText();
};

void tst_rePrinterRichText::goldenPage_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("style 0") << 0;
    QTest::newRow("style 1") << 1;
    QTest::newRow("style 2") << 2;
}

void tst_rePrinterRichText::goldenPage()
{
    QFETCH(int, style);

    auto report = makeSummaryTree();
    rePrinterHeadings headings;
    makeSummaryHeadings(headings);
    reTestFormatter formatter;
    reRichTextLegend legend;
    legend.add(QStringLiteral("Project:"), QStringLiteral("<b>Demo</b>"));
    legend.add(QString(), QStringLiteral("Run on Monday"));
    reRichTextNotes notes;
    notes._items = { { QString(), QStringLiteral("Note one.") },
        { QStringLiteral("t"), QStringLiteral(" Note two.") } };
    // Position 3 puts the notes on the page twice, as notesPositions checks, so the data files
    // hold both places.
    notes._position = 3;

    rePrinterRichText printer;
    printer.set_headings(&headings);
    printer.set_formatter(&formatter);
    printer.set_legend(&legend);
    printer.set_notes(&notes);
    printer.set_header(QStringLiteral("<p>Header</p>"));
    printer.set_footer(QStringLiteral("<p>Footer</p>"));
    printer.set_font(QStringLiteral("8pt Verdana"));
    printer.set_font_size(QStringLiteral("x-small"));
    printer._group_style = style;

    // The style picks the data file too: style 2 is compared with rich_text_style2.html.
    const QString expected = readData(QStringLiteral("rich_text_style%1.html").arg(style));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(printTree(report.get(), printer), expected);
    // Two group levels and five visible headings are enough for all three styles, so none is
    // lowered here. groupStyleAdjusted has the trees where that happens.
    QCOMPARE(printer._group_style, style);
    // Printed again, the page is the same.
    QCOMPARE(printTree(report.get(), printer), expected);
}

void tst_rePrinterRichText::reportWithoutChildren()
{
    reReport report(QStringLiteral("Nothing"));
    // This text takes the place of the tables. It is written as it stands, with no tab before it
    // and no line end after it.
    report._no_records = QStringLiteral("<p>No Matching Records Found!</p>");
    reRichTextLegend legend;
    legend.add(QStringLiteral("A:"), QStringLiteral("b"));
    reRichTextNotes notes;
    notes._items = { { QString(), QStringLiteral("n") } };
    notes._position = 3;
    rePrinterRichText printer;
    printer.set_legend(&legend);
    printer.set_notes(&notes);
    printer.set_header(QStringLiteral("<h1>H</h1>"));
    printer.set_footer(QStringLiteral("F"));
    printer._group_style = 1;

    // The notes stand above and below the text for an empty report, because their position is 3.
    // Header and footer get a tab in front but no line end, so the next tag follows on the same
    // line. A legend label and its text are joined by a non-breaking space.
    const QString expected = QLatin1String(head)
        + QStringLiteral("\t<h1>H</h1>"
                         "\t<table bgcolor=#f0f0f0 width=100%>\n"
                         "\t\t<tr>\n"
                         "\t\t\t<td>A:&nbsp;b</td>\n"
                         "\t\t</tr>\n"
                         "\t</table>\n"
                         "\t<br>\n"
                         "\t<p>n</p>\n"
                         "<p>No Matching Records Found!</p>"
                         "\t<p>n</p>\n"
                         "\tF"
                         "\t</body>\n"
                         "</html>\n\n");
    QCOMPARE(printTree(&report, printer), expected);
}

void tst_rePrinterRichText::styleBlock_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("block");
    QTest::newRow("none") << QString() << QString() << QString();
    // Without a font there are two blanks before font-size, and the exact comparison needs both.
    // No row sets font and size together; goldenPage does that through its data files.
    QTest::newRow("size only") << QString() << QStringLiteral("x-small")
                               << QStringLiteral("\t\t<style><!-- \n"
                                                 "\t\tbody,td,th,a,p,.h {  font-size: x-small; }\n"
                                                 "\t\t//--></style>\n");
    QTest::newRow("font only") << QStringLiteral("8pt Verdana") << QString()
                               << QStringLiteral("\t\t<style><!-- \n"
                                                 "\t\tbody,td,th,a,p,.h { font: 8pt Verdana; }\n"
                                                 "\t\t//--></style>\n");
}

void tst_rePrinterRichText::styleBlock()
{
    QFETCH(QString, font);
    QFETCH(QString, size);
    QFETCH(QString, block);
    reReport report(QStringLiteral("r"));
    rePrinterRichText printer;
    printer.set_font(font);
    printer.set_font_size(size);
    // The report has no children and no text for that case, so the body holds three tabs: one
    // before the empty header, one before the empty footer and one before the closing tag.
    const QString expected = QStringLiteral("<html>\n"
                                            "\t<head>\n"
                                            "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                            "charset=utf-8\" />\n")
        + block + QStringLiteral("\t</head>\n\t<body>\n\t\t\t</body>\n</html>\n\n");
    QCOMPARE(printTree(&report, printer), expected);
}

void tst_rePrinterRichText::groupStyleAdjusted_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("visible"); // visible headings, -1 for none
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("printed");
    // The last column is the style the printer holds after printing. Rows directly under the
    // report leave style 1 no group to work with, so it falls to 0.
    QTest::newRow("style 1, rows under the report") << "flat" << -1 << 1 << 0;
    QTest::newRow("style 2, one group level") << "grouped" << -1 << 2 << 1;
    // The same tree keeps style 2 with five visible headings, as a later row shows, so here it is
    // the headings that lower it and not the depth of the tree.
    QTest::newRow("style 2, two levels, two visible headings") << "summary" << 2 << 2 << 1;
    QTest::newRow("style 1, one visible heading") << "grouped" << 1 << 1 << 0;
    QTest::newRow("style 2 kept") << "summary" << 5 << 2 << 2;
    // An unknown style prints like 2, but the stored number is left alone, hence 7 and not 2 in
    // the last column.
    QTest::newRow("style 7 is style 2") << "summary" << -1 << 7 << 7;
}

void tst_rePrinterRichText::groupStyleAdjusted()
{
    QFETCH(QString, shape);
    QFETCH(int, visible);
    QFETCH(int, style);
    QFETCH(int, printed);

    std::unique_ptr<reReport> report;
    if (shape == QLatin1String("flat")) {
        report = makeFlat({ { 1, 2 } });
    } else if (shape == QLatin1String("grouped")) {
        report = std::make_unique<reReport>(QStringLiteral("g"));
        reGroup *g = static_cast<reGroup *>(report->add(new reGroup(1)));
        static_cast<reDetail *>(g->add(new reDetail(2)))->_values.append(3);
    } else {
        report = makeSummaryTree();
    }
    rePrinterHeadings headings;
    // With visible at 2, headings 0 and 1 are shown and 2 to 5 are hidden. With -1 all six would
    // be hidden, but then they are never given to the printer, which is a different case: printing
    // without headings.
    for (int i = 0; i < 6; ++i)
        headings.append(rePrinterHeading(QString::number(i), -1, i >= visible, -1, -1));
    rePrinterRichText printer;
    if (visible >= 0)
        printer.set_headings(&headings);
    printer._group_style = style;
    const QString page = printTree(report.get(), printer);
    QCOMPARE(printer._group_style, printed);
    // Style 0 puts the whole report into one table. For the other styles the page is measured
    // against itself: there must be as many plain table tags as large group headings.
    QCOMPARE(
        page.count(QLatin1String("<table>")), printed == 0 ? 1 : page.count(QLatin1String("<font size=+2>")));
}

void tst_rePrinterRichText::rowColour_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("tag");
    QTest::newRow("hex") << "#ff0000"
                         << "<tr bgcolor=\"#ff0000\">";
    QTest::newRow("short hex") << "#f00"
                               << "<tr bgcolor=\"#f00\">";
    QTest::newRow("name") << "lightgreen"
                          << "<tr bgcolor=\"lightgreen\">";
    QTest::newRow("none") << ""
                          << "<tr>";
    // The quote in this value would close the attribute and start another one, so the whole colour
    // is dropped and the row is printed without it.
    QTest::newRow("attribute injection") << "red\" onclick=\"x"
                                         << "<tr>";
    // A value starting with a hash must go on with hex digits; the two z make this one invalid.
    QTest::newRow("bad hex") << "#ff00zz"
                             << "<tr>";
}

void tst_rePrinterRichText::rowColour()
{
    QFETCH(QString, color);
    QFETCH(QString, tag);
    // A cell text holding the row mark is data and stays as it is.
    auto report = makeFlat({ { QStringLiteral("%bgcolor%"), 2 } });
    ColorFormatter formatter(color);
    rePrinterRichText printer;
    printer.set_formatter(&formatter);
    const QString page = printTree(report.get(), printer);
    // The colour is only known once a cell's text has been asked for, yet it belongs in the row
    // tag before the cells. The tag can therefore not be final until the cells are formatted, and
    // this checks that filling it in leaves the same mark inside a cell untouched. The last cell
    // takes the remaining width.
    QVERIFY2(page.contains(QStringLiteral("\t\t") + tag
                 + QStringLiteral("\n\t\t\t<td><b>%bgcolor%</b></td>\n"
                                  "\t\t\t<td width=100%><b>2</b></td>\n"
                                  "\t\t</tr>\n")),
        qPrintable(page));
}

void tst_rePrinterRichText::withoutHeadings()
{
    // With no headings the columns are numbered from 1. With no formatter the text is not escaped,
    // so a<b reaches the page unchanged: escaping is the formatter's work. The null value in the
    // second row still gets its cell, an empty one.
    auto report = makeFlat({ { QStringLiteral("a<b"), 1, 2.5 }, { QStringLiteral("c"), 3, QVariant() } });
    rePrinterRichText printer;
    const QString expected = QLatin1String(head)
        + QStringLiteral("\t\t<table>\n"
                         "\t\t<tr>\n"
                         "\t\t\t<th>Col 1</th>\n"
                         "\t\t\t<th>Col 2</th>\n"
                         "\t\t\t<th>Col 3</th>\n"
                         "\t\t</tr>\n"
                         "\t\t<tr>\n"
                         "\t\t\t<td>a<b</td>\n"
                         "\t\t\t<td>1</td>\n"
                         "\t\t\t<td width=100%>2.5</td>\n"
                         "\t\t</tr>\n"
                         "\t\t<tr>\n"
                         "\t\t\t<td>c</td>\n"
                         "\t\t\t<td>3</td>\n"
                         "\t\t\t<td width=100%></td>\n"
                         "\t\t</tr>\n"
                         "\t</table>\n"
                         "\t\t</body>\n"
                         "</html>\n\n");
    QCOMPARE(printTree(report.get(), printer), expected);
}

void tst_rePrinterRichText::headingCells()
{
    // Headings G, V1, V2: a third value falls on the default heading and
    // prints; width 0 gives no attribute; an untitled heading keeps its <b>.
    auto report = std::make_unique<reReport>(QStringLiteral("r"));
    reGroup *g = static_cast<reGroup *>(report->add(new reGroup(QStringLiteral("G"))));
    static_cast<reDetail *>(g->add(new reDetail()))
        ->add_values(QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"));
    // The group takes heading 0 and the values follow from 1. So v1 falls on the untitled heading,
    // v2 on the hidden one and is left out, and v3 lies past the end of the list.
    rePrinterHeadings headings;
    // Of the last two numbers, the first aligns the heading cell and the second the cells below
    // it. The 2 here centres the cell of the group, and the 3 on the next heading sets its title
    // to the right.
    headings.append(rePrinterHeading(QStringLiteral("G"), 0, false, -1, 2));
    headings.append(rePrinterHeading(QString(), 10, false, 3, -1));
    headings.append(rePrinterHeading(QStringLiteral("V2"), 10, true, -1, -1));
    rePrinterFormatter bold;
    rePrinterRichText printer;
    printer.set_headings(&headings);
    printer.set_formatter(&bold);
    const QString page = printTree(report.get(), printer);
    // The full width goes to v1, the last value under a visible heading, and not to v3, although
    // v3 is printed after it.
    QVERIFY2(page.contains(QStringLiteral("\t\t<tr>\n"
                                          "\t\t\t<th bgcolor=#f0f0f0><b>G</b></th>\n"
                                          "\t\t\t<th bgcolor=#f0f0f0 width=10 align=right><b></b></th>\n"
                                          "\t\t</tr>\n"
                                          "\t\t<tr>\n"
                                          "\t\t\t<td align=center>G</td>\n"
                                          "\t\t\t<td width=100%>v1</td>\n"
                                          "\t\t\t<td>v3</td>\n"
                                          "\t\t</tr>\n")),
        qPrintable(page));
    QVERIFY(!page.contains(QLatin1String("v2")));
}

void tst_rePrinterRichText::notesPositions()
{
    reReport report(QStringLiteral("r"));
    reRichTextNotes notes; // no pairs: an empty paragraph
    rePrinterRichText printer;
    printer.set_notes(&notes);
    // The position is changed after set_notes on the same printer, so the printer has to look at
    // the notes object on each print and not keep the position from the first one.
    for (int position : { 0, 1, 2, 3, 9 }) {
        notes._position = position;
        const QString page = printTree(&report, printer);
        // Positions 1 and 2 are one place each and 3 is both. 0 and the unknown 9 print no notes
        // at all.
        const int expected = position == 3 ? 2 : position == 1 || position == 2 ? 1 : 0;
        QCOMPARE(page.count(QLatin1String("\t<p></p>\n")), expected);
    }
}

void tst_rePrinterRichText::elementWriters()
{
    QString out;
    QTextStream stream(&out);
    rePrinterRichText printer;
    printer._stream = &stream;
    // Widths are passed as text and the other measures as numbers. A width of "50" is written,
    // while "0" and "-1" leave the attribute out, as -1 does for border, spacing and padding.
    printer.table_begin(QStringLiteral("50"), QStringLiteral("red"), 1, 2, 3);
    printer.table_begin(QStringLiteral("0"), QString(), -1, -1, -1);
    printer.table_begin(QStringLiteral("-1"), QString(), -1, -1, -1);
    // The four numbers are colspan, rowspan, align and valign. In the cell written further down,
    // align 4 is no known value and gives no attribute, while valign 3 gives bottom.
    printer.th_begin(QStringLiteral("5"), QStringLiteral("blue"), 2, 3, 1, 2);
    printer.th_end();
    printer.td_begin(QString(), QString(), -1, -1, 4, 3, nullptr);
    printer.td_end(nullptr);
    printer.span_begin();
    printer.span_end();
    printer.div_begin();
    printer.div_end();
    stream.flush();
    QCOMPARE(out,
        QStringLiteral("\t<table bgcolor=red width=50 border=1 cellspacing=2 cellpadding=3>\n"
                       "\t<table>\n"
                       "\t<table>\n"
                       "\t\t\t<th bgcolor=blue width=5 colspan=2 rowspan=3 align=left valign=middle></th>\n"
                       "\t\t\t<td valign=bottom></td>\n"
                       "<span></span><div></div>"));
}

void tst_rePrinterRichText::failures()
{
    auto report = makeSummaryTree();
    rePrinterRichText printer;
    {
        // This log ends with its block, before the second one starts, so the first handler is
        // already put back when the next is installed.
        reMessageLog log;
        reVisitor visitor;
        visitor.set_printer(&printer); // no stream stored
        report->accept(visitor);
        // The walk passes many groups and rows, yet the missing stream may be reported only once.
        QCOMPARE(reMessageLog::lines(), QStringList({ "No output stream assigned to rich text!" }));
    }
    // A group end below the heading levels with none open.
    QString out;
    QTextStream stream(&out);
    printer._stream = &stream;
    reMessageLog log;
    printer._group_style = 1;
    // Ends the first keyword under the first engine, a group of the second level, although no
    // group was begun, so the printer finds its list of open groups empty. The failed check has to
    // log one message and write nothing to the stream.
    printer.end_group_style1(report->_children.at(0)->get_group()->_children.at(0)->get_group());
    QCOMPARE(reMessageLog::lines().size(), 1);
    // Only the start of the message is compared, so whatever follows the bracket may change.
    QVERIFY(reMessageLog::lines().at(0).startsWith(
        QStringLiteral("ASSERT: \"!_group.empty()\" in report_engine/re_printer_rich_text.cpp (")));
    QVERIFY(out.isEmpty());
}

void tst_rePrinterRichText::htmlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("definition");
    QTest::addColumn<QString>("html");
    QTest::newRow("data markup") << "<b>x</b> & >" << false << "&lt;b&gt;x&lt;/b&gt; &amp; &gt;";
    // For data the wrapper means nothing and is escaped along with the rest. Only a definition can
    // bring markup of its own.
    QTest::newRow("data in the wrapper") << "<html><script>x</script></html>" << false
                                         << "&lt;html&gt;&lt;script&gt;x&lt;/script&gt;&lt;/html&gt;";
    // A URL reads as written in a browser ("&reg" is no registered sign),
    // and a quote cannot end an attribute.
    QTest::newRow("query of a URL") << "http://a.example/?sort=price&reg=eu" << false
                                    << "http://a.example/?sort=price&amp;reg=eu";
    QTest::newRow("quotes") << "say \"hi\" 'now'" << false << "say &quot;hi&quot; 'now'";
    // Text that already looks escaped is escaped again, so the reader sees the characters that
    // were stored.
    QTest::newRow("an entity stays text") << "&amp;" << false << "&amp;amp;";
    // In a definition the wrapper says that the rest is markup: the wrapper is taken off and the
    // inside passes unchanged.
    QTest::newRow("definition in the wrapper") << "<html><b>x</b></html>" << true << "<b>x</b>";
    QTest::newRow("wrapper in capitals") << "<HTML><i>y</i></Html>" << true << "<i>y</i>";
    // The opening tag alone is enough to count as markup; a missing end tag is accepted.
    QTest::newRow("wrapper without its end") << "<html><i>y" << true << "<i>y";
    // Being a definition is not enough: without the wrapper the text is escaped just like data.
    QTest::newRow("definition without the wrapper") << "a<b & c" << true << "a&lt;b &amp; c";
    QTest::newRow("plain") << "plain" << false << "plain";
}

void tst_rePrinterRichText::htmlText()
{
    QFETCH(QString, text);
    QFETCH(bool, definition);
    QFETCH(QString, html);
    QCOMPARE(re_html_text(text, definition ? reTextOrigin::definition : reTextOrigin::data), html);
}

// Runs without an application object, which is enough for building text. A test that needs widgets
// or an event loop would need another main macro.
QTEST_APPLESS_MAIN(tst_rePrinterRichText)
#include "tst_reprinterrichtext.moc"
