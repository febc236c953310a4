// The outline the report tree takes from a stored custom report's texts,
// against the readers that build the report from them: what it tells
// (damage, layout type, identity) is what reading the whole texts gives.

#include <algorithm>
#include <memory>

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <QtTest>

#include "crcustomreport.h"
#include "vxcustomreportoutline.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportfileindex.h"

// Three of the tests call ofTexts() and hold its answer against the readers: outline() and
// settingsDamage() on tables of texts, settingsEdited() on generated ones. stored() covers the
// one-line form that fromStored() and toStored() exchange. QtTest pairs a slot with the table
// whose name adds _data, so the two have to be renamed together.
class tst_vxCustomReportOutline : public QObject
{
    Q_OBJECT

private slots:
    void outline_data();
    void outline();
    void settingsDamage_data();
    void settingsDamage();
    void settingsEdited();
    void stored_data();
    void stored();
};

namespace {

// Puts the given markup straight under the root, ahead of crNotes. The fields go in through the
// last arg() call, so a percent sign inside them is not taken for a placeholder.
QString settingsWith(const QString &fields)
{
    return QStringLiteral("<!DOCTYPE crReportSettings>\n<crReportSettings _LimitResults=\"5\">%1"
                          "<crNotes><_Notes>n</_Notes></crNotes></crReportSettings>")
        .arg(fields);
}

// Its _Type of 1 is the type that rows using these columns expect wherever the outline tells one.
const QString kColumns
    = QStringLiteral("<!DOCTYPE crPositionSummary>\n<crPositionSummary _Type=\"1\" _Style=\"3\">"
                     "<crColumns/></crPositionSummary>");

} // namespace

