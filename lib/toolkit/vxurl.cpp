/*
 * Splits a link into scheme, authority, path, query, post data and fragment, rebuilds text from
 * those parts, encodes values and resolves links against a base. Parsing works on one shrinking
 * string: a step cuts what it accepts off the front and leaves refused text for the next, so the
 * order of the steps is fixed. The check steps fill the component fields first and clear them
 * again when validation refuses. One character-class table serves both this validation and the
 * percent-encoding. Unless it hands back one of its two inputs, resolving joins a new text and
 * parses it afresh.
 */
#include "vxurl.h"

#include <array>
#include <utility>

#include <QDebug>
#include <QTextCodec>

#include "vxhtmlentities.h"
#include "vxtld.h"

namespace {

// Character classes after RFC 2396. Anything outside ASCII is in none.
enum CharClass : unsigned char
{
    Letter = 1,
    Digit = 2,
    Mark = 4, // -_.!~*'()
    UserExtra = 8, // :&=+$,
    PathExtra = 16, // :@&=+$,
    Reserved = 32, // ;/?:@&=+,$ (for encoding)
    SchemeExtra = 64, // +-.
    // The eighth and last bit of an unsigned char: a further class needs a wider type here and in
    // the table.
    HostChar = 128, // letters, digits, "-"
};

// Being constexpr, the table can be filled at compile time, so no lookup depends on the order of
// static initialisation. A character may carry several bits: "-" ends up with Mark, SchemeExtra
// and HostChar.
constexpr std::array<unsigned char, 128> makeClasses()
{
    std::array<unsigned char, 128> table {};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] |= Letter | HostChar;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] |= Letter | HostChar;
    for (int c = '0'; c <= '9'; ++c)
        table[c] |= Digit | HostChar;
    // A range-for over a string literal also visits its closing zero; the test on c keeps
    // character 0 out of the class, here and in the loops below.
    for (const char c : "-_.!~*'()")
        if (c)
            table[int(c)] |= Mark;
    for (const char c : ":&=+$,")
        if (c)
            table[int(c)] |= UserExtra;
    for (const char c : ":@&=+$,")
        if (c)
            table[int(c)] |= PathExtra;
    for (const char c : ";/?:@&=+,$")
        if (c)
            table[int(c)] |= Reserved;
    for (const char c : "+-.")
        if (c)
            table[int(c)] |= SchemeExtra;
    table[int('-')] |= HostChar;
    return table;
}

constexpr std::array<unsigned char, 128> kClasses = makeClasses();

inline bool inClass(QChar c, unsigned mask)
{
    const char16_t u = c.unicode();
    // The range test must come first, since the table has just 128 entries. One shared bit is
    // enough, so a mask joined with "|" means "in one of these classes".
    return u < 128 && (kClasses[u] & mask);
}

inline bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// 0-9, A-F, a-f; anything else counts as 0.
inline int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

// Every character in mask or part of an escaped triple ("%" and two hex
// digits); a "%" without them fails.
bool consistsOf(QStringView text, unsigned mask)
{
    // Empty text passes, which lets absent parts such as a missing user name through.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            // With "%4" at the end, i + 2 equals n and the text fails before anything beyond it is
            // read.
            if (i + 2 >= n || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            // Skips the two hex digits; the loop's own ++i steps over the "%".
            i += 2;
        } else if (!inClass(c, mask)) {
            return false;
        }
    }
    return true;
}

// True for empty text, so an authority without a port is accepted. A caller that needs at least
// one digit has to test for that itself, as isIpAddress does.
bool isDigits(QStringView text)
{
    for (const QChar c : text)
        if (!inClass(c, Digit))
            return false;
    return true;
}

// An empty scheme passes: "://host" counts as having one, and users of the flag therefore also
// test _scheme for text.
bool isValidScheme(QStringView text)
{
    if (text.isEmpty())
        return true;
    if (!inClass(text[0], Letter))
        return false;
    for (const QChar c : text.mid(1))
        if (!inClass(c, Letter | Digit | SchemeExtra))
            return false;
    return true;
}

bool isValidUserInfo(QStringView text)
{
    return consistsOf(text, Letter | Digit | Mark | UserExtra);
}

// Neither ";" nor a blank is in these classes, so a segment holding one unescaped is refused.
bool isValidSegment(QStringView text)
{
    return consistsOf(text, Letter | Digit | Mark | PathExtra);
}

