/*
 * Checks a character-stream scanner, vxDetector, that looks for several sequences at once and
 * stops after each character that completes one or more of them. Fixed cases compare its results
 * with expected positions, counters and messages. A random test drives it and a slow literal model
 * through the same operations and compares what both report. Scan state lives in the detector:
 * unfinished matches carry over from one scan call to the next, even into a different text, so the
 * order of calls and the position handed back by reference matter throughout. The describe()
 * overloads turn both sides' markers into the same text form, so whole result lists can be
 * compared at once.
 */
#include <iterator>
#include <memory>

#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include "vxdetector.h"

namespace {

// ---------------------------------------------------------------------------
// A literal model of the scanner: every marker is fed every character and keeps
// an ordered map of partial matches. The fast detector must be indistinguishable
// from it.

struct RefPartial
{
    // Position of the first matched character, in whichever text was being scanned then. It is not
    // adjusted when matching continues in another text.
    int start;
    int end;
    // Number of characters matched so far, which is also the index in the sequence of the next one
    // expected. It stays below the sequence length, because a partial that reaches it clears the
    // map.
    int count;
};

// Holds a marker's registration together with its live matching state. Copying it into a found
// list therefore freezes positions and counters as they were at the hit.
struct RefMarker
{
    // -1 means no id: addMarker then makes no entry in the id map.
    int id = -1;
    const void *data = nullptr;
    int group = -1;
    // Bit 1 ignores case, 2 skips spaces, 8 skips double quotes and 16 skips single quotes. Other
    // bits are stored and reported but change nothing in the model.
    int options = 0;
    int skippedSpaces = 0;
    int skippedDoubleQuotes = 0;
    int skippedSingleQuotes = 0;
    // Kept in lower case when bit 1 is set, while the key in RefDetector::markers keeps the
    // spelling passed in.
    QString sequence;
    int start = 0;
    int end = 0;
    int length = 0;
    // Keys only grow while the map is non-empty, so iteration runs from the oldest partial to the
    // newest.
    QMap<int, RefPartial> partials;

    // Feeds one character at position p and returns true if it completes the sequence. The skip
    // tests come first and return early, so a skipped character neither extends nor breaks a
    // partial match.
    bool feed(QChar c, int p)
    {
        // Because blanks are consumed here before any comparison, a sequence that itself contains
        // a blank can never complete when bit 2 is set.
        if ((options & 2) && (c.isSpace() || c.unicode() == 160)) {
            ++skippedSpaces;
            return false;
        }
        if ((options & 8) && c.unicode() == 34) {
            ++skippedDoubleQuotes;
            return false;
        }
        if ((options & 16) && c.unicode() == 39) {
            ++skippedSingleQuotes;
            return false;
        }
        if (options & 1)
            c = c.toLower();
        // One-character sequences must complete here. Stored as a partial with count 1, such a
        // match would make the next call read past the end of the sequence.
        if (sequence.size() == 1 && sequence.at(0) == c) {
            start = p;
            end = p + 1;
            length = 1;
            return true;
        }
        // Failed keys are collected and removed after the loop, since removing entries during the
        // walk would invalidate the iterator.
        QList<int> removed;
        for (auto it = partials.begin(); it != partials.end(); ++it) {
            if (sequence.at(it->count) == c) {
                ++it->count;
                it->end = p + 1;
                // Completion drops all other partials and returns before the character can begin a
                // new one, so matches of one marker don't overlap: "aa" in "aaaaa" gives 0-2 and
                // 2-4, with the last character left as a partial.
                if (it->count == sequence.size()) {
                    start = it->start;
                    end = it->end;
                    length = it->count;
                    partials.clear();
                    return true;
                }
            } else {
                removed << it.key();
            }
        }
        for (int key : removed)
            partials.remove(key);
        // Runs after the extension loop, so the character is not counted twice for a new partial.
        // With "aab" on "aaab", partials start at 0, 1 and 2; the one from 0 fails at the third
        // "a", and the one from 1 completes at 4.
        if (c == sequence.at(0))
            partials.insert(partials.isEmpty() ? 0 : partials.lastKey() + 1, { p, p + 1, 1 });
        return false;
    }
};

struct RefDetector
{
    // Keyed by the sequence as passed, so "x" and "X" are separate markers. Iteration follows key
    // order, which fixes the order of hits that end on the same character.
    QMap<QString, RefMarker> markers;
    // Maps an id to a key of markers. An entry can outlast its marker's id, because replacing a
    // marker does not remove the entry made for the earlier id.
    QMap<int, QString> ids;
    QList<RefMarker> found;
    // Stands in for the detector's debug output; the random test compares both lists, order
    // included.
    QStringList messages;

    void addMarker(int id, int group, const QString &sequence, int options, const void *data)
    {
        if (sequence.isEmpty()) {
            messages << QStringLiteral("Attempt to add an empty sequence");
            return;
        }
        RefMarker m;
        m.id = id;
        m.group = group;
        m.options = options;
        m.data = data;
        m.sequence = (options & 1) ? sequence.toLower() : sequence;
        // Assigning a new RefMarker replaces any marker with this key entirely: its partial
        // matches are lost and its skip counters restart at zero.
        markers[sequence] = m;
        if (id != -1)
            ids[id] = sequence;
    }

