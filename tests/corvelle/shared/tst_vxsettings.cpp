#include <cstdio>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "cvplantedlink.h"
#include "cvsmalldisk.h"
#include "vxsettingkey.h"
#include "vxsettings.h"

namespace {

const vxSettingKey<int> threadsKey{"/pref", "/app/threads/", 10};
const vxSettingKey<bool> checkVersionKey{"/pref", "/app/checkVersion/", true};
const vxSettingKey<QString> portKey{"/pref", "/email/port/", QStringLiteral("25")};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A child of concurrentStartsOnDamagedFile: waits for the go file, then
// starts on the settings as a program does and saves a key of its own.
int settingsChild(const QString &goFile, const QString &name)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(goFile)) {
        if (waited.elapsed() > 30000)
            return 3;
        QThread::usleep(100);
    }
    vxSettings settings;
    settings.setValue(QStringLiteral("/children/") + name, name);
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : 1;
}

// A child's private settings copy goes into a folder of the process's own,
// as in the program.
bool placePrivateCopy()
{
    const QString place = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/process");
    if (!QDir().mkdir(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    vxSettings::setPrivateCopyPlace([place] { return place; });
    return true;
}

// A child of lockThatCannotBeTaken: a change is made through one settings
// object (the lock's folder planted while it holds the change, when asked),
// another through a later object; the process reads both back, and ends.
int lockChild(bool plantWhileHeld)
{
    if (!placePrivateCopy())
        return 3;
    {
        vxSettings first;
        first.setValue(QStringLiteral("/children/first"), QStringLiteral("first"));
        if (plantWhileHeld && !QDir().mkdir(first.fileName() + QStringLiteral(".lock")))
            return 2;
    }
    vxSettings later;
    later.setValue(QStringLiteral("/children/later"), QStringLiteral("later"));
    later.sync();
    const bool kept = later.value(QStringLiteral("/children/first")).toString() == QLatin1String("first")
        && later.value(QStringLiteral("/children/later")).toString() == QLatin1String("later");
    return kept ? 0 : 1;
}

bool waitForFile(const QString &file)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(file)) {
        if (waited.elapsed() > 30000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A child of liveHolderIsWaitedFor: holds a change in a settings object, says
// so, and saves it once told to.
int holdChild(const QString &readyFile, const QString &goFile)
{
    if (!placePrivateCopy())
        return 2;
    vxSettings settings;
    settings.setValue(QStringLiteral("/children/b"), QStringLiteral("b"));
    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    if (!waitForFile(goFile))
        return 3;
    settings.sync();
    // Saving stopped, since the lock could not be taken at once; what the
    // process goes on with has the change.
    return vxSettings().value(QStringLiteral("/children/b")).toString() == QLatin1String("b") ? 0 : 1;
}

// A child of unwritableFolder: the settings' folder is config, which cannot
// be made. A change is not saved, and the process keeps it.
int unwritableChild(const QString &config)
{
    if (!placePrivateCopy())
        return 2;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    if (threadsKey.value() != 10 || threadsKey.setValue(4) || !vxSettings::isSavingStopped())
        return 1;
    vxSettings settings;
    settings.setValue(QStringLiteral("/pref/app/retry/"), 2);
    settings.sync();
    return threadsKey.value() == 4 && settings.status() == QSettings::AccessError ? 0 : 1;
}

// A child of saveOnFullDisk: the settings' folder is config, on a disk that
// has no room for a new file. A change fails to be saved; the process goes
// on with it, and with what it changes later, each object reading what the
// ones before held. Prints the private copy's folder.
int fullDiskChild(const QString &config, const QString &place)
{
    vxSettings::setPrivateCopyPlace([place] { return place; });
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    if (threadsKey.value() != 7 || portKey.value() != QLatin1String("2525"))
        return 2;
    if (threadsKey.setValue(3) || !vxSettings::isSavingStopped())
        return 3;
    if (threadsKey.value() != 3 || checkVersionKey.setValue(false))
        return 4;
    const QString kept249 = vxSettings().value(QStringLiteral("colors/saved/entry249")).toString();
    const bool kept = threadsKey.value() == 3 && !checkVersionKey.value()
        && portKey.value() == QLatin1String("2525") && kept249 == QLatin1String("249,207,165 a colour kept");
    std::printf("%s\n", qPrintable(vxSettings::privateCopyFolder()));
    return kept ? 0 : 1;
}

mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

class tst_vxSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void initTestCase();
    void storeIsTheUsersIniFile();
    void typedKeysReadDefaultsAndWrittenValues();
    void unconvertibleTextsReadAsDefault_data();
    void unconvertibleTextsReadAsDefault();
    void handEditedListReadsAsText();
    void corruptFileGivesDefaults();
    void damageCheckStaysOutOfTheTemporaryFolder();
    void concurrentStartsOnDamagedFile();
    void unwritableFolder();
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void linkInTheFilesPlace_data();
    void linkInTheFilesPlace();
    void filesQtReadsBeside_data();
    void filesQtReadsBeside();
    void lockThatCannotBeTaken_data();
    void lockThatCannotBeTaken();
    void liveHolderIsWaitedFor();
    void fileModes_data();
    void fileModes();

private:
    // Runs a settings child (key "a") with the configuration folder of the
    // test and more environment, until it ends; fails the test when it waits
    // for good or does not end well. said: its standard error.
    void runSettingsChild(const QList<QPair<QString, QString>> &more, const QString &goFile, QString &said);
    std::unique_ptr<QTemporaryDir> _config;
    QString _file;
};

void tst_vxSettings::initTestCase()
{
    // A new file would be readable by all.
    ::umask(022);
    // Before any setPath: the store is the INI file under XDG_CONFIG_HOME.
    const QString file
        = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Bexmoor/Corvelle/6.ini");
    // Damaged before the program starts: the very first settings object
    // already reads defaults and can write.
    writeFile(file, "[pref\n\xff\xfe=[[\n\x01");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings file .* is damaged")));
    vxSettings settings;
    QCOMPARE(settings.fileName(), file);
    QCOMPARE(threadsKey.value(settings), 10);
    threadsKey.setValue(settings, 6);
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
    QVERIFY(readFile(file).contains("threads=6"));
    QVERIFY(QFile::exists(file + QStringLiteral(".damaged")));
}

void tst_vxSettings::init()
{
    _config = std::make_unique<QTemporaryDir>();
    QVERIFY(_config->isValid());
    // QSettings takes its folder from XDG_CONFIG_HOME once per process.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _config->path());
    _file = _config->path() + QStringLiteral("/Bexmoor/Corvelle/6.ini");
}

void tst_vxSettings::storeIsTheUsersIniFile()
{
    {
        vxSettings settings;
        QCOMPARE(settings.scope(), QSettings::UserScope);
        QCOMPARE(settings.fileName(), _file);
        settings.beginGroup(QStringLiteral("/geometry"));
        settings.setValue(QStringLiteral("/ws/keywords/splitter/"), QStringLiteral("[198,648]"));
    }
    QVERIFY(threadsKey.setValue(25));
    const QByteArray ini = readFile(_file);
    QVERIFY2(ini.contains("[pref]\napp\\threads=25\n"), ini.constData());
    QVERIFY2(ini.contains("[geometry]\nws\\keywords\\splitter=\"[198,648]\"\n"), ini.constData());
    // Qt's own INI reader reads it.
    const QSettings qt(_file, QSettings::IniFormat);
    QCOMPARE(qt.value(QStringLiteral("pref/app/threads")).toInt(), 25);
    QCOMPARE(qt.value(QStringLiteral("geometry/ws/keywords/splitter")).toString(), QStringLiteral("[198,648]"));
}

void tst_vxSettings::typedKeysReadDefaultsAndWrittenValues()
{
    QCOMPARE(threadsKey.value(), 10);
    QCOMPARE(checkVersionKey.value(), true);
    QCOMPARE(portKey.value(), QStringLiteral("25"));

    QVERIFY(threadsKey.setValue(3));
    QVERIFY(checkVersionKey.setValue(false));
    QVERIFY(portKey.setValue(QStringLiteral("")));
    QCOMPARE(threadsKey.value(), 3);
    QCOMPARE(checkVersionKey.value(), false);
    QCOMPARE(portKey.value(), QString()); // a stored empty text is not the default

    // Keys written through a group read back through the typed key, and back.
    {
        vxSettings settings;
        settings.beginGroup(QStringLiteral("/pref"));
        settings.setValue(QStringLiteral("/app/threads/"), 7);
    }
    vxSettings settings;
    QCOMPARE(threadsKey.value(settings), 7);
    threadsKey.setValue(settings, 8);
    settings.beginGroup(QStringLiteral("/pref"));
    QCOMPARE(settings.value(QStringLiteral("/app/threads/")).toInt(), 8);
}

void tst_vxSettings::unconvertibleTextsReadAsDefault_data()
{
    QTest::addColumn<QByteArray>("threads");
    QTest::addColumn<QByteArray>("checkVersion");
    QTest::addColumn<int>("expectedThreads");
    QTest::addColumn<bool>("expectedCheckVersion");

    QTest::newRow("words") << QByteArray("many") << QByteArray("maybe") << 10 << true;
    QTest::newRow("blank") << QByteArray("") << QByteArray("") << 10 << true;
    QTest::newRow("overflow") << QByteArray("99999999999") << QByteArray("2") << 10 << true;
    QTest::newRow("valid, padded") << QByteArray(" 12 ") << QByteArray("false") << 12 << false;
    QTest::newRow("numeric bool") << QByteArray("-1") << QByteArray("0") << -1 << false;
}

void tst_vxSettings::unconvertibleTextsReadAsDefault()
{
    QFETCH(QByteArray, threads);
    QFETCH(QByteArray, checkVersion);
    writeFile(_file, "[pref]\napp\\threads=\"" + threads + "\"\napp\\checkVersion=" + checkVersion + "\n");
    QTEST(threadsKey.value(), "expectedThreads");
    QTEST(checkVersionKey.value(), "expectedCheckVersion");
}

void tst_vxSettings::handEditedListReadsAsText()
{
    writeFile(_file, "[pref]\nemail\\port=25,26\n");
    QCOMPARE(portKey.value(), QStringLiteral("25,26"));
}

void tst_vxSettings::corruptFileGivesDefaults()
{
    QByteArray junk = "[pref\n\x01\x02=\xff\xfe\n[";
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) % 256));
    writeFile(_file, junk);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings file .* is damaged")));
    vxSettings settings;
    QCOMPARE(threadsKey.value(settings), 10);
    QCOMPARE(checkVersionKey.value(settings), true);
    QCOMPARE(portKey.value(settings), QStringLiteral("25"));

    // The damaged file is kept aside, and settings can be saved again.
    QCOMPARE(readFile(_file + QStringLiteral(".damaged")), junk);
    QVERIFY(threadsKey.setValue(5));
    QCOMPARE(threadsKey.value(), 5);
    QVERIFY(readFile(_file).contains("threads=5"));
}

