/*
 * Writes reports to the compressed file form and reads them back, then feeds the reader bytes that
 * are damaged, hold another document or go past a bound. The tests tell the outcomes of
 * fromCompressed() apart by three signs: its return value, the captured debug lines and refusal().
 * Damaged input gives false and one debug line, a definition past a bound gives false and a
 * refusal text, another root element gives false and silence. Qt Test runs init() and cleanup()
 * around each test and each data row, so debugLines starts empty there and counts up within it.
 * Many inputs derive from exportedReport() or are built around definitionText().
 */
#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include "crcustomreport.h"
#include "crfill.h"
#include "cvxmlforms.h"

// The custom report file: its bytes, and that anything that is not one
// (damaged, cut short, oversized, another document) reads as a default
// object with the parse error's debug line, never more.

namespace {

// Filled by captureMessages() and emptied by init(). Nothing clears it in the middle of a test, so
// a test that reads three times sees the lines of all three reads added up.
QStringList debugLines;

// While installed it replaces Qt's own message output. Debug messages are kept for the checks;
// messages of other types are dropped, so a warning raised during a test neither shows up nor
// changes a count.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// Two calls must give equal objects: oversizedFile() compares what it read from disk with a
// second, newly built report. The values set here overwrite those from crFill, and _FileName is
// made null because an empty text would come back as null and break the comparison.
crCustomReport exportedReport()
{
    crCustomReport report = crFill::filled<crCustomReport>();
    report._TaskID = 0;
    report._ModuleID = 2000;
    report._StandardReportID = 12;
    report._GroupID = 1;
    report._LastTime = report._LastRecordCount = report._LastMaxRecordCount = 0;
    report._FileName = QString();
    // Holds characters of two, three and four bytes in UTF-8. The last one takes two QChars but
    // four bytes, so a length counted in characters instead of bytes gives a wrong N in
    // fileLayout().
    report.crReportSettings._Name
        = QString::fromUtf8("Positions \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    return report;
}

// What the parser reports when it is handed no text at all. oversizedFile() compares it literally;
// unreadable_data() escapes it first, because its dots would match any character in a pattern.
const char *const parseFailure = "Premature end of document. in crCustomReport at line=1 and column=0";

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot with a
// partner named "_data" runs once for each row the partner adds, so the two names have to stay in
// step.
class Tst_crCustomReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, which is why unreadable() can expect exact counts. The
    // _data functions run outside init() and cleanup(), so messages raised while rows are built
    // are not captured.
    void init()
    {
        debugLines.clear();
        qInstallMessageHandler(captureMessages);
    }
    // A null handler puts Qt's default output back. This runs after a failed check too, since
    // QVERIFY and QCOMPARE merely return from the test function.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void fileLayout();
    void freshReport();
    void filesOnDisk();
    void unreadable_data();
    void unreadable();
    void oversizedFile();
    void otherDocument();
    void badNumbers();
    void columnTextsTravel();
    void bounds_data();
    void bounds();
    void textBound_data();
    void textBound();
    void storedTextsBound();
};

// Pins the bytes of the file, not just that it can be read back: a four-byte length N, then a zlib
// stream holding the UTF-8 text and one zero byte. A text of 500 bytes gives N = 501 and inflates
// to 501 bytes.
void Tst_crCustomReport::fileLayout()
{
    const crCustomReport report = exportedReport();
    const QByteArray bytes = report.toCompressed();
    const QByteArray text = report.toString().toUtf8();

    // N, big-endian, counts the terminating zero; then zlib at its default level.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(text.size() + 1));
    // The zlib stream begins right behind the four bytes of N. Its first byte, 0x78, stands for
    // deflate with a 32 KB window; the second carries the level.
    QCOMPARE(quint8(bytes.at(4)), quint8(0x78));
    QCOMPARE(quint8(bytes.at(5)), quint8(0x9C));

    // qUncompress() expects the same layout, a big-endian length in front of the stream, so the
    // file's bytes can be passed on unchanged.
    const QByteArray raw = qUncompress(bytes);
    QCOMPARE(raw.size(), text.size() + 1);
    QCOMPARE(raw.back(), '\0');
    QCOMPARE(raw.chopped(1), text);
    // The document type comes first: neither an XML declaration nor a byte-order mark stands
    // before it. The reader does accept a mark, as otherDocument() shows, but the writer puts
    // none.
    QVERIFY(raw.startsWith("<!DOCTYPE crCustomReport>\n<crCustomReport "));
    QVERIFY(!raw.startsWith("\xEF\xBB\xBF"));

    crCustomReport read;
    QVERIFY(read.fromCompressed(bytes));
    QCOMPARE(read, report);
    QCOMPARE(read.crReportSettings._Name, report.crReportSettings._Name);
    QVERIFY(debugLines.isEmpty());
}

// An untouched report still makes a complete file, and reading it returns true although the object
// stays default. Callers therefore have to go by the return value, since isDefault() cannot tell
// an empty report from a failed read.
void Tst_crCustomReport::freshReport()
{
    const crCustomReport fresh;
    const QByteArray bytes = fresh.toCompressed();
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(fresh.toString().toUtf8().size() + 1));
    crCustomReport read;
    QVERIFY(read.fromCompressed(bytes));
    QVERIFY(read.isDefault());
    QVERIFY(debugLines.isEmpty());
}

