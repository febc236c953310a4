/*
 * Checks an XML binding from the outside: objects are filled, written as text, DOM, device or
 * compressed bytes, read back and compared, and damaged or oversized input must be refused with
 * the target object left as it was. A few small classes stand for the field and container kinds,
 * and filledDoc and readDoc supply and read the object that many tests share. Parse complaints
 * arrive as Qt debug messages, which a handler gathers in debugLines; init empties that list
 * before a test row runs, so a test can compare the whole list. The last tests go below the
 * objects, to the byte decoder and the markup scanner.
 */
#include <cstdio>

#include <QtTest>

#include <QBuffer>
#include <QDomDocument>
#include <QtEndian>

#include "cvxmlforms.h"
#include "vxxmlbinding.h"
#include "vxxmlmarkup.h"

// Small classes that use every field kind, container kind and document form
// the binding offers, as the document families do.

class tLeaf : public vxXmlObject<tLeaf>
{
public:
    static constexpr char xmlTag[] = "tLeaf";

    int _A = 0;
    QString _T;
    double _D = 0;
    float _F = 0;

    // The order here is the order in the XML, but per kind: _A, _D and _F become attributes in
    // this order, while the text _T, though listed second, becomes a child element. The base
    // template cannot find members by itself, so it works from this list.
    static auto xmlFields() { return vxXml::fields(VX_FIELD(_A), VX_FIELD(_T), VX_FIELD(_D), VX_FIELD(_F)); }
};

// Has the same _A field as tLeaf under another tag. itemEdgeCases puts it where a tLeaf belongs,
// to show that the tag decides and that a matching field name does not let the value through.
class tOther : public vxXmlObject<tOther>
{
public:
    static constexpr char xmlTag[] = "tOther";

    int _A = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_A)); }
};

// A set of plain values: each entry is one element with a value attribute, written in ascending
// order whatever the order of insertion, and a repeated value is kept once.
class tInts : public vxXmlSet<tInts, int>
{
public:
    static constexpr char xmlTag[] = "tInts";
};

// The counterpart of tInts that keeps insertion order and duplicates, so "b", "a", "b" comes back
// as three entries.
class tNames : public vxXmlList<tNames, QString>
{
public:
    static constexpr char xmlTag[] = "tNames";
};

// A sequence of objects that also has fields of its own. Each item element wraps a whole tLeaf
// element, unlike tNames, whose values fit into an attribute.
class tItems : public vxXmlVector<tItems, tLeaf>
{
public:
    static constexpr char xmlTag[] = "tItems";

    int _Own = 0;
    QString _OwnText;

    // These belong to the container element and not to an item: _Own becomes its attribute, and
    // _OwnText becomes a child element placed after the items, so the reader has to tell it from
    // an item by its tag.
    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Own), VX_FIELD(_OwnText)); }
};

// Key and value are both plain here, so an entry is a single element with the attributes first and
// second.
class tTexts : public vxXmlMap<tTexts, QString, QString>
{
public:
    static constexpr char xmlTag[] = "tTexts";
};

// The key is plain and the value is an object, so first stays an attribute while the value becomes
// a child element of the entry. The int keys sort as numbers: page 2 is written before page 10.
class tPages : public vxXmlMap<tPages, int, tLeaf>
{
public:
    static constexpr char xmlTag[] = "tPages";
};

class tDoc : public vxXmlDocument<tDoc>
{
public:
    static constexpr char xmlTag[] = "tDoc";

    // The default differs from 0 on purpose of the tests: clear() must bring back 7, while reading
    // a document without the attribute gives 0. With a default of 0 the two results could not be
    // told apart.
    int _Count = 7;
    QString _Name;
    ::tLeaf tLeaf;
    ::tInts tInts;
    ::tNames tNames;
    ::tItems tItems;
    ::tTexts tTexts;
    ::tPages tPages;

    // The object members bear the names of their classes, so inside tDoc a plain tLeaf means the
    // member; that is why the types above are written with a leading "::". The member name, the
    // class and its xmlTag agree, and the element found in the XML has that same name.
    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Count), VX_FIELD(_Name), VX_FIELD(tLeaf), VX_FIELD(tInts),
            VX_FIELD(tNames), VX_FIELD(tItems), VX_FIELD(tTexts), VX_FIELD(tPages));
    }
};

// Differs from tDoc in its compressed form alone: with Terminated, a zero byte follows the text
// before it is compressed, and is counted in the stored length.
class tPacked : public vxXmlDocument<tPacked, vxXmlObject<tPacked>, vxXmlCompression::Terminated>
{
public:
    static constexpr char xmlTag[] = "tPacked";

    QString _Name;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Name)); }
};

// A document that is also nested in another one (as report settings in a custom report).
class tOuter : public vxXmlDocument<tOuter>
{
public:
    static constexpr char xmlTag[] = "tOuter";

    ::tPacked tPacked;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(tPacked)); }
};