// Segments between "/", after one leading "/". A segment that would begin
// with "/" (as in "a//b") fails; a final "/" just ends the walk.
bool isValidDirectory(QStringView text)
{
    QStringView rest = text.startsWith(QLatin1Char('/')) ? text.mid(1) : text;
    while (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash == 0)
            return false;
        const QStringView segment = slash < 0 ? rest : rest.left(slash);
        if (!isValidSegment(segment))
            return false;
        rest = slash < 0 ? QStringView() : rest.mid(slash + 1);
    }
    return true;
}

// Labels between "."; the one after which nothing remains is the top label,
// so a trailing "." is allowed but an empty label elsewhere is not.
bool isValidHostName(QStringView text)
{
    QStringView rest = text;
    while (!rest.isEmpty()) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot == 0)
            return false;
        const QStringView label = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QStringView() : rest.mid(dot + 1);
        for (const QChar c : label)
            if (!inClass(c, HostChar))
                return false;
        // The top label must begin and end with a letter, the others with a letter or digit:
        // "3com.com" passes and "example.c0" does not. label is never empty here, because a dot at
        // position 0 was refused above, so front() and back() are valid.
        const unsigned edge = rest.isEmpty() ? unsigned(Letter) : unsigned(Letter | Digit);
        if (!inClass(label.front(), edge) || !inClass(label.back(), edge))
            return false;
    }
    return true;
}

const vxTLD &topLevelDomains()
{
    // Built on first use; the language guarantees that a function-local static is initialised once
    // even when several threads arrive together.
    static const vxTLD tlds;
    return tlds;
}

const vxHTMLEntities &entities()
{
    static const vxHTMLEntities table;
    return table;
}

// directory + "/" + relative, with "." and ".." segments worked out.
QString mergePath(const QString &directory, const QString &relative)
{
    QString text = directory;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += relative;
    text.replace(QLatin1String("/./"), QLatin1String("/"));
    if (text.size() > 1 && text.endsWith(QLatin1String("/.")))
        text.chop(2);

    // A segment runs to and including the next "/" that is not followed by
    // ".", so a name that begins with "." stays glued to the one before it
    // and a ".." takes its predecessor away with it.
    QString merged = QStringLiteral("/");
    // For "/a/b" and "../c.png" the text is "/a/b/../c.png". It is cut into "a/", "b/../" and
    // "c.png"; the middle one contains "/.." and is skipped, which leaves "/a/c.png".
    const QStringView segments(text);
    const qsizetype n = segments.size();
    const auto endsSegment = [&segments, n](qsizetype i) {
        return segments[i] == QLatin1Char('/') && (i + 1 >= n || segments[i + 1] != QLatin1Char('.'));
    };
    qsizetype start = 0;
    while (start < n) {
        // Skips a slash at the start of a segment, so merged, which already begins with "/", does
        // not get a second one.
        if (segments[start] == QLatin1Char('/')) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < n && !endsSegment(end))
            ++end;
        if (end < n)
            ++end; // the "/" belongs to the segment
        const QStringView segment = segments.mid(start, end - start);
        if (!segment.startsWith(QLatin1String("..")) && !segment.contains(QLatin1String("/..")))
            merged += segment;
        start = end;
    }
    return merged;
}

// The high four bits give the first digit and the low four the second: 0x2F becomes "%2f".
void appendPercent(QString &out, uchar byte)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[byte >> 4]);
    out += QLatin1Char(hex[byte & 0xF]);
}

} // namespace

vxUrl::vxUrl() = default;

vxUrl::vxUrl(const QString &text)
{
    setUrl(text);
}

vxUrl::~vxUrl() = default;

void vxUrl::clear()
{
    *this = vxUrl();
}

bool vxUrl::isEmpty() const
{
    return !(_hasScheme || _hasAuthority || _hasPath || _hasQuery || _hasFragment);
}

void vxUrl::setUrl(const QString &text)
{
    QString cleaned = entities().decode(text);
    // Done after the entities are decoded, so that a tab or line end produced by decoding goes as
    // well.
    cleaned.remove(QLatin1Char('\t'));
    cleaned.remove(QLatin1Char('\r'));
    cleaned.remove(QLatin1Char('\n'));
    cleaned = cleaned.trimmed();
    clear();
    // A lone "?" leaves the object completely empty, with _url empty too.
    if (cleaned == QLatin1String("?"))
        return;
    _url = cleaned;
    parse(cleaned);
}