// Telling a damaged file parses a copy of it, which holds what the file
// holds, the mail password among it: never in the shared temporary folder.
void tst_vxSettings::damageCheckStaysOutOfTheTemporaryFolder()
{
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(temporary.path()).constData(), IN_CREATE) >= 0);

    writeFile(_file, "[mail]\npassword=s3cret\n[pref\n\xff\xfe=[[\n\x01");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings file .* is damaged")));
    {
        vxSettings settings;
        QCOMPARE(threadsKey.value(settings), 10);
    }
    qputenv("TMPDIR", oldTemporary);
    char events[4096];
    const ssize_t created = ::read(watch, events, sizeof events);
    ::close(watch);
    QVERIFY2(created <= 0, "a copy of the settings was made in the temporary folder");
    QVERIFY(QFile::exists(_file + QStringLiteral(".damaged")));
    QCOMPARE(QDir(QFileInfo(_file).path()).entryList({ QStringLiteral("*.check-*") }, QDir::Files | QDir::Hidden), QStringList());
}

// Programs starting at once on one damaged file: it is set aside once, an
// older damaged copy stays, no sound file is moved aside, and every program
// can save.
void tst_vxSettings::concurrentStartsOnDamagedFile()
{
    const QByteArray damage = "[pref\n\x01\x02=\xff\xfe\n[";
    const QByteArray older = "[older\n\x01";
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString file = config.filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
        writeFile(file, damage);
        writeFile(file + QStringLiteral(".damaged"), older);
        const QString goFile = config.filePath(QStringLiteral("go"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        std::vector<std::unique_ptr<QProcess>> children;
        for (const QString &name : names) {
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(env);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("-settings-child"), goFile, name});
            QVERIFY(child->waitForStarted());
            children.push_back(std::move(child));
        }
        writeFile(goFile, "go");
        for (auto &child : children) {
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
        }

        QSettings saved(file, QSettings::IniFormat);
        QCOMPARE(saved.status(), QSettings::NoError);
        for (const QString &name : names)
            QCOMPARE(saved.value(QStringLiteral("children/") + name).toString(), name);
        QByteArrayList aside;
        for (const QString &entry : QDir(QFileInfo(file).path()).entryList({QStringLiteral("6.ini.damaged*")}))
            aside << readFile(QFileInfo(file).path() + QLatin1Char('/') + entry);
        QCOMPARE(aside.size(), 2);
        QVERIFY(aside.contains(damage));
        QVERIFY(aside.contains(older));
    }
}