namespace {

// Shared by the message handler and the tests. A test that provokes two refusals has to clear it
// in between, since the handler only appends.
QStringList debugLines;

// Keeps debug messages, the kind the binding uses for its refusals, and drops the other kinds.
// While it is installed, warnings from Qt do not reach the console.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// The values are chosen so that a writer or reader that loses something shows it: a count other
// than the default, characters that need escaping, blanks at the edges, unsorted insertion and
// repeated list entries. Many tests use the result as the "before" state that a refused read must
// leave alone.
tDoc filledDoc()
{
    tDoc doc;
    doc._Count = -3;
    doc._Name = QStringLiteral("a & b <c> \"d\"");
    doc.tLeaf._A = 42;
    // The leading, trailing and doubled blanks must survive as they stand; a reader that trims or
    // simplifies text would fail the round trip.
    doc.tLeaf._T = QStringLiteral(" two  blanks ");
    // 0.25 and 1.5 are exact in binary and short in decimal, so the six digits written give back
    // the same value and whole objects can be compared with ==.
    doc.tLeaf._D = 0.25;
    doc.tLeaf._F = 1.5f;
    // Inserted as 3, 1, 2 and expected in the XML as 1, 2, 3.
    doc.tInts.insert(3);
    doc.tInts.insert(1);
    doc.tInts.insert(2);
    doc.tNames.push_back(QStringLiteral("b"));
    doc.tNames.push_back(QStringLiteral("a"));
    doc.tNames.push_back(QStringLiteral("b"));
    tLeaf one;
    // Only the number is set; the text stays null and is written as an empty element. The second
    // leaf does the reverse.
    one._A = 1;
    tLeaf two;
    two._T = QStringLiteral("second");
    doc.tItems.push_back(one);
    doc.tItems.push_back(two);
    doc.tItems._Own = 9;
    doc.tItems._OwnText = QStringLiteral("own");
    doc.tTexts[QStringLiteral("b")] = QStringLiteral("2");
    // A line feed and a tab in an attribute value: an XML reader turns the bare characters into
    // blanks, so the writer has to spell them as character references, here &#xa; and &#x9;.
    doc.tTexts[QStringLiteral("a")] = QStringLiteral("1\n\t2");
    // Key 10 goes in before 2. Keys sorted as text would put "10" first, so the expected output
    // also proves the numeric order.
    doc.tPages[10] = two;
    doc.tPages[2] = one;
    return doc;
}

// Drops the result of fromString, so a refused text yields a default tDoc; tests that care about
// the refusal call fromString themselves or look at debugLines.
tDoc readDoc(const QString &xml)
{
    tDoc doc;
    doc.fromString(xml);
    return doc;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot without that ending, which then runs once per row and gets its
// values through QFETCH.
class Tst_vxxmlbinding : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row as well as before each plain test, so messages from one row cannot leak
    // into the next.
    void init()
    {
        debugLines.clear();
        qInstallMessageHandler(captureMessages);
    }
    // A null handler puts Qt's default one back, so messages between tests go their usual way.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void writerForm();
    void roundTrips();
    void defaults();
    void numbers_data();
    void numbers();
    void numberFormat_data();
    void numberFormat();
    void itemTags_data();
    void itemTags();
    void repeatedKeysAndRereading();
    void itemEdgeCases();
    void childTextRules();
    void nestedAndTextMerging();
    void otherRootIsIgnored();
    void parseErrors_data();
    void parseErrors();
    void parseBoundsReached();
    void documentTypesKept_data();
    void documentTypesKept();
    void compressedForm();
    void boundedInflate_data();
    void boundedInflate();
    void corruptCompressed_data();
    void corruptCompressed();
    void terminatedCompressedForm();
    void devices();
    void forbiddenCharacters();
    void writingChangesNothing();
    void domForm();
    void documentInsideDocument();
    void colonNamesInEncodedFiles();
    void encodings_data();
    void encodings();
    void loneSurrogatesRefusedPromptly_data();
    void loneSurrogatesRefusedPromptly();
    void encodingsOfFixedForms_data();
    void encodingsOfFixedForms();
    void markupInPieces_data();
    void markupInPieces();
};

// Fixes the written form to the character. Other tests only show that the binding reads what it
// writes, which would still hold if both sides changed together; this one catches a change that
// would make files differ from earlier ones.
void Tst_vxxmlbinding::writerForm()
{
    // Attributes in declaration order, container fields after the items,
    // one blank of indentation per level, empty texts as empty elements.
    const QString expected = QStringLiteral("<!DOCTYPE tDoc>\n"
                                            "<tDoc _Count=\"-3\">\n"
                                            " <_Name>a &amp; b &lt;c&gt; \"d\"</_Name>\n"
                                            " <tLeaf _A=\"42\" _D=\"0.25\" _F=\"1.5\">\n"
                                            "  <_T> two  blanks </_T>\n"
                                            " </tLeaf>\n"
                                            " <tInts>\n"
                                            "  <set value=\"1\"/>\n"
                                            "  <set value=\"2\"/>\n"
                                            "  <set value=\"3\"/>\n"
                                            " </tInts>\n"
                                            " <tNames>\n"
                                            "  <list value=\"b\"/>\n"
                                            "  <list value=\"a\"/>\n"
                                            "  <list value=\"b\"/>\n"
                                            " </tNames>\n"
                                            " <tItems _Own=\"9\">\n"
                                            "  <vector>\n"
                                            "   <tLeaf _A=\"1\" _D=\"0\" _F=\"0\">\n"
                                            "    <_T/>\n"
                                            "   </tLeaf>\n"
                                            "  </vector>\n"
                                            "  <vector>\n"
                                            "   <tLeaf _A=\"0\" _D=\"0\" _F=\"0\">\n"
                                            "    <_T>second</_T>\n"
                                            "   </tLeaf>\n"
                                            "  </vector>\n"
                                            "  <_OwnText>own</_OwnText>\n"
                                            " </tItems>\n"
                                            " <tTexts>\n"
                                            "  <map first=\"a\" second=\"1&#xa;&#x9;2\"/>\n"
                                            "  <map first=\"b\" second=\"2\"/>\n"
                                            " </tTexts>\n"
                                            " <tPages>\n"
                                            "  <map first=\"2\">\n"
                                            "   <tLeaf _A=\"1\" _D=\"0\" _F=\"0\">\n"
                                            "    <_T/>\n"
                                            "   </tLeaf>\n"
                                            "  </map>\n"
                                            "  <map first=\"10\">\n"
                                            "   <tLeaf _A=\"0\" _D=\"0\" _F=\"0\">\n"
                                            "    <_T>second</_T>\n"
                                            "   </tLeaf>\n"
                                            "  </map>\n"
                                            " </tPages>\n"
                                            "</tDoc>\n");
    // toString gives the document type line but no XML declaration; save puts the declaration in
    // front, as roundTrips checks.
    QCOMPARE(filledDoc().toString(), expected);
}

// Sends one filled object through each way out and in: text, device, compressed bytes and DOM. All
// must give an equal object and leave no debug line.
void Tst_vxxmlbinding::roundTrips()
{
    const tDoc doc = filledDoc();
    QVERIFY(!doc.isDefault());

    QCOMPARE(readDoc(doc.toString()), doc);
    tDoc read;
    QVERIFY(read.fromString(doc.toString()));
    // The same object is read into twice without a clear, so its lists are doubled by now. Only
    // the return values count here; the comparison is made below with fresh objects.
    QVERIFY(read.fromCompressed(doc.toCompressed()));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(doc.save(&buffer));
    // Closing and opening again puts the buffer's position back to 0; otherwise load would begin
    // behind the text just written.
    buffer.close();
    QVERIFY(buffer.data().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tDoc>\n"));
    buffer.open(QIODevice::ReadOnly);
    tDoc loaded;
    QVERIFY(loaded.load(&buffer));
    QCOMPARE(loaded, doc);

    tDoc unpacked;
    unpacked.fromCompressed(doc.toCompressed());
    QCOMPARE(unpacked, doc);

    QDomDocument dom;
    // The null parent together with an empty QDomDocument makes the written element the root,
    // which is what documentElement finds two lines on.
    doc.toXml(dom, QDomElement());
    tDoc fromDom;
    fromDom.fromXml(dom.documentElement());
    QCOMPARE(fromDom, doc);

    tDoc copy(doc);
    QCOMPARE(copy, doc);
    // Changing an item of the copy must show in the copy and not in the source, which keeps _A at
    // 1: the two must not share their items.
    copy.tItems.front()._A = 5;
    QVERIFY(copy != doc);
    QCOMPARE(doc.tItems.front()._A, 1);
    QVERIFY(debugLines.isEmpty());
}

void Tst_vxxmlbinding::defaults()
{
    tDoc doc;
    QVERIFY(doc.isDefault());
    QCOMPARE(doc._Count, 7);

    // Null and empty texts look the same in XML, but only null is default.
    doc.tLeaf._T = QString(QLatin1String(""));
    // The text is empty but not null, and that alone makes the leaf, and through it the whole
    // document, differ from the default.
    QVERIFY(!doc.tLeaf.isDefault());
    QVERIFY(!doc.isDefault());
    // The empty text is written as an empty element, which reads back as null, so the difference
    // is gone after one round trip. _Count was written as 7 and read as 7, so the document as a
    // whole is default again.
    tDoc reread = readDoc(doc.toString());
    QVERIFY(reread.tLeaf._T.isNull());
    QVERIFY(reread.isDefault());

    // clear() has to reach everything: the field with a default of 7, the items of a container and
    // the container's own fields.
    doc = filledDoc();
    doc.clear();
    QVERIFY(doc.isDefault());
    QCOMPARE(doc._Count, 7);
    QVERIFY(doc.tItems.empty());
    QCOMPARE(doc.tItems._Own, 0);

    // A missing attribute reads as 0, not as the field's default.
    QCOMPARE(readDoc(QStringLiteral("<tDoc/>"))._Count, 0);
    // containerTag cuts a leading "std::" off a type name to get the item tag. A name without it,
    // such as QVector, is used unchanged.
    QCOMPARE(tTexts::containerTag(QStringLiteral("std::map")), QStringLiteral("map"));
    QCOMPARE(tItems::containerTag(QStringLiteral("std::vector")), QStringLiteral("vector"));
    QCOMPARE(tItems::containerTag(QStringLiteral("QVector")), QStringLiteral("QVector"));
}

// Each row gives the attributes of a tLeaf and the int and double expected from them. The rows
// agree on one rule: a number counts only if the whole text is one; otherwise the result is 0,
// with no partial value and no message.
void Tst_vxxmlbinding::numbers_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("integer");
    QTest::addColumn<double>("real");

    QTest::newRow("plain") << "_A=\"12\" _D=\"1.5\"" << 12 << 1.5;
    QTest::newRow("negative") << "_A=\"-3\" _D=\"-0.25\"" << -3 << -0.25;
    QTest::newRow("missing") << "" << 0 << 0.0;
    QTest::newRow("empty") << "_A=\"\" _D=\"\"" << 0 << 0.0;
    QTest::newRow("letters") << "_A=\"abc\" _D=\"abc\"" << 0 << 0.0;
    // A scanf-like reader would give 12 and 1.5 here; the trailing letter makes the whole text
    // count as no number.
    QTest::newRow("digits then a letter") << "_A=\"12a\" _D=\"1.5x\"" << 0 << 0.0;
    // Read in base 10 only: the "x" spoils the number, and 16 is not accepted as a reading.
    QTest::newRow("hexadecimal") << "_A=\"0x10\"" << 0 << 0.0;
    // One more than the largest 32-bit int, 2147483647. It becomes 0 and is neither wrapped to a
    // negative number nor held at the maximum.
    QTest::newRow("too large") << "_A=\"2147483648\"" << 0 << 0.0;
    QTest::newRow("exponent") << "_A=\"7\" _D=\"1e-07\"" << 7 << 1e-07;
    // The decimal sign is a point whatever the user's locale, or files would depend on the machine
    // that wrote them.
    QTest::newRow("decimal comma") << "_D=\"1,5\"" << 0 << 0.0;
}

void Tst_vxxmlbinding::numbers()
{
    QFETCH(QString, attributes);
    QFETCH(int, integer);
    QFETCH(double, real);
    // For the row "missing" the attribute text is empty, so the element is there but has no
    // attributes. This is a different case from a missing element, which would leave the nested
    // object untouched.
    const tDoc doc = readDoc(QStringLiteral("<tDoc><tLeaf %1/></tDoc>").arg(attributes));
    QCOMPARE(doc.tLeaf._A, integer);
    QCOMPARE(doc.tLeaf._D, real);
}

// Doubles and floats are both written with six significant digits, trailing zeros dropped, and
// with an exponent when the number is too large or too small: 1234567 has seven digits and becomes
// 1.23457e+06, while 100 stays 100.
void Tst_vxxmlbinding::numberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("single");
    QTest::addColumn<QString>("text");

    QTest::newRow("six digits") << 12.3456789 << 0.1234567f << "_D=\"12.3457\" _F=\"0.123457\"";
    QTest::newRow("half") << 0.5 << 2.5f << "_D=\"0.5\" _F=\"2.5\"";
    QTest::newRow("small") << 1e-7 << 0.75f << "_D=\"1e-07\" _F=\"0.75\"";
    QTest::newRow("large") << 1234567.0 << 100.0f << "_D=\"1.23457e+06\" _F=\"100\"";
}

void Tst_vxxmlbinding::numberFormat()
{
    QFETCH(double, value);
    QFETCH(float, single);
    QFETCH(QString, text);
    tDoc doc;
    doc.tLeaf._D = value;
    doc.tLeaf._F = single;
    QVERIFY2(doc.toString().contains(text), qPrintable(doc.toString()));
    // Read back as the six digits written.
    const tDoc reread = readDoc(doc.toString());
    // Precision is lost in writing, so the value to expect is the original pushed through the same
    // six digits: 12.3456789 is written as 12.3457 and must read as exactly 12.3457.
    QCOMPARE(reread.tLeaf._D, QString::number(value, 'g', 6).toDouble());
    QCOMPARE(reread.tLeaf._F, QString::number(double(single), 'g', 6).toFloat());
}

// The accepted tags are pieces, in upper or lower case, of "std::" plus the container's name. The
// rejected ones are not pieces of it: "mapping" is longer than the name, and "vector" is right for
// tItems but not for tTexts.
void Tst_vxxmlbinding::itemTags_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("map") << "tTexts"
                         << "map" << true;
    QTest::newRow("Map") << "tTexts"
                         << "Map" << true;
    QTest::newRow("std::map") << "tTexts"
                              << "std::map" << true;
    QTest::newRow("STD::MAP") << "tTexts"
                              << "STD::MAP" << true;
    // "d::m" lies inside "std::map", which is enough to be accepted.
    QTest::newRow("piece d::m") << "tTexts"
                                << "d::m" << true;
    QTest::newRow("mapping") << "tTexts"
                             << "mapping" << false;
    QTest::newRow("vector in a map") << "tTexts"
                                     << "vector" << false;
    QTest::newRow("vector") << "tItems"
                            << "vector" << true;
    QTest::newRow("Vector") << "tItems"
                            << "Vector" << true;
    QTest::newRow("std::vector") << "tItems"
                                 << "std::vector" << true;
    QTest::newRow("td::vec") << "tItems"
                             << "TD::Vec" << true;
    QTest::newRow("array") << "tItems"
                           << "array" << false;
    QTest::newRow("list in a vector") << "tItems"
                                      << "list" << false;
    QTest::newRow("set") << "tInts"
                         << "set" << true;
    // "ET" is the end of "std::set" once the letter case is ignored.
    QTest::newRow("ET") << "tInts"
                        << "ET" << true;
    QTest::newRow("map in a set") << "tInts"
                                  << "map" << false;
    QTest::newRow("List") << "tNames"
                          << "List" << true;
    QTest::newRow("std::list") << "tNames"
                               << "std::list" << true;
}

// Builds a container with one item under the tag of the row and one element called unknown, then
// counts the entries. The container must hold 1 if the tag is accepted and 0 if not.
void Tst_vxxmlbinding::itemTags()
{
    QFETCH(QString, container);
    QFETCH(QString, tag);
    QFETCH(bool, accepted);

    QString item;
    if (container == QLatin1String("tTexts"))
        item = QStringLiteral("<%1 first=\"k\" second=\"v\"/>");
    else if (container == QLatin1String("tItems"))
        item = QStringLiteral("<%1><tLeaf _A=\"4\"/></%1>");
    else
        item = QStringLiteral("<%1 value=\"4\"/>");
    // The unknown element has a value attribute like a real item and must still add nothing. The
    // inner arg fills the tag first, both start and end for tItems; the outer call then replaces
    // its two markers at once, so nothing inside the item is replaced again.
    const QString xml
        = QStringLiteral("<tDoc><%1>%2<unknown value=\"5\"/></%1></tDoc>").arg(container, item.arg(tag));
    const tDoc doc = readDoc(xml);
    // Names with two colons are not proper names under XML namespaces. An empty list shows that
    // they came through the parser without an error, so a count of 0 means the tag was skipped and
    // not that the text was refused.
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));

    size_t count = 0;
    if (container == QLatin1String("tTexts"))
        count = doc.tTexts.size();
    else if (container == QLatin1String("tItems"))
        count = doc.tItems.size();
    else if (container == QLatin1String("tInts"))
        count = doc.tInts.size();
    else
        count = doc.tNames.size();
    QCOMPARE(count, size_t(accepted ? 1 : 0));
}