void Tst_crCustomReport::filesOnDisk()
{
    // The folder and what is in it are deleted when dir goes out of scope, so the paths made from
    // it are good for this test only.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Positions.cr"));
    const crCustomReport report = exportedReport();

    QVERIFY(report.writeFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is exactly what toCompressed() returns, with no header or trailer of its own, so
    // bytes kept elsewhere and files on disk can be exchanged.
    QCOMPARE(file.readAll(), report.toCompressed());
    file.close();

    crCustomReport read;
    QVERIFY(read.readFile(path));
    QCOMPARE(read, report);

    // Overwriting replaces the whole file.
    crCustomReport smaller;
    smaller._ModuleID = 2000;
    QVERIFY(smaller.writeFile(path));
    crCustomReport again;
    QVERIFY(again.readFile(path));
    QCOMPARE(again, smaller);

    // readFile() returns false when the file cannot be opened. For a file that opens but holds
    // unusable bytes it returns true and leaves the object default, as unreadable() checks.
    QVERIFY(!read.readFile(dir.filePath(QStringLiteral("missing.cr"))));
    // writeFile() does not create folders on the way to the file; the write just fails.
    QVERIFY(!report.writeFile(dir.filePath(QStringLiteral("no/such/folder/x.cr"))));
    // Two successful writes, a failed write and a failed read leave one file behind: no temporary
    // file remains and the failed read created nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("Positions.cr") });
    QVERIFY(debugLines.isEmpty());
}

// Each row breaks one thing in an otherwise good file, so a failing row points at one check in the
// reader. The second column is a regular expression, which is why fixed messages are escaped.
void Tst_crCustomReport::unreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("debug"); // a pattern for the one debug line

    const QByteArray good = exportedReport().toCompressed();
    const QString premature = QRegularExpression::escape(QLatin1String(parseFailure));

    // Drops the second half. A file of 900 bytes keeps 450: N is still right and the zlib header
    // intact, but the stream ends too early.
    QByteArray cut = good;
    cut.chop(cut.size() / 2);
    QByteArray flipped = good;
    // XOR with a value other than zero is certain to change the byte. The middle of the file lies
    // well behind N and the two zlib header bytes, so the damage is in the compressed data.
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x5A);
    QByteArray checksum = good;
    // A zlib stream ends with a checksum of the inflated data. Changing its last bit leaves the
    // compressed data whole, so just the comparison at the very end can notice it.
    checksum[checksum.size() - 1] = char(checksum.back() ^ 1);
    // Says 100 bytes, inflates to 8 MiB: must not be inflated past 100.
    QByteArray bomb = qCompress(QByteArray(8 * 1024 * 1024, ' '));
    qToBigEndian<quint32>(100, bomb.data());
    QByteArray tooLong = good;
    qToBigEndian<quint32>(vxXml::maxUncompressedSize + 1, tooLong.data());
    QByteArray huge = good;
    // The largest value four bytes can hold. Taken as a signed 32-bit number it would be -1 and
    // slip under an upper limit, so N has to be compared as unsigned.
    qToBigEndian<quint32>(0xFFFFFFFFu, huge.data());
    QByteArray overText = good;
    // N counts the closing zero, so a text of exactly maxTextSize bytes has N = maxTextSize + 1,
    // and + 2 is the first value beyond. The length is merely claimed here and gets the debug
    // line; textBound() covers texts that really are that long.
    qToBigEndian<quint32>(quint32(crCustomReport::maxTextSize) + 2, overText.data());
    QByteArray shortBy1 = good;
    // The byte that no longer fits is just the closing zero, and the text before it is complete.
    // The file is turned down all the same, because the stream must not hold more than N
    // announces.
    qToBigEndian<quint32>(qFromBigEndian<quint32>(good.constData()) - 1, shortBy1.data());

    QTest::newRow("empty file") << QByteArray() << premature;
    // Too short to hold N itself, so the reader has to check the size before it looks at the first
    // four bytes.
    QTest::newRow("three bytes") << QByteArray("\x00\x00\x01", 3) << premature;
    QTest::newRow("four zero bytes") << QByteArray(4, '\0') << premature;
    QTest::newRow("a length, nothing more") << good.left(4) << premature;
    QTest::newRow("not a zlib stream") << QByteArray("\x00\x00\x01\x00plain text, no zlib") << premature;
    QTest::newRow("truncated") << cut << premature;
    QTest::newRow("damaged deflate data") << flipped << premature;
    QTest::newRow("wrong checksum") << checksum << premature;
    QTest::newRow("declared length above 64 MiB") << tooLong << premature;
    QTest::newRow("declared length 4 GiB") << huge << premature;
    QTest::newRow("declared past the text bound") << overText << premature;
    QTest::newRow("inflates past its declared length") << bomb << premature;
    QTest::newRow("declared one byte short") << shortBy1 << premature;
    // Here the container is sound and the text inside is not XML. The pattern accepts either a
    // message about the character or one with line and column.
    QTest::newRow("not XML") << qCompress(QByteArray("\x01\x02 binary", 9) + '\0')
                             << QStringLiteral("(a character XML does not allow| in crCustomReport at line=\\d+ and column=\\d+)$");
    // The closing zero is added after the cut, so the layout is right and the fault lies in the
    // XML alone. Where 300 bytes end depends on the filled values, hence any line and column will
    // do.
    QTest::newRow("XML cut short") << qCompress(exportedReport().toString().toUtf8().left(300) + '\0')
                                   << QStringLiteral("^.+ in crCustomReport at line=\\d+ and column=\\d+$");
    // The text is UTF-8: behind an ASCII declaration naming UTF-16 or
    // UTF-32, and in it, a deep or expanding definition is refused for that.
    const QString text = exportedReport().toString();
    // Adds two rows for each encoding. Both expect the message about the encoding, which shows
    // that the declaration is judged before the nesting or the entities are worked through.
    for (const cvXmlForms::Wide wide : cvXmlForms::allWide()) {
        const QString why
            = QStringLiteral("^The XML declaration names the encoding \"%1\", but the document's "
                             "first bytes are ASCII$")
                  .arg(QLatin1String(cvXmlForms::declaredName(wide)));
        QTest::addRow("20,000 deep, declared %s in ASCII", cvXmlForms::label(wide))
            << qCompress(cvXmlForms::disguised(cvXmlForms::deepened(text, 20000), wide) + '\0') << why;
        QTest::addRow("2,000 references to a long entity, declared %s in ASCII", cvXmlForms::label(wide))
            << qCompress(cvXmlForms::disguised(cvXmlForms::expanded(text, 2000), wide) + '\0') << why;
    }
}

