#include <QtTest>

#include <QRandomGenerator>

#include "vxurl.h"

namespace {

// Presence flags as letters (S scheme, A authority, P path, Q query,
// F fragment, O opaque path), then every non-empty component.
QString describe(const vxUrl &url)
{
    QString flags;
    if (url.hasScheme())
        flags += QLatin1Char('S');
    if (url.hasAuthority())
        flags += QLatin1Char('A');
    if (url.hasPath())
        flags += QLatin1Char('P');
    if (url.hasQuery())
        flags += QLatin1Char('Q');
    if (url.hasFragment())
        flags += QLatin1Char('F');
    if (url.isOpaquePath())
        flags += QLatin1Char('O');
    QStringList parts { flags.isEmpty() ? QStringLiteral("-") : flags };
    const auto add = [&parts](const char *name, const QString &value) {
        if (!value.isEmpty())
            parts << QLatin1String(name) + QLatin1Char('=') + value;
    };
    add("scheme", url.scheme());
    add("authority", url.authority());
    add("user", url.user());
    add("password", url.password());
    add("host", url.host());
    add("tld", url.tld());
    add("port", url.port());
    add("path", url.path());
    add("dir", url.directory());
    add("file", url.file());
    add("base", url.baseName());
    add("ext", url.extension());
    add("query", url.queryText());
    add("post", url.postData());
    add("fragment", url.fragment());
    return parts.join(QLatin1String(" | "));
}

} // namespace

class Tst_vxurl : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void isIpAddress_data();
    void isIpAddress();
    void textForms_data();
    void textForms();
    void copyKeepsEveryComponent();
    void resolve_data();
    void resolve();
    void resolveCarriesPostData();
    void encodeValue_data();
    void encodeValue();
    void encodeFormValue_data();
    void encodeFormValue();
    void withoutUserInfo_data();
    void withoutUserInfo();
    void queryAndPostItems();
    void decode_data();
    void decode();
    void malformedInputNeverBreaks();
};

