// The index of the reports folders' files: the file as a stream of Qt 6.0
// writes it, which older and newer programs share, read back entry for entry
// whatever order its folders come in, each found only by its whole stamp;
// entries of files outside the reports folders dropped; a damaged file read
// as empty and said so, one of an earlier build as empty without a word; a
// file changed too shortly before it was looked at not remembered.

#include <QtTest>

#include <QDataStream>
#include <QTemporaryDir>

#include "vxreportfileindex.h"

class tst_vxReportFileIndex : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheStreamWrote();
    void damaged_data();
    void damaged();
    void earlierBuild();
    void settling_data();
    void settling();
    void forgetOthers();
};

namespace {

struct Written
{
    QString path;
    vxReportFileIndex::Entry entry;
};

// Long before any test runs: remembered whenever it is inserted.
vxReportFileIndex::Entry entry(int n)
{
    vxReportFileIndex::Entry entry;
    entry.stamp.size = 1000 + n;
    entry.stamp.modified = 1700000000000000000LL + n * 1000;
    entry.stamp.changed = 1700000000000000000LL + n * 1001 + 7;
    entry.stamp.device = 2049;
    entry.stamp.inode = 5000 + n;
    entry.moduleId = n % 2 ? 2000 : 1000;
    entry.groupId = 1;
    entry.standardReportId = n;
    entry.identity = QByteArray(32, char('a' + n));
    return entry;
}

// The index file as QDataStream writes it, entries in the order given.
QByteArray streamed(const QList<Written> &entries, quint32 count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << QByteArray("Corvelle report files") << quint32(2) << count;
    for (const Written &written : entries) {
        const vxReportFileIndex::Entry &e = written.entry;
        const vxReportFileIndex::Stamp &t = e.stamp;
        out << written.path << t.size << t.modified << t.changed << t.device << t.inode << qint32(e.moduleId)
            << qint32(e.groupId) << qint32(e.standardReportId) << e.identity;
    }
    return bytes;
}

QByteArray streamed(const QList<Written> &entries)
{
    return streamed(entries, quint32(entries.size()));
}

// The first of entries that index does not hold as they are; empty when it
// holds them all.
QString firstMissing(const vxReportFileIndex &index, const QList<Written> &entries)
{
    for (const Written &written : entries) {
        const vxReportFileIndex::Entry *found = index.find(written.path, written.entry.stamp);
        if (!found || !(*found == written.entry))
            return written.path;
    }
    return QString();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

void tst_vxReportFileIndex::readsWhatTheStreamWrote()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString reports = dir.filePath(QStringLiteral("reports/"));
    const QString custom = dir.filePath(QStringLiteral("custom reports/"));
    const QStringList within { reports, custom };
    // Folders interleaved, as a writer going by a hash of whole paths leaves
    // them, a locale folder below one, and entries no look-up may reach.
    const QList<Written> kept {
        { reports + QStringLiteral("a.cr"), entry(1) },
        { custom + QStringLiteral("b.cr"), entry(2) },
        { reports + QStringLiteral("en/c.cr"), entry(3) },
        { reports + QStringLiteral(".d.cr"), entry(4) },
        { custom + QStringLiteral("ü ö.cr"), entry(5) },
        { reports + QStringLiteral("e.cr"), entry(6) },
    };
    const QList<Written> dropped {
        { dir.filePath(QStringLiteral("elsewhere/x.cr")), entry(7) },
        { reports + QStringLiteral("../escaped.cr"), entry(8) },
        { reports + QStringLiteral(".."), entry(9) },
        { reports + QStringLiteral("."), entry(10) },
        { reports + QStringLiteral("en//f.cr"), entry(11) },
        { reports, entry(12) },
        { QStringLiteral("nofolder.cr"), entry(13) },
        { dir.filePath(QStringLiteral("reports")), entry(14) },
    };
    const QList<Written> all = kept.mid(0, 2) + dropped.mid(0, 4) + kept.mid(2) + dropped.mid(4);
    const QString path = dir.filePath(QStringLiteral("reportfiles.idx"));
    QVERIFY(write(path, streamed(all)));

    QString warning;
    vxReportFileIndex index;
    index.load(path, within, &warning);
    QCOMPARE(warning, QString());
    QCOMPARE(firstMissing(index, kept), QString());
    for (const Written &written : kept) {
        // Any part of the stamp another: changed, or another file in its
        // place.
        for (qint64 vxReportFileIndex::Stamp::*part : { &vxReportFileIndex::Stamp::size,
                 &vxReportFileIndex::Stamp::modified, &vxReportFileIndex::Stamp::changed }) {
            vxReportFileIndex::Stamp other = written.entry.stamp;
            ++(other.*part);
            QVERIFY(!index.find(written.path, other));
        }
        for (quint64 vxReportFileIndex::Stamp::*part :
            { &vxReportFileIndex::Stamp::device, &vxReportFileIndex::Stamp::inode }) {
            vxReportFileIndex::Stamp other = written.entry.stamp;
            ++(other.*part);
            QVERIFY(!index.find(written.path, other));
        }
    }
    for (const Written &written : dropped)
        QVERIFY2(!index.find(written.path, written.entry.stamp), qPrintable(written.path));
    QVERIFY(index.entryOf(reports, QStringLiteral("a.cr")));
    QVERIFY(index.entryOf(reports + QStringLiteral("en/"), QStringLiteral("c.cr")));
    QVERIFY(!index.entryOf(reports, QStringLiteral("en/c.cr")));
    QCOMPARE(index.countBelow(reports), qsizetype(4));
    QCOMPARE(index.countBelow(custom), qsizetype(2));

    // Dropped entries are not written back; what is written reads the same.
    QVERIFY(index.save(path));
    vxReportFileIndex again;
    again.load(path, within, &warning);
    QCOMPARE(warning, QString());
    QCOMPARE(firstMissing(again, kept), QString());
    QCOMPARE(again.countBelow(dir.path() + u'/'), kept.size());
    QCOMPARE(QFileInfo(path).size(), streamed(kept).size());
}

void tst_vxReportFileIndex::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString file = QStringLiteral("/r/a.cr");
    const QByteArray good = streamed({ { file, entry(1) }, { QStringLiteral("/r/b.cr"), entry(2) } });
    QTest::newRow("cut in an entry") << good.left(good.size() - 5);
    QTest::newRow("cut in a length") << good.left(good.size() - 34);
    QTest::newRow("a byte more") << good + QByteArray(1, '\0');
    QTest::newRow("more entries said than held") << streamed({ { file, entry(1) } }, 2);
    QTest::newRow("more than the limit said") << streamed({}, quint32(vxReportFileIndex::maxEntries + 1));
    vxReportFileIndex::Entry shortIdentity = entry(1);
    shortIdentity.identity.chop(1);
    QTest::newRow("identity too short") << streamed({ { file, shortIdentity } });
    vxReportFileIndex::Entry negative = entry(1);
    negative.stamp.size = -2;
    QTest::newRow("negative size") << streamed({ { file, negative } });
    QTest::newRow("null path") << streamed({ { QString(), entry(1) } });
    QTest::newRow("empty path") << streamed({ { QStringLiteral(""), entry(1) } });
    QByteArray odd = streamed({ { file, entry(1) } });
    // The path's byte count, just after the count of entries.
    const int at = 4 + 21 + 4 + 4;
    odd[at + 3] = char(odd.at(at + 3) + 1);
    QTest::newRow("odd byte count of a path") << odd;
    QByteArray huge = streamed({ { file, entry(1) } });
    huge[at] = '\x7f';
    QTest::newRow("path longer than the file") << huge;
    QByteArray magic = good;
    magic[5] = 'X';
    QTest::newRow("another magic") << magic;
    QByteArray version = good;
    version[4 + 21 + 3] = 3;
    QTest::newRow("another version") << version;
    QTest::newRow("nothing") << QByteArray();
}

