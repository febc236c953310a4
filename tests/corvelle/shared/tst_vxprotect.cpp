/*
 * Tests vxProtect, which turns clear text into a protected Base64 text and back, using a key kept
 * in a file under the configuration folder. init points XDG_CONFIG_HOME at a fresh temporary
 * folder, so a test starts without a key and the first call to protect makes one. The tests then
 * damage values, the key file or the folder and check what protect and unprotect return. A null
 * result from protect means failure, an empty one means that the input was empty.
 */
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "vxprotect.h"

class tst_vxProtect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void keyFileIsMadeOncePrivate();
    void badStoredValues_data();
    void badStoredValues();
    void valueOfAnotherKeyDoesNotOpen();
    void damagedKeyFileIsReplaced();
    void looseKeyFileIsMadePrivate();
    void unwritableConfigFolder();
    void concurrentFirstUseMakesOneKey();

private:
    std::unique_ptr<QTemporaryDir> _config;
};

void tst_vxProtect::init()
{
    _config = std::make_unique<QTemporaryDir>();
    QVERIFY(_config->isValid());
    // Must come before the first use of vxProtect in a test, since the key path follows this
    // variable; the next check confirms it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config->path()));
    QCOMPARE(vxProtect::keyFilePath(), _config->path() + QStringLiteral("/Bexmoor/protect.key"));
}

void tst_vxProtect::cleanup()
{
    _config.reset();
}

void tst_vxProtect::roundTrip_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("ascii") << "secret";
    QTest::newRow("non-ASCII and separators") << "p\u00e4ss;w\u00f6rd\n\u4e2d\U0001F600";
    QTest::newRow("long") << QString(5000, QLatin1Char('z'));
}

void tst_vxProtect::roundTrip()
{
    QFETCH(QString, clear);
    const QString stored = vxProtect::protect(clear);
    QVERIFY(!stored.isEmpty());
    // Stored values go into project lines that are split at semicolons, so neither a semicolon nor
    // a line break may occur in them.
    QVERIFY(!stored.contains(QLatin1Char(';')));
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    QVERIFY(!stored.contains(clear));
    QVERIFY(QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));

    QString back;
    QVERIFY(vxProtect::unprotect(stored, &back));
    QCOMPARE(back, clear);
    QCOMPARE(vxProtect::unprotect(stored), clear);

    QVERIFY(vxProtect::protect(clear) != stored); // fresh nonce

    QVERIFY(vxProtect::protect(QString()).isEmpty());
    // Empty but not null: callers can tell an empty input from a failed protection.
    QVERIFY(!vxProtect::protect(QString()).isNull());
    QVERIFY(vxProtect::unprotect(QString(), &back));
    QVERIFY(back.isEmpty());
}

void tst_vxProtect::keyFileIsMadeOncePrivate()
{
    const QString keyFile = vxProtect::keyFilePath();
    QVERIFY(!QFile::exists(keyFile));
    const QString stored = vxProtect::protect(QStringLiteral("a"));
    QVERIFY(!stored.isEmpty());

    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // Only the owner may read or write the key, and no group or other bits may be set.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(int(st.st_size), 32);
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    file.close();

    // Later uses read the same key.
    QVERIFY(!vxProtect::protect(QStringLiteral("b")).isEmpty());
    // Opening the file again starts at its beginning, so the whole key is compared with the first
    // reading.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), key);
    QCOMPARE(vxProtect::unprotect(stored), QStringLiteral("a"));
    // No temporary files left beside it.
    QCOMPARE(QDir(_config->path() + QStringLiteral("/Bexmoor")).entryList(QDir::Files),
             QStringList{QStringLiteral("protect.key")});
}

void tst_vxProtect::badStoredValues_data()
{
    QTest::addColumn<QString>("stored");

    const QString good = vxProtect::protect(QStringLiteral("secret"));
    QByteArray blob = QByteArray::fromBase64(good.toLatin1());
    QByteArray flipped = blob;
    // Flips the lowest bit of the last byte and leaves the length and the leading bytes as they
    // were.
    flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 1);

    QTest::newRow("not Base64") << "!!not base64!!";
    QTest::newRow("scrambled legacy text") << "\u5a4f\u5a5d\u5a4f";
    QTest::newRow("plain Base64 of clear text") << QString::fromLatin1(QByteArray("secret").toBase64());
    // Eight characters are two whole Base64 groups, so the shorter text is still well formed and
    // only the decoded bytes are too few.
    QTest::newRow("truncated") << good.left(good.size() - 8);
    QTest::newRow("one bit flipped") << QString::fromLatin1(flipped.toBase64());
    QTest::newRow("header only") << QString::fromLatin1(blob.left(28).toBase64());
    QTest::newRow("magic only") << QString::fromLatin1(QByteArray("VXS1").toBase64());
    // Qt's default Base64 decoding skips the line break and yields the same bytes as the good
    // value; only strict decoding notices it.
    QTest::newRow("Base64 with a line break") << good.left(8) + QLatin1Char('\n') + good.mid(8);
    QTest::newRow("blank") << " ";
}

