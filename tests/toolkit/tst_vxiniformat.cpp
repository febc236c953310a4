// The settings' INI text against Qt's own IniFormat, the reference it must
// match both ways: a file Qt wrote reads here as Qt reads it, a file written
// here reads in Qt as Qt's own file of the same settings, byte for byte the
// same text where Qt writes the keys in the same order, and a text written
// by hand (or damaged) gives Qt's values and Qt's verdict.

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "vxiniformat.h"

namespace {

using Map = QSettings::SettingsMap;

// A value with its type, compared whole (lists and streamed values too).
QString typed(const QVariant &value)
{
    // An unread value is compared by its raw text, under a prefix of its own so that it cannot
    // equal a string with the same characters.
    if (value.metaType() == QMetaType::fromType<vxIniFormat::Unread>())
        return QStringLiteral("unread:") + value.value<vxIniFormat::Unread>().text;
    // Streaming takes in nested lists whole, and the type name in front keeps the number 1 and the
    // text "1" apart. An invalid value has no type name, hence the fallback.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QString::fromLatin1(value.typeName() ? value.typeName() : "invalid") + QLatin1Char(':')
        + QString::fromLatin1(bytes.toHex());
}

// A key QSettings can name: one it would not change (a key a text gives
// that starts or ends with '/' or is empty can be read by neither side).
bool isNameable(const QString &key)
{
    // QSettings trims slashes at both ends and merges double ones, so asking it for such a key
    // would look up a different one.
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
        && !key.contains(QStringLiteral("//"));
}

// Gives one line per nameable key. The map is sorted, so equal maps give equal lists whatever the
// order of insertion.
QStringList described(const Map &map)
{
    QStringList lines;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        if (isNameable(entry.key()))
            lines << entry.key() + QStringLiteral(" = ") + typed(entry.value());
    }
    return lines;
}

// A macro and not a function, so that a failing QCOMPARE leaves the calling test and reports its
// line. value() gives an empty string past the end of a list, so maps of different sizes can be
// walked together.
#define COMPARE_MAPS(actual, expected)                                                                       \
    do {                                                                                                     \
        const QStringList a = described(actual);                                                             \
        const QStringList e = described(expected);                                                           \
        if (a != e) {                                                                                        \
            for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {                                       \
                if (a.value(i) != e.value(i))                                                                \
                    qWarning("first difference:\n  got      %s\n  expected %s", qPrintable(a.value(i)),      \
                        qPrintable(e.value(i)));                                                             \
            }                                                                                                \
        }                                                                                                    \
        QCOMPARE(a, e);                                                                                      \
    } while (false)

// Qt's reading of a text: what it holds once every section is read, and
// whether it reported a format error as it read the file and once it had
// read every section.
struct QtRead
{
    Map map;
    // The two flags are kept apart because checkText() ties them to different verdicts: this one
    // to Damaged, the next to anything but Sound.
    bool errorOnOpen = false;
    bool errorAtAll = false;
};

