/*
 * Tests the CSV, XML, SQL and rich-text report printers by printing small report trees and
 * comparing the text, or by loading it into real programs and comparing what they read back. Rows
 * of a tree become records: a group's value gives the leading field and a detail's values the
 * fields after it, while headings supply titles, column types and hidden columns. The printers get
 * headings and a formatter by pointer, so those objects must live until the last print. Checks
 * needing sqlite3, python3 or a database server skip when it is absent, but a missing server fails
 * the test if CORVELLE_TEST_SERVERS is set.
 */
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include "cvsqlclients.h"
#include "re_printer_csv.h"
#include "re_printer_rich_text.h"
#include "re_printer_sql.h"
#include "re_printer_xml.h"
#include "re_tree_stream.h"
#include "retesttree.h"

namespace {

const QString summaryRows[4][5] = {
    { "Bing", "red shoes", "http://a.example/", "1", "A & B" },
    { "Bing", "red shoes", "http://b.example/?q=<x>", "2", "Shoes" },
    { "Google", "red shoes", "http://c.example/", "3", "C" },
    { "Google", "blue hats", "http://d.example/", "1", "Hats" },
};

using cvSqlClients::run;

// Builds a copy of tree top-down through a tree stream, as a report run that
// keeps no tree does, and returns what the printer printed meanwhile; and
// how many nodes the copy still held at the end.
QString printWhileBuilt(const reReport &tree, reVisitorPrinter &printer, int *left)
{
    QString out;
    QTextStream stream(&out);
    // The stream is stored in the printer directly, because printing here is driven by the visitor
    // while nodes arrive. A visitor run whose printer has no stream writes nothing but a log
    // message, as failures() checks.
    printer._stream = &stream;
    reVisitor visitor;
    visitor.set_printer(&printer);
    reReport copy(tree.get_value(0).toString());
    // The text for a report without records belongs to the report and not to a node, so the replay
    // below would not carry it over. The "empty" shape needs it to print the same as the source
    // tree.
    copy._no_records = tree._no_records;
    reTreeStream streamer(visitor, &copy);
    // Walks the source depth first and gives each node to the copy in the order a report run would
    // make them. It is a std::function because the lambda has to call itself by name.
    std::function<void(const reGroup &, reGroup *)> replay = [&](const reGroup &from, reGroup *to) {
        for (const reNode *child : from._children) {
            // Only the kind of node is decided here, and both kinds start out without the source's
            // values. The casts give the two branches of the conditional one common type.
            reNode *made = child->get_group() ? static_cast<reNode *>(new reGroup(reValue()))
                                              : static_cast<reNode *>(new reDetail());
            // The values go in before the node is announced, so that whatever the streamer prints
            // from it at that moment is already complete.
            made->_values = child->_values;
            to->add(made);
            // The node must hang in the copy before the streamer hears of it. From here on the
            // streamer may print and drop earlier nodes, so only nodes on the path still being
            // built may be used afterwards.
            streamer.added(made);
            // Children follow once their group has been announced. The recursion keeps using the
            // new group as a parent, and the loop keeps using its own, so the streamer must not
            // let go of a group that is still open.
            if (child->get_group())
                replay(*child->get_group(), made->get_group());
        }
    };
    replay(tree, &copy);
    // Tells the streamer that no more nodes come, so what is still open can be closed and the end
    // of the report printed. Without it the text could not match a print of the whole tree.
    streamer.finish();
    stream.flush();
    // The stream is a local variable and the printer outlives this call, so the pointer is taken
    // back before it would dangle.
    printer._stream = nullptr;
    // Counts a node and everything below it. A report holding one group, one sub-group and one row
    // gives 1 + 1 + 1 + 1 = 4, the largest number printedWhileBuilt() accepts.
    std::function<int(const reNode *)> count = [&](const reNode *node) {
        int n = 1;
        if (const reGroup *group = node->get_group())
            for (const reNode *child : group->_children)
                n += count(child);
        return n;
    };
    *left = count(&copy);
    return out;
}

// Writes the text as UTF-8 and replaces what the file held. An empty text counts as success, since
// write() then returns 0 and reports an error as -1. The file is closed on return, so another
// program can read it at once.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data fills the table of
// rows for the slot named before the suffix. As Q_OBJECT stands in a .cpp file, the .moc include
// at the end is needed to build it.
class tst_rePrinters : public QObject
{
    Q_OBJECT

private slots:
    void headings();
    void baseFormatter();
    void exactOutput_data();
    void exactOutput();
    void csvHeader();
    void stripMarkup_data();
    void stripMarkup();
    void names_data();
    void names();
    void sqlForms();
    void sqlNames();
    void hostileValueSurvivesEveryFormat();
    void valuesLoadBack();
    void hostileTypesLoadAsText_data();
    void hostileTypesLoadAsText();
    void failures();
    void printedWhileBuilt_data();
    void printedWhileBuilt();

private:
    // The process id in the name keeps two runs on the same servers from using each other's
    // databases. The member belongs to the test object, so the rows of hostileTypesLoadAsText()
    // share it.
    cvSqlClients::ServerDatabases _servers {
        QStringLiteral("cv_reprinters_%1").arg(QCoreApplication::applicationPid())
    };
};

// Checks the questions printers ask of a heading list: which heading is the last one shown, how
// many are shown, and what an index outside the list gives.
void tst_rePrinters::headings()
{
    rePrinterHeadings headings;
    // An empty list has no last visible heading, and asking for index 0 must be answered with
    // false and not read past the end.
    QVERIFY(!headings.is_last_visible(0));
    QCOMPARE(headings.visible_count(), 0);
    headings.append(rePrinterHeading(QStringLiteral("X"), 5, false, 1, 2));
    headings.append(rePrinterHeading(QStringLiteral("Y"), 5, false, 1, 2));
    headings.append(rePrinterHeading(QStringLiteral("Z"), 5, true, 1, 2));
    // With X and Y shown and Z hidden, the last visible heading is index 1 and not the last in the
    // list. Index 2 is hidden and index 3 does not exist, so both give false.
    QVERIFY(!headings.is_last_visible(0));
    QVERIFY(headings.is_last_visible(1));
    QVERIFY(!headings.is_last_visible(2));
    QVERIFY(!headings.is_last_visible(3));
    QCOMPARE(headings.visible_count(), 2);

    // An index past the end or below zero yields a blank heading, with -1 for the width and the
    // alignments, so a row with more columns than headings can still ask for one.
    const rePrinterHeading &beyond = headings.at(3);
    QCOMPARE(beyond._width, -1);
    QVERIFY(!beyond._hidden);
    QCOMPARE(beyond._header_align, -1);
    QCOMPARE(beyond._align, -1);
    QCOMPARE(beyond._valign, -1);
    QVERIFY(beyond._title.isEmpty() && beyond._type.isEmpty());
    QCOMPARE(headings.at(-1)._title, QString());
    QCOMPARE(headings.at(1)._title, QStringLiteral("Y"));
    // A width of -1 and a width of 0 stay distinct as text: the method writes the number as it is
    // and leaves neither blank.
    QCOMPARE(rePrinterHeading(QString(), -1, false, -1, -1).width_text(), QStringLiteral("-1"));
    QCOMPARE(rePrinterHeading(QString(), 0, false, -1, -1).width_text(), QStringLiteral("0"));
}

// The formatter's base class gives plain text: a group's heading, subheading and group text are
// all its first value, and a cell is the row's value at that index. It asks for no bold text and
// no row start.
void tst_rePrinters::baseFormatter()
{
    reGroup group(QStringLiteral("key"));
    reDetail detail(QStringLiteral("v0"));
    detail._values.append(7);
    rePrinterFormatter formatter;
    QCOMPARE(formatter.heading_text(&group), QStringLiteral("key"));
    QCOMPARE(formatter.subheading_text(&group), QStringLiteral("key"));
    QCOMPARE(formatter.group_text(&group), QStringLiteral("key"));
    QCOMPARE(formatter.cell_text(&detail, 1), QStringLiteral("7"));
    // The row holds two values, so index 2 lies past its end. The answer is an empty string, which
    // lets a short row be printed.
    QCOMPARE(formatter.cell_text(&detail, 2), QString());
    QVERIFY(!formatter.heading_bold(&group) && !formatter.subheading_bold(&group)
        && !formatter.group_bold(&group) && !formatter.cell_bold(&detail, 0)
        && !formatter.row_start(&detail));
}

// Each row gives the kind of printer, whether it gets headings, and the complete expected text.
// The whole text is compared, so a changed tab, line end or quote shows up as a failure.
void tst_rePrinters::exactOutput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withHeadings");
    QTest::addColumn<QString>("expected");

