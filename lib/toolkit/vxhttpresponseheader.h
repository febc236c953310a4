#pragma once

#include "vxhttpheader.h"

// The status line and header fields of a response, as received.
class vxHttpResponseHeader : public vxHttpHeader
{
public:
    vxHttpResponseHeader();
    vxHttpResponseHeader(
        int code, const QString &reason = QString(), int majorVersion = 1, int minorVersion = 1);

    void setStatusLine(
        int code, const QString &reason = QString(), int majorVersion = 1, int minorVersion = 1);
    // Status 0 and no fields: no response arrived.
    void clear();
    bool isValid() const { return _status != 0; }

    int statusCode() const { return _status; }
    QString reasonPhrase() const { return _reason; }
    int majorVersion() const { return _major; }
    int minorVersion() const { return _minor; }

    // Parses a whole response head (status line, header lines, CRLF or LF
    // line ends). Header lines are read as Latin-1, so every byte round-trips.
    // Continuation lines are joined to the field before them.
    static vxHttpResponseHeader fromBytes(const QByteArray &head);

private:
    int _status = 0;
    QString _reason;
    int _major = 1;
    int _minor = 1;
};
