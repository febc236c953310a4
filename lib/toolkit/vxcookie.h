#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "vxurl.h"

class QDataStream;
class vxCookieJar;
class vxHttpResponseHeader;

// One cookie as a Set-Cookie header gave it: name, value, and the attributes
// under their lower-case names. Only "path", "domain", "expires" and
// "max-age" mean anything.
class vxCookie
{
public:
    vxCookie();
    // Parses text against the request URL; jar (may be null) gives the value limit.
    vxCookie(vxCookieJar *jar, const QString &text, const vxUrl &url);
    vxCookie(const vxCookie &) = default;
    vxCookie &operator=(const vxCookie &) = default;
    virtual ~vxCookie();

    void parse(const QString &text, const vxUrl &url);

    QString name() const { return _name; }
    QString value() const { return _value; }
    // The attribute's value; null when absent. name is lower case.
    QString attribute(const QString &name) const { return _attributes.value(name); }
    const QMap<QString, QString> &attributes() const { return _attributes; }
    // Expiry from "max-age" as Unix time in seconds; -1 without "max-age".
    qint32 deadline() const { return _deadline; }

    // Same name, path and domain (case-sensitive).
    bool operator==(const vxCookie &other) const;
    // Shorter path attribute.
    bool operator<(const vxCookie &other) const;

    bool matchesDomain(const vxUrl &url) const;
    // The URL's path contains the path attribute (not a prefix test).
    bool matchesPath(const vxUrl &url) const;
    // Not expired: "max-age" wins over "expires"; no expiry at all is valid.
    bool isValid() const;
    // "name=value" when the cookie applies to the URL and is valid; else null.
    QString headerText(const vxUrl &url) const;

    // Index 0-11 of the first month abbreviation the text contains (any case); 0 when none.
    static int monthNumber(const QString &text);

private:
    friend class vxCookieJar;
    friend QDataStream &operator<<(QDataStream &stream, const vxCookie &cookie);
    friend QDataStream &operator>>(QDataStream &stream, vxCookie &cookie);
    friend QDataStream &operator<<(QDataStream &stream, const vxCookieJar &jar);
    friend QDataStream &operator>>(QDataStream &stream, vxCookieJar &jar);

    QString _name;
    QString _value;
    QMap<QString, QString> _attributes;
    qint32 _deadline = -1;
    vxCookieJar *_jar = nullptr;
    quint64 _serial = 0; // the jar's age stamp (newer is larger); not stored in files
};

// The cookies of one HTTP client. It takes the cookies of every response
// header and gives the Cookie header value for every request. Used by the
// client's thread only.
//
// The cookie file is the jar in a data stream of the Qt 3 layout: big-endian
// qint32 numbers, strings as a quint32 byte count (0xFFFFFFFF for null) and
// UTF-16BE units. Writing leaves out expired cookies and keeps at most the
// 50 newest per domain and 2000 in all; reading stops at the first damaged
// record and keeps those before it.
class vxCookieJar
{
public:
    vxCookieJar(quint32 scanLimit = 300, quint32 domainLimit = 20, quint32 valueLimit = 4096);
    virtual ~vxCookieJar();

    virtual void setCookies(const vxHttpResponseHeader &header, const vxUrl &url);
    // Sorts the jar by path length (stable) and joins the cookies that apply
    // with "; "; null when none applies.
    virtual QString cookieHeader(const vxUrl &url);

    const QList<vxCookie> &cookies() const { return _cookies; }
    quint32 scanLimit() const { return _scanLimit; }
    quint32 domainLimit() const { return _domainLimit; }
    quint32 valueLimit() const { return _valueLimit; }

    // Caps of the cookie file.
    static constexpr int fileDomainLimit = 50;
    static constexpr int fileCookieLimit = 2000;
    static constexpr int fileStringLimit = 8192; // bytes
    static constexpr int fileAttributeLimit = 256;

private:
    friend QDataStream &operator<<(QDataStream &stream, const vxCookieJar &jar);
    friend QDataStream &operator>>(QDataStream &stream, vxCookieJar &jar);

    void store(vxCookie cookie, const vxUrl &url);

    QList<vxCookie> _cookies;
    quint32 _scanLimit;
    quint32 _domainLimit;
    quint32 _valueLimit;
    QMap<QString, qint32> _domainCounts;
    quint64 _nextSerial = 1;
};

QDataStream &operator<<(QDataStream &stream, const vxCookie &cookie);
QDataStream &operator>>(QDataStream &stream, vxCookie &cookie);
QDataStream &operator<<(QDataStream &stream, const vxCookieJar &jar);
// Appends the file's cookies; domain counts are not restored.
QDataStream &operator>>(QDataStream &stream, vxCookieJar &jar);