// Reads the same bytes three times: into a fresh object, into a filled one and from a file. Each
// read must add one debug line, so the count is 1 after the first and 3 at the end.
void Tst_crCustomReport::unreadable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, debug);
    const QRegularExpression pattern(debug);

    crCustomReport fresh;
    QVERIFY(!fresh.fromCompressed(bytes));
    QVERIFY(fresh.isDefault());
    QCOMPARE(debugLines.size(), 1);
    // hasMatch() also accepts a match inside the line. Rows that care about the whole line bring
    // their own ^ and $.
    QVERIFY2(pattern.match(debugLines.first()).hasMatch(), qPrintable(debugLines.first()));

    // A filled object is left as it was.
    const crCustomReport report = exportedReport();
    crCustomReport kept = report;
    QVERIFY(!kept.fromCompressed(bytes));
    QCOMPARE(kept, report);

    // The same from a file: read, nothing loaded.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.cr"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    crCustomReport fromFile;
    QVERIFY(fromFile.readFile(path));
    QVERIFY(fromFile.isDefault());
    QCOMPARE(debugLines.size(), 3);
}

void Tst_crCustomReport::oversizedFile()
{
    // A good report followed by padding up to just over the size limit
    // (sparse: nothing is written to disk).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cr"));
    QVERIFY(exportedReport().writeFile(path));
    QFile file(path);
    // Growing a file fills it with zero bytes, so the report at the front stays as written. One
    // byte over the limit is the smallest size that is turned down, and it is turned down although
    // a good report stands at its start.
    QVERIFY(file.resize(crCustomReport::maxFileSize + 1));

    crCustomReport read;
    QVERIFY(read.readFile(path));
    QVERIFY(read.isDefault());
    QCOMPARE(debugLines, QStringList { QLatin1String(parseFailure) });

    // At the limit the file is read (the zlib stream ends before the padding).
    QVERIFY(file.resize(crCustomReport::maxFileSize));
    QVERIFY(read.readFile(path));
    QCOMPARE(read, exportedReport());
}