    bool removeMarker(const QString &sequence)
    {
        if (!markers.contains(sequence)) {
            messages << QStringLiteral("Attempt to remove non-existant vxMarker: ") + sequence;
            return false;
        }
        // Drops the entry of the id the marker has now, which need not be the id the caller used
        // to reach it through removeMarkerById.
        if (markers[sequence].id != -1)
            ids.remove(markers[sequence].id);
        markers.remove(sequence);
        return true;
    }

    bool removeMarkerById(int id)
    {
        // An unknown id returns false without a message. An id whose sequence is already gone
        // passes this test, and removeMarker then records the message.
        if (!ids.contains(id))
            return false;
        // Takes a copy, because removeMarker may erase the very map entry that holds this string.
        const QString sequence = ids.value(id);
        return removeMarker(sequence);
    }

    bool removeGroup(int group)
    {
        bool removed = false;
        for (auto it = markers.begin(); it != markers.end();) {
            if (it->group == group) {
                if (it->id != -1)
                    ids.remove(it->id);
                // erase() returns the following entry, so the loop must not advance again in this
                // branch.
                it = markers.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        if (!removed)
            messages << QStringLiteral("Attempt to remove non-existant vxMarker group: %1").arg(group);
        return removed;
    }

    bool scan(const QString &text, int &position)
    {
        // Cleared before the bounds test, so a call that starts at or past the end still empties
        // the previous result. The position must not be negative here, as text.at() needs a valid
        // index.
        found.clear();
        if (position >= text.size())
            return false;
        while (position < text.size()) {
            const QChar c = text.at(position);
            // Every marker sees the character before the loop may stop. Several can therefore
            // complete together, and those that don't still keep their partial matches up to date.
            for (auto it = markers.begin(); it != markers.end(); ++it) {
                if (it->feed(c, position))
                    found << *it;
            }
            // Advances before returning, so the caller resumes just after the completing character
            // and no character is fed twice.
            ++position;
            if (!found.isEmpty())
                return true;
        }
        return false;
    }
};

QString describe(const vxMarker &m)
{
    // Sequences described here must not contain a percent sign followed by a digit: the arg()
    // calls are chained and the sequence goes in first, so later calls would replace text inside
    // it.
    return QStringLiteral("%1 id=%2 g=%3 o=%4 d=%5 [%6,%7) len=%8 skip=%9/%10/%11")
        .arg(m.sequence())
        .arg(m.id())
        .arg(m.group())
        .arg(m.options())
        .arg(quintptr(m.data()))
        .arg(m.start())
        .arg(m.end())
        .arg(m.length())
        .arg(m.skippedSpaces())
        .arg(m.skippedDoubleQuotes())
        .arg(m.skippedSingleQuotes());
}

// The format and field order must stay identical to the vxMarker overload, since the differential
// test compares the two strings directly.
QString describe(const RefMarker &m)
{
    return QStringLiteral("%1 id=%2 g=%3 o=%4 d=%5 [%6,%7) len=%8 skip=%9/%10/%11")
        .arg(m.sequence)
        .arg(m.id)
        .arg(m.group)
        .arg(m.options)
        .arg(quintptr(m.data))
        .arg(m.start)
        .arg(m.end)
        .arg(m.length)
        .arg(m.skippedSpaces)
        .arg(m.skippedDoubleQuotes)
        .arg(m.skippedSingleQuotes);
}

QStringList describe(const QList<vxMarker> &list)
{
    QStringList out;
    for (const vxMarker &m : list)
        out << describe(m);
    return out;
}

QStringList describe(const QList<RefMarker> &list)
{
    QStringList out;
    for (const RefMarker &m : list)
        out << describe(m);
    return out;
}

// Collects the detector's debug lines while installed.
QStringList *g_captured = nullptr;
// Receives everything that is not captured, such as warnings, and is put back when the capture
// ends.
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_captured && type == QtDebugMsg)
        *g_captured << message;
    else
        g_previous(type, context, message);
}

// Installs the handler for the lifetime of the object, so it is also restored when a failing
// QCOMPARE returns early. The target list is not owned and must outlive the object. State is
// global, so instances must not be nested.
struct MessageCapture
{
    explicit MessageCapture(QStringList *target)
    {
        g_captured = target;
        g_previous = qInstallMessageHandler(capture);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(g_previous);
        g_captured = nullptr;
    }
};

// Scans every chunk in turn to its end and lists each stop as
// "sequence:start-end" entries separated by ",", stops separated by ";".
// Chunk k is scanned in a text of its own that holds the earlier characters as
// filler never fed, so positions stay those of the whole text.
QString scanChunks(vxDetector &d, const QString &whole, const QList<int> &cuts)
{
    QStringList stops;
    int from = 0;
    // The cuts must be in ascending order. Adding the text's length makes the last chunk run to
    // the end; a repeated cut gives an empty chunk, where scan returns false at once.
    QList<int> ends = cuts;
    ends << int(whole.size());
    for (int to : ends) {
        // For "aaab" cut at 2, the first text is "aa" and the second is two filler characters
        // followed by "ab", scanned from 2. The match is still reported as 1-4.
        const QString text = QString(from, QChar(u'\x1')) + whole.mid(from, to - from);
        int position = from;
        while (d.scan(text, position)) {
            QStringList hits;
            for (const vxMarker &m : d.found())
                hits << QStringLiteral("%1:%2-%3").arg(m.sequence()).arg(m.start()).arg(m.end());
            stops << hits.join(u',');
        }
        from = to;
    }
    return stops.join(u';');
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after, which then runs once per row.
class Tst_vxdetector : public QObject
{
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void chunks_data();
    void chunks();
    void acrossTexts();
    void sameCharacterOrder();
    void positionBounds_data();
    void positionBounds();
    void skipCounters();
    void replacedMarker();
    void idsAndGroups();
    void reRegistration();
    void messages();
    void foundIsACopy();
    void defaultMarkerAndMove();
    void differential_data();
    void differential();
};

void Tst_vxdetector::matching_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start"); // -1: nothing found
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("length");

    QTest::newRow("plain") << "href=" << 0 << "<a href=x>" << 3 << 8 << 5;
    QTest::newRow("case counts without option 1") << "href=" << 0 << "<a HREF=x>" << -1 << 0 << 0;
    QTest::newRow("case-insensitive") << "href=" << 1 << "<a HREF=x>" << 3 << 8 << 5;
    QTest::newRow("upper-case sequence, option 1") << "HREF=" << 1 << "<a hReF=x>" << 3 << 8 << 5;
    QTest::newRow("option 3 on upper case") << "</head" << 3 << "<p></HEAD>" << 3 << 9 << 6;
    // The match spans 1 to 12, eleven characters, but length is 6 because the five skipped blanks
    // are not counted.
    QTest::newRow("option 3 with blanks inside") << "</head" << 3 << "x< / h e a d>" << 1 << 12 << 6;
    QTest::newRow("tabs, line feeds, no-break spaces skipped")
        << "ab" << 2 << QStringLiteral("a\t\n\u00a0\u2003b") << 0 << 6 << 2;
    QTest::newRow("blanks not skipped without option 2") << "ab" << 1 << "a b ab" << 4 << 6 << 2;
    QTest::newRow("sequence with a blank never completes with option 2")
        << "a b" << 2 << "a b a  b ab" << -1 << 0 << 0;
    QTest::newRow("sequence with a blank, option 1 only") << "a b" << 1 << "xA B" << 1 << 4 << 3;
    QTest::newRow("double quotes skipped") << "ab" << 8 << "a\"\"b" << 0 << 4 << 2;
    QTest::newRow("option 8 keeps single quotes") << "ab" << 8 << "a'b ab" << 4 << 6 << 2;
    QTest::newRow("single quotes skipped") << "ab" << 16 << "a'b" << 0 << 3 << 2;
    QTest::newRow("option 16 keeps double quotes") << "ab" << 16 << "a\"b" << -1 << 0 << 0;
    // 27 is 1 + 2 + 8 + 16. The final "X" at index 10 gives end 11, while length counts only the
    // six characters of the sequence.
    QTest::newRow("all skips") << "href=x" << 27 << "HREF = \" 'X" << 0 << 11 << 6;
    QTest::newRow("bit 4 means nothing") << "ab" << 4 << "AB ab" << 3 << 5 << 2;
    QTest::newRow("overlapping start") << "aab" << 0 << "aaab" << 1 << 4 << 3;
    // The partial from 0 matches "aba" and then fails on "b"; the one begun at 2 completes at 6. A
    // matcher that restarted from scratch at the failure would miss it.
    QTest::newRow("border fallback") << "abac" << 0 << "ababac" << 2 << 6 << 4;
    QTest::newRow("one character") << ">" << 0 << "ab>" << 2 << 3 << 1;
    QTest::newRow("non-ASCII folded to ASCII (Kelvin sign)")
        << "k" << 1 << QStringLiteral("x\u212a") << 1 << 2 << 1;
    QTest::newRow("non-ASCII sequence")
        << QStringLiteral("caf\u00e9") << 1 << QStringLiteral("CAF\u00c9") << 0 << 4 << 4;
}

void Tst_vxdetector::matching()
{
    QFETCH(QString, sequence);
    QFETCH(int, options);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, length);

