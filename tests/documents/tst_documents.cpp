/*
 * Checks that seven XML document classes keep their contents through text, device, compressed and
 * DOM forms, and pins how they read handwritten files and what they write. fill walks the field
 * list and containers of a class recursively, and checkRoundTrip sends the filled object through
 * each form and compares the result. The other tests load literal XML or build an object by hand,
 * then look at its fields or at a tree parsed with QDomDocument. debugLines is shared by the
 * tests: init empties it and installs the handler before each run, so a parse error shows up
 * there.
 */
#include <QtTest>

#include <QBuffer>
#include <QDomDocument>
#include <QtEndian>

#include "aanswer.h"
#include "aautooptions.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "rrequest.h"
#include "sesearchengine.h"
#include "uabrowserclass.h"

namespace {

using namespace vxXml::detail;

QStringList debugLines;

// Keeps debug messages only, because the classes report parse errors at that level. Messages of
// other types are dropped while this handler is installed, including the warning from loaded.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// makeValue and fill call each other, so fill has to be declared before makeValue uses it.
template <class T> void fill(T &object, int &seed);

// A distinct value for every field and entry, texts with characters that need escaping.
template <class V> V makeValue(int &seed)
{
    if constexpr (isText<V>) {
        // With seed at 0 this gives " text 1 ..." and leaves seed at 1. The carriage return
        // matters: an XML parser turns a raw CR LF into a single LF, so the text survives only if
        // the writer escapes it. The leading space shows that nothing is trimmed.
        return QStringLiteral(" text %1 <&>\"' \r\n end").arg(++seed);
    } else if constexpr (std::is_floating_point_v<V>) {
        // A quarter is exact in binary and short in decimal, for example 5.25. The written form
        // rounds to six significant digits, as resultsFileForm shows, so a longer fraction would
        // not compare equal after reading.
        return V(++seed) + V(0.25);
    } else if constexpr (isAttribute<V>) {
        // The seed is raised before use, so a filled number is not 0, the value that a missing
        // attribute reads as. A lost attribute therefore shows up in the comparison.
        return V(++seed);
    } else {
        V value;
        // A nested document class is filled with the same seed, passed by reference, so counting
        // goes on across all levels and values do not repeat between parent and child.
        fill(value, seed);
        return value;
    }
}

// Fills every field of a document class, and two entries into every container.
template <class T> void fill(T &object, int &seed)
{
    // The lambda is instantiated once per field type, so makeValue picks its branch at compile
    // time. A field that is missing from the list visited here stays at its default and is not
    // covered by the round trip.
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        object.*field.member = makeValue<M>(seed);
    });
    // A class can have both fields and entries, as seNextPage does, so the container part comes in
    // addition to the fields and does not replace them.
    if constexpr (IsContainer<T>::value) {
        using Kind = ContainerKind<typename T::vxXmlStd>;
        // Two entries are the fewest that can reveal lost order or a reader that stops after the
        // first item.
        for (int i = 0; i < 2; ++i) {
            if constexpr (Kind::isMap) {
                // The key gets its own statement because the evaluation order of function
                // arguments is not fixed; with both calls inside emplace, key and value could swap
                // their seeds from one compiler to another. Keys are distinct, so emplace does not
                // drop the second entry.
                auto key = makeValue<typename Kind::Key>(seed);
                object.emplace(key, makeValue<typename Kind::Value>(seed));
            } else {
                Kind::add(object, makeValue<typename Kind::Value>(seed));
            }
        }
    }
}

// The result of fromString is not passed on. After a parse error the caller gets a document that
// was just constructed, and the comparison in the test then fails.
template <class T> T fromText(const QString &xml)
{
    T document;
    document.fromString(xml);
    return document;
}

template <class T> T loaded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // load reads from a device that is already open, and the data has to be set before, since
    // QBuffer does not accept setData while open.
    buffer.open(QIODevice::ReadOnly);
    T document;
    // A failed load does not stop the test here: the warning is dropped by captureMessages, and
    // the caller sees the failure through the field values or through debugLines.
    if (!document.load(&buffer))
        qWarning("load failed");
    return document;
}

template <class T> QByteArray saved(const T &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document.save(&buffer);
    return buffer.data();
}

// The names of an element's child elements, in order.
QStringList childNames(const QDomElement &element)
{
    QStringList names;
    // Only elements are visited, so text and comments between the tags do not appear in the list.
    // A null element, such as a child that was not found, gives an empty list.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

// The document is shared between calls and replaced by each one, so finish with the elements of
// one parse before starting the next. answerFile does this by assigning root again for its second
// file.
QDomElement parsedRoot(const QString &xml)
{
    static QDomDocument document; // keeps the returned element alive
    document = QDomDocument();
    document.setContent(xml);
    return document.documentElement();
}

} // namespace

class Tst_documents : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and, for roundTrips, before each data row, so
    // messages of one row cannot fail the next.
    void init()
    {
        debugLines.clear();
        qInstallMessageHandler(captureMessages);
    }
    // A null handler brings back Qt's default one. QtTest runs this after a failed check too, so
    // the handler does not outlive its test.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void roundTrips_data();
    void roundTrips();
    void engineDefinitionByHand();
    void optionsFileForm();
    void resultsFileForm();
    void resultsReading();
    void browserProfilesByHand();
    void requestFile();
    void answerFile();
    void schedulingFile();