// Hands out numbered files in a temporary directory, which is removed together with this object. A
// QSettings on one of these files must be gone before then.
class Files
{
public:
    // A new name each time: Qt keeps what it parsed of a name.
    QString next() { return _dir.filePath(QStringLiteral("%1.ini").arg(++_count)); }
    // Returns the name of the new file, or an empty string if it could not be opened or written in
    // full. The file is closed on return, so the bytes are on disk before the caller hands the
    // name to Qt.
    QString write(const QByteArray &text)
    {
        const QString name = next();
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        return name;
    }
    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray read(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir _dir;
    int _count = 0;
};

QtRead qtRead(const QString &fileName)
{
    QtRead read;
    QSettings settings(fileName, QSettings::IniFormat);
    // Taken before a key is asked for, because Qt parses a section only when it needs it and the
    // status can still change.
    read.errorOnOpen = settings.status() == QSettings::FormatError;
    // Listing the keys makes Qt parse the sections it had put off, which is why the second status
    // is taken after this loop.
    for (const QString &key : settings.allKeys()) {
        if (isNameable(key))
            read.map.insert(key, settings.value(key));
    }
    read.errorAtAll = settings.status() == QSettings::FormatError;
    return read;
}

// Qt's text for map, the keys given to Qt in the order the text here
// writes them (section by section, each in key order), so that Qt writes
// them in that order too.
QByteArray qtWrite(Files &files, const Map &map)
{
    // Plain key order is not section order. "a-b/x" sorts before "a/y", since "-" comes before
    // "/", yet section "a" comes before "a-b". Keys without a slash go under the empty name, which
    // sorts first.
    QMap<QString, QStringList> sections;
    for (const QString &key : map.keys())
        sections[key.contains(QLatin1Char('/')) ? key.section(QLatin1Char('/'), 0, 0) : QString()] << key;
    const QString name = files.next();
    {
        // The inner block ends this object before the file is read back: its destructor writes the
        // settings still pending.
        QSettings settings(name, QSettings::IniFormat);
        for (const QStringList &keys : sections) {
            for (const QString &key : keys)
                settings.setValue(key, map.value(key));
        }
    }
    return Files::read(name);
}

// Returns up to maxLength UTF-16 units. With forKey set, the result is one that isNameable()
// accepts.
QString randomText(QRandomGenerator &random, int maxLength, bool forKey)
{
    // Edges first: what the text escapes, quotes or splits on.
    static const char16_t edges[] = { u' ', u'\t', u'\n', u'\r', 0, 1, 0x1F, 0x7F, u'"', u'\\', u';', u',',
        u'=', u'@', u'%', u'[', u']', u'#', u'a', u'F', u'0', u'9', u'x', u'U', 0xE9, 0xFF, 0x100, 0x4E2D,
        0xFFFD, 0xD83D, 0xDE00, u'/' };
    QString text;
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i) {
        char16_t c;
        // A third of the units come from the edge list, a third are small letters and a third come
        // from 0x20 to 0x2FFF. Surrogates come only from the edge list, singly or by chance as a
        // pair.
        switch (random.bounded(3)) {
        case 0:
            c = edges[random.bounded(int(std::size(edges)))];
            break;
        case 1:
            c = char16_t(u'a' + random.bounded(26));
            break;
        default:
            c = char16_t(random.bounded(0x20, 0x3000));
            break;
        }
        // A slash stays only between two other characters. At the start, at the end or after
        // another slash it becomes "k", as Qt would change such a key.
        if (forKey && c == u'/' && (text.isEmpty() || text.endsWith(QLatin1Char('/')) || i == length - 1))
            c = u'k';
        text += QChar(c);
    }
    // The length may be drawn as zero, but a key cannot be empty.
    if (forKey && text.isEmpty())
        text = QStringLiteral("k");
    return text;
}

QVariant randomValue(QRandomGenerator &random, int depth = 0)
{
    // Inside a list only cases 0 to 8 can be drawn, which leaves out further lists and invalid
    // values, so the recursion ends after one level. Case 8 has no label and falls to the default,
    // a text.
    switch (random.bounded(depth ? 9 : 12)) {
    case 0:
        return random.bounded(1000000) - 500000;
    case 1:
        return random.bounded(2) == 1;
    case 2:
        return random.generateDouble() * 1e6 - 5e5;
    case 3: {
        // Up to eleven bytes of any value, so zeros, quotes and bytes above 0x7F all occur.
        QByteArray bytes;
        for (int i = random.bounded(12); i > 0; --i)
            bytes += char(random.bounded(256));
        return bytes;
    }
    case 4:
        return QRect(
            random.bounded(-50, 50), random.bounded(-50, 50), random.bounded(100), random.bounded(100));
    case 5:
        return QSize(random.bounded(-5, 500), random.bounded(500));
    case 6:
        return QPoint(random.bounded(-500, 500), random.bounded(500));
    // Days stop at 28, so the date exists in any month, and UTC keeps the local time zone out of
    // the result.
    case 7:
        return QDateTime(QDate(2000 + random.bounded(30), 1 + random.bounded(12), 1 + random.bounded(28)),
            QTime(random.bounded(24), random.bounded(60)), Qt::UTC);
    case 9: {
        QStringList list;
        for (int i = random.bounded(4); i > 0; --i)
            list << randomText(random, 8, false);
        return list;
    }
    case 10: {
        QVariantList list;
        for (int i = random.bounded(4); i > 0; --i)
            list << randomValue(random, depth + 1);
        return list;
    }
    case 11:
        return QVariant();
    default:
        return randomText(random, 16, false);
    }
}

} // namespace

