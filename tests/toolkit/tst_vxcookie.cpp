/*
 * Checks cookies from the header text to the request header and to the file kept between runs.
 * Response headers are built from cookie texts and given to a jar, whose contents and outgoing
 * header are then compared, while other tests parse a single cookie directly. Saving and loading
 * go through byte arrays instead of real files, so that exact bytes and damaged input can be
 * tested. The tests share no jar, and those that depend on the clock leave a margin of seconds or
 * more.
 */
#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QtTest>

#include "vxcookie.h"
#include "vxhttpresponseheader.h"

namespace {

// Reads a column of the current row inside an expression, where QFETCH would need a local
// variable. T must be exactly the type given to addColumn, because the lookup compares type ids.
template <typename T> T fetch(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, ::qMetaTypeId<T>()));
}

// Adds one header line per text, in the given order, which lets a test tell several cookies in one
// line from cookies in several lines.
vxHttpResponseHeader setCookie(const QStringList &values, const QString &name = QStringLiteral("Set-Cookie"))
{
    vxHttpResponseHeader header(200);
    for (const QString &v : values)
        header.addValue(name, v);
    return header;
}

QByteArray save(const vxCookieJar &jar)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version fixes how Qt types are encoded, so save() and load() must set the same
    // one.
    out.setVersion(QDataStream::Qt_3_3);
    out << jar;
    return bytes;
}

// Loading adds to what the jar already holds: fileCaps() loads two files of 30 cookies and gets
// 60. The stream's status is not examined, so damaged input shows up just as missing cookies.
void load(vxCookieJar &jar, const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_3_3);
    in >> jar;
}

// Lists the names in the jar's own order, so comparisons with it check the order as well as the
// contents.
QStringList names(const vxCookieJar &jar)
{
    QStringList result;
    for (const vxCookie &c : jar.cookies())
        result.append(c.name());
    return result;
}

// A cookie file holding the given cookie texts, all parsed against url.
QByteArray fileOf(const QStringList &texts, const vxUrl &url)
{
    // Writing the records by hand bypasses the jar's limits and domain checks, which lets tests
    // build files that setCookies() could not lead to. The texts are parsed without a jar and so
    // without its value limit.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count comes first as a 32-bit number, followed by the records. The stream keeps its
    // default version here, but load() can read it because 32-bit numbers and short strings are
    // encoded alike in both.
    out << qint32(texts.size());
    for (const QString &t : texts)
        out << vxCookie(nullptr, t, url);
    return bytes;
}

// "Wdy, DD-Mon-YYYY hh:mm:ss GMT" for a local time, the form the expiry pattern reads.
QString expiresText(const QDateTime &local, int yearDigits = 4)
{
    // A fixed English table keeps the text independent of the locale the tests run under.
    static const char *months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Keeps the last digits: 2031 with yearDigits 2 becomes "31".
    const QString year = QString::number(local.date().year()).right(yearDigits);
    // The weekday is "Mon" for any date, so the rows that use this text also need the parser to
    // ignore a wrong weekday. The time is written as given, without conversion to GMT.
    return QStringLiteral("Mon, %1-%2-%3 %4 GMT")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[local.date().month() - 1]))
        .arg(year)
        .arg(local.time().toString(QStringLiteral("hh:mm:ss")));
}

} // namespace

class Tst_vxcookie : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void valueLimit();
    void splitting_data();
    void splitting();
    void scanLimitPerLine();
    void setCookie2OnlyWithoutSetCookie();
    void matching_data();
    void matching();
    void foreignDomainsRefused_data();
    void foreignDomainsRefused();
    void expiry_data();
    void expiry();
    void maxAge();
    void maxAgeAtTheLimits_data();
    void maxAgeAtTheLimits();
    void headerOrder();
    void overwriteAndAdd();
    void domainLimit();
    void fileLayout();
    void fileRoundTrip();
    void fileCaps();
    void damagedFiles_data();
    void damagedFiles();
};