    vxDetector d;
    d.addMarker(-1, 0, sequence, options);
    int position = 0;
    const bool found = d.scan(text, position);
    // A start of -1 in the row means nothing may be found, and the scan must then have consumed
    // the whole text.
    QCOMPARE(found, start >= 0);
    if (!found) {
        QCOMPARE(position, int(text.size()));
        QVERIFY(d.found().isEmpty());
        return;
    }
    QCOMPARE(d.found().size(), 1);
    const vxMarker &m = d.found().first();
    QCOMPARE(m.start(), start);
    QCOMPARE(m.end(), end);
    QCOMPARE(m.length(), length);
    QCOMPARE(position, end);
    // The marker reports the folded sequence, not the spelling passed to addMarker.
    QCOMPARE(m.sequence(), (options & 1) ? sequence.toLower() : sequence);
}

void Tst_vxdetector::chunks_data()
{
    QTest::addColumn<QStringList>("sequences");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stops");

    QTest::newRow("overlap") << QStringList { "aab" } << 0 << "aaab"
                             << "aab:1-4";
    QTest::newRow("no overlap after a match") << QStringList { "aa" } << 0 << "aaaaa"
                                              << "aa:0-2;aa:2-4";
    QTest::newRow("skips across cuts") << QStringList { "</head" } << 3 << "x< / H e a d>"
                                       << "</head:1-12";
    // Added as "b" then "ab", yet reported with "ab" first, since hits at one character follow key
    // order.
    QTest::newRow("two markers at one character") << QStringList { "b", "ab" } << 0 << "abab"
                                                  << "ab:0-2,b:1-2;ab:2-4,b:3-4";
    // Option 3 skips blanks but not quotes, so the quotes in the first sequence have to match in
    // the text.
    QTest::newRow("engine markers") << QStringList { "class=\"b_algo\"", "<h2>", "</h2>", "href=" } << 3
                                    << "<ol><li class = \"B_ALGO\"><h2><a href=\"u\">T</a></ h2></li>"
                                    << "class=\"b_algo\":8-24;<h2>:25-29;href=:32-37;</h2>:46-52";
}