void Tst_crCustomReport::otherDocument()
{
    // A compressed report settings document: parsed, another root, nothing
    // read and nothing said.
    crReportSettings settings = crFill::filled<crReportSettings>();
    crCustomReport report;
    // qCompress() supplies N and the stream, but the zero that ends the text has to be added by
    // hand, as in each such call here.
    QVERIFY(!report.fromCompressed(qCompress(settings.toString().toUtf8() + '\0')));
    QVERIFY(report.isDefault());
    QVERIFY(debugLines.isEmpty());

    // A byte-order mark before the text is skipped; the text ends at the zero.
    const crCustomReport exported = exportedReport();
    // The length of 15 is given because this piece begins with a zero byte. N covers the mark and
    // the junk too; the open "<" behind the zero would be a parse error if the reader went past
    // the end of the text.
    QVERIFY(report.fromCompressed(
        qCompress("\xEF\xBB\xBF" + exported.toString().toUtf8() + QByteArray("\0trailing <junk", 15))));
    QCOMPARE(report, exported);
    QVERIFY(debugLines.isEmpty());
}

// An attribute that is no number reads as 0 and costs nothing else: "yesterday" gives _LastTime 0
// while the attributes around it keep their values. An absent number is 0 as well, an empty text
// element gives null, and an absent nested element leaves its object default.
void Tst_crCustomReport::badNumbers()
{
    const QByteArray text = "<!DOCTYPE crCustomReport>\n"
                            "<crCustomReport _TaskID=\"0\" _ModuleID=\"2000\" _LastTime=\"yesterday\" "
                            "_StandardReportID=\"7\" _GroupID=\"1\" _LastRecordCount=\"12\">\n"
                            " <_FileName/>\n"
                            " <crReportSettings _LimitResults=\"25\">\n"
                            "  <_Name>Mine</_Name>\n"
                            " </crReportSettings>\n"
                            " <crPositionSummary _Type=\"1\" _Style=\"2\"/>\n"
                            "</crCustomReport>\n";
    crCustomReport report;
    QVERIFY(report.fromCompressed(qCompress(text + '\0')));
    QCOMPARE(report._LastTime, 0);
    QCOMPARE(report._ModuleID, 2000);
    QCOMPARE(report._StandardReportID, 7);
    QCOMPARE(report._GroupID, 1);
    QCOMPARE(report._LastRecordCount, 12);
    QCOMPARE(report._LastMaxRecordCount, 0);
    QVERIFY(report._FileName.isNull());
    QCOMPARE(report.crReportSettings._Name, QStringLiteral("Mine"));
    QCOMPARE(report.crReportSettings._LimitResults, 25);
    QVERIFY(report.crReportFilters.isDefault());
    QCOMPARE(report.crPositionSummary._Type, 1);
    QCOMPARE(report.crPositionSummary._Style, 2);
}

