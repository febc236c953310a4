/*
 * Checks how the report definition classes are written to XML and read back, first with one set of
 * checks applied to each class in a table, then with single tests for the reading rules and the
 * calculations. checkClass() does the common part: it writes an object, compares the element names
 * with the table and reads the result into a fresh object. The rules that recur are that plain
 * fields are replaced by a read, nested objects without an element are kept and containers are
 * added to, so stored texts are read after clear(). Debug lines are captured for each test and
 * data row, and reading a sound document must not produce one.
 */
#include <QtTest>

#include <functional>

#include <QDomDocument>

#include "crcustomreport.h"
#include "crfill.h"

// The report definition classes: every class writes the names and order it
// is stored under and reads back equal; the reading rules on real classes;
// the layout helpers of the column document, layout and legend.

namespace {

// Emptied by init() before each test and data row, so a check on it covers the reads made since
// then.
QStringList debugLines;

// Keeps debug messages, through which parse errors are reported, and drops the other types while
// it is installed.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// Parsed as the documents are (item tags such as "std::map" included).
QDomElement rootOf(QDomDocument &document, const QString &xml)
{
    // The element returned is a handle into the document's tree. The caller owns the document and
    // has to keep it alive for as long as the element is used.
    vxXml::parse(document, xml, "test");
    return document.documentElement();
}

// "@name" for every attribute (sorted: their order is not significant), then
// the child element names in order, a run of item elements as "vector*".
QString writtenNames(const QDomElement &element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << QLatin1Char('@') + map.item(i).nodeName();
    attributes.sort();
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const bool item
            = tag == QLatin1String("vector") || tag == QLatin1String("set") || tag == QLatin1String("map");
        const QString name = item ? tag + QLatin1Char('*') : tag;
        // Merges neighbours only. Items on both sides of another element would give "vector*
        // _Prepend vector*", so an item written in the wrong place still shows.
        if (!(item && !children.isEmpty() && children.last() == name))
            children << name;
    }
    return (attributes + children).join(QLatin1Char(' '));
}