// The attributes column lists the expected keys alphabetically, not in the order of the text.
// Domain and path are there even if the text names neither, since they are filled in from the URL.
void Tst_vxcookie::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("attributes");

    QTest::newRow("path and domain given") << "a=1; path=/; domain=.example.com"
                                           << "http://www.example.com/x"
                                           << "a"
                                           << "1"
                                           << "/"
                                           << ".example.com" << QStringList { "domain", "path" };
    // The default path is the URL's whole path without the query, and the default domain is the
    // host.
    QTest::newRow("defaults from the request URL") << "id=abc"
                                                   << "http://shop.example.com/search?q=x"
                                                   << "id"
                                                   << "abc"
                                                   << "/search"
                                                   << "shop.example.com" << QStringList { "domain", "path" };
    // Inside quotes a semicolon does not end the value, and the quotes themselves are removed.
    QTest::newRow("quoted value with a semicolon") << "name=\"a;b\"; path=/x"
                                                   << "http://example.com/"
                                                   << "name"
                                                   << "a;b"
                                                   << "/x"
                                                   << "example.com" << QStringList { "domain", "path" };
    QTest::newRow("single-quoted value") << "n='v w'"
                                         << "http://example.com/p"
                                         << "n"
                                         << "v w"
                                         << "/p"
                                         << "example.com" << QStringList { "domain", "path" };
    QTest::newRow("attribute names lower-cased, first occurrence wins")
        << "a=1; Path=/x; PATH=/y; Domain=example.com"
        << "http://www.example.com/"
        << "a"
        << "1"
        << "/x"
        << "example.com" << QStringList { "domain", "path" };
    QTest::newRow("valueless attribute does not swallow the next")
        << "a=1; secure; HttpOnly; path=/p"
        << "http://example.com/"
        << "a"
        << "1"
        << "/p"
        << "example.com" << QStringList { "domain", "httponly", "path", "secure" };
    // Text without an equals sign is the cookie's name, and its value is empty.
    QTest::newRow("no equals sign") << "flag"
                                    << "http://example.com/"
                                    << "flag"
                                    << ""
                                    << "/"
                                    << "example.com" << QStringList { "domain", "path" };
    // The whole path including the file name is taken over, not just its folder.
    QTest::newRow("empty path attribute takes the URL's")
        << "a=1; path="
        << "http://example.com/d/f.html"
        << "a"
        << "1"
        << "/d/f.html"
        << "example.com" << QStringList { "domain", "path" };
    // Blanks before the name and around the equals signs are dropped. The one before the semicolon
    // stays in the value, giving "1 ", while the one at the end of the text does not reach the
    // path.
    QTest::newRow("blanks around the equals sign") << "  a = 1 ; path = /q "
                                                   << "http://example.com/"
                                                   << "a"
                                                   << "1 "
                                                   << "/q"
                                                   << "example.com" << QStringList { "domain", "path" };
}

void Tst_vxcookie::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    vxCookieJar jar;
    const vxCookie cookie(&jar, text, vxUrl(url));
    QCOMPARE(cookie.name(), fetch<QString>("name"));
    QCOMPARE(cookie.value(), fetch<QString>("value"));
    QCOMPARE(cookie.attribute("path"), fetch<QString>("path"));
    QCOMPARE(cookie.attribute("domain"), fetch<QString>("domain"));
    QCOMPARE(cookie.attributes().keys(), fetch<QStringList>("attributes"));
    // No row gives expires or max-age, and -1 stands for a cookie without a deadline.
    QCOMPARE(cookie.deadline(), -1);
}

void Tst_vxcookie::valueLimit()
{
    // The last argument limits the length of a value, so 50 characters are cut to 10. A cookie
    // parsed without a jar has no such limit and keeps all 50.
    vxCookieJar jar(300, 20, 10);
    const vxCookie cut(&jar, "a=" + QString(50, 'x'), vxUrl("http://example.com/"));
    QCOMPARE(cut.value(), QString(10, 'x'));
    const vxCookie noJar(nullptr, "a=" + QString(50, 'x'), vxUrl("http://example.com/"));
    QCOMPARE(noJar.value().size(), 50);
}