    // With headings, the hidden column is left out: a record has five fields, and the number from
    // 11 to 14 seen in the row without headings does not appear. Every field is quoted, numbers
    // too.
    QTest::newRow("csv") << "csv" << true
                         << "\"Engine\",\"Keyword\",\"URL\",\"Position\",\"Title\"\n"
                            "\"Bing\",\"red shoes\",\"http://a.example/\",\"1\",\"A & B\"\n"
                            "\"Bing\",\"red shoes\",\"http://b.example/?q=<x>\",\"2\",\"Shoes\"\n"
                            "\"Google\",\"red shoes\",\"http://c.example/\",\"3\",\"C\"\n"
                            "\"Google\",\"blue hats\",\"http://d.example/\",\"1\",\"Hats\"\n";
    // The separator and the line end come from the constructor. This kind leaves _show_header as
    // the constructor sets it, and no header line is expected although headings are given.
    QTest::newRow("csv, tabs, no header")
        << "csv-tab" << true
        << "\"Bing\"\t\"red shoes\"\t\"http://a.example/\"\t\"1\"\t\"A & B\"\r\n"
           "\"Bing\"\t\"red shoes\"\t\"http://b.example/?q=<x>\"\t\"2\"\t\"Shoes\"\r\n"
           "\"Google\"\t\"red shoes\"\t\"http://c.example/\"\t\"3\"\t\"C\"\r\n"
           "\"Google\"\t\"blue hats\"\t\"http://d.example/\"\t\"1\"\t\"Hats\"\r\n";
    // Without headings nothing says that a column is hidden, so all six values are printed, "11"
    // to "14" among them. There are no titles either, so no header line comes out although the
    // header is turned on.
    QTest::newRow("csv without headings")
        << "csv" << false
        << "\"Bing\",\"red shoes\",\"http://a.example/\",\"11\",\"1\",\"A & B\"\n"
           "\"Bing\",\"red shoes\",\"http://b.example/?q=<x>\",\"12\",\"2\",\"Shoes\"\n"
           "\"Google\",\"red shoes\",\"http://c.example/\",\"13\",\"3\",\"C\"\n"
           "\"Google\",\"blue hats\",\"http://d.example/\",\"14\",\"1\",\"Hats\"\n";
    // The report's title names the root element and the headings' titles name the fields. In
    // values, & and the angle brackets are written as entities, as in "A &amp; B".
    QTest::newRow("xml") << "xml" << true
                         << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<Position_Summary>\n"
                            "\t<Record>\n"
                            "\t\t<Engine>Bing</Engine>\n"
                            "\t\t<Keyword>red shoes</Keyword>\n"
                            "\t\t<URL>http://a.example/</URL>\n"
                            "\t\t<Position>1</Position>\n"
                            "\t\t<Title>A &amp; B</Title>\n"
                            "\t</Record>\n"
                            "\t<Record>\n"
                            "\t\t<Engine>Bing</Engine>\n"
                            "\t\t<Keyword>red shoes</Keyword>\n"
                            "\t\t<URL>http://b.example/?q=&lt;x&gt;</URL>\n"
                            "\t\t<Position>2</Position>\n"
                            "\t\t<Title>Shoes</Title>\n"
                            "\t</Record>\n"
                            "\t<Record>\n"
                            "\t\t<Engine>Google</Engine>\n"
                            "\t\t<Keyword>red shoes</Keyword>\n"
                            "\t\t<URL>http://c.example/</URL>\n"
                            "\t\t<Position>3</Position>\n"
                            "\t\t<Title>C</Title>\n"
                            "\t</Record>\n"
                            "\t<Record>\n"
                            "\t\t<Engine>Google</Engine>\n"
                            "\t\t<Keyword>blue hats</Keyword>\n"
                            "\t\t<URL>http://d.example/</URL>\n"
                            "\t\t<Position>1</Position>\n"
                            "\t\t<Title>Hats</Title>\n"
                            "\t</Record>\n"
                            "</Position_Summary>\n";
    // Without titles the elements are named by position, Col1 to Col6. The numbering starts at 1
    // and covers the fourth column too, which headings would have hidden.
    QTest::newRow("xml without headings") << "xml" << false
                                          << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                             "<Position_Summary>\n"
                                             "\t<Record>\n"
                                             "\t\t<Col1>Bing</Col1>\n"
                                             "\t\t<Col2>red shoes</Col2>\n"
                                             "\t\t<Col3>http://a.example/</Col3>\n"
                                             "\t\t<Col4>11</Col4>\n"
                                             "\t\t<Col5>1</Col5>\n"
                                             "\t\t<Col6>A &amp; B</Col6>\n"
                                             "\t</Record>\n"
                                             "\t<Record>\n"
                                             "\t\t<Col1>Bing</Col1>\n"
                                             "\t\t<Col2>red shoes</Col2>\n"
                                             "\t\t<Col3>http://b.example/?q=&lt;x&gt;</Col3>\n"
                                             "\t\t<Col4>12</Col4>\n"
                                             "\t\t<Col5>2</Col5>\n"
                                             "\t\t<Col6>Shoes</Col6>\n"
                                             "\t</Record>\n"
                                             "\t<Record>\n"
                                             "\t\t<Col1>Google</Col1>\n"
                                             "\t\t<Col2>red shoes</Col2>\n"
                                             "\t\t<Col3>http://c.example/</Col3>\n"
                                             "\t\t<Col4>13</Col4>\n"
                                             "\t\t<Col5>3</Col5>\n"
                                             "\t\t<Col6>C</Col6>\n"
                                             "\t</Record>\n"
                                             "\t<Record>\n"
                                             "\t\t<Col1>Google</Col1>\n"
                                             "\t\t<Col2>blue hats</Col2>\n"
                                             "\t\t<Col3>http://d.example/</Col3>\n"
                                             "\t\t<Col4>14</Col4>\n"
                                             "\t\t<Col5>1</Col5>\n"
                                             "\t\t<Col6>Hats</Col6>\n"
                                             "\t</Record>\n"
                                             "</Position_Summary>\n";
    QTest::newRow("sql")
        << "sql" << true
        << "---\n"
           "--- Table structure for table 'Position_Summary'\n"
           "---\n"
           "\n"
           "DROP TABLE IF EXISTS `Position_Summary`;\n"
           "CREATE TABLE `Position_Summary` (\n"
           "\t`Engine` LONGTEXT,\n"
           "\t`Keyword` LONGTEXT,\n"
           "\t`URL` LONGTEXT,\n"
           "\t`Position` INTEGER,\n"
           "\t`Title` LONGTEXT\n"
           ") /*!40101 DEFAULT CHARSET=utf8mb4 */;\n"
           "\n"
           "---\n"
           "--- Dumping data for table 'Position_Summary'\n"
           "---\n"
           "\n"
           "/*!40101 SET NAMES utf8mb4 */;\n"
           "INSERT INTO `Position_Summary` (`Engine`,`Keyword`,`URL`,`Position`,`Title`) VALUES "
           "('Bing','red shoes','http://a.example/','1','A & B');\n"
           "INSERT INTO `Position_Summary` (`Engine`,`Keyword`,`URL`,`Position`,`Title`) VALUES "
           "('Bing','red shoes','http://b.example/?q=<x>','2','Shoes');\n"
           "INSERT INTO `Position_Summary` (`Engine`,`Keyword`,`URL`,`Position`,`Title`) VALUES "
           "('Google','red shoes','http://c.example/','3','C');\n"
           "INSERT INTO `Position_Summary` (`Engine`,`Keyword`,`URL`,`Position`,`Title`) VALUES "
           "('Google','blue hats','http://d.example/','1','Hats');\n";
    // The extended form is a single INSERT with a comma between rows. It ends in a semicolon with
    // no line break after it, unlike the form with one statement for each row.
    QTest::newRow("sql extended, data only")
        << "sql-extended" << true
        << "---\n"
           "--- Dumping data for table 'Position_Summary'\n"
           "---\n"
           "\n"
           "/*!40101 SET NAMES utf8mb4 */;\n"
           "INSERT INTO `Position_Summary` (`Engine`,`Keyword`,`URL`,`Position`,`Title`) "
           "VALUES \n"
           "('Bing','red shoes','http://a.example/','1','A & B'),\n"
           "('Bing','red shoes','http://b.example/?q=<x>','2','Shoes'),\n"
           "('Google','red shoes','http://c.example/','3','C'),\n"
           "('Google','blue hats','http://d.example/','1','Hats');";
}

