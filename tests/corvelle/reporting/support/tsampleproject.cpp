/*
 * Fills a test project by running real queries against a local HTTP server that alters its result
 * pages from round to round. open() prepares the folders and the database, starts the server,
 * writes engine definitions that point at it, and then stores engines, keywords and options before
 * the three runs. The server's round number links the two sides: runQuery() sets it before a run,
 * and the request handler picks the result order by it. A step that fails ends open() with a text
 * in _error.
 */
#include "tsampleproject.h"

#include <atomic>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include "cvtesthttpserver.h"
#include "sesearchengine.h"
#include "trkfixtures.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxqueryrun.h"
#include "vxtrovikthread.h"

namespace {

// A file that cannot be opened gives the same empty array as an empty file, and the callers treat
// both as missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keywords and totals belong together by index: firstPage() looks up the position in the first
// array and reads the second with it, so both must keep the same order and length.
const char *const kKeywords[] = { "widgets", "example shop", "ten tips" };
const char *const kTotals[] = { "12,000", "9,500", "850" };
// Indexed by round, like the start times below. Round 0 becomes ranking 1.
const char *const kRankingNames[] = { "First query", "Second query", "Third query" };
const char *const kRankingStarts[] = { "2025-03-03T09:00:00", "2025-03-10T09:00:00", "2025-03-17T09:00:00" };

// The order of page 1's natural results per query round; -1 is the extra
// listing of the home page.
const int kOrders[3][10] = {
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 7, 1, 2, 3, 4, 5, 6, 0, 8, 9 },
    { 1, 3, 2, 0, 4, 5, 6, 8, 9, -1 },
};

// Has the same layout as the list items cut out of the page, so it can stand among them.
// firstPage() inserts it for index -1.
const char kWelcome[] = "  <li class=\"result\">\n"
                        "   <h3><a href=\"https://www.example.com/\">Example Domain – Welcome</a></h3>\n"
                        "   <cite>https://www.example.com/</cite>\n"
                        "   <p class=\"snippet\">Welcome to the example domain.</p>\n"
                        "  </li>\n";

// In form data a plus sign means a space, but QUrlQuery leaves it alone, so it is replaced before
// parsing: "example+shop" becomes "example shop". A real plus arrives as %2B and is decoded only
// afterwards, so it survives.
QString formValue(const QByteArray &encoded, const QString &name)
{
    QByteArray text = encoded;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text)).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// The demo pages, changed per query round and keyword as the class comment says.
struct tSampleProject::Server
{
    cvTestHttpServer http;
    // Atomic, so that runQuery() can change it even if a handler reads it from another thread.
    std::atomic<int> round { 0 };
    QByteArray pages[3];

    bool load()
    {
        // The files count from 1 and the array from 0. One missing or empty page fails the whole
        // load.
        for (int i = 0; i < 3; ++i) {
            pages[i] = readFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/pages/results%1.html").arg(i + 1));
            if (pages[i].isEmpty())
                return false;
        }
        return true;
    }

    // Works on its own copy of the page, so the loaded one stays as it was. The 6 is the length of
    // the closing div tag, which goes too; a page without the block comes back unchanged.
    static QByteArray withoutTotal(QByteArray page)
    {
        const int start = page.indexOf("<div id=\"stats\">");
        const int end = page.indexOf("</div>", start);
        if (start >= 0 && end > start)
            page.remove(start, end + 6 - start);
        return page;
    }