// Shows how entries that collide are settled, within one document and across two reads into the
// same object.
void Tst_vxxmlbinding::repeatedKeysAndRereading()
{
    const QString xml = QStringLiteral(
        "<tDoc _Count=\"4\"><_Name>n</_Name>"
        "<tTexts><map first=\"k\" second=\"first\"/><Map first=\"k\" second=\"second\"/></tTexts>"
        "<tPages><map first=\"1\"><tLeaf _A=\"1\"/></map><map first=\"1\"><tLeaf _A=\"2\"/></map></tPages>"
        "<tInts><set value=\"3\"/><set value=\"3\"/></tInts>"
        "<tNames><list value=\"x\"/><list value=\"x\"/></tNames>"
        "<tItems><vector><tLeaf/></vector></tItems></tDoc>");
    tDoc doc = readDoc(xml);
    QCOMPARE(doc.tTexts.size(), size_t(1));
    // The first entry with a key wins; a later one is dropped and does not overwrite it. The two
    // entries here also differ in the case of their tag, which makes no difference to that.
    QCOMPARE(doc.tTexts.at(QStringLiteral("k")), QStringLiteral("first"));
    QCOMPARE(doc.tPages.at(1)._A, 1);
    QCOMPARE(doc.tInts.size(), size_t(1));
    QCOMPARE(doc.tNames.size(), size_t(2));

    // No clear between reads: sequences double, maps and sets stay, plain fields are set again.
    doc.fromString(xml);
    // The list had two entries and gains the same two again. A caller that wants only the contents
    // of the new text has to call clear() first or read into a fresh object.
    QCOMPARE(doc.tNames.size(), size_t(4));
    QCOMPARE(doc.tItems.size(), size_t(2));
    QCOMPARE(doc.tTexts.size(), size_t(1));
    QCOMPARE(doc.tPages.size(), size_t(1));
    QCOMPARE(doc.tInts.size(), size_t(1));
    QCOMPARE(doc._Count, 4);
    QCOMPARE(doc._Name, QStringLiteral("n"));
}

// Items that are incomplete, empty or of the wrong class still count as entries where the
// container can hold them. Dropping them would shift the positions of the entries behind them in a
// vector.
void Tst_vxxmlbinding::itemEdgeCases()
{
    const tDoc doc = readDoc(QStringLiteral(
        "<tDoc><tItems>"
        "<vector><tOther _A=\"3\"/></vector>" // another class: a default entry
        "<vector/>" // no content: a default entry
        "<vector><!-- note --><tLeaf _A=\"3\"/></vector>"
        "</tItems>"
        "<tTexts><map second=\"no key\"/><map first=\"\" second=\"dropped\"/><map first=\"b\"/></tTexts>"
        "<tPages><map><tLeaf _A=\"8\"/></map><map first=\"x\"/></tPages>"
        "<tInts><set/><set value=\"-2\"/></tInts></tDoc>"));
    QCOMPARE(doc.tItems.size(), size_t(3));
    // The third item does hold a tLeaf with _A 3, but a comment stands before it, and the entry
    // stays default: the object has to be the first thing inside its item.
    for (const tLeaf &leaf : doc.tItems)
        QVERIFY(leaf.isDefault());
    QCOMPARE(doc.tTexts.size(), size_t(2));
    // The entry without a first attribute gets the empty key. The next one, with first given as
    // empty, has the same key and is dropped, which leaves two entries out of three.
    QCOMPARE(doc.tTexts.at(QString()), QStringLiteral("no key"));
    QVERIFY(doc.tTexts.at(QStringLiteral("b")).isEmpty());
    QCOMPARE(doc.tPages.size(), size_t(1)); // "first" missing and "x" both give page 0
    QCOMPARE(doc.tPages.at(0)._A, 8);
    // The item without a value attribute reads as 0, as a missing number does elsewhere, and sorts
    // behind -2.
    QCOMPARE(std::vector<int>(doc.tInts.begin(), doc.tInts.end()), (std::vector<int> { -2, 0 }));
}

void Tst_vxxmlbinding::childTextRules()
{
    const tDoc doc
        = readDoc(QStringLiteral("<tDoc><_Name/><_Name>Rank</_Name><_Name>Later</_Name>"
                                 "<tLeaf><_T>   </_T></tLeaf><tItems><_OwnText> a </_OwnText></tItems>"
                                 "</tDoc>"));
    // Of several elements with the same name, the first one that has text is used: the empty one
    // is passed over, and "Later" comes too late.
    QCOMPARE(doc._Name, QStringLiteral("Rank"));
    QVERIFY(doc.tLeaf._T.isNull()); // white space only is no content
    QCOMPARE(doc.tItems._OwnText, QStringLiteral(" a "));

    QDomDocument dom;
    QVERIFY(dom.setContent(QStringLiteral("<x><a><b/>text</a><a>y</a><c/></x>")));
    const QDomElement root = dom.documentElement();
    // The first element named a begins with a child element, so its text does not count and the
    // search moves on to the second one, which gives "y".
    QCOMPARE(tDoc::childText(root, QStringLiteral("a")), QStringLiteral("y"));
    // Both argument orders of childText and childElement are part of the interface and must give
    // the same result.
    QCOMPARE(tDoc::childText(QStringLiteral("a"), root), QStringLiteral("y"));
    QVERIFY(tDoc::childText(root, QStringLiteral("A")).isNull());
    QCOMPARE(tDoc::childElement(root, QStringLiteral("c")).tagName(), QStringLiteral("c"));
    QVERIFY(tDoc::childElement(QStringLiteral("d"), root).isNull());
}

// Reads a nearly empty document into a filled object and shows which parts are replaced and which
// stay. Reading is therefore no way to reset an object.
void Tst_vxxmlbinding::nestedAndTextMerging()
{
    tDoc doc = filledDoc();
    doc.fromString(QStringLiteral("<tDoc _Count=\"1\"/>"));
    // Texts and numbers are set from what is there (missing: null and 0);
    // a missing nested element leaves the nested object as it was.
    QVERIFY(doc._Name.isNull());
    QCOMPARE(doc._Count, 1);
    QCOMPARE(doc.tLeaf._A, 42);
    QCOMPARE(doc.tItems.size(), size_t(2));
}

// A well-formed text with a foreign root is not an error: no debug line, and the object is
// unchanged. The two readers report it differently, though: fromString says whether something was
// read, load whether the text could be parsed. The second text differs from tDoc in one capital
// letter, so the root's name is compared with its case.
void Tst_vxxmlbinding::otherRootIsIgnored()
{
    const tDoc filled = filledDoc();
    for (const QString &xml :
        { QStringLiteral("<tLeaf _A=\"1\"/>"), QStringLiteral("<TDoc _Count=\"1\"/>") }) {
        tDoc doc = filled;
        QVERIFY(!doc.fromString(xml)); // nothing was read
        QCOMPARE(doc, filled);
        QBuffer buffer;
        buffer.setData(xml.toUtf8());
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(doc.load(&buffer)); // parsed, nothing read
        QCOMPARE(doc, filled);
    }
    QVERIFY(debugLines.isEmpty());
}

