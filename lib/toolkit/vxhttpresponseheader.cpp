/*
 * Reads a response head in one pass: the first line must be a status line, and the lines after it
 * become fields until an empty line ends the head. Input not starting with "HTTP/" gives a header
 * with status 0, which isValid reports as false.
 */
#include "vxhttpresponseheader.h"

vxHttpResponseHeader::vxHttpResponseHeader() = default;

vxHttpResponseHeader::vxHttpResponseHeader(
    int code, const QString &reason, int majorVersion, int minorVersion)
{
    setStatusLine(code, reason, majorVersion, minorVersion);
}

void vxHttpResponseHeader::setStatusLine(int code, const QString &reason, int majorVersion, int minorVersion)
{
    _status = code;
    _reason = reason;
    _major = majorVersion;
    _minor = minorVersion;
}

void vxHttpResponseHeader::clear()
{
    _fields.clear();
    _status = 0;
    _reason.clear();
    _major = 1;
    _minor = 1;
}

vxHttpResponseHeader vxHttpResponseHeader::fromBytes(const QByteArray &head)
{
    vxHttpResponseHeader header;
    const QList<QByteArray> lines = head.split('\n');
    bool first = true;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            first = false;
            // "HTTP/1.1 200 OK"
            if (!line.startsWith("HTTP/"))
                return header;
            const int space = line.indexOf(' ');
            // In "HTTP/1.1 200 OK" the space is at 8, so 3 bytes from 5 give "1.1".
            const QByteArray version = line.mid(5, space < 0 ? -1 : space - 5);
            const int dot = version.indexOf('.');
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
            const int space2 = rest.indexOf(' ');
            // A code that is no number becomes 0, so isValid is false although the fields are
            // still read.
            const int code = (space2 < 0 ? rest : rest.left(space2)).toInt();
            header.setStatusLine(code, space2 < 0 ? QString() : QString::fromLatin1(rest.mid(space2 + 1)),
                (dot < 0 ? version : version.left(dot)).toInt(), dot < 0 ? 0 : version.mid(dot + 1).toInt());
            continue;
        }
        if (line.isEmpty())
            break;
        // Tested before the colon, since continued text may hold one that would start a new field.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !header._fields.isEmpty()) {
            header._fields.last().second += QLatin1Char(' ') + QString::fromLatin1(line.trimmed());
            continue;
        }
        const int colon = line.indexOf(':');
        // Skips a line without a colon or with nothing before it.
        if (colon <= 0)
            continue;
        header._fields.append({ QString::fromLatin1(line.left(colon).trimmed()),
            QString::fromLatin1(line.mid(colon + 1).trimmed()) });
    }
    return header;
}