void tst_vxCustomReportOutline::outline_data()
{
    QTest::addColumn<QString>("rs");
    QTest::addColumn<QString>("rc");
    QTest::addColumn<QString>("damage"); // as it begins; empty: none
    QTest::addColumn<bool>("identityKnown");
    // -1 stands for a type the outline does not tell; outline() then skips the comparison with the
    // reader's _Type.
    QTest::addColumn<int>("type");

    const vxRankingReportFactory factory;
    std::unique_ptr<vxReportBuilder> stock(factory.create(1, 8));
    // A copy, so the name and subtitle set below go into the text of the settings but leave the
    // builder's own alone. The '<' and '&' in the subtitle have to come out of toString() escaped,
    // or the row would be damaged.
    crReportSettings named = stock->settings();
    named._Name = QStringLiteral("Mine");
    named._SubTitle = QStringLiteral("Sub < title & more");
    QTest::newRow("stock report's texts")
        << named.toString() << stock->reportColumnsXml() << QString() << true << 0;
    // The name resolves to "x & y", as &#121; is 'y', and the title to "a<b". An outline that took
    // the raw characters between the tags would tell another identity than the readers.
    QTest::newRow("references and a CDATA section")
        << settingsWith(QStringLiteral("<_Title><![CDATA[a<b]]></_Title><_Name>x &amp; &#121;</_Name>"))
        << kColumns << QString() << true << 1;
    // Which of the repeated names counts is not written in the row: outline() compares the
    // identity with the one computed from the parsed document, so both sides have to pick alike.
    QTest::newRow("blank and empty elements passed over")
        << settingsWith(QStringLiteral("<_Name> \n </_Name><_Name/><_Name>Second</_Name><_Title></_Title>"))
        << kColumns << QString() << true << 1;
    QTest::newRow("only the root's own elements")
        << settingsWith(QStringLiteral("<crLegend><_Name>inner</_Name></crLegend><_Name>outer</_Name>"))
        << kColumns << QString() << true << 1;
    QTest::newRow("a field holding markup")
        << settingsWith(QStringLiteral("<_Name>a<b>bold</b></_Name><_Name>plain</_Name>")) << kColumns
        << QString() << true << 1;
    // One start tag with blanks around '=', both kinds of quotes, a line break between attributes,
    // _Type after _Style and a self-closed root. The type 2 has to be found in spite of all that.
    QTest::newRow("layout attributes quoted either way")
        << settingsWith(QStringLiteral("<_Name>n</_Name>"))
        << QStringLiteral("<crPositionSummary _Style = '2'\n _Type='2' _ChartType=\"x\"/>") << QString()
        << true << 2;
    // &#50; is the digit 2, so the attribute has to be resolved before it is turned into a number.
    QTest::newRow("layout attribute with a reference")
        << settingsWith(QStringLiteral("<_Name>n</_Name>"))
        << QStringLiteral("<crPositionSummary _Type=\"&#50;\" _Style=\" 1\"></crPositionSummary>")
        << QString() << true << 2;
    // The columns are there, so their type 1 is told, but an identity needs both texts. An empty
    // text is no damage.
    QTest::newRow("no settings: the stock report's") << QString() << kColumns << QString() << false << 1;
    QTest::newRow("no columns: the stock report's")
        << settingsWith(QStringLiteral("<_Name>n</_Name>")) << QString() << QString() << false << -1;
    // The internal subset declares an entity that the name then uses. Such settings are refused
    // with a message of their own, and outline() requires the readers to refuse them too.
    QTest::newRow("declarations in the document type") << QStringLiteral(
        "<!DOCTYPE crReportSettings [<!ENTITY e \"x\">]><crReportSettings><_Name>&e;</_Name>"
        "</crReportSettings>") << kColumns << QStringLiteral("it holds declarations")
                                                       << false << -1;
    // 5000 characters of comment come before the root tag. The outline reports no damage here; it
    // leaves the type and the identity untold, which is an allowed answer and differs from a wrong
    // one.
    QTest::newRow("columns' root tag past the start read")
        << settingsWith(QStringLiteral("<_Name>n</_Name>"))
        << QStringLiteral("<!--%1--><crPositionSummary _Type=\"2\"/>").arg(QString(5000, QLatin1Char('c')))
        << QString() << false << -1;
    QTest::newRow("settings of another document")
        << QStringLiteral("<crReportFilters/>") << kColumns << QStringLiteral("its settings do not parse")
        << false << -1;
    QTest::newRow("settings that end inside a tag")
        << QStringLiteral("<crReportSettings") << kColumns << QStringLiteral("its settings do not parse")
        << false << -1;
    QTest::newRow("settings that are no markup")
        << QStringLiteral("no settings <at all") << QString() << QStringLiteral("its settings do not parse")
        << false << -1;
    QTest::newRow("settings' tags that do not nest")
        << settingsWith(QStringLiteral("<_Name>n</_Title>")) << kColumns
        << QStringLiteral("its settings do not parse") << false << -1;
    QTest::newRow("settings' elements left open")
        << QStringLiteral("<crReportSettings><_Name>n</_Name>") << kColumns
        << QStringLiteral("its settings do not parse") << false << -1;
    // The title alone is maxTextSize characters long, so the markup around it takes the whole text
    // past that number. The message goes on after the words given here, which is why damage is
    // compared by its beginning.
    QTest::newRow("settings past the text bound") << settingsWith(
        QStringLiteral("<_Title>%1</_Title>").arg(QString(crCustomReport::maxTextSize, QLatin1Char('t'))))
                                                  << kColumns << QStringLiteral("it holds more than") << false
                                                  << -1;
    // The words "its columns" matter beyond the message: outline() looks at them to decide which
    // of the two readers has to fail.
    QTest::newRow("columns of another document")
        << settingsWith(QStringLiteral("<_Name>n</_Name>")) << QStringLiteral("<crColumns/>")
        << QStringLiteral("its columns do not parse") << false << -1;
    QTest::newRow("columns that end inside their root tag")
        << settingsWith(QStringLiteral("<_Name>n</_Name>")) << QStringLiteral("<crPositionSummary _Type=\"1")
        << QStringLiteral("its columns do not parse") << false << -1;
}