// Brings a handwritten list into the form writtenNames() returns: "@_Use @_First _Name" becomes
// "@_First @_Use _Name". The order of the children is left alone, because it is part of what is
// tested.
QString sortedAttributes(const QString &expected)
{
    QStringList attributes;
    QStringList children;
    for (const QString &word : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        (word.startsWith(QLatin1Char('@')) ? attributes : children) << word;
    attributes.sort();
    return (attributes + children).join(QLatin1Char(' '));
}

// Goes through real text, so escaping and parsing are covered too. The null parent makes the
// element the root of the empty document; the result is read into a new object, which leaves
// nothing behind that could hide a lost field.
template <class T> T readBack(const T &object)
{
    QDomDocument written;
    object.toXml(written, QDomElement());
    QDomDocument parsed;
    T read;
    read.fromXml(rootOf(parsed, written.toString()));
    return read;
}

// The whole family of one class, on a default, a filled, an emptied and a
// one-field object.
template <class T> void checkClass(const QString &expected)
{
    // Default means that nothing is set, and it has to survive being stored: the written form of a
    // default object must not set any field when it is read.
    const T fresh;
    QVERIFY(fresh.isDefault());
    QVERIFY(readBack(fresh).isDefault());

    const T full = crFill::filled<T>();
    QVERIFY(!full.isDefault());

    QDomDocument dom;
    full.toXml(dom, QDomElement());
    // Both the tag and the names are compared with the table, not with what the class itself would
    // read. A name changed in writer and reader alike would still pass a round trip, yet stored
    // documents could no longer be read.
    QCOMPARE(dom.documentElement().tagName(), QLatin1String(T::xmlTag));
    QCOMPARE(writtenNames(dom.documentElement()), sortedAttributes(expected));

    QCOMPARE(readBack(full), full);
    T fromDom; // straight from the DOM, no text in between
    fromDom.fromXml(dom.documentElement());
    QCOMPARE(fromDom, full);

    T copy(full);
    QCOMPARE(copy, full);
    T assigned;
    assigned = full;
    QCOMPARE(assigned, full);
    // Self-assignment has to leave the object equal. An operator that cleared its own data before
    // copying would lose it here.
    assigned = static_cast<const T &>(assigned);
    QCOMPARE(assigned, full);
    assigned.clear();
    QVERIFY(assigned.isDefault());
    QCOMPARE(full, copy); // the copy was deep

    // Empty texts are not null: not default, yet they are stored as nothing.
    T emptied;
    // The checks inside run for classes where emptyTexts() reports true. Equality is not asked
    // for, since an empty text turns into null on the way through the file.
    if (crFill::emptyTexts(emptied)) {
        QVERIFY(!emptied.isDefault());
        QVERIFY(readBack(emptied).isDefault());
    }

    // Sets one field at a time. In a filled object the other fields would hide one that
    // isDefault() forgets; alone, such a field makes the object look default, and one forgotten by
    // writing or reading makes the comparison fail. The index in the message tells which field it
    // was.
    for (int i = 0; i < crFill::fieldCount<T>(); ++i) {
        const T one = crFill::withOneField<T>(i);
        QVERIFY2(!one.isDefault(), qPrintable(QStringLiteral("field %1").arg(i)));
        QCOMPARE(readBack(one), one);
    }
}

// One row of the class table. The template checkClass() is kept as a std::function, so that
// classes of different types fit into one list.
struct ClassCase
{
    const char *name;
    std::function<void(const QString &)> check;
    // From the stored form: attributes marked "@" (any order), then the
    // children in writing order; a run of container items as "vector*".
    const char *expected;
};

// Built at the first call and unchanged afterwards, so an index taken in everyClass_data() means
// the same class in everyClass(). A new definition class is covered once it has a row here; the
// list of names is typed by hand so that it stays independent of the code.
const QList<ClassCase> &classCases()
{
    static const QList<ClassCase> cases {
        { "crCustomReport", checkClass<crCustomReport>,
            "@_TaskID @_ModuleID @_LastTime @_LastRecordCount @_StandardReportID @_GroupID "
            "@_LastMaxRecordCount "
            "_FileName crReportSettings crReportFilters crPositionSummary" },
        { "crReportSettings", checkClass<crReportSettings>,
            "@_Troubleshooting @_LimitResults _Title _Footer _Header _SubTitle _Name _Font crNotes crLegend "
            "crLayout crExporting crEmail" },
        { "crReportFilters", checkClass<crReportFilters>,
            "crRankings crDomains crKeywords crEngines crResultSet" },
        { "crRankings", checkClass<crRankings>, "crByList crByCompare" },
        { "crByList", checkClass<crByList>, "@_Use @_RankingsToUse crDateRange crField crSelected" },
        { "crByCompare", checkClass<crByCompare>, "@_Second @_Use @_First @_Preset" },
        { "crDateRange", checkClass<crDateRange>, "@_Preset _DateFrom _DateTo" },
        { "crSelected", checkClass<crSelected>, "set*" },
        { "crDomains", checkClass<crDomains>, "@_NotIn @_CategorySort crCategories" },
        { "crKeywords", checkClass<crKeywords>, "@_NotIn @_CategorySort @_UseSelection crCategories" },
        { "crEngines", checkClass<crEngines>, "@_NotIn @_CategorySort @_UseSelection crCategories" },
        { "crResultSet", checkClass<crResultSet>, "crCategories" },
        { "crCategories", checkClass<crCategories>, "set*" },
        { "crLayout", checkClass<crLayout>, "@_Orientation @_Units crMargins" },
        { "crMargins", checkClass<crMargins>, "@_Top @_Left @_Right @_Bottom" },
        { "crLegend", checkClass<crLegend>, "vector*" },
        { "crLegendItem", checkClass<crLegendItem>, "_Prompt _Content" },
        { "crNotes", checkClass<crNotes>, "@_Position _Text" },
        { "crExporting", checkClass<crExporting>, "crCsv crXml crSql" },
        { "crCsv", checkClass<crCsv>, "@_ShowHeader _RowSep _Sep" },
        { "crXml", checkClass<crXml>, "@_UseHeaders" },
        { "crSql", checkClass<crSql>, "@_ExtendedInsert @_DropTable @_CreateTable" },
        { "crEmail", checkClass<crEmail>,
            "_SentTo _SentFrom _Filename _Subject _MessageBody _BlindCarbonCopy _CarbonCopy" },
        { "crPositionSummary", checkClass<crPositionSummary>,
            "@_ShowAllZeroRows @_NextAlias @_ChartStyle @_Type @_Style @_ChartType @_ChartSubType "
            "crColumns" },
        { "crColumns", checkClass<crColumns>, "@_EmphasizeImported vector*" },
        { "crColumn", checkClass<crColumn>,
            "@_Align @_Width @_VerticalAlign @_Format @_Hidden @_HeaderAlign @_Standard @_Sort _Name crField "
            "crEmphasize crEmphasize2 crAggregate crCaseFunction" },
        { "crField", checkClass<crField>, "_FieldAlias _Type _Table _Name _TableAlias crFilter" },
        { "crFilter", checkClass<crFilter>, "vector*" },
        { "crCondition", checkClass<crCondition>,
            "@_Ored @_Type @_Not _BetweenY _LessThan _Like _EqualTo _InSet _GreaterThan _BetweenX" },
        { "crAggregate", checkClass<crAggregate>, "@_DecimalPlaces @_RoundValue _FunctionName crFilter" },
        { "crCaseFunction", checkClass<crCaseFunction>, "_ElseValue crWhenThens crFilter" },
        { "crWhenThens", checkClass<crWhenThens>, "vector*" },
        { "crWhenThen", checkClass<crWhenThen>, "_ThenValue _WhenValue" },
        { "crEmphasize", checkClass<crEmphasize>,
            "@_ShowFileName @_ShowHost @_ShowFragment @_ShowQuery @_ShowPath map* _Prepend _Append" },
        { "crEmphasis", checkClass<crEmphasis>, "_ReplaceWith _Prepend _Append _RowColor _Value" },
        { "crEmphasize2", checkClass<crEmphasize2>,
            "@_ShowFileName @_ShowHost @_ShowFragment @_ShowQuery @_ShowPath vector* _Prepend _Append" },
        { "crEmphasis2", checkClass<crEmphasis2>,
            "@_StopProcessing _ReplaceWith _Prepend _Append _RowColor _Value" },
    };
    return cases;
}

using TextCheck = std::function<bool(const QString &)>;

} // namespace

// The slots run in the order they are declared. None of them needs what another one left behind;
// what they share is debugLines.
class Tst_crModel : public QObject
{
    Q_OBJECT

private slots:
    // Clears before installing the handler, so lines from an earlier test cannot be counted. It
    // does not cover the _data functions, which run before it.
    void init()
    {
        debugLines.clear();
        qInstallMessageHandler(captureMessages);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void everyClass_data();
    void everyClass();
    void documents_data();
    void documents();
    void parseErrors_data();
    void parseErrors();

    void floats_data();
    void floats();
    void integers_data();
    void integers();
    void textRules();
    void nestedAndContainerRules();
    void itemTags_data();
    void itemTags();
    void mapItems();
    void whenThenOrder();
    void nullParent();

    void positionSummaryDefaults();
    void duplicateColumn();
    void columnRoles_data();
    void columnRoles();
    void minimumColumns_data();
    void minimumColumns();
    void readingReplacesOnlyAfterClear();

    void reportSettingsText();
    void filterSets();
    void layoutAndLegend();
    void marginPixels_data();
    void marginPixels();
};

// A row carries just the index, and everyClass() looks up the check and the names again. The class
// name becomes the row's name, so a single class can be run by itself.
void Tst_crModel::everyClass_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < classCases().size(); ++i)
        QTest::newRow(classCases().at(i).name) << i;
}

