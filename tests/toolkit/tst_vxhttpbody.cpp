/*
 * Checks how the body of an HTTP reply becomes text: inflating it, finding its charset, finding
 * its base URL, and then the whole path at once. Most checks are table-driven, a data slot filling
 * rows that the slot of the same name runs once per row. The helpers build page text, a reply
 * header and typed access to the current row. Compressed input comes from the test server's own
 * compressors, so no binary samples are stored. The 8-bit conversion is a setting shared by the
 * whole process, so the one test that switches it on must switch it off again.
 */
#include <QTextCodec>
#include <QtTest>

#include "cvtesthttpserver.h"
#include "vxhttpbody.h"
#include "vxhttpresponseheader.h"

namespace {

// Reads a column of the current row without a local variable, which QFETCH would need. T must be
// exactly the type given to addColumn, because the data comes back as an untyped pointer and is
// cast.
template <typename T> T fetch(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, ::qMetaTypeId<T>()));
}

// Adds whole lines until the size is reached, so the result is at least the size asked for and
// less than one line longer. The running number makes each line different.
QByteArray page(int kilobytes)
{
    QByteArray text;
    for (int i = 0; text.size() < kilobytes * 1024; ++i)
        text += "<p>Result " + QByteArray::number(i) + ": some words of a search result page.</p>\n";
    return text;
}

// Builds a header with status 200 and adds the fields in list order. An empty list gives a reply
// with no fields, which process_data() uses for a missing content type.
vxHttpResponseHeader response(const QList<QPair<QString, QString>> &fields)
{
    vxHttpResponseHeader header(200);
    for (const auto &f : fields)
        header.addValue(f.first, f.second);
    return header;
}

} // namespace

class Tst_vxhttpbody : public QObject
{
    Q_OBJECT

private slots:
    void inflate_data();
    void inflate();
    void inflateDamaged();
    void inflateLimit();
    void charsetFromHeader_data();
    void charsetFromHeader();
    void charsetFromBody_data();
    void charsetFromBody();
    void baseUrl_data();
    void baseUrl();
    void process_data();
    void process();
    void eightBitConversion();
};

void Tst_vxhttpbody::inflate_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<QByteArray>("plain");

    const QByteArray text = page(200);
    // The same text comes in three wrappings. The call in inflate() names no format, so it has to
    // be found from the bytes.
    QTest::newRow("gzip") << cvTestHttpServer::gzip(text) << text;
    QTest::newRow("zlib") << cvTestHttpServer::zlibDeflate(text) << text;
    QTest::newRow("raw deflate") << cvTestHttpServer::rawDeflate(text) << text;
    // A gzip stream may hold several members one after another. Stopping after the first would
    // give only "first ".
    QTest::newRow("two gzip members")
        << cvTestHttpServer::gzip("first ") + cvTestHttpServer::gzip("second") << QByteArray("first second");
    // The added bytes do not start another gzip member, so they are dropped and the result still
    // counts as complete.
    QTest::newRow("gzip, trailing junk ignored")
        << cvTestHttpServer::gzip("body") + "junk" << QByteArray("body");
    // Here the input has bytes and the output has none: an empty result alone does not mean
    // failure.
    QTest::newRow("empty gzip") << cvTestHttpServer::gzip(QByteArray()) << QByteArray();
}

void Tst_vxhttpbody::inflate()
{
    QFETCH(QByteArray, compressed);
    // The array is both input and output, so after this call "compressed" holds the plain text.
    QCOMPARE(vxHttpBody::inflate(compressed), vxHttpBody::Inflated::Complete);
    QCOMPARE(compressed, fetch<QByteArray>("plain"));
}