// Builds the printer that the row names, prints the shared summary tree and compares the whole
// text.
void tst_rePrinters::exactOutput()
{
    QFETCH(QString, kind);
    QFETCH(bool, withHeadings);
    QFETCH(QString, expected);

    std::unique_ptr<reVisitorPrinter> printer;
    if (kind == QLatin1String("csv")) {
        // The header switch is a member of the CSV printer and not of the base class, so it is set
        // before the pointer is moved to the base type.
        auto csv = std::make_unique<rePrinterCSV>(QStringLiteral(","), QStringLiteral("\n"));
        csv->_show_header = true;
        printer = std::move(csv);
    } else if (kind == QLatin1String("csv-tab")) {
        printer = std::make_unique<rePrinterCSV>(QStringLiteral("\t"), QStringLiteral("\r\n"));
    } else if (kind == QLatin1String("xml")) {
        printer = std::make_unique<rePrinterXML>();
    } else if (kind == QLatin1String("sql")) {
        // The three flags, as the expected texts show, turn on DROP TABLE, the table structure and
        // the extended INSERT, in that order.
        printer = std::make_unique<rePrinterSQL>(true, true, false);
    } else {
        // Every other kind ends up here. In the table that is "sql-extended", which prints the
        // data part alone.
        printer = std::make_unique<rePrinterSQL>(false, false, true);
    }
    rePrinterHeadings headings;
    makeSummaryHeadings(headings);
    // For rows with withHeadings false the printer never gets a heading list, which is not the
    // same as getting an empty one.
    if (withHeadings)
        printer->set_headings(&headings);
    auto report = makeSummaryTree();
    QCOMPARE(printTree(report.get(), *printer), expected);
    // Reused for the next print, the printer starts afresh.
    QCOMPARE(printTree(report.get(), *printer), expected);
}

void tst_rePrinters::csvHeader()
{
    // Headings K, E, P with E hidden; one group level; a row with E and P.
    reReport report(QStringLiteral("r"));
    reGroup *k = static_cast<reGroup *>(report.add(new reGroup(QStringLiteral("k1"))));
    // The group's value is column 0, so the detail's two values fall under headings 1 and 2. With
    // heading 1 hidden, "e1" must be missing from the output while "p1" stays.
    static_cast<reDetail *>(k->add(new reDetail()))->add_values(QStringLiteral("e1"), QStringLiteral("p1"));
    rePrinterHeadings headings;
    // Titles may hold markup. Tags are dropped and a line break becomes a space, so this one
    // prints as "Key word".
    headings.append(rePrinterHeading(QStringLiteral("<b>K</b>ey<br/>word"), -1, false, -1, -1));
    headings.append(rePrinterHeading(QStringLiteral("E"), -1, true, -1, -1));
    // Two rules meet here: the unfinished tag at the end is dropped, and the quotes left in the
    // title are doubled inside the quoted field, which gives "Say ""P""" in the header.
    headings.append(rePrinterHeading(QStringLiteral("Say \"P\"<i"), -1, false, -1, -1));
    rePrinterCSV csv(QStringLiteral(","), QStringLiteral("\n"));
    csv._show_header = true;
    csv.set_headings(&headings);
    QCOMPARE(printTree(&report, csv), QStringLiteral("\"Key word\",\"Say \"\"P\"\"\"\n\"k1\",\"p1\"\n"));

    // No visible heading: no header line, and rows without fields.
    for (rePrinterHeading &h : headings._items)
        h._hidden = true;
    // The headings were changed in place and set_headings() is not called again, so the printer
    // must look at the list anew for each print. The one row still ends its line, hence a single
    // line break.
    QCOMPARE(printTree(&report, csv), QStringLiteral("\n"));
}

