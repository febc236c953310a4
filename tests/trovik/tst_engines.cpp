// The shipped engine definitions of Google, Bing and DuckDuckGo, run by the
// real trovik on saved result pages of those engines: once served by a local
// server standing in for the engine's host, once from the page cache with
// -parse. What trovik extracts is compared with a listing read off the pages
// independently (expected.tsv beside the pages).

#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>

#include "cvtesthttpserver.h"
#include "researchengine.h"
#include "sesearchengine.h"

namespace {

// The space is deliberate material for the test: it has to survive the encoding in the request and
// come back unchanged in the results.
const QString keyword = QStringLiteral("test keyword");

// An unreadable file gives an empty array, which callers test for where the difference matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts a partial write as failure and needs the target folder to exist.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Describes one engine for the extraction rows. pageValues is indexed by page number minus one.
struct tEngine
{
    int id = 0;
    QString folder; // under serp-samples
    QString host; // of the definition, replaced by the local server's
    QString path; // the result pages' path
    QString pageParameter; // the query item that tells the pages apart ...
    QStringList pageValues; // ... and its value on pages 1, 2, 3 (empty: absent)
};

} // namespace

// QtTest stores column values in QVariant, which needs the type declared. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(tEngine)

class Tst_engines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void extraction_data();
    void extraction();
    void splitOrganicList_data();
    void splitOrganicList();
    void definitionCheck();

private:
    // Both this and the two paths built on it end in a slash, since file names are appended
    // directly.
    QString dataPath() const { return _dataHome + QStringLiteral("/Bexmoor/Corvelle/6/"); }
    QString enginesPath() const { return dataPath() + QStringLiteral("engines/"); }
    QString cachePath() const { return dataPath() + QStringLiteral("cache/"); }
    QString samplePath(const tEngine &engine, int page) const;
    bool installServed(const tEngine &engine, const QString &serverUrl) const;
    int runTrovik(const QStringList &arguments, QByteArray *output = nullptr) const;

    QTemporaryDir _temporaryHome;
    QString _dataHome;
    QString _trovik;
};

QString Tst_engines::samplePath(const tEngine &engine, int page) const
{
    return QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/test-keyword-page%2.html")
        .arg(engine.folder)
        .arg(page);
}

// The shipped definition with the engine's host replaced by the server's,
// compressed into the engines folder as trovik reads it.
bool Tst_engines::installServed(const tEngine &engine, const QString &serverUrl) const
{
    // Starts from the readable XML and not from the shipped .edf, because the host has to be
    // replaced in plain text before compression.
    QString text
        = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.xml").arg(engine.id)));
    // Without this check a changed host in the definition would leave the text as it is, and
    // trovik would contact the real engine.
    if (!text.contains(engine.host))
        return false;
    // Replaces each occurrence, so other parts of the definition that name the host follow the
    // local server too.
    text.replace(engine.host, serverUrl);
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    seSearchEngine definition;
    // The output file is named after engine.id, so a definition carrying another id is turned down
    // here.
    if (!definition.load(&buffer) || definition._EngineID != engine.id)
        return false;
    return writeFile(enginesPath() + QStringLiteral("%1.edf").arg(engine.id), definition.toCompressed());
}

// Returns the exit code, -1 when the process did not start or finish within two minutes, and -2
// after a crash. In the -1 case the output argument is left untouched.
int Tst_engines::runTrovik(const QStringList &arguments, QByteArray *output) const
{
    QProcess process;
    process.setProgram(_trovik);
    process.setArguments(arguments);
    // Error text is merged into the normal output, so that a failing test can print everything
    // trovik said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void Tst_engines::initTestCase()
{
    _trovik = QStringLiteral(CORVELLE_BIN_DIR "/trovik");
    // A failure in this function makes QtTest skip the test functions, so a missing program gives
    // one clear message and not a failure in each row.
    QVERIFY2(QFileInfo(_trovik).isExecutable(), qPrintable(_trovik));
    // Run by hand, keep off the user's data folder; trovik inherits it.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        QVERIFY(_temporaryHome.isValid());
        qputenv("XDG_DATA_HOME", _temporaryHome.path().toUtf8());
    }
    _dataHome = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"));
}