void Tst_vxhttpbody::inflateDamaged()
{
    // What was inflated before the fault is kept, as "gzip -d" writes it.
    const QByteArray text = page(300);
    QByteArray cut = cvTestHttpServer::gzip(text);
    // Half the stream is gone, and with it the end marker and the checksum, so the end of the
    // input is itself the fault.
    cut.truncate(cut.size() / 2);
    QCOMPARE(vxHttpBody::inflate(cut), vxHttpBody::Inflated::DataError);
    // Half of the input should yield about half of the text. A quarter leaves room for uneven
    // compression but still fails if the output gathered so far is thrown away.
    QVERIFY(cut.size() > text.size() / 4);
    QVERIFY(text.startsWith(cut));

    QByteArray notCompressed = "<html>plain</html>";
    QCOMPARE(vxHttpBody::inflate(notCompressed), vxHttpBody::Inflated::DataError);
    // Nothing was inflated, so nothing is left: the input must not stay in the array and pass for
    // output.
    QVERIFY(notCompressed.isEmpty());

    QByteArray corrupt = cvTestHttpServer::gzip(text);
    // XOR with a value other than zero changes each of the forty bytes. They lie well behind a
    // plain ten-byte gzip header, so the damage hits the compressed data and not the format check.
    for (int i = 100; i < 140; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QCOMPARE(vxHttpBody::inflate(corrupt), vxHttpBody::Inflated::DataError);
    // Only bytes that match the original may remain. An empty result would pass too, as there is
    // no lower bound here like the one for the cut stream.
    QVERIFY(text.startsWith(corrupt));
}

void Tst_vxhttpbody::inflateLimit()
{
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    QByteArray bomb = cvTestHttpServer::gzip(zeros);
    // Makes sure the input is a real case of extreme expansion: 4,194,304 zeros must pack into
    // fewer than 41,943 bytes.
    QVERIFY(bomb.size() < zeros.size() / 100);
    // inflate() overwrites its argument, so the second call needs its own copy of the compressed
    // bytes.
    QByteArray atLimit = bomb;
    // The limit is inclusive: output of exactly that size is still complete.
    QCOMPARE(vxHttpBody::inflate(atLimit, zeros.size()), vxHttpBody::Inflated::Complete);
    QCOMPARE(atLimit.size(), zeros.size());
    QCOMPARE(vxHttpBody::inflate(bomb, zeros.size() - 1), vxHttpBody::Inflated::TooLarge);
    // Over the limit nothing is kept, unlike a data error, which leaves what was inflated before
    // it.
    QVERIFY(bomb.isEmpty());
}

void Tst_vxhttpbody::charsetFromHeader_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("charset");

    QTest::newRow("plain") << "text/html; charset=UTF-8"
                           << "UTF-8";
    QTest::newRow("parameter after it") << "text/html; charset=utf-8; format=flowed"
                                        << "utf-8";
    // A name without a value counts as no charset, the same empty result as a header that does not
    // mention one.
    QTest::newRow("no equals sign") << "text/html; charset"
                                    << "";
    QTest::newRow("quotes are kept") << "text/html; charset=\"utf-8\""
                                     << "\"utf-8\"";
    // The blank before the equals sign is skipped, but the one after it stays in the result.
    // charsetFromBody() differs: its single-quote row drops that blank.
    QTest::newRow("any case, blanks skipped in the name") << "text/html; CharSet = koi8-r"
                                                          << " koi8-r";
    QTest::newRow("none") << "text/html"
                          << "";
}

void Tst_vxhttpbody::charsetFromHeader()
{
    QCOMPARE(vxHttpBody::charsetFromHeader(fetch<QString>("contentType")), fetch<QString>("charset"));
}