// Compares two INI readers and writers, this one and Qt's, by giving both the same input. Maps go
// through checkBothWays(), which writes and reads. Raw texts go through checkText(), which only
// reads and also compares the verdicts. The random tests use fixed seeds, so a failing round comes
// back on the next run. The streamed forms are checked without Qt as reference.
class tst_vxIniFormat : public QObject
{
    Q_OBJECT

private slots:
    void settingsBothWays_data();
    void settingsBothWays();
    void randomSettingsBothWays();
    void textsReadAsQtReadsThem_data();
    void textsReadAsQtReadsThem();
    void randomTextsReadAsQtReadsThem();
    void streamedFormsBounded_data();
    void streamedFormsBounded();

private:
    // Qt writes map, this side reads it; this side writes it, Qt reads it:
    // each gives what Qt reads back from its own text, and the texts are the
    // same.
    void checkBothWays(const Map &map);
    void checkText(const QByteArray &text);
    // Shared by the tests and kept as long as this object, so the numbering goes on and no file
    // name comes up twice.
    Files _files;
};

// What is read here of a value Qt read: the same, but for a list of one
// value, which Qt writes streamed (@Variant), a form the program never
// writes and leaves unread for any type but a plain one.
Map asReadHere(const Map &qtRead)
{
    Map map = qtRead;
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        // Lists of any other length are written value by value and need no change. The row
        // "l/typed one", a list holding just 4, is one that goes on from here.
        if (entry->metaType().id() != QMetaType::QVariantList || entry->toList().size() != 1)
            continue;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // The bytes must equal those Qt puts in the file, so the stream version is fixed and
            // does not follow the Qt in use.
            stream.setVersion(QDataStream::Qt_4_0);
            stream << *entry;
        }
        *entry = QVariant::fromValue(
            vxIniFormat::Unread { QStringLiteral("@Variant(") + QLatin1String(bytes) + QLatin1Char(')') });
    }
    return map;
}

void tst_vxIniFormat::checkBothWays(const Map &map)
{
    const QByteArray qtText = qtWrite(_files, map);
    // Qt's own text goes through a new file, so Qt has to parse it and cannot answer from what it
    // remembers of the first name.
    const QtRead reference = qtRead(_files.write(qtText));
    QVERIFY(!reference.errorAtAll);

    // First direction: Qt's text read here. The expected side is what Qt reads back and not the
    // map itself, because the format drops some types: the number 7 comes back as the text "7".
    Map readHere;
    QCOMPARE(vxIniFormat::read(qtText, readHere), vxIniFormat::Read::Sound);
    COMPARE_MAPS(readHere, asReadHere(reference.map));
    // Written back, what was left unread reads as the text it was.
    Map again;
    QCOMPARE(vxIniFormat::read(vxIniFormat::write(readHere), again), vxIniFormat::Read::Sound);
    COMPARE_MAPS(again, readHere);

    // Second direction: the text written here must match Qt's, and Qt must read it without an
    // error.
    const QByteArray ourText = vxIniFormat::write(map);
    // Compared as strings first, for a readable message. The byte comparison after it is still
    // needed, since different invalid bytes can decode to the same replacement character.
    QCOMPARE(QString::fromUtf8(ourText), QString::fromUtf8(qtText));
    QCOMPARE(ourText, qtText);
    const QtRead readByQt = qtRead(_files.write(ourText));
    QVERIFY(!readByQt.errorAtAll);
    COMPARE_MAPS(readByQt.map, reference.map);
}

