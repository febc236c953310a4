// The outline the report tree takes from a stored custom report's texts,
// against the readers that build the report from them: what it tells
// (damage, layout type, identity) is what reading the whole texts gives.

#include <memory>

#include <QtTest>

#include "crcustomreport.h"
#include "vxcustomreportoutline.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportfileindex.h"

class tst_vxCustomReportOutline : public QObject
{
    Q_OBJECT

private slots:
    void outline_data();
    void outline();
    void stored_data();
    void stored();
};

namespace {

QString settingsWith(const QString &fields)
{
    return QStringLiteral("<!DOCTYPE crReportSettings>\n<crReportSettings _LimitResults=\"5\">%1"
                          "<crNotes><_Notes>n</_Notes></crNotes></crReportSettings>")
        .arg(fields);
}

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
    QTest::addColumn<int>("type");

    const vxRankingReportFactory factory;
    std::unique_ptr<vxReportBuilder> stock(factory.create(1, 8));
    crReportSettings named = stock->settings();
    named._Name = QStringLiteral("Mine");
    named._SubTitle = QStringLiteral("Sub < title & more");
    QTest::newRow("stock report's texts")
        << named.toString() << stock->reportColumnsXml() << QString() << true << 0;
    QTest::newRow("references and a CDATA section")
        << settingsWith(QStringLiteral("<_Title><![CDATA[a<b]]></_Title><_Name>x &amp; &#121;</_Name>"))
        << kColumns << QString() << true << 1;
    QTest::newRow("blank and empty elements passed over")
        << settingsWith(QStringLiteral("<_Name> \n </_Name><_Name/><_Name>Second</_Name><_Title></_Title>"))
        << kColumns << QString() << true << 1;
    QTest::newRow("only the root's own elements")
        << settingsWith(QStringLiteral("<crLegend><_Name>inner</_Name></crLegend><_Name>outer</_Name>"))
        << kColumns << QString() << true << 1;
    QTest::newRow("a field holding markup")
        << settingsWith(QStringLiteral("<_Name>a<b>bold</b></_Name><_Name>plain</_Name>")) << kColumns
        << QString() << true << 1;
    QTest::newRow("layout attributes quoted either way")
        << settingsWith(QStringLiteral("<_Name>n</_Name>"))
        << QStringLiteral("<crPositionSummary _Style = '2'\n _Type='2' _ChartType=\"x\"/>") << QString()
        << true << 2;
    QTest::newRow("layout attribute with a reference")
        << settingsWith(QStringLiteral("<_Name>n</_Name>"))
        << QStringLiteral("<crPositionSummary _Type=\"&#50;\" _Style=\" 1\"></crPositionSummary>")
        << QString() << true << 2;
    QTest::newRow("no settings: the stock report's") << QString() << kColumns << QString() << false << 1;
    QTest::newRow("no columns: the stock report's")
        << settingsWith(QStringLiteral("<_Name>n</_Name>")) << QString() << QString() << false << -1;
    QTest::newRow("declarations in the document type") << QStringLiteral(
        "<!DOCTYPE crReportSettings [<!ENTITY e \"x\">]><crReportSettings><_Name>&e;</_Name>"
        "</crReportSettings>") << kColumns << QStringLiteral("it holds declarations")
                                                       << false << -1;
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
    QTest::newRow("settings past the text bound") << settingsWith(
        QStringLiteral("<_Title>%1</_Title>").arg(QString(crCustomReport::maxTextSize, QLatin1Char('t'))))
                                                  << kColumns << QStringLiteral("it holds more than") << false
                                                  << -1;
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

    const QString rcStart = rc.left(vxCustomReportOutline::columnsStartSize + 1);
    const vxCustomReportOutline outline
        = vxCustomReportOutline::read(rs, rcStart, rcStart.size() <= vxCustomReportOutline::columnsStartSize);
    QVERIFY2(damage.isEmpty() ? outline.damage.isEmpty() : outline.damage.startsWith(damage),
        qPrintable(outline.damage));
    QCOMPARE(!outline.identity.isEmpty(), identityKnown);
    QCOMPARE(outline.type, type);

    // The readers of the whole texts, as building the report reads them.
    crCustomReport read;
    crCustomReport::Check check;
    const bool settingsRead
        = check.add<crReportSettings>(rs) && (rs.isEmpty() || read.crReportSettings.fromString(rs));
    const bool columnsRead = rc.isEmpty() || read.crPositionSummary.fromString(rc);
    if (!damage.isEmpty())
        QVERIFY(damage.startsWith(QLatin1String("its columns")) ? !columnsRead : !settingsRead);
    if (type >= 0) {
        QVERIFY(columnsRead);
        QCOMPARE(type, read.crPositionSummary._Type);
    }
    if (identityKnown) {
        QVERIFY(settingsRead && columnsRead);
        QCOMPARE(outline.identity, vxReportFileIndex::identity(read));
    }
}

void tst_vxCustomReportOutline::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("identity"); // in hex
    QTest::addColumn<QString>("damage");

    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    QTest::newRow("type and identity") << QStringLiteral("1;2;%1;").arg(hex) << true << 2 << hex << QString();
    QTest::newRow("unknown type, no identity") << QStringLiteral("1;-1;;") << true << -1 << QString() << QString();
    QTest::newRow("damage holding the separator")
        << QStringLiteral("1;-1;;it holds a;b") << true << -1 << QString() << QStringLiteral("it holds a;b");
    QTest::newRow("type with a sign") << QStringLiteral("1;+1;;") << true << 1 << QString() << QString();
    QTest::newRow("negative zero") << QStringLiteral("1;-0;;") << true << 0 << QString() << QString();
    QTest::newRow("type with leading zeros past nine digits")
        << QStringLiteral("1;00000000001;;") << true << 1 << QString() << QString();
    QTest::newRow("type with blanks") << QStringLiteral("1; 2 ;;") << true << 2 << QString() << QString();
    const QStringList refused { QString(), QStringLiteral("1"), QStringLiteral("1;2"), QStringLiteral("1;2;"),
        QStringLiteral("9;2;;"), QStringLiteral("01;2;;"), QStringLiteral("1;;;"), QStringLiteral("1;x;;"),
        QStringLiteral("1;-;;"), QStringLiteral("1;-2;;"), QStringLiteral("1;2x;;"),
        QStringLiteral("1;99999999999;;"), QStringLiteral("1;2;00;"), QStringLiteral("1;2;%1;").arg(hex.toUpper()),
        QStringLiteral("1;2;%1g;").arg(hex.left(63)), QStringLiteral("1;2;%1a;").arg(hex),
        QStringLiteral("1;2;;damaged"), QStringLiteral("1;-1;%1;damaged").arg(hex) };
    for (QString text : refused) {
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
    outline.type = 7;
    outline.identity = "kept";
    outline.damage = QStringLiteral("kept");
    const vxCustomReportOutline before = outline;
    QCOMPARE(vxCustomReportOutline::fromStored(stored, outline), accepted);
    if (!accepted) {
        QCOMPARE(outline, before);
        return;
    }
    QCOMPARE(outline.type, type);
    QCOMPARE(QString::fromLatin1(outline.identity.toHex()), identity);
    QCOMPARE(outline.damage, damage);
    vxCustomReportOutline again;
    QVERIFY(vxCustomReportOutline::fromStored(outline.toStored(), again));
    QCOMPARE(again, outline);
}

QTEST_MAIN(tst_vxCustomReportOutline)
#include "tst_vxcustomreportoutline.moc"