// Each row gives a text that must be refused and the one debug line it must cause. The parser's
// own messages end with a line and column; those from the checks that run before it end with the
// document's tag.
void Tst_vxxmlbinding::parseErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("message");

    // The column is the number of characters read on the line: 17 for the root start tag and 16
    // for the _Name element make 33.
    QTest::newRow("truncated") << "<tDoc _Count=\"1\"><_Name>x</_Name>"
                               << "Premature end of document. in tDoc at line=1 and column=33";
    QTest::newRow("inside the root start tag")
        << "<tDoc _Count=\"1"
        << "Premature end of document. in tDoc at line=1 and column=15";
    QTest::newRow("mismatched tags") << "<tDoc>\n<tLeaf>\n</tDoc>"
                                     << "Opening and ending tag mismatch. in tDoc at line=3 and column=7";
    QTest::newRow("empty") << ""
                           << "Premature end of document. in tDoc at line=1 and column=0";
    // Again the plain count, 6 + 8 + 20 = 34, with both colons of the item tag included. Handling
    // such names must not shift the positions that are reported.
    QTest::newRow("colon item, truncated") << "<tDoc><tTexts><std::map first=\"a\">"
                                           << "Premature end of document. in tDoc at line=1 and column=34";
    // The parser's time grows with the square of these: refused before it.
    QTest::newRow("nested past the bound") << "<tDoc>" + QStringLiteral("<a>").repeated(255) + "<b/>"
            + QStringLiteral("</a>").repeated(255) + "</tDoc>"
                                           << "Elements nested deeper than 256 levels in tDoc";
    QString attributes;
    // Runs from 0 to 1024 inclusive, which makes 1025 attributes, one past the bound. The names
    // differ because repeated ones would be an error of their own.
    for (int i = 0; i <= 1024; ++i)
        attributes += QStringLiteral(" a%1=\"\"").arg(i);
    // The nesting row above is one past its bound too: the root, 255 a elements and the innermost
    // b make 257 levels.
    QTest::newRow("attributes past the bound") << "<tDoc" + attributes + "/>"
                                               << "More than 1024 attributes in one element in tDoc";
    QTest::newRow("attributes past the bound, in a document type")
        << "<!DOCTYPE tDoc" + attributes + "><tDoc/>"
        << "More than 1024 attributes in one element in tDoc";

    // A document type must not hide what follows it from the bounds: its
    // internal subset is read as XML reads it.
    const QString deep
        = "<tDoc>" + QStringLiteral("<a>").repeated(300) + QStringLiteral("</a>").repeated(300) + "</tDoc>";
    // The text in "deep" has 301 levels, 300 inside the root. A row that expects this message
    // proves that the scan found its way out of the document type and counted the elements behind
    // it; a scan that lost its way there would let the text go on to the parser.
    const QString tooDeep = QStringLiteral("Elements nested deeper than 256 levels in tDoc");
    const QString tooMany = QStringLiteral("More than 1024 attributes in one element in tDoc");
    const QString broken = QStringLiteral("A document type whose internal subset is not well-formed in tDoc");
    // Each subset holds quotes or brackets in a place where XML gives them no meaning. A scan that
    // took the apostrophe in "it's" for the start of a literal would look for its end in the rest
    // of the document and miss the nesting.
    const std::pair<const char *, QString> subsets[] = {
        { "quote in a comment", "<!-- it's -->" },
        { "quote in an instruction", "<?x it's ?>" },
        { "bracket in a comment", "<!-- [ -->" },
        { "double quote in a comment", "<!-- \" -->" },
        { "quotes and a bracket in an instruction", "<?x [ ' \" ?>" },
        { "quotes and brackets in entities", "<!ENTITY e \"it's [\"><!ENTITY f 'a \"]>\" b'>" },
        { "declarations",
            "<!ELEMENT tDoc ANY><!NOTATION n SYSTEM \"it's\"><!ATTLIST tDoc x CDATA #IMPLIED>" },
        { "parameter entity", "<!ENTITY % p \"x ' [\">" },
        { "parameter entity reference", "\n %p; \t" },
    };
    for (const auto &[name, subset] : subsets)
        QTest::newRow(qPrintable(QStringLiteral("deep, %1 in the subset").arg(QLatin1String(name))))
            << "<!DOCTYPE tDoc [" + subset + "]>" + deep << tooDeep;
    // The apostrophe stands inside a literal in double quotes, so only the next double quote ends
    // it.
    QTest::newRow("deep, external identifier holding a quote")
        << "<!DOCTYPE tDoc SYSTEM \"it's\">" + deep << tooDeep;
    QTest::newRow("deep, public identifier and a subset")
        << "<!DOCTYPE tDoc PUBLIC \"-//x//y\" 'a\"b' [<!-- ' -->] >" + deep << tooDeep;
    QTest::newRow("attributes past the bound, after a subset comment")
        << "<!DOCTYPE tDoc [<!-- it's -->]><tDoc" + attributes + "/>" << tooMany;
    QTest::newRow("deep, after a comment with a quote and a bracket")
        << "<!-- it's [ --><!DOCTYPE tDoc><?x ' [ ?>" + deep << tooDeep;
    // The end tags are missing too, yet the depth is what gets reported: the bounds are checked
    // before the parser could complain of the early end. The sign in x='>' must not end the tag,
    // or the rest would be misread as text.
    QTest::newRow("deep, after a CDATA section with a quote")
        << "<tDoc><![CDATA[ it's <a> ]]>" + QStringLiteral("<a x='>'>").repeated(300) << tooDeep;

    // What XML does not allow in a subset ends it there for the scan, and
    // the document is refused (the parser refuses it too).
    QTest::newRow("CDATA section in a subset") << "<!DOCTYPE tDoc [<![CDATA[ ' ]]>]>" + deep << broken;
    // The nesting is past the bound as well, but the message is about the subset, which comes
    // first in the text.
    QTest::newRow("text in a subset") << "<!DOCTYPE tDoc [ it's ]>" + deep << broken;
    QTest::newRow("tag in a subset") << "<!DOCTYPE tDoc [<tDoc>]>" + deep << broken;
    QTest::newRow("unknown declaration in a subset") << "<!DOCTYPE tDoc [<!element a ANY>]>" + deep << broken;
    QTest::newRow("parameter entity inside a declaration")
        << "<!DOCTYPE tDoc [<!ATTLIST tDoc %p;>]><tDoc/>" << broken;
    QTest::newRow("text after the subset") << "<!DOCTYPE tDoc [] x>" + deep << broken;
    // Outside a subset it ends the declaration, and the text is read on as
    // content.
    QTest::newRow("declaration other than a document type") << "<!ELEMENT tDoc 'it's'>" + deep << tooDeep;
    QTest::newRow("quote out of place in a document type") << "<!DOCTYPE tDoc ']>" + deep << tooDeep;
    QTest::newRow("bracket closing no subset") << "<!DOCTYPE tDoc ]>" + deep << tooDeep;

    // Qt's parser expands an entity into the elements its text holds and
    // gives every element the defaults of its name: what the text does not
    // show is refused.
    const QString entities = QStringLiteral("A document type declaring entities that hold markup in tDoc");
    // The text itself shows 201 levels, the root and 200 inside it, which is within 256. Expanding
    // the entity at the innermost level would add 200 more and make 401, so counting the text
    // alone is not enough.
    QTest::newRow("entity holding elements") << "<!DOCTYPE tDoc [<!ENTITY e \""
            + QStringLiteral("<a>").repeated(200) + QStringLiteral("</a>").repeated(200) + "\">]><tDoc>"
            + QStringLiteral("<a>").repeated(200) + "&e;" + QStringLiteral("</a>").repeated(200)
            + "</tDoc>" << entities;
    // The reference stands for character 60, the less-than sign, in spite of its leading zeros.
    // The check has to read the number and not compare the spelling; the next row has the same
    // character as hexadecimal 3C.
    QTest::newRow("entity holding a decimal reference to <")
        << "<!DOCTYPE tDoc [<!ENTITY e '&#0060;a/>'>]><tDoc>&e;</tDoc>" << entities;
    QTest::newRow("entity holding a hexadecimal reference to <")
        << "<!DOCTYPE tDoc [<!ENTITY e \"&#x3C;a/>\">]><tDoc>&e;</tDoc>" << entities;
    // The value of the parameter entity is itself an entity declaration, so expanding it inside
    // the subset would declare something the scan has not seen as a declaration.
    QTest::newRow("parameter entity holding a declaration")
        << "<!DOCTYPE tDoc [<!ENTITY % p \"<!ENTITY e '&#38;#60;a/>'>\"> %p;]><tDoc>&e;</tDoc>" << entities;
    // With a default, the parser would add x to each a element although no start tag mentions it,
    // and the count of attributes would be too low. A declaration with #IMPLIED adds nothing and
    // is accepted.
    QTest::newRow("attribute default") << "<!DOCTYPE tDoc [<!ATTLIST a x CDATA 'v'>]><tDoc/>"
                                       << "A document type declaring attribute defaults in tDoc";
    QTest::newRow("fixed attribute") << "<!DOCTYPE tDoc [<!ATTLIST a x (v|w) #FIXED \"v\">]><tDoc/>"
                                     << "A document type declaring attribute defaults in tDoc";

    // Entities of text are expanded as the tree is built: what the
    // references may add is bounded, nested ones by what Qt lets one grow to.
    const QString expansion = QStringLiteral("Entities that would expand past 4194304 characters in tDoc");
    // The bound is 4194304 = 1024 x 4096. With an entity of 4096 characters, 1025 references come
    // to 4198400, just past it.
    const QString references = QStringLiteral("&e;").repeated(1025);
    QTest::newRow("references to a long entity") << "<!DOCTYPE tDoc [<!ENTITY e \"" + QString(4096, u'x')
            + "\">]><tDoc><_Name>" + references
            + "</_Name></tDoc>" << expansion;
    // The attribute gets the first 30 characters, which are 10 references or 40960 characters, far
    // below the bound. The refusal therefore comes from the 1025 in the comment: references are
    // counted there too.
    QTest::newRow("references in an attribute and a comment") << "<!DOCTYPE tDoc [<!ENTITY e '"
            + QString(4096, u'x') + "'>]><tDoc _Count=\"" + references.left(30) + "\"><!--" + references
            + "--></tDoc>" << expansion;
    // Each level repeats the one below ten times: e0 is 10 characters, e1 is 100 and e2 is 1000.
    // The 4200 references to e2 then make 4200000, past 4194304, though the document itself is
    // short.
    QString laughs = QStringLiteral("<!ENTITY e0 'xxxxxxxxxx'>");
    for (int i = 1; i < 3; ++i)
        laughs += QStringLiteral("<!ENTITY e%1 '%2'>")
                      .arg(QString::number(i), QStringLiteral("&e%1;").arg(i - 1).repeated(10));
    // Each expands to 1,000 characters, which Qt lets pass.
    QTest::newRow("nested entities") << "<!DOCTYPE tDoc [" + laughs + "]><tDoc><_Name>"
            + QStringLiteral("&e2;").repeated(4200)
            + "</_Name></tDoc>" << expansion;
    // The value of f becomes a reference to e once its character reference is read, so f is nested
    // although its text does not show it. Each f yields a single x, yet 1025 of them are refused:
    // a nested entity is charged for the most it could grow to, 4096 characters, and not for its
    // result.
    QTest::newRow("nested entity spelt as a character reference")
        << "<!DOCTYPE tDoc [<!ENTITY e 'x'><!ENTITY f '&#38;e;'>]><tDoc><_Name>"
            + QStringLiteral("&f;").repeated(1025) + "</_Name></tDoc>"
        << expansion;
}

// Up to the bounds, a document parses as ever: 256 levels, 1024 attributes.
void Tst_vxxmlbinding::parseBoundsReached()
{
    // Meets both bounds exactly: 1024 attributes on the root, and the root, 254 a elements and the
    // innermost b make 256 levels. With parseErrors this pins each bound from both sides.
    QString attributes;
    for (int i = 0; i < 1024; ++i)
        attributes += QStringLiteral(" a%1=\"\"").arg(i);
    const QString text = "<tDoc" + attributes + "><_Name>n</_Name>" + QStringLiteral("<a>").repeated(254)
        + "<b/>" + QStringLiteral("</a>").repeated(254) + "</tDoc>";
    tDoc doc;
    QVERIFY(doc.fromString(text));
    QCOMPARE(doc._Name, QStringLiteral("n"));
    QVERIFY(vxXml::parses(text));
    // One level past the bound, and parses answers false without a debug line, as the check below
    // shows. It only answers a question, so its caller has to report a refusal.
    QVERIFY(!vxXml::parses(QStringLiteral("<a>").repeated(257) + QStringLiteral("</a>").repeated(257)));
    QVERIFY(debugLines.isEmpty());
}

// Documents whose document type holds comments, instructions, quotes and
// brackets, and entities of text, parse as ever; so do CDATA sections and
// comments in their content.
void Tst_vxxmlbinding::documentTypesKept_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name"); // as read

    // With the root this is 251 levels, near the bound but inside it, so a quote in the subset
    // must not upset the count in this direction either.
    const QString levels = QStringLiteral("<a>").repeated(250) + QStringLiteral("</a>").repeated(250);
    QTest::newRow("comment with a quote in the subset")
        << "<!DOCTYPE tDoc [<!-- it's -->]><tDoc><_Name>n</_Name>" + levels + "</tDoc>"
        << "n";
    QTest::newRow("instruction and bracket in the subset")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE tDoc [\n<?x it's [ ?>\n<!-- [ "
           "-->\n]>\n<tDoc><_Name>n</_Name></tDoc>"
        << "n";
    // The entity value &#38;#60; is first read as &#60; and only becomes a less-than sign, as
    // plain text, when the entity is used. It never turns into markup and is allowed, unlike a
    // value with a direct reference to that character.
    QTest::newRow("entities of text") << "<!DOCTYPE tDoc [<!ENTITY e \"it's [&#38;#60;]\"><!ENTITY c "
                                         "'&#169;'>]><tDoc><_Name>&e;&c;&lt;</_Name></tDoc>"
                                      << QStringLiteral("it's [<]\u00a9<");
    QTest::newRow("declarations of every kind")
        << "<!DOCTYPE tDoc SYSTEM \"t.dtd\" [<!ELEMENT tDoc ANY><!ATTLIST tDoc _Count CDATA #IMPLIED>"
           "<!NOTATION n PUBLIC \"it's\"><!ENTITY % p \"ignored\">]><tDoc><_Name>n</_Name></tDoc>"
        << "n";
    // Up to the bound, references expand as ever.
    QTest::newRow("references to a long entity, up to the bound")
        << "<!DOCTYPE tDoc [<!ENTITY e \"" + QString(4096, u'x') + "\"><!ENTITY f 'it&amp;s'>]><tDoc><_Name>"
            + QStringLiteral("&e;").repeated(1022) + "&f;&amp;&#38;&lt;</_Name></tDoc>"
        << QString(4096 * 1022, u'x') + "it&s&&<";
    // In the CDATA section the text looks like a tag with an unclosed quote. It must come back
    // letter for letter, and neither it nor the tag in the comment may be counted as an element.
    QTest::newRow("CDATA and comments in the content")
        << "<tDoc><!-- it's [ <a> --><_Name><![CDATA[<a x='>\">]]></_Name><?x ' ?></tDoc>"
        << "<a x='>\">";
}