// A comma starts a new cookie after an attribute without a value; inside a value it is ordinary
// text. That is how a date such as "Wed, 09-Jun-2100" survives in expires.
void Tst_vxcookie::splitting_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("comma inside a value") << "a=1, b=2" << QStringList { "a" } << QStringList { "1, b=2" };
    QTest::newRow("comma after a valueless attribute")
        << "a=1; secure, b=2" << QStringList { "a", "b" } << QStringList { "1", "2" };
    QTest::newRow("expires date keeps its comma")
        << "a=1; expires=Wed, 09-Jun-2100 10:18:14 GMT" << QStringList { "a" } << QStringList { "1" };
    // The blank after the comma must not become a nameless second cookie.
    QTest::newRow("trailing comma adds nothing")
        << "a=1; secure, " << QStringList { "a" } << QStringList { "1" };
}

void Tst_vxcookie::splitting()
{
    QFETCH(QString, header);
    vxCookieJar jar;
    jar.setCookies(setCookie({ header }), vxUrl("http://example.com/"));
    QCOMPARE(names(jar), fetch<QStringList>("names"));
    QStringList values;
    for (const vxCookie &c : jar.cookies())
        values.append(c.value());
    QCOMPARE(values, fetch<QStringList>("values"));
}

void Tst_vxcookie::scanLimitPerLine()
{
    // The cookie that straddles the 300th character is stored cut short; the
    // next header line gets its own 300 characters.
    const QString first = "a=" + QString(280, 'x') + "; secure, b=123456789";
    // Guards the arithmetic: "a=" and the x's take 282 characters, "; secure, b=" another 12,
    // which makes 294. Six of the 300 are left, so b is stored as "123456".
    QCOMPARE(first.size(), 303);
    vxCookieJar jar;
    jar.setCookies(setCookie({ first, "c=" + QString(400, 'y') }), vxUrl("http://example.com/"));
    QCOMPARE(names(jar), (QStringList { "a", "b", "c" }));
    QCOMPARE(jar.cookies().at(1).value(), QString("123456"));
    // The name and the equals sign use 2 of this line's 300 characters, leaving 298 for the value.
    QCOMPARE(jar.cookies().at(2).value().size(), 298);
}

// Cookies from Set-Cookie2 are read if the response has no Set-Cookie line. The odd spellings
// check that header names are matched without regard to case.
void Tst_vxcookie::setCookie2OnlyWithoutSetCookie()
{
    const vxUrl url("http://example.com/");
    vxCookieJar both;
    vxHttpResponseHeader header = setCookie({ "a=1" });
    header.addValue("set-cookie2", "b=2");
    both.setCookies(header, url);
    QCOMPARE(names(both), QStringList { "a" });

    vxCookieJar only2;
    only2.setCookies(setCookie({ "b=2", "c=3" }, "SET-COOKIE2"), url);
    QCOMPARE(names(only2), (QStringList { "b", "c" }));
}