private:
    template <class T> void checkRoundTrip();
};

// Takes one document class through every form it offers. A failing QVERIFY returns from this
// function, so later forms are not tried after the first difference.
template <class T> void Tst_documents::checkRoundTrip()
{
    T document;
    QVERIFY(document.isDefault());
    int seed = 0;
    fill(document, seed);
    // Without this check the comparisons below could pass on two empty documents and prove
    // nothing.
    QVERIFY(!document.isDefault());

    QVERIFY(fromText<T>(document.toString()) == document);
    QVERIFY(loaded<T>(saved(document)) == document);
    T unpacked;
    unpacked.fromCompressed(document.toCompressed());
    // unpacked starts out default, so anything equal to document has to come from the compressed
    // bytes.
    QVERIFY(unpacked == document);
    QDomDocument dom;
    // The null parent makes the element the root of dom; that is why documentElement finds it two
    // lines below.
    document.toXml(dom, QDomElement());
    T fromDom;
    fromDom.fromXml(dom.documentElement());
    QVERIFY(fromDom == document);

    T copy(document);
    QVERIFY(copy == document);
    T assigned;
    assigned = document;
    QVERIFY(assigned == document);
    assigned.clear();
    // clear has to bring back the constructor's values and not plain zeros: an rRequest must
    // return to priority 100. isDefault and operator== are checked separately because either could
    // miss a field.
    QVERIFY(assigned.isDefault());
    QVERIFY(assigned == T());
    // Reading the document's own output must not produce a single debug message; if it does, the
    // messages appear in the test report.
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
}

// The root name serves as row name and as data, so a failure names its class and the other classes
// still run.
void Tst_documents::roundTrips_data()
{
    QTest::addColumn<QString>("root");
    for (const char *root : { "seSearchEngine", "eoSearchEngine", "reSearchEngine", "uaBrowserClass",
             "rRequest", "aAnswer", "aAutoOptions" })
        QTest::newRow(root) << QString::fromLatin1(root);
}

// A new document class needs a row in roundTrips_data and a branch here. The last branch takes any
// name not matched before, so a row without its own branch would test aAutoOptions a second time
// and pass.
void Tst_documents::roundTrips()
{
    QFETCH(QString, root);
    if (root == QLatin1String("seSearchEngine"))
        checkRoundTrip<seSearchEngine>();
    else if (root == QLatin1String("eoSearchEngine"))
        checkRoundTrip<eoSearchEngine>();
    else if (root == QLatin1String("reSearchEngine"))
        checkRoundTrip<reSearchEngine>();
    else if (root == QLatin1String("uaBrowserClass"))
        checkRoundTrip<uaBrowserClass>();
    else if (root == QLatin1String("rRequest"))
        checkRoundTrip<rRequest>();
    else if (root == QLatin1String("aAnswer"))
        checkRoundTrip<aAnswer>();
    else
        checkRoundTrip<aAutoOptions>();
}

