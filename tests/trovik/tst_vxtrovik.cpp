// The query driver in-process: extraction rules on hand-made pages, forms and
// links, and requests on the wire against a local server. Waits are recorded
// instead of slept.

#include <QtTest>

#include <memory>

#include "browserprofile.h"
#include "cvtesthttpserver.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "troviklog.h"
#include "tvxtrovikfixtures.h"
#include "vxcommandline.h"
#include "vxfolders.h"
#include "vxtld.h"
#include "vxtrovik.h"

using namespace tfix;

// QTest keeps the values of addColumn and hands them back to QFETCH as QVariants, so a struct used
// as a column type has to be known to the meta-type system. The macro specialises a template of Qt
// and therefore stays at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(seToken)
Q_DECLARE_METATYPE(seForm)
Q_DECLARE_METATYPE(seResultMarkers)

namespace {

// Filled by recordSleep and emptied by init before every test function and data row. A test that
// runs a second driver and checks its waits clears the list itself in between, or the waits of
// both runs add up.
QList<int> sleeps; // milliseconds of every wait, in order

// Stands in for the real sleep from initTestCase to cleanupTestCase. It returns at once, so a
// pause of 999 seconds costs the test no time and can still be checked entry by entry.
void recordSleep(int milliseconds)
{
    sleeps << milliseconds;
}

// Adds up in milliseconds and divides once at the end, because waits arrive in pieces of half a
// second: six entries of 500 give 3. Dividing each entry first would give 0, and a left-over half
// second is cut off.
int sleptSeconds()
{
    int total = 0;
    for (int ms : std::as_const(sleeps))
        total += ms;
    return total / 1000;
}

// Collects Qt warnings only while captureMessages is installed, which formRequest does around a
// single call.
QStringList warnings;

// Swallows what it receives and passes nothing on to the previous handler. Whoever installs it
// must put the old handler back before the checks start, or the messages of QtTest and of later
// tests would vanish.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

// The command line of a run with the given switches ("-parse", "-html").
class tCommandLine
{
public:
    // The driver is not handed this object: a test keeps one alive around run() and the switches
    // count for that span. Building it also imitates main, with a program name in front of the
    // switches.
    explicit tCommandLine(const QStringList &switches)
    {
        // Position 0 of an argument vector is the program's name, so the switches start at index
        // 1.
        _args << QByteArray("trovik");
        for (const QString &s : switches)
            _args << s.toUtf8();
        // The pointers are taken in a second pass, once the list is complete, and through a
        // non-const reference, so that data() yields writable bytes that belong to this list
        // alone.
        for (QByteArray &a : _args)
            _argv.push_back(a.data());
        _line = std::make_unique<vxCommandLine>(
            int(_argv.size()), _argv.data(), vxCommandLine::Program::Trovik);
    }

private:
    // Owns the bytes that _argv points into. Members are destroyed in reverse order, so _line goes
    // first, then the pointers, then the bytes; moving _line above the other two would let it
    // outlive its arguments.
    QList<QByteArray> _args;
    std::vector<char *> _argv;
    std::unique_ptr<vxCommandLine> _line;
};

// Gives path and query of the requests as the server lists them, so one comparison checks which
// addresses were fetched, in which order, and that no further one was asked for.
QStringList targets(const cvTestHttpServer &server)
{
    QStringList list;
    for (const auto &request : server.requests())
        list << QString::fromLatin1(request.target);
    return list;
}

QStringList fieldValues(const reResults &items, const QString &field)
{
    QStringList values;
    for (const reResultItems &item : items) {
        const auto found = item.find(field);
        values << (found == item.end() ? QStringLiteral("<none>") : found->second);
    }
    return values;
}

} // namespace

// The tests share one pattern: describe an engine in _engine and the run in _options, register
// pages on _server, take a new driver and run it, then compare _results, the log lines, the
// recorded waits and the requests the server saw. Since init rebuilds this shared state before
// every function and row, a test may change any of it without putting it back. Checks on the log
// compare whole lists where possible, so an extra message fails too.
class Tst_vxtrovik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // extraction
    void applyToken_data();
    void applyToken();
    void stripHtml_data();
    void stripHtml();
    void matchesExpression_data();
    void matchesExpression();
    void startAfterShortOfMarkers();
    void resultItemCutting_data();
    void resultItemCutting();
    void resultSetsAndCounts();
    void pageItems();

    // forms and links
    void formRequest_data();
    void formRequest();
    void getAttributeMatchesInsideNames();
    void linkHref_data();
    void linkHref();

    // requests
    void replaceTokens();
    void keywordEncoding();
    void sleepDuration();
    void pausesBetweenRequests();
    void retries();
    void metaRefresh_data();
    void metaRefresh();
    void redirectLimit();
    void twentyFirstRedirect();
    void secretsInAddresses();
    void headersOfTheProfile();
    void errorPages_data();
    void errorPages();
    void numbersAtTheLimits();

    // the page loop
    void pageLoop_data();
    void pageLoop();
    void firstPageByForm();
    void htmlThenParse();

private:
    std::unique_ptr<vxTrovik> driver();
    // Registers a page under a target. A route for the bare path also answers targets with a
    // query: pausesBetweenRequests registers "/s" and gets "/s?p=2" and "/s?p=3" from it. Where a
    // target has a route of its own, that one is served, as pageItems relies on.
    void route(const QByteArray &target, const QByteArray &body)
    {
        _server.route(target, cvTestHttpServer::Reply::html(body));
    }

    // Kept for the whole run because htmlThenParse asks it for the paths of cached pages.
    std::unique_ptr<vxFolders> _folders;
    // The same object as the global trovikLog, seen through its concrete type so that tests can
    // read the lines. This pointer does not own it.
    RecordingLog *_log = nullptr;
    cvTestHttpServer _server;
    // Drivers receive the addresses of this object and the two after it, so these must outlive
    // every driver. Assigning a fresh value, as init does, keeps the address and replaces the
    // contents.
    seSearchEngine _engine;
    eoSearchEngine _options;
    reSearchEngine _results;
};

// Everything here is set up once because it holds for all drivers: the domain list, the log and
// the sleep function are global or static, and the server keeps its port, so addresses built with
// _server.url stay valid through the run.
void Tst_vxtrovik::initTestCase()
{
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Query);
    // The program reads the list beside itself; this test runs from another folder.
    vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));
    // htmlThenParse saves pages in this folder and reads them back; a missing folder is reported
    // here rather than there as a confusing parse failure.
    QVERIFY(QDir(_folders->cachePath()).exists());
    _log = new RecordingLog;
    // The global pointer is about to be overwritten, so the log it holds is deleted first.
    // Deleting a null pointer does nothing, which makes the order right in either case.
    delete trovikLog;
    trovikLog = _log;
    vxTrovik::setSleepFunction(recordSleep);
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

// QtTest calls this before every test function and again before every data row. The defaults set
// here, one attempt and one page, keep a test that does not ask for more from retrying or moving
// on, so its list of requests and messages stays short and exact.
void Tst_vxtrovik::init()
{
    _log->lines.clear();
    sleeps.clear();
    warnings.clear();
    _server.clearRoutes();
    _server.clearRequests();
    // A default-constructed engine drops all markers, result sets and pages of the test before.
    // The ID 5 and the keyword ID 77 below come back in the names of cached files, such as
    // "5.77.1.html" in htmlThenParse.
    _engine = seSearchEngine();
    _engine._EngineID = 5;
    _options = eoSearchEngine();
    _options._EngineID = 5;
    _options._RankingKeywordID = 77;
    _options._MaxAttempts = 1;
    _options._PageLimit = 1;
    _results = reSearchEngine();
    // Comes last because it takes the options and the engine filled in above. No file exists at
    // that path, so the built-in default profile applies. The call also undoes changes to
    // currentBrowser: formRequest sets a Firefox user agent for one row, and the next row expects
    // the default again.
    setupBrowser(_options, _engine, QStringLiteral("/nonexistent/ua.xml"));
}

// Takes recordSleep out of the driver class again, the counterpart of the call in initTestCase.
void Tst_vxtrovik::cleanupTestCase()
{
    vxTrovik::setSleepFunction(nullptr);
}

// Builds a new driver for each run, since page numbers, the client with its last page and the
// fetchFailed state belong to the driver. Results are written to the shared _results, so a test
// that runs twice resets that as well if it looks at the second run alone.
std::unique_ptr<vxTrovik> Tst_vxtrovik::driver()
{
    return std::make_unique<vxTrovik>(&_engine, &_options, &_results);
}

// ---------------------------------------------------------------- extraction

