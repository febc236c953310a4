// trovik reads corvelle's settings and never changes them: run as a job on a
// damaged settings file, it still reads what it can and leaves the file in
// place, byte for byte, for the main program to deal with.

#include <QtTest>

#include "cvtesthttpserver.h"
#include "eosearchengine.h"
#include "vxfolders.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

} // namespace

class Tst_troviksettings : public QObject
{
    Q_OBJECT

private slots:
    void damagedSettingsStayInPlace();
};

void Tst_troviksettings::damagedSettingsStayInPlace()
{
    cvTestHttpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.route("/wq/engine_update.php", cvTestHttpServer::Reply::html("ERROR:\r\nnot here\r\n"));

    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Bexmoor/Corvelle");
    const QString settings = folder + QStringLiteral("/6.ini");
    QVERIFY(QDir(folder).removeRecursively());
    // A sound group that trovik needs, then damage.
    const QByteArray damaged
        = "[pref]\napp\\updateHost=" + server.url(QString()).toUtf8() + "\n[broken\n\x01\xff=";
    QVERIFY(writeFile(settings, damaged));
    QCOMPARE(QSettings(settings, QSettings::IniFormat).status(), QSettings::FormatError);

    // A job whose engine is missing: trovik asks the update host from the settings.
    vxFolders folders(vxFolders::Variant::Query);
    QFile::remove(folders.engineFilePath(QStringLiteral("12.edf")));
    eoSearchEngine options;
    options._EngineID = 12;
    options._RankingKeywordID = 77;
    options._Keyword = QStringLiteral("red apples");
    options._MaxAttempts = 1;
    options._PageLimit = 1;
    options._Timeout = 10;
    options._BlockUpdate = 0;
    QFile file(folders.cacheFilePath(QStringLiteral("12.77.o")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(options.save(&file));
    file.close();

    QProcess trovik;
    trovik.start(
        QStringLiteral(CORVELLE_BIN_DIR "/trovik"), { "-options", "12.77.o", "-results", "12.77.r" });
    QVERIFY(trovik.waitForFinished(120000));
    QCOMPARE(trovik.exitStatus(), QProcess::NormalExit);

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().target, QByteArray("/wq/engine_update.php"));
    QCOMPARE(readFile(settings), damaged);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "6.ini" });
}

QTEST_GUILESS_MAIN(Tst_troviksettings)
#include "tst_troviksettings.moc"