void vxUrl::parse(QString text)
{
    takeScheme(text);
    takeAuthority(text);
    takePath(text);
    takeQuery(text);
    splitPostData();
    takeFragment(text);
}

QString vxUrl::takeScheme(QString &text)
{
    const qsizetype mark = text.indexOf(QLatin1String("://"));
    if (mark < 0)
        return QString();
    const QString candidate = text.left(mark);
    if (!isValidScheme(candidate)) {
        // Kept for the record only: hasScheme() stays false and text is
        // offered unchanged to the authority.
        _scheme = text;
        return QString();
    }
    _hasScheme = true;
    _scheme = candidate;
    text.remove(0, mark + 3);
    return _scheme;
}

QString vxUrl::takeAuthority(QString &text)
{
    if (text.isEmpty())
        return QString();
    // A "/" anywhere wins over an earlier "?"; a "#" ends nothing here.
    qsizetype end = text.indexOf(QLatin1Char('/'));
    if (end < 0)
        end = text.indexOf(QLatin1Char('?'));
    const QString candidate = end < 0 ? text : text.left(end);
    // An empty candidate is accepted. A link such as "/a/b" therefore has the authority flag set
    // with an empty host, which is why toString, domain and withoutUserInfo test _host as well as
    // the flag.
    if (!checkAuthority(candidate))
        return QString();
    _hasAuthority = true;
    _authority = candidate;
    text.remove(0, candidate.size());
    return _authority;
}

bool vxUrl::checkAuthority(const QString &candidate)
{
    QString hostPart = candidate;
    // The first "@" divides. A second one lands in the host or port, where neither check allows
    // it, so the whole authority is refused.
    const qsizetype at = candidate.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userInfo = candidate.left(at);
        hostPart = candidate.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        _user = colon < 0 ? userInfo : userInfo.left(colon);
        _password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    }
    const qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
    _host = colon < 0 ? hostPart : hostPart.left(colon);
    _port = colon < 0 ? QString() : hostPart.mid(colon + 1);

    const bool ipAddress = isIpAddress(_host);
    if (!ipAddress) {
        const qsizetype dot = _host.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            _tld = _host.mid(dot + 1);
    }

    // A host without a dot, such as "localhost", has no _tld and skips the domain lookup. A
    // relative link "page.html" is refused here unless "html" is a known top-level domain, and so
    // stays in the text to become the path.
    const bool accepted = isValidUserInfo(_user) && isValidUserInfo(_password)
        && (ipAddress || isValidHostName(_host)) && (_tld.isEmpty() || topLevelDomains().contains(_tld))
        && isDigits(_port);
    // Refusal must leave no trace of the candidate, because the same text is offered to takePath
    // next.
    if (!accepted) {
        _user.clear();
        _password.clear();
        _host.clear();
        _tld.clear();
        _port.clear();
    }
    return accepted;
}

bool vxUrl::isIpAddress(const QString &text)
{
    QStringView rest(text);
    for (int part = 0; part < 4; ++part) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // A "." at the start makes the part the whole rest, which then fails.
        const QStringView digits = dot <= 0 ? rest : rest.left(dot);
        // isDigits accepts empty text, so emptiness is tested separately; "1.2.3" fails here in
        // the fourth round, when rest is used up.
        if (digits.isEmpty() || !isDigits(digits))
            return false;
        rest = dot <= 0 ? QStringView() : rest.mid(dot + 1);
    }
    return true;
}

QString vxUrl::takePath(QString &text)
{
    // Links with "_yl" carry ";" and other path characters the check would
    // refuse; they are kept whole, query and fragment included.
    if (text.contains(QLatin1String("_yl"))) {
        _hasPath = true;
        _opaquePath = true;
        _path = text;
        text.clear();
        return _path;
    }

    QString candidate;
    // The "?" is looked for before the "#". At position 0 there is no path, and the text stays
    // whole for takeQuery.
    if (const qsizetype question = text.indexOf(QLatin1Char('?')); question >= 0) {
        if (question == 0)
            return QString();
        candidate = text.left(question);
    } else if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0) {
        candidate = text.left(hash);
    } else if (text.isEmpty()) {
        _hasPath = true;
        _path = QStringLiteral("/");
        return _path;
    } else {
        candidate = text;
    }

    // On refusal the path remains at the front of text. takeQuery then finds no leading "?" and
    // takeFragment discards the rest, so a bad path also costs the query and fragment; they
    // survive only in _url.
    if (!checkPath(candidate))
        return QString();
    _hasPath = true;
    _path = candidate;
    text.remove(0, candidate.size());
    return _path;
}

