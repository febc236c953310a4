#pragma once

#include <QString>

// A URL value with a lenient parser. Parts that fail validation are dropped
// silently, and the cleaned input stays beside the components so toString
// never shows less than was passed in. Presence flags tell which of scheme,
// authority, path, query and fragment were taken.
//
// Plain value: belongs to the thread that made it. The TLD, entity and
// character-class tables it consults are immutable process-wide statics.
class vxUrl
{
public:
    vxUrl();
    explicit vxUrl(const QString &text);
    vxUrl(const vxUrl &other) = default;
    vxUrl &operator=(const vxUrl &other) = default;
    virtual ~vxUrl();

    // Clears, then parses text (HTML entities decoded, tabs and line ends
    // removed, blanks trimmed).
    void setUrl(const QString &text);
    void clear();

    // True when none of the five presence flags is set.
    bool isEmpty() const;

    bool hasScheme() const { return _hasScheme; }
    bool hasAuthority() const { return _hasAuthority; }
    bool hasPath() const { return _hasPath; }
    bool hasQuery() const { return _hasQuery; }
    bool hasFragment() const { return _hasFragment; }
    // The path and everything after it were kept whole ("_yl" links).
    bool isOpaquePath() const { return _opaquePath; }

    // The cleaned text given to setUrl.
    QString url() const { return _url; }
    // Without "://". Holds the whole remaining text when a "://" was found
    // but the scheme before it was invalid (hasScheme() is then false).
    QString scheme() const { return _scheme; }
    QString authority() const { return _authority; }
    QString path() const { return _path; }
    // The query as taken, with its "?" (see query() for the usable form).
    QString queryText() const { return _query; }
    // With its "#".
    QString fragment() const { return _fragment; }
    QString user() const { return _user; }
    QString password() const { return _password; }
    QString host() const { return _host; }
    // The host's last label; empty for an IPv4 address or a host without a dot.
    QString tld() const { return _tld; }
    QString port() const { return _port; }
    QString directory() const { return _directory; }
    QString file() const { return _file; }
    QString baseName() const { return _baseName; }
    QString extension() const { return _extension; }

    // The rebuilt text when it is longer than the cleaned input, else the input.
    QString toString() const;
    // The query with its "?"; empty when there is none or it is only "?".
    QString query() const;
    QString pathAndQuery() const;
    // pathAndQuery made fit for an HTTP request line: "/" put in front when
    // missing, a "#..." tail (kept by opaque paths) cut off, and every
    // character outside printable ASCII, and the blank, percent-encoded as
    // UTF-8. Identical to pathAndQuery for every other text.
    QString requestTarget() const;
    QString postData() const { return _postData; }

    // text with the user name and password of its authority replaced by
    // replacement (gone when it is empty), for a log, a Referer or a record.
    // An address that parses loses exactly its user information. One that
    // does not (a password holding "@", "#" or "/" makes the parse fail)
    // loses everything between the scheme and the last "@" before its query,
    // so that no part of a secret can remain.
    static QString withoutUserInfo(const QString &text, const QString &replacement = QString());

    // The registered domain of the host ("www.shop.example.co.uk" ->
    // "example.co.uk" when "co" is in tld-subs.txt); null without a host or
    // top-level domain. Safe to call from any thread.
    QString domain() const;

    // Four dot-separated, non-empty runs of digits at the start of text; no
    // range check, anything may follow the fourth.
    static bool isIpAddress(const QString &text);

    // Percent-encodes value for a query or form: the bytes in the named
    // character set (UTF-8 when charset is empty or unknown), up to the first
    // zero byte; ";/?:@&=+,$" and bytes outside 0x20-0x7E become "%xx" in
    // lower case; then every blank becomes "+".
    static QString encodeValue(const QString &value, const QString &charset = QString());
    // Percent-encodes value completely, as a browser sends a form field:
    // every byte but the letters, digits and "-._~" becomes "%xx" in lower
    // case ("%", "#", "&", "+", "^", the backslash, controls and zero bytes
    // included), a blank "+". The bytes are those of the named character set
    // when it holds every character of value, else UTF-8. Decoded, the value
    // comes back whole.
    static QString encodeFormValue(const QString &value, const QString &charset = QString());
    // "?name=value" for the first item, "&name=value" after it (encodeFormValue, UTF-8).
    void addQueryItem(const QString &name, const QString &value);
    // "name=value" items joined by "&" (encodeFormValue, UTF-8).
    void addPostItem(const QString &name, const QString &value);

    // reference resolved against this URL as its base.
    vxUrl resolve(const vxUrl &reference) const;

    // "%xx" -> the Latin-1 character of that code (no UTF-8 decoding). A
    // non-hex digit counts as 0; a "%" with fewer than two characters after
    // it stays.
    static QString decode(const QString &text);
    // Every "+" becomes a blank, then decode.
    static QString decodeForm(const QString &text);

private:
    void parse(QString text);
    QString takeScheme(QString &text);
    QString takeAuthority(QString &text);
    bool checkAuthority(const QString &candidate);
    QString takePath(QString &text);
    bool checkPath(const QString &candidate);
    QString takeQuery(QString &text);
    void splitPostData();
    QString takeFragment(QString &text);
    QString pathText() const;

    bool _hasScheme = false;
    bool _hasAuthority = false;
    bool _hasPath = false;
    bool _hasQuery = false;
    bool _hasFragment = false;
    QString _url;
    QString _scheme;
    QString _authority;
    QString _path;
    QString _query;
    QString _fragment;
    bool _opaquePath = false;
    QString _user;
    QString _password;
    QString _host;
    QString _tld;
    QString _port;
    QString _directory;
    QString _file;
    QString _baseName;
    QString _extension;
    QString _postData;
};