// Export builds the file from the three column texts; import turns the file
// back into three texts. Both ends read into equal objects.
void Tst_crCustomReport::columnTextsTravel()
{
    // The nested objects are also stored alone as texts, so each is written and read outside a
    // report first. Comparing at the end with these three originals covers the whole way, not one
    // half of it.
    const crReportSettings rsObject = crFill::filled<crReportSettings>(1);
    const crReportFilters rfObject = crFill::filled<crReportFilters>(2);
    const crPositionSummary rcObject = crFill::filled<crPositionSummary>(3);
    const QString rs = rsObject.toString();
    const QString rf = rfObject.toString();
    const QString rc = rcObject.toString();

    crCustomReport exported;
    exported._ModuleID = 2000;
    exported._StandardReportID = 1;
    exported._GroupID = 1;
    QVERIFY(exported.crReportSettings.fromString(rs));
    QVERIFY(exported.crReportFilters.fromString(rf));
    QVERIFY(exported.crPositionSummary.fromString(rc));

    crCustomReport imported;
    QVERIFY(imported.fromCompressed(exported.toCompressed()));
    QCOMPARE(imported, exported);

    crReportSettings rsBack;
    crReportFilters rfBack;
    crPositionSummary rcBack;
    QVERIFY(rsBack.fromString(imported.crReportSettings.toString()));
    QVERIFY(rfBack.fromString(imported.crReportFilters.toString()));
    QVERIFY(rcBack.fromString(imported.crPositionSummary.toString()));
    QCOMPARE(rsBack, rsObject);
    QCOMPARE(rfBack, rfObject);
    QCOMPARE(rcBack, rcObject);
    // Compares the text itself as well: after the trip through the file the column document is
    // written exactly as it was at the start.
    QCOMPARE(imported.crPositionSummary.toString(), rc);
    QVERIFY(debugLines.isEmpty());
}


namespace {

// A custom report of the Run Reports task around the inner elements.
QString definitionText(const QString &inside)
{
    // The inner text is put in without being looked at again, so a "%1" inside it survives.
    // textBound_data() relies on that to fill in the title with a second arg().
    return QStringLiteral("<!DOCTYPE crCustomReport>\n<crCustomReport _ModuleID=\"2000\" _StandardReportID=\"1\" "
                          "_GroupID=\"1\">%1</crCustomReport>\n")
        .arg(inside);
}

// nested(2) gives <a><a></a></a>. The format has no element of that name, so the nesting limit has
// to hold for unknown elements too.
QString nested(int levels)
{
    return QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels);
}

QString columns(int count, const QString &inside = QString(), const QString &item = QStringLiteral("vector"))
{
    // arg() with two texts replaces both markers in one pass, so a "%1" within either of them
    // would be left alone. The item name is used for the opening and the closing tag.
    return QStringLiteral("<crPositionSummary><crColumns>%1</crColumns></crPositionSummary>")
        .arg(QStringLiteral("<%1><crColumn>%2</crColumn></%1>").arg(item, inside).repeated(count));
}

QString conditions(int count)
{
    // A count is per column when this is passed to columns(): columns(2, conditions(250)) holds
    // 500 conditions.
    return QStringLiteral("<crField><crFilter>%1</crFilter></crField>")
        .arg(QStringLiteral("<vector><crCondition/></vector>").repeated(count));
}

} // namespace