void tst_vxProtect::badStoredValues()
{
    QFETCH(QString, stored);
    // Filled beforehand, to show that a failed unprotect empties the output instead of leaving an
    // old value in it.
    QString clear = QStringLiteral("left over");
    QVERIFY(!vxProtect::unprotect(stored, &clear));
    QVERIFY(clear.isEmpty());
    QVERIFY(vxProtect::unprotect(stored).isEmpty());
}

void tst_vxProtect::valueOfAnotherKeyDoesNotOpen()
{
    const QString stored = vxProtect::protect(QStringLiteral("secret"));
    // Without the file, the next protect has to make another key. A key remembered in memory would
    // let the old value open again.
    QVERIFY(QFile::remove(vxProtect::keyFilePath()));
    QVERIFY(!vxProtect::protect(QStringLiteral("x")).isEmpty()); // a new key
    QString clear;
    QVERIFY(!vxProtect::unprotect(stored, &clear));
    QVERIFY(clear.isEmpty());
}

void tst_vxProtect::damagedKeyFileIsReplaced()
{
    QVERIFY(QDir().mkpath(_config->path() + QStringLiteral("/Bexmoor")));
    QFile key(vxProtect::keyFilePath());
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("short");
    key.close();

    // Has to be set before the call that warns. The test also fails if the expected warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("protection key .* is damaged")));
    const QString stored = vxProtect::protect(QStringLiteral("secret"));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(QFileInfo(key.fileName()).size(), 32);
    QCOMPARE(vxProtect::unprotect(stored), QStringLiteral("secret"));
}

void tst_vxProtect::looseKeyFileIsMadePrivate()
{
    QVERIFY(!vxProtect::protect(QStringLiteral("a")).isEmpty());
    const QByteArray path = QFile::encodeName(vxProtect::keyFilePath());
    // Opens the key to other readers; the next use has to narrow the rights to 0600 again without
    // replacing the key as damaged.
    QCOMPARE(::chmod(path.constData(), 0644), 0);
    QVERIFY(!vxProtect::protect(QStringLiteral("b")).isEmpty());
    struct stat st;
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void tst_vxProtect::unwritableConfigFolder()
{
    // A folder below a plain file can never be made, whoever runs the test.
    const QString blocker = _config->filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot create")));
    const QString stored = vxProtect::protect(QStringLiteral("secret"));
    // Null, not just empty: without a key nothing may be returned that looks like a stored value.
    QVERIFY(stored.isNull());

    QString clear = QStringLiteral("x");
    // Each ignoreMessage covers one message, so the second attempt to create the folder needs its
    // own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot create")));
    // A value with the right shape: the key is looked for and cannot be had.
    const QByteArray shaped = QByteArray("VXS1") + QByteArray(24 + 16 + 4, 'a');
    QVERIFY(!vxProtect::unprotect(QString::fromLatin1(shaped.toBase64()), &clear));
    QVERIFY(clear.isEmpty());
}

void tst_vxProtect::concurrentFirstUseMakesOneKey()
{
    // The vector has its full size before the threads start, so each writes its own element and
    // nothing is moved in memory meanwhile.
    std::vector<QString> stored(16);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stored.size(); ++i)
        threads.emplace_back([&stored, i] { stored[i] = vxProtect::protect(QStringLiteral("secret %1").arg(i)); });
    for (std::thread &thread : threads)
        thread.join();
    // All threads may find no key at first. If two of them kept different keys, the values made
    // with the one not on disk would fail to open here.
    for (size_t i = 0; i < stored.size(); ++i)
        QCOMPARE(vxProtect::unprotect(stored.at(i)), QStringLiteral("secret %1").arg(i));
}

QTEST_GUILESS_MAIN(tst_vxProtect)
#include "tst_vxprotect.moc"