// Reads a definition with the irregularities a handwritten file can have: item tags in mixed case
// or with std:: in front, repeated keys, unknown parts and numbers that are not numbers. Each is
// placed so that one check below depends on how it is handled.
void Tst_documents::engineDefinitionByHand()
{
    // An XML declaration is allowed only at the very start of a document, so the raw string begins
    // with it directly after the parenthesis.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE seSearchEngine>
<seSearchEngine _EngineID="131" _BaseEngineID="x7" _GzipOff="1" _Version="3" _Unknown="9">
 <_GroupName>News</_GroupName>
 <_Locale>en_US</_Locale>
 <_Browser>Chrome</_Browser>
 <_HomePage>http://127.0.0.1:8080/</_HomePage>
 <_NotInTheDefinition>ignored</_NotInTheDefinition>
 <seEngineBackup _EngineType="2"><_Name>Example</_Name><_Notes/></seEngineBackup>
 <seRanking>
  <seFirstPage _Type="1">
   <seFirstUrl><_Url>http://127.0.0.1:8080/search?q=[[KEYWORDS]]</_Url></seFirstUrl>
   <seForm _Method="2">
    <seSkipValues><set value="btni"/><Set value="sa"/><set value="btni"/></seSkipValues>
    <seFieldValues><map first="hl" second="en"/><MAP first="hl" second="de"/></seFieldValues>
    <seStartMarkers><list><seStartMarker><_Marker>&lt;form</_Marker></seStartMarker></list></seStartMarkers>
   </seForm>
  </seFirstPage>
  <seNextPage _UsesBaseEngine="1">
   <map first="all"><sePage _Type="2"><seNextUrl><_Url>/search?start=[[NEXTRESULT]]</_Url></seNextUrl></sePage></map>
   <std::map first="2"><sePage _Type="0" _Disabled="1"/></std::map>
   <Map first="all"><sePage _Type="1"/></Map>
   <page first="3"><sePage/></page>
  </seNextPage>
  <seResultSets>
   <map first="natural"><seResultSet>
    <seSetMarkers>
     <seStartMarkers><list><seStartMarker _Options="3" _Index="2"><_Marker>&lt;ol</_Marker><_ExtraText> x</_ExtraText></seStartMarker></list></seStartMarkers>
     <seEndMarkers><std::list><seEndMarker _Options="4"><_Marker>&lt;/ol&gt;</_Marker></seEndMarker></std::list></seEndMarkers>
    </seSetMarkers>
    <seResultItems>
     <map first="url"><seResultItem><seToken _Descape="1"><seStartMarkers><list><seStartMarker><_Marker>href="</_Marker></seStartMarker></list></seStartMarkers></seToken></seResultItem></map>
     <map first="url"><seResultItem><seToken _Disabled="1"/></seResultItem></map>
    </seResultItems>
   </seResultSet></map>
   <map first="directory"><seResultSet _Disabled="1"/></map>
  </seResultSets>
  <sePageTokens><map first="all"><seTokens><map first="total_natural"><seToken _StripWhiteSpace="1" _SimplifyWhiteSpace="1.5"><_MatchExpression>[0-9]</_MatchExpression></seToken></map></seTokens></map></sePageTokens>
 </seRanking>
</seSearchEngine>
)";
    const seSearchEngine engine = loaded<seSearchEngine>(xml);
    // Unknown attributes, unknown elements and unreadable numbers are passed over silently; only
    // text that is not well-formed XML leads to a message in these tests.
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
    QCOMPARE(engine._EngineID, 131);
    QCOMPARE(engine._BaseEngineID, 0); // not a number
    QCOMPARE(engine._GzipOff, 1);
    QCOMPARE(engine._Locale, QStringLiteral("en_US"));
    QCOMPARE(engine._Browser, QStringLiteral("Chrome"));
    QCOMPARE(engine.seEngineBackup._EngineType, 2);
    QCOMPARE(engine.seEngineBackup._Name, QStringLiteral("Example"));
    // An empty element reads as a null string. isNull is needed to see this, because QCOMPARE
    // treats null and empty strings as equal.
    QVERIFY(engine.seEngineBackup._Notes.isNull());

    const seFirstPage &first = engine.seRanking.seFirstPage;
    QCOMPARE(first._Type, 1);
    QCOMPARE(first.seFirstUrl._Url, QStringLiteral("http://127.0.0.1:8080/search?q=[[KEYWORDS]]"));
    QCOMPARE(first.seForm._Method, 2);
    const seSkipValues &skip = first.seForm.seSkipValues;
    // The file holds btni, sa and btni. The set keeps one btni and gives its entries in ascending
    // order.
    QCOMPARE(QStringList(skip.begin(), skip.end()), (QStringList { "btni", "sa" }));
    QCOMPARE(first.seForm.seFieldValues.size(), size_t(1));
    // The second hl entry, de, is written with an upper-case MAP tag that also counts as an item,
    // but its key is already taken, so en stays.
    QCOMPARE(first.seForm.seFieldValues.at(QStringLiteral("hl")), QStringLiteral("en"));
    QCOMPARE(first.seForm.seStartMarkers.front()._Marker, QStringLiteral("<form"));

    const seNextPage &next = engine.seRanking.seNextPage;
    // seNextPage is a map with fields of its own: the attribute is read from the same element
    // whose children are the entries.
    QCOMPARE(next._UsesBaseEngine, 1);
    QCOMPARE(next.size(), size_t(2)); // "all" (first one) and "2"; "page" is no item tag
    QCOMPARE(next.at(QStringLiteral("all"))._Type, 2);
    QCOMPARE(next.at(QStringLiteral("all")).seNextUrl._Url, QStringLiteral("/search?start=[[NEXTRESULT]]"));
    QCOMPARE(next.at(QStringLiteral("2"))._Disabled, 1);

    const seResultSets &sets = engine.seRanking.seResultSets;
    QCOMPARE(sets.size(), size_t(2));
    QCOMPARE(sets.begin()->first, QStringLiteral("directory")); // ascending names
    const seResultSet &natural = sets.at(QStringLiteral("natural"));
    QCOMPARE(natural.seSetMarkers.seStartMarkers.front()._Options, 3);
    QCOMPARE(natural.seSetMarkers.seStartMarkers.front()._Index, 2);
    // The leading space belongs to the text and must survive, since blanks around a non-blank text
    // are not trimmed.
    QCOMPARE(natural.seSetMarkers.seStartMarkers.front()._ExtraText, QStringLiteral(" x"));
    QCOMPARE(natural.seSetMarkers.seEndMarkers.front()._Marker, QStringLiteral("</ol>"));
    QCOMPARE(natural.seResultItems.size(), size_t(1));
    QCOMPARE(natural.seResultItems.at(QStringLiteral("url")).seToken._Descape, 1); // the first "url" wins
    // The file has no seResultMarkers element, so the member stays as constructed.
    QVERIFY(natural.seResultMarkers.isDefault());

    const seToken &total
        = engine.seRanking.sePageTokens.at(QStringLiteral("all")).at(QStringLiteral("total_natural"));
    QCOMPARE(total._StripWhiteSpace, 1);
    // The attribute holds 1.5. A text that is not a whole number reads as 0; it is not cut down to
    // 1.
    QCOMPARE(total._SimplifyWhiteSpace, 0);
    QCOMPARE(total._MatchExpression, QStringLiteral("[0-9]"));

    // Written again, the unknown parts are gone and the rest reads back the same.
    const QString again = engine.toString();
    QVERIFY(!again.contains(QLatin1String("_NotInTheDefinition")));
    QVERIFY(!again.contains(QLatin1String("_Unknown")));
    QVERIFY(fromText<seSearchEngine>(again) == engine);

    // Tokens and markers that hold nothing are default: the driver skips them.
    seToken token;
    QVERIFY(token.isDefault());
    token.seStartMarkers.push_back(seStartMarker());
    // An entry counts even when the entry itself is default, so isDefault looks at the size of the
    // container and not at what is in it.
    QVERIFY(!token.isDefault());
}