// Every way of cutting the text into two or three scans gives the same stops.
void Tst_vxdetector::chunks()
{
    QFETCH(QStringList, sequences);
    QFETCH(int, options);
    QFETCH(QString, text);
    QFETCH(QString, stops);

    // Each cutting needs a new detector, because partial matches left over from one run would leak
    // into the next.
    auto fresh = [&] {
        auto d = std::make_unique<vxDetector>();
        for (const QString &s : sequences)
            d->addMarker(-1, 0, s, options);
        return d;
    };
    QCOMPARE(scanChunks(*fresh(), text, {}), stops);
    for (int a = 0; a <= text.size(); ++a) {
        QCOMPARE(scanChunks(*fresh(), text, { a }), stops);
        // b starts at a and moves in steps of three, so the middle chunk is empty or a multiple of
        // three long. The cuts at 0 and at the text's end give empty outer chunks.
        for (int b = a; b <= text.size(); b += 3)
            QCOMPARE(scanChunks(*fresh(), text, { a, b }), stops);
    }
}

// A partial match begun in one text completes in the next; its start is a
// position in the earlier text.
void Tst_vxdetector::acrossTexts()
{
    vxDetector d;
    d.addMarker(-1, 0, QStringLiteral("<li>"), 3);
    int position = 0;
    QVERIFY(!d.scan(QStringLiteral("xx< L"), position));
    QCOMPARE(position, 5);
    position = 0;
    QVERIFY(d.scan(QStringLiteral("I >tail"), position));
    QCOMPARE(position, 3);
    // The "<" was at 2 in the first text and the ">" ends at 3 in the second. End minus start is
    // therefore meaningless here, while length still gives 4.
    QCOMPARE(d.found().first().start(), 2);
    QCOMPARE(d.found().first().end(), 3);
    QCOMPARE(d.found().first().length(), 4);

    // A much longer marker added meanwhile keeps the earlier partial match whole.
    d.addMarker(-1, 0, QStringLiteral("0123456789abcdefghij"), 3);
    position = 0;
    QVERIFY(!d.scan(QStringLiteral("x<l"), position));
    // Added while "<l" is half matched; the next scan must still complete it.
    d.addMarker(-1, 0, QStringLiteral("0123456789abcdefghij0123456789abcdefghij"), 3);
    position = 0;
    QVERIFY(d.scan(QStringLiteral("i>"), position));
    // The two skipped spaces come from "< L" and "I >" earlier in this test, as the counter keeps
    // running after a match.
    QCOMPARE(describe(d.found()), QStringList { "<li> id=-1 g=0 o=3 d=0 [1,2) len=4 skip=2/0/0" });
}

void Tst_vxdetector::sameCharacterOrder()
{
    // Key order (the sequence as passed, case-sensitive), not order of adding,
    // and across option classes.
    vxDetector d;
    d.addMarker(1, 0, QStringLiteral("x"), 0);
    d.addMarker(2, 0, QStringLiteral("b"), 0);
    d.addMarker(3, 0, QStringLiteral("ab"), 0);
    d.addMarker(4, 0, QStringLiteral("X"), 1);
    d.addMarker(5, 0, QStringLiteral("AB"), 3);
    int position = 0;
    QVERIFY(d.scan(QStringLiteral("ab"), position));
    QCOMPARE(position, 2);
    // Upper-case letters sort before lower-case ones, so the key "AB" comes before "ab" and "b",
    // although its marker was added last and reports itself as "ab".
    QCOMPARE(describe(d.found()),
        (QStringList { "ab id=5 g=0 o=3 d=0 [0,2) len=2 skip=0/0/0",
            "ab id=3 g=0 o=0 d=0 [0,2) len=2 skip=0/0/0", "b id=2 g=0 o=0 d=0 [1,2) len=1 skip=0/0/0" }));
    // Position is still 2 from the first scan, so only the "x" is fed.
    QVERIFY(d.scan(QStringLiteral("abx"), position));
    QCOMPARE(position, 3);
    QCOMPARE(describe(d.found()),
        (QStringList {
            "x id=4 g=0 o=1 d=0 [2,3) len=1 skip=0/0/0", "x id=1 g=0 o=0 d=0 [2,3) len=1 skip=0/0/0" }));
}