// Each row stores one cookie from the setBy page and asks whether it is sent to url. The domain
// must fit the end of the host, while the path merely has to occur somewhere in the URL's path.
void Tst_vxcookie::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("setBy");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("sent");

    const QString dotted = "a=1; path=/; domain=.example.com";
    QTest::newRow("subdomain") << dotted << "http://www.example.com/"
                               << "http://shop.example.com/x" << true;
    QTest::newRow("domain itself") << dotted << "http://www.example.com/"
                                   << "http://example.com/" << true;
    QTest::newRow("host case ignored") << dotted << "http://www.example.com/"
                                       << "http://SHOP.Example.COM/" << true;
    QTest::newRow("suffix inside another name") << dotted << "http://www.example.com/"
                                                << "http://example.com.other.net/" << false;
    // The leading dot has to match too, so "badexample.com" fails although it ends in
    // "example.com".
    QTest::newRow("no dot before the domain") << dotted << "http://www.example.com/"
                                              << "http://badexample.com/" << false;
    // The cookie's path defaults to "/search", which occurs inside "/a/search/b".
    QTest::newRow("default path is contained") << "a=1"
                                               << "http://shop.example.com/search?q=x"
                                               << "http://shop.example.com/a/search/b" << true;
    QTest::newRow("default path, root page") << "a=1"
                                             << "http://shop.example.com/search?q=x"
                                             << "http://shop.example.com/" << false;
    QTest::newRow("path is a containment test") << "a=1; path=/b"
                                                << "http://example.com/"
                                                << "http://example.com/a/b/c" << true;
    QTest::newRow("path is case-sensitive") << "a=1; path=/B"
                                            << "http://example.com/"
                                            << "http://example.com/b" << false;
    // A domain taken from the host has no leading dot, yet it still reaches subdomains.
    QTest::newRow("default host reaches its subdomains") << "a=1; path=/"
                                                         << "http://example.com/"
                                                         << "http://www.example.com/" << true;
    // The port plays no part in the match, and a host without a dot works as well.
    QTest::newRow("localhost") << "a=1"
                               << "http://localhost:8080/"
                               << "http://localhost:9090/x" << true;
}

void Tst_vxcookie::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, setBy);
    QFETCH(QString, url);
    vxCookieJar jar;
    jar.setCookies(setCookie({ text }), vxUrl(setBy));
    // Makes sure the cookie was stored, so that an empty header in the rows below means it did not
    // match, not that it was refused earlier.
    QCOMPARE(jar.cookies().size(), 1);
    QCOMPARE(jar.cookieHeader(vxUrl(url)), fetch<bool>("sent") ? QString("a=1") : QString());
}

// A site may set cookies for its own host or for a parent domain. Other sites, children of the
// host and a bare top-level label are refused, and a refused cookie is not stored at all.
void Tst_vxcookie::foreignDomainsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("setBy");
    QTest::addColumn<bool>("stored");

    QTest::newRow("other site") << "a=1; domain=.other.com"
                                << "http://shop.example.com/" << false;
    QTest::newRow("bare top-level label") << "a=1; domain=.com"
                                          << "http://shop.example.com/" << false;
    QTest::newRow("parent domain") << "a=1; domain=example.com"
                                   << "http://shop.example.com/" << true;
    QTest::newRow("own host, other case") << "a=1; domain=SHOP.example.com"
                                          << "http://shop.example.com/" << true;
    QTest::newRow("child of the host") << "a=1; domain=x.shop.example.com"
                                       << "http://shop.example.com/" << false;
    // "localhost" has no dot either, but the domain is the host itself, so the rule against single
    // labels does not apply.
    QTest::newRow("localhost by default") << "a=1"
                                          << "http://localhost/" << true;
    QTest::newRow("address by default") << "a=1"
                                        << "http://127.0.0.1:8080/" << true;
    QTest::newRow("part of an address") << "a=1; domain=0.0.1"
                                        << "http://127.0.0.1/" << false;
}

void Tst_vxcookie::foreignDomainsRefused()
{
    vxCookieJar jar;
    jar.setCookies(setCookie({ fetch<QString>("text") }), vxUrl(fetch<QString>("setBy")));
    QCOMPARE(jar.cookies().size(), fetch<bool>("stored") ? 1 : 0);
}