// The settings' folder cannot be made (a file stands in the way): a save
// fails, which stops saving for the process, said once with the system's
// reason; the process goes on with what it changed.
void tst_vxSettings::unwritableFolder()
{
    const QString blocker = _config->filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _config->path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("-unwritable-child"), blocker + QStringLiteral("/config") });
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(finished, "the program waited for good");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString why = QStringLiteral("The settings file %1/config/Bexmoor/Corvelle/6.ini could not be saved "
                                       "(Not a directory); it was left as it was.")
                            .arg(blocker);
    QCOMPARE(said.count(why), 1);
    QCOMPARE(readFile(blocker), QByteArray("x"));
}

void tst_vxSettings::saveOnFullDisk_data()
{
    QTest::addColumn<bool>("copyFits"); // the private copy's place has room for it
    QTest::newRow("copy in a folder with room") << true;
    QTest::newRow("no room for a copy either") << false;
}

// The settings' disk has no room for a new file: the save leaves the file as
// it was, says why once, and the process goes on from what it held, the
// change that failed included: on a private copy that starts from it, or,
// where no copy can be written either, in memory.
void tst_vxSettings::saveOnFullDisk()
{
    QFETCH(bool, copyFits);
    cvSmallDisk disk;
    if (!disk.isValid()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL(qPrintable(disk.why()));
        QSKIP(qPrintable(disk.why()));
    }
    const QString config = disk.filePath(QStringLiteral("config"));
    const QString ini = config + QStringLiteral("/Bexmoor/Corvelle/6.ini");
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("pref/app/threads"), 7);
        settings.setValue(QStringLiteral("pref/email/port"), QStringLiteral("2525"));
        for (int i = 2; i < 250; ++i)
            settings.setValue(QStringLiteral("colors/saved/entry%1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("%1,%2,%3 a colour kept").arg(QString::number(i), QString::number(i * 7 % 256), QString::number(i * 13 % 256)));
    }
    const QByteArray before = readFile(ini);
    QVERIFY(before.size() > 10000);
    const QString place = copyFits ? _config->filePath(QStringLiteral("process"))
                                   : disk.filePath(QStringLiteral("process"));
    QVERIFY(QDir().mkdir(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(disk.leaveFree(0));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("-full-child"), config, place });
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(finished, "the program waited for good");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString why = QStringLiteral("The settings file %1 could not be saved (No space left on device); it was "
                                       "left as it was.")
                            .arg(ini);
    QCOMPARE(said.count(why), 1);
    QCOMPARE(readFile(ini), before);
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });
    const QString copy = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    if (copyFits)
        QVERIFY2(copy.startsWith(place + QStringLiteral("/settings-")), qPrintable(copy));
    else
        QCOMPARE(copy, QString());
}

