#include "vxhttpbody.h"

#include <atomic>

#include <QStringDecoder>
#include <QTextCodec>
#include <QtDebug>

#include <zlib.h>

#include "vxdetector.h"
#include "vxhttpresponseheader.h"

namespace {

constexpr int Options = vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace;

std::atomic<bool> utf8EightBit { false };

bool isGzip(const QByteArray &data)
{
    return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

bool isZlib(const QByteArray &data)
{
    if (data.size() < 2)
        return false;
    const uint b0 = uchar(data[0]);
    const uint b1 = uchar(data[1]);
    return (b0 & 0x0f) == Z_DEFLATED && (b0 >> 4) <= 7 && (b0 * 256 + b1) % 31 == 0;
}

// The text from the first character of the region to the start of the marker that ended it.
QString textUpTo(const QString &text, int from, const vxMarker &end)
{
    return text.mid(from, end.start() - from);
}

bool isTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsWithNoCase(const QByteArray &text, qsizetype at, const char *word)
{
    for (qsizetype i = 0; word[i]; ++i) {
        if (at + i >= text.size() || QChar::toLower(uchar(text.at(at + i))) != uchar(word[i]))
            return false;
    }
    return true;
}

// The value of charset=... inside a content attribute ("text/html;
// charset=utf-8"), quotes and blanks around it dropped; empty when none.
QByteArray charsetOfContent(const QByteArray &content)
{
    const qsizetype at = content.toLower().indexOf("charset");
    if (at < 0)
        return QByteArray();
    qsizetype i = at + 7;
    while (i < content.size() && isTagSpace(content.at(i)))
        ++i;
    if (i >= content.size() || content.at(i) != '=')
        return QByteArray();
    ++i;
    while (i < content.size() && (isTagSpace(content.at(i)) || content.at(i) == '"' || content.at(i) == '\''))
        ++i;
    qsizetype end = i;
    while (end < content.size() && content.at(end) != ';' && content.at(end) != '"' && content.at(end) != '\''
        && !isTagSpace(content.at(end)))
        ++end;
    return content.mid(i, end - i);
}

// The character set that a meta tag of the page's head names: <meta
// charset=X> (the HTML5 form) or <meta http-equiv="Content-Type"
// content="...; charset=X">, attributes in any order and quoting; the first
// tag that names one counts. Empty when the head names none. decided is
// false when the text ran out before the head ended.
QString charsetFromHead(const QByteArray &text, bool &decided)
{
    decided = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while ((i = text.indexOf('<', i)) >= 0) {
        if (startsWithNoCase(text, i, "<!--")) {
            const qsizetype close = text.indexOf("-->", i + 4);
            if (close < 0)
                return QString();
            i = close + 3;
            continue;
        }
        for (const char *end : { "</head", "<body", "</body", "</html" }) {
            if (startsWithNoCase(text, i, end)) {
                decided = true;
                return QString();
            }
        }
        if (!startsWithNoCase(text, i, "<meta") || i + 5 >= n
            || !(isTagSpace(text.at(i + 5)) || text.at(i + 5) == '/')) {
            ++i;
            continue;
        }
        // The attributes of the tag, up to its ">".
        i += 5;
        QByteArray charset, httpEquiv, content;
        while (i < n && text.at(i) != '>') {
            if (isTagSpace(text.at(i)) || text.at(i) == '/') {
                ++i;
                continue;
            }
            const qsizetype nameStart = i;
            while (i < n && !isTagSpace(text.at(i)) && text.at(i) != '=' && text.at(i) != '>'
                && text.at(i) != '/')
                ++i;
            const QByteArray name = text.mid(nameStart, i - nameStart).toLower();
            while (i < n && isTagSpace(text.at(i)))
                ++i;
            QByteArray value;
            if (i < n && text.at(i) == '=') {
                ++i;
                while (i < n && isTagSpace(text.at(i)))
                    ++i;
                if (i < n && (text.at(i) == '"' || text.at(i) == '\'')) {
                    const char quote = text.at(i);
                    const qsizetype close = text.indexOf(quote, i + 1);
                    if (close < 0)
                        return QString();
                    value = text.mid(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const qsizetype valueStart = i;
                    while (i < n && !isTagSpace(text.at(i)) && text.at(i) != '>')
                        ++i;
                    value = text.mid(valueStart, i - valueStart);
                }
            }
            if (name == "charset")
                charset = value.trimmed();
            else if (name == "http-equiv")
                httpEquiv = value.trimmed().toLower();
            else if (name == "content")
                content = value;
        }
        if (i >= n)
            return QString();
        if (charset.isEmpty() && httpEquiv == "content-type")
            charset = charsetOfContent(content);
        if (!charset.isEmpty()) {
            decided = true;
            return QString::fromLatin1(charset);
        }
    }
    return QString();
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes); // the decoder runs when the result is taken
    return !utf8.hasError();
}

} // namespace

vxHttpBody::Result vxHttpBody::process(const vxHttpResponseHeader &response, QByteArray &body, QString &text,
    QString &charset, vxUrl &baseUrl, qint64 inflatedLimit)
{
    text = QString();
    charset = QString();
    const QString contentType = response.value(QStringLiteral("content-type"));
    if (!response.hasKey(QStringLiteral("content-type"))
        || contentType.toLower().contains(QLatin1String("bexmoor/binary")) || body.isEmpty())
        return Result::Raw;

    // Whole values only: a substring test would inflate under an empty or odd header and lose the body.
    const QString encoding = response.value(QStringLiteral("content-encoding")).trimmed();
    if (response.hasKey(QStringLiteral("content-encoding"))
        && (encoding == QLatin1String("gzip") || encoding == QLatin1String("deflate"))) {
        switch (inflate(body, inflatedLimit)) {
        case Inflated::TooLarge:
            qDebug("vxHttp: inflated body over %lld bytes, reply dropped",
                static_cast<long long>(inflatedLimit));
            return Result::TooLarge;
        case Inflated::DataError:
            // Cut short or damaged: what inflated before the fault would read
            // as a whole page that simply ends early.
            qDebug("vxHttp: %s body does not inflate whole, reply dropped", qPrintable(encoding));
            body.clear();
            return Result::NotInflated;
        case Inflated::NoInflater:
            qDebug("vxHttp: no inflater for the %s body, reply dropped", qPrintable(encoding));
            return Result::NotInflated;
        case Inflated::Complete:
            break;
        }
    }

    body.replace('\0', ' ');

    // A header that names a set decides; one whose "charset=" is empty names none.
    if (contentType.toLower().contains(QLatin1String("charset")))
        charset = charsetFromHeader(contentType);
    if (charset.trimmed().isEmpty())
        charset = charsetFromBody(body);
    text = decode(body, charset);
    baseUrl = vxHttpBody::baseUrl(text);
    return Result::Text;
}

vxHttpBody::Inflated vxHttpBody::inflate(QByteArray &data, qint64 limit)
{
    const bool gzip = isGzip(data);
    z_stream z {};
    if (inflateInit2(&z, gzip ? 15 + 16 : isZlib(data) ? 15 : -15) != Z_OK) {
        data.clear();
        return Inflated::NoInflater;
    }
    QByteArray out;
    qint64 capacity = qint64(data.size()) * 4;
    if (gzip && data.size() >= 18) {
        // The gzip trailer names the size (mod 4 GiB); deflate cannot expand more than about 1032 times.
        const auto *tail = reinterpret_cast<const uchar *>(data.constData() + data.size() - 4);
        const qint64 named
            = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
        if (named <= qint64(data.size()) * 1032)
            capacity = named + 1; // one spare byte so the end of the stream is seen without growing
    }
    capacity = qBound<qint64>(4096, capacity, limit + 1);
    out.resize(capacity);
    z.next_in = reinterpret_cast<Bytef *>(data.data());
    z.avail_in = uInt(data.size());
    qint64 produced = 0;
    Inflated result = Inflated::Complete;
    for (;;) {
        if (produced == capacity) {
            if (produced > limit) {
                result = Inflated::TooLarge;
                break;
            }
            capacity = qMin(capacity * 2, limit + 1);
            out.resize(capacity);
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        z.avail_out = uInt(qMin<qint64>(capacity - produced, 1 << 30));
        const uInt before = z.avail_out;
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (produced > limit) {
            result = Inflated::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            // gzip allows several members one after another; anything else after the end is ignored.
            const QByteArray rest
                = QByteArray::fromRawData(reinterpret_cast<const char *>(z.next_in), int(z.avail_in));
            if (gzip && isGzip(rest) && inflateReset(&z) == Z_OK)
                continue;
            break;
        }
        if (rc == Z_OK)
            continue;
        if (rc == Z_BUF_ERROR && z.avail_out == 0)
            continue; // only out of room
        result = Inflated::DataError; // bad data, or input cut short
        break;
    }
    inflateEnd(&z);
    if (result == Inflated::TooLarge) {
        data.clear();
        return result;
    }
    out.truncate(produced);
    if (out.capacity() > produced + produced / 2 + 65536)
        out.squeeze(); // a trailer that named far too much
    data = std::move(out);
    return result;
}

QString vxHttpBody::charsetFromHeader(const QString &contentType)
{
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral("charset="), Options);
    int pos = 0;
    if (!detector.scan(contentType, pos))
        return QStringLiteral("");
    const int start = pos;
    detector.removeMarker(QStringLiteral("charset="));
    detector.addMarker(-1, 0, QStringLiteral(";"), Options);
    if (!detector.scan(contentType, pos))
        return contentType.mid(start);
    return textUpTo(contentType, start, detector.found().first());
}

QString vxHttpBody::charsetFromBody(const QByteArray &body)
{
    // The head is near the top: a prefix nearly always decides, and scanning
    // a whole large page for it would be wasted. The scan is left to right,
    // so a decision inside the prefix is the one the whole body gives.
    constexpr int prefix = 32 * 1024;
    bool decided = false;
    QString charset;
    if (body.size() > prefix)
        charset = charsetFromHead(body.left(prefix), decided);
    if (!decided)
        charset = charsetFromHead(body, decided);
    if (!charset.isEmpty())
        return charset;
    // Undeclared: most pages today are UTF-8, and a page in an 8-bit set is
    // rarely valid UTF-8 by chance.
    return isUtf8(body) ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1");
}

vxUrl vxHttpBody::baseUrl(const QString &text)
{
    if (text.isEmpty())
        return vxUrl();
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral("<base"), Options);
    detector.addMarker(-1, 1, QStringLiteral("</head"), Options);
    detector.addMarker(-1, 1, QStringLiteral("<body"), Options);
    int pos = 0;
    if (!detector.scan(text, pos) || detector.found().first().group() == 1)
        return vxUrl();