void Tst_vxtrovik::applyToken_data()
{
    // The rows below reuse one variable t: a change made for one row stays in force until t or the
    // member is assigned again. Moving a row can therefore change its token.
    QTest::addColumn<seToken>("token");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    seToken t = token("<b>", "</b>");
    QTest::newRow("between markers") << t << "x<b>Hi</b>y"
                                     << "Hi";

    // Option bit 4 belongs to each marker separately. Set on both, the cut grows from "Hi" to the
    // text including its tags; set on one, that side alone would be kept.
    t.seStartMarkers = starts({ start("<b>", 4) });
    t.seEndMarkers = ends({ end("</b>", 4) });
    QTest::newRow("bit 4 keeps both markers") << t << "x<b>Hi</b>y"
                                              << "<b>Hi</b>";

    t = token("<td>", "</td>");
    // The third argument is the occurrence to use, counted from 1: in "a<td>1</td><td>2</td>" the
    // first <td> is passed over and the cut starts after the second.
    t.seStartMarkers = starts({ start("<td>", 0, 2) });
    QTest::newRow("start index 2") << t << "a<td>1</td><td>2</td>"
                                   << "2";
    // Three occurrences, the fourth wanted: the result is empty, with no falling back to the last
    // one found.
    t.seStartMarkers = starts({ start("<td>", 0, 4) });
    QTest::newRow("start index beyond the occurrences") << t << "<td>1</td><td>2</td><td>3</td>"
                                                        << "";

    // The markers are listed as td, th while the text has th first. Position in the text decides,
    // not position in the list, and the same holds for the end markers, which are listed the other
    // way round.
    t.seStartMarkers = starts({ start("<td>"), start("<th>") });
    t.seEndMarkers = ends({ end("</th>"), end("</td>") });
    QTest::newRow("alternatives: the first in the text wins") << t << "x<th>T</th><td>D</td>"
                                                              << "T";

    // The end marker is searched from behind the start marker. The "</i>" at position 0 does not
    // count, and without an end there is no value rather than the rest of the text.
    QTest::newRow("end marker only before the start") << token("<b>", "</i>") << "</i>x<b>y"
                                                      << "";
    QTest::newRow("case differs, no option") << token("<B>", "</B>") << "x<b>Hi</b>"
                                             << "";

    // Case is ignored marker by marker, so both the start and the end marker need option 1 here;
    // the row before shows the same markers failing without it.
    t = token("<B>", "</B>");
    t.seStartMarkers.front()._Options = 1;
    t.seEndMarkers.front()._Options = 1;
    QTest::newRow("case-insensitive") << t << "x<b>Hi</b>"
                                      << "Hi";

    // Option 2 lets the marker "<b>" match "< b >": white space in the text is passed over while
    // comparing.
    t = token("<b>", "</b>");
    t.seStartMarkers.front()._Options = 2;
    QTest::newRow("white space skipped") << t << "< b >Hi</b>"
                                         << "Hi";

    // Definition bit 16 is the scanner's "double quotes", bit 8 its "single quotes".
    t = token("x=y>", "</a>");
    // With double quotes skipped, the marker x=y> fits the text x="y"> although the marker has no
    // quotes itself.
    t.seStartMarkers.front()._Options = 16;
    QTest::newRow("bit 16 skips double quotes") << t << "<a x=\"y\">T</a>"
                                                << "T";
    // Same marker and text, but bit 8 replaces bit 16. The double quotes now count as characters
    // and break the match; the row after it shows the bit working on single quotes.
    t.seStartMarkers.front()._Options = 8;
    QTest::newRow("bit 8 skips only single quotes") << t << "<a x=\"y\">T</a>"
                                                    << "";
    QTest::newRow("bit 8 on single quotes") << t << "<a x='y'>T</a>"
                                            << "T";

    // The last argument of start and end is a text put before and after the value. It is added to
    // a cut that has content, so "Hi" becomes "[Hi]" and the empty cut of the next row stays
    // empty.
    t = token("<b>", "</b>");
    t.seStartMarkers = starts({ start("<b>", 0, 0, "[") });
    t.seEndMarkers = ends({ end("</b>", 0, 0, "]") });
    QTest::newRow("extra texts") << t << "<b>Hi</b>"
                                 << "[Hi]";
    QTest::newRow("extra texts need a cut") << t << "<b></b>"
                                            << "";
    // Whether there is a cut is decided before the clean-up steps. Two no-break spaces are content
    // at that moment, the extra texts are earned, and the later removal of white space leaves
    // "[]".
    t._StripWhiteSpace = 1;
    QTest::newRow("a cut emptied on the way keeps the extra texts")
        << t << QStringLiteral("<b>\u00a0\u00a0</b>") << "[]";

    // Undoes the encoding of a query string: "+" and "%20" both turn into a space and "%3D" into
    // "=".
    QTest::newRow("descape") << token("<b>", "</b>", Descape) << "<b>a+b%20c%3D</b>"
                             << "a b c=";
    // A line break tag leaves a space behind so that words do not run together, while other tags
    // vanish without a trace: "a<br/>b<i>c</i>" gives "a bc".
    QTest::newRow("strip html") << token("<p>", "</p>", StripHtml) << "<p>a<br/>b<i>c</i></p>"
                                << "a bc";
    // Covers the named and the numeric form: &eacute; is U+00E9, and 252 in decimal is U+00FC.
    QTest::newRow("entities") << token("<p>", "</p>", Entities) << "<p>&amp;&eacute;&#252;</p>"
                              << QStringLiteral("&\u00e9\u00fc");
    QTest::newRow("simplify") << token("<p>", "</p>", Simplify) << "<p> a \n\t b </p>"
                              << "a b";
    // The two steps work one after the other: " a  b " is first reduced to "a b", and then the
    // remaining space goes too, giving "ab".
    QTest::newRow("simplify then strip") << token("<p>", "</p>", Simplify | StripSpace) << "<p> a  b </p>"
                                         << "ab";
    // The order matters. While tags are removed, "&lt;b&gt;x" holds none; decoding afterwards
    // produces "<b>x". Decoding first would create a tag that is then stripped, leaving just "x".
    QTest::newRow("steps in order: html, then entities")
        << token("<p>", "</p>", StripHtml | Entities) << "<p>&lt;b&gt;x</p>"
        << "<b>x";

    // The search for the start marker begins behind the text "2:", so the earlier <b>1</b> is not
    // seen.
    t = token("<b>", "</b>");
    t.seStartAfter = after("2:");
    QTest::newRow("start after") << t << "<b>1</b>2:<b>2</b>"
                                 << "2";
    // Starts behind the second <b>, which leaves "2</b><b>3</b>" to search. The next start marker
    // there is the third one, hence "3" and not "2".
    t.seStartAfter = after("<b>", 2);
    QTest::newRow("start after the second occurrence") << t << "<b>1</b><b>2</b><b>3</b>"
                                                       << "3";
    // A disabled start-after is treated as absent and the search begins at the front, although its
    // marker and count are still set.
    t.seStartAfter._Disabled = 1;
    QTest::newRow("disabled start after") << t << "<b>1</b><b>2</b>"
                                          << "1";

    // With its one start marker disabled the token has nowhere to begin. The value is empty, not
    // the text up to the end marker.
    t = token("<b>", "</b>");
    t.seStartMarkers.front()._Disabled = 1;
    QTest::newRow("only start marker disabled") << t << "<b>1</b>"
                                                << "";

    // Markers go through placeholder replacement before the search. applyToken sets the keyword to
    // "red", so the marker becomes "red=" and finds 7 instead of the x=1 before it.
    t = token("[[keywords]]=", ";");
    QTest::newRow("placeholder in a marker") << t << "x=1;red=7;"
                                             << "7";
}

// Besides the value, this checks the difference between two kinds of nothing: a usable token that
// finds nothing returns an empty string, while a disabled token or one without markers returns a
// null string.
void Tst_vxtrovik::applyToken()
{
    QFETCH(seToken, token);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Needed by the row with [[keywords]] in its marker; the other rows do not use it.
    _options._Keyword = QStringLiteral("red");
    const auto d = driver();
    const QString value = d->applyToken(token, text, 0);
    QCOMPARE(value, expected);
    // QCOMPARE treats a null and an empty QString as equal, so the comparison above cannot see the
    // difference and it is asked for separately.
    QVERIFY(!value.isNull());

    // QFETCH made a local copy, so switching the token off here leaves the data row untouched.
    token._Disabled = 1;
    QVERIFY(d->applyToken(token, text, 0).isNull());
    QVERIFY(d->applyToken(seToken(), text, 0).isNull());
}

void Tst_vxtrovik::stripHtml_data()
{
    // The rows pin down what counts as a tag, since the function works on bare text and knows
    // nothing about the page around it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("br and inline tags") << "a<br/>b<i>c</i>"
                                        << "a bc";
    QTest::newRow("BR in capitals") << "a<BR>b"
                                    << "a b";
    // A "<" followed by a space opens no tag and stays, as "1 < 2" must survive, while the real
    // <b> behind it is removed.
    QTest::newRow("a lone < is text") << "1 < 2 <b>x"
                                      << "1 < 2 x";
    // A tag that is cut off by the end of the text is dropped from its "<" on, so no markup
    // remains in a value cut in the middle of a page.
    QTest::newRow("unfinished tag dropped") << "x<b"
                                            << "x";
    // Spaces at the ends and the entity stay as they are. Trimming and decoding are separate steps
    // of applyToken, which can then be combined freely.
    QTest::newRow("no trimming, no entities") << " &amp; <p>"
                                              << " &amp; ";
}

void Tst_vxtrovik::stripHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(vxTrovik::stripHtml(text), expected);
}

void Tst_vxtrovik::matchesExpression_data()
{
    // An expression must match from the first character of the text, but need not reach its end.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("digit at the start") << "[0-9]"
                                        << "123 results" << true;
    // "About 123" holds digits, yet the match would have to begin at "A", so it fails. pageItems
    // depends on this to tell a number from other words.
    QTest::newRow("digit later only") << "[0-9]"
                                      << "About 123" << false;
    // No expression means no condition, so tokens that leave the field empty accept any value.
    QTest::newRow("empty expression") << ""
                                      << "About 123" << true;
    QTest::newRow("case-sensitive") << "abc"
                                    << "ABC" << false;
    // As a wildcard "*.x" would fit "a.x". As a regular expression it is invalid, because the star
    // has nothing to repeat, and an invalid expression counts as no match.
    QTest::newRow("a regular expression, not a wildcard") << "*.x"
                                                          << "a.x" << false;
    // Without Unicode properties switched on, \w would stop at the letter U+00FC and the anchored
    // expression would fail.
    QTest::newRow("\\w with Unicode letters") << "^\\w+$" << QStringLiteral("gr\u00fcne") << true;
    // Catastrophic backtracking stops at the engine's limit and counts as no match.
    QTest::newRow("match limit") << "(a+)+$" << QString(40, QLatin1Char('a')) + QLatin1Char('b') << false;
}

void Tst_vxtrovik::matchesExpression()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(vxTrovik::matchesExpression(expression, text), matches);
}

// Works on "x;y;z", five characters long with semicolons at positions 1 and 3; a result is the
// position just behind the marker.
void Tst_vxtrovik::startAfterShortOfMarkers()
{
    const auto d = driver();
    const QString text = QStringLiteral("x;y;z");
    // Three markers are wanted and two exist, so the function ends at the text's length, 5, where
    // no later search finds anything, and logs the one that is missing.
    QCOMPARE(d->startAfter(after(";", 3), text, 0), int(text.size()));
    QCOMPARE(_log->lines, QStringList { "startAfter needed to find 1 more markers" });
    // A count of 0 acts like 1: both stop behind the first semicolon at position 2. The second
    // marker then gives 4.
    QCOMPARE(d->startAfter(after(";", 0), text, 0), 2);
    QCOMPARE(d->startAfter(after(";", 1), text, 0), 2);
    QCOMPARE(d->startAfter(after(";", 2), text, 0), 4);
    // An empty marker skips nothing, and the starting position 3 comes back unchanged.
    QCOMPARE(d->startAfter(after(""), text, 3), 3);
}

