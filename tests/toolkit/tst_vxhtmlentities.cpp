/*
 * Checks the conversion between characters and HTML references in both directions, and the
 * separate escaping function vxHtmlEscape(). The table test walks all of Latin-1, while the
 * data-driven tests cover whole strings, including malformed references that decode() must accept
 * without failing. encode() replaces characters that have a name and those above Latin-1, whereas
 * vxHtmlEscape() touches markup characters alone. No state passes between the tests.
 */
#include <QtTest>

#include "vxhtmlentities.h"

class Tst_vxhtmlentities : public QObject
{
    Q_OBJECT

private slots:
    void tableMatchesHtml4();
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void escape_data();
    void escape();
};

// names and codes run in parallel: entry i of one belongs to entry i of the other, so their order
// must not change. Each name is tried in both directions.
void Tst_vxhtmlentities::tableMatchesHtml4()
{
    // Names as Python's html.entities.codepoint2name gives them for these codes.
    const QStringList names = QStringLiteral(
        "quot amp lt gt nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr "
        "deg "
        "plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave "
        "Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH "
        "Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig "
        "agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc "
        "iuml "
        "eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml")
                                  .split(QLatin1Char(' '));
    // The four markup characters come first, followed by 160 to 255. That makes 4 + 96 = 100
    // codes, the count checked below before the lists are walked together.
    QList<int> codes { 34, 38, 60, 62 };
    for (int code = 160; code <= 255; ++code)
        codes << code;
    QCOMPARE(names.size(), 100);
    QCOMPARE(codes.size(), 100);

    const vxHTMLEntities entities;
    for (int i = 0; i < names.size(); ++i) {
        const QString entity = QLatin1Char('&') + names[i] + QLatin1Char(';');
        QCOMPARE(entities.decodeEntity(entity), QChar(codes[i]));
        QCOMPARE(entities.encodeChar(QChar(codes[i])), entity);
    }
    // Every other Latin-1 character has no name.
    for (int code = 0; code <= 255; ++code)
        if (!codes.contains(code))
            QCOMPARE(entities.encodeChar(QChar(code)), QString(QChar(code)));
}

void Tst_vxhtmlentities::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("amp") << "a &amp; b"
                         << "a & b";
    QTest::newRow("markup") << "&lt;b&gt;"
                            << "<b>";
    QTest::newRow("latin-1 name") << "caf&eacute;" << QString::fromUtf8("caf\u00e9");
    QTest::newRow("names are case-sensitive")
        << "&Agrave;&agrave;&AElig;&sup1;" << QString::fromUtf8("\u00c0\u00e0\u00c6\u00b9");
    // An unknown name becomes a single blank and is not left as text.
    QTest::newRow("upper-case name unknown") << "&AMP;"
                                             << " ";
    // The "&" that comes out of a reference is not read again, so "&amp;amp;" loses one level of
    // escaping and no more.
    QTest::newRow("one pass only") << "&amp;amp;"
                                   << "&amp;";

    QTest::newRow("decimal and hex") << "&#65;&#x42;&#x9;"
                                     << "AB\t";
    QTest::newRow("decimal above latin-1") << "&#8364;" << QString::fromUtf8("\u20ac");
    // 65601 - 65536 = 65, the code of "A".
    QTest::newRow("decimal keeps the low 16 bits") << "&#65601;"
                                                   << "A";
    // A number that cannot be read counts as 0. The result is a string of one zero character, not
    // an empty string.
    QTest::newRow("decimal too long for any number") << "&#99999999999999999999;" << QString(QChar(0));
    QTest::newRow("decimal not a number") << "&#1a;" << QString(QChar(0));
    // One or two hex digits are converted, as in the rows around this one; four are treated like
    // an unknown name.
    QTest::newRow("four hex digits give a blank") << "&#x20AC;"
                                                  << " ";
    QTest::newRow("one hex digit") << "&#x4;" << QString(QChar(4));
    // "Z" counts as 0 and "1" as 1, so the value is 0 * 16 + 1 = 1.
    QTest::newRow("non-hex digits count as 0") << "&#xZ1;" << QString(QChar(1));
    // A lower-case "x" alone marks hex. "X41" is read as a decimal number, which fails and gives
    // 0.
    QTest::newRow("upper-case X is decimal") << "&#X41;" << QString(QChar(0));
    QTest::newRow("&#x; read as decimal") << "&#x;" << QString(QChar(0));
    QTest::newRow("&#; too short") << "&#;"
                                   << " ";

    QTest::newRow("unknown name") << "&foo;"
                                  << " ";
    // The reference runs from the first "&" to the next ";", so "& y &amp;" becomes one blank.
    // With the blanks on either side that makes three.
    QTest::newRow("lone & swallows up to the ;") << "x & y &amp; z"
                                                 << "x   z";
    QTest::newRow("no ; stays") << "AT&T"
                                << "AT&T";
    QTest::newRow("no ; after a reference") << "a&b"
                                            << "a&b";
    // The first reference is complete and is decoded; the unfinished one after it stays as text.
    QTest::newRow("truncated tail") << "&lt;&gt"
                                    << "<&gt";
    QTest::newRow("truncated numeric") << "&#65"
                                       << "&#65";
    QTest::newRow("lone &") << "&"
                            << "&";
    QTest::newRow("; without &") << "a;b"
                                 << "a;b";
    QTest::newRow("empty") << ""
                           << "";
}