// Pins the exact text of an options record: order of attributes and elements, one space of
// indentation and the final newline. A reordered field list would still pass the round trip but
// fail here.
void Tst_documents::optionsFileForm()
{
    // A record that was never filled: every number 0, four empty texts, two empty containers.
    const QString empty = QStringLiteral(
        "<!DOCTYPE eoSearchEngine>\n"
        "<eoSearchEngine _DelayMax=\"0\" _MatchingOnly=\"0\" _SendRedirects=\"0\" _EngineID=\"0\" "
        "_DelayMin=\"0\""
        " _Timeout=\"0\" _RankingID=\"0\" _MaxAttempts=\"0\" _MaxRedirectsHttp=\"0\" _KeywordDelay=\"0\""
        " _SendPages=\"0\" _MaxRedirectsHtml=\"0\" _LogActivity=\"0\" _GetImages=\"0\" _GetLinks=\"0\""
        " _MaxWaitHtml=\"0\" _PageLimit=\"0\" _RankingKeywordID=\"0\" _BlockUpdate=\"0\">\n"
        " <_Password/>\n"
        " <_Keyword/>\n"
        " <_RankingKey/>\n"
        " <_Username/>\n"
        " <eoHeaders/>\n"
        " <eoDomains/>\n"
        "</eoSearchEngine>\n");
    // toString starts at the DOCTYPE line. The XML declaration is added only by save, as the check
    // on the saved file below shows.
    QCOMPARE(eoSearchEngine().toString(), empty);

    eoSearchEngine options;
    options._EngineID = 12;
    options._RankingKeywordID = 345;
    // Holds all five characters that XML has entities for, so a wrong escape breaks either the
    // parse or the comparison of _Keyword below.
    options.setKeyword(QStringLiteral("fish & chips <b> \"quoted\" 'single'"));
    options.eoHeaders[QStringLiteral("user-agent")] = QStringLiteral("UA");
    options.eoHeaders[QStringLiteral("accept")] = QStringLiteral("*/*");
    // Accept and accept are two keys, because the map compares names with case. Upper-case letters
    // have lower codes, so Accept comes first in the file although it was added last.
    options.eoHeaders[QStringLiteral("Accept")] = QStringLiteral("upper");
    options.eoDomains.insert(QStringLiteral("b.example"));
    options.eoDomains.insert(QStringLiteral("a.example"));

    const QByteArray file = saved(options);
    QVERIFY(file.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE eoSearchEngine>\n<eoSearchEngine "));
    const QDomElement root = parsedRoot(QString::fromUtf8(file));
    QCOMPARE(root.attribute(QStringLiteral("_EngineID")), QStringLiteral("12"));
    QCOMPARE(root.attribute(QStringLiteral("_RankingKeywordID")), QStringLiteral("345"));
    QStringList headerNames;
    // If eoHeaders were missing, the chained call would give a null element, the loop would not
    // run, and the comparison below would fail on an empty list.
    for (QDomElement item = root.firstChildElement(QStringLiteral("eoHeaders")).firstChildElement();
         !item.isNull(); item = item.nextSiblingElement())
        headerNames << item.attribute(QStringLiteral("first"));
    QCOMPARE(headerNames, (QStringList { "Accept", "accept", "user-agent" }));

    const eoSearchEngine reread = loaded<eoSearchEngine>(file);
    QVERIFY(reread == options);
    QCOMPARE(reread._Keyword, options._Keyword);
    // b.example was inserted first; the set sorts, so a.example leads after reading.
    QCOMPARE(*reread.eoDomains.begin(), QStringLiteral("a.example"));
}

// Pins how search results are written, down to the order of the elements, for a page with contents
// and for one without.
void Tst_documents::resultsFileForm()
{
    reSearchEngine results;
    // Nine significant digits go in and 12.3457 comes out, so a document with such a value would
    // not be equal after reading. This test therefore compares text and does not read the document
    // back.
    results._TotalSeconds = 12.3456789;
    results._EngineID = 7;
    results._TrovikVersion = QStringLiteral("6.0.1");
    results.rePages[1]; // a page with nothing on it
    rePageResults &page = results.rePages[2];
    page._DownloadSeconds = 0.5;
    page.rePageItems[QStringLiteral("total_natural")] = QStringLiteral("1,230");
    page.rePageRedirects[QStringLiteral("http://a/")] = QStringLiteral("Count: 1, Allow: 1, ULR: http://b/");
    reResultItems item;
    item[QStringLiteral("url")] = QStringLiteral("http://x.example/");
    item[QStringLiteral("host")] = QStringLiteral("x.example");
    // operator[] creates the set on first use, and push_back stores a copy, so the same item can
    // go into both sets.
    page.reResultSets[QStringLiteral("natural")].push_back(item);
    page.reResultSets[QStringLiteral("directory")].push_back(item);

    const QString text = results.toString();
    QVERIFY(
        text.startsWith(QLatin1String("<!DOCTYPE reSearchEngine>\n<reSearchEngine _TotalSeconds=\"12.3457\" "
                                      "_EngineID=\"7\" _EngineVersion=\"0\">\n")));
    const QDomElement root = parsedRoot(text);
    QCOMPARE(childNames(root),
        (QStringList {
            "_Encoding", "_UserAgent", "_Keyword", "_Locale", "_TrovikVersion", "_StartTime", "rePages" }));
    const QDomElement pages = root.firstChildElement(QStringLiteral("rePages"));
    QCOMPARE(childNames(pages), (QStringList { "map", "map" }));
    // Page 1 sorts before page 2, so the first map entry is the empty page. It is still written
    // with all four child elements, which lets a reader rely on their presence.
    const QDomElement empty = pages.firstChildElement().firstChildElement(QStringLiteral("rePageResults"));
    QCOMPARE(
        childNames(empty), (QStringList { "_PageData", "rePageRedirects", "rePageItems", "reResultSets" }));
    QVERIFY(empty.firstChildElement(QStringLiteral("rePageItems")).firstChild().isNull());
    QVERIFY(empty.firstChildElement(QStringLiteral("reResultSets")).firstChild().isNull());
    const QDomElement second = pages.lastChildElement().firstChildElement();
    QCOMPARE(second.attribute(QStringLiteral("_DownloadSeconds")), QStringLiteral("0.5"));
    const QDomElement sets = second.firstChildElement(QStringLiteral("reResultSets"));
    // natural was filled first, but keys are written in ascending order, so directory is the first
    // entry.
    QCOMPARE(sets.firstChildElement().attribute(QStringLiteral("first")), QStringLiteral("directory"));
    // The path here is the map entry, its reResults element, and one vector element for each
    // stored item.
    QCOMPARE(childNames(sets.firstChildElement().firstChildElement()), (QStringList { "vector" }));

    // The compressed form holds exactly the text form.
    const QByteArray packed = results.toCompressed();
    QCOMPARE(QString::fromUtf8(qUncompress(packed)), text);
    // qCompress puts the unpacked size in front as four big-endian bytes. That size counts UTF-8
    // bytes, so it must be compared with toUtf8 and not with the length of the QString.
    QCOMPARE(qFromBigEndian<quint32>(packed.constData()), quint32(text.toUtf8().size()));
}

// Reads results with missing, repeated and misnamed parts. Entries without a key, without a second
// value or without contents each have their own outcome, checked one by one below.
void Tst_documents::resultsReading()
{
    const QString xml = QStringLiteral(
        "<reSearchEngine _TotalSeconds=\"1.5\" _EngineID=\"12a\" _EngineVersion=\"3\">"
        "<_Keyword>   </_Keyword><_Locale> a </_Locale><_UserAgent/>"
        "<rePages>"
        "<map><rePageResults _ProcessSeconds=\"0.25\"><_PageData>page zero</_PageData>"
        "<rePageItems><map first=\"t\" second=\"1\"/><MAP first=\"t\" second=\"2\"/><mapping first=\"u\"/>"
        "<vector first=\"v\"/><map first=\"nosecond\"/></rePageItems>"
        "<reResultSets><std::map first=\"natural\"><reResults><VECTOR><reResultItems><map first=\"url\" "
        "second=\"u1\"/>"
        "</reResultItems></VECTOR><vector/></reResults></std::map></reResultSets>"
        "</rePageResults></map>"
        "<map first=\"2\"/>"
        "<map first=\"0\"><rePageResults _ProcessSeconds=\"9\"/></map>"
        "</rePages></reSearchEngine>");
    reSearchEngine results = fromText<reSearchEngine>(xml);
    QCOMPARE(results._TotalSeconds, 1.5);
    // The attribute is 12a. The leading digits are not used: the whole text must be a number,
    // otherwise the field is 0.
    QCOMPARE(results._EngineID, 0);
    QCOMPARE(results._EngineVersion, 3);
    // A text made only of blanks reads as null, whereas the blanks around the a in _Locale are
    // kept.
    QVERIFY(results._Keyword.isNull());
    QCOMPARE(results._Locale, QStringLiteral(" a "));
    QVERIFY(results._UserAgent.isNull());
    // Three map elements give two pages: the first has no key attribute and becomes page 0, the
    // second is page 2, and the third names page 0 again and is dropped.
    QCOMPARE(results.rePages.size(), size_t(2));
    const rePageResults &zero = results.rePages.at(0);
    QCOMPARE(zero._ProcessSeconds, 0.25); // the first page 0 wins
    QCOMPARE(zero.rePageItems.size(), size_t(2));
    QCOMPARE(zero.rePageItems.at(QStringLiteral("t")), QStringLiteral("1"));
    QVERIFY(zero.rePageItems.at(QStringLiteral("nosecond")).isEmpty());
    const reResults &natural = zero.reResultSets.at(QStringLiteral("natural"));
    // The VECTOR tag and the empty vector tag each add an item; an item without contents is kept
    // as an empty one, so positions in the list are not shifted.
    QCOMPARE(natural.size(), size_t(2));
    QCOMPARE(natural.front().at(QStringLiteral("url")), QStringLiteral("u1"));
    QVERIFY(natural.back().empty());
    // The entry for page 2 has no rePageResults inside; the key alone is enough to create a
    // default page.
    QVERIFY(results.rePages.at(2).isDefault());

    // Read twice without clear: the same document.
    const reSearchEngine once = results;
    // once is a copy, so this second read cannot change the value it is compared with.
    results.fromString(xml);
    QVERIFY(results == once);

    // Without indentation or with it: the same.
    QVERIFY(fromText<reSearchEngine>(once.toString()
                                         .remove(u'\n')
                                         .replace(QLatin1String("  "), QLatin1String(" "))
                                         .replace(QLatin1String("> <"), QLatin1String("><")))
        == once);

    // Another document element parses but reads nothing.
    reSearchEngine other = loaded<reSearchEngine>("<rePages><map first=\"1\"/></rePages>");
    // The text is well-formed, so no message is expected, but its root is rePages. Contents are
    // taken only when the root has the name of the document class.
    QVERIFY(other.isDefault());
    QVERIFY(debugLines.isEmpty());
}

// Covers profiles with several browsers per class, a byte outside ASCII, and a failed parse on an
// object that already holds data.
void Tst_documents::browserProfilesByHand()
{
    // Latin-1 text, as setupBrowser takes the file.
    const QByteArray file
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<uaBrowserClass>\n"
          " <map first=\"firefox\"><uaBrowsers>\n"
          "  <vector><uaBrowser><_HeaderOrder>user-agent,accept</_HeaderOrder><_Platform>linux</_Platform>"
          "<_Version>133.0</_Version><uaHeaders><map first=\"user-agent\" second=\"Fx \xe9\"/>"
          "<map first=\"accept-language\" second=\"[[locale]],[[language]];q=0.5\"/></uaHeaders>"
          "</uaBrowser></vector>\n"
          "  <vector><uaBrowser><_Version>2</_Version></uaBrowser></vector>\n"
          " </uaBrowsers></map>\n"
          " <map first=\"firefox\"><uaBrowsers/></map>\n"
          " <map first=\"Chrome\"><uaBrowsers/></map>\n"
          "</uaBrowserClass>\n";
    // The byte 0xE9 alone is not valid UTF-8, although the declaration says UTF-8. Decoding to a
    // QString first turns it into U+00E9, and the parser then works on characters and not on
    // bytes.
    uaBrowserClass classes = fromText<uaBrowserClass>(QString::fromLatin1(file));
    // Three map elements give two classes. The second firefox entry is empty and must not replace
    // the first, which has two browsers.
    QCOMPARE(classes.size(), size_t(2));
    QCOMPARE(classes.begin()->first, QStringLiteral("Chrome"));
    const uaBrowsers &firefox = classes.at(QStringLiteral("firefox"));
    QCOMPARE(firefox.size(), size_t(2));
    QCOMPARE(firefox[0]._HeaderOrder, QStringLiteral("user-agent,accept"));
    QCOMPARE(firefox[0].uaHeaders.at(QStringLiteral("user-agent")), QStringLiteral("Fx \u00e9"));
    QCOMPARE(firefox[1]._Version, QStringLiteral("2"));
    QVERIFY(firefox[1].uaHeaders.empty());

    classes.fromString(QStringLiteral("<uaBrowserClass><map first=\"x\">"));
    // The input has 31 characters and ends with two elements open, so the message below names
    // column 31. Its wording comes from Qt's XML parser; a release with another wording would fail
    // this comparison.
    QCOMPARE(debugLines.size(), 1);
    QCOMPARE(debugLines.first(),
        QStringLiteral("Premature end of document. in uaBrowserClass at line=1 and column=31"));
    // The two classes read before are still there: a failed parse leaves the old contents in
    // place, so a caller cannot take an empty document as the sign of an error.
    QCOMPARE(classes.size(), size_t(2));
}

// Reads a request and pins the difference between an element that is absent and one that is
// present without attributes, which decides whether there is a job.
void Tst_documents::requestFile()
{
    const QByteArray file = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE rRequest>
<rRequest _Priority="100" _TestMode="0" _Version="1">
 <_GUID>G-1</_GUID>
 <rPressRelease _IncludeHTML="1" _PagesDeep="2" _AddTitleSearch="1" _Version="1">
  <rEngines><list value="131"/><List value="224"/><std::list value="x"/><vector value="5"/><list value="131"/></rEngines>
  <rDocument><_Title>Acme launches</_Title><_Body>b</_Body>
   <rKeywords><list value="widget"/><LIST value="o'brien"/><list/></rKeywords></rDocument>
 </rPressRelease>
</rRequest>
)";
    const rRequest request = loaded<rRequest>(file);
    QCOMPARE(request._GUID, QStringLiteral("G-1"));
    QVERIFY(request._AuthToken.isNull());
    QCOMPARE(request._Priority, 100);
    const rPressRelease &release = request.rPressRelease;
    QCOMPARE(release._IncludeHTML, 1);
    QCOMPARE(release._PagesDeep, 2);
    QCOMPARE(release._AddTitleSearch, 1);
    // Five children give four numbers: x reads as 0, the vector tag is no list item, and the
    // repeated 131 stays, because a list keeps order and duplicates.
    QCOMPARE(std::vector<int>(release.rEngines.begin(), release.rEngines.end()),
        (std::vector<int> { 131, 224, 0, 131 }));
    QCOMPARE(release.rDocument._Title, QStringLiteral("Acme launches"));
    // The last list element has no value attribute and still adds an empty keyword.
    QCOMPARE(QStringList(release.rDocument.rKeywords.begin(), release.rDocument.rKeywords.end()),
        (QStringList { "widget", "o'brien", "" }));
    QVERIFY(!release.isDefault());

    // Defaults: 100, 1, 3, 1 until an element is read; then missing attributes read as 0.
    rRequest fresh;
    QCOMPARE(fresh._Priority, 100);
    QCOMPARE(fresh._Version, 1);
    QCOMPARE(fresh.rPressRelease._PagesDeep, 3);
    QCOMPARE(fresh.rPressRelease._Version, 1);
    QVERIFY(fresh.rPressRelease.isDefault());

    const rRequest noJob = loaded<rRequest>("<rRequest _Priority=\"5\"><_GUID>g</_GUID></rRequest>");
    QCOMPARE(noJob._Priority, 5);
    QCOMPARE(noJob._Version, 0);
    // The rPressRelease element is absent, so the member keeps its constructor values, 3 pages and
    // version 1, and counts as default. _Version of the request is 0, because its own element was
    // read.
    QVERIFY(noJob.rPressRelease.isDefault()); // asks for nothing

    const rRequest bare = loaded<rRequest>("<rRequest><rPressRelease/></rRequest>");
    QCOMPARE(bare.rPressRelease._PagesDeep, 0);
    QCOMPARE(bare.rPressRelease._Version, 0);
    // The empty element was read, so both numbers went from 3 and 1 to 0. That difference from the
    // constructor values is what makes the job visible.
    QVERIFY(!bare.rPressRelease.isDefault()); // a job that runs

    rRequest broken;
    QBuffer buffer;
    buffer.setData("<rRequest><rPressRelease>");
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!broken.load(&buffer));
    // The input breaks off inside rPressRelease. Nothing read up to that point may remain in the
    // object, otherwise half a request could look like a job.
    QVERIFY(broken.isDefault());
    QCOMPARE(debugLines.size(), 1);
    QVERIFY(debugLines.first().contains(QLatin1String(" in rRequest at line=1 and column=")));
}

