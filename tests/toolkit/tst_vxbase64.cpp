/*
 * Checks base64Encode() and base64Decode() against fixed examples and against Qt's own Base64 code
 * over many lengths. The decoder reports bad input through Qt warnings and goes on, so the
 * decoding tests install a message handler that gathers those warnings and compare them along with
 * the bytes. The random inputs come from fixed seeds, so a failure repeats on the next run.
 */
#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include "vxbase64.h"

namespace {

// Collects warnings while installed.
QStringList *g_warnings = nullptr;
QtMessageHandler g_previous = nullptr;

// Warnings end in the list and are not passed on; messages of other types go to the handler that
// was there before.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_warnings && type == QtWarningMsg)
        *g_warnings << message;
    else
        g_previous(type, context, message);
}

// Gathers warnings for as long as it lives. Only one may exist at a time: a second one inside it
// would save collect() itself as the previous handler, and collect() would then call itself
// without end.
struct WarningCapture
{
    QStringList warnings;
    WarningCapture()
    {
        // The list is set before the handler goes in, and the destructor undoes both in reverse,
        // so collect() is never installed for a capture without its list.
        g_warnings = &warnings;
        g_previous = qInstallMessageHandler(collect);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(g_previous);
        g_warnings = nullptr;
    }
};

QByteArray bytes(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(count, Qt::Uninitialized);
    for (char &c : b)
        c = char(rng.bounded(256));
    return b;
}

// The warnings are compared letter for letter, spelling included, so these must match the
// decoder's texts exactly.
const QString padding = QStringLiteral("Padding characters in data stream.");
const QString paddingSequence = QStringLiteral("Invalid sequence of padding characters.");
const QString invalidCharacter = QStringLiteral("Invalid charater in data stream.");
const QString danglingCharacter = QStringLiteral("Invalid sequence read: Decode.");

} // namespace

class Tst_vxbase64 : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void encodeEmpty();
    void encodeAgainstQt();
    void decode_data();
    void decode();
    void decodeAgainstQt();
};

void Tst_vxbase64::encode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("expected");

    // 57 bytes are 19 groups of three and give 19 * 4 = 76 characters, one full line. The other
    // lengths lie just beside that bound or at twice its size.
    const QByteArray b57 = bytes(57, 1), b58 = bytes(58, 2), b56 = bytes(56, 3), b114 = bytes(114, 4);
    auto plain = [](const QByteArray &b) { return QString::fromLatin1(b.toBase64()); };

    QTest::newRow("three bytes") << QByteArray("abc") << false << "YWJj";
    QTest::newRow("two bytes") << QByteArray("ab") << false << "YWI=";
    QTest::newRow("one byte") << QByteArray("a") << false << "YQ==";
    // The length is given because the literal holds a zero byte, at which a plain conversion would
    // stop.
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\x00", 3) << false << "//4A";
    QTest::newRow("57 bytes: one line and a line feed") << b57 << true << plain(b57) + u'\n';
    QTest::newRow("58 bytes: a second line")
        << b58 << true << plain(b58).left(76) + u'\n' + plain(b58).mid(76);
    // 56 bytes also fill 76 characters, the last one being "=", yet no line feed follows: it takes
    // 57 input bytes, not a full line of text.
    QTest::newRow("56 bytes: no line feed") << b56 << true << plain(b56);
    QTest::newRow("114 bytes: two full lines")
        << b114 << true << plain(b114).left(76) + u'\n' + plain(b114).mid(76) + u'\n';
    QTest::newRow("114 bytes without line breaks") << b114 << false << plain(b114);
}

void Tst_vxbase64::encode()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, lineBreaks);
    QFETCH(QString, expected);
    QCOMPARE(base64Encode(input, lineBreaks), expected);
}

// The result must be null, not merely empty, for a null input as well as for an empty one.
void Tst_vxbase64::encodeEmpty()
{
    QVERIFY(base64Encode(QByteArray(), false).isNull());
    QVERIFY(base64Encode(QByteArray(""), true).isNull());
}

