/*
 * Keeps the cookies that responses set and builds the cookie text for later requests. setCookies
 * cuts each header line into cookie texts, the vxCookie constructor parses one of them and fills
 * path and domain from the URL where they are empty, and store checks the domain before it
 * replaces an equal cookie or appends a new one. cookieHeader joins the cookies that match a URL
 * and have not expired. The stream operators save and load the list; writing and reading must
 * agree on the order of fields and on the limits, because reading stops at the first value beyond
 * a limit.
 */
#include "vxcookie.h"

#include <algorithm>
#include <limits>

#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include "vxhttpresponseheader.h"

namespace {

// Past the end this gives a null character, which is neither space, "=" nor ";", so the skipping
// loops in nextPair stop there without a bounds test of their own. pos must not be negative.
QChar charAt(const QString &text, int pos)
{
    return pos < text.size() ? text.at(pos) : QChar(0);
}

// Reads one "name=value" pair from pos and advances pos past its ";".
void nextPair(const QString &text, int &pos, QString &name, QString &value)
{
    // Every call moves pos forward while text is left: a leading "=" is skipped below, a leading
    // ";" at the end, and any other character is taken into the name. The loop in vxCookie::parse
    // relies on this to finish.
    while (charAt(text, pos).isSpace())
        ++pos;
    // A valueless attribute ("secure") ends at ";" so it does not swallow the next pair.
    int start = pos;
    while (pos < text.size() && text.at(pos) != QLatin1Char('=') && text.at(pos) != QLatin1Char(';')
        && !text.at(pos).isSpace())
        ++pos;
    name = text.mid(start, pos - start);
    while (charAt(text, pos) == QLatin1Char('=') || charAt(text, pos).isSpace())
        ++pos;
    const QChar quote = charAt(text, pos);
    // A quoted value may hold ";" and loses its quotes: a="x;y" gives x;y. Without a closing quote
    // it runs to the end of the text.
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
        start = ++pos;
        while (pos < text.size() && text.at(pos) != quote)
            ++pos;
        value = text.mid(start, pos - start);
        if (pos < text.size())
            ++pos;
    } else {
        // An unquoted value runs to the next ";", inner spaces and "=" included, so k=a=b gives
        // the value a=b. For "secure; path=/" pos already stands at ";" and the value is empty.
        start = pos;
        while (pos < text.size() && text.at(pos) != QLatin1Char(';'))
            ++pos;
        value = text.mid(start, pos - start);
    }
    while (charAt(text, pos) == QLatin1Char(';'))
        ++pos;
}