void Tst_vxurl::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("components");
    QTest::addColumn<QString>("text");

    QTest::newRow("all parts")
        << "http://www.example.com/a/b/c.html?x=1#top"
        << "SAPQF | scheme=http | authority=www.example.com | host=www.example.com | tld=com"
           " | path=/a/b/c.html | dir=/a/b | file=c.html | base=c | ext=html | query=?x=1"
           " | fragment=#top"
        << "http://www.example.com/a/b/c.html?x=1#top";
    QTest::newRow("user, password, port")
        << "http://user:pa%20ss@example.com:8080/x"
        << "SAP | scheme=http | authority=user:pa%20ss@example.com:8080 | user=user | password=pa%20ss"
           " | host=example.com | tld=com | port=8080 | path=/x | file=x | base=x"
        << "http://user:pa%20ss@example.com:8080/x";
    QTest::newRow("empty user info")
        << "http://@example.com/"
        << "SAP | scheme=http | authority=@example.com | host=example.com | tld=com"
           " | path=/"
        << "http://@example.com/";
    QTest::newRow("empty port") << "http://example.com:/x"
                                << "SAP | scheme=http | authority=example.com: | host=example.com | tld=com"
                                   " | path=/x | file=x | base=x"
                                << "http://example.com:/x";
    QTest::newRow("upper-case tld") << "HTTP://WWW.EXAMPLE.COM/"
                                    << "SAP | scheme=HTTP | authority=WWW.EXAMPLE.COM | host=WWW.EXAMPLE.COM"
                                       " | tld=COM | path=/"
                                    << "HTTP://WWW.EXAMPLE.COM/";
    QTest::newRow("host only gets /")
        << "http://example.com"
        << "SAP | scheme=http | authority=example.com | host=example.com | tld=com"
           " | path=/"
        << "http://example.com/";
    QTest::newRow("no scheme")
        << "www.example.com/a.html"
        << "AP | authority=www.example.com | host=www.example.com | tld=com | path=/a.html"
           " | file=a.html | base=a | ext=html"
        << "www.example.com/a.html";
    QTest::newRow("localhost, no tld check") << "http://localhost/x"
                                             << "SAP | scheme=http | authority=localhost | host=localhost"
                                                " | path=/x | file=x | base=x"
                                             << "http://localhost/x";
    QTest::newRow("ipv4 has no tld") << "http://10.1.2.3/"
                                     << "SAP | scheme=http | authority=10.1.2.3 | host=10.1.2.3 | path=/"
                                     << "http://10.1.2.3/";
    QTest::newRow("five numbers pass as ipv4") << "http://1.2.3.4.5/"
                                               << "SAP | scheme=http | authority=1.2.3.4.5 | host=1.2.3.4.5"
                                                  " | path=/"
                                               << "http://1.2.3.4.5/";
    QTest::newRow("trailing dot, empty tld")
        << "http://example.com./"
        << "SAP | scheme=http | authority=example.com. | host=example.com. | path=/"
        << "http://example.com./";

    // Authorities that fail their check: the text goes on to the path.
    QTest::newRow("tld not in table") << "http://example.test/"
                                      << "SP | scheme=http | path=example.test/ | dir=example.test"
                                      << "http://example.test/";
    QTest::newRow("tld looked up in lower case only")
        << "http://example.XYZ/a"
        << "SP | scheme=http | path=example.XYZ/a | dir=example.XYZ | file=a | base=a"
        << "http://example.XYZ/a";
    QTest::newRow("port not digits")
        << "http://example.com:80a/x"
        << "SP | scheme=http | path=example.com:80a/x | dir=example.com:80a | file=x"
           " | base=x"
        << "http://example.com:80a/x";
    QTest::newRow("label starts with -") << "http://-a.com/"
                                         << "SP | scheme=http | path=-a.com/ | dir=-a.com"
                                         << "http://-a.com/";
    QTest::newRow("empty label") << "http://a..com/"
                                 << "SP | scheme=http | path=a..com/ | dir=a..com"
                                 << "http://a..com/";
    QTest::newRow("underscore in host") << "http://ex_ample.com/"
                                        << "SP | scheme=http | path=ex_ample.com/ | dir=ex_ample.com"
                                        << "http://ex_ample.com/";
    QTest::newRow("blank in user name") << "http://us er@example.com/"
                                        << "S | scheme=http"
                                        << "http://us er@example.com/";
    QTest::newRow("invalid scheme keeps the whole text") << "ht tp://example.com/x"
                                                         << "- | scheme=ht tp://example.com/x"
                                                         << "ht tp://example.com/x";
    QTest::newRow("scheme starting with a digit") << "1http://example.com/"
                                                  << "- | scheme=1http://example.com/"
                                                  << "1http://example.com/";
    QTest::newRow("empty scheme is valid") << "://example.com/a"
                                           << "SAP | authority=example.com | host=example.com | tld=com"
                                              " | path=/a | file=a | base=a"
                                           << "://example.com/a";

    // Paths.
    QTest::newRow("escaped triples")
        << "http://example.com/a%2Fb/c%7e.html"
        << "SAP | scheme=http | authority=example.com | host=example.com | tld=com"
           " | path=/a%2Fb/c%7e.html | dir=/a%2Fb | file=c%7e.html | base=c%7e"
           " | ext=html"
        << "http://example.com/a%2Fb/c%7e.html";
    QTest::newRow("truncated escape drops the path")
        << "http://example.com/a%2/b"
        << "SA | scheme=http | authority=example.com | host=example.com | tld=com"
        << "http://example.com/a%2/b";
    QTest::newRow("semicolon drops the path") << "http://example.com/a;b"
                                              << "SA | scheme=http | authority=example.com | host=example.com"
                                                 " | tld=com"
                                              << "http://example.com/a;b";
    QTest::newRow("double slash drops the path")
        << "http://example.com/a//b/c"
        << "SA | scheme=http | authority=example.com | host=example.com | tld=com"
        << "http://example.com/a//b/c";
    QTest::newRow("_yl keeps the rest whole") << "http://example.com/r/_ylt=A;_ylu=B?x=1#f"
                                              << "SAPO | scheme=http | authority=example.com | "
                                                 "host=example.com | tld=com | path=/r/_ylt=A;_ylu=B?x=1#f"
                                              << "http://example.com/r/_ylt=A;_ylu=B?x=1#f";
    QTest::newRow("dot file loses its name") << "http://example.com/a/.htaccess"
                                             << "SAP | scheme=http | authority=example.com | host=example.com"
                                                " | tld=com | path=/a/.htaccess | dir=/a | file=.htaccess"
                                                " | ext=htaccess"
                                             << "http://example.com/a/.htaccess";
    QTest::newRow("relative file becomes absolute")
        << "page.html"
        << "P | path=page.html | file=page.html | base=page | ext=html"
        << "/page.html";
    QTest::newRow("relative path sets an empty authority") << "/a/b"
                                                           << "AP | path=/a/b | dir=/a | file=b | base=b"
                                                           << "/a/b";
    QTest::newRow("a / anywhere wins over an earlier ?")
        << "example.com?x=1/y"
        << "PQ | path=example.com | file=example.com | base=example | ext=com"
           " | query=?x=1/y"
        << "/example.com?x=1/y";
    QTest::newRow("# inside the path candidate")
        << "http://example.com/p#a?b"
        << "SA | scheme=http | authority=example.com | host=example.com"
           " | tld=com"
        << "http://example.com/p#a?b";

    // Query, post data and fragment.
    QTest::newRow("query and fragment") << "http://example.com/p?x#y"
                                        << "SAPQF | scheme=http | authority=example.com | host=example.com"
                                           " | tld=com | path=/p | file=p | base=p | query=?x | fragment=#y"
                                        << "http://example.com/p?x#y";
    QTest::newRow("query after the host") << "http://example.com?x=1"
                                          << "SAQ | scheme=http | authority=example.com | host=example.com"
                                             " | tld=com | query=?x=1"
                                          << "http://example.com?x=1";
    QTest::newRow("blank splits off post data") << "http://example.com/s?a=1 b=2"
                                                << "SAPQ | scheme=http | authority=example.com"
                                                   " | host=example.com | tld=com | path=/s | file=s | base=s"
                                                   " | query=?a=1 | post=b=2"
                                                << "http://example.com/s?a=1 b=2";
    QTest::newRow("query alone") << "?q=1"
                                 << "AQ | query=?q=1"
                                 << "?q=1";
    QTest::newRow("fragment alone") << "#top"
                                    << "PF | fragment=#top"
                                    << "/#top";

    // Cleaning.
    QTest::newRow("entities, tabs, line ends, blanks")
        << "  http://example.com/s?a=1&amp;b=2\t\r\n "
        << "SAPQ | scheme=http | authority=example.com | host=example.com | tld=com | path=/s | file=s | "
           "base=s"
           " | query=?a=1&b=2"
        << "http://example.com/s?a=1&b=2";
    QTest::newRow("a lone ? is an empty url") << "?"
                                              << "-"
                                              << "";
    QTest::newRow("empty text still yields the path /") << ""
                                                        << "P | path=/"
                                                        << "/";
}

