#pragma once

#include <QByteArray>
#include <QString>

#include "vxurl.h"

class vxHttpResponseHeader;

// Turns the body of a final HTTP response into what the client's callers
// read: the bytes (inflated, zero bytes blanked), the page text decoded in
// its character set, and the page's base URL. Pure functions on their
// arguments; safe to use from any thread.
class vxHttpBody
{
public:
    enum class Result
    {
        Raw, // not a text reply: body untouched, text and charset null, base unchanged
        Text, // text, charset and base set
        TooLarge, // the inflated body passed the limit: body emptied, text and charset null
        NotInflated, // did not inflate whole (cut short, damaged): body emptied, text and charset null
    };

    // The whole step. A reply without Content-Type, marked "bexmoor/binary",
    // or empty stays raw. "gzip" and "deflate" bodies are inflated (gzip,
    // zlib or raw deflate data, told apart by their first bytes); one that
    // does not inflate whole is no reply.
    static Result process(const vxHttpResponseHeader &response, QByteArray &body, QString &text,
        QString &charset, vxUrl &baseUrl, qint64 inflatedLimit = inflatedBodyLimit);

    enum class Inflated
    {
        Complete,
        DataError, // damaged or cut short: data holds what came before the fault
        TooLarge, // data emptied
        NoInflater // the inflater could not start: data emptied
    };
    static Inflated inflate(QByteArray &data, qint64 limit = inflatedBodyLimit);

    // The text after "charset=" up to ";" or the end, untrimmed; empty when there is none.
    static QString charsetFromHeader(const QString &contentType);
    // From a meta tag of the page's head (<meta charset=...> or the
    // http-equiv Content-Type form); without one "UTF-8" when the bytes are
    // valid UTF-8, else "ISO-8859-1".
    static QString charsetFromBody(const QByteArray &body);
    // From the href of the head's <base> tag; empty when there is none.
    static vxUrl baseUrl(const QString &text);
    // With the codec of that name, else the program's 8-bit conversion.
    static QString decode(const QByteArray &body, const QString &charset);

    // The program's 8-bit conversion: Latin-1 unless a program makes it UTF-8
    // (the main program does at start-up).
    static void setEightBitUtf8(bool utf8);
    static bool eightBitUtf8();
    static QString fromEightBit(const QByteArray &bytes);

    static constexpr qint64 inflatedBodyLimit = 64 * 1024 * 1024;
};