void Tst_vxtrovik::resultItemCutting_data()
{
    QTest::addColumn<seResultMarkers>("markers");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QStringList>("values"); // field "v" of each item
    QTest::addColumn<QStringList>("logged");

    // One variable serves all rows, so each row keeps the markers set before it unless it assigns
    // them anew. The last row runs with the li and dt alternatives of the one above.
    seResultMarkers m;
    // Without end markers an item ends where the next one starts. Nothing starts behind Z, so that
    // item has no end and is left out, and both messages are logged because the definition is
    // incomplete.
    m.seStartMarkers = starts({ start("<li>") });
    QTest::newRow("no end marker: items between starts, the last dropped")
        << m << "<li>|X|<li>|Y|<li>|Z|" << QStringList { "X", "Y" }
        << QStringList { "initializeEndMarkers passed no markers!",
               "parseResultItems is missing markers: sm=1, em=0" };

    // Option 4 keeps the start marker in the item, so the first item would begin at position 0,
    // which the parser reads as not found. The message gives the numbers: four characters of <li>
    // and three of |A| put the end at 7. The second item begins later and is kept.
    m.seStartMarkers = starts({ start("<li>", 4) });
    m.seEndMarkers = ends({ end("</li>") });
    QTest::newRow("an item at position 0 is lost") << m << "<li>|A|</li>x<li>|B|</li>" << QStringList { "B" }
                                                   << QStringList { "rc or rend is 0! rc=0, rend=7" };

    // End markers are paired with the start before them. Stray ones in front of the first item or
    // between two items are passed over and do not shift the pairs.
    m.seStartMarkers = starts({ start("<li>") });
    m.seEndMarkers = ends({ end("</li>") });
    QTest::newRow("end markers outside items are ignored")
        << m << "</li> <li>|A|</li> </li> <li>|B|</li>" << QStringList { "A", "B" } << QStringList {};

    // With index 2 the count restarts behind each finished item: A is passed over and B taken,
    // then C is passed over and D taken. Counting through the whole region would give B alone.
    m.seStartMarkers = starts({ start("<li>", 0, 2) });
    QTest::newRow("start index counts afresh after each item")
        << m << " <li>|A|</li><li>|B|</li><li>|C|</li><li>|D|</li>" << QStringList { "B", "D" }
        << QStringList {};

    // Items may begin and end with different alternatives in one region; the earliest start and
    // the earliest end behind it are used each time.
    m.seStartMarkers = starts({ start("<li>"), start("<dt>") });
    m.seEndMarkers = ends({ end("</li>"), end("</dt>") });
    QTest::newRow("alternative item markers")
        << m << " <li>|A|</li><dt>|B|</dt>" << QStringList { "A", "B" } << QStringList {};

    // Finding no item at all is logged with the name of the set, which is the one
    // resultItemCutting passes in.
    QTest::newRow("no items") << m << "nothing here" << QStringList {}
                              << QStringList { "parseResultItems found no items to parse for 'natural'" };
}

// Calls parseResultItems directly, without a run or a page, so the logged lines are those of the
// cutting alone. The field "v" is whatever stands between two bars, which makes each expected item
// a single letter.
void Tst_vxtrovik::resultItemCutting()
{
    QFETCH(seResultMarkers, markers);
    QFETCH(QString, region);
    QFETCH(QStringList, values);
    QFETCH(QStringList, logged);

    seResultItems items;
    items[QStringLiteral("v")] = item(token("|", "|"));
    const auto d = driver();
    reResultSets sets;
    d->parseResultItems(markers, items, QStringLiteral("natural"), sets, region);
    // Access by operator[] creates an empty set if none was stored, so the row without items
    // compares two empty lists instead of failing on a missing key.
    QCOMPARE(fieldValues(sets[QStringLiteral("natural")], QStringLiteral("v")), values);
    QCOMPARE(_log->lines, logged);
}

void Tst_vxtrovik::resultSetsAndCounts()
{
    // Run through the page loop so that the page number is 1.
    _engine = listEngine(5, _server.url("/s"));
    // A reference into the map, so the two fields added here become part of the engine used by the
    // run. One token finds nothing and is logged as empty, the other is disabled and passed over;
    // neither leaves a field in the item.
    seResultSet &natural = _engine.seRanking.seResultSets[QStringLiteral("natural")];
    natural.seResultItems[QStringLiteral("missing")] = item(token("<nothere>", "</nothere>"));
    natural.seResultItems[QStringLiteral("disabled")] = item(token("<b>", "</b>"));
    natural.seResultItems[QStringLiteral("disabled")].seToken._Disabled = 1;
    // Sets are processed by name: "ads" before "natural"; its region is missing.
    _engine.seRanking.seResultSets[QStringLiteral("ads")]
        = resultSet("<div id=ads>", "</div>", "<p>", "</p>", { { "t", token("<p>", "</p>") } });
    // The list gives eight natural items, and the second list exercises the derived host: a domain
    // in capitals under a two-part suffix, an IP address, and an item without any link.
    route("/s",
        listPage("Item", 8)
            + "<ul><li><a href=\"HTTP://WWW.Shop.Example.CO.UK/x\">Up</a></li>"
              "<li><a href=\"http://192.168.1.1/\">IP</a></li><li>no link</li></ul>");
    // Cuts the items of the second list into url and title. The third item has neither marker, so
    // both tokens come back empty there.
    _engine.seRanking.seResultSets[QStringLiteral("other")] = resultSet("<ul>", "</ul>", "<li>", "</li>",
        { { "url", token("href=\"", "\"") }, { "title", token("\">", "</a>") } });
    // Names of the definition holding "%1" and "%2" go into a message unchanged.
    _engine.seRanking.seResultSets[QStringLiteral("x%1")]
        = resultSet("<ul>", "</ul>", "<li>", "</li>", { { "f%2", token("<nothere>", "</nothere>") } });

    auto d = driver();
    QVERIFY(d->run());
    // Result pages are numbered from 1; key 0 holds what belongs to the home page and the steps
    // before the first result page.
    const reResultSets &sets = _results.rePages[1].reResultSets;
    // A set whose region is not on the page gets no entry at all, only a log line. The set
    // "natural" is the exception, checked at the end of this test.
    QCOMPARE(sets.count(QStringLiteral("ads")), size_t(0));
    const reResults &items = sets.at(QStringLiteral("natural"));
    QCOMPARE(items.size(), size_t(8));
    QCOMPARE(items.front().at(QStringLiteral("url")), QStringLiteral("http://www.Item1.example.com/"));
    QCOMPARE(items.front().at(QStringLiteral("host")), QStringLiteral("example.com"));
    QCOMPARE(items.front().at(QStringLiteral("title")), QStringLiteral("Item 1"));
    QCOMPARE(items.front().count(QStringLiteral("missing")), size_t(0));
    QCOMPARE(items.front().count(QStringLiteral("disabled")), size_t(0));

    const reResults &other = sets.at(QStringLiteral("other"));
    // For the suffix co.uk the domain takes three labels, which needs the list set in
    // initTestCase. An IP address has no such domain and gives an empty host; without a url no
    // host field is made.
    QCOMPARE(fieldValues(other, QStringLiteral("host")), (QStringList { "example.co.uk", "", "<none>" }));
    // An item without any field is kept and counted.
    QVERIFY(other.back().empty());

    QVERIFY(_log->lines.contains("Skipping result set 'ads' because no start markers found!"));
    QVERIFY(_log->lines.contains("ResultSet=natural, Page=1, Result=1, 'missing' is empty!"));
    QVERIFY(_log->lines.contains("ResultSet=other, Page=1, Result=3, 'url' is empty!"));
    // The number of natural results is logged here because eight is not the usual ten. The run
    // with ten items below leaves this line out, which lets pageLoop compare its whole log.
    QVERIFY(_log->lines.contains("ResultSet=natural, Page=1, Results=8"));
    QVERIFY(_log->lines.contains("ResultSet=x%1, Page=1, Result=1, 'f%2' is empty!"));

    // Ten natural items log nothing; a natural set whose region is missing is stored empty.
    _log->lines.clear();
    route("/s", listPage("Item", 10));
    // Without a fresh object the results of the first run would still be there, and the checks
    // below could pass on old data.
    _results = reSearchEngine();
    d = driver();
    d->run();
    QCOMPARE(_results.rePages[1].reResultSets.at(QStringLiteral("natural")).size(), size_t(10));
    QVERIFY(!_log->lines.join('\n').contains("Results="));

    route("/s", "<html>no list</html>");
    _results = reSearchEngine();
    d = driver();
    d->run();
    // The natural set is stored even when its region is missing, so at() finds an empty list
    // instead of throwing. Callers can thus tell a page that was read but had no results from a
    // page that was never read.
    QVERIFY(_results.rePages[1].reResultSets.at(QStringLiteral("natural")).empty());
}

void Tst_vxtrovik::pageItems()
{
    _engine = listEngine(5, _server.url("/s"));
    // Simplify has to come before the expression is tested. The cut is " 1,230 " with a leading
    // space, and an expression must match from the first character, so without the clean-up even
    // the right number would be refused.
    seToken total = token("About", "results", Simplify);
    total._MatchExpression = QStringLiteral("[0-9]");
    _engine.seRanking.sePageTokens[QStringLiteral("all")][QStringLiteral("total")] = total;
    // Tokens under "all" apply to every page, those under a number to that page. The same item
    // name in both is what lets page 2 replace the common token with its own.
    _engine.seRanking.sePageTokens[QStringLiteral("all")][QStringLiteral("word")] = token("<i>", "</i>");
    _engine.seRanking.sePageTokens[QStringLiteral("2")][QStringLiteral("word")] = token("<u>", "</u>");
    // The placeholder yields the number of the page about to be fetched, so one definition leads
    // to "/s?p=2" and then to "/s?p=3".
    _engine.seRanking.seNextPage[QStringLiteral("all")] = urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
    _options._PageLimit = 3;
    route("/s", "<p>About 1,230 results</p><i>first</i><u>own</u>");
    route("/s?p=2", "<p>About many results</p><i>second</i><u>own2</u>");
    route("/s?p=3", "<p>nothing</p>");

    driver()->run();
    // Returns a copy of the items of one page; a page that was not stored would show up as empty.
    const auto items = [&](int page) { return _results.rePages[page].rePageItems; };
    QCOMPARE(items(1).size(), size_t(2));
    QCOMPARE(items(1).at(QStringLiteral("total")), QStringLiteral("1,230"));
    QCOMPARE(items(1).at(QStringLiteral("word")), QStringLiteral("first"));
    // Page 2: "many" fails the expression; the page's own token replaces the one of "all".
    QCOMPARE(items(2).count(QStringLiteral("total")), size_t(0));
    QCOMPARE(items(2).at(QStringLiteral("word")), QStringLiteral("own2"));
    QVERIFY(items(3).empty());
    // Page 3 was fetched and read but none of the tokens found anything, which is reported once
    // for the key instead of once per token.
    QVERIFY(_log->lines.contains("No page items found on page 3 for 'all'"));
}