// The body is given as bytes because its charset is what is being looked for. Without a
// declaration the bytes decide: valid UTF-8, which includes plain ASCII, gives "UTF-8", and
// anything else gives "ISO-8859-1".
void Tst_vxhttpbody::charsetFromBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("charset");

    QTest::newRow("meta tag") << QByteArray("<html><head><META HTTP-EQUIV=\"Content-Type\" "
                                            "CONTENT=\"text/html; charset=windows-1251\"></head>")
                              << "windows-1251";
    // Without quotes the value ends at the closing bracket, which must not become part of the
    // name.
    QTest::newRow("meta tag, unquoted content")
        << QByteArray("<head><meta http-equiv=content-type content=text/html;charset=koi8-r></head><body>")
        << "koi8-r";
    QTest::newRow("meta tag, content first, single quotes")
        << QByteArray("<head><meta content='text/html; charset = windows-1252' http-equiv='Content-Type'>")
        << "windows-1252";
    QTest::newRow("html5 meta charset") << QByteArray("<head><meta charset=\"utf-8\"></head>") << "utf-8";
    QTest::newRow("html5 meta charset, unquoted, self-closed")
        << QByteArray("<!DOCTYPE html><HEAD><Meta CharSet=koi8-r />") << "koi8-r";
    // The first meta has "charset=no" in its content but no http-equiv, so it does not count. The
    // second one decides, and the third comes too late.
    QTest::newRow("first meta that names one") << QByteArray(
        "<head><meta name=x content='charset=no'><meta charset=\"windows-1251\">"
        "<meta charset=\"utf-8\">") << "windows-1251";
    QTest::newRow("commented out meta")
        << QByteArray("<head><!-- <meta charset=\"koi8-r\"> --></head>") << "UTF-8";
    // The words in the body look like a declaration but stand in running text. Taking them would
    // give "x".
    QTest::newRow("undeclared, valid UTF-8") << QByteArray(
        "<html><head><title>x</title></head><body>caf\xc3\xa9 content-type charset=\"x\"</body>")
                                             << "UTF-8";
    // The byte 0xE9 would start a three-byte UTF-8 sequence, but "<" follows, so the body is not
    // valid UTF-8.
    QTest::newRow("undeclared, not UTF-8")
        << QByteArray("<html><head></head><body>caf\xe9</body>") << "ISO-8859-1";
    QTest::newRow("no head at all") << QByteArray("just text") << "UTF-8";
    // The search must not carry on past the head and join the meta's content-type to a charset in
    // the body.
    QTest::newRow("head ends between content-type and charset") << QByteArray(
        "<head><meta http-equiv=\"content-type\" content=\"text/html\"></head><body>charset=\"x\"")
                                                                << "UTF-8";
    // The meta starts at byte 40,021 (6 + 7 + 40,000 + 8), so a search of only the first 32 KB
    // would miss it.
    QTest::newRow("declaration after a long head")
        << QByteArray("<head><title>") + QByteArray(40000, 'x') + QByteArray("</title><meta charset=koi8-r>")
        << "koi8-r";
}

void Tst_vxhttpbody::charsetFromBody()
{
    QCOMPARE(vxHttpBody::charsetFromBody(fetch<QByteArray>("body")), fetch<QString>("charset"));
}

void Tst_vxhttpbody::baseUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");

    QTest::newRow("double quotes") << "<html><head><base href=\"http://example.com/dir/\"></head>"
                                   << "http://example.com/dir/";
    QTest::newRow("single quotes") << "<HEAD><BASE HREF='http://example.com/dir/'></HEAD>"
                                   << "http://example.com/dir/";
    QTest::newRow("unquoted, ends at a blank") << "<head><base href=/dir/x.html target=_top></head>"
                                               << "/dir/x.html";
    QTest::newRow("unquoted, ends at >") << "<head><base href=/dir/x.html></head>"
                                         << "/dir/x.html";
    // A base tag counts only before the body starts.
    QTest::newRow("after <body") << "<head></head><body><base href=\"http://example.com/\">"
                                 << "";
    QTest::newRow("no base") << "<html><head><title>t</title></head><body></body></html>"
                             << "";
    // What stands before "*-" is dropped and the rest is percent-decoded, so
    // "http%3A%2F%2Fexample.com%2Fz%2F" becomes the address.
    QTest::newRow("escaped form") << "<head><base href=\"/r/*-http%3A%2F%2Fexample.com%2Fz%2F\"></head>"
                                  << "http://example.com/z/";
    QTest::newRow("entities decoded") << "<head><base href=\"http://example.com/a?x=1&amp;y=2\"></head>"
                                      << "http://example.com/a?x=1&y=2";
}

void Tst_vxhttpbody::baseUrl()
{
    QCOMPARE(vxHttpBody::baseUrl(fetch<QString>("text")).toString(), fetch<QString>("url"));
}