void Tst_crModel::everyClass()
{
    QFETCH(int, index);
    const ClassCase &c = classCases().at(index);
    // A check that fails in checkClass() returns from that function and not from this one. The
    // failure is recorded either way, and the debug lines are still looked at.
    c.check(QLatin1String(c.expected));
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
}

void Tst_crModel::documents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<TextCheck>("readsEqual");

    // Called with a default object just to pass on its type, so one lambda fills the rows for the
    // different classes. The parameter is taken by value, which makes decltype the plain class.
    auto row = [](auto document) {
        using T = decltype(document);
        const T full = crFill::filled<T>(7);
        // Holds its own copy of the filled object, because the test calls it long after the local
        // one is gone. It is true when the text could be read and gives back every value.
        const TextCheck readsEqual = [full](const QString &text) {
            T read;
            return read.fromString(text) && read == full;
        };
        QTest::newRow(T::xmlTag) << QString::fromLatin1(T::xmlTag) << full.toString() << T().toString()
                                 << readsEqual;
    };
    // These four are stored as documents of their own; the other classes occur inside them.
    row(crReportSettings());
    row(crReportFilters());
    row(crPositionSummary());
    row(crCustomReport());
}

// The three column texts and the file text: whole documents with a document
// type named after the class and no XML declaration, one blank per level.
void Tst_crModel::documents()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, defaultText);
    QFETCH(TextCheck, readsEqual);

    // The default text goes through the same checks, as even an object with nothing set has to
    // give a whole document.
    for (const QString &t : { text, defaultText }) {
        QVERIFY(t.startsWith(QStringLiteral("<!DOCTYPE %1>\n<%1").arg(name)));
        QVERIFY(!t.contains(QLatin1String("<?xml")));
    }
    // A line break, one blank and a tag: the first level below the root is indented by a single
    // blank.
    QVERIFY(text.contains(QLatin1String("\n <")));
    QVERIFY(readsEqual(text));
    // The default text must not read as the filled object. This shows that the comparison can fail
    // and that the filled object differs from a default one.
    QVERIFY(!readsEqual(defaultText));
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
}

void Tst_crModel::parseErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TextCheck>("fromString");

    // Each reads into a filled object and tells whether it is unchanged.
    auto row = [](auto document) {
        using T = decltype(document);
        // True when the read failed and changed nothing. A reader that cleared the object before
        // parsing would make it false, which matters to callers who keep their current settings
        // after a bad text.
        const TextCheck fromString = [](const QString &text) {
            const T full = crFill::filled<T>();
            T object = full;
            return !object.fromString(text) && object == full;
        };
        QTest::newRow(T::xmlTag) << QString::fromLatin1(T::xmlTag) << fromString;
    };
    row(crReportSettings());
    row(crReportFilters());
    row(crPositionSummary());
    row(crCustomReport());
}

void Tst_crModel::parseErrors()
{
    // Covers the two kinds of failure: another document, which is passed over in silence, and
    // broken XML, which is reported. In both the filled object has to stay as it was.
    QFETCH(QString, name);
    QFETCH(TextCheck, fromString);

    // Well formed, another root element: nothing read, nothing said.
    QVERIFY(fromString(QStringLiteral("<crColumns _EmphasizeImported=\"1\"/>")));
    QVERIFY(debugLines.isEmpty());

    // Ends inside the root start tag: the parser's message, line and column.
    const QString cut = QStringLiteral("<!DOCTYPE %1>\n<%1 _Type=\"1").arg(name);
    QVERIFY(fromString(cut));
    // The column is the length of the second line: one for "<", the name, and nine for the blank,
    // _Type, the equals sign, the quote and the digit. For crReportSettings with 16 letters that
    // is 1 + 16 + 9 = 26.
    QCOMPARE(debugLines,
        QStringList { QStringLiteral("Premature end of document. in %1 at line=2 and column=%2")
                          .arg(name)
                          .arg(name.size() + 10) });
}

// Floats are stored with six significant digits, so the value read can differ from the one
// written. The third column holds what remains.
void Tst_crModel::floats_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<float>("read");

    QTest::newRow("2.5") << 2.5f << "2.5" << 2.5f;
    QTest::newRow("0.75") << 0.75f << "0.75" << 0.75f;
    QTest::newRow("0.0000001") << 0.0000001f << "1e-07" << 1e-07f;
    // The seventh digit is lost by rounding: 0.1234567 is stored as 0.123457. A second trip
    // changes nothing more.
    QTest::newRow("0.1234567") << 0.1234567f << "0.123457" << 0.123457f;
    QTest::newRow("half an inch") << 0.5f << "0.5" << 0.5f;
    QTest::newRow("negative") << -1.25f << "-1.25" << -1.25f;
    // From seven digits before the point on, the exponent form is used; 1.23457e+06 reads back as
    // 1234570, three more than was set.
    QTest::newRow("large") << 1234567.0f << "1.23457e+06" << 1234570.0f;
}

void Tst_crModel::floats()
{
    QFETCH(float, value);
    QFETCH(QString, written);
    QFETCH(float, read);

    // The same value goes into all four margins, so one expected text serves for each attribute
    // and a margin left out of the writing is found.
    crMargins margins;
    margins._Top = margins._Left = margins._Right = margins._Bottom = value;
    QDomDocument dom;
    margins.toXml(dom, QDomElement());
    for (const char *name : { "_Top", "_Left", "_Right", "_Bottom" })
        QCOMPARE(dom.documentElement().attribute(QLatin1String(name)), written);
    const crMargins back = readBack(margins);
    // QCOMPARE allows floats a small relative difference, so it would also pass the unrounded
    // value. The exact check is the one on the written text above.
    QCOMPARE(back._Left, read);
    QCOMPARE(back._Bottom, read);
}