void tst_vxIniFormat::settingsBothWays_data()
{
    QTest::addColumn<Map>("map");
    const auto one = [](const QString &key, const QVariant &value) { return Map { { key, value } }; };
    QTest::newRow("the program's own") << Map { { QStringLiteral("pref/app/threads"), 7 },
        { QStringLiteral("pref/app/checkVersion"), false },
        { QStringLiteral("pref/email/port"), QStringLiteral("25") },
        { QStringLiteral("geometry/ws/keywords/splitter"), QStringLiteral("[198,648]") },
        { QStringLiteral("mru/file/project0"), QStringLiteral("QSQLITE;/home/u/a b.cvl;;;;") },
        { QStringLiteral("mru/last"), QStringLiteral("memory") } };
    // "top" has no section and goes under [General]. Sections whose own name is "general", in any
    // case, must not be confused with that heading.
    QTest::newRow("General section and a section of that name")
        << Map { { QStringLiteral("top"), 1 }, { QStringLiteral("general/x"), 2 },
               { QStringLiteral("General/y"), 3 }, { QStringLiteral("GENERAL/z"), 4 } };
    // Some of these keys look escaped already. "%41" must come back as these three characters and
    // not as "A".
    QTest::newRow("keys escaped") << Map { { QStringLiteral("s p/a;b=c"), 1 },
        { QStringLiteral("%41/%U0041\\x"), 2 }, { QString::fromUtf8("k\u00e9y/\u4e2d\u6587"), 3 },
        { QStringLiteral("a.b-c_d/e/f/g"), 4 }, { QString::fromUtf16(u"emoji/\U0001F600"), 5 },
        { QStringLiteral("[x]/\"q\""), 6 } };
    // After the character 0x01 comes a "1", which would read as one more hex digit of the escape
    // if it were written plainly. The literals are split so that the compiler does not join them
    // either. The length 5 for the NUL text counts the closing zero too: "a", NUL, "1", "b", NUL.
    QTest::newRow("texts escaped and quoted") << Map { { QStringLiteral("v/blank"), QString() },
        { QStringLiteral("v/spaces"), QStringLiteral("  both ends  ") },
        { QStringLiteral("v/separators"), QStringLiteral("a;b,c=d") },
        { QStringLiteral("v/controls"), QStringLiteral("tab\tline\ncr\rbell\a\x01\x1f end") },
        { QStringLiteral("v/quotes"), QStringLiteral("say \"hi\" \\ back") },
        { QStringLiteral("v/hex after escape"),
            QString::fromUtf16(u"\x01"
                               "1ab\x02"
                               "G") },
        { QStringLiteral("v/nul"),
            QString::fromUtf16(u"a\0"
                               "1b",
                5) },
        { QStringLiteral("v/unicode"), QString::fromUtf8("\u00e9\u4e2d\U0001F600\u007f") },
        { QStringLiteral("v/lone surrogate"), QString(QChar(0xD800)) + QStringLiteral("x") } };
    // A leading "@" marks a typed form, so a text that begins with one is written with it doubled;
    // otherwise "@ByteArray(x)" would come back as bytes.
    QTest::newRow("values starting with @")
        << Map { { QStringLiteral("at/text"), QStringLiteral("@ByteArray(x)") },
               { QStringLiteral("at/double"), QStringLiteral("@@") },
               { QStringLiteral("at/alone"), QStringLiteral("@") } };
    // The length 6 keeps the leading zero byte and the rest: three bytes given as escapes, then
    // "1", a blank and a semicolon. The date is a leap day.
    QTest::newRow("typed values") << Map { { QStringLiteral("t/bytes"),
                                               QByteArray("\0\x80\xff"
                                                          "1 ;",
                                                   6) },
        { QStringLiteral("t/rect"), QRect(1, -2, 30, 40) }, { QStringLiteral("t/size"), QSize(5, 6) },
        { QStringLiteral("t/point"), QPoint(-7, 8) },
        { QStringLiteral("t/time"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC) },
        { QStringLiteral("t/invalid"), QVariant() }, { QStringLiteral("t/double"), 0.1 },
        { QStringLiteral("t/float"), 1.5f }, { QStringLiteral("t/big"), Q_INT64_C(-9223372036854775807) } };
    // The texts hold what a list must protect: a comma, a leading "@", blanks at both ends and an
    // empty last entry. An empty list and a list of one are the shapes easiest to confuse with a
    // single value.
    QTest::newRow("lists") << Map { { QStringLiteral("l/texts"), QStringList { "a,b", "@c", " d ", "" } },
        { QStringLiteral("l/empty"), QStringList() }, { QStringLiteral("l/one"), QStringList { "only" } },
        { QStringLiteral("l/typed"), QVariantList { 1, QSize(2, 3), QStringLiteral("t") } },
        { QStringLiteral("l/typed one"), QVariantList { 4 } } };
    QTest::newRow("a long value") << one(QStringLiteral("pref/email/body"), QString(20000, QLatin1Char('w')));
}