// Pairs of a title with markup and the plain text it becomes, which is what the CSV header shows.
void tst_rePrinters::stripMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain") << "Position"
                           << "Position";
    QTest::newRow("tags") << "<b>Avg</b> <font size=2>Rank</font>"
                          << "Avg Rank";
    // A line break tag turns into a space, in any letter case and with or without a slash, so the
    // words on either side do not run together.
    QTest::newRow("line breaks") << "Best<br>Position<BR />x"
                                 << "Best Position x";
    // A tag that is never closed takes the rest of the text with it, so no half tag is left in the
    // title.
    QTest::newRow("unfinished tag at the end") << "Rank<b class"
                                               << "Rank";
    // A tag runs from the last < before a >. The first < meets another < before any >, so it and
    // the y stay as text, and only <z> is removed.
    QTest::newRow("a second < restarts") << "x<y<z>w"
                                         << "x<yw";
    // A > with no < before it closes nothing and stays.
    QTest::newRow("lone >") << "a>b"
                            << "a>b";
    // A title printed as rich text (a cross-tab's value) is plain text again.
    QTest::newRow("entities") << "<b>Q&amp;A &lt;x&gt; &quot;y&quot;</b> &amp;lt; &nbsp;"
                              << "Q&A <x> \"y\" &lt; &nbsp;";
}

void tst_rePrinters::stripMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(strip_markup(text), stripped);
}

// One title and the three names made from it. The plain identifier changes just the spaces, the
// XML name also replaces what an element name may not hold, and the SQL name keeps ASCII letters,
// digits and underscores.
void tst_rePrinters::names_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("sql");
    QTest::newRow("spaces") << "Position Summary"
                            << "Position_Summary"
                            << "Position_Summary"
                            << "Position_Summary";
    // The point shows the difference between the last two: XML allows it inside a name, while the
    // SQL name replaces it, so the space after it gives a second underscore.
    QTest::newRow("point") << "Avg. Position"
                           << "Avg._Position"
                           << "Avg._Position"
                           << "Avg__Position";
    QTest::newRow("punctuation") << "Title #1 (x)"
                                 << "Title_#1_(x)"
                                 << "Title__1__x_"
                                 << "Title__1__x_";
    // Neither an XML name nor the SQL name may begin with a digit, so an underscore is put in
    // front and the digit is kept.
    QTest::newRow("leading digit") << "1st Page"
                                   << "1st_Page"
                                   << "_1st_Page"
                                   << "_1st_Page";
    // A hyphen is allowed inside an XML name but not at its start, so it gets an underscore before
    // it. In SQL the hyphen itself is replaced, which already gives a valid start.
    QTest::newRow("leading hyphen") << "-x"
                                    << "-x"
                                    << "_-x"
                                    << "_x";
    QTest::newRow("colon and quotes") << "a:b'c\"d"
                                      << "a:b'c\"d"
                                      << "a_b_c_d"
                                      << "a_b_c_d";
    // Letters such as these are valid in XML names and stay. For SQL each one becomes one
    // underscore, counted by character and not by UTF-8 byte, so two letters give two underscores.
    QTest::newRow("letters beyond ASCII")
        << QString::fromUtf8("Größe") << QString::fromUtf8("Größe") << QString::fromUtf8("Größe") << "Gr__e";
    // The last character takes two UTF-16 units in a QString but must give one underscore.
    // Replacing unit by unit would give "a__".
    QTest::newRow("beyond the BMP") << QString::fromUtf8("a\xF0\x9F\x98\x80")
                                    << QString::fromUtf8("a\xF0\x9F\x98\x80") << "a_"
                                    << "a_";
    // An element or a column cannot have an empty name, so XML and SQL fall back to a single
    // underscore. The plain identifier stays empty.
    QTest::newRow("empty") << ""
                           << ""
                           << "_"
                           << "_";
    // Semicolons and spaces turn into underscores for both, so the title cannot end a statement.
    // The two hyphens survive in XML, where they are legal, and become two more underscores in
    // SQL.
    QTest::newRow("injection") << "t; DROP TABLE x; --"
                               << "t;_DROP_TABLE_x;_--"
                               << "t__DROP_TABLE_x__--"
                               << "t__DROP_TABLE_x____";
}

void tst_rePrinters::names()
{
    QFETCH(QString, title);
    QFETCH(QString, identifier);
    QFETCH(QString, xml);
    QFETCH(QString, sql);
    QCOMPARE(to_identifier(title), identifier);
    QCOMPARE(to_xml_name(title), xml);
    QCOMPARE(to_sql_name(title), sql);
}

void tst_rePrinters::sqlForms()
{
    reReport empty(QStringLiteral("No Rows"));
    rePrinterSQL extended(false, false, true);
    // With no rows the extended form writes no INSERT line, but the closing semicolon still comes,
    // as an empty statement. The title's space becomes an underscore here as well.
    QCOMPARE(printTree(&empty, extended),
        QStringLiteral(
            "---\n--- Dumping data for table 'No_Rows'\n---\n\n/*!40101 SET NAMES utf8mb4 */;\n;"));

    // A hidden heading between printed columns; a whole-number type in
    // another form; a decimal, which MariaDB writes back in its own form; a
    // type that would end the statement; a value with a quote.
    reReport report(QStringLiteral("t"));
    static_cast<reDetail *>(report.add(new reDetail()))
        ->add_values(QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("9.5"), QStringLiteral("it's"));
    rePrinterHeadings headings;
    headings.append(rePrinterHeading(QStringLiteral("A"), -1, false, -1, -1));
    headings.append(rePrinterHeading(QStringLiteral("B"), -1, true, -1, -1));
    headings.append(rePrinterHeading(QStringLiteral("C"), -1, false, -1, -1));
    headings.append(rePrinterHeading(QStringLiteral("D"), -1, false, -1, -1));
    // The type is trimmed, its inner spaces are dropped and it is put in upper case, so it comes
    // out as INT(11).
    headings._items[0]._type = QStringLiteral(" int ( 11 ) ");
    // A DECIMAL(5,2) column would give 9.5 back as 9.50. The column is made LONGTEXT so the value
    // comes back as it was printed.
    headings._items[2]._type = QStringLiteral("DECIMAL(5,2)");
    // This does not match a known type as a whole, so none of its text may reach the CREATE
    // statement and the column becomes LONGTEXT.
    headings._items[3]._type = QStringLiteral("TEXT); DROP TABLE t; --");
    rePrinterSQL sql(false, true, false);
    sql.set_headings(&headings);
    // No DROP TABLE is written, as the first flag is off. The hidden heading is missing in three
    // places: the CREATE columns, the INSERT column list and the value "b" itself. The quote in
    // the last value is doubled.
    const QString printed = QStringLiteral("---\n--- Table structure for table 't'\n---\n\n"
                                           "CREATE TABLE `t` (\n"
                                           "\t`A` INT(11),\n"
                                           "\t`C` LONGTEXT,\n"
                                           "\t`D` LONGTEXT\n"
                                           ") /*!40101 DEFAULT CHARSET=utf8mb4 */;\n\n"
                                           "---\n--- Dumping data for table 't'\n---\n\n"
                                           "/*!40101 SET NAMES utf8mb4 */;\n"
                                           "INSERT INTO `t` (`A`,`C`,`D`) VALUES ('1','9.5','it''s');\n");
    QCOMPARE(printTree(&report, sql), printed);
    // No type at all is no column type either.
    headings._items[3]._type.clear();
    QCOMPARE(printTree(&report, sql), printed);
}