// An expires text that cannot be read makes the cookie invalid; it does not turn it into one
// without a deadline.
void Tst_vxcookie::expiry_data()
{
    QTest::addColumn<QString>("expires");
    QTest::addColumn<bool>("valid");

    // Read once when the table is built, before the rows run. The 120-second offsets leave room
    // for that delay.
    const QDateTime now = QDateTime::currentDateTime();
    QTest::newRow("past date") << "Wed, 09-Jun-2021 10:18:14 GMT" << false;
    // The text says GMT but holds local time. In any zone more than two minutes away from GMT,
    // reading it as GMT would make this row or the next one fail.
    QTest::newRow("two minutes ahead, local time") << expiresText(now.addSecs(120)) << true;
    QTest::newRow("two minutes ago, local time") << expiresText(now.addSecs(-120)) << false;
    QTest::newRow("slashes") << expiresText(now.addDays(30)).replace('-', '/') << true;
    QTest::newRow("long weekday, two-digit year 07") << "Wednesday, 09-Jun-07 10:18:14 GMT" << false;
    QTest::newRow("two-digit year ahead") << expiresText(now.addDays(400), 2) << true;
    // Must be read as 1970, and the next row as 1999. As 2070 or 2099 these deletion dates would
    // keep the cookie alive.
    QTest::newRow("deletion date -70") << "Thu, 01-Jan-70 00:00:01 GMT" << false;
    QTest::newRow("deletion date -99") << "Fri, 31-Dec-99 23:59:59 GMT" << false;
    // 101 gives the year 2101, which is still ahead, whereas the year 101 would be long past.
    QTest::newRow("three-digit year is 2000 + value") << "Fri, 01-Jan-101 00:00:00 GMT" << true;
    QTest::newRow("unknown month counts as January") << "Fri, 01-Xyz-2100 00:00:00 GMT" << true;
    QTest::newRow("no parse: RFC 1123 with blanks") << "Wed, 09 Jun 2100 10:18:14 GMT" << false;
    QTest::newRow("no parse: word") << "tomorrow" << false;
    // The year lies ahead, so the cookie is invalid because the date does not exist and not
    // because it has passed.
    QTest::newRow("impossible date") << "Fri, 31-Feb-2100 00:00:00 GMT" << false;
}

void Tst_vxcookie::expiry()
{
    QFETCH(QString, expires);
    const vxCookie cookie(nullptr, "a=1; expires=" + expires, vxUrl("http://example.com/"));
    // The attribute keeps the raw text, whether or not it could be parsed.
    QCOMPARE(cookie.attribute("expires"), expires);
    QCOMPARE(cookie.isValid(), fetch<bool>("valid"));
    // An expired cookie gives a null header text even for the URL that set it.
    QCOMPARE(cookie.headerText(vxUrl("http://example.com/")).isNull(), !cookie.isValid());
}

void Tst_vxcookie::maxAge()
{
    const vxUrl url("http://example.com/");
    const QString future = expiresText(QDateTime::currentDateTime().addDays(30));
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    // max-age decides over expires, although the date that follows it lies 30 days ahead.
    const vxCookie zero(nullptr, "a=1; max-age=0; expires=" + future, url);
    QVERIFY(!zero.isValid());
    const vxCookie minute(nullptr, "a=1; max-age=60", url);
    QVERIFY(minute.isValid());
    // The clock was read before the cookie was built, so the deadline may be slightly later than
    // now + 60.
    QVERIFY(qAbs(minute.deadline() - (now + 60)) <= 2);
    // A max-age that is not a number counts as expired, not as absent.
    const vxCookie notNumber(nullptr, "a=1; max-age=soon", url);
    QVERIFY(!notNumber.isValid());
    const vxCookie negative(nullptr, "a=1; max-age=-99999999999", url);
    // The deadline is clamped to 0, the start of 1970. It must not come out as -1, which would
    // mean no deadline at all.
    QCOMPARE(negative.deadline(), 0);
    QVERIFY(!negative.isValid());
    const vxCookie later(nullptr, "a=1; max-age=60; max-age=0", url);
    QVERIFY(!later.isValid()); // a later max-age still sets the deadline
    // The two rules differ: the first max-age stays as the attribute, the last one sets the
    // deadline.
    QCOMPARE(later.attribute("max-age"), QString("60"));
}