void tst_vxSettings::linkInTheFilesPlace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    for (const QString &file : { QStringLiteral("6.ini"), QStringLiteral("6.ini.lock") }) {
        for (int kind = 0; kind < cvPlantedLink::kinds; ++kind)
            QTest::newRow(qPrintable(file + QStringLiteral(", ") + cvPlantedLink::kindName(kind)))
                << file << kind;
    }
}

// A link in the place of the settings file or of its lock: a program that
// starts and saves its settings never writes through it, never makes its
// target, never opens a FIFO it names, and never waits on one (Qt would wait
// for good on such a lock). The settings that a link to a file showed are
// kept in a regular file of their own; each replacement is said.
void tst_vxSettings::linkInTheFilesPlace()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const QString folder = _config->filePath(QStringLiteral("Bexmoor/Corvelle"));
    const cvPlantedLink link(folder + QLatin1Char('/') + file, kind,
        _config->filePath(QStringLiteral("elsewhere")), "[pref]\napp\\threads=7\n");
    QVERIFY(link.isValid());
    const QString goFile = _config->filePath(QStringLiteral("go"));
    writeFile(goFile, "go");

    QString said;
    runSettingsChild({}, goFile, said);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(link.untouched().isEmpty(), qPrintable(link.untouched()));
    QVERIFY2(said.contains(link.name() + QStringLiteral(" was a symbolic link")), qPrintable(said));
    const QString ini = folder + QStringLiteral("/6.ini");
    QCOMPARE(cvPlantedLink::entryKind(ini), QStringLiteral("file"));
    // The lock goes with its process.
    QCOMPARE(cvPlantedLink::entryKind(ini + QStringLiteral(".lock")), QStringLiteral("missing"));
    QSettings saved(ini, QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("children/a")).toString(), QStringLiteral("a"));
    if (file == QLatin1String("6.ini") && kind == cvPlantedLink::ToFile)
        QCOMPARE(saved.value(QStringLiteral("pref/app/threads")).toInt(), 7);
}