// QtTest calls this before each data row as well, so the served and the parsed run of one engine
// share nothing.
void Tst_engines::init()
{
    // Nothing of an earlier run (cached pages, cookies, results) may count.
    QVERIFY(QDir(dataPath()).removeRecursively());
    QVERIFY(QDir().mkpath(enginesPath()));
    QVERIFY(QDir().mkpath(cachePath()));
}

void Tst_engines::extraction_data()
{
    QTest::addColumn<tEngine>("engine");
    QTest::addColumn<bool>("served"); // else -parse over the cache
    QTest::addColumn<QStringList>("totals"); // page item total_natural of pages 1, 2, 3
    QTest::addColumn<QStringList>("hosts"); // "page set rank host" spot checks

    // The last list gives the page parameter as the saved pages' own links carry it. Page 1 is
    // asked for without the parameter, hence the empty first value.
    const tEngine google { 1, "google", "https://www.google.com", "/search", "start", { "", "10", "20" } };
    // The steps are uneven here, 7 and then 17, so the values cannot be worked out from the page
    // number.
    const tEngine bing { 2, "bing", "https://www.bing.com", "/search", "first", { "", "7", "17" } };
    const tEngine duckDuckGo { 3, "duckduckgo", "https://duckduckgo.com", "/", "page", { "", "2", "3" } };
    const QStringList googleTotals { "298,000,000", "234,000,000", "234,000,000" };
    const QStringList bingTotals(3, QStringLiteral("3 600 000")); // "3&#160;600&#160;000", simplified
    const QStringList googleHosts { "1 natural 4 wikipedia.org", "1 sponsored_top 1 semrush.com",
        "3 natural 1 nerdcoach.com" };
    const QStringList bingHosts { "2 natural 1 sourceforge.net", "1 sponsored_bottom 1 adobe.com" };
    const QStringList duckDuckGoHosts { "1 natural 3 wikipedia.org", "3 sponsored_top 1 seoprofiler.com" };

    // Each engine runs twice against the same expectations: served exercises fetching and
    // following links, parsed only the extraction.
    for (bool served : { true, false }) {
        const char *mode = served ? "served" : "parsed";
        QTest::addRow("Google %s", mode) << google << served << googleTotals << googleHosts;
        QTest::addRow("Bing %s", mode) << bing << served << bingTotals << bingHosts;
        // No total is expected for this engine, and the empty strings match the value the test
        // uses when the page item is absent.
        QTest::addRow("DuckDuckGo %s", mode)
            << duckDuckGo << served << QStringList(3, QString()) << duckDuckGoHosts;
    }
}

