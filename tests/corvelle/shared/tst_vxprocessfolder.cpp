/*
 * Tests how vxProcessFolder::removeLeftovers clears a cache after a killed process. The helpers
 * set the scene: the id of a process that ran and ended, a cache folder carrying that id, and a
 * note in it listing paths elsewhere. Each test then calls removeLeftovers on the cache and
 * compares the disk with what should be left. The second test makes that call while a thread keeps
 * swapping the noted folder for a link.
 */
#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "vxprocessfolder.h"

namespace {

// Makes missing parent folders first. A failed check returns only from this helper: the test is
// marked as failed, but its caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The id of a process that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    if (!process.waitForStarted())
        return -1;
    // Read before waiting for the end, because QProcess reports 0 once the process is no longer
    // running.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// The folder a killed process left in cache, with a note naming paths.
bool leaveFolder(const QString &cache, const QStringList &noted)
{
    const qint64 pid = endedProcess();
    if (pid <= 0)
        return false;
    // The id is part of the name: process 4711 gives corvelle-4711-Ab12Cd.
    const QString folder = cache + QStringLiteral("/corvelle-%1-Ab12Cd").arg(pid);
    if (!QDir().mkpath(folder))
        return false;
    QFile note(folder + QStringLiteral("/note-Xy34Zw"));
    const QByteArray bytes = noted.join(QLatin1Char('\n')).toUtf8();
    // The QFile closes on return, which flushes the note to disk before the caller starts a
    // cleanup.
    return note.open(QIODevice::WriteOnly) && note.write(bytes) == bytes.size();
}

// Sorted by name, so the result can be compared directly with an ordered list; hidden files count,
// subfolders do not.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_vxProcessFolder : public QObject
{
    Q_OBJECT

private slots:
    void notedPaths_data();
    void notedPaths();
    void notedFolderSwappedForALink();
};

void tst_vxProcessFolder::notedPaths_data()
{
    QTest::addColumn<QString>("name"); // of the noted entry
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("removed");
    QTest::newRow("build file of an import") << QStringLiteral("p.import-Ab12Cd.cvl") << false << true;
    QTest::newRow("its journal") << QStringLiteral("p.import-Ab12Cd.cvl-journal") << false << true;
    QTest::newRow("folder of a settings copy") << QStringLiteral("corvelle-settings-Ab12Cd") << true << true;
    QTest::newRow("a folder of the user's") << QStringLiteral("projects") << true << false;
    QTest::newRow("a file of the user's") << QStringLiteral("p.cvl") << false << false;
    // A middle part between two dots is not enough to make a name the program's own.
    QTest::newRow("a backup of the user's") << QStringLiteral("sales.backup.cvl") << false << false;
}

// A killed process's notes name what it was building elsewhere; the next
// start removes only entries that the program makes, by their names, and
// leaves whatever else a note names.
void tst_vxProcessFolder::notedPaths()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, removed);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString noted = base.filePath(QStringLiteral("elsewhere/") + name);
    if (folder) {
        writeFile(noted + QStringLiteral("/a"), "a");
        writeFile(noted + QStringLiteral("/sub/b"), "b");
    } else {
        writeFile(noted, "noted");
    }
    const QString cache = base.filePath(QStringLiteral("cache"));
    QVERIFY(leaveFolder(cache, { noted }));

    // The count is 1 in the rows that keep the noted entry too, so it stands for the folder in the
    // cache, not for noted paths.
    QCOMPARE(vxProcessFolder::removeLeftovers(cache), 1);
    QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QFileInfo::exists(noted), !removed);
    // Both levels are checked, so a folder that was only partly emptied fails as well.
    if (folder && !removed) {
        QCOMPARE(filesIn(noted), QStringList { QStringLiteral("a") });
        QCOMPARE(filesIn(noted + QStringLiteral("/sub")), QStringList { QStringLiteral("b") });
    }
}

// While a start removes a noted folder, another process swaps it, again and
// again, for a link to a folder of someone's: what that folder holds stays,
// in every start.
void tst_vxProcessFolder::notedFolderSwappedForALink()
{
    for (int start = 0; start < 40; ++start) {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString noted = base.filePath(QStringLiteral("corvelle-settings-Ab12Cd"));
        const QString link = base.filePath(QStringLiteral("link"));
        const QString victim = base.filePath(QStringLiteral("victim"));
        for (int i = 0; i < 100; ++i)
            writeFile(noted + QStringLiteral("/c%1").arg(i), "copy");
        QStringList kept;
        for (int i = 0; i < 20; ++i) {
            // Padded to two digits (3 gives v03), so the order of creation is also the name order
            // that filesIn returns.
            kept << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
            writeFile(victim + QLatin1Char('/') + kept.last(), "victim's");
        }
        QVERIFY(QFile::link(victim, link));
        const QString cache = base.filePath(QStringLiteral("cache"));
        QVERIFY(leaveFolder(cache, { noted }));

        const QByteArray from = QFile::encodeName(noted);
        const QByteArray to = QFile::encodeName(link);
        std::atomic<bool> stop { false };
        std::atomic<int> swaps { 0 };
        std::thread swapper([&] {
            // RENAME_EXCHANGE swaps both names in one step. The result is ignored, since the call
            // fails once the cleanup has removed either name; swaps therefore counts tries.
            while (!stop) {
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
                ++swaps;
            }
        });
        // The start comes while the swapping is under way.
        while (swaps < 100)
            std::this_thread::yield();
        vxProcessFolder::removeLeftovers(cache);
        // The thread must be joined before a check can return from the test: destroying a joinable
        // std::thread ends the program.
        stop = true;
        swapper.join();

        QVERIFY2(filesIn(victim) == kept,
            qPrintable(QStringLiteral("start %1: %2 of the %3 files stayed")
                           .arg(QString::number(start), QString::number(filesIn(victim).size()),
                               QString::number(kept.size()))));
    }
}

QTEST_GUILESS_MAIN(tst_vxProcessFolder)
#include "tst_vxprocessfolder.moc"