void tst_vxSettings::filesQtReadsBeside_data()
{
    QTest::addColumn<QString>("file"); // in the configuration folder
    QTest::addColumn<QString>("planted"); // fifo, link to fifo, large
    QTest::addColumn<QString>("left"); // what stands there afterwards
    QTest::addColumn<QString>("said");
    const QString user = QStringLiteral("Bexmoor/Corvelle/6.ini");
    const QString maker = QStringLiteral("Bexmoor.ini");
    const QString notRead = QStringLiteral("no system settings are read");
    QTest::newRow("settings file too large") << user << "large"
                                             << "file"
                                             << "is damaged; it was moved to";
    QTest::newRow("maker's file a FIFO") << maker << "fifo"
                                         << "missing"
                                         << "Bexmoor.ini was a FIFO";
    QTest::newRow("maker's file a link to a FIFO") << maker << "link to fifo"
                                                   << "missing"
                                                   << "was a symbolic link";
    QTest::newRow("maker's file too large") << maker << "large"
                                            << "missing"
                                            << "is damaged; it was moved to";
    QTest::newRow("system settings file a FIFO") << "sys/" + user << "fifo"
                                                 << "fifo" << notRead;
    QTest::newRow("system maker's file a FIFO") << "sys/" + maker << "fifo"
                                                << "fifo" << notRead;
    QTest::newRow("system maker's file a link to a FIFO") << "sys/" + maker << "link to fifo"
                                                          << "link" << notRead;
    QTest::newRow("system settings file too large") << "sys/" + user << "large"
                                                    << "file" << notRead;
}

// Qt reads the maker's file and the files of the system folders beside the
// program's settings file, each whole: a FIFO there would hold every start
// for good, a huge file fill the memory. A start goes on and saves; what is
// the user's is removed or set aside (said), a system file is left alone and
// no system file read.
void tst_vxSettings::filesQtReadsBeside()
{
    QFETCH(QString, file);
    QFETCH(QString, planted);
    QFETCH(QString, left);
    QFETCH(QString, said);
    const QString path = _config->filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QString fifo
        = planted == QLatin1String("link to fifo") ? _config->filePath(QStringLiteral("fifo")) : path;
    if (planted != QLatin1String("large"))
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    if (fifo != path)
        QVERIFY(QFile::link(fifo, path));
    if (planted == QLatin1String("large")) {
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(32 * 1024 * 1024));
    }
    const QString goFile = _config->filePath(QStringLiteral("go"));
    writeFile(goFile, "go");

    QString saidText;
    runSettingsChild({ { QStringLiteral("XDG_CONFIG_DIRS"), _config->filePath(QStringLiteral("sys")) } },
        goFile, saidText);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(saidText.contains(said), qPrintable(saidText));
    QCOMPARE(cvPlantedLink::entryKind(path), left);
    if (planted == QLatin1String("large") && !file.startsWith(QLatin1String("sys/")))
        QCOMPARE(QFileInfo(path + QStringLiteral(".damaged")).size(), 32 * 1024 * 1024);
    if (fifo != path)
        QCOMPARE(cvPlantedLink::entryKind(fifo), QStringLiteral("fifo"));
    QCOMPARE(
        QDir(QFileInfo(_file).path()).entryList({ QStringLiteral("*.check-*") }, QDir::Files | QDir::Hidden),
        QStringList());
    QSettings saved(_file, QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("children/a")).toString(), QStringLiteral("a"));
}