void Tst_vxdetector::positionBounds_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("at the end") << 3;
    QTest::newRow("beyond the end") << 7;
    QTest::newRow("negative") << -1;
}

// Out of range: false at once, position unchanged, found list emptied.
void Tst_vxdetector::positionBounds()
{
    QFETCH(int, position);
    vxDetector d;
    d.addMarker(-1, 0, QStringLiteral("a"), 0);
    int p = 0;
    // Produces a hit first, so that the later check for an empty list shows it was really cleared.
    QVERIFY(d.scan(QStringLiteral("abc"), p));
    QCOMPARE(d.found().size(), 1);
    p = position;
    QVERIFY(!d.scan(QStringLiteral("abc"), p));
    QCOMPARE(p, position);
    QVERIFY(d.found().isEmpty());

    vxDetector empty;
    p = 0;
    QVERIFY(!empty.scan(QString(), p));
    QCOMPARE(p, 0);
    QVERIFY(!empty.scan(QStringLiteral("abc"), p));
    QCOMPARE(p, 3);
}

// Counters run from registration, are never reset by matches or scans, and
// count only what the marker's own options skip.
void Tst_vxdetector::skipCounters()
{
    vxDetector d;
    d.addMarker(1, 0, QStringLiteral("ab"), 2 | 8);
    d.addMarker(2, 0, QStringLiteral("abc"), 16);
    int position = 0;
    const QString text = QStringLiteral(" a \"b ' ab");
    QVERIFY(d.scan(text, position));
    // Up to the "b" at 4, this marker skips the blanks at 0 and 2 and the double quote at 3. The
    // later blanks have not been fed yet.
    QCOMPARE(describe(d.found()), QStringList { "ab id=1 g=0 o=10 d=0 [1,5) len=2 skip=2/1/0" });
    d.addMarker(3, 0, QStringLiteral("b"), 2 | 16);
    QVERIFY(d.scan(text, position));
    // The marker added in between counts only from position 5: blanks at 5 and 7 and the single
    // quote at 6. The older one goes on from two blanks to four.
    QCOMPARE(describe(d.found()),
        (QStringList {
            "ab id=1 g=0 o=10 d=0 [8,10) len=2 skip=4/1/0", "b id=3 g=0 o=18 d=0 [9,10) len=1 skip=2/0/1" }));
    QVERIFY(!d.scan(text, position));
    position = 0;
    QVERIFY(d.scan(QStringLiteral("c"), position));
    // "ab" at 8 was left pending by the previous scan and "c" completes it at the start of a new
    // text, so end (1) is below start (8).
    QCOMPARE(describe(d.found()), QStringList { "abc id=2 g=0 o=16 d=0 [8,1) len=3 skip=0/0/1" });
}

void Tst_vxdetector::replacedMarker()
{
    // Only the addresses matter, as two distinct values for data().
    int one = 1, two = 2;
    vxDetector d;
    d.addMarker(7, 3, QStringLiteral("abc"), 0, &one);
    int position = 0;
    QVERIFY(!d.scan(QStringLiteral("ab"), position));
    // Replacing drops the partial match and takes the later id, group, options
    // and value.
    d.addMarker(8, 4, QStringLiteral("abc"), 2, &two);
    position = 0;
    // If "ab" had survived the replacement, this "c" would complete the sequence.
    QVERIFY(!d.scan(QStringLiteral("c"), position));
    position = 0;
    QVERIFY(d.scan(QStringLiteral("a b c"), position));
    QCOMPARE(d.found().size(), 1);
    const vxMarker m = d.found().first();
    QCOMPARE(m.id(), 8);
    QCOMPARE(m.group(), 4);
    QCOMPARE(m.options(), 2);
    QCOMPARE(m.data(), static_cast<const void *>(&two));
    QCOMPARE(m.skippedSpaces(), 2);
    // Replacing leaves the old id's entry, which still names the sequence.
    QVERIFY(d.removeMarkerById(7));
    // Removing through id 7 removed the marker whose current id was 8, and entry 8 went with it.
    QVERIFY(!d.removeMarkerById(8));
}