void Tst_vxurl::parse()
{
    QFETCH(QString, input);
    QFETCH(QString, components);
    QFETCH(QString, text);

    const vxUrl url(input);
    QCOMPARE(describe(url), components);
    QCOMPARE(url.toString(), text);
    QCOMPARE(url.isEmpty(), components == QLatin1String("-") || components.startsWith(QLatin1String("- ")));
}

void Tst_vxurl::isIpAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("plain") << "1.2.3.4" << true;
    QTest::newRow("no range check") << "999.1.1.1" << true;
    QTest::newRow("anything after the fourth") << "1.2.3.4.5" << true;
    QTest::newRow("trailing text") << "1.2.3.4x" << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("leading dot") << ".1.2.3.4" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("non-ascii digits") << QString::fromUtf8("1.2.3.\u0664") << false;
    QTest::newRow("empty") << "" << false;
}

void Tst_vxurl::isIpAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(vxUrl::isIpAddress(text), expected);
}

void Tst_vxurl::textForms_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QString>("requestTarget");

    QTest::newRow("all parts") << "http://www.example.com/a/b/c.html?x=1#top"
                               << "?x=1"
                               << "/a/b/c.html?x=1"
                               << "/a/b/c.html?x=1";
    QTest::newRow("query without a path") << "http://example.com?x=1"
                                          << "?x=1"
                                          << "?x=1"
                                          << "/?x=1";
    QTest::newRow("only ?") << "http://example.com/a?"
                            << ""
                            << "/a"
                            << "/a";
    QTest::newRow("opaque path keeps its fragment") << "http://example.com/r/_ylt=A;_ylu=B?x=1#f"
                                                    << ""
                                                    << "/r/_ylt=A;_ylu=B?x=1#f"
                                                    << "/r/_ylt=A;_ylu=B?x=1";
    QTest::newRow("non-ascii query") << QString::fromUtf8("http://example.com/s?q=gr\u00fcne")
                                     << QString::fromUtf8("?q=gr\u00fcne")
                                     << QString::fromUtf8("/s?q=gr\u00fcne") << "/s?q=gr%c3%bcne";
    QTest::newRow("blank in an opaque path") << "http://example.com/a b_yl"
                                             << ""
                                             << "/a b_yl"
                                             << "/a%20b_yl";
    QTest::newRow("relative directory") << "x.html/b.html"
                                        << ""
                                        << "x.html/b.html"
                                        << "/x.html/b.html";
    QTest::newRow("empty url") << "?"
                               << ""
                               << ""
                               << "/";
}

