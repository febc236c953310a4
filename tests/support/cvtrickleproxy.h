#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

// A server that answers a byte now and then: a TCP proxy on 127.0.0.1 in
// front of a real server (the test MariaDB). Each connection is passed on
// both ways as it comes until the client has sent the trigger text; from then
// on what the server sends reaches the client one byte every interval, and
// what the client sends still goes on at once. An empty trigger trickles from
// the first byte (the server's greeting). It runs in a thread of its own, so
// a client that blocks the test's thread is still served; every public
// member may be called from any thread.
//
//     cvTrickleProxy proxy;
//     QVERIFY(proxy.start("127.0.0.1", serverPort, "BEGIN WORK", 5000));
//     ... connect to 127.0.0.1:proxy.port() ...
class cvTrickleProxy
{
public:
    cvTrickleProxy();
    ~cvTrickleProxy();
    cvTrickleProxy(const cvTrickleProxy &) = delete;
    cvTrickleProxy &operator=(const cvTrickleProxy &) = delete;

    // Listens on a free port of 127.0.0.1 for connections to pass to
    // host:port. False when it cannot listen.
    bool start(const QString &host, quint16 port, const QByteArray &trigger, int intervalMs);
    void stop(); // drops every connection; the destructor calls it
    quint16 port() const;
    // How many connections have begun to trickle.
    int trickling() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