// "/a/b.tar.gz" gives directory "/a", file "b.tar.gz", base name "b.tar" and extension "gz". For
// "/a/" no file is assigned, so the fields must be empty on entry, as clear() leaves them.
bool vxUrl::checkPath(const QString &candidate)
{
    const qsizetype slash = candidate.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        _directory = candidate.left(slash);
        if (slash + 1 < candidate.size())
            _file = candidate.mid(slash + 1);
    } else {
        _file = candidate;
    }
    const qsizetype dot = _file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        _baseName = _file.left(dot);
        if (dot + 1 < _file.size())
            _extension = _file.mid(dot + 1);
    } else {
        _baseName = _file;
    }

    if (isValidDirectory(_directory) && isValidSegment(_file))
        return true;
    _directory.clear();
    _file.clear();
    _baseName.clear();
    _extension.clear();
    return false;
}

QString vxUrl::takeQuery(QString &text)
{
    // Everything up to the "#" is taken without a character check, blanks included; splitPostData
    // relies on finding the blank.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QString candidate = hash < 0 ? text : text.left(hash);
    if (!candidate.startsWith(QLatin1Char('?')))
        return QString();
    _hasQuery = true;
    _query = candidate;
    text.remove(0, candidate.size());
    return _query;
}

void vxUrl::splitPostData()
{
    if (!_hasQuery || _query.isEmpty())
        return;
    const qsizetype blank = _query.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return;
    // Copied before the query is truncated, which would cut this text away.
    _postData = _query.mid(blank + 1);
    _query.truncate(blank);
}

QString vxUrl::takeFragment(QString &text)
{
    if (text.startsWith(QLatin1Char('#'))) {
        _hasFragment = true;
        _fragment = text;
    }
    // Whatever no step accepted is dropped here.
    text.clear();
    return _fragment;
}

