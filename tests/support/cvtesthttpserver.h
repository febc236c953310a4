#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A scripted HTTP/1.1 server on 127.0.0.1 for tests (plain or TLS).
//
// It runs in a thread of its own, so a client that blocks the test's thread
// is still answered. Every public member may be called from any thread.
// Requests are answered in this order of lookup: a route whose target equals
// the request target; a route whose target equals the request's path (the
// target before "?"); a file under the root folder (GET and HEAD); else 404.
// Every request is recorded raw, in arrival order, before it is answered.
//
//     cvTestHttpServer server;
//     QVERIFY(server.start());
//     server.route("/a", cvTestHttpServer::Reply::redirect(302, "/b"));
//     server.route("/b", cvTestHttpServer::Reply::html("<html>..."));
//     ... request server.url("/a") ...
//     QCOMPARE(server.requests().at(1).head, QByteArray("GET /b HTTP/1.1\r\n...\r\n\r\n"));
//
// TLS: start(true) serves a certificate for 127.0.0.1 and localhost made at
// run time by the openssl program; clients trust caFile().
class cvTestHttpServer
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Reply
    {
        int status = 200;
        QByteArray reason; // empty: the usual reason phrase of the status
        QList<Header> headers; // sent in this order, names exactly as given
        QByteArray body; // sent as is (compress it with gzip() etc. and add the header)
        bool chunked = false; // Transfer-Encoding: chunked (in chunks of trickleBytes, or 4096)
        bool noLength = false; // no Content-Length: the body ends when the connection closes
        bool close = false; // close the connection after the reply
        int delayMs = 0; // wait this long before the status line
        int dropAfter = -1; // >= 0: close the connection after this many body bytes
        bool reset = false; // end the connection with a reset (RST) instead of a close, after what is sent
        bool silent = false; // read the request, never answer, keep the connection open
        int trickleBytes = 0; // > 0: send the body in pieces of this many bytes ...
        int trickleMs = 0; // ... waiting this long before each piece

        // Content-Length is added unless a header of that name is given, the
        // reply is chunked or noLength, or the status is 1xx, 204 or 304. A
        // HEAD request gets the headers without the body.
        Reply &header(const QByteArray &name, const QByteArray &value);

        static Reply html(const QByteArray &body, int status = 200); // Content-Type: text/html
        static Reply redirect(int status, const QByteArray &location);
    };

    struct Request
    {
        int connection = 0; // 1 for the first connection accepted, 2 for the next ...
        QByteArray head; // request line and header lines exactly as received, with the empty line
        QByteArray method;
        QByteArray target;
        QByteArray version; // "HTTP/1.1"
        QList<Header> headers; // in order, names and values as received (value without surrounding blanks)
        QByteArray body; // by Content-Length or chunked framing

        QByteArray value(
            const QByteArray &name) const; // first value, name without regard to case; null if absent
        bool has(const QByteArray &name) const;
        QList<QByteArray> names() const;
    };

    // Runs in the server's thread; must be thread-safe with respect to the test.
    using Handler = std::function<Reply(const Request &)>;

    cvTestHttpServer();
    ~cvTestHttpServer();
    cvTestHttpServer(const cvTestHttpServer &) = delete;
    cvTestHttpServer &operator=(const cvTestHttpServer &) = delete;

    // Listens on 127.0.0.1 at port (0: a free port). False with errorString() on failure.
    bool start(bool tls = false, quint16 port = 0);
    void stop(); // closes every connection; the destructor calls it
    QString errorString() const;

    quint16 port() const;
    bool isTls() const;
    QString url(const QString &target = QString("/")) const; // "http(s)://127.0.0.1:<port>" + target

    // The self-signed certificate (PEM) of TLS mode, made once per process; empty when openssl failed.
    static QString caFile();

    void route(const QByteArray &target, const Reply &reply);
    void route(const QByteArray &target, const Handler &handler);
    void clearRoutes();
    void setRoot(const QString &folder); // serve its files for unrouted GET and HEAD requests
    void setLogFile(const QString &path); // append every request as one JSON line (see cvhttpd)

    QList<Request> requests() const;
    int requestCount() const;
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    void clearRequests(); // also restarts connectionCount()
    int connectionCount() const;

    static QByteArray gzip(const QByteArray &data); // RFC 1952
    static QByteArray zlibDeflate(const QByteArray &data); // RFC 1950
    static QByteArray rawDeflate(const QByteArray &data); // RFC 1951

    // One JSON object per line: connection, method, target, head (Latin-1 text), body (Base64).
    static QByteArray toJsonLine(const Request &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