// The same text goes through fromString, load and parses, since each takes text in by its own way
// and all have to accept it.
void Tst_vxxmlbinding::documentTypesKept()
{
    QFETCH(QString, xml);
    QFETCH(QString, name);
    tDoc doc;
    QVERIFY(doc.fromString(xml));
    QCOMPARE(doc._Name, name);
    QBuffer buffer;
    buffer.setData(xml.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    tDoc loaded;
    QVERIFY(loaded.load(&buffer));
    QCOMPARE(loaded._Name, name);
    QVERIFY(vxXml::parses(xml));
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join('\n')));
}

void Tst_vxxmlbinding::parseErrors()
{
    QFETCH(QString, xml);
    QFETCH(QString, message);

    const tDoc filled = filledDoc();
    // A filled object is the target, so a reader that cleared or partly filled it before it found
    // the error would be caught by the comparison.
    tDoc doc = filled;
    QVERIFY(!doc.fromString(xml));
    QCOMPARE(doc, filled);
    QCOMPARE(debugLines, QStringList { message });

    // load has to report the very same line once more; without the clear the list would hold it
    // twice.
    debugLines.clear();
    QBuffer buffer;
    buffer.setData(xml.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!doc.load(&buffer));
    QCOMPARE(doc, filled);
    QCOMPARE(debugLines, QStringList { message });
}

void Tst_vxxmlbinding::compressedForm()
{
    // What qCompress writes inflates to exactly what went in, the empty text too.
    for (const QByteArray &raw : { QByteArray("text"), QByteArray(), QByteArray(100000, 'z') })
        QCOMPARE(vxXml::uncompressBytes(qCompress(raw)), raw);
    // qCompress puts the length of the original in front as four bytes, highest first, and the
    // zlib stream behind them. The tests below change only those four bytes to make the declared
    // length disagree with the stream.
    QByteArray longer = qCompress(QByteArray("12345"));
    qToBigEndian<quint32>(50, longer.data()); // declaring more than is there is harmless
    QCOMPARE(vxXml::uncompressBytes(longer), QByteArray("12345"));

    const tDoc doc = filledDoc();
    const QByteArray packed = doc.toCompressed();
    const QByteArray text = doc.toString().toUtf8();
    // The length counts UTF-8 bytes and not the characters of the QString, which differ as soon as
    // the text is not plain ASCII.
    QCOMPARE(qFromBigEndian<quint32>(packed.constData()), quint32(text.size()));
    QCOMPARE(qUncompress(packed), text); // no XML declaration inside
}

// All rows run against a limit of 10 bytes. The flag tells "holds too much" from "damaged"; in
// both cases the result is empty.
void Tst_vxxmlbinding::boundedInflate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<bool>("tooLarge");
    const QByteArray ten(10, 'x');
    const QByteArray big(4 * 1024 * 1024, 'x');
    // Declares 10 bytes but holds 4 MiB. A stream that goes past its own declared length counts as
    // damaged, so the flag stays false although the content is over the limit too.
    QByteArray saysLess = qCompress(big);
    qToBigEndian<quint32>(10, saysLess.data());
    // 20 bytes are left, four of them the length. The declared 4 MiB is over the limit, but the
    // stream breaks off before it proves that, so the flag is false.
    QByteArray cut = qCompress(big);
    cut.truncate(20);
    // The declared length is the largest that four bytes can hold, while the stream has just 10
    // bytes, which would fit. It is refused for its declaration, but not called too large, because
    // what it holds is not.
    QByteArray hugeButShort = qCompress(ten);
    qToBigEndian<quint32>(0xFFFFFFFFu, hugeButShort.data());

    QTest::newRow("at the limit") << qCompress(ten) << ten << false;
    QTest::newRow("a byte past it") << qCompress(QByteArray(11, 'x')) << QByteArray() << true;
    QTest::newRow("4 MiB, declared as such") << qCompress(big) << QByteArray() << true;
    QTest::newRow("declared within, inflates past") << saysLess << QByteArray() << false;
    QTest::newRow("declared past, the stream cut short") << cut << QByteArray() << false;
    QTest::newRow("declared 4 GiB, holds less") << hugeButShort << QByteArray() << false;
}

// Against a limit, a stream that holds more is said to, having inflated no
// more than a byte past the limit; a damaged one is not.
void Tst_vxxmlbinding::boundedInflate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, out);
    QFETCH(bool, tooLarge);
    // Starts as the opposite of what is expected, so the check fails if uncompressBytes leaves the
    // flag unset.
    bool said = !tooLarge;
    QCOMPARE(vxXml::uncompressBytes(bytes, 10, &said), out);
    QCOMPARE(said, tooLarge);
}

// These rows are all refused for the default limit. They cover a wrong length, a stream that is
// cut or changed, and bytes that were never compressed.
void Tst_vxxmlbinding::corruptCompressed_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray tooLong = qCompress(filledDoc().toString().toUtf8());
    qToBigEndian<quint32>(vxXml::maxUncompressedSize + 1, tooLong.data());
    QByteArray cut = qCompress(filledDoc().toString().toUtf8());
    cut.chop(cut.size() / 2);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three bytes") << QByteArray("abc");
    // The length has to be given: the first byte is zero, and without the 35 the array would come
    // out empty and repeat the first row.
    QTest::newRow("random bytes") << QByteArray("\x00\x00\x01\x00random bytes, not a zlib stream", 35);
    QTest::newRow("declared length above the limit") << tooLong;
    QTest::newRow("truncated stream") << cut;

    // qUncompress would grow its buffer to whatever the stream holds.
    QByteArray bomb = qCompress(QByteArray(4 * 1024 * 1024, 'x'));
    qToBigEndian<quint32>(64, bomb.data());
    QByteArray shortBy1 = qCompress(filledDoc().toString().toUtf8());
    // One byte too few is enough: the declared length is an upper bound that the stream must keep
    // exactly, while compressedForm shows that declaring too much is accepted.
    qToBigEndian<quint32>(qFromBigEndian<quint32>(shortBy1.constData()) - 1, shortBy1.data());
    QByteArray checksum = qCompress(filledDoc().toString().toUtf8());
    // A zlib stream ends with a checksum of the original data. With one bit changed there, the
    // data inflates in full and can only be refused by that final comparison.
    checksum[checksum.size() - 1] = char(checksum.back() ^ 1);
    QTest::newRow("inflates far past the declared length") << bomb;
    QTest::newRow("declared one byte short") << shortBy1;
    QTest::newRow("wrong checksum") << checksum;
}

void Tst_vxxmlbinding::corruptCompressed()
{
    QFETCH(QByteArray, bytes);
    const tDoc filled = filledDoc();
    tDoc doc = filled;
    QVERIFY(!doc.fromCompressed(bytes));
    QCOMPARE(doc, filled);
    QVERIFY(vxXml::uncompressBytes(bytes).isEmpty());
    QCOMPARE(debugLines,
        QStringList { QStringLiteral("Premature end of document. in tDoc at line=1 and column=0") });
}

void Tst_vxxmlbinding::terminatedCompressedForm()
{
    tPacked packed;
    packed._Name = QStringLiteral("grün");
    const QByteArray bytes = packed.toCompressed();
    const QByteArray raw = qUncompress(bytes);
    // One more than the text, for the zero byte at the end. The u-umlaut in the name takes two
    // bytes in UTF-8, so a length taken from the characters would be wrong as well.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(packed.toString().toUtf8().size() + 1));
    QVERIFY(raw.endsWith('\0'));

    tPacked reread;
    reread.fromCompressed(bytes);
    QCOMPARE(reread, packed);

    // A leading byte-order mark is skipped; the text ends at the zero byte.
    tPacked withBom;
    withBom.fromCompressed(qCompress("\xEF\xBB\xBF" + packed.toString().toUtf8() + QByteArray("\0<junk", 6)));
    QCOMPARE(withBom, packed);

    // Four zero bytes declare a length of 0 and no stream follows. The object must simply stay
    // default.
    tPacked fresh;
    fresh.fromCompressed(QByteArray(4, '\0'));
    QVERIFY(fresh.isDefault());
}

// A device that is closed, missing or open in the wrong direction must give false, and neither the
// device's data nor the object may change.
void Tst_vxxmlbinding::devices()
{
    const tDoc doc = filledDoc();

    QBuffer readOnly;
    readOnly.setData("old");
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!doc.save(&readOnly));
    QCOMPARE(readOnly.data(), QByteArray("old"));

    QBuffer closed;
    QVERIFY(!doc.save(&closed));
    tDoc target;
    QVERIFY(!target.load(&closed));
    QVERIFY(!doc.save(nullptr));

    QBuffer writeOnly;
    writeOnly.setData(doc.toString().toUtf8());
    writeOnly.open(QIODevice::WriteOnly);
    QVERIFY(!target.load(&writeOnly));
    QVERIFY(target.isDefault());

    // A write that fails is a failed save.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full");
    // On Linux, writing to /dev/full fails as on a full disk, though opening it succeeds. The file
    // is opened unbuffered so that the error shows at the write itself and not later, when a
    // buffer is emptied. Where the device does not exist, the test is skipped at this point, after
    // the other checks have run.
    QVERIFY(!doc.save(&full));
}

void Tst_vxxmlbinding::forbiddenCharacters()
{
    // The text below is split after its control character because "b" is also a hexadecimal digit
    // and would be taken into the escape. It mixes characters XML forbids with some that need care
    // but must survive.
    tDoc doc;
    doc._Name = QStringLiteral("a\x01"
                               "b\r\nc")
        + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("d") + QString::fromUtf8("\xF0\x9F\x98\x80");
    doc.tTexts[QStringLiteral("k\x02")] = QStringLiteral("v\x1F\r");
    // Each forbidden character becomes one blank: U+0001 gives the first, U+FFFF and the lone
    // U+D800 the two before "d". The proper surrogate pair at the end stays whole. An XML reader
    // turns a bare carriage return and line feed into a line feed, so the carriage return survives
    // only if it is written as a reference.
    const QString expectedName = QStringLiteral("a b\r\nc  d") + QString::fromUtf8("\xF0\x9F\x98\x80");

    const tDoc reread = readDoc(doc.toString());
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
    QCOMPARE(reread._Name, expectedName);
    QCOMPARE(reread.tTexts.at(QStringLiteral("k ")), QStringLiteral("v \r"));

    // The DOM route has a serializer of its own, so it has to be checked apart from toString for
    // the same replacements.
    QDomDocument dom;
    doc.toXml(dom, QDomElement());
    tDoc fromDom;
    fromDom.fromString(dom.toString());
    QCOMPARE(fromDom._Name, expectedName);
}