QString vxUrl::pathText() const
{
    if (!_hasPath)
        return QString();
    if (_opaquePath)
        return _path;
    // Built from the components, not from _path. A file directly under the root has an empty
    // directory, so "/index.html" starts from "/" and gains "index.html".
    QString text = _directory.isEmpty() ? QStringLiteral("/") : _directory;
    if (!_baseName.isEmpty()) {
        if (!text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        text += _baseName;
        if (!_extension.isEmpty())
            text += QLatin1Char('.') + _extension;
    } else if (!text.endsWith(QLatin1Char('/'))) {
        text += QLatin1Char('/');
    }
    return text;
}

QString vxUrl::toString() const
{
    QString text;
    if (_hasScheme && !_scheme.isEmpty())
        text += _scheme + QLatin1String("://");
    if (_hasAuthority && !_host.isEmpty()) {
        if (!_user.isEmpty()) {
            text += _user;
            if (!_password.isEmpty())
                text += QLatin1Char(':') + _password;
            text += QLatin1Char('@');
        }
        text += _host;
        if (!_port.isEmpty())
            text += QLatin1Char(':') + _port;
    }
    text += pathText();
    text += query();
    if (_hasFragment && !_fragment.isEmpty())
        text += _fragment;
    // Parts that were dropped must not make the text shorter than the input.
    return text.size() > _url.size() ? text : _url;
}

QString vxUrl::query() const
{
    if (!_hasQuery || _query.isEmpty() || _query == QLatin1String("?"))
        return QString();
    return _query;
}

QString vxUrl::pathAndQuery() const
{
    return pathText() + query();
}

QString vxUrl::requestTarget() const
{
    QString target = pathAndQuery();
    // Only an opaque path can bring a "#" this far from parsing, since other paths and queries are
    // cut before it.
    if (const qsizetype hash = target.indexOf(QLatin1Char('#')); hash >= 0)
        target.truncate(hash);
    if (!target.startsWith(QLatin1Char('/')))
        target.prepend(QLatin1Char('/'));

    bool plain = true;
    for (const QChar c : std::as_const(target))
        if (c.unicode() <= 0x20 || c.unicode() > 0x7E)
            plain = false;
    if (plain)
        return target;

    // Three characters per unit is a first estimate, not a limit: "é" is one character in target
    // but two bytes in UTF-8, and comes out as "%c3%a9". A "%" is copied as it is, so escapes
    // already present are not encoded twice.
    QString encoded;
    encoded.reserve(target.size() * 3);
    for (const char byte : target.toUtf8()) {
        const uchar b = uchar(byte);
        if (b <= 0x20 || b > 0x7E)
            appendPercent(encoded, b);
        else
            encoded += QLatin1Char(char(b));
    }
    return encoded;
}

QString vxUrl::withoutUserInfo(const QString &text, const QString &replacement)
{
    const qsizetype mark = text.indexOf(QLatin1String("://"));
    const qsizetype start = mark >= 0 ? mark + 3 : (text.startsWith(QLatin1String("//")) ? 2 : 0);
    const vxUrl parsed(text);
    // An authority with a host shows that the parse succeeded, so the first "@" is the right place
    // to cut. Otherwise the search by position below takes over.
    if (parsed._hasAuthority && !parsed._host.isEmpty()) {
        if (parsed._user.isEmpty() && parsed._password.isEmpty())
            return text;
        // The parsed user information ends at the first "@" after the scheme.
        const qsizetype at = text.indexOf(QLatin1Char('@'), start);
        if (at >= 0)
            return text.left(start) + replacement + text.mid(at + 1);
    }
    qsizetype end = text.indexOf(QLatin1Char('?'), start);
    if (end < 0)
        end = text.size();
    // Nothing stands before the query. Without this return, end could be 0, and lastIndexOf would
    // take -1 as "start from the last character" and find an "@" inside the query.
    if (end <= start)
        return text;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return text;
    return text.left(start) + replacement + text.mid(at + 1);
}

QString vxUrl::domain() const
{
    // Loads the list on the first call in the process, whatever follows.
    vxTLD::isListed(QString());

    // An IPv4 address or a host without a dot has no _tld and ends here.
    if (!_hasAuthority || _host.isEmpty() || _tld.isEmpty())
        return QString();

    const qsizetype lastDot = _host.lastIndexOf(QLatin1Char('.'));
    const QString fullHost = lastDot > 0 ? _host.left(lastDot) : QString();
    if (fullHost.isEmpty())
        qDebug().noquote()
            << QStringLiteral("vxUrl::domain: no name before the top-level domain of %1").arg(_host);

    const qsizetype dot = fullHost.lastIndexOf(QLatin1Char('.'));
    QString candidate = dot >= 0 ? fullHost.mid(dot + 1) : QString();
    if (!candidate.isEmpty() && vxTLD::isListed(candidate)) {
        // A listed second-level label ("co" in example.co.uk) takes one more
        // label with it, unless that label is "www".
        const QString co = fullHost.left(dot);
        if (co.isEmpty()) {
            qDebug().noquote()
                << QStringLiteral("vxUrl::domain: no name before the second-level domain of %1").arg(_host);
        } else if (co != QLatin1String("www")) {
            const qsizetype coDot = co.lastIndexOf(QLatin1Char('.'));
            candidate = (coDot >= 0 ? co.mid(coDot + 1) : co) + QLatin1Char('.') + candidate;
        }
    }
    // candidate is empty when fullHost has no dot: for "example.com" fullHost is "example" and is
    // used itself.
    return (candidate.isEmpty() ? fullHost : candidate) + QLatin1Char('.') + _tld;
}

QString vxUrl::encodeValue(const QString &value, const QString &charset)
{
    QByteArray bytes;
    // codecForName returns null for a name it does not know, so an unknown set falls back to UTF-8
    // just like an empty one.
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    bytes = codec ? codec->fromUnicode(value) : value.toUtf8();
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);

    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : std::as_const(bytes)) {
        const uchar b = uchar(byte);
        // The test against 0x7E comes before the table lookup and keeps the index below 128. A
        // literal "+" is Reserved and becomes "%2b", distinct from the "+" that stands for a
        // blank: "a b+c" gives "a+b%2bc".
        if (b < 0x20 || b > 0x7E || (kClasses[b] & Reserved))
            appendPercent(encoded, b);
        else if (b == ' ')
            encoded += QLatin1Char('+');
        else
            encoded += QLatin1Char(char(b));
    }
    return encoded;
}

QString vxUrl::encodeFormValue(const QString &value, const QString &charset)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    // A character the page's set lacks would go out as "?": UTF-8 keeps it.
    const QByteArray bytes = codec && codec->canEncode(value) ? codec->fromUnicode(value) : value.toUtf8();

    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const uchar b = uchar(byte);
        // The blank is handled first because the last branch would turn it into "%20". "a b&50%"
        // becomes "a+b%2650%25".
        if (b == ' ')
            encoded += QLatin1Char('+');
        else if (b < 0x80 && (kClasses[b] & (Letter | Digit)))
            encoded += QLatin1Char(char(b));
        else if (b == '-' || b == '.' || b == '_' || b == '~')
            encoded += QLatin1Char(char(b));
        else
            appendPercent(encoded, b);
    }
    return encoded;
}