// The whole attribute has to be a decimal number that fits an int. "1.5" is not cut to 1, and
// 4294967296, which is 2 to the power of 32, is out of range; both read as 0.
void Tst_crModel::integers_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("width");

    QTest::newRow("120") << "_Width=\"120\"" << 120;
    QTest::newRow("-3") << "_Width=\"-3\"" << -3;
    QTest::newRow("letters") << "_Width=\"wide\"" << 0;
    QTest::newRow("empty") << "_Width=\"\"" << 0;
    QTest::newRow("missing") << "" << 0;
    QTest::newRow("decimal") << "_Width=\"1.5\"" << 0;
    QTest::newRow("above 32 bits") << "_Width=\"4294967296\"" << 0;
}

void Tst_crModel::integers()
{
    QFETCH(QString, attribute);
    QFETCH(int, width);

    QDomDocument dom;
    crColumn column;
    // Starts from a value no row expects. This shows that an absent or unreadable number sets the
    // field to 0 and does not leave the old one standing.
    column._Width = 77;
    column.fromXml(rootOf(dom, QStringLiteral("<crColumn %1/>").arg(attribute)));
    QCOMPARE(column._Width, width);

    // Written as the decimal number.
    if (width != 0) {
        QDomDocument written;
        column.toXml(written, QDomElement());
        // The sign is kept, so -3 is written as "-3".
        QCOMPARE(written.documentElement().attribute(QStringLiteral("_Width")), QString::number(width));
    }
}

// Follows the text field _Name through the cases where an element is repeated, empty or absent.
void Tst_crModel::textRules()
{
    QDomDocument dom;
    crColumn column;
    // The first element of the name with a text wins; an empty one is passed over.
    column.fromXml(
        rootOf(dom, QStringLiteral("<crColumn><_Name/><_Name>Rank</_Name><_Name>Other</_Name></crColumn>")));
    QCOMPARE(column._Name, QStringLiteral("Rank"));

    // A missing text element resets the field to null.
    column.fromXml(rootOf(dom, QStringLiteral("<crColumn/>")));
    // The earlier "Rank" is gone: unlike nested objects, a text field does not keep its value when
    // its element is absent.
    QVERIFY(column._Name.isNull());

    // An empty, non-null text is not default; it is stored as an element
    // without content and comes back null.
    column._Name = QString(QLatin1String(""));
    QVERIFY(!column.isDefault());
    QDomDocument written;
    column.toXml(written, QDomElement());
    // The element is there even though it has no content, so the written form always names the
    // field.
    QVERIFY(!written.documentElement().firstChildElement(QStringLiteral("_Name")).isNull());
    const crColumn back = readBack(column);
    QVERIFY(back._Name.isNull());
    // In memory an empty text and a null one differ, in the file they do not. Comparing an object
    // with its stored copy therefore fails if an empty text was set.
    QVERIFY(back.isDefault());
}

void Tst_crModel::nestedAndContainerRules()
{
    QDomDocument dom;
    // A missing nested element leaves the nested object as it was.
    crColumn column;
    // Filled beforehand to see what a read leaves in place: the document that follows has no
    // crField.
    column.crField._Name = QStringLiteral("item_rank");
    column.crField.crFilter.push_back(crCondition());
    column.fromXml(rootOf(dom, QStringLiteral("<crColumn _Width=\"5\"><_Name>Rank</_Name></crColumn>")));
    QCOMPARE(column.crField._Name, QStringLiteral("item_rank"));
    QCOMPARE(column.crField.crFilter.size(), size_t(1));
    // The plain fields of the same element were replaced in the same read. An object that held
    // something before thus ends up as a mixture unless clear() is called first.
    QCOMPARE(column._Width, 5);

    // Containers only add: the same element read twice doubles the entries.
    const QString filterXml = QStringLiteral(
        "<crFilter><vector><crCondition _Type=\"3\"><_InSet>a,b,c</_InSet></crCondition></vector>"
        "<vector><crCondition _Ored=\"1\"><_EqualTo>x</_EqualTo></crCondition></vector></crFilter>");
    const QDomElement filterElement = rootOf(dom, filterXml);
    crFilter filter;
    filter.fromXml(filterElement);
    filter.fromXml(filterElement);
    // Two items read twice make 2 + 2 = 4, as fromXml() does not empty the container.
    QCOMPARE(filter.size(), size_t(4));
    filter.clear();
    filter.fromXml(filterElement);
    QCOMPARE(filter.size(), size_t(2));
    QCOMPARE(filter[0]._Type, 3);
    QCOMPARE(filter[0]._InSet, QStringLiteral("a,b,c"));
    // A condition has a field for each kind of comparison; those without an element stay null.
    QVERIFY(filter[0]._EqualTo.isNull());
    QCOMPARE(filter[1]._Ored, 1);
    QCOMPARE(filter[1]._EqualTo, QStringLiteral("x"));

    // An item whose first child is another class's element, or that is
    // empty, still adds one default entry.
    crFilter odd;
    QDomDocument other;
    odd.fromXml(rootOf(other,
        QStringLiteral(
            "<crFilter><vector><crField><_Name>n</_Name></crField></vector><vector/></crFilter>")));
    // The number of entries follows the number of items, whatever they hold. An item that cannot
    // be used keeps its place as a default condition.
    QCOMPARE(odd.size(), size_t(2));
    QVERIFY(odd[0].isDefault());
    QVERIFY(odd[1].isDefault());

    // An element of another class is ignored whole.
    crColumn untouched = column;
    untouched.fromXml(rootOf(other, QStringLiteral("<crField><_Name>x</_Name></crField>")));
    QCOMPARE(untouched, column);
    // A null element, as a failed lookup in the DOM returns it, is ignored in the same way.
    untouched.fromXml(QDomElement());
    QCOMPARE(untouched, column);
}