// Read as a fill reads them: rs whole, the start of rc.
void tst_vxCustomReportOutline::outline()
{
    QFETCH(QString, rs);
    QFETCH(QString, rc);
    QFETCH(QString, damage);
    QFETCH(bool, identityKnown);
    QFETCH(int, type);

    const vxCustomReportOutline outline = vxCustomReportOutline::ofTexts(rs, rc);
    // The empty case is tested apart because startsWith() is true for an empty prefix; without
    // that, a row expecting no damage would pass with any message.
    QVERIFY2(damage.isEmpty() ? outline.damage.isEmpty() : outline.damage.startsWith(damage),
        qPrintable(outline.damage));
    // Just the presence of an identity is compared here. Its value is checked further down against
    // the one from the parsed document.
    QCOMPARE(!outline.identity.isEmpty(), identityKnown);
    QCOMPARE(outline.type, type);

    // The readers of the whole texts, as building the report reads them.
    crCustomReport read;
    crCustomReport::Check check;
    // The bounds are checked before the parse, and a text they refuse is not parsed at all. Empty
    // settings count as read and leave the defaults in the document, matching the rows in which a
    // missing text is no damage.
    const bool settingsRead
        = check.add<crReportSettings>(rs) && (rs.isEmpty() || read.crReportSettings.fromString(rs));
    const bool columnsRead = rc.isEmpty() || read.crPositionSummary.fromString(rc);
    // A damaged row makes a claim about one reader, the one its message names. The other reader's
    // result is left open.
    if (!damage.isEmpty())
        QVERIFY(damage.startsWith(QLatin1String("its columns")) ? !columnsRead : !settingsRead);
    // The outline may tell less than the readers do, but what it tells has to be theirs: a type is
    // compared where one is expected, and untold ones are passed over.
    if (type >= 0) {
        QVERIFY(columnsRead);
        QCOMPARE(type, read.crPositionSummary._Type);
    }
    // The identity is computed from the whole document, so both parts must have been read before
    // the comparison means anything.
    if (identityKnown) {
        QVERIFY(settingsRead && columnsRead);
        QCOMPARE(outline.identity, vxReportFileIndex::identity(read));
    }
}

namespace {

// Whether building the report reads the settings: within the bounds, and
// parsed by the settings' own reader.
bool settingsRead(const QString &rs)
{
    // Both objects are new for each call, so the verdict depends on this text alone. Unlike
    // outline(), this has no exception for an empty text.
    crCustomReport::Check check;
    crReportSettings settings;
    return check.add<crReportSettings>(rs) && settings.fromString(rs);
}

} // namespace