void tst_vxIniFormat::settingsBothWays()
{
    QFETCH(Map, map);
    checkBothWays(map);
}

void tst_vxIniFormat::randomSettingsBothWays()
{
    // A fixed seed gives the same maps on each run, so the round number printed on failure is
    // enough to find the case again.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        Map map;
        // One to eleven draws. A key drawn twice replaces its earlier value, so the map can be
        // smaller.
        for (int i = random.bounded(1, 12); i > 0; --i) {
            QString key = randomText(random, 10, true);
            // Two keys out of three get a part in front, and so a section. The others have one
            // only if their own text holds a slash.
            if (random.bounded(3) != 0)
                key = randomText(random, 6, true) + QLatin1Char('/') + key;
            map.insert(key, randomValue(random));
        }
        checkBothWays(map);
        // A failing check inside checkBothWays() returns only from that function, so the loop has
        // to ask and stop by itself.
        if (QTest::currentTestFailed()) {
            qWarning("round %d", round);
            return;
        }
    }
}

// The values are compared before the verdict, so a damaged text must still give the same keys as
// Qt. Damaged stands for an error Qt reports on opening. A verdict that is neither Damaged nor
// Sound stands for one that shows only once the sections are read.
void tst_vxIniFormat::checkText(const QByteArray &text)
{
    const QtRead reference = qtRead(_files.write(text));
    Map map;
    const vxIniFormat::Read read = vxIniFormat::read(text, map);
    COMPARE_MAPS(map, reference.map);
    QCOMPARE(read == vxIniFormat::Read::Damaged, reference.errorOnOpen);
    QCOMPARE(read != vxIniFormat::Read::Sound, reference.errorAtAll);
}