// Which tag names a vector class takes for its items. A 0 means that the item is passed over,
// which is not an error.
void Tst_crModel::itemTags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("read");

    QTest::newRow("vector") << "vector" << 1;
    QTest::newRow("Vector") << "Vector" << 1;
    QTest::newRow("std::vector") << "std::vector" << 1;
    QTest::newRow("a fragment: tor") << "tor" << 1;
    QTest::newRow("list") << "list" << 0;
    // The item name of another container class is not accepted in a vector.
    QTest::newRow("map") << "map" << 0;
}

void Tst_crModel::itemTags()
{
    QFETCH(QString, tag);
    QFETCH(int, read);

    crPositionSummary summary;
    // Returns true for each tag in the table: the root is the right one, and an item that is not
    // recognised does not make the read fail.
    QVERIFY(summary.fromString(QStringLiteral("<crPositionSummary><crColumns><%1><crColumn><_Name>P</_Name>"
                                              "</crColumn></%1></crColumns></crPositionSummary>")
                                   .arg(tag)));
    QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join(u'\n')));
    QCOMPARE(int(summary.crColumns.size()), read);
    // front() of an empty container is undefined, so the column is looked at just when one is
    // expected.
    if (read)
        QCOMPARE(summary.crColumns.front()._Name, QStringLiteral("P"));
    // The prefix "std::" is taken off and the rest returned; a name without it, such as QMap,
    // comes back as it is.
    QCOMPARE(crColumns::containerTag(QStringLiteral("std::vector")), QStringLiteral("vector"));
    QCOMPARE(crEmphasize::containerTag(QStringLiteral("std::map")), QStringLiteral("map"));
    QCOMPARE(crEmphasize::containerTag(QStringLiteral("QMap")), QStringLiteral("QMap"));
}

// The items of a map carry their key in the attribute "first". The text below has duplicates, an
// absent key, an item without content and a field of the class itself behind the items.
void Tst_crModel::mapItems()
{
    QDomDocument dom;
    crEmphasize emphasize;
    emphasize.fromXml(rootOf(dom,
        QStringLiteral("<crEmphasize _ShowHost=\"1\">"
                       "<map><crEmphasis><_Value>no key</_Value></crEmphasis></map>"
                       "<map first=\"\"><crEmphasis><_Value>second empty key</_Value></crEmphasis></map>"
                       "<map first=\"up\"><crEmphasis><_Prepend>&lt;b></_Prepend></crEmphasis></map>"
                       "<std::map first=\"up\"><crEmphasis><_Prepend>later</_Prepend></crEmphasis></std::map>"
                       "<map first=\"Down\"/>"
                       "<_Prepend>pre</_Prepend></crEmphasize>")));
    // Five items make three entries. The absent key and the empty one are the same key, and "up"
    // occurs twice, once as std::map. In both cases the first item wins.
    QCOMPARE(emphasize.size(), size_t(3));
    // Looking up a key with [] would add it if it were absent, so the size is checked before these
    // lines.
    QCOMPARE(emphasize[QString()]._Value, QStringLiteral("no key"));
    QCOMPARE(emphasize[QStringLiteral("up")]._Prepend, QStringLiteral("<b>"));
    QVERIFY(emphasize[QStringLiteral("Down")].isDefault());
    QCOMPARE(emphasize._ShowHost, 1);
    // This is the class's own _Prepend, from the element behind the items, and not the one of an
    // entry; the reader has to look among its direct children.
    QCOMPARE(emphasize._Prepend, QStringLiteral("pre"));

    // Written in key order, code unit by code unit: "D" before "u".
    QDomDocument written;
    emphasize.toXml(written, QDomElement());
    QStringList keys;
    // Asks for map elements by name because _Prepend and _Append are children of the same element
    // and have no key.
    for (QDomElement item = written.documentElement().firstChildElement(QStringLiteral("map"));
         !item.isNull(); item = item.nextSiblingElement(QStringLiteral("map")))
        keys << item.attribute(QStringLiteral("first"));
    QCOMPARE(keys, (QStringList { QString(), QStringLiteral("Down"), QStringLiteral("up") }));
}

// Fixes the written order, _ThenValue before _WhenValue, which is the reverse of how the pair is
// named. Stored texts have it that way, while reading goes by name.
void Tst_crModel::whenThenOrder()
{
    crWhenThen first;
    first._ThenValue = QStringLiteral("Top 10");
    crWhenThens pairs;
    pairs.push_back(first);
    pairs.push_back(crWhenThen());

    QDomDocument dom;
    pairs.toXml(dom, QDomElement());
    const QDomElement root = dom.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("crWhenThens"));
    // The second pair is default and still gets its item, so the number and the positions of the
    // pairs are kept.
    QCOMPARE(root.childNodes().count(), 2);
    const QDomElement item = root.firstChildElement();
    QCOMPARE(item.tagName(), QStringLiteral("vector"));
    const QDomElement pair = item.firstChildElement();
    QCOMPARE(pair.tagName(), QStringLiteral("crWhenThen"));
    QCOMPARE(pair.firstChildElement().tagName(), QStringLiteral("_ThenValue"));
    QCOMPARE(pair.firstChildElement().text(), QStringLiteral("Top 10"));
    QCOMPARE(pair.lastChildElement().tagName(), QStringLiteral("_WhenValue"));
    QCOMPARE(readBack(pairs), pairs);

    // Elements are found by name, in whatever order they stand.
    QDomDocument swapped;
    crWhenThen read;
    read.fromXml(rootOf(swapped,
        QStringLiteral(
            "<crWhenThen><_WhenValue>1</_WhenValue><_ThenValue>Top 10</_ThenValue></crWhenThen>")));
    QCOMPARE(read._WhenValue, QStringLiteral("1"));
    QCOMPARE(read._ThenValue, QStringLiteral("Top 10"));
}