// Prepares the pages either behind a server or in the cache, runs trovik once, and compares the
// results file with the listing. The checks after the run are common to both modes, apart from the
// download time and the requests.
void Tst_engines::extraction()
{
    QFETCH(tEngine, engine);
    QFETCH(bool, served);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, hosts);

    // Declared outside the branch because it must keep running until trovik has finished. In the
    // parsed mode it is never started.
    cvTestHttpServer server;
    const QString results = QStringLiteral("%1.r").arg(engine.id);
    QStringList arguments { "-engine", QString::number(engine.id), "-keywords", keyword, "-results",
        results };
    if (served) {
        QMap<QString, QByteArray> pages;
        for (int page = 1; page <= 3; ++page) {
            const QByteArray text = readFile(samplePath(engine, page));
            QVERIFY(!text.isEmpty());
            pages.insert(engine.pageValues.at(page - 1), text);
        }
        const QString parameter = engine.pageParameter;
        // The handler is called later, during the trovik run, when this block and its locals are
        // gone, so it captures the map and the parameter name by value.
        server.route(engine.path.toUtf8(), [pages, parameter](const cvTestHttpServer::Request &request) {
            // The request target is only a path with a query, so a dummy scheme and host are put
            // in front to make a complete URL for parsing.
            const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target).query());
            // A missing parameter gives an empty string, which is the key of page 1. Google's
            // "start=10" gives "10" and so page 2.
            const QString value = query.queryItemValue(parameter);
            // Any other value gets a 404, so a wrongly followed link cannot pass as a valid page.
            if (!pages.contains(value))
                return cvTestHttpServer::Reply::html("<html><body>no such page</body></html>", 404);
            cvTestHttpServer::Reply reply;
            reply.header("Content-Type", "text/html; charset=UTF-8");
            reply.body = pages.value(value);
            return reply;
        });
        // The server has to be started before installServed asks for its address.
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(installServed(engine, server.url(QString())));
    } else {
        // The definition as shipped, hosts of the real engines included:
        // nothing may be fetched.
        QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.edf").arg(engine.id),
            enginesPath() + QStringLiteral("%1.edf").arg(engine.id)));
        // Cached pages are found by name: engine id, 0 and page number, for example "2.0.3.html"
        // for Bing's third page.
        for (int page = 1; page <= 3; ++page)
            QVERIFY(QFile::copy(samplePath(engine, page),
                cachePath() + QStringLiteral("%1.0.%2.html").arg(engine.id).arg(page)));
        arguments << "-parse";
    }

    QByteArray output;
    const int exitCode = runTrovik(arguments, &output);
    QVERIFY2(exitCode == 0,
        qPrintable(QStringLiteral("exit code %1: %2").arg(exitCode).arg(QString::fromUtf8(output))));

    // Trovik was given only the bare file name and puts the results in its cache folder.
    QFile file(cachePath() + results);
    QVERIFY(file.open(QIODevice::ReadOnly));
    reSearchEngine found;
    QVERIFY(found.load(&file));
    QCOMPARE(found._EngineID, engine.id);
    QCOMPARE(found._Keyword, keyword);

    // Every result of pages 1 to 3, in the expected listing's form.
    QStringList got;
    // Turns the results into lines of page, set, rank, link and title, separated by tabs, which is
    // the layout of expected.tsv.
    for (int page = 1; page <= 3; ++page) {
        QVERIFY2(found.rePages.count(page), qPrintable(QStringLiteral("page %1 missing").arg(page)));
        const rePageResults &entry = found.rePages.at(page);
        for (const auto &[set, items] : entry.reResultSets) {
            // Ranks start again for each set on each page.
            int rank = 0;
            for (const reResultItems &item : items) {
                ++rank;
                got << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                           .arg(page)
                           .arg(set)
                           .arg(rank)
                           .arg(item.count("url") ? item.at("url") : QString())
                           .arg(item.count("title") ? item.at("title") : QString());
                // The listing has no column for the text, so only the first result of each set is
                // checked for having one.
                if (rank == 1)
                    QVERIFY2(item.count("body"), qPrintable(got.last()));
            }
        }
        // A page without the item gives an empty total, which is what the DuckDuckGo rows expect.
        const QString total
            = entry.rePageItems.count("total_natural") ? entry.rePageItems.at("total_natural") : QString();
        QCOMPARE(total, totals.at(page - 1));
        // A page taken from the cache has no download time; anything else would mean that it was
        // fetched.
        if (!served)
            QCOMPARE(entry._DownloadSeconds, 0.0);
    }
    // Three pages are the end of the run, even where the last sample links to a further one.
    QVERIFY(!found.rePages.count(4));
    QStringList expected = QString::fromUtf8(
        readFile(QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/expected.tsv").arg(engine.folder)))
                               .split(u'\n', Qt::SkipEmptyParts);
    // A missing listing reads as empty and is reported here as such, not as a long list of
    // unexpected results.
    QVERIFY(!expected.isEmpty());
    // The sets come out in map order and the file has its own order, so both sides are sorted.
    // Nothing is lost by that, since each line carries its page, set and rank.
    expected.sort();
    got.sort();
    QCOMPARE(got, expected);

    // The check "1 natural 4 wikipedia.org" splits into page 1, set natural, rank 4 and the host,
    // and reads the item at index 3.
    for (const QString &check : hosts) {
        const QStringList parts = check.split(u' ');
        const reResults &items = found.rePages.at(parts.at(0).toInt()).reResultSets.at(parts.at(1));
        const reResultItems &item = items.at(parts.at(2).toInt() - 1);
        QCOMPARE(item.count("host") ? item.at("host") : QString(), parts.at(3));
    }

    if (served) {
        // Page 1 by the definition's URL, pages 2 and 3 as the pages lead.
        const QList<cvTestHttpServer::Request> requests = server.requests();
        // Exactly three requests: no page was asked for twice and nothing else was fetched from
        // this host.
        QCOMPARE(requests.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QUrlQuery query(QUrl::fromEncoded("http://h" + requests.at(page - 1).target).query());
            QCOMPARE(requests.at(page - 1).method, QByteArray("GET"));
            QCOMPARE(query.queryItemValue(engine.pageParameter), engine.pageValues.at(page - 1));
            // QUrlQuery leaves a plus sign as it is, because only form encoding reads it as a
            // space. It is replaced here, so "test+keyword" and "test%20keyword" both match.
            QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded).replace(u'+', u' '), keyword);
        }
    }
}