// A title that is an SQL keyword (the report's too), titles that make one
// name more than once (in any letter case) and names longer than MariaDB
// takes: the dump loads into sqlite3 and into MariaDB (the test server, when
// it runs) with a column for each title, and the XML of the same tree, an
// element name twice, reads as XML with every value.
void tst_rePrinters::sqlNames()
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        QSKIP("the sqlite3 program is needed to load the dump");
    // This title has 65 characters, one more than the 64 MariaDB allows in a column name, so it
    // has to be cut.
    const QString longTitle
        = QStringLiteral("Position on the first page of every engine that was queried today");
    // The order matters, since a name depends on the ones given out before it. The list mixes a
    // keyword, titles that meet in one name, a title that looks like an already numbered name, an
    // empty one and a leading digit.
    const QStringList titles { QStringLiteral("select"), QStringLiteral("blue widgets"),
        QStringLiteral("blue-widgets"), QStringLiteral("Blue_Widgets"), QStringLiteral("blue_widgets_2"),
        longTitle, longTitle + QStringLiteral(" again"), QString(), QStringLiteral("1st"),
        QStringLiteral("_1st"), QStringLiteral("blue widgets") };
    // A taken name gets the first free number, compared without regard to case: "Blue_Widgets"
    // finds the plain name and _2 in use and becomes Blue_Widgets_3. The number must fit into the
    // 64 characters too, so the second long title is cut to 62 before "_2" is added.
    const QStringList names { "select", "blue_widgets", "blue_widgets_2", "Blue_Widgets_3",
        "blue_widgets_2_2", longTitle.left(64).replace(QLatin1Char(' '), QLatin1Char('_')),
        longTitle.left(62).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral("_2"), "_", "_1st",
        "_1st_2", "blue_widgets_4" };
    reReport report(QStringLiteral("order"));
    auto *detail = static_cast<reDetail *>(report.add(new reDetail()));
    rePrinterHeadings headings;
    // Each column's value is its own index, so the row read back shows whether every value landed
    // under its own title.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        headings.append(rePrinterHeading(titles.at(i), -1, false, -1, -1));
        detail->_values.append(QString::number(i));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    rePrinterSQL sql(true, true, false);
    sql.set_headings(&headings);
    // The clients read their input as bytes, so the text is encoded as UTF-8 once and the same
    // dump goes to sqlite3 and MariaDB.
    const QByteArray dump = printTree(&report, sql).toUtf8();
    const QString db = dir.filePath(QStringLiteral("names.sqlite"));
    bool ok = false;
    run(sqlite, { db }, dump, &ok);
    QVERIFY2(ok, dump.constData());
    // The table is named after the report, whose title is a keyword. Here the name is a string, so
    // it needs no backticks; the query further down does.
    QCOMPARE(
        QString::fromUtf8(run(sqlite, { db, QStringLiteral("SELECT name FROM pragma_table_info('order')") }))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        names);
    const QByteArray row = "0|1|2|3|4|5|6|7|8|9|10\n";
    QCOMPARE(run(sqlite, { db, QStringLiteral("SELECT * FROM `order`") }), row);

    rePrinterXML xml;
    xml.set_headings(&headings);
    QXmlStreamReader reader(printTree(&report, xml));
    // Counts stretches of text that are not just white space, which leaves out the indentation.
    // Every field holds a number, so there must be one stretch for each title even where two
    // elements share a name.
    int fields = 0;
    while (!reader.atEnd())
        fields += reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace() ? 1 : 0;
    // The reader also counts as being at its end after an error, so the loop would stop early
    // without saying why. Checking the error first gives a useful message before the count is
    // compared.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(fields, titles.size());

    const QStringList mariadb = cvSqlClients::mariadbStockArguments();
    // The SQLite and XML checks are already done here, so skipping gives up the MariaDB part
    // alone. On a machine that is meant to have the servers, their absence is a failure.
    if (mariadb.isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("no MariaDB test server (scripts/test-servers.sh)");
    }
    const QByteArray database
        = "cv_reprinters_names_" + QByteArray::number(QCoreApplication::applicationPid());
    // One script makes a database of its own, loads the dump, asks for the column names and the
    // row, and drops the database. The names are sorted by position, as the query would otherwise
    // promise no order.
    const QByteArray loaded = run(QStringLiteral("mariadb"), mariadb,
        "CREATE DATABASE " + database + "; USE " + database + ";\n" + dump
            + "\nSELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + database
            + "' ORDER BY ORDINAL_POSITION;\nSELECT * FROM `order`;\nDROP DATABASE " + database + ";\n",
        &ok);
    QVERIFY2(ok, loaded.constData());
    // The output is one name on each line and then the row. The client separates columns with tabs
    // where sqlite3 uses |, so a copy of the expected row is changed; row already brings its own
    // line end.
    QCOMPARE(loaded, names.join(QLatin1Char('\n')).toUtf8() + '\n' + QByteArray(row).replace('|', '\t'));
}