// Cuts a Set-Cookie value into cookie texts at commas outside values.
QStringList splitCookies(const QString &text)
{
    QStringList result;
    QString current;
    bool inValue = false;
    for (const QChar c : text) {
        // A comma after "=" belongs to the value until a ";" ends it, which keeps the date in
        // "expires=Wed, 09-Jun-2027" whole. "a=1; secure, b=2" is cut into "a=1; secure" and "
        // b=2". The result has at least one entry, possibly blank; setCookies drops blank ones.
        if (c == QLatin1Char(',') && !inValue) {
            result.append(current);
            current.clear();
            inValue = false;
            continue;
        }
        if (c == QLatin1Char('='))
            inValue = true;
        else if (c == QLatin1Char(';'))
            inValue = false;
        current += c;
    }
    result.append(current);
    return result;
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The Unix time a max-age value ends at, within 0 and the 32-bit limit of the
// file. The value is clamped before it is added: a number beyond 64 bits
// reads as the longest life (or none, negative), never as an overflow that
// would expire a cookie meant to last or keep one meant to go.
qint32 deadlineAfter(const QString &value)
{
    constexpr qint64 longest = std::numeric_limits<qint32>::max();
    const QString text = value.trimmed();
    bool ok = false;
    qint64 seconds = text.toLongLong(&ok);
    // The conversion fails both for numbers beyond 64 bits and for text that is no number. The
    // pattern tells them apart: the former become the longest span in their direction, the latter
    // 0 seconds, which expires the cookie at once.
    if (!ok) {
        static const QRegularExpression digits(QStringLiteral("^[-+]?[0-9]+$"));
        seconds = !digits.match(text).hasMatch() ? 0 : text.startsWith(QLatin1Char('-')) ? -longest : longest;
    }
    seconds = std::clamp<qint64>(seconds, -longest, longest);
    // The sum is formed in 64 bits, then cut to range. The lower bound of 0 also keeps a past
    // deadline apart from -1, which isValid reads as "no deadline".
    return qint32(std::clamp<qint64>(now() + seconds, 0, longest));
}

// The moment an "expires" text names, in local time; invalid when it does not parse.
QDateTime expiryTime(const QString &expires)
{
    static const QRegularExpression pattern(QStringLiteral(
        "(\\w+),\\s+(31|[123]0|[012]?[1-9])[-/](\\w{3})[-/]([0-9]{2,4})\\s([0-9]{2}):([0-9]{2}):"
        "([0-9]{2})\\s(\\w{3})"));
    const QRegularExpressionMatch m = pattern.match(expires);
    if (!m.hasMatch())
        return QDateTime();
    const QString yearText = m.captured(4);
    int year = yearText.toInt();
    // Two digits split at 70: "99" gives 1999 and "38" gives 2038. Four digits are taken as they
    // are.
    if (yearText.size() == 2)
        year += year >= 70 ? 1900 : 2000; // "-70" and "-99" are deletion dates, not 2070 and 2099
    else if (yearText.size() == 3)
        year += 2000;
    // monthNumber counts from 0 and QDate from 1. An impossible date such as 31 February makes the
    // result invalid, which isValid treats as expired.
    const QDate date(year, vxCookie::monthNumber(m.captured(3)) + 1, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    return QDateTime(date, time, Qt::LocalTime);
}

// Qt 3 string layout, read with bounds so a damaged file cannot drive huge allocations.
void writeString(QDataStream &stream, const QString &s)
{
    if (s.isNull()) {
        stream << quint32(0xFFFFFFFF);
        return;
    }
    // Two bytes per character, high byte first, after a length counted in bytes: "ab" is written
    // as length 4, then 00 61 00 62. The length 0xFFFFFFFF is reserved for a null string, so null
    // and empty stay distinct.
    QByteArray bytes(s.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        bytes[2 * i] = char(u >> 8);
        bytes[2 * i + 1] = char(u & 0xFF);
    }
    stream << quint32(bytes.size());
    stream.writeRawData(bytes.constData(), int(bytes.size()));
}

bool readString(QDataStream &stream, QString &s)
{
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (length == 0xFFFFFFFF) {
        s = QString();
        return true;
    }
    // Checked before the buffer is allocated, and it also makes the casts to int below harmless.
    // An odd length cannot be whole 16-bit characters.
    if (length > quint32(vxCookieJar::fileStringLimit) || length % 2 != 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (stream.readRawData(bytes.data(), int(length)) != int(length)) {
        // The stream operators pass failures on through the stream status alone, so a short read
        // has to be recorded there as well as returned.
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    s = QString(int(length / 2), Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t((uchar(bytes[2 * i]) << 8) | uchar(bytes[2 * i + 1])));
    if (length == 0)
        s = QStringLiteral(""); // empty, not null
    return true;
}

// Mirrors the limits of the reading side. A cookie that broke one of them would mark the stream as
// corrupt on loading and end it there, losing the cookies after it as well. Sizes are doubled
// because the limit counts bytes.
bool fitsFile(const vxCookie &cookie)
{
    const auto fits = [](const QString &s) { return s.size() * 2 <= vxCookieJar::fileStringLimit; };
    if (!fits(cookie.name()) || !fits(cookie.value()))
        return false;
    for (auto it = cookie.attributes().cbegin(); it != cookie.attributes().cend(); ++it) {
        if (!fits(it.key()) || !fits(it.value()))
            return false;
    }
    return cookie.attributes().size() <= vxCookieJar::fileAttributeLimit;
}

} // namespace

vxCookie::vxCookie() = default;

vxCookie::vxCookie(vxCookieJar *jar, const QString &text, const vxUrl &url)
    : _jar(jar)
{
    parse(text, url);
}

vxCookie::~vxCookie() = default;

void vxCookie::parse(const QString &text, const vxUrl &url)
{
    const QString trimmed = text.trimmed();
    int pos = 0;
    bool first = true;
    while (pos < trimmed.size()) {
        QString name;
        QString value;
        nextPair(trimmed, pos, name, value);
        // The first pair is the cookie itself and keeps the case of its name; the pairs after it
        // are attributes, with names in lower case so that lookups such as "path" find them. The
        // value is cut to the jar's limit; a cookie without a jar has none.
        if (first) {
            first = false;
            _name = name;
            _value = value;
            if (_jar && quint32(_value.size()) > _jar->valueLimit())
                _value.truncate(int(_jar->valueLimit()));
            continue;
        }
        name = name.toLower();
        if (name == QLatin1String("max-age")) {
            // Absolute Unix time, so a deadline means the same in the next run.
            _deadline = deadlineAfter(value);
        }
        if (!_attributes.contains(name))
            _attributes.insert(name, value);
    }
    // Runs after all pairs are read, so that an attribute given but left empty ("path=") is
    // replaced by the URL's part too. The comparisons and the matching below build on these two
    // values.
    if (attribute(QStringLiteral("path")).isEmpty())
        _attributes.insert(QStringLiteral("path"), url.path());
    if (attribute(QStringLiteral("domain")).isEmpty())
        _attributes.insert(QStringLiteral("domain"), url.host());
}

// Identity, not content: value and expiry are left out, so store can find the older cookie that a
// new one replaces.
bool vxCookie::operator==(const vxCookie &other) const
{
    return _name == other._name
        && attribute(QStringLiteral("path")) == other.attribute(QStringLiteral("path"))
        && attribute(QStringLiteral("domain")) == other.attribute(QStringLiteral("domain"));
}

// Orders by path length only, the shorter path first. Two different cookies with paths of equal
// length are equivalent here, so a sort must be stable to keep their order.
bool vxCookie::operator<(const vxCookie &other) const
{
    return attribute(QStringLiteral("path")).size() < other.attribute(QStringLiteral("path")).size();
}

bool vxCookie::matchesDomain(const vxUrl &url) const
{
    QString domain = attribute(QStringLiteral("domain"));
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    if (domain.isEmpty())
        return false;
    const QString host = url.host();
    return host.compare(domain, Qt::CaseInsensitive) == 0
        || (host.size() > domain.size() && host.at(host.size() - domain.size() - 1) == QLatin1Char('.')
            && host.endsWith(domain, Qt::CaseInsensitive));
}

bool vxCookie::matchesPath(const vxUrl &url) const
{
    const QString path = attribute(QStringLiteral("path"));
    return path.isEmpty() || url.path().contains(path);
}

// A max-age deadline takes precedence over "expires". With neither, the cookie does not expire by
// time; an "expires" text that cannot be read counts as expired.
bool vxCookie::isValid() const
{
    if (_deadline != -1)
        return now() < _deadline;
    const QString expires = attribute(QStringLiteral("expires"));
    if (expires.isEmpty())
        return true;
    const QDateTime moment = expiryTime(expires);
    return moment.isValid() && QDateTime::currentDateTime() < moment;
}

// Null when the cookie is not to be sent; cookieHeader skips such results. A cookie that is sent
// gives at least "=", even with empty name and value.
QString vxCookie::headerText(const vxUrl &url) const
{
    if (matchesDomain(url) && matchesPath(url) && isValid())
        return _name + QLatin1Char('=') + _value;
    return QString();
}

// Counts from 0 and finds the short name anywhere in the text, in either case: "June" gives 5.
// Unknown text gives 0, the same as January.
int vxCookie::monthNumber(const QString &text)
{
    static const char *const months[]
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    for (int i = 0; i < 12; ++i) {
        if (text.contains(QLatin1String(months[i]), Qt::CaseInsensitive))
            return i;
    }
    return 0;
}

// scanLimit is the number of characters looked at in each header line, domainLimit the number of
// cookies at which a domain takes no new one, and valueLimit the longest value in characters.
vxCookieJar::vxCookieJar(quint32 scanLimit, quint32 domainLimit, quint32 valueLimit)
    : _scanLimit(scanLimit)
    , _domainLimit(domainLimit)
    , _valueLimit(valueLimit)
{ }

vxCookieJar::~vxCookieJar() = default;

void vxCookieJar::setCookies(const vxHttpResponseHeader &header, const vxUrl &url)
{
    // Each Set-Cookie line on its own: joining them would lose every cookie past the scan limit.
    QStringList lines = header.allValues(QStringLiteral("set-cookie"));
    // The "set-cookie2" lines count only when the response has no "set-cookie" line at all.
    if (lines.isEmpty())
        lines = header.allValues(QStringLiteral("set-cookie2"));
    for (const QString &line : std::as_const(lines)) {
        for (const QString &text : splitCookies(line.left(int(_scanLimit)))) {
            if (!text.trimmed().isEmpty())
                store(vxCookie(this, text, url), url);
        }
    }
}

void vxCookieJar::store(vxCookie cookie, const vxUrl &url)
{
    // A host may set cookies only for itself or a parent domain that is not a bare top-level label.
    QString domain = cookie.attribute(QStringLiteral("domain")).toLower();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    const QString host = url.host().toLower();
    const bool ownHost = domain == host;
    // For the host a.b.example.com the domains b.example.com and example.com pass, while "com" has
    // no dot and is refused. An IP address has no parent domains, so there only the exact host
    // passes.
    const bool parent = !vxUrl::isIpAddress(host) && domain.contains(QLatin1Char('.'))
        && host.endsWith(QLatin1Char('.') + domain);
    if (!ownHost && !parent)
        return;

    // Larger means stored later; saving uses this to prefer recent cookies. Numbers spent on a
    // cookie refused below only leave a gap.
    cookie._serial = _nextSerial++;
    for (vxCookie &stored : _cookies) {
        if (stored == cookie) {
            // The new cookie takes the old one's place in the list, so the domain's count stays as
            // it is. This comes before the limit check, so a full domain can still update its
            // cookies. An already expired cookie replaces the old one too, and so ends its
            // sending.
            stored = cookie;
            return;
        }
    }
    const QString key = cookie.attribute(QStringLiteral("domain"));
    auto count = _domainCounts.find(key);
    // At the limit the new cookie is dropped; stored ones are not pushed out for it.
    if (count != _domainCounts.end() && quint32(count.value()) >= _domainLimit)
        return;
    _cookies.append(cookie);
    if (count == _domainCounts.end())
        _domainCounts.insert(key, 1);
    else
        ++count.value();
}

QString vxCookieJar::cookieHeader(const vxUrl &url)
{
    if (_cookies.isEmpty())
        return QString();
    // Sorts the stored list itself, hence the method is not const. Being stable, it leaves cookies
    // with equally long paths in the order in which they stand in the list.
    std::stable_sort(_cookies.begin(), _cookies.end());
    QString result;
    for (const vxCookie &cookie : std::as_const(_cookies)) {
        const QString text = cookie.headerText(url);
        if (text.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QStringLiteral("; ");
        result += text;
    }
    return result;
}

QDataStream &operator<<(QDataStream &stream, const vxCookie &cookie)
{
    // Layout: the number of attributes, each name with its value, then the cookie's name, value
    // and deadline. The reading operator takes them in exactly this order. Jar and serial are not
    // written.
    stream << qint32(cookie._attributes.size());
    for (auto it = cookie._attributes.cbegin(); it != cookie._attributes.cend(); ++it) {
        writeString(stream, it.key());
        writeString(stream, it.value());
    }
    writeString(stream, cookie._name);
    writeString(stream, cookie._value);
    stream << cookie._deadline;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, vxCookie &cookie)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (count < 0 || count > vxCookieJar::fileAttributeLimit) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // Everything is read into locals first, so a failure at any point leaves the given cookie
    // unchanged.
    QMap<QString, QString> attributes;
    for (int i = 0; i < count; ++i) {
        QString name;
        QString value;
        if (!readString(stream, name) || !readString(stream, value))
            return stream;
        attributes.insert(name, value);
    }
    QString name;
    QString value;
    qint32 deadline = -1;
    if (!readString(stream, name) || !readString(stream, value))
        return stream;
    stream >> deadline;
    if (stream.status() != QDataStream::Ok)
        return stream;
    cookie._attributes = attributes;
    cookie._name = name;
    cookie._value = value;
    cookie._deadline = deadline;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const vxCookieJar &jar)
{
    // Expired cookies are never sent, so they are not kept; the caps stop the file growing run after run.
    QList<int> kept;
    QHash<QString, QList<int>> byDomain;
    for (int i = 0; i < jar._cookies.size(); ++i) {
        const vxCookie &cookie = jar._cookies.at(i);
        if (cookie.isValid() && fitsFile(cookie))
            byDomain[cookie.attribute(QStringLiteral("domain"))].append(i);
    }
    const auto newerFirst
        = [&jar](int a, int b) { return jar._cookies.at(a)._serial > jar._cookies.at(b)._serial; };
    // First each domain is cut to its newest cookies, so that one domain cannot crowd out the
    // others, then the whole list is cut. With a domain cap of 2, serials 4, 9 and 7 would keep 9
    // and 7.
    for (QList<int> &indexes : byDomain) {
        std::stable_sort(indexes.begin(), indexes.end(), newerFirst);
        kept += indexes.mid(0, vxCookieJar::fileDomainLimit);
    }
    // The hash yields the domains in no fixed order; sorting by serial makes the overall cut
    // independent of it.
    std::stable_sort(kept.begin(), kept.end(), newerFirst);
    kept = kept.mid(0, vxCookieJar::fileCookieLimit);
    // List order matters because cookieHeader keeps it among paths of equal length, and because
    // loading hands out new serials in file order.
    std::sort(kept.begin(), kept.end()); // back to list order

    stream << qint32(kept.size());
    for (const int i : std::as_const(kept))
        stream << jar._cookies.at(i);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, vxCookieJar &jar)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (count < 0 || count > vxCookieJar::fileCookieLimit) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    for (int i = 0; i < count; ++i) {
        vxCookie cookie;
        stream >> cookie;
        // Cookies read before the failure stay in the jar; the caller learns of it from the stream
        // status.
        if (stream.status() != QDataStream::Ok)
            break;
        // Neither of these two is in the file. The fresh serials rank loaded cookies in file
        // order, below whatever is stored afterwards.
        cookie._jar = &jar;
        cookie._serial = jar._nextSerial++;
        jar._cookies.append(cookie);
    }
    return stream;
}