void Tst_vxdetector::idsAndGroups()
{
    vxDetector d;
    d.addMarker(0, 1, QStringLiteral("<td>"), 3);
    d.addMarker(1, 1, QStringLiteral("<th>"), 3);
    d.addMarker(-1, 2, QStringLiteral("</td>"), 3);
    // Unlike an id, group -1 is an ordinary value and can be removed as a group, as done below.
    d.addMarker(1000, -1, QStringLiteral("</tr>"), 3);

    QVERIFY(d.removeMarkerById(0));
    QVERIFY(!d.removeMarkerById(0));
    QVERIFY(!d.removeMarkerById(-1)); // -1 never registers an id
    QVERIFY(!d.removeMarkerById(42));
    QVERIFY(d.removeGroup(-1));
    QVERIFY(d.removeGroup(1));
    // ignoreMessage also makes the test fail if the expected message does not arrive.
    QTest::ignoreMessage(QtDebugMsg, "Attempt to remove non-existant vxMarker group: 1");
    QVERIFY(!d.removeGroup(1));
    QVERIFY(!d.removeMarkerById(1)); // went with its group
    QVERIFY(!d.removeMarkerById(1000));

    int position = 0;
    // Only "</td>" is still registered, so the markers removed before it and after it in the text
    // must stay silent.
    QVERIFY(d.scan(QStringLiteral("<td>x</td><th></tr>"), position));
    QCOMPARE(d.found().first().sequence(), QStringLiteral("</td>"));
    QVERIFY(!d.scan(QStringLiteral("<td>x</td><th></tr>"), position));
}

// Result extraction takes its start markers out by id after every item and puts
// them back: their partial matches start afresh, other markers keep theirs.
void Tst_vxdetector::reRegistration()
{
    for (const bool reRegister : { false, true }) {
        vxDetector d;
        d.addMarker(0, 0, QStringLiteral("<li>"), 3);
        d.addMarker(1000, 0, QStringLiteral("i>x"), 3);
        int position = 0;
        QVERIFY(!d.scan(QStringLiteral("<li"), position));
        if (reRegister) {
            QVERIFY(d.removeMarkerById(0));
            d.addMarker(0, 0, QStringLiteral("<li>"), 3);
        }
        position = 0;
        QVERIFY(d.scan(QStringLiteral(">x"), position));
        // Without re-registration "<li>" completes on ">" and the scan stops there, so a second
        // call is needed to reach "x". With it, the pending "<li" is gone and the first call runs
        // through to "x". In both cases "i>x", begun at 2 in the earlier text, completes.
        if (!reRegister) {
            QCOMPARE(describe(d.found()), QStringList { "<li> id=0 g=0 o=3 d=0 [0,1) len=4 skip=0/0/0" });
            QVERIFY(d.scan(QStringLiteral(">x"), position));
        }
        QCOMPARE(position, 2);
        QCOMPARE(describe(d.found()), QStringList { "i>x id=1000 g=0 o=3 d=0 [2,2) len=3 skip=0/0/0" });
    }
}

void Tst_vxdetector::messages()
{
    vxDetector d;
    QTest::ignoreMessage(QtDebugMsg, "Attempt to add an empty sequence");
    d.addMarker(1, 0, QString(), 0);
    QTest::ignoreMessage(QtDebugMsg, "Attempt to add an empty sequence");
    d.addMarker(1, 0, QStringLiteral(""), 3);
    QVERIFY(!d.removeMarkerById(1)); // nothing was registered

    // Data never becomes a format string.
    QTest::ignoreMessage(QtDebugMsg, "Attempt to remove non-existant vxMarker: 100%s%n%d");
    QVERIFY(!d.removeMarker(QStringLiteral("100%s%n%d")));
    QTest::ignoreMessage(QtDebugMsg, "Attempt to remove non-existant vxMarker group: -7");
    QVERIFY(!d.removeGroup(-7));
    // Removing by an unknown id writes nothing.
    QVERIFY(!d.removeMarkerById(3));
}

// The found list holds copies: they outlive removals and later adds.
void Tst_vxdetector::foundIsACopy()
{
    vxDetector d;
    d.addMarker(5, 9, QStringLiteral("needle"), 1);
    int position = 0;
    QVERIFY(d.scan(QStringLiteral("a NEEDLE here"), position));
    // Refers into the found list, so no scan may come between here and the last use: a scan
    // empties that list.
    const vxMarker &m = d.found().first();
    QVERIFY(d.removeMarker(QStringLiteral("needle")));
    d.addMarker(6, 9, QStringLiteral("needle"), 0);
    d.addMarker(7, 9, QStringLiteral("other"), 0);
    QVERIFY(d.removeGroup(9));
    QCOMPARE(describe(m), QStringLiteral("needle id=5 g=9 o=1 d=0 [2,8) len=6 skip=0/0/0"));
    QCOMPARE(d.found().size(), 1);
}

