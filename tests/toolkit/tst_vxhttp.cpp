/*
 * Exercises an HTTP client against a local test server and compares what went over the wire, byte
 * for byte in many tests, with what the client reports afterwards. A test registers canned replies
 * under paths, makes blocking requests through a client object, then inspects both the server's
 * recorded requests and the client's text, addresses and status. One server and one cookie folder
 * serve the whole run, so each test depends on the reset that precedes it. Cookie files are
 * written when a client object is destroyed, which is why several tests wrap clients in inner
 * blocks. Failed exchanges share one signature: status 0 and an empty reply.
 */
#include <sys/stat.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include "cvtesthttpserver.h"
#include "vxfolders.h"
#include "vxhttp.h"
#include "vxhttpbody.h"

using Reply = cvTestHttpServer::Reply;
// Lets a Reply travel through a QVariant-like column, which addColumn<Reply>() and QFETCH(Reply,
// ...) need. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(cvTestHttpServer::Reply)

namespace {

// Reads a column of the current data row inside an expression, where QFETCH would declare a local
// variable. T must be exactly the type given to addColumn(), since the raw pointer is cast to it.
template <typename T> T fetch(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, ::qMetaTypeId<T>()));
}

// Expected values only: no test hands these to the client, so a change of the client's default
// headers has to be repeated here.
const QByteArray UserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";
const QByteArray Accept
    = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
      "application/vnd.ms-powerpoint, application/vnd.ms-excel, application/msword, */*";

// Builds the exact text of a request head: each line ends in CRLF and an empty line closes it.
// Comparing whole heads also catches a wrong order, changed letter case or an additional header.
QByteArray head(const QByteArray &requestLine, const QList<QByteArray> &lines)
{
    QByteArray text = requestLine + "\r\n";
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text + "\r\n";
}

// Grows the page row by row until it holds at least the wanted size, so it can overshoot by part
// of a row: page(20) is 20480 bytes or slightly more. The text is pure ASCII, so decoding it as
// UTF-8 or Latin-1 gives the same string.
QByteArray page(int kilobytes)
{
    QByteArray text = "<html><head><title>t</title></head><body>\n";
    for (int i = 0; text.size() < kilobytes * 1024; ++i)
        text += "<p>Result " + QByteArray::number(i) + ": words of a result page.</p>\n";
    return text;
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a test with the slot of the
// same name ending in _data, calling the test once for each row.
class Tst_vxhttp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void wireGetAndReferer();
    void requestHeaderText();
    void refererWithoutSecrets_data();
    void refererWithoutSecrets();
    void wireHead();
    void wirePost_data();
    void wirePost();
    void headerOrderAndHooks();
    void relativeUrls();

    void redirectRelativeLocation();
    void redirectAfterPost();
    void redirectCookies();
    void redirectHookRefuses();
    void redirectHookChangesTarget();
    void redirectLoop_data();
    void redirectLoop();
    void redirectWithoutLocation();
    void redirectToOtherScheme();

    void cookieFileBetweenRuns();
    void cookieFileOfLastHost();
    void cookieFolderMissing();
    void cookieFileIsAFifo();

    void bodies_data();
    void bodies();

    void refused();
    void cutReplies_data();
    void cutReplies();
    void statusReplies_data();
    void statusReplies();
    void hugeBodies_data();
    void hugeBodies();
    void idleTimeout();
    void slowButAlive();
    void totalTimeout();
    void timeoutsAtTheLimits_data();
    void timeoutsAtTheLimits();
    void abortFromTimer();

    void tls();
    void keepAlive();
    void waitKeepsEventsFlowing();

private:
    QString url(const QString &target) const { return _server.url(target); }
    // The port is part of the expected line, because the server does not listen on the default
    // HTTP port that a client may leave out.
    QByteArray host() const { return "Host: 127.0.0.1:" + QByteArray::number(_server.port()); }
    QString cookiesFolder() const { return folders->cookiesPath(); }

    cvTestHttpServer _server;
    std::unique_ptr<vxFolders> _folders;
};