// The deadline has to fit a signed 32-bit number. Adding 2147483647 seconds to the present time
// exceeds that, so the longest rows end exactly at the limit.
void Tst_vxcookie::maxAgeAtTheLimits_data()
{
    QTest::addColumn<QString>("maxAge");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("longest"); // the deadline is the 32-bit limit

    QTest::newRow("INT_MAX") << "2147483647" << true << true;
    QTest::newRow("INT64_MAX") << "9223372036854775807" << true << true;
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << true << true;
    QTest::newRow("INT_MIN") << "-2147483648" << false << false;
    QTest::newRow("INT64_MIN") << "-9223372036854775808" << false << false;
    QTest::newRow("below 64 bits") << "-99999999999999999999" << false << false;
    QTest::newRow("zero") << "0" << false << false;
    // The leading digit must not be used on its own, as 9 seconds would make the cookie valid.
    QTest::newRow("not a number") << "9x" << false << false;
}

// Values near the integer limits are clamped before any arithmetic: a cookie
// meant to last never overflows into an expired one.
void Tst_vxcookie::maxAgeAtTheLimits()
{
    QFETCH(QString, maxAge);
    QFETCH(bool, valid);
    QFETCH(bool, longest);
    const vxCookie cookie(nullptr, "a=1; max-age=" + maxAge, vxUrl("http://example.com/"));
    QCOMPARE(cookie.isValid(), valid);
    if (longest)
        QCOMPARE(cookie.deadline(), std::numeric_limits<qint32>::max());
    if (!valid)
        QVERIFY(cookie.deadline() <= QDateTime::currentSecsSinceEpoch());
}

// The header runs from "/" over "/ab" to "/abc", and cookies with equal paths keep the order they
// arrived in, so c2 stays ahead of c4. The URL's path contains all three, which means none of the
// cookies is filtered out.
void Tst_vxcookie::headerOrder()
{
    const vxUrl url("http://example.com/abc/");
    vxCookieJar jar;
    jar.setCookies(setCookie({ "c1=1; path=/abc", "c2=2; path=/", "c3=3; path=/ab", "c4=4; path=/" }), url);
    QCOMPARE(jar.cookieHeader(url), QString("c2=2; c4=4; c3=3; c1=1"));
    QCOMPARE(names(jar), (QStringList { "c2", "c4", "c3", "c1" })); // the jar keeps the sorted order
    QCOMPARE(jar.cookieHeader(vxUrl("http://other.com/")), QString());
    // QCOMPARE does not tell null from empty, so this checks separately that nothing to send gives
    // a null string.
    QVERIFY(jar.cookieHeader(vxUrl("http://other.com/")).isNull());
    vxCookieJar empty;
    QVERIFY(empty.cookieHeader(url).isNull());
}

// Cookies with the same name, domain and path are one cookie. The new value a=3 replaces the old
// one in its place at index 0, while a=4 with path "/x" is added at the end.
void Tst_vxcookie::overwriteAndAdd()
{
    const vxUrl url("http://example.com/");
    vxCookieJar jar;
    jar.setCookies(setCookie({ "a=1; path=/", "b=2; path=/" }), url);
    jar.setCookies(setCookie({ "a=3; path=/", "a=4; path=/x" }), url);
    QCOMPARE(names(jar), (QStringList { "a", "b", "a" }));
    QCOMPARE(jar.cookies().at(0).value(), QString("3"));
    QCOMPARE(jar.cookies().at(2).attribute("path"), QString("/x"));
}