void tst_vxCustomReportOutline::settingsDamage_data()
{
    QTest::addColumn<QString>("rs");
    QTest::addColumn<bool>("damaged");

    // Places the piece under test as the first child of settings that are otherwise well formed,
    // so a refusal can come from that piece alone. Rows that need a special character fill it in
    // before they pass the text.
    const auto row = [](const char *name, const QString &inside, bool damaged) {
        QTest::newRow(name) << QStringLiteral("<crReportSettings _LimitResults=\"5\">%1<_Title>t</_Title>"
                                              "</crReportSettings>")
                                   .arg(inside)
                            << damaged;
    };
    row("an unquoted attribute", QStringLiteral("<crLegend _Show=1/>"), true);
    row("an attribute without a value", QStringLiteral("<crLegend _Show/>"), true);
    row("a repeated attribute", QStringLiteral("<crLegend _Show=\"1\" _Show=\"1\"/>"), true);
    row("'<' in an attribute value", QStringLiteral("<crLegend _Text=\"a<b\"/>"), true);
    // XML allows a bare '>' in an attribute value, so a scan that ended the tag at the first '>'
    // would call these settings damaged by mistake.
    row("'>' in an attribute value", QStringLiteral("<crLegend _Text=\"a>b\"/>"), false);
    row("an element name that starts with a digit", QStringLiteral("<1Name>n</1Name>"), true);
    row("an attribute name that starts with a digit", QStringLiteral("<crLegend 1a=\"x\"/>"), true);
    // Colons within an element's name are taken as ordinary name characters. The last row of the
    // table shows the other side: a prefix on the root makes it another name than the one
    // expected.
    row("a name with colons", QStringLiteral("<std::map>n</std::map>"), false);
    row("a control character in a text", QStringLiteral("<_Name>a%1b</_Name>").arg(QChar(0x01)), true);
    row("a control character in an attribute", QStringLiteral("<crLegend _Text=\"a%1\"/>").arg(QChar(0x1f)),
        true);
    // Tab, line feed and carriage return are the control characters below U+0020 that XML 1.0
    // permits, so the check on characters has to leave them out.
    row("a tab and a line end in a text", QStringLiteral("<_Name>a\tb\r\nc</_Name>"), false);
    row("U+FFFE in a text", QStringLiteral("<_Name>a%1b</_Name>").arg(QChar(0xfffe)), true);
    // arg() replaces both placeholders, so the start and end tags still match and the character
    // itself is the reason for the refusal.
    row("U+FFFF in a name", QStringLiteral("<_Name%1>n</_Name%1>").arg(QChar(0xffff)), true);
    // U+D800 is the first half of a surrogate pair, and the 'b' after it is no second half.
    row("a lone surrogate", QStringLiteral("<_Name>a%1b</_Name>").arg(QChar(0xd800)), true);
    row("']]>' in a text", QStringLiteral("<_Name>a]]>b</_Name>"), true);
    row("']]' in a text", QStringLiteral("<_Name>a]]b</_Name>"), false);
    // Without declarations XML knows five entities: amp, lt, gt, quot and apos. The HTML names are
    // not among them.
    row("an undeclared entity", QStringLiteral("<_Name>&nbsp;</_Name>"), true);
    // The reference is well written, but it names a character that XML does not allow, so checking
    // its syntax is not enough.
    row("a reference to character 0", QStringLiteral("<_Name>&#0;</_Name>"), true);
    row("'--' in a comment", QStringLiteral("<!-- a -- b -->"), true);
    // The text lies directly in the root, between its elements, and mixed content is well formed.
    row("text outside the root's elements", QStringLiteral("loose text"), false);
    // From here on the rows give whole texts, since the helper above can change nothing before or
    // after the root.
    QTest::newRow("a document type without a name")
        << QStringLiteral("<!DOCTYPE>\n<crReportSettings/>") << true;
    // That the document type names the root is a matter of validity, not of well-formedness, and
    // the reader does not insist on it.
    QTest::newRow("a document type naming another element")
        << QStringLiteral("<!DOCTYPE crReportFilters>\n<crReportSettings/>") << false;
    QTest::newRow("a document type after the root")
        << QStringLiteral("<crReportSettings/><!DOCTYPE crReportSettings>") << true;
    QTest::newRow("two document types")
        << QStringLiteral("<!DOCTYPE a><!DOCTYPE b><crReportSettings/>") << true;
    QTest::newRow("a document type after a blank")
        << QStringLiteral(" <!DOCTYPE crReportSettings><crReportSettings/>") << false;
    QTest::newRow("a document type after a comment")
        << QStringLiteral("<!-- c --><!DOCTYPE crReportSettings><crReportSettings/>") << false;
    // An XML declaration must be the very first thing in a text, while a document type may follow
    // blanks or comments, as the two rows before this one show.
    QTest::newRow("an XML declaration after a blank")
        << QStringLiteral(" <?xml version=\"1.0\"?><crReportSettings/>") << true;
    QTest::newRow("a second root element")
        << QStringLiteral("<crReportSettings/><crReportSettings/>") << true;
    QTest::newRow("text after the root") << QStringLiteral("<crReportSettings/>x") << true;
    QTest::newRow("a root element with a prefix") << QStringLiteral("<x:crReportSettings/>") << true;
}

// Settings the parser refuses, beside ones alike that it takes: the outline
// calls them damaged exactly when building the report does.
void tst_vxCustomReportOutline::settingsDamage()
{
    QFETCH(QString, rs);
    QFETCH(bool, damaged);

    // The table is held against the readers first. If a parser's verdict changes, this line fails,
    // and not the one that judges the outline.
    QCOMPARE(!settingsRead(rs), damaged);
    // The columns are good ones, so any damage reported comes from the settings.
    const vxCustomReportOutline outline = vxCustomReportOutline::ofTexts(rs, kColumns);
    QCOMPARE(outline.damage, damaged ? QStringLiteral("its settings do not parse") : QString());
}