void Tst_vxurl::textForms()
{
    QFETCH(QString, input);
    QFETCH(QString, query);
    QFETCH(QString, pathAndQuery);
    QFETCH(QString, requestTarget);

    const vxUrl url(input);
    QCOMPARE(url.query(), query);
    QCOMPARE(url.pathAndQuery(), pathAndQuery);
    QCOMPARE(url.requestTarget(), requestTarget);
}

void Tst_vxurl::copyKeepsEveryComponent()
{
    vxUrl original(QStringLiteral("http://u:p@example.com:81/a/b.c?x=1 y=2#f"));
    original.addPostItem(QStringLiteral("z"), QStringLiteral("3"));
    vxUrl assigned(QStringLiteral("ftp://other.org/"));
    assigned = original;
    const vxUrl copied(original);
    QCOMPARE(describe(copied), describe(original));
    QCOMPARE(describe(assigned), describe(original));
    QCOMPARE(assigned.url(), original.url());
    QCOMPARE(assigned.postData(), QStringLiteral("y=2&z=3"));
}

void Tst_vxurl::resolve_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");

    const QString base = QStringLiteral("http://example.com/a/b/c.html");
    QTest::newRow("parent") << base << "../d.html"
                            << "http://example.com/a/d.html";
    QTest::newRow("sibling") << base << "d.html"
                             << "http://example.com/a/b/d.html";
    QTest::newRow("dot segment") << base << "./d.html"
                                 << "http://example.com/a/b/d.html";
    QTest::newRow("absolute path") << base << "/x"
                                   << "http://example.com/x";
    QTest::newRow("query only") << base << "?q=1"
                                << "http://example.com/a/b/c.html?q=1";
    QTest::newRow("path, query, fragment") << base << "d.html?x=1#f"
                                           << "http://example.com/a/b/d.html?x=1#f";
    QTest::newRow("absolute url") << base << "https://example.org/"
                                  << "https://example.org/";
    QTest::newRow("fragment is a copy") << base << "#top"
                                        << "/#top";
    QTest::newRow("lone ? gives the base") << base << "?"
                                           << "http://example.com/a/b/c.html";
    QTest::newRow("trailing dot") << base << "."
                                  << "http://example.com/a/b";
    QTest::newRow("doubled slash") << base << "../e//f.html"
                                   << "http://example.com/a/e/f.html";
    QTest::newRow("name beginning with .. takes its parent") << base << "..x"
                                                             << "http://example.com/a/";
    QTest::newRow("name beginning with . stays") << base << ".x"
                                                 << "http://example.com/a/b/.x";
    // One run of ".." segments removes one segment only.
    QTest::newRow("parents beyond the root") << base << "../../../x.html"
                                             << "http://example.com/a/x.html";
    QTest::newRow("user and port of the base") << "http://u:p@example.com:8080/a/b"
                                               << "c.html"
                                               << "http://u:p@example.com:8080/a/c.html";
    QTest::newRow("opaque base gives the reference") << "http://example.com/r/_ylt=A"
                                                     << "/x"
                                                     << "/x";
    QTest::newRow("empty base gives the reference") << ""
                                                    << "x.html"
                                                    << "/x.html";
    // Without a scheme, a first segment that parses as a host is still a path.
    QTest::newRow("first segment looks like a host") << base << "images/x.png"
                                                     << "http://example.com/a/b/images/x.png";
    QTest::newRow("relative path with query") << base << "search?q=2"
                                              << "http://example.com/a/b/search?q=2";
    QTest::newRow("scheme-relative reference") << base << "//other.com/x"
                                               << "http://other.com/x";
    QTest::newRow("empty reference is the base") << base << ""
                                                 << "http://example.com/a/b/c.html";
    QTest::newRow("entities decoded again") << base << "?a=1&amp;amp;b=2"
                                            << "http://example.com/a/b/c.html?a=1&b=2";
}