// ---------------------------------------------------------------- forms and links

void Tst_vxtrovik::formRequest_data()
{
    // In the expected method 0 is GET, 1 is POST, and -1 marks a row in which no form is found. No
    // page is really fetched, so there is no address to resolve against and a relative action
    // stays relative in the expected URL.
    QTest::addColumn<QString>("page");
    QTest::addColumn<seForm>("form");
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("url"); // the request's URL with its query
    QTest::addColumn<QString>("post");

    const QString basic
        = "<form action='/s' method='get'><input type='text' name='q' value=''>"
          "<input type='hidden' name='hl' value='en'><input type='submit' name='btn' value='Go'></form>";
    // The common start: find the first form and put the keyword into the field q. formRequest sets
    // the keyword to "red apples", which is encoded as red+apples. Fields without a value in the
    // definition keep the one from the page.
    seForm form;
    form.seStartMarkers = starts({ start("<form") });
    form.seFieldValues[QStringLiteral("q")] = QStringLiteral("[[KEYWORDS]]");
    QTest::newRow("field values") << basic << form << "" << 0 << "/s?q=red+apples&hl=en&btn=Go"
                                  << "";

    // Names in seSkipValues are left out of the request, here the submit button that the page
    // would otherwise add as btn=Go.
    seForm skip = form;
    skip.seSkipValues.insert(QStringLiteral("btn"));
    QTest::newRow("skip values") << basic << skip << "" << 0 << "/s?q=red+apples&hl=en"
                                 << "";
    // The names are compared in lower case, so an entry in capitals matches nothing and the button
    // is sent after all. Entries have to be written in lower case.
    skip.seSkipValues = seSkipValues();
    skip.seSkipValues.insert(QStringLiteral("BTN"));
    QTest::newRow("skip values are lower case") << basic << skip << "" << 0 << "/s?q=red+apples&hl=en&btn=Go"
                                                << "";

    // Works on a copy because replace() changes the string in place. The same fields move from the
    // query into the post data, and the URL is left without a query.
    const QString post = QString(basic).replace("'get'", "'post'");
    QTest::newRow("method post") << post << form << "" << 1 << "/s"
                                 << "q=red+apples&hl=en&btn=Go";
    // The _Method of a form overrides the page: 1 forces GET although the page says post, 2 forces
    // POST, and the default takes what the page says. These numbers differ from those of the
    // finished request, where 0 is GET and 1 is POST.
    seForm get = form;
    get._Method = 1;
    QTest::newRow("definition says GET") << post << get << "" << 0 << "/s?q=red+apples&hl=en&btn=Go"
                                         << "";
    // An action of the definition replaces that of the page. Its own query stays in the URL while
    // the fields travel in the body, so the two are not mixed.
    seForm forced = form;
    forced._Method = 2;
    forced._Action = QStringLiteral("http://127.0.0.1:1/x?y=1");
    QTest::newRow("definition says POST, own action")
        << basic << forced << "" << 1 << "http://127.0.0.1:1/x?y=1"
        << "q=red+apples&hl=en&btn=Go";

    // Boxes and buttons count when checked, in any spelling of the word: a and s are left out. A
    // checked box without a value sends "on", whereas a checked radio button without a value sends
    // an empty one.
    QTest::newRow("checkboxes and radios")
        << "<form action=/c><input type=checkbox name=a><input type=checkbox name=b checked>"
           "<input type=checkbox name=c value=1 CHECKED><input type=radio name=r checked>"
           "<input type=radio name=s value=2></form>"
        << form << "" << 0 << "/c?b=on&c=1&r="
        << "";

    // An image button sends the point that was clicked, here 0 and 0, under its name with .x and
    // .y, followed by its value if it has one. This depends on the user agent: with the default
    // profile in the next row nothing is sent.
    QTest::newRow("image input with Firefox")
        << "<form action=/i><input type=image name=go><input type=image name=v value=1></form>" << form
        << "Mozilla/5.0 Firefox/128.0" << 0 << "/i?go.x=0&go.y=0&v.x=0&v.y=0&v=1"
        << "";
    QTest::newRow("image input with the default profile")
        << "<form action=/i><input type=image name=go></form>" << form << "" << 0 << "/i"
        << "";

    // A selected option without a value sends its text, "Two". A list with nothing selected sends
    // nothing, a multiple one sends a pair per selected option, and a value from the definition
    // beats the option the page selected.
    QTest::newRow("selects")
        << "<form action=/l><select name=one><option>One<option selected>Two</select>"
           "<select name=none><option value=1>1</select>"
           "<select name=multi multiple><option value=a selected><option value=b><option selected value=c>"
           "</select><select name=q><option selected value=x></select></form>"
        << form << "" << 0 << "/l?one=Two&multi=a&multi=c&q=red+apples"
        << "";

    // The input without a type is skipped with a warning, so x is missing from the query. A line
    // break in the textarea becomes %0a, and the definition's value for q replaces the text on the
    // page.
    QTest::newRow("input without type, textarea")
        << "<form action=/t><input name=x value=1><textarea name=t rows=2>line 1\nline 2</textarea>"
           "<textarea name=q>page text</textarea></form>"
        << form << "" << 0 << "/t?t=line+1%0aline+2&q=red+apples"
        << "";

    QTest::newRow("fields after the end of the form are not read")
        << "<form action=/e><input type=hidden name=a value=1></form><input type=hidden name=b value=2>"
        << form << "" << 0 << "/e?a=1"
        << "";

    // Skipping behind the first </form> makes the common marker "<form" find the second form. This
    // picks a form by position where the page gives it no distinguishing name.
    seForm second = form;
    second.seStartAfter = after("</form>");
    QTest::newRow("start after picks the second form")
        << "<form action=/1><input type=hidden name=a value=1></form>"
           "<form action=/2><input type=hidden name=b value=2></form>"
        << second << "" << 0 << "/2?b=2"
        << "";

    // The page has a form, but none that begins like this. The request fails and no other form is
    // taken instead.
    seForm noMarker = form;
    noMarker.seStartMarkers = starts({ start("<form id=main") });
    QTest::newRow("start marker missing") << basic << noMarker << "" << -1 << ""
                                          << "";
}

// Feeds the page straight into the client as if it had just been fetched and reads a request out
// of its form, so no server is involved.
void Tst_vxtrovik::formRequest()
{
    QFETCH(QString, page);
    QFETCH(seForm, form);
    QFETCH(QString, userAgent);
    QFETCH(int, method);
    QFETCH(QString, url);
    QFETCH(QString, post);

    // Changes the global profile for this row; init sets it up again before the next one.
    if (!userAgent.isEmpty())
        currentBrowser.uaHeaders[QStringLiteral("user-agent")] = userAgent;
    _options._Keyword = QStringLiteral("red apples");
    const auto d = driver();
    d->client()._text = page;
    // The warning about a missing type goes through Qt's messages and not through the driver's
    // log, hence the handler. It is put back before the first check, so that a failing check can
    // still report.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    vxPageRequest request;
    const bool ok = d->extractRequestFromForm(request, form);
    qInstallMessageHandler(previous);

    // The row without a matching form ends here, as there is no request to compare. The single log
    // line shows that reading stopped at the missing marker.
    if (method < 0) {
        QVERIFY(!ok);
        QCOMPARE(_log->lines, QStringList { "extractRequestFromForm could not find a start marker!" });
        return;
    }
    QVERIFY(ok);
    QCOMPARE(request._method, method);
    QCOMPARE(request._address.toString(), url);
    QCOMPARE(request._address.postData(), post);
    // One row alone expects the warning, so it is picked out by the start of its tag; renaming
    // that row silently switches this check off.
    if (QByteArray(QTest::currentDataTag()).startsWith("input without type"))
        QVERIFY(warnings.contains("extractInputAttributes couldn't find the required 'type' attribute!"));
}

// The name is searched as plain text followed by its value, not as a whole word: in username='u'
// the part name='u' is found first and wins over the real name. Quoted values run to the closing
// quote, unquoted ones to a space or ">". A missing attribute and an unclosed quote both give an
// empty value.
void Tst_vxtrovik::getAttributeMatchesInsideNames()
{
    QCOMPARE(vxTrovik::getAttribute("name", "<input username='u' name='n'>"), QStringLiteral("u"));
    QCOMPARE(vxTrovik::getAttribute("value", " value=\"a b\" x>"), QStringLiteral("a b"));
    QCOMPARE(vxTrovik::getAttribute("value", " value=a b>"), QStringLiteral("a"));
    QCOMPARE(vxTrovik::getAttribute("value", " value=ab>"), QStringLiteral("ab"));
    QCOMPARE(vxTrovik::getAttribute("value", " size=1>"), QString());
    QCOMPARE(vxTrovik::getAttribute("value", " value='open"), QString());
}

void Tst_vxtrovik::linkHref_data()
{
    // The marker is looked up in the page, and the anchor is then searched backwards from there.
    // The marker can therefore be the visible text of the link, which is what a definition usually
    // knows.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("marker is the link text") << "<p><a class='n' href='/p2'>Next</a>"
                                             << "Next"
                                             << "/p2" << QStringList {};
    // The tag directly before the marker is <b>, which is no anchor, so the search goes one tag
    // further back.
    QTest::newRow("walks back over inner tags") << "<a href=\"/p3\"><b>Next</b></a>"
                                                << "Next</b></a>"
                                                << "/p3" << QStringList {};
    QTest::newRow("unquoted href") << "<A HREF=/p4 class=x>Next</A>"
                                   << "Next"
                                   << "/p4" << QStringList {};
    // The anchor stands behind the marker and is not used. Walking back passes <p> and runs out of
    // tags, which logs both the failed step and the failed search.
    QTest::newRow("no anchor before the marker")
        << "<p>Next</p><a href=/x>x</a>"
        << "Next"
        << ""
        << QStringList { "getPriorTag No closing '>' found in next page link!",
               "extractLinkHref found no anchor tag!" };
    // An anchor is found but carries no href. The search ends there instead of going further back
    // to some other link.
    QTest::newRow("no href") << "<a name=x>Next</a>"
                             << "Next"
                             << "" << QStringList { "extractHrefFromAnchor couldn't find href text" };
    // A marker that is not on the page is the normal sign of a last page, so it gives an empty
    // link without any message.
    QTest::newRow("marker absent") << "<a href=/x>Prev</a>"
                                   << "Next"
                                   << "" << QStringList {};
}