void Tst_vxdetector::defaultMarkerAndMove()
{
    // "Not found" for the callers: a default marker.
    const vxMarker none;
    QCOMPARE(describe(none), QStringLiteral(" id=-1 g=-1 o=0 d=0 [0,0) len=0 skip=0/0/0"));
    QVERIFY(none.sequence().isNull());

    vxDetector d;
    d.addMarker(1, 0, QStringLiteral("<a"), 0);
    d.addMarker(2, 0, QStringLiteral("b c"), 1);
    int position = 0;
    // Leaves "b " pending from position 1. The "c" scanned after the move must complete it,
    // showing that unfinished matches move along with the markers.
    QVERIFY(!d.scan(QStringLiteral("xB "), position));
    vxDetector moved(std::move(d));
    position = 0;
    QVERIFY(moved.scan(QStringLiteral("c<a"), position));
    QCOMPARE(describe(moved.found()), QStringList { "b c id=2 g=0 o=1 d=0 [1,1) len=3 skip=0/0/0" });
    // Also checks that a moved-from detector can be assigned to. Position stays at 1, so the scan
    // continues with "<a".
    d = std::move(moved);
    QVERIFY(d.scan(QStringLiteral("c<a"), position));
    QCOMPARE(describe(d.found()), QStringList { "<a id=1 g=0 o=0 d=0 [1,3) len=2 skip=0/0/0" });
}

void Tst_vxdetector::differential_data()
{
    QTest::addColumn<int>("seed");
    // An upper bound for the ordinary rows only. With mixLengths the long half runs from 16 to 15
    // + maxLength, and with wide the value must be at least 30.
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxMarkers");
    QTest::addColumn<int>("cases");
    QTest::addColumn<bool>("mixLengths"); // half very short, half at least 16 long
    QTest::addColumn<bool>("wide"); // thousands of distinct characters

    QTest::newRow("short markers") << 1 << 4 << 8 << 1500 << false << false;
    QTest::newRow("medium markers") << 2 << 8 << 12 << 800 << false << false;
    QTest::newRow("long markers") << 3 << 40 << 6 << 300 << false << false;
    QTest::newRow("short and long markers added late") << 5 << 30 << 6 << 600 << true << false;
    QTest::newRow("many markers, churn") << 4 << 5 << 60 << 200 << false << false;
    // Big enough for the automata to keep their tries instead of dense tables.
    QTest::newRow("large alphabet") << 6 << 45 << 200 << 3 << false << true;
}