namespace {

// The sample page's text from `from` up to `to`, `to` itself included; empty
// when either is missing.
QByteArray cut(const QByteArray &page, const QByteArray &from, const QByteArray &to)
{
    const qsizetype a = page.indexOf(from);
    // The search for the end starts behind the opening text, so the two can never overlap. In
    // "xx<a>yy</a>" the start is 2 and the end marker is at 7, which gives mid(2, 9), or
    // "<a>yy</a>".
    const qsizetype b = a < 0 ? -1 : page.indexOf(to, a + from.size());
    return b < 0 ? QByteArray() : page.mid(a, b + to.size() - a);
}

// The page with `block` put before the n-th `marker` (from 1); empty when the
// page has fewer.
QByteArray insertBefore(const QByteArray &page, const QByteArray &marker, int n, const QByteArray &block)
{
    // Starting at -1 makes the first search begin at 0; each later one begins just behind the
    // previous hit, so the same marker is not found twice.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = page.indexOf(marker, at + 1);
        if (at < 0)
            return QByteArray();
    }
    // An empty block means that cut found nothing. Passing the emptiness on lets splitOrganicList
    // report the outdated sample and not test an unchanged page.
    return block.isEmpty() ? QByteArray() : QByteArray(page).insert(at, block);
}

} // namespace