// Runs once before the tests. A failure here makes Qt Test skip them all, so a missing folder or a
// server that cannot listen is reported once.
void Tst_vxhttp::initTestCase()
{
    _folders.reset(new vxFolders(vxFolders::Variant::Query));
    QVERIFY(QDir(cookiesFolder()).exists());
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

// Qt Test calls this before each test function and again before each data row. Tests index the
// recorded requests from 0 and count them, which holds only after this reset.
void Tst_vxhttp::init()
{
    // Every test starts without cookie files, routes or recorded requests.
    QDir cookies(cookiesFolder());
    for (const QString &name : cookies.entryList(QDir::Files))
        QVERIFY(cookies.remove(name));
    _server.clearRoutes();
    _server.clearRequests();
    // The CA file is a static setting shared by all clients. tls() changes it, so it is put back
    // here for whatever runs next.
    vxHttp::setCaFile(QString());
}

void Tst_vxhttp::wireGetAndReferer()
{
    _server.route("/first", Reply::html("<html>one</html>").header("Set-Cookie", "sid=abc; path=/"));
    _server.route("/second.html", Reply::html("<html>two</html>"));
    vxHttp http;
    http.get(vxUrl(url("/first?x=1")));
    QCOMPARE(http.response().statusCode(), 200);
    QCOMPARE(http._text, QString("<html>one</html>"));
    // The relative address is resolved against the page just fetched: "second.html" after
    // /first?x=1 becomes /second.html, and the query is dropped.
    http.get(vxUrl("second.html"));
    QCOMPARE(http._text, QString("<html>two</html>"));

    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QCOMPARE(requests.size(), 2);
    // The first request of a fresh object carries neither Referer nor Cookie. The second one below
    // has both, with Referer right after Accept and Cookie at the very end.
    QCOMPARE(requests.at(0).head,
        head("GET /first?x=1 HTTP/1.1",
            { "Accept: " + Accept, "Accept-Language: en-us", "Accept-Encoding: gzip, deflate",
                "User-Agent: " + UserAgent, host(), "Connection: Keep-Alive" }));
    QCOMPARE(requests.at(1).head,
        head("GET /second.html HTTP/1.1",
            { "Accept: " + Accept, "Referer: " + url("/first?x=1").toLatin1(), "Accept-Language: en-us",
                "Accept-Encoding: gzip, deflate", "User-Agent: " + UserAgent, host(),
                "Connection: Keep-Alive", "Cookie: sid=abc" }));
    // Once a request is finished, both members name the page just fetched; the previous address is
    // what the next request would send as Referer.
    QCOMPARE(http._previousUrl.toString(), url("/second.html"));
    QCOMPARE(http._currentUrl.toString(), url("/second.html"));
}

void Tst_vxhttp::requestHeaderText()
{
    // An escaped path ("%3A", "%1") is no placeholder of the request line.
    vxHttpRequestHeader header;
    header.setRequest(QStringLiteral("GET"), QStringLiteral("/s?q=a%3Ab%1"));
    QVERIFY(header.toString().startsWith(QLatin1String("GET /s?q=a%3Ab%1 HTTP/1.1\r\n")));
}

void Tst_vxhttp::refererWithoutSecrets_data()
{
    QTest::addColumn<QString>("userInfo"); // put before the host of the first address
    QTest::addColumn<QByteArray>("referer"); // of the second request; empty: none

    QTest::newRow("user and password") << "user:secret@" << QByteArray("/a?q=1");
    QTest::newRow("user only") << "secret@" << QByteArray("/a?q=1");
    QTest::newRow("none") << "" << QByteArray("/a?q=1");
    // These do not parse: the first address is not fetched, and names no page.
    QTest::newRow("password holding @") << "user:p@secret@" << QByteArray();
    QTest::newRow("password holding #") << "user:p#secret@" << QByteArray();
}

// A user name and password of an address never go out in a Referer, nor its
// fragment, also when the address does not parse.
void Tst_vxhttp::refererWithoutSecrets()
{
    QFETCH(QString, userInfo);
    QFETCH(QByteArray, referer);
    _server.route("/a", Reply::html("<html>a</html>"));
    _server.route("/b", Reply::html("<html>b</html>"));
    vxHttp http;
    http.get(vxUrl(url("/a?q=1#part").replace("://", "://" + userInfo)));
    http.get(vxUrl(url("/b")));
    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QVERIFY(!requests.isEmpty());
    // Uses last() rather than index 1, because in the rows whose first address does not parse the
    // server sees only the request for /b.
    QCOMPARE(requests.last().target, QByteArray("/b"));
    QCOMPARE(requests.last().value("referer"),
        referer.isEmpty() ? QByteArray() : url(QString::fromLatin1(referer)).toLatin1());
    // Searches the whole head of every request, so the word may not turn up in the request line or
    // in another header either.
    for (const cvTestHttpServer::Request &request : requests)
        QVERIFY2(!request.head.contains("secret"), request.head.constData());
}

void Tst_vxhttp::wireHead()
{
    _server.route("/h", Reply::html("<html>body not sent</html>"));
    vxHttp http;
    http.head(vxUrl(url("/h")));
    QCOMPARE(http.response().statusCode(), 200);
    // The length is that of the page a GET would return: 6 for the opening tag, 13 for the words
    // and 7 for the closing tag make 26. No body follows, so the reply still counts as empty.
    QCOMPARE(http.response().contentLength(), qint64(26));
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
    QCOMPARE(_server.requests().at(0).head,
        head("HEAD /h HTTP/1.1",
            { "Accept: " + Accept, "Accept-Language: en-us", "Accept-Encoding: gzip, deflate",
                "User-Agent: " + UserAgent, host(), "Connection: Keep-Alive" }));
}

void Tst_vxhttp::wirePost_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("form") << "POST" << QByteArray("a=1&b=22&c")
                          << QByteArray("application/x-www-form-urlencoded");
    const QByteArray multipart = "-----------------------------7d61ec35b0a3c\r\n"
                                 "Content-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n"
                                 "Content-Type: text/plain\r\n\r\nfile data\r\n"
                                 "-----------------------------7d61ec35b0a3c--\r\n";
    // The method word is an instruction to the client; on the wire wirePost() expects plain POST.
    // The test passes no boundary, so the expected one must be taken from the body, whose
    // delimiter line is the boundary with two more dashes in front.
    QTest::newRow("POSTFILE")
        << "POSTFILE" << multipart
        << QByteArray("multipart/form-data; boundary=---------------------------7d61ec35b0a3c");
    // Some HTTP clients add "Expect: 100-continue" to a body of this size and wait for an answer.
    // The comparison of the whole head in wirePost() fails if that line appears.
    QTest::newRow("large form, no Expect")
        << "POST" << QByteArray(2 * 1024 * 1024, 'x') << QByteArray("application/x-www-form-urlencoded");
    // Even without a byte of body the request has to carry its Content-Type and "Content-Length:
    // 0".
    QTest::newRow("empty form") << "POST" << QByteArray() << QByteArray("application/x-www-form-urlencoded");
}