// Qt's encoder is the reference; with line breaks every line holds 76
// characters, and the text ends with a line feed exactly when the length is a
// multiple of 57.
void Tst_vxbase64::encodeAgainstQt()
{
    for (int length = 1; length < 400; ++length) {
        const QByteArray input = bytes(length, quint32(length));
        const QString reference = QString::fromLatin1(input.toBase64());
        QCOMPARE(base64Encode(input, false), reference);

        const QString broken = base64Encode(input, true);
        QCOMPARE(QString(broken).remove(u'\n'), reference);
        // A line feed at the end leaves an empty last element, which is dropped before the widths
        // are checked. At 114 bytes the split gives 76, 76 and 0 characters.
        QStringList lines = broken.split(u'\n');
        QCOMPARE(lines.last().isEmpty(), length % 57 == 0);
        if (lines.last().isEmpty())
            lines.removeLast();
        for (int i = 0; i < lines.size() - 1; ++i)
            QCOMPARE(lines.at(i).size(), 76);
        QVERIFY(lines.last().size() <= 76);
    }
}

// Bad input costs warnings, not the result: what can be decoded is still returned. In the row with
// padding in the middle, QQQU gives the bytes 41 04 14 and JD gives 24, the "$".
void Tst_vxbase64::decode_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("empty") << QString() << QByteArray() << QStringList();
    QTest::newRow("four characters") << "YWJj" << QByteArray("abc") << QStringList();
    QTest::newRow("white space skipped silently")
        << QStringLiteral("YW Jj\n\t\r\u00a0") << QByteArray("abc") << QStringList();
    QTest::newRow("padded two bytes") << "YWI=" << QByteArray("ab") << QStringList();
    // Two characters carry 12 bits: the first 8 make the byte and the last 4 are dropped.
    QTest::newRow("unpadded one byte") << "YQ" << QByteArray("a") << QStringList();
    QTest::newRow("two groups over lines") << "YWJj\r\nYWJj" << QByteArray("abcabc") << QStringList();
    QTest::newRow("invalid character") << "YW*Jj" << QByteArray("abc") << QStringList { invalidCharacter };
    QTest::newRow("non-ASCII character")
        << QStringLiteral("Y\u00e9WJj") << QByteArray("abc") << QStringList { invalidCharacter };
    // One character holds 6 bits, too few for a byte, so it yields a warning and no output.
    QTest::newRow("dangling character") << "Y" << QByteArray() << QStringList { danglingCharacter };
    QTest::newRow("dangling after a group")
        << "YWJjY" << QByteArray("abc") << QStringList { danglingCharacter };
    QTest::newRow("three padding characters")
        << "YQ===" << QByteArray("a") << QStringList { paddingSequence };
    QTest::newRow("padding only") << "====" << QByteArray()
                                  << QStringList { paddingSequence, paddingSequence };
    // "=" never ends a group: QQQU and JD, with a warning at every read after it.
    QTest::newRow("padding in the middle")
        << "QQ==QUJD" << QByteArray("A\x04\x14$") << QStringList { padding, padding, padding, padding };
    // "-" belongs to the URL form of Base64, which is not accepted here. Each bad character gives
    // a warning of its own.
    QTest::newRow("only junk") << "*-" << QByteArray() << QStringList { invalidCharacter, invalidCharacter };
}

void Tst_vxbase64::decode()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, warnings);

    WarningCapture capture;
    const QByteArray result = base64Decode(input);
    QCOMPARE(result, expected);
    // Number and order of the warnings count too, so rows without any also prove that the decoder
    // stayed silent.
    QCOMPARE(capture.warnings, warnings);
}

// Well-formed input decodes as Qt decodes it, with or without line breaks.
void Tst_vxbase64::decodeAgainstQt()
{
    WarningCapture capture;
    for (int length = 0; length < 300; ++length) {
        const QByteArray input = bytes(length, quint32(1000 + length));
        // Even lengths are encoded with line breaks, odd ones without. Qt's decoder skips the line
        // feeds by default, so it can read both.
        const QString text = base64Encode(input, length % 2 == 0);
        QCOMPARE(base64Decode(text), input);
        QCOMPARE(QByteArray::fromBase64(text.toLatin1()), input);
    }
    // One capture spans the whole loop, so a single warning at any length fails the test here.
    QCOMPARE(capture.warnings, QStringList());
}

QTEST_APPLESS_MAIN(Tst_vxbase64)
#include "tst_vxbase64.moc"