    QByteArray firstPage(const QString &keyword) const
    {
        QString page = QString::fromUtf8(pages[0]);
        // Gives -1 for a keyword that is not in the list, and the page then reports a total of 1.
        const int k = QStringList { kKeywords[0], kKeywords[1], kKeywords[2] }.indexOf(keyword);
        QString stats = QStringLiteral("<div id=\"stats\">About %1 results</div>")
                            .arg(QLatin1String(k >= 0 ? kTotals[k] : "1"));
        if (keyword == QLatin1String("ten tips"))
            stats += QStringLiteral("\n<p class=\"spelling\">Did you mean: <a "
                                    "href=\"/search?q=ten+top+tips\">ten top tips</a></p>");
        // The text must match the demo page exactly, since replace() changes nothing when it finds
        // no match. It comes before the list positions are measured because it alters the length
        // of the page.
        page.replace(QStringLiteral("<div id=\"stats\">About 2,340 results</div>"), stats);

        const int open = page.indexOf(QStringLiteral("<ol id=\"results\""));
        const int listStart = page.indexOf(QLatin1Char('\n'), open) + 1;
        const int listEnd = page.indexOf(QStringLiteral("</ol>"), listStart);
        QStringList items;
        int at = listStart;
        // Cuts out one item after another, from its opening tag to just past the closing tag and
        // line break, which are 6 characters. It stops at the end of this list, so similar items
        // further down are not taken.
        while (true) {
            const int begin = page.indexOf(QStringLiteral("  <li class=\"result\">"), at);
            if (begin < 0 || begin >= listEnd)
                break;
            const int finish = page.indexOf(QStringLiteral("</li>\n"), begin) + 6;
            items << page.mid(begin, finish - begin);
            at = finish;
        }
        // kOrders uses indexes up to 9, so any other count would not fit. The empty result makes
        // the handler answer with status 500.
        if (items.size() != 10)
            return QByteArray();
        QString list;
        // Clamped so that the round can never index outside the three orders. In round 1, items 0
        // and 7 change places; in round 2, item 7 is left out and the extra home page listing
        // comes last.
        for (int index : kOrders[std::clamp(round.load(), 0, 2)])
            list += index < 0 ? QString::fromUtf8(kWelcome) : items.at(index);
        page.replace(listStart, listEnd - listStart, list);
        return page.toUtf8();
    }

    static cvTestHttpServer::Reply html(const QByteArray &body)
    {
        cvTestHttpServer::Reply reply;
        reply.header("Content-Type", "text/html; charset=utf-8");
        reply.body = body;
        return reply;
    }

    bool start()
    {
        if (!load())
            return false;
        // The handlers keep a pointer to this object, so it must not move while the server runs;
        // the owner holds it through a unique_ptr.
        http.route("/search", [this](const cvTestHttpServer::Request &request) {
            // The request target has no host, so a dummy one is put in front to make a full URL
            // that can be parsed.
            const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target).query());
            // Kept encoded, so that formValue() can still tell a plus that means a space from an
            // encoded one.
            QByteArray q = query.query(QUrl::FullyEncoded).toUtf8();
            const QByteArray page = firstPage(formValue(q, QStringLiteral("q")));
            return page.isEmpty() ? cvTestHttpServer::Reply::html("<html>bad page</html>", 500) : html(page);
        });
        // The further pages ignore the request: they are the same for each keyword and round.
        http.route("/search/next",
            [this](const cvTestHttpServer::Request &) { return html(withoutTotal(pages[1])); });
        http.route("/search/more",
            [this](const cvTestHttpServer::Request &) { return html(withoutTotal(pages[2])); });
        return http.start();
    }
};

// Defined here and not in the header because the unique_ptr needs the complete Server type, which
// only this source file has.
tSampleProject::tSampleProject() = default;

tSampleProject::~tSampleProject()
{
    close();
}

QStringList tSampleProject::keywords()
{
    return { QString::fromLatin1(kKeywords[0]), QString::fromLatin1(kKeywords[1]),
        QString::fromLatin1(kKeywords[2]) };
}

QStringList tSampleProject::rankingDates()
{
    // The first ten characters are the date: "2025-03-03T09:00:00" gives "2025-03-03".
    QStringList dates;
    for (const char *start : kRankingStarts)
        dates << QString::fromLatin1(start).left(10);
    return dates;
}