void Tst_vxhttp::wirePost()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    _server.route("/form", Reply::html("<html>ok</html>"));
    vxHttp http;
    // QBuffer works on the byte array itself and not on a copy, so body must outlive the request.
    // The device is handed over unopened.
    QBuffer device(&body);
    http.request(method, vxUrl(url("/form?q=1")), &device);
    QCOMPARE(http._text, QString("<html>ok</html>"));
    const cvTestHttpServer::Request r = _server.requests().at(0);
    QCOMPARE(r.head,
        head("POST /form?q=1 HTTP/1.1",
            { "Accept: " + Accept, "Accept-Language: en-us", "Accept-Encoding: gzip, deflate",
                "User-Agent: " + UserAgent, host(), "Connection: Keep-Alive",
                "Content-Type: " + fetch<QByteArray>("contentType"),
                "Content-Length: " + QByteArray::number(body.size()) }));
    QCOMPARE(r.body, body);

    // post() sends the same, from bytes.
    _server.clearRequests();
    vxHttp other;
    other.post(vxUrl(url("/form")), "0123456789");
    QCOMPARE(_server.requests().at(0).value("Content-Length"), QByteArray("10"));
    QCOMPARE(_server.requests().at(0).value("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(_server.requests().at(0).body, QByteArray("0123456789"));
}

void Tst_vxhttp::headerOrderAndHooks()
{
    _server.route("/", Reply::html("<html>x</html>").header("Set-Cookie", "a=1").header("Set-Cookie", "b=2"));
    vxHttp http;
    // The names are given with mixed case and a space after the comma. Both must still match,
    // moving Host and User-Agent to the front while the other headers follow.
    http._headerOrder = "host, User-Agent";
    int headerSignals = 0;
    connect(&http, &vxHttp::modifyRequestHeader, this, [&headerSignals](vxHttpRequestHeader &header) {
        ++headerSignals;
        header.setValue("user-agent", "Trovik/6.0.1");
        header.setValue("Accept", "*/*");
        header.removeValue("accept-encoding");
        // A line break inside a value would start a header of its own. The expected head below
        // shows CR and LF removed and the rest joined on one line: "enX-Evil: 1".
        header.setValue("accept-language", "en\r\nX-Evil: 1");
        header.setValue("x-extra", "1");
        // A header name cannot contain a space, so this one is missing from the expected head,
        // whereas the empty value set next goes out as "X-Empty:".
        header.setValue("Bad Name", "dropped");
        header.setValue("X-Empty", "");
    });
    QStringList cookieValues;
    // The cookie hook also runs when there is nothing to send: the first request offers an empty
    // string and gets no Cookie line. On the second the string is "a=1; b=2", and the value
    // written back through the reference is what the server receives.
    connect(&http, &vxHttp::modifyCookies, this, [&cookieValues](QString &cookies) {
        cookieValues.append(cookies);
        if (cookies == "a=1; b=2")
            cookies = "changed=1";
    });
    http.get(vxUrl(url("/")));
    http.get(vxUrl(url("/")));
    QCOMPARE(headerSignals, 2);
    QCOMPARE(cookieValues, (QStringList { QString(), "a=1; b=2" }));

    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QCOMPARE(requests.at(0).head,
        head("GET / HTTP/1.1",
            { host(), "User-Agent: Trovik/6.0.1", "Accept: */*", "Accept-Language: enX-Evil: 1",
                "Connection: Keep-Alive", "X-Extra: 1", "X-Empty:" }));
    // On the second request Referer comes after Connection, not after Accept as in the default
    // order, and Cookie stays last even behind the headers added by the hook.
    QCOMPARE(requests.at(1).names(),
        (QList<QByteArray> { "Host", "User-Agent", "Accept", "Accept-Language", "Connection", "Referer",
            "X-Extra", "X-Empty", "Cookie" }));
    QCOMPARE(requests.at(1).value("Cookie"), QByteArray("changed=1"));
}

void Tst_vxhttp::relativeUrls()
{
    _server.route("/dir/page1.html", Reply::html("<html><head><title>1</title></head><body></body></html>"));
    _server.route("/dir/page2.html",
        Reply::html(
            "<html><head><base href=\"" + url("/other/").toLatin1() + "\"></head><body></body></html>"));
    _server.route("/other/page3.html", Reply::html("<html>3</html>"));
    vxHttp http;
    http.get(vxUrl(url("/dir/page1.html")));
    // Without a base element the base address stays empty, and the next relative link is resolved
    // against the page itself: page2.html becomes /dir/page2.html.
    QVERIFY(http._baseUrl.isEmpty());
    http.get(vxUrl("page2.html"));
    QCOMPARE(http._currentUrl.toString(), url("/dir/page2.html"));
    QCOMPARE(http._baseUrl.toString(), url("/other/"));
    // Now the base href of the second page takes over, so page3.html leads to /other/ and not to
    // /dir/.
    http.get(vxUrl("page3.html"));
    QCOMPARE(http._currentUrl.toString(), url("/other/page3.html"));
    QCOMPARE(http._text, QString("<html>3</html>"));
    // The base belongs to one page only. If it were kept, links of a later page would be resolved
    // against the wrong folder.
    QVERIFY(http._baseUrl.isEmpty());
    // The Referer names the address the page was fetched from, not the base it declares.
    QCOMPARE(_server.requests().at(2).value("Referer"), url("/dir/page2.html").toLatin1());
}

void Tst_vxhttp::redirectRelativeLocation()
{
    _server.route("/start", Reply::html("<html>start</html>"));
    // The Location holds a raw space, which must be escaped before it goes into a request line,
    // where a space separates the parts. The route below therefore listens on /a%20b.
    _server.route("/r1", Reply::redirect(302, "/a b"));
    _server.route("/a%20b", Reply::html("<html>landed</html>"));
    vxHttp http;
    http.get(vxUrl(url("/start")));
    http.get(vxUrl(url("/r1")));
    QCOMPARE(http.response().statusCode(), 200);
    QCOMPARE(http._text, QString("<html>landed</html>"));
    QCOMPARE(http._currentUrl.toString(), url("/a%20b"));
    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QCOMPARE(requests.size(), 3);
    // The Referer of the followed request is still /start, the page that was shown before, and not
    // /r1, which only redirected.
    QCOMPARE(requests.at(2).head,
        head("GET /a%20b HTTP/1.1",
            { "Accept: " + Accept, "Referer: " + url("/start").toLatin1(), "Accept-Language: en-us",
                "Accept-Encoding: gzip, deflate", "User-Agent: " + UserAgent, host(),
                "Connection: Keep-Alive" }));
}

// After a 303 the target is fetched with GET, so neither the form data nor the headers describing
// it may go along.
void Tst_vxhttp::redirectAfterPost()
{
    _server.route("/form", Reply::redirect(303, url("/done").toLatin1()));
    _server.route("/done", Reply::html("<html>done</html>"));
    vxHttp http;
    http.post(vxUrl(url("/form")), "a=1");
    QCOMPARE(http._text, QString("<html>done</html>"));
    const cvTestHttpServer::Request followUp = _server.requests().at(1);
    QCOMPARE(followUp.method, QByteArray("GET"));
    QVERIFY(!followUp.has("Content-Type"));
    QVERIFY(!followUp.has("Content-Length"));
    QVERIFY(followUp.body.isEmpty());
}

void Tst_vxhttp::redirectCookies()
{
    // A redirect's own cookies are stored before it is followed; another host gets only its own.
    _server.route("/set", Reply::html("<html>set</html>").header("Set-Cookie", "site=1; path=/"));
    _server.route("/go", Reply::redirect(302, "/land").header("Set-Cookie", "hop=1; path=/"));
    // Leads to the same server and port under another host name. That is enough to make it a
    // different host for cookies, so request 3 arrives without any.
    _server.route(
        "/land", Reply::redirect(302, "http://localhost:" + QByteArray::number(_server.port()) + "/x"));
    _server.route("/x", Reply::html("<html>x</html>"));
    vxHttp http;
    http.get(vxUrl(url("/set")));
    http.get(vxUrl(url("/go")));
    QCOMPARE(http._text, QString("<html>x</html>"));
    const QList<cvTestHttpServer::Request> requests = _server.requests();
    // The four requests are /set, /go, /land and /x. The third shows the cookie from /go next to
    // the older one, in the order they were stored.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(1).value("Cookie"), QByteArray("site=1"));
    QCOMPARE(requests.at(2).value("Cookie"), QByteArray("site=1; hop=1"));
    QVERIFY(!requests.at(3).has("Cookie"));
    QCOMPARE(requests.at(3).value("Host"), "localhost:" + QByteArray::number(_server.port()));
}

void Tst_vxhttp::redirectHookRefuses()
{
    _server.route("/r", Reply::redirect(301, "/next?p=1").header("Content-Type", "text/html"));
    vxHttp http;
    QStringList seen;
    // The hook gets the redirecting address, the Location as it was sent, the resolved target and
    // the number of this redirect, counted from 1. Target and permission are references, so the
    // receiver can change both.
    connect(&http, &vxHttp::modifyRedirectRequest, this,
        [&seen](const QString &from, const QString &location, QString &to, int count, bool &allow) {
            seen << from << location << to << QString::number(count);
            allow = false;
        });
    http.get(vxUrl(url("/r")));
    QCOMPARE(seen, (QStringList { url("/r"), "/next?p=1", url("/next?p=1"), "1" }));
    QCOMPARE(_server.requestCount(), 1);
    QCOMPARE(http.response().statusCode(), 301);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
    // After a refusal the current address is already the target, though it was never requested,
    // while the previous address is the page that redirected.
    QCOMPARE(http._currentUrl.toString(), url("/next?p=1"));
    QCOMPARE(http._previousUrl.toString(), url("/r"));
}

void Tst_vxhttp::redirectHookChangesTarget()
{
    // /planned has no route, so the expected text can only appear if the client follows the
    // address the hook wrote.
    _server.route("/r", Reply::redirect(302, "/planned"));
    _server.route("/elsewhere", Reply::html("<html>elsewhere</html>"));
    vxHttp http;
    connect(&http, &vxHttp::modifyRedirectRequest, this,
        [this](const QString &, const QString &, QString &to, int, bool &) { to = url("/elsewhere"); });
    http.get(vxUrl(url("/r")));
    QCOMPARE(http._text, QString("<html>elsewhere</html>"));
    QCOMPARE(_server.requests().at(1).target, QByteArray("/elsewhere"));
}

void Tst_vxhttp::redirectLoop_data()
{
    QTest::addColumn<int>("limit"); // the hook's limit, -1 for no hook
    QTest::addColumn<int>("requests");

    // The first request is not a redirect, so 20 followed redirects make 21 requests. With a hook
    // limit of 5, counts 1 to 5 pass and count 6 is refused, which gives 6 requests; with 0 the
    // first redirect is refused already.
    QTest::newRow("no hook: 20 followed") << -1 << 21;
    QTest::newRow("hook allows 5") << 5 << 6;
    QTest::newRow("hook allows none") << 0 << 1;
}

void Tst_vxhttp::redirectLoop()
{
    QFETCH(int, limit);
    _server.route("/loop", Reply::redirect(302, "/loop"));
    vxHttp http;
    QList<bool> offered; // allow as each redirect arrives at the receivers
    connect(&http, &vxHttp::modifyRedirectRequest, this,
        [limit, &offered](const QString &, const QString &, QString &, int count, bool &allow) {
            // Records the permission before changing it, so the list shows the client's own
            // decision. With limit -1 the hook only watches.
            offered << allow;
            if (limit >= 0)
                allow = count <= limit;
        });
    http.get(vxUrl(url("/loop")));
    QCOMPARE(_server.requestCount(), fetch<int>("requests"));
    // The redirect beyond the client's limit arrives refused: nobody records it as followed.
    if (limit < 0) {
        // All 21 redirects are offered to the hook, including the refused one: 20 arrive with
        // permission and the last without.
        QCOMPARE(offered.size(), 21);
        QCOMPARE(offered.count(true), 20);
        QVERIFY(!offered.last());
    }
    QCOMPARE(http.response().statusCode(), 302);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
}

// A 3xx status alone does not make a redirect. With no Location there is nowhere to go, so the
// body is delivered as an ordinary page.
void Tst_vxhttp::redirectWithoutLocation()
{
    _server.route("/choices", Reply::html("<html>pick one</html>", 300));
    vxHttp http;
    http.get(vxUrl(url("/choices")));
    QCOMPARE(_server.requestCount(), 1);
    QCOMPARE(http.response().statusCode(), 300);
    QCOMPARE(http._text, QString("<html>pick one</html>"));
}

void Tst_vxhttp::redirectToOtherScheme()
{
    _server.route("/r", Reply::redirect(302, "ftp://127.0.0.1/file"));
    _server.route("/page", Reply::html("<html>p</html>"));
    vxHttp http;
    http.get(vxUrl(url("/r")));
    QCOMPARE(_server.requestCount(), 1);
    // Unlike a redirect refused by the hook, which keeps its 301 or 302, a target with an
    // unsupported scheme ends in status 0. The address is still recorded as the current one.
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
    QCOMPARE(http._currentUrl.scheme(), QString("ftp"));

    // Nor is another scheme requested directly.
    vxHttp direct;
    direct.get(vxUrl("file:///etc/passwd"));
    QVERIFY(direct.isReplyEmpty());
    // Still the single request of the first object; the direct one added none.
    QCOMPARE(_server.requestCount(), 1);
}

void Tst_vxhttp::cookieFileBetweenRuns()
{
    _server.route("/set",
        Reply::html("<html>s</html>")
            .header("Set-Cookie", "k=v; path=/")
            .header("Set-Cookie", "gone=1; max-age=0")
            .header("Set-Cookie", "hour=1; max-age=3600; path=/"));
    _server.route("/check", Reply::html("<html>c</html>"));
    // The folder path already ends in a separator, and the file is named after the host alone,
    // without the port.
    const QString file = cookiesFolder() + "127.0.0.1";
    {
        // A client that makes no request has no last host, so its destruction must leave no file
        // behind.
        vxHttp never;
    }
    QVERIFY(!QFile::exists(file));
    {
        vxHttp first;
        first.get(vxUrl(url("/set")));
        QVERIFY(!QFile::exists(file)); // written when the object goes
    }
    QVERIFY(QFile::exists(file));
    {
        // A new object stands for the next run of the program: it finds the cookies in the file,
        // as the check of the second request below shows.
        vxHttp second;
        second.get(vxUrl(url("/check")));
    }
    QCOMPARE(_server.requests().at(0).has("Cookie"), false);
    QCOMPARE(_server.requests().at(1).value("Cookie"), QByteArray("k=v; hour=1"));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_3_3);
    vxCookieJar jar;
    in >> jar;
    // The two are k and hour. The cookie with max-age=0 had expired on arrival and is not kept.
    QCOMPARE(jar.cookies().size(), 2);
}