// An empty refusal means that the row has to be read. Limits are tested in pairs where possible,
// the last value allowed and the first one beyond.
void Tst_crCustomReport::bounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // Asked of the classes and not written as a number, so the rows follow when the format gets
    // deeper. The root counts as a level: nested(depth - 1) inside it makes exactly depth levels.
    const int depth = vxXml::depthOf<crCustomReport>();
    const QString deeper = QStringLiteral("elements nested deeper than %1 levels").arg(depth);
    // Below the root, as deep as the format goes, and one more.
    QTest::newRow("deepest the format has") << definitionText(nested(depth - 1)) << QString();
    QTest::newRow("one level deeper") << definitionText(nested(depth)) << deeper;
    QTest::newRow("200,000 levels") << definitionText(nested(200000)) << deeper;
    QTest::newRow("1,000 columns") << definitionText(columns(1000)) << QString();
    QTest::newRow("1,001 columns") << definitionText(columns(1001)) << QStringLiteral("more than 1000 columns");
    QTest::newRow("100,000 columns") << definitionText(columns(100000)) << QStringLiteral("more than 1000 columns");
    // The reader takes std::vector for vector, so the count has to recognise that spelling too, or
    // such columns would get past the limit.
    QTest::newRow("items spelt std::vector")
        << definitionText(columns(1001, QString(), QStringLiteral("std::vector")))
        << QStringLiteral("more than 1000 columns");
    // Conditions of all filters count together.
    QTest::newRow("500 conditions in two columns") << definitionText(columns(2, conditions(250))) << QString();
    // 251 conditions in each of two columns stay below the limit per filter, but the sum of 502
    // does not.
    QTest::newRow("502 conditions in two columns")
        << definitionText(columns(2, conditions(251))) << QStringLiteral("more than 500 filter conditions");
    // 600 rules of one form and 401 of the other make 1001. The 600 share the key "k" and would
    // end up as one map entry, so elements are counted as written, before anything is merged.
    QTest::newRow("rules of both forms")
        << definitionText(columns(1,
               QStringLiteral("<crEmphasize>%1</crEmphasize><crEmphasize2>%2</crEmphasize2>")
                   .arg(QStringLiteral("<map first=\"k\"><crEmphasis/></map>").repeated(600),
                       QStringLiteral("<vector><crEmphasis2/></vector>").repeated(401))))
        << QStringLiteral("more than 1000 emphasis rules");
    // The same value 10001 times would leave a single entry in the set. It is refused
    // nevertheless, because the limit is on the elements read.
    QTest::newRow("rankings")
        << definitionText(QStringLiteral("<crReportFilters><crRankings><crByList><crSelected>%1</crSelected>"
                                         "</crByList></crRankings></crReportFilters>")
                              .arg(QStringLiteral("<set value=\"1\"/>").repeated(10001)))
        << QStringLiteral("more than 10000 rankings");
    // The 200000 empty elements and the root make 200001, one more than allowed.
    QTest::newRow("elements of no field")
        << definitionText(QStringLiteral("<x/>").repeated(200000)) << QStringLiteral("more than 200000 elements");
    // The names a0 to a99999 differ because XML forbids the same attribute twice in one element,
    // which would be an error of another kind.
    QString attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += QStringLiteral(" a%1=\"1\"").arg(i);
    QTest::newRow("100,000 attributes")
        << definitionText(QStringLiteral("<x%1/>").arg(attributes))
        << QStringLiteral("more than 64 attributes in one element");
    // "=" and ">" inside a value are the value's.
    QTest::newRow("signs inside values")
        << definitionText(QStringLiteral("<crReportSettings><_Title>a=b&gt;c</_Title></crReportSettings>"
                                         "<x v=\"%1\"/>")
                              .arg(QStringLiteral("=>").repeated(100)))
        << QString();
    // Markup in comments and character data is text, not elements.
    QTest::newRow("tags in a comment and CDATA")
        << definitionText(QStringLiteral("<!-- %1 --><crReportSettings><_Title><![CDATA[%1]]></_Title>"
                                         "</crReportSettings>")
                              .arg(QStringLiteral("<a x=\"1\" y=\"2\">").repeated(100)))
        << QString();
    // The entity would expand to just four characters. It is the declaration that is refused,
    // whatever its size.
    QTest::newRow("entities declared")
        << QStringLiteral("<!DOCTYPE crCustomReport [<!ENTITY a \"aaaa\">]>\n<crCustomReport "
                          "_ModuleID=\"2000\"><_FileName>&a;</_FileName></crCustomReport>\n")
        << QStringLiteral("declarations in its document type");
    // A document type's "=" count as a tag's attributes, up to its subset.
    const QString body = QStringLiteral("<crCustomReport _ModuleID=\"2000\"/>\n");
    // Each repeat has two signs outside quotes and one inside. Without the quoted one that makes 2
    // x 33 = 66, past the limit of 64; 32 repeats would be exactly at it.
    const QString signs = QStringLiteral(" a='=' b=").repeated(33);
    QTest::newRow("signs in a document type") << QStringLiteral("<!DOCTYPE crCustomReport%1>\n").arg(signs) + body
                                              << QStringLiteral("more than 64 attributes in one element");
    QTest::newRow("signs before a subset")
        << QStringLiteral("<!DOCTYPE crCustomReport%1 [ ]>\n").arg(signs) + body
        << QStringLiteral("more than 64 attributes in one element");
    // The same signs between the brackets are not counted as attributes; the row is refused for
    // having declarations there.
    QTest::newRow("signs inside a subset") << QStringLiteral("<!DOCTYPE crCustomReport [%1]>\n").arg(signs) + body
                                           << QStringLiteral("declarations in its document type");
}

// A definition past its bounds is not read at all, and says why; one within
// them reads as written.
void Tst_crCustomReport::bounds()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    crCustomReport report;
    const bool read = report.fromCompressed(vxXml::compress(text, true));
    QCOMPARE(report.refusal(), refusal);
    QCOMPARE(read, refusal.isEmpty());
    if (!refusal.isEmpty())
        QVERIFY(report.isDefault());
    else
        QCOMPARE(report._ModuleID, 2000);
    // A refusal is not logged. Whoever wants to report it has to ask refusal() after the failed
    // read.
    QVERIFY(debugLines.isEmpty());
}