// A null parent means the document itself. With an empty document the element becomes its root,
// which the other tests use; a document holds one root, so with one present the element is not
// attached.
void Tst_crModel::nullParent()
{
    QDomDocument dom;
    QDomElement holder = dom.createElement(QStringLiteral("holder"));
    dom.appendChild(holder);
    crColumn column;
    column._Name = QStringLiteral("Rank");
    column.toXml(dom, QDomElement()); // the document has a root: attached nowhere
    QCOMPARE(dom.documentElement().tagName(), QStringLiteral("holder"));
    QVERIFY(!holder.hasChildNodes());
    // Given a real parent, the same call appends the element there. That is how nested objects get
    // into their parent's element.
    column.toXml(dom, holder);
    QCOMPARE(holder.firstChildElement().tagName(), QStringLiteral("crColumn"));
}

void Tst_crModel::positionSummaryDefaults()
{
    const crPositionSummary fresh;
    QVERIFY(fresh.isDefault());
    // _Type is a plain int, hence the cast. A new summary is columnar and flat, the combination
    // columnRoles_data() writes as 0 and 0.
    QCOMPARE(fresh._Type, int(crPositionSummary::Columnar));
    QCOMPARE(fresh._Style, 0);
    QVERIFY(fresh.crColumns.empty());

    crPositionSummary cleared = crFill::filled<crPositionSummary>();
    cleared.clear();
    QVERIFY(cleared.isDefault());
    // Reading the text of a default summary succeeds and sets nothing, so true does not mean that
    // the object holds any columns.
    QVERIFY(cleared.fromString(fresh.toString()));
    QVERIFY(cleared.isDefault());

    // A new column and its nested objects are default, and its element
    // still holds them all.
    const crColumn column;
    QVERIFY(column.isDefault());
    QVERIFY(column.crField.isDefault() && column.crEmphasize.isDefault() && column.crEmphasize2.isDefault()
        && column.crAggregate.isDefault() && column.crCaseFunction.isDefault());
    QDomDocument dom;
    column.toXml(dom, QDomElement());
    // Default values are written out as well. A stored column names each of its fields, whether it
    // was set or not.
    QCOMPARE(writtenNames(dom.documentElement()),
        sortedAttributes(
            QStringLiteral("@_Align @_Width @_VerticalAlign @_Format @_Hidden @_HeaderAlign "
                           "@_Standard @_Sort _Name crField crEmphasize crEmphasize2 crAggregate "
                           "crCaseFunction")));
    QCOMPARE(writtenNames(dom.documentElement().firstChildElement(QStringLiteral("crField"))),
        QStringLiteral("_FieldAlias _Type _Table _Name _TableAlias crFilter"));

    // Own columns end at the first standard column.
    crPositionSummary summary;
    QCOMPARE(summary.ownColumnCount(), 0);
    crColumn standard;
    // Marks the column as one of the standard ones, where the count of own columns ends.
    standard._Standard = 1;
    standard._Hidden = 1;
    summary.crColumns.push_back(crColumn());
    summary.crColumns.push_back(crColumn());
    QCOMPARE(summary.ownColumnCount(), 2);
    summary.crColumns.push_back(standard);
    summary.crColumns.push_back(crColumn());
    // The order is own, own, standard, own. The result is 2 and not 3: the count stops at the
    // first standard column, so own columns have to be inserted before the standard ones to be
    // counted.
    QCOMPARE(summary.ownColumnCount(), 2);
}

// A copied column needs an alias of its own. duplicateColumn() forms it from the old alias and
// _NextAlias, and counts _NextAlias up for the next copy.
void Tst_crModel::duplicateColumn()
{
    crPositionSummary summary;
    summary._NextAlias = 7;
    crColumn keyword;
    keyword._Name = QStringLiteral("Keyword");
    keyword._Hidden = 1;
    keyword.crField._FieldAlias = QStringLiteral("rk_keyword1");
    keyword.crField._Name = QStringLiteral("keyword");

    const crColumn copy = summary.duplicateColumn(keyword);
    // The number is appended as text and not added: "rk_keyword1" and 7 give "rk_keyword17".
    QCOMPARE(copy.crField._FieldAlias, QStringLiteral("rk_keyword17"));
    QCOMPARE(summary._NextAlias, 8);
    // Apart from the alias the copy equals its source; _Hidden and the names are taken over.
    crColumn expected = keyword;
    expected.crField._FieldAlias = QStringLiteral("rk_keyword17");
    QCOMPARE(copy, expected);
    QCOMPARE(keyword.crField._FieldAlias, QStringLiteral("rk_keyword1"));

    crPositionSummary fromZero;
    // A new summary starts at 0, so two copies of the same column get the endings 0 and 1 and
    // differ from each other.
    QCOMPARE(fromZero.duplicateColumn(keyword).crField._FieldAlias, QStringLiteral("rk_keyword10"));
    QCOMPARE(fromZero.duplicateColumn(keyword).crField._FieldAlias, QStringLiteral("rk_keyword11"));
    QCOMPARE(fromZero._NextAlias, 2);
}