// A stock report's settings with one small edit at a time, seeded: inserted
// markup characters, a character XML forbids, a deleted or repeated piece.
// The outline's damage is the full parse's verdict on each, and an outline
// that tells the identity tells the one the readers give.
void tst_vxCustomReportOutline::settingsEdited()
{
    const vxRankingReportFactory factory;
    std::unique_ptr<vxReportBuilder> stock(factory.create(1, 8));
    crReportSettings named = stock->settings();
    named._Name = QStringLiteral("Name");
    named._Title = QStringLiteral("Title");
    const QString original = named.toString();
    const QString columns = stock->reportColumnsXml();
    crPositionSummary layout;
    // The columns stay the same through the loop, so they are parsed once and copied into each
    // document that needs them.
    QVERIFY(layout.fromString(columns));
    // The readers' debug line for each refused text says nothing here.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // Blanks, the tab and the line end often leave the settings readable, while a stray '<' or '&'
    // seldom does; the mix brings out both verdicts.
    const QString inserted = QStringLiteral("<>&\"'=/!?-[]; \t\n:");
    const QList<QChar> forbidden { QChar(0x0), QChar(0x8), QChar(0xfffe), QChar(0xdc00) };
    // The fixed seed gives the same edits in each run, so a failure can be repeated. An added or
    // reordered draw shifts all later edits and with them the counts checked at the end.
    QRandomGenerator random(20240611);
    int damagedSeen = 0;
    int identitySeen = 0;
    for (int i = 0; i < 4000; ++i) {
        QString rs = original;
        // bounded() excludes its upper limit, so the position is that of an existing character and
        // there is one to remove or repeat.
        const qsizetype at = random.bounded(qsizetype(rs.size()));
        switch (random.bounded(4)) {
        case 0:
            rs.insert(at, inserted.at(random.bounded(qsizetype(inserted.size()))));
            break;
        case 1:
            rs.insert(at, forbidden.at(random.bounded(qsizetype(forbidden.size()))));
            break;
        case 2:
            rs.remove(at, 1 + random.bounded(3));
            break;
        default:
            // Doubles a piece of 1 to 12 characters in place, which can repeat an attribute, open
            // a tag twice or just lengthen a text. Near the end mid() returns what is left.
            rs.insert(at, rs.mid(at, 1 + random.bounded(12)));
            break;
        }
        const vxCustomReportOutline outline = vxCustomReportOutline::ofTexts(rs, columns);
        const bool read = settingsRead(rs);
        // Checks both directions, damage missed and damage made up. The message shows the text
        // from 40 characters before the edit; for an edit at 10 the start is held at 0 instead of
        // -30.
        QVERIFY2(outline.damage.isEmpty() == read, qPrintable(rs.mid(std::max<qsizetype>(0, at - 40), 80)));
        damagedSeen += read ? 0 : 1;
        // Settings that read may still yield no identity, and then there is nothing to compare.
        // The count makes sure this does not become the usual outcome.
        if (!outline.identity.isEmpty()) {
            crCustomReport document;
            QVERIFY(document.crReportSettings.fromString(rs));
            document.crPositionSummary = layout;
            QCOMPARE(outline.identity, vxReportFileIndex::identity(document));
            ++identitySeen;
        }
    }
    QLoggingCategory::setFilterRules(QString());
    // Both sides of the verdict were reached.
    QVERIFY2(damagedSeen > 400 && damagedSeen < 3600, qPrintable(QString::number(damagedSeen)));
    // Without this floor, an outline that told no identity at all would get through the loop
    // unnoticed. 400 is a tenth of the edits.
    QVERIFY2(identitySeen > 400, qPrintable(QString::number(identitySeen)));
}

