#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "vxcookie.h"
#include "vxhttprequestheader.h"
#include "vxhttpresponseheader.h"
#include "vxurl.h"

class QIODevice;
class vxHttpTransfer;

// The toolkit's HTTP client: one exchange at a time, browser-like headers in
// a fixed order, a cookie jar kept in a file per host between runs, redirects
// followed under the owner's control, and the final body decoded to text.
//
// request() returns when the exchange is over. Meanwhile libcurl works on a
// worker thread and the caller waits in a local event loop (timers, window
// events and other signals are delivered), so the GUI stays responsive;
// without a Qt application object the exchange runs in the calling thread. The
// signals are emitted in the caller's thread; receivers connected directly
// may change the header, the cookies and the redirect in place.
//
// Every exchange is bounded: connect limit 30 s, an idle limit (default 60 s)
// when no byte moves, an optional total limit, at most 20 redirects per
// request, bodies of 16 MiB raw and 64 MiB inflated. Only http and https URLs
// are fetched. A reply that does not arrive whole ends the exchange with
// status 0, an empty body and a null text, as a time-out or an oversized body
// does: a connection closed or reset short of Content-Length or of a chunked
// body's last chunk, or a compressed body that does not inflate whole. A body
// without a length or chunks ends at the close, as HTTP/1.0 has it.
//
// Used by one thread only. A request() made while one is waiting (from a slot
// run by the wait) returns at once and changes nothing.
class vxHttp : public QObject
{
    Q_OBJECT

public:
    explicit vxHttp(QObject *parent = nullptr);
    // Writes the cookie file of the last host requested.
    ~vxHttp() override;

    // method "GET", "HEAD", "POST", or "POSTFILE" (sent as POST with a
    // multipart content type; the caller gives the body in that form).
    void request(const QString &method, const vxUrl &url, QIODevice *body = nullptr);
    void get(const vxUrl &url);
    void head(const vxUrl &url);
    void post(const vxUrl &url, const QByteArray &data);

    QByteArray body() const { return _buffer; }
    bool isReplyEmpty() const { return _buffer.isEmpty(); }
    // The last response header; status 0 when none arrived.
    const vxHttpResponseHeader &response() const { return _response; }
    const vxCookieJar &cookieJar() const { return _cookieJar; }

    // Seconds without a byte received or sent before an exchange is given up;
    // below 1 means the default, 60; at most maxTimeout.
    void setIdleTimeout(int seconds);
    // Seconds for a whole exchange (each send of a redirect chain); 0: none;
    // at most maxTimeout.
    void setTotalTimeout(int seconds);

    // Where the client says that its cookie file could not be written; by
    // default a warning. The query program hands it its log.
    void setFileProblemLog(std::function<void(const QString &line)> log) { _fileProblemLog = std::move(log); }

    // PEM certificates to verify servers with instead of the system's (tests
    // with their own certificate). Process-wide.
    static void setCaFile(const QString &path);
    static QString caFile();

    static constexpr int connectTimeout = 30; // seconds
    static constexpr int defaultIdleTimeout = 60; // seconds
    static constexpr int maxTimeout = 24 * 60 * 60; // seconds
    static constexpr int maxRedirects = 20;
    static constexpr qint64 rawBodyLimit = 16 * 1024 * 1024;
    static constexpr const char *defaultHeaderOrder
        = "accept,referer,accept-language,accept-encoding,user-agent,host,connection,cookie";
    static constexpr const char *multipartType
        = "multipart/form-data; boundary=---------------------------7d61ec35b0a3c";

    // Results of the last exchange, readable until the next request. The
    // query program also puts a cached page's text into _text.
    QString _text; // null when the reply had no text
    QString _charset; // null when the reply had no text
    vxUrl _baseUrl; // from the <base> tag of the last text page; empty when it had none
    vxUrl _previousUrl; // the last URL sent (the next Referer)
    vxUrl _currentUrl; // the URL requested last, after redirects
    // Comma-separated lower-case header names in the order they go out.
    QString _headerOrder;

public slots:
    // Ends the running exchange; request() then returns with what arrived.
    void abort();

signals:
    // Once per request, before the first send; the header may be changed freely.
    void modifyRequestHeader(vxHttpRequestHeader &header);
    // Before every send, with the jar's Cookie value for the URL about to be requested.
    void modifyCookies(QString &cookies);
    // For every redirect: to and allow as the receivers leave them decide what
    // follows. allow arrives false beyond maxRedirects, which nothing overrides.
    void modifyRedirectRequest(
        const QString &from, const QString &location, QString &to, int count, bool &allow);

private:
    void send(vxHttpRequestHeader &header, const QByteArray &body, bool hasBody);
    void postProcess();
    void emptyReply();
    QString cookieFile(const QString &host) const;
    void readCookies();
    void writeCookies();

    struct Worker;

    std::unique_ptr<vxHttpTransfer> _transfer;
    std::unique_ptr<Worker> _worker; // runs the transfers while the caller waits; made on first use
    vxHttpResponseHeader _response;
    QByteArray _buffer;
    bool _cookiesLoaded = false;
    vxCookieJar _cookieJar { 300, 20, 4096 };
    int _redirectCount = 0;
    bool _busy = false;
    bool _aborted = false;
    int _idleTimeout = defaultIdleTimeout;
    int _totalTimeout = 0;
    std::function<void(const QString &)> _fileProblemLog;
};