void tst_vxReportFileIndex::damaged()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("reportfiles.idx"));
    QVERIFY(write(path, bytes));
    QString warning;
    vxReportFileIndex index;
    index.load(path, { QStringLiteral("/r/") }, &warning);
    QCOMPARE(warning,
        QStringLiteral("The index of report files is ignored and written anew: %1: not an index of report files")
            .arg(path));
    QCOMPARE(index.countBelow(QStringLiteral("/")), qsizetype(0));
    QVERIFY(!index.find(QStringLiteral("/r/a.cr"), entry(1).stamp));
    // Written anew, and then read.
    QVERIFY(index.save(path));
    index.load(path, { QStringLiteral("/r/") }, &warning);
    QCOMPARE(index.countBelow(QStringLiteral("/")), qsizetype(0));
}

// The index as the build before wrote it, its entries keyed by size and
// modification time (in milliseconds) alone: none is trusted, nothing is
// said, and it is written anew in the present form.
void tst_vxReportFileIndex::earlierBuild()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("reportfiles.idx"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QByteArray("Corvelle report files") << quint32(1) << quint32(1);
        out << QStringLiteral("/r/a.cr") << qint64(1001) << qint64(1700000000000LL) << qint32(2000)
            << qint32(1) << qint32(1) << QByteArray(32, 'a');
    }
    QVERIFY(write(path, bytes));
    QString warning;
    vxReportFileIndex index;
    index.load(path, { QStringLiteral("/r/") }, &warning);
    QCOMPARE(warning, QString());
    QCOMPARE(index.countBelow(QStringLiteral("/")), qsizetype(0));
    QVERIFY(index.save(path));
    QCOMPARE(QFile(path).size(), streamed({}).size());
}