void Tst_vxxmlbinding::writingChangesNothing()
{
    // Writing reads the texts; a null text must stay null (and the object
    // default), whichever writer runs.
    tDoc doc;
    doc.tItems.push_back(tLeaf());
    doc.tItems._OwnText = QStringLiteral("own");
    const tDoc before = doc;
    QDomDocument dom;
    doc.toXml(dom, QDomElement());
    // Results are dropped on purpose; the calls matter for what they might do to the object. On an
    // unshared QString even a read through a non-const call can detach it and turn null into
    // empty.
    doc.toString();
    doc.toCompressed();
    QCOMPARE(doc, before);
    QVERIFY(doc._Name.isNull());
    QVERIFY(doc.tItems.front()._T.isNull());
    doc.tItems._OwnText = QString();
    doc.tItems.clear();
    doc.toXml(dom, QDomElement());
    // Everything set above has been undone, so any null text that a writer had turned into an
    // empty one would show here.
    QVERIFY(doc.isDefault());

    tDoc read;
    // The DOM still has the root from the first write: the second one found a root there and was
    // attached nowhere, as domForm shows.
    read.fromXml(dom.documentElement());
    QVERIFY(read._Name.isNull());
}

// Covers where toXml attaches its element: below the parent it is given, as the root if the
// document has none, and nowhere otherwise.
void Tst_vxxmlbinding::domForm()
{
    QDomDocument dom;
    QDomElement root = dom.createElement(QStringLiteral("holder"));
    dom.appendChild(root);

    tLeaf leaf;
    leaf._A = 3;
    leaf.toXml(dom, root);
    QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("tLeaf"));
    QCOMPARE(root.firstChildElement().attribute(QStringLiteral("_A")), QStringLiteral("3"));

    // A null parent into a document that has a root: attached nowhere.
    leaf.toXml(dom, QDomElement());
    QCOMPARE(dom.documentElement().tagName(), QStringLiteral("holder"));
    // Still only the child from the first call: the second write must not slip into the existing
    // root.
    QCOMPARE(root.childNodes().count(), 1);
}

void Tst_vxxmlbinding::documentInsideDocument()
{
    tOuter outer;
    outer.tPacked._Name = QStringLiteral("inner");
    tOuter reread;
    // Nested, tPacked is written as an ordinary element of tOuter. Its document type line and its
    // zero-terminated compression belong to its life as a document of its own, which the second
    // half reads back.
    reread.fromString(outer.toString());
    QCOMPARE(reread, outer);
    tPacked inner;
    inner.fromString(outer.tPacked.toString());
    QCOMPARE(inner, outer.tPacked);
}

void Tst_vxxmlbinding::colonNamesInEncodedFiles()
{
    // Item tags with "::" in a file declared as Latin-1, with a non-ASCII text.
    const QByteArray bytes
        = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<!DOCTYPE tDoc>\n<tDoc><_Name>gr\xFCn</_Name>"
                     "<tTexts><std::map first=\"k\" second=\"v\"></std::map></tTexts>"
                     "<!-- <std::map first=\"c\"/> -->"
                     "<tNames><STD::LIST value=\"x\"/><td::li value=\"y\"/></tNames></tDoc>");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    tDoc doc;
    QVERIFY(doc.load(&buffer));
    QCOMPARE(doc._Name, QStringLiteral("grün"));
    // The comment in the bytes also holds an item, with the key c. A count of 1 shows that text in
    // comments is not taken for entries.
    QCOMPARE(doc.tTexts.size(), size_t(1));
    QCOMPARE(doc.tTexts.at(QStringLiteral("k")), QStringLiteral("v"));
    QCOMPARE(QStringList(doc.tNames.begin(), doc.tNames.end()), (QStringList { "x", "y" }));

    // UTF-16 with a byte-order mark.
    QBuffer wide;
    const QString text
        = QStringLiteral("<tDoc><_Name>\u00e9t\u00e9</_Name><tInts><std::set value=\"5\"/></tInts></tDoc>");
    // The length is passed as twice the number of UTF-16 units: the ASCII characters contain zero
    // bytes, which would end a plain C string.
    wide.setData(
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    wide.open(QIODevice::ReadOnly);
    tDoc fromWide;
    QVERIFY(fromWide.load(&wide));
    QCOMPARE(fromWide._Name, QStringLiteral("\u00e9t\u00e9"));
    QCOMPARE(fromWide.tInts.count(5), size_t(1));
}

// The parser reads exactly the text the bounds read: bytes become text once,
// by the byte-order mark, then the declaration; the parser never gets the
// bytes. A declaration naming an encoding that the first bytes are not in
// is refused, whatever follows it.
void Tst_vxxmlbinding::encodings_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name"); // as read; null: refused
    QTest::addColumn<QString>("message"); // the debug line of a refusal

    // The characters take one to four bytes in UTF-8, and the last needs a surrogate pair in
    // UTF-16, so a decoder that handles only the simple widths would fail.
    const QString name = QStringLiteral("\u00e9t\u00e9 \u20ac \U0001F600");
    const QString doc = "<!DOCTYPE tDoc>\n<tDoc><_Name>" + name + "</_Name></tDoc>";
    for (const Wide wide : allWide()) {
        QTest::addRow("%s with its mark", label(wide)) << marked(doc, wide) << name << QString();
        // XML 1.0 tells these by the "<?xml" they begin with.
        QTest::addRow("%s without a mark", label(wide))
            << encoded("<?xml version=\"1.0\" encoding=\"" + declaredName(wide) + "\"?>" + doc, wide) << name
            << QString();
    }
    QTest::newRow("UTF-8 with a mark") << utf8Marked(doc) << name << QString();
    QTest::newRow("UTF-8 without a declaration") << doc.toUtf8() << name << QString();
    const QString latin = QStringLiteral("gr\u00fcn \u00e9t\u00e9");
    QTest::newRow("ISO-8859-1 declared")
        << latin1Declared("<tDoc><_Name>" + latin + "</_Name></tDoc>") << latin << QString();
    // windows-1252 turns byte 80 into the euro sign, while the ISO-8859-1 row further down keeps
    // the same byte as U+0080. The two encodings must not be treated as one.
    QTest::newRow("windows-1252 declared")
        << QByteArray("<?xml version='1.0' encoding='windows-1252'?><tDoc><_Name>\x80</_Name></tDoc>")
        << QStringLiteral("\u20ac") << QString();

    // What the bounds refuse in plain UTF-8 must not reach the parser in
    // another form: refused for the declaration, whatever it hides.
    const QString deep = "<!DOCTYPE tDoc>\n<tDoc>" + QStringLiteral("<a>").repeated(5000)
        + QStringLiteral("</a>").repeated(5000) + "</tDoc>";
    // 2000 references of 4000 characters make 8000000, well past the bound of 4194304. The text in
    // "deep" is past the other bound, so each of the two would be refused in plain form as well,
    // but with a different message.
    const QString expanding = "<!DOCTYPE tDoc [<!ENTITY e \"" + QString(4000, u'x') + "\">]>\n<tDoc><_Name>"
        + QStringLiteral("&e;").repeated(2000) + "</_Name></tDoc>";
    for (const Wide wide : allWide()) {
        const QString why
            = QStringLiteral("The XML declaration names the encoding \"%1\", but the document's "
                             "first bytes are ASCII in tDoc")
                  .arg(QLatin1String(declaredName(wide)));
        QTest::addRow("%s declared in ASCII, deep", label(wide)) << disguised(deep, wide) << QString() << why;
        QTest::addRow("%s declared in ASCII, expanding", label(wide))
            << disguised(expanding, wide) << QString() << why;
    }
    QTest::newRow("UTF-8 declared after a UTF-16 mark")
        << byteOrderMark(Wide::Utf16LE)
            + encoded("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doc, Wide::Utf16LE)
        << QString()
        << "The XML declaration names the encoding \"UTF-8\", but the document's first bytes are UTF-16LE in "
           "tDoc";
    QTest::newRow("UTF-16BE declared after a UTF-16LE mark")
        << byteOrderMark(Wide::Utf16LE)
            + encoded("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>" + doc, Wide::Utf16LE)
        << QString()
        << "The XML declaration names the encoding \"UTF-16BE\", but the document's first bytes are UTF-16LE "
           "in tDoc";
    QTest::newRow("UTF-16 declared after a UTF-8 mark")
        << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + doc.toUtf8() << QString()
        << "The XML declaration names the encoding \"UTF-16\", but the document's first bytes are UTF-8 with "
           "a "
           "byte-order mark in tDoc";
    // A single-byte encoding that does not keep ASCII: its declaration
    // would not read as it stands.
    QTest::newRow("EBCDIC declared in ASCII")
        << QByteArray("<?xml version=\"1.0\" encoding=\"IBM037\"?><tDoc/>") << QString()
        << "The XML declaration names the encoding \"IBM037\", but the document's first bytes are ASCII in "
           "tDoc";
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version='1.0' encoding='x-none'?><tDoc/>") << QString()
        << "The XML declaration names the encoding \"x-none\", which is not known in tDoc";
    // No declaration and no mark means UTF-8, and the byte FC cannot occur there. A strict refusal
    // is expected, not a replacement character.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("<tDoc><_Name>gr\xFCn</_Name></tDoc>") << QString()
        << "The document holds bytes that are not valid UTF-8 in tDoc";
    // E2 82 are the first two bytes of a three-byte character. The document is complete before
    // them, so only a check of the very last bytes notices it.
    QTest::newRow("UTF-8 cut inside a character")
        << QByteArray("<tDoc><_Name>n</_Name></tDoc>\xE2\x82") << QString()
        << "The document holds bytes that are not valid UTF-8 in tDoc";
    // What XML does not allow is refused in every encoding: the parser
    // reads a lone surrogate as "?", markup where the bounds saw none.
    const QString loneWhy
        = QStringLiteral("The document holds U+D800, a character XML does not allow in tDoc");
    for (const Lone form : allLone()) {
        for (const LoneShape shape : { LoneShape::Instruction, LoneShape::Name }) {
            QTest::addRow("%s, %s", label(form), label(shape))
                << lone(doc, shape, form) << QString() << loneWhy;
        }
    }
    // The two bytes are U+DC00 with the low byte first. The length is given because the first of
    // them is zero.
    QTest::newRow("UTF-16LE, a low surrogate alone")
        << byteOrderMark(Wide::Utf16LE) + encoded("<tDoc><_Name>", Wide::Utf16LE) + QByteArray("\0\xDC", 2)
            + encoded("</_Name></tDoc>", Wide::Utf16LE)
        << QString() << "The document holds U+DC00, a character XML does not allow in tDoc";
    // The high surrogate comes last, so its partner can only be found missing when the input ends;
    // a decoder that waits for more must still refuse it then.
    QTest::newRow("UTF-16BE, a high surrogate last")
        << byteOrderMark(Wide::Utf16BE) + encoded("<tDoc/>", Wide::Utf16BE) + QByteArray("\xD8\0", 2)
        << QString() << loneWhy;
    QTest::newRow("UTF-8, a control") << QByteArray("<tDoc><_Name>\x01</_Name></tDoc>") << QString()
                                      << "The document holds U+0001, a character XML does not allow in tDoc";
    QTest::newRow("UTF-32BE, U+FFFE") << marked(QStringLiteral("<tDoc><_Name>\ufffe</_Name></tDoc>"),
        Wide::Utf32BE) << QString() << "The document holds U+FFFE, a character XML does not allow in tDoc";
    // C1 controls, U+0085 and U+2028 are characters XML 1.0 allows.
    QTest::newRow("ISO-8859-1 declared, C1 controls")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><tDoc><_Name>\x80\x85\x9F</_Name></tDoc>")
        << QStringLiteral("\u0080\u0085\u009f") << QString();
    QTest::newRow("UTF-8, U+0085 and U+2028")
        << QStringLiteral("<tDoc><_Name>a\u0085\u2028b</_Name></tDoc>").toUtf8()
        << QStringLiteral("a\u0085\u2028b") << QString();
    // In Shift_JIS the three kanji take two bytes each, but the last character, a half-width kana,
    // takes one. The decoder has to find the character lengths itself and cannot step by two.
    const QString japanese = QStringLiteral("\u65e5\u672c\u8a9e \uff71");
    QTest::newRow("Shift_JIS declared")
        << declaredIn("<tDoc><_Name>" + japanese + "</_Name></tDoc>", "Shift_JIS") << japanese << QString();
    QTest::newRow("GB18030 declared")
        << declaredIn("<tDoc><_Name>" + japanese + "</_Name></tDoc>", "GB18030") << japanese << QString();
    // Bytes the declared encoding leaves undefined.
    QTest::newRow("US-ASCII, E9") << QByteArray(
        "<?xml version='1.0' encoding='US-ASCII'?><tDoc><_Name>\xE9</_Name></tDoc>")
                                  << QString()
                                  << "The document holds bytes that are not valid US-ASCII in tDoc";
    // 81 begins a two-byte character in Shift_JIS and a blank cannot be its second byte. GB18030
    // has the same case in the next row.
    QTest::newRow("Shift_JIS, 81 20")
        << QByteArray("<?xml version='1.0' encoding='Shift_JIS'?><tDoc><_Name>\x81 </_Name></tDoc>")
        << QString() << "The document holds bytes that are not valid Shift_JIS in tDoc";
    QTest::newRow("GB18030, 81 20") << QByteArray(
        "<?xml version='1.0' encoding='GB18030'?><tDoc><_Name>\x81 </_Name></tDoc>")
                                    << QString()
                                    << "The document holds bytes that are not valid GB18030 in tDoc";
    // Byte 80 is defined in windows-1252 and 81 is not, so the refusal has to come from the second
    // byte alone.
    QTest::newRow("windows-1252, 81")
        << QByteArray("<?xml version='1.0' encoding='windows-1252'?><tDoc><_Name>\x80\x81</_Name></tDoc>")
        << QString() << "The document holds bytes that are not valid windows-1252 in tDoc";
    QTest::newRow("windows-1250, 98")
        << QByteArray("<?xml version='1.0' encoding='windows-1250'?><tDoc><_Name>\x98</_Name></tDoc>")
        << QString() << "The document holds bytes that are not valid windows-1250 in tDoc";
    // 5000 blanks push the encoding's name and the end of the declaration behind the first 4096
    // bytes. Guessing an encoding here would decode the UTF-16 text that follows as something
    // else, so the document is refused.
    QTest::newRow("declaration past the window")
        << "<?xml version=\"1.0\"" + QByteArray(5000, ' ') + "encoding=\"UTF-16\"?>"
            + encoded(doc, Wide::Utf16LE)
        << QString() << "The XML declaration does not end within the document's first 4096 bytes in tDoc";
}