    detector.removeMarker(QStringLiteral("<base"));
    detector.addMarker(-1, 0, QStringLiteral("href="), Options);
    if (!detector.scan(text, pos) || detector.found().first().group() == 1)
        return vxUrl();

    detector.removeMarker(QStringLiteral("href="));
    const QChar next = pos < text.size() ? text.at(pos) : QChar();
    if (next == QLatin1Char('"') || next == QLatin1Char('\'')) {
        ++pos;
        detector.addMarker(-1, 0, QString(next), Options);
    } else {
        // A blank is never found while white space is skipped, so that marker matches case only.
        detector.addMarker(-1, 0, QStringLiteral(" "), vxMarker::CaseInsensitive);
        detector.addMarker(-1, 0, QStringLiteral(">"), Options);
    }
    const int start = pos;
    if (!detector.scan(text, pos))
        return vxUrl();
    const QString value = textUpTo(text, start, detector.found().first());
    const int escape = value.indexOf(QLatin1String("/*-"));
    if (escape >= 0)
        return vxUrl(vxUrl::decode(value.mid(escape + 3)));
    return vxUrl(value);
}

QString vxHttpBody::decode(const QByteArray &body, const QString &charset)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    return codec ? codec->toUnicode(body) : fromEightBit(body);
}

void vxHttpBody::setEightBitUtf8(bool utf8)
{
    utf8EightBit = utf8;
}

bool vxHttpBody::eightBitUtf8()
{
    return utf8EightBit;
}

QString vxHttpBody::fromEightBit(const QByteArray &bytes)
{
    return utf8EightBit ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