// Engines break their organic list with blocks of their own (questions,
// related searches, ads, answers holding lists): a saved page is split by
// such blocks, taken from the samples, and must still give the same organic
// results in the same places.
void Tst_engines::splitOrganicList_data()
{
    // Each row holds the full text of one altered page. All markup is checked by way of emptiness:
    // a missing piece makes the text empty, and the test function fails with a message of its own.
    QTest::addColumn<int>("engineId");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("text");

    const auto sample = [](const char *folder, int page) {
        return readFile(QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/test-keyword-page%2.html")
                            .arg(QLatin1String(folder))
                            .arg(page));
    };

    const QByteArray google1 = sample("google", 1);
    const QByteArray google2 = sample("google", 2);
    const QByteArray googleResult = "<div class=\"g\">";
    // Opens two containers and leaves them open on purpose; they take the place of the two closed
    // before the questions block.
    const QByteArray webResults
        = "<div class=\"bkWMgd\"><h2 class=\"bNg8Rb\">Web results</h2><div class=\"srg\">";
    // "People also ask" as on page 1, the list going on under a second heading.
    const QByteArray questions
        = cut(google1, "<div class=\"bkWMgd\"><div class=\"g kno-kp", "</div></div></div></div></div>");
    // Two closing tags end the current list, then come the questions, then the two containers are
    // opened again, so the page's nesting stays balanced. The split falls before the fifth result
    // marker.
    QTest::newRow("Google, questions and a second heading")
        << 1 << "google" << 2
        << insertBefore(google2, googleResult, 5, "</div></div>" + questions + webResults);
    // This card goes between two results without closing the list around them.
    const QByteArray relatedCard = cut(google1, "<div class=\"g mnr-c g-blk\"", "<!--n--></div>");
    QTest::newRow("Google, related-search card")
        << 1 << "google" << 2 << insertBefore(google2, googleResult, 5, relatedCard);
    // A block in a result's own container is no result.
    const QByteArray relatedSearches = cut(google1, "<div id=\"brs\"", "</g-section-with-header></div>");
    // If the wrapped block were taken for a result, the ones after it would each move down one
    // rank and no longer match the listing.
    QTest::newRow("Google, related searches in a result container")
        << 1 << "google" << 2
        << insertBefore(google2, googleResult, 5, googleResult + relatedSearches + "</div>");

    const QByteArray bing1 = sample("bing", 1);
    const QByteArray bing2 = sample("bing", 2);
    const QByteArray bingResult = "<li class=\"b_algo\"";
    // The block comes from page 1 and goes into page 2, before the fifth result.
    QTest::newRow("Bing, related-searches answer")
        << 2 << "bing" << 2
        << insertBefore(bing2, bingResult, 5, cut(bing1, "<li class=\"b_ans\"", "</ul></div></li>"));
    // An answer holding a list of its own: its end is not the end of the results.
    QTest::newRow("Bing, answer holding a list")
        << 2 << "bing" << 2
        << insertBefore(bing2, bingResult, 5,
               "<li class=\"b_ans\">" + cut(bing1, "<ol id=\"b_context\">", "</ol>") + "</li>");
    // No ads and no answer after the last result: it ends at the page links.
    QByteArray lastBeforePaging = bing2;
    // Removes everything from the first bottom ad up to the page links, so the last result is
    // followed directly by the links.
    const qsizetype ads = bing2.indexOf("<li class=\"b_ad b_adBottom\">");
    const qsizetype paging = bing2.indexOf("<li class=\"b_pag\"");
    // With no ads, or with the page links missing or before them, there is nothing sensible to
    // remove, and the empty text makes the row fail.
    lastBeforePaging = ads < 0 || paging < ads ? QByteArray() : lastBeforePaging.remove(ads, paging - ads);
    QTest::newRow("Bing, last result before the page links") << 2 << "bing" << 2 << lastBeforePaging;

    const QByteArray duck1 = sample("duckduckgo", 1);
    const QByteArray duck3 = sample("duckduckgo", 3);
    // The ad is taken from page 3 and put before the result with the id "r1-5" on page 1.
    QTest::newRow("DuckDuckGo, ad between results")
        << 3 << "duckduckgo" << 1
        << insertBefore(duck1, "<div id=\"r1-5\"", 1, cut(duck3, "<div id=\"ra-0\"", "</div></div></div>"));
}