void Tst_vxhttpbody::process_data()
{
    using Fields = QList<QPair<QString, QString>>;
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("body");
    // The enum travels as an int, and process() casts its result the same way before comparing.
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bodyAfter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("charset");

    const int Raw = int(vxHttpBody::Result::Raw);
    const int Text = int(vxHttpBody::Result::Text);
    const QByteArray html = "<html><head></head><body>caf\xc3\xa9</body></html>";
    // The length is given because a construction from the pointer alone would stop at the first
    // zero byte and hold just "a".
    const QByteArray withZeros("a\0b\0", 4);

    QTest::newRow("binary marker keeps zero bytes")
        << Fields { { "Content-Type", "bexmoor/binary" } } << withZeros << Raw << withZeros << QString()
        << QString();
    QTest::newRow("no content type") << Fields {} << withZeros << Raw << withZeros << QString() << QString();
    // An empty body is Raw even when the header says HTML, so the text stays null.
    QTest::newRow("empty body") << Fields { { "Content-Type", "text/html" } } << QByteArray() << Raw
                                << QByteArray() << QString() << QString();
    // The zero bytes are replaced in the body itself, not just in the decoded text, and the length
    // stays the same.
    QTest::newRow("zero bytes blanked")
        << Fields { { "Content-Type", "text/plain" } } << withZeros << Text << QByteArray("a b ") << "a b "
        << "UTF-8";
    QTest::newRow("only zero bytes") << Fields { { "Content-Type", "text/plain" } } << QByteArray(3, '\0')
                                     << Text << QByteArray("   ") << "   "
                                     << "UTF-8";
    QTest::newRow("gzip inflated") << Fields { { "Content-Type", "text/html; charset=utf-8" },
        { "Content-Encoding", "gzip" } }
                                   << cvTestHttpServer::gzip(html) << Text << html << QString::fromUtf8(html)
                                   << "utf-8";
    QTest::newRow("deflate inflated")
        << Fields { { "Content-Type", "text/html; charset=utf-8" }, { "Content-Encoding", "deflate" } }
        << cvTestHttpServer::zlibDeflate(html) << Text << html << QString::fromUtf8(html) << "utf-8";
    // A body that does not inflate whole is no page: what inflated before
    // the fault would read as a page that ends early.
    const int NotInflated = int(vxHttpBody::Result::NotInflated);
    const QByteArray longer = page(20);
    const QByteArray gzLonger = cvTestHttpServer::gzip(longer);
    const Fields gzipHtml { { "Content-Type", "text/html" }, { "Content-Encoding", "gzip" } };
    QTest::newRow("gzip cut short") << gzipHtml << gzLonger.left(gzLonger.size() / 2) << NotInflated
                                    << QByteArray() << QString() << QString();
    // The last eight bytes of a gzip stream are its checksum and length. The whole page inflates
    // without them, but it cannot be verified and is refused.
    QTest::newRow("gzip without its trailer")
        << gzipHtml << gzLonger.chopped(8) << NotInflated << QByteArray() << QString() << QString();
    const QByteArray zlibLonger = cvTestHttpServer::zlibDeflate(longer);
    QTest::newRow("deflate cut short")
        << Fields { { "Content-Type", "text/html" }, { "Content-Encoding", "deflate" } }
        << zlibLonger.left(zlibLonger.size() / 2) << NotInflated << QByteArray() << QString() << QString();
    QTest::newRow("plain body named gzip")
        << gzipHtml << html << NotInflated << QByteArray() << QString() << QString();
    const QByteArray gz = cvTestHttpServer::gzip("abc");
    // The encoding is not recognised, so the packed bytes pass as text, their zero bytes blanked.
    // The second gzip byte, 0x8B, cannot stand there in UTF-8, hence ISO-8859-1.
    QTest::newRow("x-gzip is not inflated")
        << Fields { { "Content-Type", "text/plain" }, { "Content-Encoding", "x-gzip" } } << gz << Text
        << QByteArray(gz).replace('\0', ' ') << QString::fromLatin1(QByteArray(gz).replace('\0', ' '))
        << "ISO-8859-1";
    // The encoding name is compared with its case. The body is not compressed, so trying to
    // inflate it would end in NotInflated.
    QTest::newRow("GZIP is not inflated")
        << Fields { { "Content-Type", "text/plain" }, { "Content-Encoding", "GZIP" } } << QByteArray("abc")
        << Text << QByteArray("abc") << "abc"
        << "UTF-8";
    QTest::newRow("empty Content-Encoding keeps the body")
        << Fields { { "Content-Type", "text/plain" }, { "Content-Encoding", "" } } << QByteArray("abc")
        << Text << QByteArray("abc") << "abc"
        << "UTF-8";
    QTest::newRow("undeclared valid UTF-8 decodes as UTF-8")
        << Fields { { "Content-Type", "text/html" } } << html << Text << html << QString::fromUtf8(html)
        << "UTF-8";
    const QByteArray latin1 = "<html><head></head><body>caf\xe9</body></html>";
    QTest::newRow("undeclared other bytes decode as Latin-1")
        << Fields { { "Content-Type", "text/html" } } << latin1 << Text << latin1
        << QString::fromLatin1(latin1) << "ISO-8859-1";
    QTest::newRow("empty charset in the header: the page decides")
        << Fields { { "Content-Type", "text/html; charset=" } } << html << Text << html
        << QString::fromUtf8(html) << "UTF-8";
    // The three bytes in the body stand for different letters in windows-1251 and ISO-8859-5, so
    // the next two rows show which declaration was followed. The body itself stays undecoded in
    // both.
    const QByteArray cyrillic = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=windows-1251\"></head><body>\xcf\xf0\xe8</body></html>";
    QTest::newRow("charset from the page")
        << Fields { { "Content-Type", "text/html" } } << cyrillic << Text << cyrillic
        << QTextCodec::codecForName("windows-1251")->toUnicode(cyrillic) << "windows-1251";
    QTest::newRow("header wins over the page")
        << Fields { { "Content-Type", "text/html; charset=ISO-8859-5" } } << cyrillic << Text << cyrillic
        << QTextCodec::codecForName("ISO-8859-5")->toUnicode(cyrillic) << "ISO-8859-5";
    // The unknown name is reported as it was given, while the text falls back to the 8-bit
    // conversion, which is Latin-1 unless it is switched.
    QTest::newRow("unknown charset: 8-bit conversion")
        << Fields { { "Content-Type", "text/html; charset=no-such-set" } } << html << Text << html
        << QString::fromLatin1(html) << "no-such-set";
}

