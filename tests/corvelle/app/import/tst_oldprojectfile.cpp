/*
 * Generated fixture files are put through the three steps that open an old project:
 * wqReadProjectFile unpacks the container to text, wqReformat rewrites the markup, and
 * VXMainDocument::fromString builds the tree. Each step is tested by itself and then all in a row,
 * and the tree made that way is the measure for wqOldProjectReader, which does the work in one
 * streaming pass. The tests share one temporary folder that initTestCase fills, so it has to run
 * first, as Qt Test sees to. Later tests add fixtures of their own there, and the last one builds
 * its containers in memory.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "cvxmlforms.h"
#include "timportfixtures.h"
#include "vxmaindocument.h"
#include "wqoldprojectreader.h"
#include "wqprojectfile.h"

// The container of the previous version's project files and its document:
// the reader's outcomes on files written from the format, the markup
// rewrites and the document tree.
class tst_OldProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the others, and a slot ending in _data before its namesake,
    // once to fill the table whose rows the namesake then runs through.
    void initTestCase();
    void read_data();
    void read();
    void fileNames();
    void cancel_data();
    void cancel();
    void reformat();
    void document_data();
    void document();
    void workedDocument();
    void streamReadsLikeTheDocument();
    void rankingComesPieceByPiece();
    void entitiesBounded_data();
    void entitiesBounded();
    void encodingsAndAttributes_data();
    void encodingsAndAttributes();

private:
    // Joins a path and does not look whether the file exists, so the row for a missing file can
    // use it too.
    QString fixture(const QString &name) const { return _dir.filePath(name); }
    QString sourceText(const QString &name) const
    {
        QFile file(fixture(name + QStringLiteral(".src")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<no source>");
    }

    // Removed with its contents when the test object goes. Tests that write here must pick names
    // that don't clash with the fixtures, and a .rkp file left at the top level is also picked up
    // by streamReadsLikeTheDocument.
    QTemporaryDir _dir;
};

void tst_OldProjectFile::initTestCase()
{
    QVERIFY(_dir.isValid());
    // An empty string means that the generator succeeded; otherwise it is the message to show.
    const QString failed = runRkpFixtures({ QStringLiteral("cases"), _dir.path() });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(runRkpFixtures({ QStringLiteral("worked"), _dir.path() }).isEmpty());
}

// The result and the text are separate outcomes. A bad head or trailer gives false, but damage
// found in a chunk gives true with an empty text, so a caller that looks at the result alone can't
// tell a damaged project from an empty one.
void tst_OldProjectFile::read_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    // "all": the text packed; "empty"; or the expected text itself.
    QTest::addColumn<QString>("text");

    QTest::newRow("chunks to the end") << "normal" << true << "all";
    QTest::newRow("one chunk") << "one-chunk" << true << "all";
    QTest::newRow("header and trailer only") << "empty" << true << "empty";
    // The text length in the trailer may be off in either direction without any loss: the text
    // still comes out whole.
    QTest::newRow("text length too small") << "t2-small" << true << "all";
    QTest::newRow("text length too large") << "t2-large" << true << "all";
    QTest::newRow("character split between chunks") << "utf8-split" << true << "all";
    // These two rows spell out the text they expect, so read() compares with it directly and not
    // with the .src file.
    QTest::newRow("zero byte ends a chunk's text") << "zero-byte" << true << "before";
    QTest::newRow("zero byte in a middle chunk") << "zero-byte-middle" << true << "first-second-third";

    QTest::newRow("first bytes missing") << "head-short" << false << "empty";
    QTest::newRow("first bytes not the magic") << "head-wrong" << false << "empty";
    QTest::newRow("version byte missing") << "version-missing" << false << "empty";
    QTest::newRow("version byte not 1") << "version-wrong" << false << "empty";
    QTest::newRow("trailer magic wrong") << "tail-wrong" << false << "empty";
    QTest::newRow("no room for a trailer") << "tail-short" << false << "empty";
    QTest::newRow("compressed chunk larger than the file") << "t0-huge" << false << "empty";

    // From here the head and trailer pass and the fault lies in a chunk. The expected text is
    // empty, so nothing of a partly read project is handed on.
    QTest::newRow("chunk body cut by the end of the file") << "body-cut" << true << "empty";
    QTest::newRow("compressed length above the trailer's") << "b-above-t0" << true << "empty";
    QTest::newRow("uncompressed length above the trailer's") << "a-above-t1" << true << "empty";
    QTest::newRow("stream longer than its chunk says") << "a-too-small" << true << "empty";
    QTest::newRow("chunk that does not inflate") << "no-inflate" << true << "empty";
    QTest::newRow("stream cut short") << "stream-cut" << true << "empty";
    QTest::newRow("file missing") << "missing" << false << "empty";
}

void tst_OldProjectFile::read()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QString, text);

    QString read;
    QCOMPARE(wqReadProjectFile(fixture(name + QStringLiteral(".rkp")), read), result);
    // The two marker words are tried first, so a row can't use "all" or "empty" as a literal
    // expected text.
    if (text == QLatin1String("all"))
        QCOMPARE(read, sourceText(name));
    else if (text == QLatin1String("empty"))
        QCOMPARE(read, QString());
    else
        QCOMPARE(read, text);
}

void tst_OldProjectFile::fileNames()
{
    // Names are used as they are, also outside Latin-1.
    const QString name = fixture(QStringLiteral("Übersicht 日本語.rkp"));
    // A copy of a file known to read well: if this read fails, the name is the cause and not the
    // content.
    QVERIFY(QFile::copy(fixture(QStringLiteral("normal.rkp")), name));
    QString read;
    QVERIFY(wqReadProjectFile(name, read));
    QCOMPARE(read, sourceText(QStringLiteral("normal")));

    // A folder is no file, and a FIFO is not opened (that would block).
    read.clear();
    // The text was cleared above, so the isEmpty check at the end shows that neither refused call
    // put anything in it.
    QVERIFY(!wqReadProjectFile(_dir.path(), read));
    const QString fifo = fixture(QStringLiteral("pipe.rkp"));
    // mkfifo takes the name as bytes, hence encodeName. It fails if the name is already taken, so
    // this fixture can be made once per folder.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!wqReadProjectFile(fifo, read));
    QVERIFY(read.isEmpty());
}

// The characters expected are the polls times 1000: 3 polls let three chunks through, which is
// 3000. Counting bytes as characters holds as long as that part of the text is one byte per
// character.
void tst_OldProjectFile::cancel_data()
{
    QTest::addColumn<int>("polls");
    QTest::addColumn<int>("characters");

    // normal.rkp holds chunks of 1000 bytes.
    QTest::newRow("before the first chunk") << 0 << 0;
    QTest::newRow("after the first chunk") << 1 << 1000;
    QTest::newRow("after the third chunk") << 3 << 3000;
}

void tst_OldProjectFile::cancel()
{
    QFETCH(int, polls);
    QFETCH(int, characters);

    tCancelAfter progress(polls);
    QString read;
    // Cancelling is no failure: the result stays true and the text holds the chunks finished
    // before it. With 0 polls that is the empty text, as left(0) gives.
    QVERIFY(wqReadProjectFile(fixture(QStringLiteral("normal.rkp")), read, &progress));
    QCOMPARE(read, sourceText(QStringLiteral("normal")).left(characters));
}

void tst_OldProjectFile::reformat()
{
    // Traced: the l, s and m tags vanish, <i __v= becomes <std::list value=, <cp __f= becomes
    // <std::map first=, and an F right after < or </ gets an underscore. The unfinished "<F" and
    // the "__v=1" inside FX are content, yet they change in the same way.
    QString text
        = QStringLiteral("<l><i __v=\"a\"/></l><s></s><m><cp __f=\"k\"><FX>__v=1 __f=2 <F</FX></cp></m>");
    wqReformat(text);
    // Content is rewritten like markup.
    QCOMPARE(text,
        QStringLiteral(
            "<std::list value=\"a\"/><std::map first=\"k\"><_FX>value=1 first=2 <_F</_FX></std::map>"));

    // Each rewrite works on what the one before gave ("<<l>F" becomes "<F",
    // then "<_F"), however the text is cut into pieces: the reference is
    // Qt's own replace, one rewrite after the other over the whole text. Texts
    // made of the patterns' pieces at random, cut into pieces at random.
    const QStringList parts = { "<l>", "</l>", "<s>", "</s>", "<m>", "</m>", "<F", "</F", "<i ", "__v=", "<cp ",
        "</cp>", "__f=", "<", ">", "/", "_", "l", "F", "c", "p", " ", "x", "=", "v", "f", "i" };
    // The fixed seed gives the same texts and cuts on each run, so a failing round can be
    // repeated.
    QRandomGenerator random(11);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper limit of bounded is exclusive: a text has 1 to 39 parts.
        for (int n = int(random.bounded(1, 40)); n > 0; --n)
            text += parts.at(int(random.bounded(qsizetype(parts.size()))));
        QString expected = text;
        // The order of the pairs is part of the rule, since a removal can create a pattern that a
        // later pair matches; keep it the same as in the reader. The first entry names std::pair
        // to fix the element type, and the others are converted to it.
        for (const auto &rewrite : { std::pair { "<l>", "" }, { "</l>", "" }, { "<s>", "" }, { "</s>", "" },
                 { "<m>", "" }, { "</m>", "" }, { "<F", "<_F" }, { "</F", "</_F" }, { "<i ", "<std::list " },
                 { "__v=", "value=" }, { "<cp ", "<std::map " }, { "</cp>", "</std::map>" },
                 { "__f=", "first=" } })
            expected.replace(QLatin1String(rewrite.first), QLatin1String(rewrite.second));
        // The stream carries state from one piece to the next, so each text needs a new one.
        wqReformatStream stream;
        QString pieces;
        for (qsizetype at = 0; at < text.size();) {
            // Pieces of 1 to 11 characters, while the longest pattern has 5, so cuts fall inside
            // patterns as well as between them. The last size may reach past the end; mid() then
            // returns what is left.
            const qsizetype size = random.bounded(1, 12);
            pieces += stream.feed(text.mid(at, size));
            at += size;
        }
        // A text may end in the start of a pattern, such as "<", which can't be settled until it
        // is known that nothing follows. Without this call such an ending would be missing from
        // the comparison.
        pieces += stream.finish();
        QCOMPARE(pieces, expected);
    }
}

// A refused text leaves the document at its default, just as an empty project does. The message
// column tells some refusals apart: another root element is passed over silently, while broken
// markup gives a debug line.
void tst_OldProjectFile::document_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isDefault");
    // The debug line a refused text gives (a pattern), or none.
    QTest::addColumn<QString>("message");
    // What was read: "report:<id>", "archive:<key>=<date>", "urls:<a,b>", "engines:<ids>", or nothing.
    QTest::addColumn<QString>("check");

    const QString open = QStringLiteral("<VXMainDocument>");
    const QString close = QStringLiteral("</VXMainDocument>");
    QTest::newRow("another root") << "<rRequest><_GUID>x</_GUID></rRequest>" << true << ""
                                  << "";
    QTest::newRow("not well-formed") << "<VXMainDocument><JTUrls>" << true
                                     << " in VXMainDocument at line=1 and column="
                                     << "";
    QTest::newRow("nothing in it") << open + close << true << ""
                                   << "";
    QTest::newRow("only a saved report") << open
            + "<WQSavedReports><std::map first=\"1\"><WQSavedReport _FReportID=\"4\"/></std::map>"
              "</WQSavedReports>"
            + close << false << ""
                                         << "report:4";
    // The path alone makes the document differ from the default, although no report was saved. The
    // check column is empty, so document() looks at isDefault and nothing more.
    QTest::newRow("only a last path")
        << open + "<WQSavedReports><_FLastPath>C:/r</_FLastPath></WQSavedReports>" + close << false << ""
        << "";
    QTest::newRow("first item of a key wins") << open
            + "<JTArchive><std::map first=\"7\"><JTTerms><_FDate>first</_FDate></JTTerms></std::map>"
              "<std::map first=\"7\"><JTTerms><_FDate>second</_FDate></JTTerms></std::map></JTArchive>"
            + close << false << ""
                                              << "archive:7=first";
    // A key that is no number counts as 0 and its item is kept, so "x1" is found under key 0.
    QTest::newRow("key that is no number") << open
            + "<JTArchive><std::map first=\"x1\"><JTTerms><_FDate>d</_FDate></JTTerms></std::map>"
              "</JTArchive>"
            + close << false << ""
                                           << "archive:0=d";
    // LIST and std::list are both taken as items, but vector is not: of a, b and c, the first two
    // remain.
    QTest::newRow("item tags of any case")
        << open + "<JTUrls><LIST value=\"a\"/><std::list value=\"b\"/><vector value=\"c\"/></JTUrls>" + close
        << false << ""
        << "urls:a,b";
    // The id "x" is read as 0 and still takes its place in the list; it is not dropped.
    QTest::newRow("engine ids") << open
            + "<JTEngineSelection><std::list value=\"131\"/><std::list value=\"x\"/></JTEngineSelection>"
            + close << false << ""
                                << "engines:131,0";
    QString deep = open;
    // With the root, 301 elements are opened and none is closed. The depth has to be refused
    // before the parser meets the end of the text, or the message would be the one for broken
    // markup.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("<JTUrls>");
    QTest::newRow("nested too deeply") << deep << true << "elements nested deeper than 256 in VXMainDocument"
                                       << "";
}

void tst_OldProjectFile::document()
{
    QFETCH(QString, text);
    QFETCH(bool, isDefault);
    QFETCH(QString, message);
    QFETCH(QString, check);

    // Has to be set up before the parse. Qt Test also fails the row if the line never comes. The
    // text is escaped because it is matched as a regular expression, anywhere in the line.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(message)));
    VXMainDocument document;
    // The return value is left aside because some rows are meant to be refused; isDefault covers
    // both outcomes.
    document.fromString(text);
    QCOMPARE(document.isDefault(), isDefault);

    // The check is split at its first colon: "archive:7=first" gives the kind "archive" and the
    // value "7=first", which is split again at "=" into key 7 and date "first".
    const QString kind = check.section(QLatin1Char(':'), 0, 0);
    const QString value = check.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("report")) {
        QCOMPARE(document.WQSavedReports.size(), size_t(1));
        QCOMPARE(document.WQSavedReports.at(1)._FReportID, value.toInt());
    } else if (kind == QLatin1String("archive")) {
        QCOMPARE(document.JTArchive.size(), size_t(1));
        QCOMPARE(document.JTArchive.at(value.section(QLatin1Char('='), 0, 0).toInt())._FDate,
            value.section(QLatin1Char('='), 1));
    } else if (kind == QLatin1String("urls")) {
        QCOMPARE(QStringList(document.JTUrls.begin(), document.JTUrls.end()).join(QLatin1Char(',')), value);
    } else if (kind == QLatin1String("engines")) {
        QStringList ids;
        for (int id : document.JTEngineSelection)
            ids << QString::number(id);
        QCOMPARE(ids.join(QLatin1Char(',')), value);
    }
}

void tst_OldProjectFile::workedDocument()
{
    QString text;
    QVERIFY(wqReadProjectFile(fixture(QStringLiteral("worked.rkp")), text));
    QFile xml(fixture(QStringLiteral("worked.xml")));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QCOMPARE(text, QString::fromUtf8(xml.readAll()));
    // The parse below knows the rewritten names, such as std::list and _FDate, so the rewriting
    // has to come first.
    wqReformat(text);
    VXMainDocument document;
    QVERIFY(document.fromString(text));
    QVERIFY(!document.isDefault());
    QCOMPARE(document._FSelectionTemplate, QStringLiteral("t"));
    // Blanks around an address are part of the value and are kept.
    QCOMPARE(QStringList(document.JTUrls.begin(), document.JTUrls.end()),
        (QStringList {
            QStringLiteral(" http://www.b-example.com/x "), QStringLiteral("http://a-example.com/") }));
    QCOMPARE(QStringList(document.JTSearchTerms.begin(), document.JTSearchTerms.end()),
        (QStringList { QStringLiteral("blue widget"), QStringLiteral("o'neil") }));
    // The ids are not in ascending order, which shows that the list keeps the order of the file.
    QCOMPARE(std::vector<int>(document.JTEngineSelection.begin(), document.JTEngineSelection.end()),
        (std::vector<int> { 131, 77777, 224 }));
    const JTTerms &ranking = document.JTArchive.at(1);
    QCOMPARE(ranking._FDate, QStringLiteral("20070315"));
    QCOMPARE(ranking._FComment, QStringLiteral("c"));
    // A ranking is looked up by keyword and then by engine, and the results by number. at() throws
    // if a key is absent, so a missing level can't pass as an empty one.
    const JTResults &results = ranking.at(QStringLiteral("blue widget")).at(131);
    QCOMPARE(results.size(), size_t(3));
    // The key is 3 but _FRank is 11: the number of a result in its list is not its rank.
    const JTResult &third = results.at(3);
    QCOMPARE(third._FTitle, QStringLiteral("T3"));
    QCOMPARE(third._FHyperlink, QStringLiteral("http://www.a-example.com/3"));
    QCOMPARE(third._FMatchingText, QStringLiteral("www.a-example.com"));
    QCOMPARE(third._FRank, QStringLiteral("11"));
    QCOMPARE(third._FPageNum, QStringLiteral("2"));
    QCOMPARE(third._FPagePos, QStringLiteral("1"));
}

// The file read as a stream gives what reading its whole text into the
// document gives: the reference reads the text whole, rewrites it with Qt's
// replace and parses it with the DOM. Over the reader's cases, documents
// whose markup the reading rules treat in special ways, each cut into chunks
// of 1, 3 and 4096 bytes, and a thousand damaged files.
void tst_OldProjectFile::streamReadsLikeTheDocument()
{
    const QString documents = _dir.filePath(QStringLiteral("documents"));
    const QString fuzz = _dir.filePath(QStringLiteral("fuzz"));
    QVERIFY(runRkpFixtures({ QStringLiteral("documents"), documents }).isEmpty());
    QVERIFY(runRkpFixtures({ QStringLiteral("fuzz"), fuzz, QStringLiteral("1000"), QStringLiteral("7") }).isEmpty());
    QStringList files;
    // Each folder is listed without its subfolders, so the three sets don't overlap. QDir::Files
    // leaves out the FIFO that fileNames may have made, which would block when opened.
    for (const QString &folder : { _dir.path(), documents, fuzz }) {
        for (const QString &name : QDir(folder).entryList({ QStringLiteral("*.rkp") }, QDir::Files, QDir::Name))
            files << QDir(folder).filePath(name);
    }
    QVERIFY(files.size() > 1000);

    // Damaged files make the parser write debug lines by the hundred. The handler is put back
    // after the loop.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int usable = 0;
    for (const QString &file : std::as_const(files)) {
        QString text;
        VXMainDocument whole;
        // If the container is refused, the reference document stays at its default, which is what
        // the stream's outcome is then held against.
        if (wqReadProjectFile(file, text)) {
            for (const auto &rewrite : { std::pair { "<l>", "" }, { "</l>", "" }, { "<s>", "" }, { "</s>", "" },
                     { "<m>", "" }, { "</m>", "" }, { "<F", "<_F" }, { "</F", "</_F" },
                     { "<i ", "<std::list " }, { "__v=", "value=" }, { "<cp ", "<std::map " },
                     { "</cp>", "</std::map>" }, { "__f=", "first=" } })
                text.replace(QLatin1String(rewrite.first), QLatin1String(rewrite.second));
            whole.fromString(text);
        }

        VXMainDocument streamed;
        wqOldProjectReader::Pass pass;
        pass.head = &streamed;
        // Rankings go to this callback and not into head, so they are gathered here to make the
        // two trees comparable. emplace keeps the first ranking of a key, the same rule that the
        // document follows.
        pass.ranking = [&streamed](int key, JTTerms &ranking) {
            streamed.JTArchive.emplace(key, ranking);
            return true;
        };
        // Rankings may come before the stream finds the file unreadable.
        if (wqOldProjectReader(file).read(pass) != wqOldProjectReader::Result::Read) {
            // Where the stream gives up, the whole-text way must have ended with nothing usable.
            // What was already streamed is not compared, since it may hold rankings from before
            // the damage.
            QVERIFY2(whole.isDefault(), qPrintable(file));
            continue;
        }
        QVERIFY2(streamed == whole, qPrintable(file));
        if (!whole.isDefault())
            ++usable;
    }
    qInstallMessageHandler(previous);
    qInfo("%d of %lld files hold an old project", usable, qlonglong(files.size()));
    // Guards the test itself: if nearly all files were unusable, the loop would mostly compare one
    // empty document with another.
    QVERIFY(usable > 40);
}

// A sink gets a ranking piece by piece as the file is read, never whole:
// results come while the ranking is still being read.
void tst_OldProjectFile::rankingComesPieceByPiece()
{
    const QString file = _dir.filePath(QStringLiteral("bench.rkp"));
    // One ranking of 20 keywords x 2 engines x 50 results, in chunks of 64 KiB.
    QVERIFY(runRkpFixtures({ QStringLiteral("bench"), file, QStringLiteral("1"), QStringLiteral("20"),
                               QStringLiteral("2"), QStringLiteral("50") })
                .isEmpty());
    // Counts the calls and returns true from each of them to let the reading go on.
    class Counter : public wqOldProjectReader::RankingSink
    {
    public:
        int begun = 0, keywords = 0, engines = 0, results = 0, ended = 0;
        QString date;
        bool begin(int) override
        {
            ++begun;
            return true;
        }
        bool keyword(const QString &) override
        {
            ++keywords;
            return true;
        }
        bool engine(int) override
        {
            ++engines;
            return true;
        }
        bool result(int, JTResult &) override
        {
            ++results;
            return true;
        }
        bool end(const QString &, const QString &endDate) override
        {
            date = endDate;
            ++ended;
            return true;
        }
    } counter;
    QList<int> underWay; // results handed on by each chunk's end while the ranking was read
    wqOldProjectReader::Pass pass;
    // Neither head nor ranking is set here: a pass works with a sink alone.
    pass.sink = &counter;
    pass.progress = [&](qint64, qint64) {
        // Counts are noted between begin and end of the ranking, so chunks before and after it
        // don't blur the picture.
        if (counter.begun && !counter.ended)
            underWay << counter.results;
        return true;
    };
    QCOMPARE(wqOldProjectReader(file).read(pass), wqOldProjectReader::Result::Read);
    QCOMPARE(counter.begun, 1);
    QCOMPARE(counter.keywords, 20);
    // Engines are announced anew under each keyword: 20 x 2 = 40, and 40 x 50 results make 2000.
    QCOMPARE(counter.engines, 40);
    QCOMPARE(counter.results, 2000);
    QCOMPARE(counter.ended, 1);
    QCOMPARE(counter.date, QStringLiteral("20070101"));
    QVERIFY2(underWay.size() > 3, qPrintable(QString::number(underWay.size())));
    // A reader that gathered the ranking first and then handed it on would show 0 or 2000 here.
    // One count in between proves that results came while chunks were still being read.
    QVERIFY(std::any_of(underWay.cbegin(), underWay.cend(), [](int n) { return n > 0 && n < 2000; }));
}

// References to entities of text expand as the parser reads them: 3 MB of
// references to one of 4,000 characters took 47 s and 15 GB. What they may
// add is bounded before the parser sees them, however the text comes.
void tst_OldProjectFile::entitiesBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    // In chunks of one byte each reference is split over several chunks, so the bound must hold
    // across the pieces.
    for (const char *chunk : { "1", "4096" }) {
        QTest::addRow("up to the bound, in chunks of %s", chunk)
            << QStringLiteral("within-%1").arg(chunk) << true;
        QTest::addRow("past the bound, in chunks of %s", chunk)
            << QStringLiteral("past-%1").arg(chunk) << false;
        QTest::addRow("nested, past the bound, in chunks of %s", chunk)
            << QStringLiteral("nested-past-%1").arg(chunk) << false;
    }
}

void tst_OldProjectFile::entitiesBounded()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    const QString folder = _dir.filePath(QStringLiteral("entities"));
    // The first row makes the files for all the rows, and the later ones find the folder in place.
    if (!QFileInfo::exists(folder))
        QVERIFY(runRkpFixtures({ QStringLiteral("entities"), folder }).isEmpty());

    VXMainDocument streamed;
    wqOldProjectReader::Pass pass;
    pass.head = &streamed;
    QString why;
    if (!read)
        QTest::ignoreMessage(
            QtDebugMsg, "entities that would expand past 4194304 characters in VXMainDocument");
    const wqOldProjectReader::Result result
        = wqOldProjectReader(folder + QStringLiteral("/entities-%1.rkp").arg(name)).read(pass, &why);
    if (read) {
        QCOMPARE(result, wqOldProjectReader::Result::Read);
        // 4096 x 1024 is 4194304, exactly the bound, and the text is one character longer with its
        // "&". So the bound is on what the entities add and not on the length of a value.
        QCOMPARE(streamed._FSelectionTemplate, QString(4096 * 1024, u'x') + u'&');
        QCOMPARE(QStringList(streamed.JTUrls.begin(), streamed.JTUrls.end()), QStringList { "a.com" });
    } else {
        QCOMPARE(result, wqOldProjectReader::Result::Unreadable);
        // The reason handed to the caller is a full sentence for the user, apart from the debug
        // line expected above.
        QCOMPARE(why,
            QStringLiteral("The project in the file is too large: its entities would expand to more than "
                           "4194304 characters."));
    }
}

namespace {

// The container of text, in chunks of chunk bytes.
QByteArray packed(const QByteArray &text, int chunk)
{
    // Numbers in the container are four bytes each, lowest byte first, whatever the machine's own
    // order.
    const auto le = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    QByteArray body;
    quint32 t0 = 0;
    quint32 t1 = 0;
    for (qsizetype at = 0; at < text.size(); at += chunk) {
        const QByteArray part = text.mid(at, chunk);
        // qCompress puts the uncompressed length in four bytes before the zlib stream. The
        // container has its own length fields, so those bytes must go or the chunk would not
        // inflate.
        const QByteArray stream = qCompress(part).mid(4); // without Qt's length
        body += le(quint32(part.size())) + le(quint32(stream.size())) + stream;
        // The trailer holds the largest compressed and the largest uncompressed chunk size, which
        // a reader checks each chunk against. For 5 bytes of text in chunks of 4, the parts are 4
        // and 1 bytes, so t1 is 4 and the text length is 5.
        t0 = std::max(t0, quint32(stream.size()));
        t1 = std::max(t1, quint32(part.size()));
    }
    // The layout is magic, version character, chunks, three numbers and the magic again. An empty
    // text has no chunks and gives 6 + 17 = 23 bytes.
    return "KQM10"
           "1"
        + body + le(t0) + le(t1) + le(quint32(text.size())) + "KQM10";
}

// The names are numbered because a tag with the same attribute twice is not well-formed and would
// be refused for that. Two give a0 and a1, each with a blank before it, to fit right behind a tag
// name.
QString attributes(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1=\"\"").arg(i);
    return text;
}

} // namespace

// An old project is UTF-8 text: one whose declaration names UTF-16 or
// UTF-32 (with the document in it, deep or expanding) is refused for that,
// before the parser sees it. Nor does the parser see a tag of more
// attributes than a document's parse allows (Qt's reader took 50 s on one
// of 150,000); up to the bound, a file reads.
void tst_OldProjectFile::encodingsAndAttributes_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why"); // empty: read

    // Written in the old markup, since the reader does the rewriting. The place after JTUrls takes
    // the attributes, or nothing.
    const QString doc
        = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE VXMainDocument>\n<VXMainDocument>"
                         "<FSelectionTemplate>t</FSelectionTemplate><JTUrls%1><l><i __v=\"a.com\"/>"
                         "</l></JTUrls></VXMainDocument>");
    for (const Wide wide : allWide()) {
        const QString why
            = QStringLiteral("The file is damaged: its text is not in the encoding of a project "
                             "file (The XML declaration names the encoding \"%1\", but the "
                             "document's first bytes are ASCII).")
                  .arg(QLatin1String(declaredName(wide)));
        for (const int chunk : { 1, 4096 }) {
            QTest::addRow("20,000 deep, declared %s in ASCII, in chunks of %d", label(wide), chunk)
                << packed(disguised(deepened(doc.arg(QString()), 20000), wide), chunk) << why;
            QTest::addRow("2,000 references to a long entity, declared %s in ASCII, in chunks of %d",
                label(wide), chunk)
                << packed(disguised(expanded(doc.arg(QString()), 2000), wide), chunk) << why;
        }
    }
    const QString tooMany = QStringLiteral(
        "The project in the file is damaged: one of its elements has more than 1024 attributes.");
    // This row and the next stand on either side of the bound: 1024 attributes read and 1025 are
    // refused.
    QTest::newRow("1,024 attributes in one tag")
        << packed(doc.arg(attributes(1024)).toUtf8(), 4096) << QString();
    QTest::newRow("1,025 attributes in one tag")
        << packed(doc.arg(attributes(1025)).toUtf8(), 4096) << tooMany;
    QTest::newRow("150,000 attributes in one tag, in chunks of 64 KiB")
        << packed(doc.arg(attributes(150000)).toUtf8(), 65536) << tooMany;
}

void tst_OldProjectFile::encodingsAndAttributes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);

    const QString path = _dir.filePath(QStringLiteral("encodings.rkp"));
    QFile out(path);
    // All rows use the same file name, so what a longer earlier row left has to be cut off.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(file), file.size());
    // Closing writes out what is still buffered; the reader opens the file by its name and would
    // otherwise find it incomplete.
    out.close();

    VXMainDocument streamed;
    wqOldProjectReader::Pass pass;
    pass.head = &streamed;
    QString said;
    if (!why.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(" in VXMainDocument$")));
    const wqOldProjectReader::Result result = wqOldProjectReader(path).read(pass, &said);
    // On success the reason stays empty, so one comparison serves the rows that read as well as
    // those refused.
    QCOMPARE(said, why);
    QCOMPARE(
        result, why.isEmpty() ? wqOldProjectReader::Result::Read : wqOldProjectReader::Result::Unreadable);
    if (why.isEmpty()) {
        QCOMPARE(streamed._FSelectionTemplate, QStringLiteral("t"));
        QCOMPARE(QStringList(streamed.JTUrls.begin(), streamed.JTUrls.end()), QStringList { "a.com" });
    }
}

QTEST_GUILESS_MAIN(tst_OldProjectFile)
#include "tst_oldprojectfile.moc"