void tst_vxSettings::runSettingsChild(
    const QList<QPair<QString, QString>> &more, const QString &goFile, QString &said)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _config->path());
    for (const auto &[name, value] : more)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("-settings-child"), goFile, QStringLiteral("a") });
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(30000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    said = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(finished, "the program waited for good");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void tst_vxSettings::lockThatCannotBeTaken_data()
{
    QTest::addColumn<bool>("folder"); // else held by a live program
    QTest::addColumn<bool>("whileHeld"); // planted while a change waits to be saved
    QTest::addColumn<bool>("asideTaken"); // every numbered name beside the lock is taken
    QTest::newRow("folder before the start") << true << false << false;
    QTest::newRow("folder while a change waits") << true << true << false;
    QTest::newRow("folder while a change waits, names beside taken") << true << true << true;
    QTest::newRow("holder that never lets go") << false << false << false;
}

// The settings lock cannot be taken: a folder stands in its place (before the
// program starts, or only once a settings object holds a change that Qt
// would save at its end), or a live program holds it for good. The program
// waits a few seconds, not for good, says so once, keeps what it changed
// for the rest of its run, and ends; nothing is lost at the lock's place.
void tst_vxSettings::lockThatCannotBeTaken()
{
    QFETCH(bool, folder);
    QFETCH(bool, whileHeld);
    QFETCH(bool, asideTaken);
    const QString ini = _config->filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
    const QString lock = ini + QStringLiteral(".lock");
    writeFile(ini, "[pref]\napp\\threads=7\n");
    QStringList taken;
    for (int n = 0; asideTaken && n < 100; ++n) {
        taken << lock + QStringLiteral(".aside") + (n ? QStringLiteral(".%1").arg(n) : QString());
        writeFile(taken.last() + QStringLiteral("/inside"), QByteArray::number(n));
    }
    std::unique_ptr<QLockFile> holder;
    if (!whileHeld && folder) {
        QVERIFY(QDir().mkdir(lock));
        writeFile(lock + QStringLiteral("/inside"), "kept");
    } else if (!folder) {
        holder = std::make_unique<QLockFile>(lock);
        QVERIFY(holder->tryLock(0));
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _config->path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("-lock-child"), whileHeld ? QStringLiteral("while") : QStringLiteral("before") });
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(finished, "the program waited for good");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QString why = QStringLiteral("The settings file %1 cannot be saved: its lock %2 could not be taken")
                            .arg(ini, lock);
    QCOMPARE(said.count(why), 1);
    QSettings saved(ini, QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("pref/app/threads")).toInt(), 7);
    // Only the change Qt already held when the lock went bad reached the
    // file: the folder was moved aside, whole, for it.
    QCOMPARE(saved.value(QStringLiteral("children/first")).toString(),
        whileHeld ? QStringLiteral("first") : QString());
    QVERIFY(!saved.contains(QStringLiteral("children/later")));
    if (whileHeld)
        QVERIFY(QFileInfo(lock + QStringLiteral(".aside")).isDir());
    else if (folder)
        QCOMPARE(readFile(lock + QStringLiteral("/inside")), QByteArray("kept"));
    for (int n = 0; n < taken.size(); ++n)
        QCOMPARE(readFile(taken[n] + QStringLiteral("/inside")), QByteArray::number(n));
    if (asideTaken) {
        const QStringList beside
            = QDir(QFileInfo(ini).path()).entryList({ QStringLiteral("6.ini.lock.aside*") }, QDir::Dirs);
        QCOMPARE(beside.size(), taken.size() + 1);
    }
}