// Also runs at the start of open() and in the destructor, so it has to work when nothing is open.
void tSampleProject::close()
{
    _project.close();
    _server.reset();
}

bool tSampleProject::prepareEngines()
{
    const QString trovik = vxTrovikThread::programPath();
    // QFile::link() does not replace an existing file, so a link left by an earlier run has to go
    // first.
    QFile::remove(trovik);
    if (!QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), trovik)) {
        _error = QStringLiteral("trovik could not be linked beside the test");
        return false;
    }
    // The cache keeps the process's job folder, made once per process.
    QDir(folders->cookiesPath()).removeRecursively();
    QDir().mkpath(folders->cachePath());
    QDir().mkpath(folders->enginesPath());

    _server = std::make_unique<Server>();
    // The server must be running before the definitions are written, as its address goes into
    // them.
    if (!_server->start()) {
        _error = QStringLiteral("the demo pages could not be served: ") + _server->http.errorString();
        return false;
    }
    // The demo definition, pointed at the server; the news engine is the
    // same definition under another id and type.
    const QString demo = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/100.xml")));
    // Checks that the address to be replaced is there. Without it the definitions would not lead
    // to the local server. A missing file ends here too, as its text is empty.
    if (!demo.contains(QLatin1String("127.0.0.1:18080"))) {
        _error = QStringLiteral("the demo definition is missing");
        return false;
    }
    for (int id : { 100, 101 }) {
        QString text = demo;
        text.replace(QStringLiteral("http://127.0.0.1:18080"), _server->http.url(QString()));
        if (id == 101) {
            text.replace(QStringLiteral("_EngineID=\"100\""), QStringLiteral("_EngineID=\"101\""));
            text.replace(QStringLiteral("_EngineType=\"0\""), QStringLiteral("_EngineType=\"1\""));
            text.replace(QStringLiteral("<_Name>Corvelle demo search</_Name>"),
                QStringLiteral("<_Name>Corvelle demo news</_Name>"));
        }
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        seSearchEngine definition;
        QFile file(folders->enginesPath() + QStringLiteral("%1.edf").arg(id));
        // The definition is parsed and its id compared before the file is opened for writing, so a
        // bad one never truncates an existing file. For 101 the id check also proves that the
        // replacement above took effect.
        if (!definition.load(&buffer) || definition._EngineID != id
            || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(definition.toCompressed()) <= 0) {
            _error = QStringLiteral("the definition of engine %1 could not be written").arg(id);
            return false;
        }
    }
    return true;
}

bool tSampleProject::open(const QString &backend, const QString &folder)
{
    close();
    _error.clear();
    if (!tRkProject::prepareFolders()) {
        _error = QStringLiteral("the sql folder could not be set up");
        return false;
    }
    if (!_project.open(backend, folder)) {
        _error = _project.error();
        return false;
    }
    // fill() needs the server and the definitions, so it runs only if prepareEngines() succeeded.
    if (!prepareEngines() || !fill()) {
        // Some failures in fill() set no text of their own; the project's error is then taken,
        // before the project is closed.
        if (_error.isEmpty())
            _error = _project.error();
        _project.close();
        return false;
    }
    return true;
}