void Tst_crCustomReport::textBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");

    // A title that makes the whole text as long as the bound allows.
    const QString frame
        = definitionText(QStringLiteral("<crReportSettings><_Title>%1</_Title></crReportSettings>"));
    // The frame's two characters "%1" give way to the title, so they are taken off its length.
    // With a bound of 1000 and a frame of 200, room is 1000 - 198 = 802. The frame is ASCII, so
    // characters and bytes agree.
    const qsizetype room = crCustomReport::maxTextSize - (frame.size() - 2);
    QTest::newRow("as much text as allowed")
        << vxXml::compress(frame.arg(QString(room, QLatin1Char('t'))), true) << false;
    QTest::newRow("a byte more") << vxXml::compress(frame.arg(QString(room + 1, QLatin1Char('t'))), true)
                                 << true;
    // This letter takes two bytes in UTF-8. With room for 802 bytes, 402 letters make 804: too
    // many bytes, though about half as many characters as allowed.
    QTest::newRow("counted in UTF-8")
        << vxXml::compress(frame.arg(QString(room / 2 + 1, QChar(0xE9))), true) << true;
    // About 60 MB of text from 128 KB: entities in an element, or one attribute.
    QTest::newRow("60 MB of entities")
        << vxXml::compress(frame.arg(QStringLiteral("&lt;a&gt;").repeated(6600000)), true) << true;
    QTest::newRow("an attribute of 60 MB") << vxXml::compress(
        definitionText(QStringLiteral("<x a=\"%1\"/>").arg(QString(60000000, QLatin1Char('a')))), true)
                                           << true;
}

// A definition holding more text than maxTextSize is refused, saying so,
// inflated no further than that.
void Tst_crCustomReport::textBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    crCustomReport report;
    const bool read = report.fromCompressed(bytes);
    QCOMPARE(read, !refused);
    QCOMPARE(report.refusal(),
        refused ? QStringLiteral("more than %1 bytes of text").arg(crCustomReport::maxTextSize) : QString());
    // Works in both directions because an accepted text has a long title and so cannot leave the
    // object default.
    QCOMPARE(report.isDefault(), refused);
    QVERIFY(debugLines.isEmpty());
}

// A stored definition's three texts count together, in UTF-8.
void Tst_crCustomReport::storedTextsBound()
{
    // Puts the root's name into both tags, so one template serves the three classes.
    const auto text = [](const char *root, const QString &inside) {
        return QStringLiteral("<%1><_Title>%2</_Title></%1>").arg(QLatin1String(root), inside);
    };
    // The tags come on top of this third. Two such texts stay within the bound, while three exceed
    // it by their tags, even though the division rounds down.
    const QString third(crCustomReport::maxTextSize / 3, QLatin1Char('t'));
    const QString tooMuch = QStringLiteral("more than %1 bytes of text").arg(crCustomReport::maxTextSize);

    // The text that fails as the third one below passes here by itself, so it is the sum that is
    // refused and not that text.
    crCustomReport::Check alone;
    QVERIFY(alone.add<crPositionSummary>(text("crPositionSummary", third)));
    crCustomReport::Check together;
    QVERIFY(together.add<crReportSettings>(text("crReportSettings", third)));
    QVERIFY(together.add<crReportFilters>(text("crReportFilters", third)));
    QVERIFY(!together.add<crPositionSummary>(text("crPositionSummary", third)));
    QCOMPARE(together.refusal(), tooMuch);
    // A Check that has refused once stays refused: even an empty text is no longer accepted.
    QVERIFY(!together.add<crReportSettings>(QString()));

    // Half as many characters as bytes allowed, three bytes each.
    crCustomReport::Check wide;
    // With a bound of 3000 these are 1500 characters but 4500 bytes.
    QVERIFY(!wide.add<crReportSettings>(
        text("crReportSettings", QString(crCustomReport::maxTextSize / 2, QChar(0x20AC)))));
    QCOMPARE(wide.refusal(), tooMuch);
}

// Makes a main() without an application object, so nothing tested here may depend on an event
// loop. The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(Tst_crCustomReport)
#include "tst_crcustomreport.moc"