// The page is given twice, as the client's text and as an argument, so the lookup does not depend
// on which of them a step reads.
void Tst_vxtrovik::linkHref()
{
    QFETCH(QString, page);
    QFETCH(QString, marker);
    QFETCH(QString, href);
    QFETCH(QStringList, logged);
    const auto d = driver();
    d->client()._text = page;
    QCOMPARE(d->extractLinkHref(starts({ start(marker) }), page, 0), href);
    QCOMPARE(_log->lines, logged);
}

// ---------------------------------------------------------------- requests

void Tst_vxtrovik::replaceTokens()
{
    // The source of [[Locale]] below: the language header of the options.
    _options.eoHeaders[QStringLiteral("accept-language")] = QStringLiteral("de-de");
    // Builds a new driver for every case, so nothing a driver keeps carries over to the next. It
    // returns a bool so that QVERIFY sits at the calling line and a failure names the case; the
    // value itself is printed as a warning.
    const auto check = [&](const QString &keyword, const QString &text, const QString &expected) {
        _options._Keyword = keyword;
        const QString replaced = driver()->replaceTokens(text, false);
        if (replaced != expected)
            qWarning() << "replaced:" << replaced;
        return replaced == expected;
    };
    // Without [[KEYWORDS_2]] in the definition "^" is part of the keyword.
    QVERIFY(check("a^b", "[[KEYWORDS]]|[[KEYWORDS_2]]", "a^b|"));
    // Placeholder names are found in any case, and the keyword is trimmed before it is put in.
    QVERIFY(check(" padded ", "[[keywords]]|[[Locale]]", "padded|de-de"));
    QVERIFY(check(
        "k", "[[CURRENTPAGE]] [[NEXTPAGE]] [[TOTALRESULTS]] [[CURRENTRESULT]] [[NEXTRESULT]]", "0 1 0 0 1"));
    // Unknown placeholders stay as they are, so a mistake in a definition shows up in the address.
    QVERIFY(check("k", "[[TOKEN_2]] [[OTHER]]", "[[TOKEN_2]] [[OTHER]]"));
    // In a definition \t, \r and \n stand for the control characters, while \s and the middle dot
    // U+00B7 both stand for a space.
    QVERIFY(check("k", QStringLiteral("a\\tb\\rc\\nd\\se\u00b7f"), "a\tb\rc\nd e f"));
    // The escapes and placeholders are the definition's: a keyword is put in as typed.
    QVERIFY(check("x\\sy \u00b7 [[NEXTPAGE]]", "[[KEYWORDS]]\\s[[NEXTPAGE]]", "x\\sy \u00b7 [[NEXTPAGE]] 1"));

    // A definition that asks for a second keyword has "^" part them.
    _engine.seRanking.seFirstPage.seFirstUrl._Url = QStringLiteral("/s?a=[[Keywords_2]]");
    // The engine now uses [[Keywords_2]] in its first URL, and that alone changes how "^" is read:
    // the same kind of keyword stayed in one piece in the first case above.
    QVERIFY(check("red apples^green pears", "[[KEYWORDS]]|[[KEYWORDS_2]]", "red apples|green pears"));
    // With three parts the second keyword is left empty instead of taking "b" or "b^c".
    QVERIFY(check("a^b^c", "[[KEYWORDS]]|[[KEYWORDS_2]]", "a|"));
    // An empty part before "^" does not count, so "x" moves up to be the first keyword and there
    // is no second.
    QVERIFY(check("^x", "[[KEYWORDS]]|[[KEYWORDS_2]]", "x|"));
}

// The letter U+00FC shows which encoding was used: in UTF-8 it is two bytes, %c3%bc, in ISO-8859-1
// one, %fc. The keyword must be sent in the encoding of the site, or the site would search for
// something else.
void Tst_vxtrovik::keywordEncoding()
{
    _options._Keyword = QStringLiteral("gr\u00fcn apfel");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/s?q=[[KEYWORDS]]");
    route("/s", "<p>r</p>");
    driver()->run();

    // With a home page in ISO-8859-1 its character set encodes the keyword.
    _server.route("/latin", [](const cvTestHttpServer::Request &) {
        cvTestHttpServer::Reply reply;
        reply.header("Content-Type", "text/html; charset=ISO-8859-1");
        reply.body = "<html>home</html>";
        return reply;
    });
    // Downloading the home page first is what makes its character set known before the keyword is
    // encoded; the first run had no home page and used UTF-8.
    _engine._HomePage = _server.url("/latin");
    _engine.seRanking.seFirstPage.seFirstUrl._DownloadHomePage = 1;
    driver()->run();
    // The requests of both runs are compared together, as nothing was cleared in between: one
    // request from the first run, two from the second.
    QCOMPARE(targets(_server), (QStringList { "/s?q=gr%c3%bcn+apfel", "/latin", "/s?q=gr%fcn+apfel" }));
    QCOMPARE(_results._Encoding, QStringLiteral("ISO-8859-1"));
}

// The lower bound is included and the upper one is not, so 2 and 5 give 2, 3 or 4; swapped bounds
// give the same range. Equal bounds, or an upper bound of 0, return the first value, as in 7 and
// 0.
void Tst_vxtrovik::sleepDuration()
{
    QCOMPARE(vxTrovik::sleepDuration(7, 0), 7);
    QCOMPARE(vxTrovik::sleepDuration(3, 3), 3);
    // The values are random, so the range is tried several times; one draw could fall inside by
    // chance.
    for (int i = 0; i < 20; ++i) {
        const int d = vxTrovik::sleepDuration(2, 5);
        QVERIFY2(d >= 2 && d <= 4, qPrintable(QString::number(d)));
        const int r = vxTrovik::sleepDuration(5, 2);
        QVERIFY2(r >= 2 && r <= 4, qPrintable(QString::number(r)));
    }
    QVERIFY(_log->lines.isEmpty());
    // A very long wait is reported but still returned unchanged. Cutting it down is left to pause,
    // which numbersAtTheLimits checks.
    QCOMPARE(vxTrovik::sleepDuration(400, 400), 400);
    QCOMPARE(_log->lines, QStringList { "sleepDuration has crazy value! min=400, max=400, dur=400" });
}

// Three pages need two pauses, placed between the requests and not before the first one.
void Tst_vxtrovik::pausesBetweenRequests()
{
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/s");
    _engine.seRanking.seNextPage[QStringLiteral("all")] = urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
    _options._PageLimit = 3;
    _options._DelayMin = 2;
    _options._DelayMax = 5;
    route("/s", "<p>page</p>");
    driver()->run();
    QCOMPARE(targets(_server), (QStringList { "/s", "/s?p=2", "/s?p=3" }));
    // Two pauses of 2 to 4 seconds each, in half seconds; the first request waits for nothing.
    QVERIFY2(sleeps.size() >= 8 && sleeps.size() <= 16, qPrintable(QString::number(sleeps.size())));
    // Waits are slept in slices of half a second, so their number tells the length: a pause of 3
    // seconds leaves six entries.
    QVERIFY(std::all_of(sleeps.begin(), sleeps.end(), [](int ms) { return ms == 500; }));

    sleeps.clear();
    // A minimum of 0 turns the pauses off altogether, although the maximum is still 5.
    _options._DelayMin = 0;
    driver()->run();
    QVERIFY(sleeps.isEmpty());
}

void Tst_vxtrovik::retries()
{
    // Atomic because the handler counts while it serves a request and the test reads the value
    // afterwards, possibly from another thread.
    std::atomic<int> calls { 0 };
    _server.route("/flaky", [&calls](const cvTestHttpServer::Request &) {
        // The counter goes up before the comparison: requests 1 and 2 get the 503, request 3 the
        // page. That uses up the three attempts exactly.
        return ++calls < 3 ? cvTestHttpServer::Reply::html("busy", 503)
                           : cvTestHttpServer::Reply::html("<p>ok</p>");
    });
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/flaky");
    _options._MaxAttempts = 3;
    auto d = driver();
    d->run();
    QCOMPARE(calls.load(), 3);
    QVERIFY(!d->fetchFailed());
    QCOMPARE(_log->lines,
        (QStringList { "doRequest returned an empty page", "doRequest failed: attempts_left=2",
            "doRequest returned an empty page", "doRequest failed: attempts_left=1" }));
    // Each failed attempt is followed by 3 seconds, six slices: two failures make 12 entries.
    QCOMPARE(sleeps, QList<int>(12, 500));

    // Every attempt fails: three messages, then the URL with its user name and password hidden.
    _log->lines.clear();
    sleeps.clear();
    _results = reSearchEngine();
    // An empty body counts as a failure even with status 200, so every attempt on this address
    // fails.
    _server.route("/down", cvTestHttpServer::Reply::html("", 200));
    QString url = _server.url("/down");
    url.replace("http://", "http://user:secret@");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = url;
    d = driver();
    d->run();
    QVERIFY(d->fetchFailed());
    QCOMPARE(_log->lines.filter("attempts_left"),
        (QStringList { "doRequest failed: attempts_left=2", "doRequest failed: attempts_left=1",
            "doRequest failed: attempts_left=0" }));
    QCOMPARE(_log->lines.last(),
        QStringLiteral("doPageRequest failed: url=\"%1\"").arg(QString(url).replace("user:secret@", "***@")));
    // Three failures with six slices each: the wait also follows the last attempt, although no
    // further one comes.
    QCOMPARE(sleeps.size(), 18);
    // A page that could not be fetched leaves no entry behind, so it cannot be taken for a page
    // without results.
    QVERIFY(_results.rePages.empty());

    // Zero attempts still make one.
    _options._MaxAttempts = 0;
    _server.clearRequests();
    driver()->run();
    QCOMPARE(_server.requestCount(), 1);
}

