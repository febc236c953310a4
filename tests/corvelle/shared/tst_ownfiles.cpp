// Files corvelle writes for itself in its data, cache and config folders,
// each with a link in its place (to a file, dangling, to a FIFO): the write
// succeeds, the link's target is never written, made or opened, and the
// file is a regular file of its folder afterwards. The files of a whole auto
// run (index, logs, event log, locks) and of trovik's runs have such tables
// of their own with the real programs; the settings file with tst_vxsettings.

#include <functional>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "cvplantedlink.h"
#include "elenginefile.h"
#include "eosearchengine.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxnotify.h"
#include "vxprotect.h"
#include "vxtrovikthread.h"

namespace {

QByteArray readAll(const QString &path)
{
    QByteArray bytes;
    readBoundedFile(path, 64 * 1024 * 1024, bytes);
    return bytes;
}

// Writes the file and tells its name; checks what it holds after.
struct Writer
{
    std::function<QString()> name;
    std::function<bool()> write;
    std::function<bool()> holdsWhatWasWritten;
};

} // namespace

class tst_OwnFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkInTheFilesPlace_data();
    void linkInTheFilesPlace();
    void fileModes_data();
    void fileModes();

private:
    Writer writer(const QString &which);

    std::unique_ptr<vxFolders> _folders;
    QObject _threadParent;
    QString _mailFolder;
    QString _protected;
};

void tst_OwnFiles::initTestCase()
{
    // A new file would be readable by all.
    ::umask(022);
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    _mailFolder = newMailFolder();
    QVERIFY(!_mailFolder.isEmpty());
}

Writer tst_OwnFiles::writer(const QString &which)
{
    if (which == QLatin1String("options file")) {
        const QString name = QStringLiteral("12.77.o");
        return { [=] { return _folders->cacheFilePath(name); },
            [=] {
                eoSearchEngine job;
                job._EngineID = 12;
                job._Keyword = QStringLiteral("red apples");
                vxTrovikThread thread(&_threadParent);
                return thread.writeOptions(name, job, false);
            },
            [=] { return readAll(_folders->cacheFilePath(name)).contains("red apples"); } };
    }
    if (which == QLatin1String("mail file")) {
        return { [=] { return _mailFolder + QStringLiteral("/msg.txt"); },
            [=] {
                return !writeMailFile(_mailFolder, QStringLiteral("msg.txt"), QStringLiteral("Hello"))
                            .isEmpty();
            },
            [=] { return readAll(_mailFolder + QStringLiteral("/msg.txt")) == "Hello"; } };
    }
    if (which == QLatin1String("engine pack")) {
        const QByteArray pack = readAll(QStringLiteral(CORVELLE_BIN_DIR "/demo.epk"));
        const QString path = _folders->dataFilePath(QStringLiteral("demo.epk"));
        return { [=] { return path; }, [=] { return elEngineFile::savePack(path, pack); },
            [=] { return !pack.isEmpty() && readAll(path) == pack; } };
    }
    // The protection key, made on first use.
    return { [] { return vxProtect::keyFilePath(); },
        [this] {
            _protected = vxProtect::protect(QStringLiteral("secret"));
            return !_protected.isEmpty();
        },
        [this] { return vxProtect::unprotect(_protected) == QLatin1String("secret"); } };
}

void tst_OwnFiles::linkInTheFilesPlace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    for (const char *file : { "options file", "mail file", "engine pack", "protection key" }) {
        for (int kind = 0; kind < cvPlantedLink::kinds; ++kind)
            QTest::newRow(
                qPrintable(QLatin1String(file) + QStringLiteral(", ") + cvPlantedLink::kindName(kind)))
                << QString::fromLatin1(file) << kind;
    }
}

void tst_OwnFiles::linkInTheFilesPlace()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const Writer own = writer(file);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const cvPlantedLink link(own.name(), kind, elsewhere.path());
    QVERIFY(link.isValid());

    QVERIFY(own.write());
    QVERIFY2(link.untouched().isEmpty(), qPrintable(link.untouched()));
    QCOMPARE(cvPlantedLink::entryKind(own.name()), QStringLiteral("file"));
    QVERIFY(own.holdsWhatWasWritten());
}

void tst_OwnFiles::fileModes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("before"); // "missing", "file" or "link" (to a file of that mode)
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");
    QTest::newRow("mail file, new") << QStringLiteral("mail file") << QStringLiteral("missing") << 0 << 0600;
    QTest::newRow("mail file, link to a file open to all")
        << QStringLiteral("mail file") << QStringLiteral("link") << 0666 << 0600;
    QTest::newRow("engine pack, new")
        << QStringLiteral("engine pack") << QStringLiteral("missing") << 0 << 0644;
    QTest::newRow("engine pack, link to a private file")
        << QStringLiteral("engine pack") << QStringLiteral("link") << 0600 << 0600;
    QTest::newRow("engine pack, private file")
        << QStringLiteral("engine pack") << QStringLiteral("file") << 0600 << 0600;
}

// A written file is never more open than what it replaces, a link's target
// included, and a mail's files are their owner's alone, in a folder that is
// too.
void tst_OwnFiles::fileModes()
{
    QFETCH(QString, file);
    QFETCH(QString, before);
    QFETCH(int, mode);
    QFETCH(int, expected);
    const Writer own = writer(file);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString planted
        = before == QLatin1String("link") ? elsewhere.filePath(QStringLiteral("target")) : own.name();
    QFile::remove(own.name());
    if (before != QLatin1String("missing")) {
        QFile target(planted);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.close();
        QCOMPARE(::chmod(QFile::encodeName(planted).constData(), mode_t(mode)), 0);
        if (before == QLatin1String("link"))
            QVERIFY(QFile::link(planted, own.name()));
    }

    QVERIFY(own.write());
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(own.name()).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(expected, 8));
    QVERIFY(own.holdsWhatWasWritten());
    QCOMPARE(::stat(QFile::encodeName(_mailFolder).constData(), &info), 0);
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QStringLiteral("700"));
}

QTEST_GUILESS_MAIN(tst_OwnFiles)
#include "tst_ownfiles.moc"