void Tst_vxurl::resolve()
{
    QFETCH(QString, base);
    QFETCH(QString, reference);
    QFETCH(QString, expected);

    const vxUrl baseUrl = base.isEmpty() ? vxUrl() : vxUrl(base);
    QCOMPARE(baseUrl.resolve(vxUrl(reference)).toString(), expected);
}

void Tst_vxurl::resolveCarriesPostData()
{
    const vxUrl base(QStringLiteral("http://example.com/a/b/c.html"));

    vxUrl form(QStringLiteral("/post.cgi"));
    form.addPostItem(QStringLiteral("a"), QStringLiteral("1 2"));
    const vxUrl posted = base.resolve(form);
    QCOMPARE(posted.postData(), QStringLiteral("a=1+2"));
    QCOMPARE(posted.query(), QString());
    QCOMPARE(posted.pathAndQuery(), QStringLiteral("/post.cgi"));
    QCOMPARE(posted.host(), QStringLiteral("example.com"));

    // With a query of its own, the query stays as it was.
    vxUrl search(QStringLiteral("/s?x=1"));
    search.addPostItem(QStringLiteral("q"), QStringLiteral("v"));
    const vxUrl both = base.resolve(search);
    QCOMPARE(both.postData(), QStringLiteral("q=v"));
    QCOMPARE(both.query(), QStringLiteral("?x=1"));
}

void Tst_vxurl::encodeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("utf-8 by default") << QString::fromUtf8("a b+c/\u00e4") << ""
                                      << "a+b%2bc%2f%c3%a4";
    QTest::newRow("reserved") << ";/?:@&=+,$"
                              << ""
                              << "%3b%2f%3f%3a%40%26%3d%2b%2c%24";
    QTest::newRow("printable, not reserved") << "%#<>\"~*'()!-_.{}"
                                             << ""
                                             << "%#<>\"~*'()!-_.{}";
    QTest::newRow("controls and DEL") << QString::fromLatin1("\x01\x1f\x7f") << ""
                                      << "%01%1f%7f";
    QTest::newRow("latin-1") << QString::fromUtf8("\u00e4 \u00fc") << "ISO-8859-1"
                             << "%e4+%fc";
    QTest::newRow("windows-1252") << QString::fromUtf8("\u20ac") << "windows-1252"
                                  << "%80";
    QTest::newRow("shift_jis keeps its ascii bytes") << QString::fromUtf8("\u65e5\u672c") << "Shift_JIS"
                                                     << "%93%fa%96{";
    QTest::newRow("unknown charset falls back to utf-8") << QString::fromUtf8("\u00e4") << "no-such-charset"
                                                         << "%c3%a4";
    QTest::newRow("stops at a zero") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << ""
                                     << "ab";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void Tst_vxurl::encodeValue()
{
    QFETCH(QString, value);
    QFETCH(QString, charset);
    QFETCH(QString, expected);
    QCOMPARE(vxUrl::encodeValue(value, charset), expected);
}