void tst_vxIniFormat::textsReadAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("byte order mark, CRLF") << QByteArray("\xef\xbb\xbf[s]\r\na=1\r\n\r\nb = 2 \r\n");
    // Only the first mark stands at the start of the file. The second is part of a value.
    QTest::newRow("byte order mark before a key") << QByteArray("\xef\xbb\xbfx=1\n[s]\na=\xef\xbb\xbfv\n");
    QTest::newRow("keys before any section") << QByteArray("x=1\n[General]\ny=2\n[s]\nz=3\n");
    // A semicolon begins a comment except inside quotes, so the last value keeps "x;y" whole.
    QTest::newRow("comments") << QByteArray("; top\n[s] ; after\na=1 ; trailing\n  ;indented\nb=\"x;y\"\n");
    QTest::newRow("quote running over lines") << QByteArray("[s]\na=\"one\ntwo\"\nb=2\n");
    // The open quote takes in the lines after it, the next section heading among them.
    QTest::newRow("quote never closed") << QByteArray("[s]\na=\"open\nb=2\n[t]\nc=3\n");
    QTest::newRow("line continued") << QByteArray("[s]\na=one\\\ntwo\nb=x\\\r\ny\n");
    // "\x41" and "\101" are the same character, once in hex and once in octal. The others are
    // unknown escapes, escapes with no digits, and a backslash just before the last line end.
    QTest::newRow("escapes") << QByteArray("[s]\na=\\x41\\101\\q\\?\\'\\x\\xZ\nb=\\x00410\nc=\\0\nd=end\\\n");
    QTest::newRow("escape at the very end") << QByteArray("[s]\na=x  \\");
    // Both numbers are too large for one 16-bit character: hex 1234567 is 19,088,743 and octal
    // 1234567 is 342,391.
    QTest::newRow("hex and octal running long") << QByteArray("[s]\na=\\x1234567\nb=\\1234567\n");
    QTest::newRow("blanks and quotes")
        << QByteArray("[s]\na=  x y  \nb= \" x \" \nc=\"a\"b\"c\"  \nd=x\\t  \n");
    QTest::newRow("lists") << QByteArray("[s]\na=1,2 , 3\nb=\"1,2\",3\nc=,\nd=@a,b\ne=@@a, @@b\nf=x,\n");
    // Well-formed typed values stand beside some with too few or too many numbers, a bracket too
    // many or an unknown name.
    QTest::newRow("typed forms") << QByteArray(
        "[s]\na=@Rect(1 2 3 4)\nb=@Rect(1 2)\nc=@Size(1)2)\nd=@Point(1 2 3)\n"
        "e=@Invalid()\nf=@ByteArray(\\xff)\ng=@String(a\\0b)\nh=@Other(x)\n");
    // Percent signs followed by too few digits, or by something that is no digit, stand among
    // valid ones. The last two keys are the same letter, once as raw UTF-8 and once
    // percent-encoded.
    QTest::newRow("keys escaped by hand")
        << QByteArray("[s%2Fx]\na%20b=1\n%U4E2D=2\n%=3\n%G1=4\n%U12=5\nk\\l=6\n"
                      "\xc3\xa9=7\n%C3%A9=8\n");
    QTest::newRow("sections named general")
        << QByteArray("[general]\na=1\n[%GeNeRaL]\nb=2\n[ General ]\nc=3\n");
    QTest::newRow("a section twice, a key twice") << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\na=3\nc=4\n");
    // A backslash in a key stands for a slash, so both lines name "s/k" and the two readers must
    // agree on which one counts.
    QTest::newRow("key in General and in its section")
        << QByteArray("[s]\nk=section\n[General]\ns\\k=general\n");
    QTest::newRow("line without =") << QByteArray("[s]\na=1\njunk\nb=2\n");
    QTest::newRow("section without ]") << QByteArray("[s]\na=1\n[t\nb=2\n[u]\nc=3\n");
    QTest::newRow("equals in quotes and key") << QByteArray("[s]\n\"a=b\"=c\nx\"=\"y=z\n");
    QTest::newRow("empty key") << QByteArray("[s]\n=v\n");
    // An escape splits the two bytes of one UTF-8 character, and neither half is valid alone. The
    // other values end too early or hold bytes that UTF-8 never uses.
    QTest::newRow("UTF-8 cut by an escape") << QByteArray("[s]\na=\xc3\\n\xa9\nb=\xe4\xb8\nc=\xff\xfe x\n");
    QTest::newRow("control bytes") << QByteArray("[s]\na=\x01\x02\x7f\nb\x01=1\n");
}

void tst_vxIniFormat::textsReadAsQtReadsThem()
{
    QFETCH(QByteArray, text);
    checkText(text);
}