void Tst_vxxmlbinding::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, message);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tDoc doc;
    // A null name marks a row that must be refused. The object then still has its null _Name, so
    // the next comparison holds for both kinds of row.
    QCOMPARE(doc.load(&buffer), !name.isNull());
    QCOMPARE(doc._Name, name);
    QCOMPARE(debugLines, message.isNull() ? QStringList() : QStringList { message });

    // Byte by byte, the decoder comes to the same text, or the same refusal.
    QString whole;
    // Decoding alone knows no document, so this reason lacks the " in tDoc" that the debug line
    // ends with. It is compared with the decoder's own error and not with the message of the row.
    QString why;
    const bool decoded = vxXml::decode(bytes, whole, &why);
    vxXml::TextDecoder decoder;
    QString pieces;
    bool ok = true;
    // Single bytes are the hardest split: marks, declarations and characters are all cut in the
    // middle, and the decoder has to carry the rest over. The false says that more will follow.
    for (qsizetype i = 0; i < bytes.size() && ok; ++i)
        ok = decoder.decode(QByteArrayView(bytes).sliced(i, 1), false, pieces);
    // The closing call brings no bytes and only says that the input has ended, so whatever the
    // decoder still holds back is given out or refused now. It is left out after an earlier
    // refusal, whose error must stand.
    ok = ok && decoder.decode(QByteArrayView(), true, pieces);
    // Bytes that come in pieces may end inside a character: that is no
    // error there (the old projects, which alone come so, are not strict).
    if (QByteArray(QTest::currentDataTag()).contains("cut inside"))
        return;
    QCOMPARE(ok, decoded);
    // Compares the texts if both succeeded and the reasons if both refused.
    QCOMPARE(ok ? pieces : decoder.error(), decoded ? whole : why);
}

// The compressed forms and old projects are UTF-8, the browser profiles
// Latin-1, whatever a declaration names; a declaration or first bytes of
// another family are refused all the same.
// The hostile forms, each read as the readers read a file: refused
// in the decoder, in about the time the plain copy takes to be refused by
// the bounds (the parser once took seconds and gigabytes, or crashed).
void Tst_vxxmlbinding::loneSurrogatesRefusedPromptly_data()
{
    using namespace cvXmlForms;
    // The enumerations travel as int, a type the test table knows already, and are cast back in
    // the test.
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("shape");

    for (const Payload payload : allPayloads()) {
        for (const LoneShape shape : { LoneShape::Instruction, LoneShape::Name }) {
            for (const Lone form : allLone()) {
                QTest::addRow("%s, %s, %s", label(form), label(shape), label(payload))
                    << int(form) << int(payload) << int(shape);
            }
        }
    }
}

// Loads a plain and a hostile copy of the same text, both too much for the bounds, and compares
// the reasons and the times. Both must be refused, the plain one by a bound and the hostile one by
// the decoder.
void Tst_vxxmlbinding::loneSurrogatesRefusedPromptly()
{
    using namespace cvXmlForms;
    QFETCH(int, form);
    QFETCH(int, payload);
    QFETCH(int, shape);

    tDoc original;
    original._Name = QStringLiteral("kept");
    const QString text = withPayload(original.toString(), Payload(payload));
    const QByteArray plain = lonePlain(text, LoneShape(shape));
    const QByteArray hostile = lone(text, LoneShape(shape), Lone(form));
    // Only load is timed; filling and opening the buffer come before the timer starts. The result
    // is in milliseconds, and a fresh tDoc is used for each run.
    const auto timedLoad = [](const QByteArray &bytes, bool &read) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        tDoc doc;
        QElapsedTimer timer;
        timer.start();
        read = doc.load(&buffer);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    bool read = true;
    const double plainMs = timedLoad(plain, read);
    QVERIFY(!read);
    QCOMPARE(debugLines.size(), 1);
    // The plain copy must fail for another reason than the character check; otherwise the two
    // times would measure the same refusal and the comparison would say nothing.
    QVERIFY2(!debugLines.first().contains(QLatin1String("character XML does not allow")),
        qPrintable(debugLines.first()));
    debugLines.clear();
    // The limit is three times the larger of the plain time and 50 ms: a plain time of 2 ms allows
    // 150 ms, one of 80 ms allows 240 ms.
    const double hostileMs = timedLoad(hostile, read);
    QVERIFY(!read);
    QCOMPARE(debugLines,
        QStringList { QStringLiteral("The document holds U+D800, a character XML does not allow in tDoc") });
    // (The message handler keeps only debug lines.)
    std::fprintf(stderr, "  plain %.2f ms, hostile %.2f ms\n", plainMs, hostileMs);
    // Both take milliseconds here, where the scheduler's noise is of the
    // same order, and reading four bytes a character takes longer than
    // one: the bound has a floor. The programs are held to three times.
    QVERIFY2(hostileMs <= 3 * std::max(plainMs, 50.0),
        qPrintable(QStringLiteral("plain %1 ms, hostile %2 ms").arg(plainMs).arg(hostileMs)));
}

// Here the caller sets the encoding, and a declaration of another ASCII-based one has no effect on
// how the bytes are read. Unlike the strict reading in encodings, bytes that are no UTF-8 are
// replaced; forbidden characters and first bytes of a wider encoding are still refused.
void Tst_vxxmlbinding::encodingsOfFixedForms_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("text"); // null: refused
    QTest::addColumn<QString>("why");

    const int utf8 = int(vxXml::TextDecoder::Form::Utf8);
    const int latin1 = int(vxXml::TextDecoder::Form::Latin1);
    const QByteArray latinDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // C3 A9 gives one character, U+00E9, though the declaration says ISO-8859-1. The Latin-1 row
    // below has the same two bytes under a UTF-8 declaration and gets two characters.
    QTest::newRow("UTF-8, another encoding declared")
        << latinDeclaration + "<a>\xC3\xA9</a>" << utf8
        << QString::fromLatin1(latinDeclaration) + QStringLiteral("<a>\u00e9</a>") << QString();
    QTest::newRow("UTF-8, with a mark") << QByteArray("\xEF\xBB\xBF<a/>") << utf8 << "<a/>" << QString();
    // Replaced by U+FFFD where the default form refuses the whole document.
    QTest::newRow("UTF-8, a byte that is not")
        << QByteArray("<a>\xFF</a>") << utf8 << QStringLiteral("<a>\ufffd</a>") << QString();
    QTest::newRow("Latin-1, UTF-8 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>") << latin1
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00c3\u00a9</a>") << QString();
    // The three bytes would spell the lone surrogate U+D800. They must not be joined into it; each
    // one becomes a replacement character.
    QTest::newRow("UTF-8, CESU-8 surrogate bytes")
        << QByteArray("<a>\xED\xA0\x80</a>") << utf8 << QStringLiteral("<a>\ufffd\ufffd\ufffd</a>")
        << QString();
    for (const int form : { utf8, latin1 }) {
        const char *formName = form == utf8 ? "UTF-8" : "Latin-1";
        QTest::addRow("%s, a control", formName)
            << QByteArray("<a>\x1B</a>") << form << QString()
            << "The document holds U+001B, a character XML does not allow";
        QTest::addRow("%s, UTF-16 declared in ASCII", formName)
            << disguised(QStringLiteral("<a/>"), Wide::Utf16LE) << form << QString()
            << "The XML declaration names the encoding \"UTF-16\", but the document's first bytes are ASCII";
        QTest::addRow("%s, UTF-32BE with its mark", formName)
            << marked(QStringLiteral("<a/>"), Wide::Utf32BE) << form << QString()
            << QStringLiteral("The document's first bytes are UTF-32BE, but it is read as %1 only")
                   .arg(QLatin1String(formName));
    }
}