void Tst_vxurl::encodeFormValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("what encodeValue lets through")
        << "100% #hash back\\slash a^b O'Neil \"q\" <>{}|`!*()"
        << ""
        << "100%25+%23hash+back%5cslash+a%5eb+O%27Neil+%22q%22+%3c%3e%7b%7d%7c%60%21%2a%28%29";
    QTest::newRow("reserved") << ";/?:@&=+,$"
                              << ""
                              << "%3b%2f%3f%3a%40%26%3d%2b%2c%24";
    QTest::newRow("unreserved stay") << "AZaz09-._~"
                                     << ""
                                     << "AZaz09-._~";
    QTest::newRow("controls, zero and DEL")
        << QStringLiteral("x\ty\r\n") + QChar(0) + QStringLiteral("z\x7f") << ""
        << "x%09y%0d%0a%00z%7f";
    QTest::newRow("utf-8") << QString::fromUtf8("na\u00efve caf\u00e9 \u65e5\u672c\u8a9e") << ""
                           << "na%c3%afve+caf%c3%a9+%e6%97%a5%e6%9c%ac%e8%aa%9e";
    QTest::newRow("latin-1 page") << QString::fromUtf8("\u00e4 \u00fc") << "ISO-8859-1"
                                  << "%e4+%fc";
    QTest::newRow("a character the page's set lacks: utf-8")
        << QString::fromUtf8("\u00e4\u65e5") << "ISO-8859-1"
        << "%c3%a4%e6%97%a5";
}

void Tst_vxurl::encodeFormValue()
{
    QFETCH(QString, value);
    QFETCH(QString, charset);
    QFETCH(QString, expected);
    QCOMPARE(vxUrl::encodeFormValue(value, charset), expected);
    if (charset.isEmpty()) {
        QByteArray decoded = expected.toLatin1();
        decoded.replace('+', ' ');
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(decoded)), value);
    }
}

void Tst_vxurl::withoutUserInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked"); // with "***@" in place of the user information

    QTest::newRow("user and password") << "http://user:secret@example.com/p?q=a@b"
                                       << "http://***@example.com/p?q=a@b";
    QTest::newRow("user only") << "https://secret@example.com:8080/"
                               << "https://***@example.com:8080/";
    QTest::newRow("none, an @ in the path") << "http://example.com/@user"
                                            << "http://example.com/@user";
    QTest::newRow("no scheme") << "user:secret@example.com/p"
                               << "***@example.com/p";
    // These do not parse.
    QTest::newRow("password holding @") << "http://user:p@secret@example.com/x"
                                        << "http://***@example.com/x";
    QTest::newRow("password holding # and /") << "http://user:p#s/ecret@example.com/x?m=a@b"
                                              << "http://***@example.com/x?m=a@b";
    QTest::newRow("unknown top-level domain") << "http://user:secret@intranet.invalidtld/x"
                                              << "http://***@intranet.invalidtld/x";
    QTest::newRow("nothing to hide") << "http://example.com/?a@b"
                                     << "http://example.com/?a@b";
    QTest::newRow("a query only") << "?a@b"
                                  << "?a@b";
    QTest::newRow("empty") << ""
                           << "";
}

void Tst_vxurl::withoutUserInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(vxUrl::withoutUserInfo(text, QStringLiteral("***@")), masked);
    QString removed = masked;
    removed.replace(QLatin1String("***@"), QString());
    QCOMPARE(vxUrl::withoutUserInfo(text), removed);
}