void Tst_vxcookie::domainLimit()
{
    const vxUrl url("http://example.com/");
    vxCookieJar jar;
    // One more than the limit of 20 per domain. The newcomer n20 is refused and no older cookie is
    // pushed out for it.
    for (int i = 0; i < 21; ++i)
        jar.setCookies(setCookie({ QString("n%1=v").arg(i) }), url);
    QCOMPARE(jar.cookies().size(), 20);
    QVERIFY(!names(jar).contains("n20"));
    // An equal cookie still overwrites at the limit.
    jar.setCookies(setCookie({ "n0=new" }), url);
    QCOMPARE(jar.cookies().at(0).value(), QString("new"));

    vxCookieJar next;
    load(next, save(jar));
    QCOMPARE(next.cookies().size(), 20);
    // The 20 cookies read from the file do not use up the limit. Of the 21 new ones 20 are
    // accepted, which makes 40.
    for (int i = 0; i < 21; ++i)
        next.setCookies(setCookie({ QString("m%1=v").arg(i) }), url);
    QCOMPARE(next.cookies().size(), 40);
}

void Tst_vxcookie::fileLayout()
{
    // Qt 3 data stream: big-endian numbers, strings as a byte count and
    // UTF-16BE units, 0xFFFFFFFF for a null string.
    const auto number = [](quint32 n) {
        // Starts with the highest byte: 3 becomes 00 00 00 03.
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b += char((n >> shift) & 0xFF);
        return b;
    };
    const auto string = [&number](const char *text) {
        // Each ASCII character becomes a zero byte and the character itself, so the length is
        // twice the character count: "ab.com" gives 12. Other characters are not handled.
        QByteArray b = number(quint32(qstrlen(text) * 2));
        for (const char *c = text; *c; ++c)
            b += QByteArray(1, '\0') + *c;
        return b;
    };
    const vxCookie cookie(nullptr, "n=v; max-age=1000000", vxUrl("http://ab.com/p"));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << cookie << vxCookie();
    // A record is the attribute count, the key and value pairs in key order, then name, value and
    // deadline. The default cookie has no attributes, a null name and value, and the deadline -1,
    // which is also written as 0xFFFFFFFF.
    const QByteArray expected = number(3) + string("domain") + string("ab.com") + string("max-age")
        + string("1000000") + string("path") + string("/p") + string("n") + string("v")
        + number(quint32(cookie.deadline())) + number(0) + number(0xFFFFFFFF) + number(0xFFFFFFFF)
        + number(0xFFFFFFFF);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(bytes.toHex(), expected.toHex());
    QVERIFY(cookie.deadline() > QDateTime::currentSecsSinceEpoch());

    vxCookie back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(back.name(), QString("n"));
    QCOMPARE(back.attributes(), cookie.attributes());
    QCOMPARE(back.deadline(), cookie.deadline());
    // Read from the same stream straight after the first cookie, so it comes out right only if the
    // first read consumed exactly its own record.
    vxCookie nullOne;
    in >> nullOne;
    QVERIFY(nullOne.name().isNull());
    QCOMPARE(nullOne.deadline(), -1);
}

void Tst_vxcookie::fileRoundTrip()
{
    const vxUrl url("http://example.com/");
    vxCookieJar jar;
    jar.setCookies(setCookie({ "keep=1; path=/", "gone=1; max-age=0", "hour=1; max-age=3600",
                       "old=1; expires=Wed, 09-Jun-2021 10:18:14 GMT", "empty=" }),
        url);
    // setCookies() stores expired cookies too; here they disappear on saving.
    QCOMPARE(jar.cookies().size(), 5);

    vxCookieJar next;
    load(next, save(jar));
    // Expired cookies are left out of the file; a max-age deadline means the same in the next run.
    QCOMPARE(names(next), (QStringList { "keep", "hour", "empty" }));
    // "hour" moves from index 2 to 1 because "gone" was left out. The file holds the absolute
    // deadline, so max-age does not start again when it is loaded.
    QCOMPARE(next.cookies().at(1).deadline(), jar.cookies().at(2).deadline());
    QCOMPARE(next.cookies().at(2).value(), QString(""));
    // An empty value must not come back as null; the two are written differently.
    QVERIFY(!next.cookies().at(2).value().isNull());
    QCOMPARE(next.cookieHeader(url), QString("keep=1; hour=1; empty="));
}