void tst_vxIniFormat::randomTextsReadAsQtReadsThem()
{
    // Each entry has room for eleven characters and the closing zero, which "@ByteArray(" fills
    // exactly. A longer piece needs a larger size here.
    static const char pieces[][12] = { "[", "]", "\n", "\r", "\r\n", "=", ";", "\"", "\\", ",", " ", "\t",
        "@", "%", "%U", "x", "a", "General", "1", "7", "f", "\xc3", "\xa9", "\xff", "\\x", "\\0", "@Size(",
        ")", "@ByteArray(", "/" };
    QRandomGenerator random(1105);
    for (int round = 0; round < 2000; ++round) {
        // One text in five starts with a byte order mark. Up to 39 pieces follow, so an empty text
        // can occur as well.
        QByteArray text = random.bounded(5) == 0 ? QByteArray("\xef\xbb\xbf") : QByteArray();
        for (int i = random.bounded(40); i > 0; --i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        checkText(text);
        if (QTest::currentTestFailed()) {
            // Percent-encoding makes control bytes and broken UTF-8 visible in the log, and the
            // text can be rebuilt from it.
            qWarning("round %d: %s", round, text.toPercentEncoding().constData());
            return;
        }
    }
}

void tst_vxIniFormat::streamedFormsBounded_data()
{
    QTest::addColumn<QByteArray>("value");
    // The count is the four bytes 20 00 00 00, which is 536,870,912, while no text follows.
    // Reserving room for that many before reading them would use up the memory.
    QTest::newRow("half a billion texts as a date")
        << QByteArray("@DateTime(\\0\\0\\0\\xb\\0\\x20\\0\\0\\0)");
    // Four bytes of 0xFF are a count of 4,294,967,295, with nothing behind it. The next row claims
    // as many bits.
    QTest::newRow("four billion values") << QByteArray("@Variant(\\0\\0\\0\\x9\\xff\\xff\\xff\\xff)");
    QTest::newRow("four billion bits") << QByteArray("@Variant(\\0\\0\\0\\xd\\xff\\xff\\xff\\xff)");
    // Here the type is given by name: a length of 5, then the four letters and a closing zero.
    QTest::newRow("a type named") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QFoo\\0)");
    QByteArray nested("@Variant(");
    // Each level is a map with one entry and a null key, whose value is the next level. A reader
    // that calls itself for each level would run out of stack.
    for (int level = 0; level < 100000; ++level)
        nested += "\\0\\0\\0\\x8\\0\\0\\0\\x1\\xff\\xff\\xff\\xff";
    QTest::newRow("maps nested 100,000 deep") << nested + ')';
}

// A streamed value of a type whose stream can ask for more than it holds
// (a count, a depth) reads at once as an unread value, the rest of the file
// as it is; written again, it is the same text.
void tst_vxIniFormat::streamedFormsBounded()
{
    QFETCH(QByteArray, value);
    // The value stands once alone and once as the second entry of a list, with plain values around
    // it that must survive.
    const QByteArray text = "[a]\nb=1\n[x]\nshape=" + value + "\nlist=1, " + value + "\n";
    QElapsedTimer took;
    took.start();
    Map map;
    // An unread value is no format error, so the verdict stays Sound.
    QCOMPARE(vxIniFormat::read(text, map), vxIniFormat::Read::Sound);
    // The limit is generous for a text of this size and is there to catch work that grows with the
    // claimed count.
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(map.value(QStringLiteral("a/b")), QVariant(QStringLiteral("1")));
    const QVariant shape = map.value(QStringLiteral("x/shape"));
    QCOMPARE(shape.metaType(), QMetaType::fromType<vxIniFormat::Unread>());
    // Converted to a text or a number, an unread value gives an empty string or zero, so code that
    // asks for a plain setting does not get the raw form.
    QCOMPARE(shape.toString(), QString());
    QCOMPARE(shape.toInt(), 0);
    const QVariantList list = map.value(QStringLiteral("x/list")).toList();
    QCOMPARE(list.size(), 2);
    // The entry keeps its place in the list and equals the value that stood alone.
    QCOMPARE(list.at(1), shape);

    Map again;
    QCOMPARE(vxIniFormat::read(vxIniFormat::write(map), again), vxIniFormat::Read::Sound);
    QCOMPARE(again.value(QStringLiteral("x/shape")), shape);
    QCOMPARE(again.value(QStringLiteral("x/list")).toList(), list);
    // Writing what was read back gives the same bytes again, so repeated saving does not alter the
    // unread form, for example by escaping it twice.
    QCOMPARE(vxIniFormat::write(again), vxIniFormat::write(map));
}

// Runs with a core application object and no GUI. The include below it brings in the meta-object
// code, needed here because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_vxIniFormat)
#include "tst_vxiniformat.moc"