// Another program takes the lock to save while a settings object here holds
// a change: its live lock is never moved aside (that program would then put
// its older copy over this save), the change waits for the lock and reaches
// the file after that program's save.
void tst_vxSettings::liveHolderIsWaitedFor()
{
    const QString ini = _config->filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
    const QString lock = ini + QStringLiteral(".lock");
    writeFile(ini, "[pref]\napp\\threads=7\n");
    const QString ready = _config->filePath(QStringLiteral("ready"));
    const QString go = _config->filePath(QStringLiteral("go"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _config->path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("-hold-child"), ready, go });
    QVERIFY(child.waitForStarted());
    QVERIFY(waitForFile(ready));

    // This process saves as another program does: under the lock, its copy
    // renamed into the file's place.
    QLockFile holder(lock);
    QVERIFY(holder.tryLock(0));
    const QByteArray older = readFile(ini);
    writeFile(go, "go");
    // Longer than the few seconds the child tries the lock for.
    child.waitForFinished(8000);
    writeFile(ini + QStringLiteral(".new"), older);
    QCOMPARE(std::rename(QFile::encodeName(ini + QStringLiteral(".new")).constData(),
                 QFile::encodeName(ini).constData()),
        0);
    holder.unlock();

    const bool finished = child.state() == QProcess::NotRunning || child.waitForFinished(30000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(finished, "the program waited for good");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QSettings saved(ini, QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("pref/app/threads")).toInt(), 7);
    QCOMPARE(saved.value(QStringLiteral("children/b")).toString(), QStringLiteral("b"));
    QVERIFY2(!said.contains(QStringLiteral(" was moved to ")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(lock + QStringLiteral(".aside")));
}

void tst_vxSettings::fileModes_data()
{
    QTest::addColumn<QString>("before"); // "missing", "file" or "link" (to a file of that mode)
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");
    QTest::newRow("new file") << QStringLiteral("missing") << 0 << 0600;
    QTest::newRow("link to a private file") << QStringLiteral("link") << 0600 << 0600;
    QTest::newRow("link to a file open to all") << QStringLiteral("link") << 0666 << 0600;
    QTest::newRow("file open to all") << QStringLiteral("file") << 0644 << 0600;
    QTest::newRow("file open to the group") << QStringLiteral("file") << 0664 << 0600;
    QTest::newRow("file the user opened to the group") << QStringLiteral("file") << 0640 << 0600;
    QTest::newRow("private file") << QStringLiteral("file") << 0600 << 0600;
}

// The settings can hold the mail password: the file a save leaves is the
// owner's alone, whatever the file before it or a link's target allowed.
void tst_vxSettings::fileModes()
{
    QFETCH(QString, before);
    QFETCH(int, mode);
    QFETCH(int, expected);
    const QString ini = _config->filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
    const QString target = _config->filePath(QStringLiteral("elsewhere.ini"));
    if (before == QLatin1String("file")) {
        writeFile(ini, "[pref]\napp\\threads=7\n");
        QCOMPARE(::chmod(QFile::encodeName(ini).constData(), mode_t(mode)), 0);
    } else if (before == QLatin1String("link")) {
        writeFile(target, "[pref]\napp\\threads=7\n");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
        QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
        QVERIFY(QFile::link(target, ini));
    }
    {
        vxSettings settings;
        settings.setValue(QStringLiteral("/pref/app/retry/"), 2);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QVERIFY(S_ISREG(modeOf(ini)));
    QCOMPARE(QString::number(modeOf(ini) & 07777, 8), QString::number(expected, 8));
    QSettings saved(ini, QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("pref/app/retry")).toInt(), 2);
    if (before != QLatin1String("missing"))
        QCOMPARE(saved.value(QStringLiteral("pref/app/threads")).toInt(), 7);
    if (before == QLatin1String("link"))
        QCOMPARE(QString::number(modeOf(target) & 07777, 8), QString::number(mode, 8));
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "-hold-child") == 0)
        return holdChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "-full-child") == 0)
        return fullDiskChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "-unwritable-child") == 0)
        return unwritableChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "-lock-child") == 0)
        return lockChild(qstrcmp(argv[2], "while") == 0);
    if (argc == 4 && qstrcmp(argv[1], "-settings-child") == 0)
        return settingsChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    tst_vxSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vxsettings.moc"