void Tst_vxcookie::fileCaps()
{
    // A jar read from files can exceed the per-domain limit; its file keeps
    // the 50 newest per domain.
    const vxUrl url("http://example.com/");
    // Two files are needed because one alone stays below 50. Together they give 60 cookies for one
    // domain, and saving drops the ten oldest, a0 to a9.
    QStringList first;
    QStringList second;
    for (int i = 0; i < 30; ++i) {
        first.append(QString("a%1=1").arg(i));
        second.append(QString("b%1=1").arg(i));
    }
    vxCookieJar jar;
    load(jar, fileOf(first, url));
    load(jar, fileOf(second, url));
    QCOMPARE(jar.cookies().size(), 60);
    vxCookieJar next;
    load(next, save(jar));
    QCOMPARE(next.cookies().size(), 50);
    QVERIFY(!names(next).contains("a9"));
    QVERIFY(names(next).contains("a10"));
    QVERIFY(names(next).contains("b29"));

    // And 2000 in all.
    QStringList many;
    // Each cookie gets a domain of its own, so the limit per domain stays out of play.
    // setCookies() would refuse these domains for x.example.com, but reading a file does not check
    // them.
    for (int i = 0; i < 2000; ++i)
        many.append(QString("n=1; domain=d%1.example.com").arg(i));
    vxCookieJar big;
    load(big, fileOf(many, vxUrl("http://x.example.com/")));
    load(big, fileOf({ "last=1" }, url));
    QCOMPARE(big.cookies().size(), 2001);
    vxCookieJar capped;
    load(capped, save(big));
    QCOMPARE(capped.cookies().size(), 2000);
    QCOMPARE(capped.cookies().last().name(), QString("last"));
    // 2001 cookies are one too many. The oldest, d0, is dropped and the others keep their order,
    // so d1 comes first and "last" stays at the end.
    QCOMPARE(capped.cookies().first().attribute("domain"), QString("d1.example.com"));
}

// Records read completely before the damage are kept, and the damaged one and what follows it are
// not. The length and count rows claim far more data than there is, and the reader must cope
// without relying on those numbers.
void Tst_vxcookie::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cookies");

    const vxUrl url("http://example.com/");
    const QByteArray good = fileOf({ "a=1", "b=2", "c=3" }, url);
    QTest::newRow("whole") << good << 3;
    // Cuts into the deadline, the last field of the third record.
    QTest::newRow("cut in the third record") << good.left(good.size() - 3) << 2;
    // Leaves two of the four bytes of the count.
    QTest::newRow("cut in the count") << good.left(2) << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("huge cookie count") << QByteArray::fromHex("7fffffff00000000") << 0;
    QTest::newRow("negative cookie count") << QByteArray::fromHex("ffffffff") << 0;
    // One good record, followed by a record with one attribute whose key claims 0x7ffffff0 bytes.
    // The count at the front is raised from 1 to 2, as the reader would otherwise stop before the
    // damage.
    QByteArray hugeString = fileOf({ "a=1" }, url);
    hugeString += QByteArray::fromHex("000000017ffffff0");
    hugeString.replace(0, 4, QByteArray::fromHex("00000002"));
    QTest::newRow("huge string length") << hugeString << 1;
    // One cookie with one attribute whose key is 3 bytes long. UTF-16 units take two bytes each,
    // so an odd length cannot be a string.
    QByteArray oddString = QByteArray::fromHex("000000010000000100000003006100");
    QTest::newRow("odd string length") << oddString << 0;
    QTest::newRow("huge attribute count") << QByteArray::fromHex("000000017fffffff") << 0;
}

void Tst_vxcookie::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    vxCookieJar jar;
    load(jar, bytes);
    QCOMPARE(jar.cookies().size(), fetch<int>("cookies"));
}

// As no application object is created, the code under test must work without one.
QTEST_APPLESS_MAIN(Tst_vxcookie)
#include "tst_vxcookie.moc"