// The length of the role list is also the number of columns, so one row gives the role of each
// position in a report of that size.
void Tst_crModel::columnRoles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("chartStyle");
    QTest::addColumn<QStringList>("roles");

    // In a columnar report the style says how many leading columns are rows: none for 0, one for 1
    // and two for 2. The chart style, here 1, has no effect.
    QTest::newRow("columnar flat") << 0 << 0 << 1 << QStringList { "Column", "Column", "Column" };
    QTest::newRow("columnar grouped") << 0 << 1 << 0 << QStringList { "Row", "Column", "Column" };
    QTest::newRow("columnar subgrouped") << 0 << 2 << 0 << QStringList { "Row", "Row", "Column" };
    // Numbers outside the known range are treated as columnar and flat, so a stored value that is
    // not known still gives usable roles.
    QTest::newRow("unknown type and style") << 9 << 5 << 0 << QStringList { "Column", "Column" };
    // A cross-tab is filled from both ends. The last column is the data and the one before it the
    // cross-tab; the style takes its rows from the front, and what is left between them are
    // columns.
    QTest::newRow("cross-tab grouped, four")
        << 1 << 1 << 0 << QStringList { "Row", "Column", "Cross-tab", "Data" };
    QTest::newRow("cross-tab flat, three") << 1 << 0 << 0 << QStringList { "Column", "Cross-tab", "Data" };
    QTest::newRow("cross-tab grouped, three") << 1 << 1 << 0 << QStringList { "Row", "Cross-tab", "Data" };
    QTest::newRow("cross-tab subgrouped, five")
        << 1 << 2 << 0 << QStringList { "Row", "Row", "Column", "Cross-tab", "Data" };
    // With chart style 1 the second column groups the series and the third is the series; further
    // columns are ignored. With chart style 0, as in the next row, each column after the first is
    // a series.
    QTest::newRow("chart grouped series, five")
        << 2 << 0 << 1 << QStringList { "X-Labels", "Y-Series Group", "Y-Series", "Ignored", "Ignored" };
    QTest::newRow("chart flat series ignores the style")
        << 2 << 2 << 0 << QStringList { "X-Labels", "Y-Series", "Y-Series" };
}

void Tst_crModel::columnRoles()
{
    QFETCH(int, type);
    QFETCH(int, style);
    QFETCH(int, chartStyle);
    QFETCH(QStringList, roles);

    crPositionSummary summary;
    summary._Type = type;
    summary._Style = style;
    summary._ChartStyle = chartStyle;
    QStringList got;
    // Positions start at 1, not 0. The total is passed along because the roles in a cross-tab
    // depend on the distance from the end.
    for (int p = 1; p <= roles.size(); ++p)
        got << QString::fromLatin1(crPositionSummary::roleText(summary.columnRole(p, int(roles.size()))));
    QCOMPARE(got, roles);
    // A number that is no role gives "Data" and not an empty text.
    QCOMPARE(QString::fromLatin1(crPositionSummary::roleText(42)), QStringLiteral("Data"));
}

// The list is indexed by style: flat, grouped, subgrouped. The figures fit the roles above: a
// subgrouped cross-tab needs two rows, the cross-tab and the data, which makes 4. A 0 stands for a
// combination that charts do not have.
void Tst_crModel::minimumColumns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("minimum");

    QTest::newRow("columnar") << 0 << QList<int> { 1, 1, 2 };
    QTest::newRow("cross-tab") << 1 << QList<int> { 3, 3, 4 };
    QTest::newRow("chart (no subgrouped)") << 2 << QList<int> { 2, 3, 0 };
}

void Tst_crModel::minimumColumns()
{
    QFETCH(int, type);
    QFETCH(QList<int>, minimum);
    for (int s = 0; s < 3; ++s)
        QCOMPARE(crPositionSummary::minimumColumns(type, s), minimum.at(s));
    // A style below the range is treated as flat, so the result is that of style 0.
    QCOMPARE(crPositionSummary::minimumColumns(type, -1), minimum.at(0));
}

void Tst_crModel::readingReplacesOnlyAfterClear()
{
    crPositionSummary stored = crFill::filled<crPositionSummary>(3);
    const QString text = stored.toString();

    // The way a stored text is read: clear, then read. Columns are replaced.
    crPositionSummary current = crFill::filled<crPositionSummary>(50);
    current.clear();
    QVERIFY(current.fromString(text));
    // Equality holds because clear() came first; nothing of the 50 series is left, neither fields
    // nor columns.
    QCOMPARE(current, stored);

    // Without the clear the columns are added to those held.
    crPositionSummary merged = crFill::filled<crPositionSummary>(50);
    QVERIFY(merged.fromString(text));
    // The four are the columns held before plus those in the text, so a stored definition read
    // over a current one would show both sets.
    QCOMPARE(merged.crColumns.size(), size_t(4));
}

void Tst_crModel::reportSettingsText()
{
    // Markup in a text is the element's text, escaped on the way out.
    crReportSettings header;
    header._Header = QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>");
    // The angle brackets are escaped while signs such as = and + stay as they are. Without the
    // escape the header's tags would become child elements and the text would be lost.
    QVERIFY(header.toString().contains(QLatin1String("<_Header>&lt;p&gt;&lt;font size=+3&gt;&lt;b&gt;")));
    crReportSettings withHeader;
    QVERIFY(withHeader.fromString(header.toString()));
    QCOMPARE(withHeader._Header, header._Header);

    crReportSettings settings = crFill::filled<crReportSettings>();
    settings._Font = QStringLiteral("Verdana,8,-1,5,50,0,0,0,0,0");
    settings.crEmail._SentFrom = QStringLiteral("[[contact]] <[[email]]>");

    // Without crEmail the e-mail settings of a cleared object stay default.
    QString text = settings.toString();
    const qsizetype from = text.indexOf(QLatin1String(" <crEmail>"));
    const qsizetype to = text.indexOf(QLatin1String("</crEmail>\n"));
    // indexOf() returns -1 when nothing is found. Checked before the removal, which would
    // otherwise cut out the wrong part and let the test go on with a damaged text.
    QVERIFY(from > 0 && to > from);
    // Cuts from the blank before the opening tag to the line break after the closing one.
    // "</crEmail>" has 10 characters and the line break makes 11, so the lines around it stay
    // whole.
    text.remove(from, to + 11 - from);
    crReportSettings read = settings;
    // Without this the copy would keep its e-mail settings, as an absent nested element leaves the
    // object as it was.
    read.clear();
    QVERIFY(read.fromString(text));
    QVERIFY(read.crEmail.isDefault());
    QCOMPARE(read._Font, settings._Font);
    QCOMPARE(read.crLegend, settings.crLegend);
    // Once the e-mail settings are put back the objects are equal, so the cut cost nothing but
    // crEmail.
    read.crEmail = settings.crEmail;
    QCOMPARE(read, settings);
}

