#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

// An SMTP server on 127.0.0.1 for tests that keeps every message it is given.
//
// It speaks enough ESMTP for a mailer such as sendemail: EHLO/HELO, AUTH LOGIN
// and AUTH PLAIN (any login is accepted and recorded, unless requireLogin
// names the one to take), MAIL, RCPT, DATA, RSET, NOOP, QUIT; no STARTTLS. It runs in a thread of its own, so
// a client that blocks the test's thread is still served. Every public member may be called from any thread.
//
//     cvTestSmtpSink sink;
//     QVERIFY(sink.start());
//     ... send to 127.0.0.1:sink.port() ...
//     QVERIFY(sink.waitForMessages(1));
//     QCOMPARE(sink.messages().at(0).header("Subject"), QByteArray("Hello"));
class cvTestSmtpSink
{
public:
    // One part of a MIME message (or the message itself when it has no parts).
    struct Part
    {
        QByteArray headers; // header lines as received, CRLF line ends
        QByteArray body; // decoded from base64 or quoted-printable when so encoded

        QByteArray header(
            const QByteArray &name) const; // unfolded value; name without regard to case; null if absent
        QByteArray contentType() const; // the type without parameters, lower case ("text/plain")
        QByteArray parameter(const QByteArray &header,
            const QByteArray &name) const; // e.g. ("Content-Disposition", "filename")
    };

    struct Message
    {
        QByteArray mailFrom; // the MAIL FROM address, without the angle brackets
        QList<QByteArray> recipients; // the RCPT TO addresses, in order
        QByteArray authUser; // the login given by AUTH, empty without one
        QByteArray authPassword;
        // The command line of the process at the other end, its arguments
        // each ended by a NUL as /proc gives them, read when its login came
        // and while it waited for the answer: what any local user could read
        // of the running client. Empty without a login or when not found.
        QByteArray clientCommandLine;
        QByteArray data; // what DATA carried, dot-unstuffed, without the final "."

        QByteArray header(const QByteArray &name) const; // of the message's own header
        // The message split at its MIME boundaries, nested multiparts flattened
        // into their leaves, in order; a message without parts gives one part.
        QList<Part> parts() const;
    };

    cvTestSmtpSink();
    ~cvTestSmtpSink();
    cvTestSmtpSink(const cvTestSmtpSink &) = delete;
    cvTestSmtpSink &operator=(const cvTestSmtpSink &) = delete;

    // Listens on 127.0.0.1 at port (0: a free port). False with errorString() on failure.
    bool start(quint16 port = 0);
    void stop(); // closes every connection; the destructor calls it
    QString errorString() const;
    quint16 port() const;

    // From now on only this login is taken: another one is refused (535),
    // and so is a MAIL without it (530).
    void requireLogin(const QByteArray &user, const QByteArray &password);

    QList<Message> messages() const;
    // Waits until at least count messages have arrived; false on timeout.
    bool waitForMessages(int count, int timeoutMs = 20000) const;
    void clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