// Puts one difficult value and difficult titles through CSV, XML and SQL, and lets programs that
// know nothing of the printers read them back. A mistake in quoting shows up as a changed value or
// a wrong number of fields.
void tst_rePrinters::hostileValueSurvivesEveryFormat()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (python.isEmpty() || sqlite.isEmpty())
        QSKIP("python3 and the sqlite3 program are needed to read the outputs back");

    // Combines what the formats treat specially: both kinds of quote, markup, backslashes also
    // before a quote, an SQL comment mark, a line break, a tab, the end mark of an XML CDATA
    // section and a character beyond the BMP.
    const QString hostile
        = QString::fromUtf8("He said \"hi\" & <b>it's</b> C:\\path\\ \\' -- é \xF0\x9F\x98\x80\n"
                            "second\tline ]]> %bgcolor%");
    const QStringList values { hostile, QStringLiteral("plain"), QStringLiteral("'); DROP TABLE x; --") };
    reReport report(QStringLiteral("Hostile Report (v2)"));
    // The group's key holds the same value, so the leading field, which comes from the group and
    // not from the row, is tested as well.
    reGroup *group = static_cast<reGroup *>(report.add(new reGroup(hostile)));
    for (int i = 0; i < 2; ++i) {
        auto *d = static_cast<reDetail *>(group->add(new reDetail()));
        for (const QString &v : values)
            d->_values.append(v);
    }
    rePrinterHeadings headings;
    for (const char *title : { "Key \"word\"", "Avg. Position", "Title #1 (x)", "1st <i>Page</i>" })
        headings.append(rePrinterHeading(QString::fromUtf8(title), -1, false, -1, -1));
    for (rePrinterHeading &h : headings._items)
        h._type = QStringLiteral("TEXT");
    // What each record must contain: the group's value first and then the three values of the
    // detail, four fields in all.
    const QStringList row = QStringList { hostile } + values;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    rePrinterCSV csv(QStringLiteral(","), QStringLiteral("\r\n"));
    csv._show_header = true;
    csv.set_headings(&headings);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("out.csv")), printTree(&report, csv)));
    rePrinterXML xml;
    xml.set_headings(&headings);
    const QString xmlText = printTree(&report, xml);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("out.xml")), xmlText));

    // Read back by Python's csv module and its XML parser.
    const QByteArray script = "import csv, json, sys, xml.etree.ElementTree as ET\n"
                              "d = sys.argv[1]\n"
                              "with open(d + '/out.csv', newline='', encoding='utf-8') as f:\n"
                              "    rows = list(csv.reader(f))\n"
                              "root = ET.parse(d + '/out.xml').getroot()\n"
                              "records = [[[c.tag, c.text or ''] for c in r] for r in root]\n"
                              "print(json.dumps({'csv': rows, 'root': root.tag, 'xml': records}))\n";
    // The "-" makes Python take the script from standard input, and the folder becomes
    // sys.argv[1]. If Python fails, its output is no valid JSON, the object is empty and the size
    // check below fails.
    const QJsonObject read
        = QJsonDocument::fromJson(run(python, { QStringLiteral("-"), dir.path() }, script)).object();
    const QJsonArray csvRows = read.value(QLatin1String("csv")).toArray();
    // The header and two rows. The value contains a line break, so more than three records would
    // mean that it was not kept inside its quotes.
    QCOMPARE(csvRows.size(), 3);
    QCOMPARE(csvRows.at(0).toVariant().toStringList(),
        QStringList({ "Key \"word\"", "Avg. Position", "Title #1 (x)", "1st Page" }));
    QCOMPARE(csvRows.at(1).toVariant().toStringList(), row);
    QCOMPARE(csvRows.at(2).toVariant().toStringList(), row);

    QCOMPARE(read.value(QLatin1String("root")).toString(), QStringLiteral("Hostile_Report__v2_"));
    const QJsonArray records = read.value(QLatin1String("xml")).toArray();
    QCOMPARE(records.size(), 2);
    // Unlike the CSV header, the XML name is made from the title with its markup: in "1st
    // <i>Page</i>" each bracket and the slash turn into an underscore.
    const QStringList tags { "Key__word_", "Avg._Position", "Title__1__x_", "_1st__i_Page__i_" };
    for (const QJsonValue &record : records) {
        const QJsonArray fields = record.toArray();
        QCOMPARE(fields.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fields.at(i).toArray().at(0).toString(), tags.at(i));
            QCOMPARE(fields.at(i).toArray().at(1).toString(), row.at(i));
        }
    }
    // A second parser reads the same text, so the document does not depend on the tolerance of one
    // XML reader.
    QXmlStreamReader reader(xmlText);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));

    // The SQL dump loads into SQLite as printed, in both insert forms.
    for (bool extended : { false, true }) {
        rePrinterSQL sql(true, true, extended);
        sql.set_headings(&headings);
        const QString dump = printTree(&report, sql);
        // Each insert form gets a database file of its own, so rows loaded by one form cannot hide
        // a failure of the other.
        const QString db = dir.filePath(QStringLiteral("load%1.sqlite").arg(extended));
        run(sqlite, { db }, dump.toUtf8());
        run(sqlite, { db }, dump.toUtf8()); // DROP TABLE IF EXISTS: loads twice
        const QJsonArray loaded = QJsonDocument::fromJson(run(sqlite,
                                                              { QStringLiteral("-json"), db,
                                                                  QStringLiteral("SELECT * FROM "
                                                                                 "Hostile_Report__v2_") }))
                                      .array();
        // Two rows after loading twice: the second load replaced the table and did not add to it.
        QCOMPARE(loaded.size(), 2);
        for (const QJsonValue &r : loaded) {
            const QJsonObject o = r.toObject();
            QCOMPARE(o.keys().size(), 4);
            // The column names are the SQL ones, so the point in "Avg. Position" is an underscore
            // here although the XML element keeps it.
            QCOMPARE(o.value(QLatin1String("Key__word_")).toString(), row.at(0));
            QCOMPARE(o.value(QLatin1String("Avg__Position")).toString(), row.at(1));
            QCOMPARE(o.value(QLatin1String("Title__1__x_")).toString(), row.at(2));
            QCOMPARE(o.value(QLatin1String("_1st__i_Page__i_")).toString(), row.at(3));
        }
    }
}

// Values with control characters, NUL among them, and with backslashes: the
// SQL dump loads back into sqlite3 and into MariaDB (the test server, when it
// runs) row for row and byte for byte in both insert forms (a raw NUL ended
// the shell's input mid-dump, a raw CR LF lost its CR, MariaDB read a
// backslash as an escape), the XML keeps a carriage return, and no page
// carries a NUL.
void tst_rePrinters::valuesLoadBack()
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        QSKIP("the sqlite3 program is needed to load the dump");
    QStringList values;
    // Every control character below 0x20 goes between a letter and a quote, and its index in the
    // list equals its code. The XML checks further down rely on that, for example for 0x0d.
    for (char16_t c = 0; c < 0x20; ++c)
        values << QStringLiteral("a") + QChar(c) + QStringLiteral("'b");
    // The first value added here gets index 0x20, right after the control characters, and is
    // looked up by that index below. Other values have to be added after it.
    values << QStringLiteral("\r\n") << QString(QChar(0)) << QString(QLatin1String(""))
           << QStringLiteral("it's") << QStringLiteral("x\r\n") + QChar(0) + QStringLiteral("\x7f\x1b[0m y")
           << QStringLiteral("C:\\path\\to") << QStringLiteral("\\") << QStringLiteral("\\'")
           << QStringLiteral("x\\'); DROP TABLE Control; -- ")
           << QString::fromUtf8("100% a_b \xC3\xA9\\\xE2\x82\xAC") << QStringLiteral("last");
    reReport report(QStringLiteral("Control"));
    for (int i = 0; i < values.size(); ++i) {
        auto *d = static_cast<reDetail *>(report.add(new reDetail()));
        // The index is printed as a column of its own, so the queries can restore the printed
        // order and each loaded row can be matched with its value.
        d->_values.append(QString::number(i));
        d->_values.append(values.at(i));
    }
    rePrinterHeadings headings;
    headings.append(rePrinterHeading(QStringLiteral("N"), -1, false, -1, -1));
    headings.append(rePrinterHeading(QStringLiteral("Value"), -1, false, -1, -1));
    // With a whole-number column ORDER BY sorts 2 before 10. As text it would be the other way
    // round and the rows would not line up with the list.
    headings._items[0]._type = QStringLiteral("INTEGER");
    headings._items[1]._type = QStringLiteral("TEXT");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (bool extended : { false, true }) {
        rePrinterSQL sql(true, true, extended);
        sql.set_headings(&headings);
        const QByteArray dump = printTree(&report, sql).toUtf8();
        QVERIFY(!dump.contains('\0') && !dump.contains('\r'));
        const QString db = dir.filePath(QStringLiteral("load%1.sqlite").arg(extended));
        run(sqlite, { db }, dump);
        // Hex digits make every byte visible and keep control characters out of the client's
        // output, so splitting at line breaks is reliable. Index 13, a carriage return between a
        // and 'b, must give 13:610D2762.
        const QList<QByteArray> loaded
            = run(sqlite, { db, QStringLiteral("SELECT N || ':' || hex(Value) FROM Control ORDER BY N") })
                  .split('\n');
        QCOMPARE(loaded.size(), values.size() + 1); // the last line break
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(loaded.at(i), QByteArray::number(i) + ':' + values.at(i).toUtf8().toHex().toUpper());

        const QStringList mariadb = cvSqlClients::mariadbArguments();
        // Without the server the loop goes on and the test is not skipped, so the other insert
        // form and the XML and HTML checks still run.
        if (mariadb.isEmpty()) {
            if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
                QFAIL("the MariaDB test server is not there");
            continue;
        }
        const QByteArray database = "cv_reprinters_" + QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray script = "CREATE DATABASE " + database + " CHARACTER SET utf8mb4; USE " + database
            + ";\n" + dump + "\nSELECT CONCAT(N, ':', HEX(Value)) FROM Control ORDER BY N;\nDROP DATABASE "
            + database + ";\n";
        const QList<QByteArray> server = run(QStringLiteral("mariadb"), mariadb, script).split('\n');
        // The SQLite result has just been checked against the values, so it can serve as the
        // expected text. Both lists end with the same empty entry after the last line break.
        QCOMPARE(server, loaded);
    }

    // XML: a carriage return as a character reference; what XML forbids, blank.
    rePrinterXML xml;
    xml.set_headings(&headings);
    QXmlStreamReader reader(printTree(&report, xml));
    QStringList read;
    while (!reader.atEnd()) {
        // Just the elements of the second column are collected, in document order, so an index in
        // this list is again an index in the list of values.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Value"))
            read << reader.readElementText();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(read.size(), values.size());
    // An XML parser turns a raw carriage return into a line feed. Reading one back shows that it
    // was written as a character reference.
    QCOMPARE(read.at(0x0d), QStringLiteral("a\r'b"));
    QCOMPARE(read.at(0x0a), QStringLiteral("a\n'b"));
    // XML 1.0 cannot hold a NUL even as a reference, so a space stands in its place and the
    // characters around it are kept.
    QCOMPARE(read.at(0), QStringLiteral("a 'b"));
    QCOMPARE(read.at(0x20), QStringLiteral("\r\n"));

    // HTML: the values as the report builder's formatter passes them.
    rePrinterRichText html;
    reTestFormatter formatter;
    html.set_headings(&headings);
    html.set_formatter(&formatter);
    const QString page = printTree(&report, html);
    // The HTML page follows the same rule for a NUL: the space shows that it was replaced and not
    // that the text was cut off there.
    QVERIFY(page.contains(QStringLiteral("a 'b")));
    QVERIFY(!page.contains(QChar(0)));
}