// Writes an answer twice, first with empty lists and then with one entry in each, and checks the
// tree that a reader of the file would see.
void Tst_documents::answerFile()
{
    aAnswer answer;
    answer._GUID = QStringLiteral("G-1");
    answer.setDateBegin(QStringLiteral("2024-05-01T10:00:00"));
    answer.setDateEnd(QStringLiteral("2024-05-01T10:05:00"));

    // Nothing stored: the empty lists are still written, with every header field.
    QDomElement root = parsedRoot(QString::fromUtf8(saved(answer)));
    QCOMPARE(root.attribute(QStringLiteral("_Version")), QStringLiteral("1"));
    QCOMPARE(childNames(root),
        (QStringList { "_DateQueued", "_DateEnd", "_DateBegin", "_GUID", "aPressRelease" }));
    // _DateQueued was not set, yet its element is written, with nothing inside.
    QVERIFY(root.firstChildElement(QStringLiteral("_DateQueued")).firstChild().isNull());
    const QDomElement emptyRelease = root.firstChildElement(QStringLiteral("aPressRelease"));
    QCOMPARE(emptyRelease.attribute(QStringLiteral("_Version")), QStringLiteral("1"));
    QCOMPARE(childNames(emptyRelease), (QStringList { "aResults", "aTitleSearchResults" }));

    aResult result;
    result._Engine = 131;
    result._PageRank = 4;
    result._Keyword = QStringLiteral("widget");
    // The page contains ]]>, which would end a real CDATA section too early. This makes the test
    // fail if the writer puts the text out as markup and does not escape it.
    const QString page = QStringLiteral("<html><body>]]> & <b>x</b></body></html>");
    // The markers are ordinary characters of the field. They are stored with the page and come
    // back as part of the text.
    result._HTML = QStringLiteral("<![CDATA[") + page + QStringLiteral("]]>");
    answer.aPressRelease.aResults.push_back(result);
    aTitleSearchResult title;
    title._Engine = 224;
    aSERP serp;
    serp._PageRank = 1;
    serp._Agency = QStringLiteral("Wire");
    title.aSERPS.push_back(serp);
    answer.aPressRelease.aTitleSearchResults.push_back(title);

    const QByteArray file = saved(answer);
    QVERIFY(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE aAnswer>\n"));
    root = parsedRoot(QString::fromUtf8(file));
    const QDomElement release = root.firstChildElement(QStringLiteral("aPressRelease"));
    // Entries sit one level deeper than their list: aResults, then a list element, then aResult.
    const QDomElement written = release.firstChildElement(QStringLiteral("aResults"))
                                    .firstChildElement(QStringLiteral("list"))
                                    .firstChildElement();
    QCOMPARE(written.tagName(), QStringLiteral("aResult"));
    QCOMPARE(childNames(written),
        (QStringList { "_Agency", "_Results", "_Keyword", "_DateTime", "_HTML", "_Age" }));
    QCOMPARE(written.attribute(QStringLiteral("_PageRank")), QStringLiteral("4"));
    // The page text is escaped text: a reader gets the markers and the page back exactly.
    QCOMPARE(written.firstChildElement(QStringLiteral("_HTML")).text(), result._HTML);
    const QDomElement titleResult = release.firstChildElement(QStringLiteral("aTitleSearchResults"))
                                        .firstChildElement()
                                        .firstChildElement();
    QCOMPARE(childNames(titleResult), (QStringList { "_Results", "_DateTime", "aSERPS" }));
    const QDomElement serpElement = titleResult.firstChildElement(QStringLiteral("aSERPS"))
                                        .firstChildElement(QStringLiteral("list"))
                                        .firstChildElement();
    QCOMPARE(childNames(serpElement), (QStringList { "_Agency", "_Age" }));
    QCOMPARE(serpElement.attribute(QStringLiteral("_PageRank")), QStringLiteral("1"));

    QVERIFY(loaded<aAnswer>(file) == answer);
}

// Reads four nested levels of vectors, from batches down to options, with different spellings of
// the item tag at each level.
void Tst_documents::schedulingFile()
{
    const QByteArray file = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE aAutoOptions>
<aAutoOptions>
 <_LogFile>/tmp/auto.log</_LogFile>
 <aBatches>
  <vector><aBatch _StartDelay="5"><_ProjectName>'/p/a b.cvl'</_ProjectName><_Name>first</_Name>
   <aModules>
    <Vector><aModule><_Name>1000</_Name><aTasks>
     <std::vector><aTask><_Name>1100</_Name><aOptions>
      <VECTOR><aOption><_Name>nr</_Name><aParams><map first="name" second="Daily"/><map first="name" second="Other"/><Map first="se_category_id" second="3"/></aParams></aOption></VECTOR>
      <vector><aOption><_Name>notify</_Name><aParams><map first="to" second="a@example.com"/></aParams></aOption></vector>
     </aOptions></aTask></std::vector>
     <list><aTask><_Name>9</_Name></aTask></list>
    </aTasks></aModule></Vector>
   </aModules></aBatch></vector>
  <td::vec><aBatch><_DatabaseDriver>QPSQL7</_DatabaseDriver><_HostPort>5432</_HostPort></aBatch></td::vec>
  <_StartTime>23:59:30</_StartTime>
 </aBatches>
</aAutoOptions>
)";
    const aAutoOptions options = loaded<aAutoOptions>(file);
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
    QCOMPARE(options._LogFile, QStringLiteral("/tmp/auto.log"));
    QCOMPARE(options.aBatches._StartTime, QStringLiteral("23:59:30"));
    // The second batch is wrapped in td::vec, which also counts as a vector item. _StartTime
    // stands beside the items as a field and does not add to the size.
    QCOMPARE(options.aBatches.size(), size_t(2));
    const aBatch &first = options.aBatches[0];
    QCOMPARE(first._StartDelay, 5);
    // The quotes and the space are part of the value; reading does not strip or split a path.
    QCOMPARE(first._ProjectName, QStringLiteral("'/p/a b.cvl'"));
    QCOMPARE(first.aModules.size(), size_t(1));
    const aModule &module = first.aModules[0];
    QCOMPARE(module._Name, QStringLiteral("1000"));
    QCOMPARE(module.aTasks.size(), size_t(1)); // "list" is no vector item
    const aOptions &actions = module.aTasks[0].aOptions;
    QCOMPARE(actions.size(), size_t(2));
    QCOMPARE(actions[0]._Name, QStringLiteral("nr"));
    // The option has two name parameters, Daily and Other; the first one stays.
    QCOMPARE(actions[0].aParams.at(QStringLiteral("name")), QStringLiteral("Daily"));
    QCOMPARE(actions[0].aParams.at(QStringLiteral("se_category_id")), QStringLiteral("3"));
    QCOMPARE(actions[1].aParams.at(QStringLiteral("to")), QStringLiteral("a@example.com"));
    QCOMPARE(options.aBatches[1]._StartDelay, 0);
    QCOMPARE(options.aBatches[1]._DatabaseDriver, QStringLiteral("QPSQL7"));

    // The start time follows the batch items when written.
    const QDomElement batches = parsedRoot(options.toString()).firstChildElement(QStringLiteral("aBatches"));
    QCOMPARE(childNames(batches), (QStringList { "vector", "vector", "_StartTime" }));
    QVERIFY(loaded<aAutoOptions>(saved(options)) == options);

    aAutoOptions broken;
    QBuffer buffer;
    buffer.setData("<aAutoOptions><aBatches></aAutoOptions>");
    buffer.open(QIODevice::ReadOnly);
    // aBatches is still open when the root is closed. load returns false and exactly one message
    // is logged, as for a file that breaks off.
    QVERIFY(!broken.load(&buffer));
    QCOMPARE(debugLines.size(), 1);
    // The comparison stops before the column number, so it does not depend on where the parser
    // notices the mismatch.
    QVERIFY(debugLines.first().startsWith(
        QLatin1String("Opening and ending tag mismatch. in aAutoOptions at line=1 and column=")));
}

// Creates no application object; the documents, buffers and DOM trees used here need neither an
// event loop nor a display.
QTEST_APPLESS_MAIN(Tst_documents)
#include "tst_documents.moc"