void tst_vxCustomReportOutline::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("identity"); // in hex
    QTest::addColumn<QString>("damage");

    // 64 hex digits, used both as the digest and as the identity.
    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    // As it is kept: a digest, then the outline.
    const auto kept = [&hex](const QString &outline) { return QStringLiteral("2;%1;%2").arg(hex, outline); };
    // The whole text is then "2;<hex>;2;<hex>;": a leading 2, the digest, the type, the identity
    // and an empty damage.
    QTest::newRow("type and identity")
        << kept(QStringLiteral("2;%1;").arg(hex)) << true << 2 << hex << QString();
    QTest::newRow("unknown type, no identity")
        << kept(QStringLiteral("-1;;")) << true << -1 << QString() << QString();
    // Damage is the last field and takes the rest of the text. Splitting at each semicolon would
    // cut it to "it holds a".
    QTest::newRow("damage holding the separator") << kept(QStringLiteral("-1;;it holds a;b")) << true << -1
                                                  << QString() << QStringLiteral("it holds a;b");
    QTest::newRow("type with a sign") << kept(QStringLiteral("+1;;")) << true << 1 << QString() << QString();
    QTest::newRow("negative zero") << kept(QStringLiteral("-0;;")) << true << 0 << QString() << QString();
    // Eleven digits with the value 1 are taken, while 99999999999 among the refused ones does not
    // fit an int: the value decides, not the length.
    QTest::newRow("type with leading zeros past nine digits")
        << kept(QStringLiteral("00000000001;;")) << true << 1 << QString() << QString();
    QTest::newRow("type with blanks") << kept(QStringLiteral(" 2 ;;")) << true << 2 << QString() << QString();
    // The separators are required even where the fields between them are empty. The leading 2 is
    // matched as written: "02" is refused, though a type may have leading zeros.
    QStringList refused { QString(), QStringLiteral("2"), QStringLiteral("2;%1").arg(hex),
        QStringLiteral("2;%1;2").arg(hex), QStringLiteral("2;%1;2;").arg(hex),
        // An older release's outline, which no digest tells the texts of.
        QStringLiteral("1;2;%1;").arg(hex), QStringLiteral("1;-1;;"),
        // No digest, or a longer one than any.
        QStringLiteral("2;;2;;"), QStringLiteral("2;%1a;2;;").arg(hex), QStringLiteral("9;%1;2;;").arg(hex),
        QStringLiteral("02;%1;2;;").arg(hex) };
    // The types are missing, no number, below -1 or too large; the identities are too short, too
    // long or not hex. The last two join damage with a type or an identity, and damage is accepted
    // just with type -1 and no identity.
    for (const char *outline : { ";;", "x;;", "-;;", "-2;;", "2x;;", "99999999999;;", "2;00;", "2;%1g;",
             "2;%1a;", "2;;damaged", "-1;%1;damaged" }) {
        QString text = QString::fromLatin1(outline);
        // The variant with 'g' takes 63 digits, so its length is right and the one bad digit has
        // to be noticed. Texts without a placeholder skip arg(), which would warn about them.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(text.contains(QLatin1String("g;")) ? hex.left(63) : hex);
        refused << kept(text);
    }
    refused << kept(QStringLiteral("2;%1;").arg(hex.toUpper()));
    for (const QString &text : std::as_const(refused)) {
        // Shortens the 64 digits so that row names stay legible. Ignoring case covers the row with
        // upper-case digits as well.
        const QString name = QString(text).replace(hex, QStringLiteral("<hex>"), Qt::CaseInsensitive);
        QTest::addRow("refused: \"%s\"", qPrintable(name)) << text << false << -1 << QString() << QString();
    }
}

// The outline as the project keeps it: what reads is taken, anything else is
// read from the texts again, and what is written reads back the same.
void tst_vxCustomReportOutline::stored()
{
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    QFETCH(int, type);
    QFETCH(QString, identity);
    QFETCH(QString, damage);

    vxCustomReportOutline outline;
    // Values that no row expects, so that a refused text which changed a field would show.
    outline.type = 7;
    outline.identity = "kept";
    outline.damage = QStringLiteral("kept");
    const vxCustomReportOutline before = outline;
    QCOMPARE(vxCustomReportOutline::fromStored(stored, outline), accepted);
    if (!accepted) {
        // On refusal the caller's outline must be as it was, not half filled.
        QCOMPARE(outline, before);
        return;
    }
    QCOMPARE(outline.type, type);
    // The identity is held as raw bytes and turned to hex for the comparison, whereas the digest
    // at the end is compared as hex text.
    QCOMPARE(QString::fromLatin1(outline.identity.toHex()), identity);
    QCOMPARE(outline.damage, damage);
    vxCustomReportOutline again;
    // The round trip compares values, not texts: "+1" or " 2 " need not be written back the way
    // they were read.
    QVERIFY(vxCustomReportOutline::fromStored(outline.toStored(), again));
    QCOMPARE(again, outline);
    QCOMPARE(again.digest, QByteArray("0123456789abcdef").repeated(4));
}

// Supplies main(). The include after it is needed because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(tst_vxCustomReportOutline)
#include "tst_vxcustomreportoutline.moc"