bool tSampleProject::fill()
{
    tRkProject &p = _project;
    const int engines = p.addCategory(QStringLiteral("se_category"), QStringLiteral("Demo engines"), 3);
    const int keywords = p.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Sample"), 2);
    // The steps are chained with &&, so after the first failure the later ones are skipped, and
    // the result is tested once before the runs.
    bool ok = engines > 0 && keywords > 0
        && p.addEngine(100, QStringLiteral("Corvelle demo search"), engines, 1)
        && p.addEngine(101, QStringLiteral("Corvelle demo news"), engines, 2)
        && p.exec(QStringLiteral("UPDATE se SET engine_type=1 WHERE engine_id=101"));
    struct Other
    {
        int id;
        const char *name;
        const char *locale;
        int type;
    };
    const Other others[] = { { 200, "Example Search UK", "en_UK", 0 },
        { 201, "Exemple Recherche", "fr_CA", 0 }, { 202, "Example Search CA", "en_CA", 0 },
        { 203, "Exemplo Busca", "pt_BR", 0 }, { 204, "Example Shopping", "en_US", 2 } };
    // Goes on from the two engines above, which took 1 and 2. These go into category 1 and not the
    // demo category, which is the one the runs are given.
    int order = 3;
    for (const Other &other : others)
        ok = ok && p.addEngine(other.id, QString::fromUtf8(other.name), 1, order++)
            && p.exec(QStringLiteral("UPDATE se SET locale=?, engine_type=? WHERE engine_id=?"),
                { QString::fromLatin1(other.locale), other.type, other.id });
    order = 1;
    for (const char *keyword : kKeywords)
        ok = ok && p.addKeyword(QString::fromUtf8(keyword), keywords, order++) > 0;
    // Three pages, the definitions as written, no waiting between pages and jobs.
    for (const char *option :
        { "page_limit=3", "block_update=1", "delay_min=0", "delay_max=0", "keyword_delay=0" }) {
        // Splits an entry such as "page_limit=3" into the option's name and its value.
        const QStringList parts = QString::fromLatin1(option).split(QLatin1Char('='));
        ok = ok && p.setOption(0, parts.at(0), parts.at(1));
    }
    if (!ok)
        return false;
    for (int round = 0; round < 3; ++round)
        if (!runQuery(QString::fromLatin1(kRankingNames[round]), round, engines, keywords))
            return false;
    // The runs are over by now, so they cannot overwrite these fixed times. Ranking ids are round
    // + 1, which runQuery() has already checked.
    for (int round = 0; round < 3; ++round)
        if (!p.exec(QStringLiteral("UPDATE rankings SET started=? WHERE ranking_id=?"),
                { QString::fromLatin1(kRankingStarts[round]), round + 1 }))
            return false;
    return true;
}

bool tSampleProject::runQuery(const QString &name, int round, int engines, int keywords)
{
    // Set before the run starts, so that its first request already gets this round's order.
    _server->round = round;
    tRunReceiver receiver;
    tCaptureLog log;
    vxLog *savedLog = mainLog;
    // The log is a local object, so mainLog has to be put back before this method returns, or it
    // would point to a destroyed one. There is no return in between for that reason.
    mainLog = &log;
    int rankingId = 0;
    vxTrovikThreadManager *manager = vxQueryRun::createRanking(
        &receiver, name, engines, keywords, [&rankingId](int id) { rankingId = id; });
    bool ended = false;
    if (manager) {
        // Waits up to three minutes while events keep being processed, which a plain blocking wait
        // would not do.
        ended = QTest::qWaitFor([&receiver] { return receiver.ended(); }, 180000);
        // After a timeout the abort flag is raised so that wait() can come to an end. It is
        // cleared again below because it is shared, and the next run would otherwise start with it
        // set.
        if (!ended)
            vxTrovikThread::setAbort(true);
        manager->wait();
        vxTrovikThread::setAbort(false);
        delete manager;
    }
    mainLog = savedLog;
    // Two engines times three keywords make the six jobs expected. The id check relies on a fresh
    // project, where the rankings count up from 1.
    if (!manager || !ended || rankingId != round + 1 || receiver.count(1002) != 6
        || receiver.count(1003) != 0) {
        // The last two texts are passed in one arg() call, so a percent sign with a digit inside
        // the first is not taken for a placeholder.
        _error = QStringLiteral("query %1 (ranking %2) did not end with six stored jobs: %3\n%4")
                     .arg(name)
                     .arg(rankingId)
                     .arg(receiver.texts().join(QLatin1Char(' ')), log.lines().join(QLatin1Char('\n')));
        return false;
    }
    return true;
}