void Tst_vxhttp::cookieFileOfLastHost()
{
    // The whole jar goes to the file of the last host requested.
    _server.route("/set", Reply::html("<html>s</html>").header("Set-Cookie", "first=1; path=/"));
    _server.route("/other", Reply::html("<html>o</html>").header("Set-Cookie", "second=2; path=/"));
    {
        vxHttp http;
        http.get(vxUrl(url("/set")));
        http.get(vxUrl("http://localhost:" + QString::number(_server.port()) + "/other"));
    }
    // The first host gets no file, although one of the saved cookies is its own. The domain stored
    // with each cookie still tells them apart in the shared file.
    QVERIFY(!QFile::exists(cookiesFolder() + "127.0.0.1"));
    QFile f(cookiesFolder() + "localhost");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QDataStream in(&f);
    vxCookieJar jar;
    in >> jar;
    QCOMPARE(jar.cookies().size(), 2);
    QCOMPARE(jar.cookies().at(0).attribute("domain"), QString("127.0.0.1"));
}

void Tst_vxhttp::cookieFolderMissing()
{
    // The client never creates the folder; a missing one only means no file.
    _server.route("/set", Reply::html("<html>s</html>").header("Set-Cookie", "k=v"));
    // absolutePath() drops the trailing separator. With it, appending ".away" would name an entry
    // inside the folder instead of a sibling.
    const QString folder = QDir(cookiesFolder()).absolutePath();
    QVERIFY(QDir().rename(folder, folder + ".away"));
    {
        vxHttp http;
        http.get(vxUrl(url("/set")));
        QCOMPARE(http._text, QString("<html>s</html>"));
    }
    QVERIFY(!QDir(folder).exists());
    // The folder has to be back before the next test, since init() and the cookie tests work in
    // it. The check after it shows that the save did not reach the renamed folder either.
    QVERIFY(QDir().rename(folder + ".away", folder));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void Tst_vxhttp::cookieFileIsAFifo()
{
    // A FIFO in the host's cookie file place is never opened (that would
    // block the request for good): no cookies are sent, and the jar is saved.
    _server.route("/set", Reply::html("<html>s</html>").header("Set-Cookie", "k=v; path=/"));
    const QString file = cookiesFolder() + "127.0.0.1";
    // mkfifo() fails if the name exists, so a leftover file is cleared first.
    QFile::remove(file);
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    {
        vxHttp http;
        http.get(vxUrl(url("/set")));
        QCOMPARE(http._text, QString("<html>s</html>"));
    }
    QCOMPARE(_server.requests().at(0).has("Cookie"), false);
    // isFile() is false for a FIFO, so this shows that saving put a regular file in its place.
    QVERIFY(QFileInfo(file).isFile());
    QFile::remove(file);
}

void Tst_vxhttp::bodies_data()
{
    // Columns: the reply as served, then what the client should hold: the decoded body, its text,
    // the charset name and the base address.
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("base");

    const QByteArray html = page(100);
    QTest::newRow("gzip") << Reply::html(cvTestHttpServer::gzip(html)).header("Content-Encoding", "gzip")
                          << html << QString::fromLatin1(html) << "UTF-8"
                          << "";
    // Content-Encoding "deflate" is used in practice both for zlib-wrapped data and for the bare
    // deflate stream. This row and "raw deflate" require the client to take either under the same
    // name.
    Reply chunked = Reply::html(cvTestHttpServer::zlibDeflate(html)).header("Content-Encoding", "deflate");
    chunked.chunked = true;
    QTest::newRow("chunked deflate") << chunked << html << QString::fromLatin1(html) << "UTF-8"
                                     << "";
    QTest::newRow("raw deflate")
        << Reply::html(cvTestHttpServer::rawDeflate(html)).header("Content-Encoding", "deflate") << html
        << QString::fromLatin1(html) << "UTF-8"
        << "";
    Reply binary;
    binary.header("Content-Type", "bexmoor/binary");
    // The explicit length is needed because the data holds NUL bytes: 4 bytes, 6 letters and a
    // final NUL make 11. No encoding is declared, so the body must come through unchanged, and for
    // a type that is not text both text and charset stay null.
    binary.body = QByteArray("\x1f\x8b\0\0binary\0", 11);
    QTest::newRow("binary") << binary << binary.body << QString() << QString() << "";
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // so \x9f would swallow the letter. The Latin-1 sample further down is split for the same
    // reason.
    const QByteArray utf8 = "<html>Gr\xc3\xbc\xc3\x9f"
                            "e</html>";
    Reply withCharset;
    withCharset.header("Content-Type", "text/html; charset=utf-8");
    withCharset.body = utf8;
    // A declared charset is reported as the server spelled it, here "utf-8", while a detected one
    // is reported as "UTF-8".
    QTest::newRow("charset from the header") << withCharset << utf8 << QString::fromUtf8(utf8) << "utf-8"
                                             << "";
    const QByteArray meta
        = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
          "<base href=\"http://example.com/base/\"></head><body>\xf0\xd2\xc9</body></html>";
    QTest::newRow("charset from meta, base href")
        << Reply::html(meta) << meta << QTextCodec::codecForName("koi8-r")->toUnicode(meta) << "koi8-r"
        << "http://example.com/base/";
    Reply untilClose = Reply::html(html);
    // With no length and no chunks the end of the connection is the only end mark, so here a close
    // means a complete body. cutReplies_data() covers the reset in the same position.
    untilClose.noLength = true;
    QTest::newRow("body ends at the close") << untilClose << html << QString::fromLatin1(html) << "UTF-8"
                                            << "";
    Reply gzipUntilClose = Reply::html(cvTestHttpServer::gzip(html)).header("Content-Encoding", "gzip");
    gzipUntilClose.noLength = true;
    QTest::newRow("gzip body ends at the close")
        << gzipUntilClose << html << QString::fromLatin1(html) << "UTF-8"
        << "";
    // Undeclared: UTF-8 when the bytes are, else Latin-1.
    QTest::newRow("undeclared UTF-8") << Reply::html(utf8) << utf8 << QString::fromUtf8(utf8) << "UTF-8"
                                      << "";
    const QByteArray latin1 = "<html>Gr\xfc\xdf"
                              "e</html>";
    QTest::newRow("undeclared Latin-1")
        << Reply::html(latin1) << latin1 << QString::fromLatin1(latin1) << "ISO-8859-1"
        << "";
}

void Tst_vxhttp::bodies()
{
    QFETCH(Reply, reply);
    _server.route("/b", reply);
    vxHttp http;
    http.get(vxUrl(url("/b")));
    QCOMPARE(http.response().statusCode(), 200);
    QCOMPARE(http.body(), fetch<QByteArray>("body"));
    QCOMPARE(http._text, fetch<QString>("text"));
    // QCOMPARE treats a null and an empty QString as equal, so the difference between no text and
    // an empty page has to be checked separately.
    QCOMPARE(http._text.isNull(), fetch<QString>("text").isNull());
    QCOMPARE(http._charset, fetch<QString>("charset"));
    QCOMPARE(http._baseUrl.toString(), fetch<QString>("base"));
}

void Tst_vxhttp::refused()
{
    // Starting and stopping a server yields a port that was free a moment ago and now has no
    // listener, so the connection is refused at once rather than timing out.
    cvTestHttpServer gone;
    QVERIFY(gone.start());
    const QString target = gone.url("/x");
    gone.stop();
    vxHttp http;
    QElapsedTimer timer;
    timer.start();
    http.get(vxUrl(target));
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
    // The address becomes the previous one even though nothing was received from it.
    QCOMPARE(http._previousUrl.toString(), target);
}

void Tst_vxhttp::cutReplies_data()
{
    QTest::addColumn<Reply>("reply");

    // The top of a page arrives, the rest does not: taken whole, a result
    // page would lose its later results and its link to the next page.
    const QByteArray html = page(20);
    const int cut = 3000;
    Reply closed = Reply::html(html);
    // The head still announces the full length of over 20 KB, but the connection ends after 3000
    // bytes.
    closed.dropAfter = cut;
    QTest::newRow("closed short of Content-Length") << closed;
    Reply reset = closed;
    reset.reset = true;
    QTest::newRow("reset short of Content-Length") << reset;
    Reply chunked = Reply::html(html);
    chunked.chunked = true;
    chunked.dropAfter = cut;
    QTest::newRow("chunked, closed before the last chunk") << chunked;
    // Without a length a plain close would end the body properly, so the reset is the only sign
    // that data is missing.
    Reply resetUntilClose = Reply::html(html);
    resetUntilClose.noLength = true;
    resetUntilClose.dropAfter = cut;
    resetUntilClose.reset = true;
    QTest::newRow("reset where the close would end the body") << resetUntilClose;

    const QByteArray gz = cvTestHttpServer::gzip(html);
    // At HTTP level this reply is complete, because Content-Length matches the half that is sent.
    // Only the decompressor can notice that the stream stops early.
    QTest::newRow("gzip cut short, Content-Length of what came")
        << Reply::html(gz.left(gz.size() / 2)).header("Content-Encoding", "gzip");
    Reply gzipReset = Reply::html(gz).header("Content-Encoding", "gzip");
    gzipReset.dropAfter = gz.size() / 2;
    gzipReset.reset = true;
    QTest::newRow("reset inside a gzip body") << gzipReset;
    const QByteArray zlib = cvTestHttpServer::zlibDeflate(html);
    // A zlib stream ends in a 4-byte checksum, so cutting 10 bytes removes that and the last 6
    // bytes of compressed data. Nearly the whole page could be inflated, yet the reply must be
    // rejected.
    Reply deflateCut = Reply::html(zlib.left(zlib.size() - 10)).header("Content-Encoding", "deflate");
    deflateCut.chunked = true;
    QTest::newRow("deflate cut short, every chunk came") << deflateCut;
    // Changes the 40 bytes from 100 to 139 and keeps the length. XOR with a non-zero value alters
    // each of them, so the fault lies in the compressed data and not in the transfer.
    QByteArray damaged = gz;
    for (int i = 100; i < 140; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    QTest::newRow("damaged gzip") << Reply::html(damaged).header("Content-Encoding", "gzip");
    QTest::newRow("plain page named gzip") << Reply::html(html).header("Content-Encoding", "gzip");
}

// A reply that did not arrive whole is no reply, as a time-out is not: what
// came before the fault would read as a whole page with fewer results.
void Tst_vxhttp::cutReplies()
{
    QFETCH(Reply, reply);
    _server.route("/cut", reply);
    _server.route("/small", Reply::html("<html>small</html>"));
    vxHttp http;
    http.get(vxUrl(url("/cut")));
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
    QVERIFY(http._charset.isNull());
    // The object stays usable.
    http.get(vxUrl(url("/small")));
    QCOMPARE(http._text, QString("<html>small</html>"));
}

// Error pages from 403 and 404 are kept as text, while 5xx bodies are dropped. In both cases the
// real status stays visible, unlike a failed exchange, which reports 0.
void Tst_vxhttp::statusReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("404 is a page") << 404 << "<html>no such page</html>";
    QTest::newRow("403 is a page") << 403 << "<html>no such page</html>";
    QTest::newRow("503 is nothing") << 503 << QString();
    QTest::newRow("500 is nothing") << 500 << QString();
}

void Tst_vxhttp::statusReplies()
{
    QFETCH(int, status);
    _server.route("/s", Reply::html("<html>no such page</html>", status));
    vxHttp http;
    http.get(vxUrl(url("/s")));
    QCOMPARE(http.response().statusCode(), status);
    QCOMPARE(http._text, fetch<QString>("text"));
    QCOMPARE(http.isReplyEmpty(), status >= 500);
}

void Tst_vxhttp::hugeBodies_data()
{
    QTest::addColumn<Reply>("reply");

    // One byte over the limit. Here Content-Length gives the size away before the body arrives;
    // the chunked row announces nothing, so the client has to count while receiving.
    QTest::newRow("16 MiB + 1 announced") << Reply::html(QByteArray(vxHttp::rawBodyLimit + 1, 'a'));
    Reply chunked = Reply::html(QByteArray(vxHttp::rawBodyLimit + 1, 'a'));
    chunked.chunked = true;
    chunked.trickleBytes = 1024 * 1024;
    QTest::newRow("16 MiB + 1 chunked") << chunked;
    // A run of equal bytes shrinks to a tiny fraction, so the transfer stays far below the raw
    // limit and only the limit on inflated data can stop it.
    QTest::newRow("inflates past 64 MiB")
        << Reply::html(cvTestHttpServer::gzip(QByteArray(vxHttpBody::inflatedBodyLimit + 1, ' ')))
               .header("Content-Encoding", "gzip");
}

void Tst_vxhttp::hugeBodies()
{
    QFETCH(Reply, reply);
    _server.route("/big", reply);
    _server.route("/small", Reply::html("<html>small</html>"));
    vxHttp http;
    http.get(vxUrl(url("/big")));
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
    // The object stays usable.
    http.get(vxUrl(url("/small")));
    QCOMPARE(http._text, QString("<html>small</html>"));
}

void Tst_vxhttp::idleTimeout()
{
    Reply silent;
    silent.silent = true;
    _server.route("/silent", silent);
    vxHttp http;
    http.setIdleTimeout(1);
    QElapsedTimer timer;
    timer.start();
    http.get(vxUrl(url("/silent")));
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    // The lower bound shows that the client really waited for its one-second limit instead of
    // failing at once; 900 leaves room for timer inaccuracy.
    QVERIFY(timer.elapsed() >= 900);
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
    QVERIFY(http._text.isNull());
}

void Tst_vxhttp::slowButAlive()
{
    // Bytes that keep coming keep the exchange alive past the idle limit.
    Reply slow = Reply::html(QByteArray(50, 'z'));
    slow.trickleBytes = 10;
    slow.trickleMs = 300;
    _server.route("/slow", slow);
    vxHttp http;
    http.setIdleTimeout(1);
    http.get(vxUrl(url("/slow")));
    QCOMPARE(http.response().statusCode(), 200);
    QCOMPARE(http.body(), QByteArray(50, 'z'));
}

void Tst_vxhttp::totalTimeout()
{
    // Bytes keep coming, so only the total limit ends it.
    Reply slow = Reply::html(QByteArray(100, 'z'));
    slow.trickleBytes = 10;
    slow.trickleMs = 400;
    _server.route("/slow", slow);
    vxHttp http;
    http.setTotalTimeout(1);
    QElapsedTimer timer;
    timer.start();
    http.get(vxUrl(url("/slow")));
    QVERIFY2(timer.elapsed() < 3500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(http.response().statusCode(), 0);
    QVERIFY(http.isReplyEmpty());
}

void Tst_vxhttp::timeoutsAtTheLimits_data()
{
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("total");
    // In 32-bit arithmetic INT_MAX * 1000 would wrap to -1000 and INT_MIN * 1000 to 0, and either
    // could read as a limit that has already passed.
    QTest::newRow("idle INT_MAX") << INT_MAX << 0;
    QTest::newRow("idle INT_MIN") << INT_MIN << 0;
    QTest::newRow("total INT_MAX") << 0 << INT_MAX;
    QTest::newRow("total INT_MIN") << 0 << INT_MIN;
    // 86401 * 1000 still fits an int, so this row tests the clamp itself rather than an overflow.
    QTest::newRow("both just above the clamp") << 86401 << 86401;
}

// A limit near the integer limits is clamped before it is turned into
// milliseconds: it never overflows into one that ends every exchange at once.
void Tst_vxhttp::timeoutsAtTheLimits()
{
    QFETCH(int, idle);
    QFETCH(int, total);
    // The reply takes about half a second: 300 ms before it starts and 100 ms between its three
    // pieces. A limit that had collapsed to nothing would end the exchange within that time.
    Reply slow = Reply::html(QByteArray(30, 'z'));
    slow.delayMs = 300;
    slow.trickleBytes = 10;
    slow.trickleMs = 100;
    _server.route("/slow", slow);
    vxHttp http;
    http.setIdleTimeout(idle);
    http.setTotalTimeout(total);
    http.get(vxUrl(url("/slow")));
    QCOMPARE(http.response().statusCode(), 200);
    QCOMPARE(http.body(), QByteArray(30, 'z'));
}

void Tst_vxhttp::abortFromTimer()
{
    Reply silent;
    silent.silent = true;
    _server.route("/silent", silent);
    vxHttp http;
    // get() blocks this function, so the abort can only arrive through the event loop that runs
    // inside the wait. The server never answers, and without the abort the test would run past its
    // 3 s bound.
    QTimer::singleShot(200, &http, &vxHttp::abort);
    QElapsedTimer timer;
    timer.start();
    http.get(vxUrl(url("/silent")));
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(http.isReplyEmpty());
    QCOMPARE(http.response().statusCode(), 0);
}

void Tst_vxhttp::tls()
{
    cvTestHttpServer secure;
    QVERIFY2(secure.start(true), qPrintable(secure.errorString()));
    secure.route("/s", Reply::html("<html>secure</html>").header("Set-Cookie", "t=1; path=/"));
    const QString target = secure.url("/s");
    QVERIFY(target.startsWith("https://127.0.0.1:"));

    // Not trusted: the certificate is checked.
    {
        vxHttp http;
        http.get(vxUrl(target));
        QCOMPARE(http.response().statusCode(), 0);
        QVERIFY(http.isReplyEmpty());
        // The handshake fails before the request is written, so the path and headers never reach a
        // server whose certificate is not accepted.
        QCOMPARE(secure.requestCount(), 0);
    }
    // Set before the next client is constructed; from here on the test server's certificate is
    // accepted.
    vxHttp::setCaFile(cvTestHttpServer::caFile());
    vxHttp http;
    http.get(vxUrl(target));
    http.get(vxUrl(target));
    QCOMPARE(http._text, QString("<html>secure</html>"));
    QCOMPARE(secure.requestCount(), 2);
    QCOMPARE(secure.requests().at(0).value("Host"), "127.0.0.1:" + QByteArray::number(secure.port()));
    QCOMPARE(secure.requests().at(1).value("Cookie"), QByteArray("t=1"));
    // Both requests share one TLS connection, and the refused attempt above is not counted.
    QCOMPARE(secure.connectionCount(), 1);

    // https to a plain server fails rather than falling back.
    vxHttp wrong;
    wrong.setIdleTimeout(1); // the server waits for a request that never ends
    wrong.get(vxUrl(QString(url("/s")).replace("http:", "https:")));
    QCOMPARE(wrong.response().statusCode(), 0);
}

void Tst_vxhttp::keepAlive()
{
    _server.route("/k", Reply::html("<html>k</html>"));
    vxHttp http;
    for (int i = 0; i < 5; ++i)
        http.get(vxUrl(url("/k")));
    QCOMPARE(_server.requestCount(), 5);
    QCOMPARE(_server.connectionCount(), 1);
    // The other name reaches the same server, but an open connection is reused only for the same
    // host name, so a second one is made.
    http.get(vxUrl("http://localhost:" + QString::number(_server.port()) + "/k"));
    QCOMPARE(_server.connectionCount(), 2);
}

void Tst_vxhttp::waitKeepsEventsFlowing()
{
    // Timers run while the exchange waits; a request made from inside the
    // wait is refused without disturbing the one in progress.
    Reply late = Reply::html("<html>late</html>");
    // The 400 ms delay leaves room for many 20 ms ticks while get() is waiting.
    late.delayMs = 400;
    _server.route("/late", late);
    _server.route("/inner", Reply::html("<html>inner</html>"));
    vxHttp http;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        // Only the second tick makes the nested request; the condition is true just once.
        if (++ticks == 2)
            http.get(vxUrl(url("/inner")));
    });
    timer.start(20);
    http.get(vxUrl(url("/late")));
    timer.stop();
    // A third tick shows that events kept flowing after the refused nested call. The single
    // recorded request shows that /inner never reached the server.
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(http._text, QString("<html>late</html>"));
    QCOMPARE(_server.requestCount(), 1);
}

// The guiless variant creates a QCoreApplication, which gives the event loop that timers and
// sockets need without a display. The moc file is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(Tst_vxhttp)
#include "tst_vxhttp.moc"