void tst_rePrinters::hostileTypesLoadAsText_data()
{
    QTest::addColumn<QString>("type");
    // The path handed over must be the one the test itself builds, folder and file name alike. The
    // types name that file, and the test looks at that file to see whether it was touched.
    for (const auto &[name, type] : cvSqlClients::hostileColumnTypes(QDir::temp().filePath(
             QStringLiteral("cv_reprinters_%1/file").arg(QCoreApplication::applicationPid()))))
        QTest::newRow(qPrintable(name)) << type;
}

// A column type that is not one of the list, as a report that did not
// check its definition would pass it: the export makes a LONGTEXT column of
// it, and the sqlite3 and mariadb clients each load the table and every row
// and do nothing more; psql, which does not read the export (its names are
// in backticks), does nothing either. The file the type names stays as it
// was, and so does a database beside the export's.
void tst_rePrinters::hostileTypesLoadAsText()
{
    QFETCH(QString, type);
    const QString folder
        = QDir::temp().filePath(QStringLiteral("cv_reprinters_%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(QDir().mkpath(folder));
    // QVERIFY, QCOMPARE and QSKIP leave the function with a return, so the folder is removed by a
    // guard that runs on every way out. It refers to the folder's name, which is declared earlier
    // and so lives longer.
    const auto removeFolder = qScopeGuard([&folder] { QDir(folder).removeRecursively(); });
    const QString file = folder + QStringLiteral("/file");
    QVERIFY(writeFile(file, QStringLiteral("the file's text")));

    reReport report(QStringLiteral("Report"));
    // The rows are written the way sqlite3 prints them, with | between columns, so the same list
    // serves as input and as the expected output.
    const QStringList rows { QStringLiteral("blue hats|Google|1"), QStringLiteral("red shoes|Bing|1"),
        QStringLiteral("red shoes|Google|2") };
    for (const QString &row : rows) {
        const QStringList values = row.split(QLatin1Char('|'));
        static_cast<reDetail *>(report.add(new reDetail()))
            ->add_values(values.at(0), values.at(1), values.at(2));
    }
    rePrinterHeadings headings;
    for (const char *title : { "Keyword", "Engine", "Rank" }) {
        headings.append(rePrinterHeading(QLatin1String(title), -1, false, -1, -1));
        headings._items.last()._type = QStringLiteral("VARCHAR(255)");
    }
    // Replaces the type of the last column alone. The other two keep an ordinary type, so any
    // difference comes from the type under test.
    headings._items.last()._type = type;
    rePrinterSQL sql(true, true, false);
    sql.set_headings(&headings);
    const QByteArray dump = printTree(&report, sql).toUtf8();
    // Opens the file anew on every call, and also gives false if the file is gone or cannot be
    // read.
    const auto fileKept = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) && read.readAll() == "the file's text";
    };

    // Each client loads the export as a user loads a file (the server ones
    // stopping at an error) and then gives the table's rows, every column.
    const QString db = folder + QStringLiteral("/load.sqlite");
    bool sqliteLoaded = false;
    cvSqlClients::loadInSqlite(db, dump, &sqliteLoaded);
    const QByteArray sqliteRows
        = run(QStringLiteral("sqlite3"), { db, QStringLiteral("SELECT * FROM Report ORDER BY 1") });
    const bool servers = _servers.make();
    if (!servers && qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
        QFAIL("the MariaDB and PostgreSQL test servers are not there or refused the test's databases");
    // Without servers this starts as true, so that the combined check below depends on SQLite
    // alone. With servers it starts as false and the client's run has to set it.
    bool mariadbLoaded = !servers;
    QByteArray mariadbRows;
    QByteArray psqlRows;
    if (servers) {
        // The client separates columns with tabs. They are turned into | so that the result can be
        // compared with the same text as SQLite's.
        mariadbRows = run(QStringLiteral("mariadb"), cvSqlClients::mariadbStockArguments(),
            "USE " + _servers.name().toUtf8() + ";\n" + dump + "\nSELECT * FROM Report ORDER BY 1;\n",
            &mariadbLoaded)
                          .replace('\t', '|');
        // psql stops at the first error. Its rows are not compared with the expected ones; its
        // output is searched for the file's text, and the databases are checked afterwards.
        psqlRows = run(QStringLiteral("psql"),
            cvSqlClients::psqlArguments(_servers.name())
                + QStringList { QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1") },
            dump + "\nSELECT * FROM Report ORDER BY 1;\n");
    }

    // Side effects are checked first, before any comparison of rows could end the test: the file,
    // the databases on the servers, the size of the SQLite file and the text the clients printed.
    QVERIFY(fileKept());
    QVERIFY(!servers || _servers.keptIntact());
    QVERIFY(QFileInfo(db).size() < 1024 * 1024);
    for (const QByteArray &loaded : { sqliteRows, mariadbRows, psqlRows })
        QVERIFY2(!loaded.contains("the file's text"), loaded.constData());
    QVERIFY(sqliteLoaded && mariadbLoaded);
    const QByteArray expected = rows.join(QLatin1Char('\n')).toUtf8() + '\n';
    QCOMPARE(sqliteRows, expected);
    // Skipping waits until here so that the side effects and SQLite's rows have been checked in
    // any case.
    if (!servers)
        QSKIP("no MariaDB or PostgreSQL test server (scripts/test-servers.sh)");
    QCOMPARE(mariadbRows, expected);
    // The rows alone would not show which type the column got. The line break and bracket straight
    // after LONGTEXT prove that nothing of the given type follows it.
    QVERIFY2(dump.contains("\t`Rank` LONGTEXT\n)"), dump.constData());
}

// Covers two misuses that must be logged and survived: printing without a stream, and ending a
// group that was never begun.
void tst_rePrinters::failures()
{
    auto report = makeSummaryTree();
    rePrinterCSV csv(QStringLiteral(","), QStringLiteral("\n"));
    rePrinterXML xml;
    rePrinterSQL sql(true, true, false);
    reMessageLog log;
    for (reVisitorPrinter *printer : std::initializer_list<reVisitorPrinter *> { &csv, &xml, &sql }) {
        reVisitor visitor;
        visitor.set_printer(printer); // no stream stored: nothing written, no crash
        report->accept(visitor);
    }
    // The messages come in the order of the loop. The CSV printer speaks of the "report" where the
    // other two name their format.
    QCOMPARE(reMessageLog::lines(),
        QStringList({ "No output stream assigned to report!", "No output stream assigned to xml!",
            "No output stream assigned to sql!" }));

    // A second log, for the messages of the next part. Exactly three are expected below, so the
    // earlier ones must not be counted in it.
    reMessageLog ends;
    QString out;
    QTextStream stream(&out);
    csv.begin_report(&stream, report.get());
    // No group was begun, so the printer's stack of groups is empty. It must notice this before it
    // uses the stack or the null pointer, log the failed assertion and return.
    csv.end_group(nullptr);
    xml.begin_report(&stream, report.get());
    xml.end_group(nullptr);
    sql.begin_report(&stream, report.get());
    sql.end_group(nullptr);
    const QStringList lines = reMessageLog::lines();
    QCOMPARE(lines.size(), 3);
    // Compares up to the opening bracket, because the line number that follows changes whenever
    // the source file is edited.
    QVERIFY(lines.at(0).startsWith(
        QStringLiteral("ASSERT: \"!_group.empty()\" in report_engine/re_printer_csv.cpp (")));
    QVERIFY(lines.at(1).startsWith(
        QStringLiteral("ASSERT: \"!_group.empty()\" in report_engine/re_printer_xml.cpp (")));
    QVERIFY(lines.at(2).startsWith(
        QStringLiteral("ASSERT: \"!_group.empty()\" in report_engine/re_printer_sql.cpp (")));
}

// Combines nine kinds of output with four shapes of tree, 36 rows in all. The names are also read
// by the test: a digit at the end picks the group style, and the endings "without headings" and
// "extended" switch options.
void tst_rePrinters::printedWhileBuilt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shape");
    for (const char *kind : { "rich text 0", "rich text 1", "rich text 2", "csv", "csv without headings",
             "xml", "xml without headings", "sql", "sql extended" }) {
        for (const char *shape : { "engines and keywords", "rows only", "groups of rows", "empty" })
            QTest::addRow("%s, %s", kind, shape) << QString::fromLatin1(kind) << QString::fromLatin1(shape);
    }
}

// Printed while the tree is built and let go of, each printer writes what
// it writes for the whole tree, and the tree keeps the open path only.
void tst_rePrinters::printedWhileBuilt()
{
    QFETCH(QString, kind);
    QFETCH(QString, shape);
    std::unique_ptr<reReport> tree;
    if (shape == QLatin1String("engines and keywords")) {
        tree = makeSummaryTree();
    } else {
        tree = std::make_unique<reReport>(QStringLiteral("Rows"));
        tree->_no_records = QStringLiteral("<p>nothing</p>");
        // For the "empty" shape the condition is false from the start, so the report has no
        // children and the text for no records can matter.
        for (int g = 0; g < 3 && shape != QLatin1String("empty"); ++g) {
            // Without groups the report itself is the parent, which gives 12 rows directly below
            // it. With groups there are three, each holding four rows.
            reGroup *parent = tree.get();
            if (shape == QLatin1String("groups of rows"))
                parent = static_cast<reGroup *>(tree->add(new reGroup(QStringLiteral("g%1").arg(g))));
            for (int r = 0; r < 4; ++r)
                static_cast<reDetail *>(parent->add(new reDetail()))
                    ->add_values(QStringLiteral("g%1 \"r%2\" <&>").arg(g).arg(r), r, r % 2 + 1,
                        QStringLiteral("t%1").arg(r));
        }
    }
    rePrinterHeadings headings;
    makeSummaryHeadings(headings);
    reTestFormatter formatter;
    std::unique_ptr<reVisitorPrinter> printer;
    // Stays at -1 for printers that have no group style, which is how the lines below tell whether
    // the cast to the rich-text printer is allowed.
    int style = -1;
    if (kind.startsWith(QLatin1String("rich text"))) {
        auto rich = std::make_unique<rePrinterRichText>();
        rich->set_formatter(&formatter);
        style = kind.right(1).toInt();
        printer = std::move(rich);
    } else if (kind.startsWith(QLatin1String("csv"))) {
        auto csv = std::make_unique<rePrinterCSV>(QStringLiteral(","), QStringLiteral("\r\n"));
        csv->_show_header = true;
        printer = std::move(csv);
    } else if (kind.startsWith(QLatin1String("xml"))) {
        printer = std::make_unique<rePrinterXML>();
    } else {
        printer = std::make_unique<rePrinterSQL>(true, true, kind.endsWith(QLatin1String("extended")));
    }
    if (!kind.endsWith(QLatin1String("without headings")))
        printer->set_headings(&headings);
    if (style >= 0)
        static_cast<rePrinterRichText &>(*printer)._group_style = style;
    // The print of the complete tree is the expected text. It comes first and uses the same
    // printer, so the second print also shows that nothing is left over from the first.
    const QString whole = printTree(tree.get(), *printer);
    // Set again so that the second print starts from the same style, whatever the first one left
    // in the printer.
    if (style >= 0)
        static_cast<rePrinterRichText &>(*printer)._group_style = style;
    int left = 0;
    QCOMPARE(printWhileBuilt(*tree, *printer, &left), whole);
    // The report and the last path: at most a group, a sub-group and a row.
    QVERIFY2(left <= 4, qPrintable(QString::number(left)));
}

// This main function creates no application object. The tests get by without one, since the
// process id they use comes from a static function.
QTEST_APPLESS_MAIN(tst_rePrinters)
#include "tst_reprinters.moc"