void Tst_vxhttpbody::process()
{
    using Fields = QList<QPair<QString, QString>>;
    QFETCH(Fields, fields);
    QFETCH(QByteArray, body);
    // The outputs start with old content, so a row that expects empty strings also proves that
    // process() clears them.
    QString text = "stale";
    QString charset = "stale";
    vxUrl base("http://earlier.com/");
    const vxHttpBody::Result result = vxHttpBody::process(response(fields), body, text, charset, base);
    QCOMPARE(int(result), fetch<int>("result"));
    QCOMPARE(body, fetch<QByteArray>("bodyAfter"));
    QCOMPARE(text, fetch<QString>("text"));
    // QCOMPARE treats a null string and an empty one as equal, so null is checked separately: the
    // text is null exactly when the result is not Text.
    QCOMPARE(text.isNull(), result != vxHttpBody::Result::Text);
    QCOMPARE(charset, fetch<QString>("charset"));
    // Only a text reply replaces the base URL (here with "none").
    QCOMPARE(base.isEmpty(), result == vxHttpBody::Result::Text);
}

void Tst_vxhttpbody::eightBitConversion()
{
    // The two conversions differ visibly here: the last two bytes are one character as UTF-8,
    // giving four in all, but two as Latin-1, giving five.
    const QByteArray utf8 = "caf\xc3\xa9";
    vxHttpResponseHeader header = response({ { "Content-Type", "text/plain; charset=no-such-set" } });
    QString text;
    QString charset;
    vxUrl base;
    QByteArray body = utf8;
    vxHttpBody::process(header, body, text, charset, base);
    QCOMPARE(text, QString::fromLatin1(utf8)); // the query program's conversion

    vxHttpBody::setEightBitUtf8(true); // the main program's
    // process() may change the body it is given, so the second run starts from the original bytes
    // again.
    body = utf8;
    vxHttpBody::process(header, body, text, charset, base);
    // Reset before the comparisons, because a failing QCOMPARE leaves the function at once and
    // would leave the setting on.
    vxHttpBody::setEightBitUtf8(false);
    QCOMPARE(text, QString::fromUtf8(utf8));
    QCOMPARE(charset, QStringLiteral("no-such-set"));
}

QTEST_APPLESS_MAIN(Tst_vxhttpbody)
#include "tst_vxhttpbody.moc"