void Tst_vxtrovik::metaRefresh_data()
{
    // The start page is served under "/start" in each row. The expected wait is in whole seconds
    // and is compared with what the sleep function recorded.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("maxRefreshes");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<int>("waited"); // seconds

    // The page asks for 5 seconds but metaRefresh sets _MaxWaitHtml to 3, so 3 are waited. The
    // query must arrive whole, including what follows the "&".
    QTest::newRow("refresh with a query, waits at most _MaxWaitHtml")
        << QByteArray("<head><META HTTP-EQUIV=\"Refresh\" CONTENT=\"5; URL=/next.html?a=1&b=2\"></head>") << 5
        << QStringList { "/start", "/next.html?a=1&b=2" } << 3;
    // A refresh given by name instead of http-equiv is accepted too, as is an address in quotes of
    // its own inside the content.
    QTest::newRow("single quotes, no delay")
        << QByteArray("<head><meta name='refresh' content='0;url=\"/next.html\"'/></head>") << 5
        << QStringList { "/start", "/next.html" } << 0;
    // The wait comes before the limit is checked: the second is spent although the refresh is then
    // not followed.
    QTest::newRow("not followed at a limit of 0")
        << QByteArray("<head><meta http-equiv=refresh content=\"1; url=/next.html\"></head>") << 0
        << QStringList { "/start" } << 1;
    // The tag is looked for in the head only; one that appears after <body> is left alone.
    QTest::newRow("body before the refresh")
        << QByteArray("<head></head><body><meta http-equiv=\"refresh\" content=\"0; url=/next.html\">") << 5
        << QStringList { "/start" } << 0;
    // Without an address there is nowhere to go, and neither a wait nor a request follows.
    QTest::newRow("delay only") << QByteArray("<head><meta http-equiv=\"refresh\" content=\"2\"></head>") << 5
                                << QStringList { "/start" } << 0;
    // A page that refreshes to itself would never end. A limit of 2 allows the first request and
    // two more.
    QTest::newRow("refresh loop stops at the limit")
        << QByteArray("<head><meta http-equiv=\"refresh\" content=\"0; url=/start\"></head>") << 2
        << QStringList { "/start", "/start", "/start" } << 0;
}

// The first request is deliberately a POST, so that a refresh that took over the method of the
// page before it would show.
void Tst_vxtrovik::metaRefresh()
{
    QFETCH(QByteArray, page);
    QFETCH(int, maxRefreshes);
    QFETCH(QStringList, requested);
    QFETCH(int, waited);
    route("/start", page);
    route("/next.html", "<p>next</p>");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/start");
    // For a URL in the definition 1 means POST, unlike the _Method of a form, where 1 is GET.
    _engine.seRanking.seFirstPage.seFirstUrl._Method = 1; // the refresh itself is always a GET
    _options._MaxWaitHtml = 3;
    _options._MaxRedirectsHtml = maxRefreshes;
    driver()->run();
    QCOMPARE(targets(_server), requested);
    QCOMPARE(sleptSeconds(), waited);
    QCOMPARE(_server.requests().first().method, QByteArray("POST"));
    // Rows that follow no refresh have no second request to look at. The logged page number is 0
    // because the first result page does not count until the refresh is done.
    if (requested.size() > 1) {
        QCOMPARE(_server.requests().at(1).method, QByteArray("GET"));
        QVERIFY(_log->lines.contains(
            QStringLiteral("Has meta refresh: page=0, url=\"%1\"").arg(_server.url(requested.at(1)))));
    }
}

void Tst_vxtrovik::redirectLimit()
{
    // Builds a chain: /r1 leads to /r2, /r2 to /r3 and /r3 to /r4, which is a real page.
    for (int i = 1; i <= 3; ++i)
        _server.route(QByteArray("/r") + QByteArray::number(i),
            cvTestHttpServer::Reply::redirect(302, QByteArray("/r") + QByteArray::number(i + 1)));
    route("/r4", "<p>end</p>");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/r1");
    _options._MaxRedirectsHttp = 2;
    _options._SendRedirects = 1;
    auto d = driver();
    d->run();
    // With a limit of 2 the redirects of /r1 and /r2 are followed. That of /r3 is the third and is
    // refused, so /r4 is never requested and the fetch counts as failed.
    QCOMPARE(targets(_server), (QStringList { "/r1", "/r2", "/r3" }));
    QVERIFY(d->fetchFailed());
    // Records are kept under page 0 and keyed by the address that redirected, with the hidden
    // parts already masked. The refused one is recorded too, with Allow 0. The text is compared
    // letter for letter, so the spelling "ULR" is part of the expected format.
    const rePageRedirects &records = _results.rePages[0].rePageRedirects;
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(records.at(_server.url("/r1")), QStringLiteral("Count: 1, Allow: 1, ULR: /r2"));
    QCOMPARE(records.at(_server.url("/r3")), QStringLiteral("Count: 3, Allow: 0, ULR: /r4"));

    // Within the limit the chain ends on the page; without _SendRedirects nothing is recorded.
    _options._MaxRedirectsHttp = 3;
    _options._SendRedirects = 0;
    _results = reSearchEngine();
    _server.clearRequests();
    driver()->run();
    QCOMPARE(targets(_server).last(), QStringLiteral("/r4"));
    // Without records there is no reason for an entry 0, and the map must not contain an empty
    // one.
    QCOMPARE(_results.rePages.count(0), size_t(0));
    QCOMPARE(_results.rePages.count(1), size_t(1));
}

// The client refuses the 21st redirect whatever the options allow: its record
// says so.
void Tst_vxtrovik::twentyFirstRedirect()
{
    // Two addresses that redirect to each other never reach a page, so the run ends at whatever
    // limit applies first. The option below is set to 100 to make sure it is not that one.
    _server.route("/loop", cvTestHttpServer::Reply::redirect(302, "/loop?again"));
    _server.route("/loop?again", cvTestHttpServer::Reply::redirect(302, "/loop"));
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/loop");
    _options._MaxRedirectsHttp = 100;
    _options._SendRedirects = 1;
    auto d = driver();
    d->run();
    // The addresses alternate, so odd requests go to "/loop" and the 21st does as well; its
    // redirect is the one refused.
    QCOMPARE(_server.requestCount(), 21);
    QVERIFY(d->fetchFailed());
    // Records are keyed by address, so a later visit overwrites an earlier one and two remain:
    // "/loop" with its last count 21, and "/loop?again" with 20, the last that was allowed.
    const rePageRedirects &records = _results.rePages[0].rePageRedirects;
    QCOMPARE(records.at(_server.url("/loop")), QStringLiteral("Count: 21, Allow: 0, ULR: /loop?again"));
    QCOMPARE(records.at(_server.url("/loop?again")), QStringLiteral("Count: 20, Allow: 1, ULR: /loop"));
}

// A user name and password in an engine's or a page's address, or in a
// redirect, reach neither a Referer, nor the log, nor the redirect records,
// also when the address does not parse.
void Tst_vxtrovik::secretsInAddresses()
{
    // Each of the three addresses carries its own user name and password, and "secret" occurs in
    // all of them, so one search covers them all. They come from the definition, from a redirect
    // and from a link on a page.
    const QString withSecret = _server.url("/p2").replace("://", "://u2:pw2secret@");
    _server.route("/r1", cvTestHttpServer::Reply::redirect(302, withSecret.toLatin1()));
    route("/p2", listPage("A", 2, "<a href=\"/p3\">Next</a>"));
    // The extra "@" inside the password makes this the address that does not parse. Hiding cannot
    // rely on a parsed URL here and must reach up to the last "@".
    const QString unparsed = _server.url("/p4").replace("://", "://u3:p@secret@");
    route("/p3", listPage("B", 2, "<a href=\"" + unparsed.toLatin1() + "\">Next</a>"));
    _engine = listEngine(5, _server.url("/r1").replace("://", "://user:secret@"));
    _engine.seRanking.seNextPage[QStringLiteral("all")] = linkPage("Next");
    _options._PageLimit = 3;
    _options._MaxRedirectsHttp = 5;
    _options._SendRedirects = 1;
    driver()->run();

    // The address /p4 is never requested: the run stops there with a logged failure, which is the
    // case of interest for the log.
    QCOMPARE(targets(_server), (QStringList { "/r1", "/p2", "/p3" }));
    // The page /p2 was fetched with user name and password, and the next request must name it
    // without them.
    QCOMPARE(_server.requests().at(2).value("referer"), _server.url("/p2").toLatin1());
    for (const cvTestHttpServer::Request &request : _server.requests())
        QVERIFY2(!request.head.contains("secret"), request.head.constData());
    const rePageRedirects &records = _results.rePages[0].rePageRedirects;
    QCOMPARE(records.size(), size_t(1));
    // The masked form replaces the whole user part by "***", in the key of the record and in the
    // target it names.
    QCOMPARE(records.begin()->first, _server.url("/r1").replace("://", "://***@"));
    QCOMPARE(records.begin()->second,
        QStringLiteral("Count: 1, Allow: 1, ULR: %1").arg(_server.url("/p2").replace("://", "://***@")));
    QVERIFY(_log->lines.contains(QStringLiteral("doPageRequest failed: url=\"%1\"")
                                     .arg(_server.url("/p4").replace("://", "://***@"))));
    // User names are looked for as well as passwords, since the masked address must show neither.
    for (const QString &line : std::as_const(_log->lines))
        QVERIFY2(!line.contains("secret") && !line.contains("u2") && !line.contains("u3"), qPrintable(line));
}