void Tst_vxxmlbinding::encodingsOfFixedForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(QString, why);

    QString decoded;
    QString refusal;
    // Called with a fixed form; the calls in encodings leave that argument out and let the first
    // bytes and the declaration decide.
    QCOMPARE(vxXml::decode(bytes, decoded, &refusal, vxXml::TextDecoder::Form(form)), !text.isNull());
    QCOMPARE(decoded, text);
    QCOMPARE(refusal, why);
}

namespace {

// What a scan tells, one line an event: "@<at>" markup begins, "!" or "![" a
// document type without or with a subset (then " broken", " entities",
// " defaults" as it is found), "<name", "</name" or "<name/", each with
// " =<n>" attributes.
struct tMarkupLog
{
    // A pointer, since the tag events carry positions and the names have to be cut out of the text
    // they refer to. markupInPieces points it at the longer text before the second scan.
    const QString *text;
    QStringList events;

    void markup(qsizetype at) { events << QStringLiteral("@%1").arg(at); }
    bool declaration(const vxXml::MarkupScanner::Declaration &declaration)
    {
        events << (declaration.subset ? QStringLiteral("![") : QStringLiteral("!"))
                + QStringLiteral(" =%1").arg(declaration.attributes)
                + (declaration.wellFormed ? QString() : QStringLiteral(" broken"))
                + (declaration.markupEntities ? QStringLiteral(" entities") : QString())
                + (declaration.attributeDefaults ? QStringLiteral(" defaults") : QString());
        return true;
    }
    // The name is cut from nameStart up to but not including nameEnd. Returning true, like the
    // handler above, lets the scan go on to the end of the text.
    bool tag(const vxXml::MarkupScanner::Tag &tag)
    {
        events << (tag.closing ? QStringLiteral("</") : QStringLiteral("<"))
                + text->mid(tag.nameStart, tag.nameEnd - tag.nameStart)
                + (tag.empty ? QStringLiteral("/") : QString()) + QStringLiteral(" =%1").arg(tag.attributes);
        return true;
    }
};

} // namespace

// The one pre-scan of the binding's checks and the old-project reader's
// stream: the same events whole and cut into two pieces anywhere.
void Tst_vxxmlbinding::markupInPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("events");

    // The first tag is 17 characters long, and the sign inside "1>2" does not end it, so the next
    // markup begins at 17. Attributes are counted by tag; the end tag has none.
    QTest::newRow("tags and quoted attributes")
        << "<a x=\"1>2\" y='3'><b/></a>" << QStringList { "@0", "<a =2", "@17", "<b/ =0", "@21", "</a =0" };
    // The comment is reported as markup beginning at 3 but gives no tag event for the b inside it;
    // the next markup is the end tag at 15.
    QTest::newRow("comment holding tags")
        << "<a><!-- <b> --></a>" << QStringList { "@0", "<a =0", "@3", "@15", "</a =0" };
    QTest::newRow("CDATA holding tags")
        << "<a><![CDATA[<b>]]></a>" << QStringList { "@0", "<a =0", "@3", "@18", "</a =0" };
    QTest::newRow("instruction") << "<?xml version=\"1.0\"?><a/>" << QStringList { "@0", "@21", "<a/ =0" };
    QTest::newRow("document type with a subset")
        << "<!DOCTYPE a [<!ENTITY e \"]>\">]><a/>" << QStringList { "@0", "![ =0", "@31", "<a/ =0" };
    // The brackets stand in the system literal, so the event is "!" without a subset.
    QTest::newRow("document type without one")
        << "<!DOCTYPE a SYSTEM \"b[1]\"><a/>" << QStringList { "@0", "! =0", "@26", "<a/ =0" };
    // Counts x= and y= but not the sign inside the quotes. This number is what the bound on
    // attributes is checked against in a document type.
    QTest::newRow("signs in a document type")
        << "<!DOCTYPE a x=1 y='=' [ ]><a/>" << QStringList { "@0", "![ =2", "@26", "<a/ =0" };
    QTest::newRow("external identifiers")
        << "<!DOCTYPE a PUBLIC \"it's\"\t'[>\"]' [ ]><!DOCTYPE b SYSTEM 'x'><a/>"
        << QStringList { "@0", "![ =0", "@37", "! =0", "@60", "<a/ =0" };
    // The apostrophe opens no literal here, as no keyword asks for one. The declaration is marked
    // broken and ends at the next closing sign, so the element behind it is still seen at 17.
    QTest::newRow("quote out of place in a document type")
        << "<!DOCTYPE a it's><a/>" << QStringList { "@0", "! =0 broken", "@17", "<a/ =0" };
    QTest::newRow("literal without a keyword")
        << "<!DOCTYPE a SYSTEM 'x' 'y'><a/>" << QStringList { "@0", "! =0 broken", "@27", "<a/ =0" };
    // The subset as XML has it: what stands in its comments, instructions
    // and literals ends nothing.
    QTest::newRow("quote in a subset comment")
        << "<!DOCTYPE a [<!-- it's -->]><a><b/></a>"
        << QStringList { "@0", "![ =0", "@28", "<a =0", "@31", "<b/ =0", "@35", "</a =0" };
    QTest::newRow("quote in a subset instruction")
        << "<!DOCTYPE a [<?x it's ?>]><a/>" << QStringList { "@0", "![ =0", "@26", "<a/ =0" };
    QTest::newRow("bracket in a subset comment")
        << "<!DOCTYPE a [<!-- [ -->]><a/>" << QStringList { "@0", "![ =0", "@25", "<a/ =0" };
    QTest::newRow("declarations and references")
        << "<!DOCTYPE a [ %p;\n<!ELEMENT a (#PCDATA)>\t<!ATTLIST a x CDATA #IMPLIED><!NOTATION n SYSTEM 'u>'>"
           "<!ENTITY % q \"it's ]>\">] ><a/>"
        << QStringList { "@0", "![ =0", "@121", "<a/ =0" };
    QTest::newRow("entity of markup") << "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a/>"
                                      << QStringList { "@0", "![ =0 entities", "@33", "<a/ =0" };
    QTest::newRow("entity of a reference to <") << "<!DOCTYPE a [<!ENTITY e '&#x3c;b/>'>]><a/>"
                                                << QStringList { "@0", "![ =0 entities", "@38", "<a/ =0" };
    // None of these refers to the less-than sign: 38 is the ampersand, the reference to 3c lacks
    // its semicolon, and 600, 13C and 6 are other numbers. A check that looked only for the digits
    // 60 or 3c would refuse a harmless entity.
    QTest::newRow("entity of references to other characters")
        << "<!DOCTYPE a [<!ENTITY e '&#38;#60;&#x3c&#600;&#x13C;&#6;0;'>]><a/>"
        << QStringList { "@0", "![ =0", "@62", "<a/ =0" };
    QTest::newRow("attribute default") << "<!DOCTYPE a [<!ATTLIST a x CDATA \"v\">]><a/>"
                                       << QStringList { "@0", "![ =0 defaults", "@39", "<a/ =0" };
    // What XML does not allow there ends the document type where it stands.
    QTest::newRow("CDATA section in a subset")
        << "<!DOCTYPE a [<![CDATA[ ' ]]>]><a/>"
        << QStringList { "@0", "![ =0 broken", "@13", "@30", "<a/ =0" };
    // Once the subset is broken at the text, the quotes lose their meaning and the type ends at
    // its closing sign, at 20.
    QTest::newRow("text in a subset")
        << "<!DOCTYPE a [ 'x' ]><a/>" << QStringList { "@0", "![ =0 broken", "@20", "<a/ =0" };
    // The scan leaves the document type at the less-than sign at 24 and reads on from there as
    // content, so the tag inside is reported and would count for the bounds.
    QTest::newRow("tag inside a declaration")
        << "<!DOCTYPE a [<!ENTITY e <b>]><a/>"
        << QStringList { "@0", "![ =0 broken", "@24", "<b =0", "@29", "<a/ =0" };
    QTest::newRow("parameter entity reference inside a declaration")
        << "<!DOCTYPE a [<!ENTITY e %p;>]><a/>" << QStringList { "@0", "![ =0 broken", "@30", "<a/ =0" };
    QTest::newRow("text past the subset")
        << "<!DOCTYPE a [] 'x'><a/>" << QStringList { "@0", "![ =0 broken", "@19", "<a/ =0" };
    QTest::newRow("other declaration")
        << "<!ELEMENT a 'x'><a/>" << QStringList { "@0", "! =0 broken", "@16", "<a/ =0" };
    // An unfinished document type is not called broken, since nothing in it is wrong so far. The
    // tag behind the open comment belongs to that comment and gives no event.
    QTest::newRow("ends inside a subset comment")
        << "<!DOCTYPE a [<!-- ]> <a>" << QStringList { "@0", "![ =0" };
    QTest::newRow("ends inside a subset keyword") << "<!DOCTYPE a [<!ENTI" << QStringList { "@0", "![ =0" };
    QTest::newRow("colon names") << "<std::map first=\"k\"></std::map>"
                                 << QStringList { "@0", "<std::map =1", "@20", "</std::map =0" };
    // At the end of the text an open tag is still reported, with the attributes seen so far, so an
    // unfinished element counts as well.
    QTest::newRow("ends inside a tag") << "<a><b x=\"1" << QStringList { "@0", "<a =0", "@3", "<b =1" };
    QTest::newRow("ends inside a name") << "<a><bc" << QStringList { "@0", "<a =0", "@3", "<bc =0" };
    QTest::newRow("ends inside a document type") << "<!DOCTYPE a [" << QStringList { "@0", "![ =0" };
    QTest::newRow("ends inside a comment") << "<a><!-- x" << QStringList { "@0", "<a =0", "@3" };
    // A single less-than sign at the end gives a tag with an empty name.
    QTest::newRow("ends at a lone <") << "<a>x<" << QStringList { "@0", "<a =0", "@4", "< =0" };
}

void Tst_vxxmlbinding::markupInPieces()
{
    QFETCH(QString, text);
    QFETCH(QStringList, events);
    tMarkupLog whole { &text, {} };
    // The second argument says that the text is complete. Only then are unfinished tags reported.
    QVERIFY(vxXml::MarkupScanner().scan(text, true, whole));
    QCOMPARE(whole.events, events);
    // Goes through each position from 0 to the full length, both included, so one of the pieces
    // may be empty. A new scanner is used per cut, as it keeps its state from one call to the
    // next.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const QString first = text.left(cut);
        tMarkupLog pieces { &first, {} };
        vxXml::MarkupScanner scanner;
        QVERIFY(scanner.scan(first, false, pieces));
        // The second call gets the whole text and not only the rest: the scanner remembers how far
        // it came, and its positions count from the start of the text. The log must therefore read
        // names from the whole text too, as one may begin in the first piece and end in the
        // second.
        pieces.text = &text;
        QVERIFY(scanner.scan(text, true, pieces));
        QVERIFY2(pieces.events == events,
            qPrintable(QStringLiteral("cut at %1: ").arg(cut) + pieces.events.join(' ')));
    }
}

// Makes a main function without an application object, which these tests do not need. Because the
// test class with its Q_OBJECT is defined in a source file, the output of moc has to be included
// after it.
QTEST_APPLESS_MAIN(Tst_vxxmlbinding)
#include "tst_vxxmlbinding.moc"