void vxUrl::addQueryItem(const QString &name, const QString &value)
{
    // Only the query changes, not _url; toString shows the item once the rebuilt text is longer
    // than the original input.
    _hasQuery = true;
    _query += _query.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
    _query += encodeFormValue(name) + QLatin1Char('=') + encodeFormValue(value);
}

void vxUrl::addPostItem(const QString &name, const QString &value)
{
    // Set even though _query may stay empty: resolve looks at a reference's post data only when
    // this flag is set.
    _hasQuery = true;
    if (!_postData.isEmpty())
        _postData += QLatin1Char('&');
    _postData += encodeFormValue(name) + QLatin1Char('=') + encodeFormValue(value);
}

vxUrl vxUrl::resolve(const vxUrl &reference) const
{
    // An opaque path has no directory to merge a relative link with.
    if (isEmpty() || _opaquePath)
        return reference;
    // Matches a link that is only a fragment: "#top" parses to an empty path with no scheme,
    // authority or query, and is returned as it stands.
    if (reference._hasPath && reference._path.isEmpty() && !reference._hasScheme && !reference._hasAuthority
        && !reference._hasQuery)
        return reference;
    if (reference._hasScheme && !reference._scheme.isEmpty())
        return reference;
    // An empty link (a form without action, href="") means the page itself.
    if (reference._url.isEmpty())
        return *this;
    // A network-path link ("//host/path") keeps only the base's scheme.
    if (reference._url.startsWith(QLatin1String("//")))
        return vxUrl(_scheme + QLatin1Char(':') + reference._url);

    // Without a scheme there is no authority in a link: "images/x.png" or
    // "search?q=2" only look like one, and are relative paths.
    QString refPath = reference._hasPath ? reference._path : QString();
    // For "img/x.png" the parser took "img" as authority and "/x.png" as path; they are joined
    // again, and with a base directory "/a" the merged path is "/a/img/x.png".
    if (reference._hasAuthority && !reference._authority.isEmpty()) {
        // A bare "search" was given the path "/" by the parser; the link has none.
        const bool pathGiven = QStringView(reference._url).mid(reference._authority.size()).startsWith(QLatin1Char('/'));
        refPath = reference._authority + (pathGiven ? refPath : QString());
    }

    QString path;
    if (!refPath.isEmpty()) {
        path = refPath.startsWith(QLatin1Char('/')) ? refPath : mergePath(_directory, refPath);
    } else {
        // A link that is only a query, such as "?q=2", keeps the base's full path, file name
        // included.
        path = _path;
    }

    // _authority is the text as taken, so user information and port of the base carry over.
    QString text = _scheme + QLatin1String("://") + _authority + path;
    if (reference._hasQuery) {
        // With post data but no usable query, "? " is written instead: the new parse finds the
        // query "?", which query() reports as empty, and the post data after the blank.
        const bool hasQueryText = !reference._query.isEmpty() && reference._query != QLatin1String("?");
        if (hasQueryText)
            text += reference._query;
        // Parsed again, the blank splits the post data off the query; a second
        // "?" would end up inside the last query value.
        if (!reference._postData.isEmpty())
            text += (hasQueryText ? QLatin1String(" ") : QLatin1String("? ")) + reference._postData;
    }
    // The fragment has to come last, because takeQuery takes everything before the "#", post data
    // included.
    if (reference._hasFragment)
        text += reference._fragment;
    return vxUrl(text);
}

QString vxUrl::decode(const QString &text)
{
    const qsizetype n = text.size();
    QString decoded;
    decoded.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A "%" needs two characters after it, so "%4" at the end is copied unchanged. "%41" gives
        // 4 * 16 + 1 = 65, "A". The result is not scanned again: "%2541" gives "%41".
        if (c == QLatin1Char('%') && i + 2 < n) {
            decoded += QChar(char16_t(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

QString vxUrl::decodeForm(const QString &text)
{
    // The blanks must be put in before decoding; afterwards a "+" that came from "%2B" would be
    // lost. "a+b%2Bc" gives "a b+c".
    QString plus = text;
    plus.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decode(plus);
}