// Random markers, option bits, texts and operations, including scans resumed
// mid-text, jumps, switches between texts and markers added and removed between
// scans: the detector and the literal model must agree on everything a caller
// can observe.
void Tst_vxdetector::differential()
{
    QFETCH(int, seed);
    QFETCH(int, maxLength);
    QFETCH(int, maxMarkers);
    QFETCH(int, cases);
    QFETCH(bool, mixLengths);
    QFETCH(bool, wide);

    // Strings are built from single UTF-16 units, so surrogate halves can occur unpaired. The set
    // also holds letters outside ASCII, blanks and quotes, to exercise folding and skipping.
    static const QString textChars
        = QStringLiteral("aAbBab<>/=kK \t\n\"'\u00a0\u2003\u212a\u00e9\u00c9\u0130\u0307\xd83d\xde00x");
    static const QString markerChars = QStringLiteral("aAbBab<>/=kK \"'\u00e9\u00c9\u0130\u0307\xd83d");
    QString wideChars = QStringLiteral("aA <>\"'");
    for (char16_t u = 0x4e00; u < 0x4e00 + 3000; ++u)
        wideChars += QChar(u);
    const QString &textAlphabet = wide ? wideChars : textChars;
    const QString &markerAlphabet = wide ? wideChars : markerChars;
    // Repeated values are drawn more often, 3 most of all. Bits 4 and 32 have no effect on
    // matching, so both sides must agree with them set too.
    static const int optionChoices[] = { 0, 1, 2, 3, 4, 8, 16, 24, 26, 27, 3, 0, 3, 1 | 16, 2 | 8, 32 | 3 };
    static const int dataValues[] = { 0, 1, 2 };

    QRandomGenerator rng { quint32(seed) };

    int scans = 0, hits = 0;
    for (int c = 0; c < cases; ++c) {
        // Each case gets a generator of its own, so the seed printed on a mismatch is enough to
        // repeat that case's draws without running the earlier ones.
        const int caseSeed = int(rng.generate() & 0x7fffffff);
        QRandomGenerator local { quint32(caseSeed) };
        // Yields 0 to n - 1, so n must be at least 1.
        auto lpick = [&](int n) { return int(local.bounded(n)); };
        auto lstring = [&](const QString &alphabet, int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s += alphabet.at(lpick(int(alphabet.size())));
            return s;
        };

        // A pool of sequences per case, so that adds often hit an existing key.
        QStringList pool;
        const int poolSize = wide ? maxMarkers : 1 + lpick(maxMarkers);
        for (int i = 0; i < poolSize; ++i) {
            int length = 1 + lpick(maxLength);
            if (wide)
                length = 30 + lpick(maxLength - 29);
            else if (mixLengths)
                length = lpick(2) ? 2 + lpick(4) : 16 + lpick(maxLength);
            else if (lpick(4) == 0)
                length = 1 + lpick(3);
            QString s = lstring(markerAlphabet, length);
            // A run of one character keeps many partials alive at once: with "aaaa", each "a"
            // extends the open ones and, unless it completes a match, starts another.
            if (!wide && lpick(3) == 0 && length > 1) // repetitive sequences exercise borders
                s = QString(length, s.at(0));
            pool << s;
        }
        // Texts made mostly of marker prefixes and whole markers, case-changed
        // or with skipped characters inside, so partial matches are everywhere,
        // also at the ends of texts.
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            // The loop below appends whole pieces until this length is reached, so texts may run
            // over it. Zero is possible and gives an empty text.
            const int length = wide ? 2000 : lpick(5) == 0 ? lpick(400) : lpick(60);
            QString t;
            while (t.size() < length) {
                const int r = lpick(10);
                if (r < 4) {
                    t += lstring(textAlphabet, 1 + lpick(3));
                    continue;
                }
                QString s = pool.at(lpick(int(pool.size())));
                // Six in ten pieces come from the pool: four are cut to a prefix of at least one
                // character and two stay whole.
                if (r < 8)
                    s.truncate(1 + lpick(int(s.size())));
                if (lpick(3) == 0)
                    s = s.toUpper();
                if (lpick(3) == 0 && s.size() > 1)
                    s.insert(
                        1 + lpick(int(s.size()) - 1), lstring(QStringLiteral(" \"'\u00a0"), 1 + lpick(2)));
                t += s;
            }
            texts << t;
        }

        vxDetector fast;
        RefDetector ref;
        QStringList fastMessages;
        // Declared after fastMessages and so destroyed before it, which keeps the handler from
        // writing to a dead list.
        MessageCapture messageCapture(&fastMessages);
        int current = 0;
        int position = 0;
        const int operations = wide ? 400 : 5 + lpick(60);
        for (int op = 0; op < operations; ++op) {
            const int kind = lpick(100);
            if (wide && op < maxMarkers) {
                // Register the whole pool first.
                const int options = lpick(2) ? 3 : 0;
                fast.addMarker(op, 0, pool.at(op), options, nullptr);
                ref.addMarker(op, 0, pool.at(op), options, nullptr);
            } else if (kind < 25) {
                // Ids come from just eight values, so different sequences often share one and
                // markers are often replaced under another id.
                const int id = lpick(3) == 0 ? -1 : lpick(8);
                const int group = lpick(4) - 1;
                const int options
                    = mixLengths ? 3 * lpick(2) : optionChoices[lpick(int(std::size(optionChoices)))];
                // Small integers used as opaque pointer values; this test only prints and compares
                // them.
                const void *data = reinterpret_cast<const void *>(quintptr(dataValues[lpick(3)]));
                const QString sequence = lpick(30) == 0 ? QString() : pool.at(lpick(int(pool.size())));
                fast.addMarker(id, group, sequence, options, data);
                ref.addMarker(id, group, sequence, options, data);
            } else if (kind < 31) {
                const QString sequence = pool.at(lpick(int(pool.size())));
                const bool a = fast.removeMarker(sequence);
                const bool b = ref.removeMarker(sequence);
                QCOMPARE(a, b);
            } else if (kind < 37) {
                const int id = lpick(9) - 1;
                // -1 is among the ids tried, to confirm that it never names a marker.
                QCOMPARE(fast.removeMarkerById(id), ref.removeMarkerById(id));
            } else if (kind < 40) {
                const int group = lpick(4) - 1;
                QCOMPARE(fast.removeGroup(group), ref.removeGroup(group));
            } else {
                // Mostly resume where the last scan stopped; sometimes jump or
                // switch texts.
                const int r = lpick(10);
                if (r == 0) {
                    current = lpick(int(texts.size()));
                    // Ranges up to one past the text's size, so scans starting at the end and
                    // beyond it are covered.
                    position = lpick(int(texts.at(current).size()) + 2);
                } else if (r == 1) {
                    position = lpick(int(texts.at(current).size()) + 1);
                } else if (position >= texts.at(current).size()) {
                    current = lpick(int(texts.size()));
                    // Moving to another text without resetting either side lets partial matches
                    // from the old text complete in the new one.
                    position = 0;
                }
                const QString &text = texts.at(current);
                // Each side gets its own copy, so the positions they hand back can be compared.
                int p1 = position, p2 = position;
                const bool a = fast.scan(text, p1);
                const bool b = ref.scan(text, p2);
                ++scans;
                hits += a ? 1 : 0;
                if (a != b || p1 != p2 || describe(fast.found()) != describe(ref.found)) {
                    // Warnings are not captured by the handler above, so this line reaches the
                    // test output. The QCOMPAREs then fail on whichever value differs.
                    qWarning() << "case seed" << caseSeed << "operation" << op << "text" << current << text
                               << "from" << position;
                    QCOMPARE(a, b);
                    QCOMPARE(p1, p2);
                    QCOMPARE(describe(fast.found()), describe(ref.found));
                }
                position = p1;
            }
        }
        // Compares messages after all operations, so a missing, extra or reordered line fails even
        // when the return values agreed.
        QCOMPARE(fastMessages, ref.messages);
    }
    QVERIFY(hits > scans / 10); // the random inputs do exercise matches
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(Tst_vxdetector)
#include "tst_vxdetector.moc"