void tst_vxReportFileIndex::settling_data()
{
    // When the file changed, and when it was looked at, in nanoseconds.
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<qint64>("lookedAt");
    QTest::addColumn<bool>("remembered");
    const qint64 second = 1000000000;
    const qint64 changed = 1700000000LL * second + 123456789;
    QTest::newRow("a second before") << changed << changed + second << true;
    QTest::newRow("within the clock's tick") << changed << changed + 3000000 << false;
    QTest::newRow("after it was looked at") << changed << changed - second << false;
    // A file system that keeps whole seconds may give the same time to two
    // changes a second apart.
    const qint64 whole = 1700000000LL * second;
    QTest::newRow("whole seconds, one before") << whole << whole + second + 1000000 << false;
    QTest::newRow("whole seconds, three before") << whole << whole + 3 * second << true;
}

// An entry whose stamp a later change could still give the file is not
// remembered, and the file's earlier entry is forgotten with it.
void tst_vxReportFileIndex::settling()
{
    QFETCH(qint64, changed);
    QFETCH(qint64, lookedAt);
    QFETCH(bool, remembered);
    const QString path = QStringLiteral("/r/a.cr");
    vxReportFileIndex index;
    index.insert(path, entry(1), vxReportFileIndex::now());
    vxReportFileIndex::Entry changedEntry = entry(2);
    changedEntry.stamp.changed = changed;
    index.insert(path, changedEntry, lookedAt);
    QCOMPARE(index.find(path, changedEntry.stamp) != nullptr, remembered);
    QVERIFY(!index.find(path, entry(1).stamp));
    QCOMPARE(index.countBelow(QStringLiteral("/r/")), qsizetype(remembered ? 1 : 0));
}

void tst_vxReportFileIndex::forgetOthers()
{
    vxReportFileIndex index;
    const QStringList paths { QStringLiteral("/r/a.cr"), QStringLiteral("/r/b.cr"), QStringLiteral("/r/en/c.cr"),
        QStringLiteral("/rx/d.cr"), QStringLiteral("/s/e.cr") };
    for (int i = 0; i < paths.size(); ++i)
        index.insert(paths.at(i), entry(i), vxReportFileIndex::now());
    QCOMPARE(index.countBelow(QStringLiteral("/r/")), qsizetype(3));
    index.forgetOthers(QStringLiteral("/r/"), { QStringLiteral("/r/b.cr") });
    QCOMPARE(index.countBelow(QStringLiteral("/r/")), qsizetype(1));
    QVERIFY(index.find(QStringLiteral("/r/b.cr"), entry(1).stamp));
    QVERIFY(!index.entryOf(QStringLiteral("/r/"), QStringLiteral("a.cr")));
    QVERIFY(!index.entryOf(QStringLiteral("/r/en/"), QStringLiteral("c.cr")));
    // Folders beside it are not below it.
    QVERIFY(index.find(QStringLiteral("/rx/d.cr"), entry(3).stamp));
    QVERIFY(index.find(QStringLiteral("/s/e.cr"), entry(4).stamp));
}

QTEST_GUILESS_MAIN(tst_vxReportFileIndex)
#include "tst_vxreportfileindex.moc"
