#pragma once

#include <atomic>

#include <QByteArray>
#include <QList>
#include <QString>

// One libcurl easy handle: sockets, TLS and HTTP framing for vxHttp. Keeps its
// connection open between exchanges to the same scheme, host and port. The
// library is loaded and the handle made on the first perform().
// perform() blocks; it may run on any thread, one exchange at a time.
// abort() may be called from any thread while perform() runs.
class vxHttpTransfer
{
public:
    struct Request
    {
        QByteArray url; // "scheme://host:port/": where to connect
        QByteArray target; // the request line's target, sent as is
        QByteArray method; // GET, HEAD, POST or another word
        QList<QByteArray> headers; // "Name: value" lines, sent in this order and nothing else
        QByteArray body;
        bool hasBody = false;
        QString caFile; // empty: the system's certificates
        int connectTimeoutMs = 30000;
        int idleTimeoutMs = 60000; // no byte received or sent for this long ends the exchange
        int totalTimeoutMs = 0; // 0: none
        qint64 bodyLimit = 16 * 1024 * 1024;
    };

    enum class Outcome
    {
        Complete,
        Failed, // refused, reset, closed early, TLS error ...: head and body hold what arrived
        TimedOut, // connect, idle or total limit
        TooLarge, // body over the limit
        Aborted,
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QByteArray head; // the last response head received (status line to empty line)
        QByteArray body;
        QString error; // libcurl's text when not Complete
    };

    vxHttpTransfer();
    ~vxHttpTransfer();
    vxHttpTransfer(const vxHttpTransfer &) = delete;
    vxHttpTransfer &operator=(const vxHttpTransfer &) = delete;

    Result perform(const Request &request);
    void abort() { _abort = true; }
    void clearAbort() { _abort = false; }

private:
    void *_curl = nullptr; // CURL *
    std::atomic<bool> _abort { false };
};