void Tst_vxurl::queryAndPostItems()
{
    vxUrl url;
    url.addQueryItem(QStringLiteral("n"), QStringLiteral("v"));
    QVERIFY(url.hasQuery());
    QCOMPARE(url.queryText(), QStringLiteral("?n=v"));
    url.addQueryItem(QStringLiteral("a b"), QStringLiteral("x&y=z"));
    QCOMPARE(url.queryText(), QStringLiteral("?n=v&a+b=x%26y%3dz"));

    vxUrl withMark(QStringLiteral("http://example.com/a?"));
    withMark.addQueryItem(QStringLiteral("n"), QStringLiteral("v"));
    QCOMPARE(withMark.queryText(), QStringLiteral("?&n=v"));
    QCOMPARE(withMark.toString(), QStringLiteral("http://example.com/a?&n=v"));

    vxUrl search(QStringLiteral("http://example.com/s"));
    search.addQueryItem(QStringLiteral("q"), QString::fromUtf8("gr\u00fcne h\u00fcte"));
    QCOMPARE(search.toString(), QStringLiteral("http://example.com/s?q=gr%c3%bcne+h%c3%bcte"));

    vxUrl form(QStringLiteral("http://example.com/post"));
    form.addPostItem(QStringLiteral("a"), QStringLiteral("1"));
    form.addPostItem(QStringLiteral("b"), QStringLiteral("2/3"));
    form.addPostItem(QStringLiteral("c"), QStringLiteral("#1 100%"));
    QVERIFY(form.hasQuery());
    QCOMPARE(form.postData(), QStringLiteral("a=1&b=2%2f3&c=%231+100%25"));
    QCOMPARE(form.query(), QString());
    QCOMPARE(form.toString(), QStringLiteral("http://example.com/post"));
}

void Tst_vxurl::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("formDecoded");

    // Well-formed rows agree with Python's unquote_to_bytes(...).decode("latin-1").
    QTest::newRow("letters") << "%41%42"
                             << "AB"
                             << "AB";
    QTest::newRow("mixed case") << "%7E%20x%2fy"
                                << "~ x/y"
                                << "~ x/y";
    QTest::newRow("no utf-8 decoding")
        << "%c3%a4" << QString::fromUtf8("\u00c3\u00a4") << QString::fromUtf8("\u00c3\u00a4");
    QTest::newRow("plus") << "a+b%2b"
                          << "a+b+"
                          << "a b+";
    // Malformed escapes follow our own rule, not Python's.
    QTest::newRow("lone %") << "%"
                            << "%"
                            << "%";
    QTest::newRow("one digit at the end") << "a%4"
                                          << "a%4"
                                          << "a%4";
    QTest::newRow("percent at the end") << "100%"
                                        << "100%"
                                        << "100%";
    QTest::newRow("non-hex counts as 0") << "%4g"
                                         << "@"
                                         << "@";
    QTest::newRow("two non-hex give code 0") << "%zz" << QString(QChar(0)) << QString(QChar(0));
    QTest::newRow("doubled %") << "%%41" << QString(QChar(4)) + QLatin1Char('1')
                               << QString(QChar(4)) + QLatin1Char('1');
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void Tst_vxurl::decode()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QFETCH(QString, formDecoded);
    QCOMPARE(vxUrl::decode(text), decoded);
    QCOMPARE(vxUrl::decodeForm(text), formDecoded);
}

void Tst_vxurl::malformedInputNeverBreaks()
{
    // Texts built from the characters every rule turns on; whatever they
    // hold, each operation must return and the request target stay usable.
    static const char *const pieces[]
        = { "http", "://", "/", "//", "?", "#", "@", ":", ".", "..", "%", "%4", "%41", "&", "&amp;", "&#",
              ";", "_yl", " ", "\t", "a", "Z9", "com", "co", "uk", "1", "-", "www", "\xc3\xa4", "+", "=" };
    const vxUrl base(QStringLiteral("http://user:pw@www.example.co.uk:8080/a/b/c.html?x=1"));
    QRandomGenerator random(20240601);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        const int count = random.bounded(1, 16);
        for (int p = 0; p < count; ++p)
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        const QString text = QString::fromUtf8(bytes);

        const vxUrl url(text);
        QVERIFY(url.toString().size() >= url.url().size());
        const QString target = url.requestTarget();
        QVERIFY2(target.startsWith(QLatin1Char('/')), qPrintable(text));
        for (const QChar c : target)
            QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char('#'), qPrintable(text));
        url.domain();
        base.resolve(url).toString();
        url.resolve(base).pathAndQuery();
        vxUrl::decodeForm(text);
    }
}

QTEST_APPLESS_MAIN(Tst_vxurl)
#include "tst_vxurl.moc"