void Tst_vxhtmlentities::decode()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(vxHTMLEntities().decode(text), decoded);
}

void Tst_vxhtmlentities::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("markup, name, above latin-1")
        << QString::fromUtf8("<\u00e4\u20ac>") << "&lt;&auml;&#8364;&gt;";
    // Text with nothing to replace comes back as it was.
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("quotes and ampersand") << "\"&'"
                                          << "&quot;&amp;'";
    // Codes 128 to 159 have no name but lie within Latin-1, so they are not turned into numbers.
    QTest::newRow("C1 controls stay")
        << QString(QChar(0x80)) + QChar(0x9f) << QString(QChar(0x80)) + QChar(0x9f);
    // The string is handled one UTF-16 unit at a time. U+1F600 is stored as 0xD83D and 0xDE00,
    // which are 55357 and 56832 in decimal.
    QTest::newRow("surrogate pair, one reference per half")
        << QString::fromUtf8("\U0001F600") << "&#55357;&#56832;";
    QTest::newRow("empty") << ""
                           << "";
}

void Tst_vxhtmlentities::encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    const vxHTMLEntities entities;
    QCOMPARE(entities.encode(text), encoded);
    // Encoding character by character must give the same text, so encode() may not let one
    // character affect the next.
    QString joined;
    for (const QChar c : text)
        joined += entities.encodeChar(c);
    QCOMPARE(joined, encoded);
}

void Tst_vxhtmlentities::escape_data()
{
    // What the report pages (quotes escaped) and the report's SQL log and
    // error pages (quotes kept) write.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("quotesKept");

    QTest::newRow("plain") << "keyword one"
                           << "keyword one"
                           << "keyword one";
    QTest::newRow("markup and quotes") << "a<b>\"c\"&"
                                       << "a&lt;b&gt;&quot;c&quot;&amp;"
                                       << "a&lt;b&gt;\"c\"&amp;";
    // Text that already holds a reference is escaped again: the "&" of "&amp;" becomes "&amp;"
    // itself, so the reader sees exactly what was passed in.
    QTest::newRow("url query reads as written") << "/?a=1&amp;b=2"
                                                << "/?a=1&amp;amp;b=2"
                                                << "/?a=1&amp;amp;b=2";
    QTest::newRow("special first and last") << "<x>"
                                            << "&lt;x&gt;"
                                            << "&lt;x&gt;";
    // The single quote is left alone in both modes; the mode decides about the double quote.
    QTest::newRow("single quote stays") << "it's"
                                        << "it's"
                                        << "it's";
    QTest::newRow("only a quote") << "\""
                                  << "&quot;"
                                  << "\"";
    // The zero character is added as a QChar, since inside a literal it would end the text early.
    QTest::newRow("beyond ASCII and controls stay")
        << QString::fromUtf8("\u00e9<\U0001F600>") + QChar(0) + QChar(0x1f)
        << QString::fromUtf8("\u00e9&lt;\U0001F600&gt;") + QChar(0) + QChar(0x1f)
        << QString::fromUtf8("\u00e9&lt;\U0001F600&gt;") + QChar(0) + QChar(0x1f);
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void Tst_vxhtmlentities::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, quotesKept);
    QCOMPARE(vxHtmlEscape(text), escaped);
    // The quick reports and the charts wrote Qt's own escaping.
    QCOMPARE(vxHtmlEscape(text), text.toHtmlEscaped());
    // Without the second argument double quotes are escaped, as the check above relies on.
    QCOMPARE(vxHtmlEscape(text, vxHtmlQuote::keep), quotesKept);
}

// Runs without an application object, which string functions like these do not need.
QTEST_APPLESS_MAIN(Tst_vxhtmlentities)
#include "tst_vxhtmlentities.moc"