void Tst_crModel::filterSets()
{
    crReportFilters filters;
    // A reference into the filters, so the values inserted below end up in the object that is
    // written.
    crSelected &selected = filters.crRankings.crByList.crSelected;
    // The set drops the second 4 and sorts the rest, so neither the order of ticking nor a repeat
    // reaches the file.
    for (int id : { 9, 4, 12, 4 }) // ticked in this order, one twice
        selected.insert(id);
    filters.crRankings.crByCompare._Second = 2;
    filters.crRankings.crByCompare._Preset = -1;
    filters.crResultSet.crCategories.insert(7);
    filters.crResultSet.crCategories.insert(0);

    const QString text = filters.toString();
    QDomDocument dom;
    const QDomElement root = rootOf(dom, text);
    QStringList values;
    const QDomElement set = root.firstChildElement(QStringLiteral("crRankings"))
                                .firstChildElement(QStringLiteral("crByList"))
                                .firstChildElement(QStringLiteral("crSelected"));
    // Each item is an empty element with its number in the attribute "value"; there is no nested
    // element as in the vector and map classes.
    for (QDomElement item = set.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        QCOMPARE(item.tagName(), QStringLiteral("set"));
        QVERIFY(!item.hasChildNodes());
        values << item.attribute(QStringLiteral("value"));
    }
    // The order is that of the numbers. Sorted as text, 12 would come before 4.
    QCOMPARE(values, (QStringList { "4", "9", "12" }));
    QCOMPARE(crSelected::containerTag(QStringLiteral("std::set")), QStringLiteral("set"));

    crReportFilters read;
    QVERIFY(read.fromString(text));
    QCOMPARE(read, filters);
    QCOMPARE(read.crRankings.crByCompare._Second, 2);
    // Negative numbers pass through unchanged, so -1 can be stored and is not taken for a failed
    // read.
    QCOMPARE(read.crRankings.crByCompare._Preset, -1);
    // The 0 inserted above is a member like any other and is not dropped as a default value.
    QCOMPARE(std::vector<int>(read.crResultSet.crCategories.begin(), read.crResultSet.crCategories.end()),
        (std::vector<int> { 0, 7 }));
}

void Tst_crModel::layoutAndLegend()
{
    crLegend legend;
    for (const char *prompt : { "Project:", "Run Date:", "Engine:" }) {
        crLegendItem item;
        item._Prompt = QLatin1String(prompt);
        item._Content = QStringLiteral("<b>[[project]]</b>");
        legend.push_back(item);
    }
    QDomDocument dom;
    legend.toXml(dom, QDomElement());
    crLegend back;
    back.fromXml(dom.documentElement());
    QCOMPARE(back, legend);
    // The items come back in the order they were added, which is the order of the legend's lines.
    QCOMPARE(back[2]._Prompt, QStringLiteral("Engine:"));

    // Reading into a legend of two lines adds the three.
    crLegend two;
    two.push_back(crLegendItem());
    two.push_back(crLegendItem());
    two.fromXml(dom.documentElement());
    // Two empty lines and three read ones make 5. The new ones go to the end, so "Engine:" is at
    // index 4.
    QCOMPARE(two.size(), size_t(5));
    QCOMPARE(two[4]._Prompt, QStringLiteral("Engine:"));

    crLayout layout;
    // An orientation that is not set counts as upright; the value 2 is the one tested to give
    // landscape.
    QVERIFY(!layout.landscape());
    layout._Orientation = 2;
    QVERIFY(layout.landscape());
}

// Units 0 means inches, so the margin is multiplied by the resolution. For the other values it is
// taken as centimetres and divided by 2.54 first: 1 cm at 600 gives 600 / 2.54 = 236.2, stored as
// 236.
void Tst_crModel::marginPixels_data()
{
    QTest::addColumn<float>("margin");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");

    QTest::newRow("1 inch at 600") << 1.0f << 0 << 600 << 600;
    QTest::newRow("1 cm at 600") << 1.0f << 1 << 600 << 236;
    QTest::newRow("any other unit is cm") << 1.0f << 5 << 600 << 236;
    QTest::newRow("0.5 inch at 96") << 0.5f << 0 << 96 << 48;
    // 0.337 x 100 is 33.7, and the fraction is cut off, so the result is 33 and not 34.
    QTest::newRow("truncated, not rounded") << 0.337f << 0 << 100 << 33;
}

void Tst_crModel::marginPixels()
{
    QFETCH(float, margin);
    QFETCH(int, units);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    crLayout layout;
    layout._Units = units;
    // The margin is passed in and not taken from crMargins; the layout contributes its units
    // alone, so one call per side converts all four.
    QCOMPARE(layout.marginPixels(margin, dpi), pixels);
}

// Gives this test its own main(), without an application object, so it is built as a separate
// program. The moc file has to follow the class declared above.
QTEST_APPLESS_MAIN(Tst_crModel)
#include "tst_crmodel.moc"