void Tst_vxtrovik::headersOfTheProfile()
{
    // Starts from an empty profile so that every header in the request comes from the lines below
    // or from the client itself.
    currentBrowser.clear();
    // The order includes headers without a value in the profile: host and connection are filled in
    // for the request, while referer is left out because a first request comes from no page.
    currentBrowser._HeaderOrder
        = QStringLiteral("user-agent,host,accept-language,accept,accept-encoding,x-extra,connection,referer");
    currentBrowser.uaHeaders[QStringLiteral("user-agent")] = QStringLiteral("TestAgent/1.0");
    currentBrowser.uaHeaders[QStringLiteral("accept")] = QStringLiteral("text/html");
    currentBrowser.uaHeaders[QStringLiteral("accept-language")] = QStringLiteral("fr-ca");
    currentBrowser.uaHeaders[QStringLiteral("accept-encoding")] = QStringLiteral("gzip");
    currentBrowser.uaHeaders[QStringLiteral("x-extra")] = QStringLiteral("1");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/s");
    route("/s", "<p>r</p>");
    driver()->run();

    const cvTestHttpServer::Request request = _server.requests().first();
    // The list is compared in order, as the sequence of the headers is part of the profile and not
    // left to the client.
    QCOMPARE(request.names(),
        (QList<QByteArray> {
            "User-Agent", "Host", "Accept-Language", "Accept", "Accept-Encoding", "X-Extra", "Connection" }));
    QCOMPARE(request.value("user-agent"), QByteArray("TestAgent/1.0"));
    QCOMPARE(request.value("connection"), QByteArray("Keep-Alive"));
    // The results record the user agent and the locale actually used; the locale comes from the
    // accept-language header of the profile.
    QCOMPARE(_results._UserAgent, QStringLiteral("TestAgent/1.0"));
    QCOMPARE(_results._Locale, QStringLiteral("fr-ca"));

    // This switch of the engine takes the header out even though the profile still sets it.
    _engine._GzipOff = 1;
    _server.clearRequests();
    driver()->run();
    QVERIFY(!_server.requests().first().has("accept-encoding"));
}

void Tst_vxtrovik::errorPages_data()
{
    // A row names the page that fails, its status and how many of the two attempts get the bad
    // answer. With 2 the page is lost and the pages before it are kept; with 1 the second attempt
    // saves the run and all three pages are there.
    QTest::addColumn<int>("failingPage"); // 0: the home page the first page's form comes from
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("badAttempts"); // of two
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("pagesKept");

    // The error pages hold results: parsed, they would pass for a ranking.
    QTest::newRow("robot page 403 on page 1") << 1 << 403 << 2 << true << 0;
    QTest::newRow("404 with a body on page 2") << 2 << 404 << 2 << true << 1;
    QTest::newRow("429 on page 3") << 3 << 429 << 2 << true << 2;
    QTest::newRow("503 with a body on page 2") << 2 << 503 << 2 << true << 1;
    QTest::newRow("500 on page 2, then the page") << 2 << 500 << 1 << false << 3;
    QTest::newRow("403 on page 2, then the page") << 2 << 403 << 1 << false << 3;
    QTest::newRow("robot page in place of the home page") << 0 << 403 << 1 << true << 0;
    // A page without results is a valid answer when its status is 200, so nothing has failed and
    // the loop goes on to page 3.
    QTest::newRow("200 without results on page 2") << 2 << 200 << 2 << false << 3;
}

void Tst_vxtrovik::errorPages()
{
    QFETCH(int, failingPage);
    QFETCH(int, status);
    QFETCH(int, badAttempts);
    QFETCH(bool, failed);
    QFETCH(int, pagesKept);

    _engine = listEngine(5, _server.url("/s?p=1"));
    _engine.seRanking.seNextPage[QStringLiteral("all")] = urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
    // The home page is fetched when the first page is reached through a form, so this row switches
    // the engine to type 1 and gives it a form to fill in.
    if (failingPage == 0) {
        _engine._HomePage = _server.url("/home");
        _engine.seRanking.seFirstPage._Type = 1;
        seForm &form = _engine.seRanking.seFirstPage.seForm;
        form.seStartMarkers = starts({ start("<form") });
        form.seFieldValues[QStringLiteral("q")] = QStringLiteral("[[KEYWORDS]]");
    }
    _options._PageLimit = 3;
    _options._MaxAttempts = 2;
    std::atomic<int> bad { 0 };
    // Compared with the full target, query included, so exactly one of the result pages fails.
    const QByteArray failingTarget
        = failingPage == 0 ? QByteArray("/home") : "/s?p=" + QByteArray::number(failingPage);
    // One handler serves all result pages. The number behind "=" goes into the titles, "P1", "P2"
    // and so on, while error pages use "E", which lets the check below recognise results that came
    // from an error page.
    _server.route("/s", [&](const cvTestHttpServer::Request &request) {
        const QByteArray page = request.target.mid(request.target.indexOf('=') + 1);
        // The first badAttempts requests for the failing target get the bad answer, later ones the
        // real page, so a retry can succeed.
        if (request.target == failingTarget && bad < badAttempts) {
            ++bad;
            return cvTestHttpServer::Reply::html(
                status == 200 ? QByteArray("<html>no results</html>") : listPage("E", 10), status);
        }
        return cvTestHttpServer::Reply::html(listPage("P" + QString::fromLatin1(page), 10));
    });
    // The error page of the home page contains a working form and results. A driver that looked
    // only at the body would go on with it.
    _server.route("/home", [&](const cvTestHttpServer::Request &) {
        ++bad;
        return cvTestHttpServer::Reply::html(
            "<form action=\"/s\"><input type=text name=q></form>" + listPage("E", 10), status);
    });

    const auto d = driver();
    d->run();
    // Comes before the checks because a failed QCOMPARE returns from the function at once, and the
    // routes would then be left with references to dead locals.
    _server.clearRoutes(); // the handlers refer to this function's locals
    QCOMPARE(d->fetchFailed(), failed);
    int pages = 0;
    for (const auto &page : _results.rePages) {
        // Entry 0 is not a result page and would spoil the count.
        if (page.first == 0)
            continue;
        ++pages;
        // Nothing of an error page reaches the results.
        const auto natural = page.second.reResultSets.find(QStringLiteral("natural"));
        if (natural == page.second.reResultSets.end())
            continue;
        for (const reResultItems &item : natural->second)
            QVERIFY(!item.at(QStringLiteral("title")).startsWith(QLatin1String("E ")));
    }
    QCOMPARE(pages, pagesKept);
    // The two messages are added up because a bad attempt may be logged as an error page or as an
    // empty one; together they must match the number of bad answers. Status 200 is no error, and
    // the home page has its own message, checked below.
    if (status != 200 && failingPage != 0) {
        QCOMPARE(_log->lines.count(QStringLiteral("doRequest returned an error page: status %1").arg(status))
                + _log->lines.count(QStringLiteral("doRequest returned an empty page")),
            badAttempts);
    }
    if (failingPage == 0)
        QVERIFY(_log->lines.contains(QStringLiteral("HomePage is an error page: status 403")));
}

// Values near the integer limits, from a definition or options that were not
// clamped: nothing overflows, no pause outlasts the longest an option allows.
void Tst_vxtrovik::numbersAtTheLimits()
{
    // Serves the calls further down that need an object; the run at the end uses a driver of its
    // own.
    const auto d = driver();
    // The difference between INT_MIN and INT_MAX does not fit an int, so a range computed as high
    // minus low would overflow. The pairs cover both orders, a negative lower bound and a range
    // holding a single value, INT_MAX - 1.
    for (const auto &[low, high] : { std::pair { INT_MIN, INT_MAX }, std::pair { INT_MAX, INT_MIN },
             std::pair { -1, INT_MAX }, std::pair { INT_MAX - 1, INT_MAX } }) {
        const int duration = vxTrovik::sleepDuration(low, high);
        // The pair with INT_MIN as its upper bound is called, to show that it returns, but its
        // value is not held to the range.
        if (high >= 1)
            QVERIFY(duration >= qMin(low, high) && duration < qMax(low, high));
    }

    sleeps.clear();
    vxTrovik::pause(INT_MAX);
    // pause stops at 999 seconds, two slices each, so INT_MAX leaves 1998 entries instead of
    // keeping a run waiting for years.
    QCOMPARE(sleeps.size(), 2 * 999);
    sleeps.clear();
    vxTrovik::pause(INT_MIN);
    QVERIFY(sleeps.isEmpty());

    const QString text = QStringLiteral("x;y;z");
    // A negative count acts like 1, as 0 does in startAfterShortOfMarkers, and a huge one runs to
    // the end of the text.
    QCOMPARE(d->startAfter(after(";", INT_MIN), text, 0), 2);
    QCOMPARE(d->startAfter(after(";", INT_MAX), text, 0), int(text.size()));

    // A refresh asking for the longest wait, options allowing any.
    route("/start", "<head><meta http-equiv=\"refresh\" content=\"4294967295; url=/next\"></head>");
    route("/next", "<p>next</p>");
    _engine.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/start");
    // With the options at INT_MAX they no longer limit the wait, so what remains is the limit in
    // pause. The delay in the page, 4294967295, does not fit an int, and the refresh is followed
    // all the same.
    _options._MaxWaitHtml = INT_MAX;
    _options._MaxRedirectsHtml = INT_MAX;
    _options._Timeout = INT_MAX;
    sleeps.clear();
    driver()->run();
    QCOMPARE(targets(_server), (QStringList { "/start", "/next" }));
    QCOMPARE(sleptSeconds(), 999);
}

// ---------------------------------------------------------------- the page loop