// Runs trovik over the cache with one altered page and expects the organic results of the
// untouched listing. Only that set is compared, since the inserted ads and answers may well add to
// others.
void Tst_engines::splitOrganicList()
{
    QFETCH(int, engineId);
    QFETCH(QString, folder);
    QFETCH(int, page);
    QFETCH(QByteArray, text);
    QVERIFY2(!text.isEmpty(), "the sample no longer has the markup the split is made of");

    // The definition as shipped, pages 1 to 3 from the cache, one of them split.
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.edf").arg(engineId),
        enginesPath() + QStringLiteral("%1.edf").arg(engineId)));
    // The other two pages are cached unaltered, so the whole listing of the engine can serve as
    // the expectation.
    for (int n = 1; n <= 3; ++n) {
        const QString cached = cachePath() + QStringLiteral("%1.0.%2.html").arg(engineId).arg(n);
        if (n == page)
            QVERIFY(writeFile(cached, text));
        else
            QVERIFY(
                QFile::copy(QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/test-keyword-page%2.html")
                                .arg(folder)
                                .arg(n),
                    cached));
    }
    const QString results = QStringLiteral("%1.r").arg(engineId);
    QByteArray output;
    const int exitCode = runTrovik(
        { "-engine", QString::number(engineId), "-keywords", keyword, "-results", results, "-parse" },
        &output);
    QVERIFY2(exitCode == 0,
        qPrintable(QStringLiteral("exit code %1: %2").arg(exitCode).arg(QString::fromUtf8(output))));

    QFile file(cachePath() + results);
    QVERIFY(file.open(QIODevice::ReadOnly));
    reSearchEngine found;
    QVERIFY(found.load(&file));
    QStringList got;
    // Goes over whatever pages were found; a missing or surplus page shows up as a difference in
    // the final comparison.
    for (const auto &[number, entry] : found.rePages) {
        const auto natural = entry.reResultSets.find(QStringLiteral("natural"));
        // A page without organic results adds no lines, and the comparison then fails for the ones
        // expected.
        if (natural == entry.reResultSets.end())
            continue;
        int rank = 0;
        for (const reResultItems &item : natural->second)
            got << QStringLiteral("%1\tnatural\t%2\t%3\t%4")
                       .arg(number)
                       .arg(++rank)
                       .arg(item.count("url") ? item.at("url") : QString())
                       .arg(item.count("title") ? item.at("title") : QString());
    }
    QStringList expected;
    for (const QString &line : QString::fromUtf8(
             readFile(QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/expected.tsv").arg(folder)))
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        // The second column is the set; lines for ads are left out.
        if (line.section(u'\t', 1, 1) == QLatin1String("natural"))
            expected << line;
    }
    QVERIFY(!expected.isEmpty());
    expected.sort();
    got.sort();
    QCOMPARE(got, expected);
}

// The build makes "<id>.edf" with make-edf, which must refuse what trovik
// would silently drop.
void Tst_engines::definitionCheck()
{
    // The tool sits beside the bin folder, not in it.
    const QString tool = QStringLiteral(CORVELLE_BIN_DIR "/../tools/make-edf");
    const QByteArray shipped = readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/1.xml"));
    // The misspelling below is made by replacing this exact text. Should the definition change,
    // the test stops here and does not go on with an unaltered copy.
    QVERIFY(shipped.contains("<_Marker>id=\"pnnext\"</_Marker>"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes the XML as 1.xml, runs the tool on it and returns its exit code, or -1 when the file
    // could not be written and -2 after a crash. All calls share one folder, so an output file
    // from an earlier call is still there in the next.
    const auto make = [&](const QByteArray &xml, QString *messages) {
        const QString xmlFile = dir.filePath(QStringLiteral("1.xml"));
        if (!writeFile(xmlFile, xml))
            return -1;
        QProcess process;
        process.start(tool, { xmlFile, dir.filePath(QStringLiteral("1.edf")) });
        process.waitForFinished(30000);
        *messages = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    };

    QString messages;
    QCOMPARE(make(shipped, &messages), 0);
    // The same input must give the same bytes as the build did, so the output may not depend on
    // time or place.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("1.edf"))),
        readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/1.edf")));

    // Spoils one element name and one attribute name. Both messages are expected from a single
    // run, so the tool must not stop at the first problem.
    QByteArray misspelt = shipped;
    misspelt.replace("<_Marker>id=\"pnnext\"</_Marker>", "<_Markr>id=\"pnnext\"</_Markr>");
    misspelt.replace("<seStartMarker _Index=\"2\">", "<seStartMarker _Idx=\"2\">");
    QCOMPARE(make(misspelt, &messages), 1);
    QVERIFY2(messages.contains(QLatin1String("<_Markr> is not read")), qPrintable(messages));
    QVERIFY2(messages.contains(QLatin1String("attribute _Idx=\"2\" is not read")), qPrintable(messages));
    // The old output stays.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("1.edf"))),
        readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/1.edf")));

    // The input is always called 1.xml, so an id of 7 inside it contradicts the name. Trovik finds
    // a definition by its file name, which makes such a mismatch worth refusing.
    QByteArray otherId = shipped;
    otherId.replace("_EngineID=\"1\"", "_EngineID=\"7\"");
    QCOMPARE(make(otherId, &messages), 1);
    QVERIFY2(messages.contains(QLatin1String("does not match the file name")), qPrintable(messages));
    // An element that is never closed is no valid XML and must also end with exit code 1.
    QCOMPARE(make("<seSearchEngine><unclosed></seSearchEngine>", &messages), 1);
}

// Creates a QCoreApplication, which gives the tests an application object without needing a
// display.
QTEST_GUILESS_MAIN(Tst_engines)
#include "tst_engines.moc"