void Tst_vxtrovik::pageLoop_data()
{
    // In the keys, type 0 follows a link and 2 builds a URL; 3 is known to this test alone, see
    // pageLoop. Every row serves pages with ten natural items, so the expected log is complete.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("firstType");
    QTest::addColumn<QStringList>("nextKeys"); // key:type, "-" before the key disables it
    QTest::addColumn<int>("failAt"); // the page whose next page is missing (0: none)
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("logged"); // besides the natural counts

    QTest::newRow("limit 1") << 1 << 0 << QStringList { "all:2" } << 0 << QStringList { "/s" }
                             << QStringList {};
    QTest::newRow("limit 3") << 3 << 0 << QStringList { "all:2" } << 0
                             << QStringList { "/s", "/s?p=2", "/s?p=3" } << QStringList {};
    // Page 3 answers with an empty body and there is one attempt, so the messages run from the
    // failed request up to the failed move. Pages 1 and 2 are kept.
    QTest::newRow("move fails after page 2")
        << 5 << 0 << QStringList { "all:2" } << 3 << QStringList { "/s", "/s?p=2", "/s?p=3" }
        << QStringList { "doRequest returned an empty page", "doRequest failed: attempts_left=0",
               "doPageRequest failed: url=\"%1/s?p=3\"", "Failed moving from page 2 to page 3!" };
    // A limit below 1 is reported, but the first page is still fetched; the next row shows the
    // same for -1.
    QTest::newRow("limit 0") << 0 << 0 << QStringList { "all:2" } << 0 << QStringList { "/s" }
                             << QStringList { "pageLimit has an invalid value: 0" };
    QTest::newRow("negative limit") << -1 << 0 << QStringList { "all:2" } << 0 << QStringList { "/s" }
                                    << QStringList { "pageLimit has an invalid value: -1" };
    // Type 2 is no valid way to the first page. The home page has been downloaded by then, and it
    // remains the only request.
    QTest::newRow("first page type 2") << 3 << 2 << QStringList { "all:2" } << 0 << QStringList { "/home" }
                                       << QStringList { "getFirstPage failed!" };
    // The key "2" would build a URL, but it is disabled, so page 2 is reached through the link of
    // "all". The requests look the same either way; what counts is that no message appears.
    QTest::newRow("disabled key falls back to all")
        << 3 << 0 << QStringList { "-2:2", "all:0" } << 0 << QStringList { "/s", "/s?p=2", "/s?p=3" }
        << QStringList {};
    // A missing "all" is reported with the same words as a disabled one, as the next row shows.
    QTest::newRow("no next page") << 3 << 0 << QStringList {} << 0 << QStringList { "/s" }
                                  << QStringList { "Next page 'all' is disabled!", "getNextPage failed!",
                                         "Failed moving from page 1 to page 2!" };
    QTest::newRow("only a disabled all")
        << 3 << 0 << QStringList { "-all:2" } << 0 << QStringList { "/s" }
        << QStringList { "Next page 'all' is disabled!", "getNextPage failed!",
               "Failed moving from page 1 to page 2!" };
    QTest::newRow("unknown page type") << 3 << 0 << QStringList { "all:7" } << 0 << QStringList { "/s" }
                                       << QStringList { "Next page has unknown page type: 7",
                                              "getNextPage failed!", "Failed moving from page 1 to page 2!" };
    // The word "More" is on page 1 only. Page 2 is reached, the marker is then missing, and the
    // run ends without getNextPage being reported as failed.
    QTest::newRow("next url needs its marker")
        << 3 << 0 << QStringList { "all:3" } << 0 << QStringList { "/s", "/s?p=2" }
        << QStringList { "Failed moving from page 2 to page 3!" };
}

void Tst_vxtrovik::pageLoop()
{
    QFETCH(int, limit);
    QFETCH(int, firstType);
    QFETCH(QStringList, nextKeys);
    QFETCH(int, failAt);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, logged);

    _engine = listEngine(5, _server.url("/s"));
    _engine._HomePage = _server.url("/home");
    _engine.seRanking.seFirstPage._Type = firstType;
    // Only the row with type 2 downloads the home page, which is why "/home" appears in its
    // requests alone.
    _engine.seRanking.seFirstPage.seFirstUrl._DownloadHomePage = firstType == 2 ? 1 : 0;
    for (const QString &key : nextKeys) {
        // Splits "-2:2" into the key "2", the type 2 and the sign that disables it; the "-" is not
        // part of the key.
        const QString name = key.section(':', 0, 0).remove('-');
        const int type = key.section(':', 1).toInt();
        // Type 0 follows the link "Next"; 3 stands for a URL that needs the marker "More".
        sePage page = type == 0 ? linkPage("Next")
            : type == 3         ? urlPage(_server.url("/s?p=[[NEXTPAGE]]"), "More")
                                : urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
        // The page was built as a URL page by the last branch above; overwriting its type gives an
        // otherwise complete page with a type the driver does not know.
        if (type == 7)
            page._Type = 7;
        page._Disabled = key.startsWith('-') ? 1 : 0;
        _engine.seRanking.seNextPage[name] = page;
    }
    _options._PageLimit = limit;
    route("/home", "<p>home</p>");
    // Five pages are enough for the highest limit in the rows. Each links to its successor, so a
    // run that goes too far makes an extra request instead of ending by itself.
    for (int p = 1; p <= 5; ++p) {
        const QByteArray target = p == 1 ? QByteArray("/s") : "/s?p=" + QByteArray::number(p);
        const QByteArray next
            = "<a href=\"/s?p=" + QByteArray::number(p + 1) + "\">Next</a>" + (p == 1 ? "More" : "");
        if (p != failAt)
            route(target, listPage("P" + QString::number(p), 10, next));
        else
            _server.route(target, cvTestHttpServer::Reply::html("", 200));
    }

    const auto d = driver();
    // run() returns true even when a page was lost; that is reported by fetchFailed.
    QVERIFY(d->run());
    QCOMPARE(targets(_server), requested);
    QStringList expected;
    // The port is not known when the rows are written, so they hold "%1" where the server's
    // address belongs.
    for (const QString &line : logged)
        expected << (line.contains("%1") ? line.arg(_server.url("")) : line);
    QCOMPARE(_log->lines, expected);
    // A next page that is missing from the definition or from the page is an ordinary end. Only a
    // request that got no usable answer makes the fetch fail.
    QCOMPARE(d->fetchFailed(), failAt != 0);
    QVERIFY(_results._TotalSeconds >= 0);
    // Each request gave one page, apart from the failing one: in the row failing at page 3 three
    // requests leave two pages. With type 2 the one request was for the home page.
    const int pages = firstType == 2 ? 0 : int(requested.size()) - (failAt ? 1 : 0);
    // Entry 0 is taken off the size if it exists, since it is not a result page.
    QCOMPARE(int(_results.rePages.size()) - int(_results.rePages.count(0)), pages);
    QCOMPARE(_results.rePages.count(0), size_t(firstType == 2 ? 1 : 0));
}

// Type 1 reaches the first page in two requests: the home page is fetched, its form is filled in,
// and the result is sent with the home page as referer.
void Tst_vxtrovik::firstPageByForm()
{
    _engine._HomePage = _server.url("/");
    _engine.seRanking.seFirstPage._Type = 1;
    seForm &form = _engine.seRanking.seFirstPage.seForm;
    form.seStartMarkers = starts({ start("<form name=f") });
    form.seFieldValues[QStringLiteral("q")] = QStringLiteral("[[KEYWORDS]]");
    _options._Keyword = QStringLiteral("gr\u00fcne \u00e4pfel");
    // Asks for the page texts to be kept in _PageData, which is checked below for the home page,
    // entry 0, and for the first result page.
    _options._SendPages = 1;
    // The action has no leading slash and must be resolved against the home page's address. The
    // value "s&1" has to be sent as s%261, or the server would read two fields.
    route("/",
        "<html><form name=f action=\"search\" method=post><input type=text name=q>"
        "<input type=hidden name=sid value=\"s&1\"></form></html>");
    route("/search", "<p>results</p>");
    const auto d = driver();
    d->run();
    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).method, QByteArray("POST"));
    QCOMPARE(requests.at(1).target, QByteArray("/search"));
    // Form fields are percent-encoded in UTF-8.
    QCOMPARE(requests.at(1).body, QByteArray("q=gr%c3%bcne+%c3%a4pfel&sid=s%261"));
    QCOMPARE(requests.at(1).value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(1).value("referer"), _server.url("/").toLatin1());
    QCOMPARE(_results.rePages[0]._PageData.left(6), QStringLiteral("<html>"));
    QCOMPARE(_results.rePages[1]._PageData, QStringLiteral("<p>results</p>"));

    // No home page: the form cannot be read, and no result page was fetched.
    _server.route("/", cvTestHttpServer::Reply::html("", 503));
    _server.clearRequests();
    _results = reSearchEngine();
    const auto failed = driver();
    failed->run();
    QVERIFY(failed->fetchFailed());
    QVERIFY(_log->lines.contains("HomePage is empty!"));
}

// Fetches pages with -html, which saves them, then parses them from the cache with -parse and
// expects the same results without a single request.
void Tst_vxtrovik::htmlThenParse()
{
    _engine = listEngine(5, _server.url("/s"));
    _engine._HomePage = _server.url("/home");
    _engine.seRanking.seFirstPage.seFirstUrl._DownloadHomePage = 1;
    _engine.seRanking.seNextPage[QStringLiteral("all")] = linkPage("Next");
    _options._PageLimit = 2;
    route("/home", "<p>home</p>");
    route("/s", listPage("A", 3, "<a href=\"/s2\">Next</a>"));
    // The second page is served as UTF-8 and holds a letter outside ASCII, so a wrong encoding
    // when saving or reading the cache would change the title checked below. Setting headers
    // replaces the whole list of the reply.
    cvTestHttpServer::Reply utf8 = cvTestHttpServer::Reply::html(listPage("B\u00fc", 2));
    utf8.headers = { { "Content-Type", "text/html; charset=utf-8" } };
    _server.route("/s2", utf8);
    {
        // The braces end the life of the command line right after the run, so that -html is gone
        // before the second run sets -parse.
        tCommandLine line({ "-html" });
        driver()->run();
    }
    // The names consist of the engine ID, the keyword ID and the page number, with 0 for the home
    // page.
    for (int page = 0; page <= 2; ++page)
        QVERIFY(QFile::exists(_folders->cacheFilePath(QStringLiteral("5.77.%1.html").arg(page))));
    // A copy, as _results is reset before the second run and the two are compared afterwards.
    const reSearchEngine fetched = _results;

    _server.clearRequests();
    _results = reSearchEngine();
    {
        tCommandLine line({ "-parse" });
        driver()->run();
    }
    QCOMPARE(_server.requestCount(), 0);
    for (int page = 1; page <= 2; ++page) {
        QVERIFY(_results.rePages[page].reResultSets == fetched.rePages.at(page).reResultSets);
        // Nothing was downloaded, so the time for it must be exactly zero and not the time taken
        // to read the file.
        QCOMPARE(_results.rePages[page]._DownloadSeconds, 0.0);
    }
    // Two items were served, so the last title ends in 2.
    QCOMPARE(_results.rePages[2].reResultSets.at("natural").back().at("title"), QStringLiteral("B\u00fc 2"));

    // A missing cached page fails the attempt.
    QVERIFY(QFile::remove(_folders->cacheFilePath(QStringLiteral("5.77.1.html"))));
    _results = reSearchEngine();
    tCommandLine line({ "-parse" });
    const auto d = driver();
    d->run();
    QVERIFY(d->fetchFailed());
    QVERIFY(_log->lines.contains(
        QStringLiteral("Unable to open cached html file: %1").arg(_folders->cacheFilePath("5.77.1.html"))));
}

// Runs the tests with a QCoreApplication, so they need no display. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(Tst_vxtrovik)
#include "tst_vxtrovik.moc"
