/*
 * Runs readBoundedFile and isRegularFile on real files, links, a FIFO and devices, and checks
 * result, contents, error text and time. initTestCase creates the files once in a temporary
 * folder, and each row of read_data then drives one call of read. The rows rely on the names
 * created there and only read them, so their order does not matter.
 */
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "vxboundedfile.h"

// Whole files from outside: only regular files, never above the limit, and
// nothing that would block or never end (a FIFO, a device).
class tst_vxBoundedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();

private:
    // Removes the folder and everything in it when the test object is destroyed.
    QTemporaryDir _dir;
};

void tst_vxBoundedFile::initTestCase()
{
    QVERIFY(_dir.isValid());
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile file(_dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QVERIFY and QCOMPARE return from the lambda only, so a failed write is reported but the
        // remaining setup lines still run.
        QCOMPARE(file.write(bytes), bytes.size());
    };
    write("ten", "0123456789");
    write("empty", QByteArray());
    QVERIFY(QDir(_dir.path()).mkdir(QStringLiteral("folder")));
    // No writer ever opens this FIFO, so a plain blocking open for reading would wait forever.
    QCOMPARE(::mkfifo(QFile::encodeName(_dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QVERIFY(QFile::link(_dir.filePath(QStringLiteral("ten")), _dir.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(_dir.filePath(QStringLiteral("fifo")), _dir.filePath(QStringLiteral("link-to-fifo"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), _dir.filePath(QStringLiteral("link-to-zero"))));
}

void tst_vxBoundedFile::read_data()
{
    QTest::addColumn<QString>("name"); // in the test folder, or an absolute path
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");

    QTest::newRow("a file") << "ten" << qint64(100) << true << QByteArray("0123456789") << "";
    QTest::newRow("exactly the limit") << "ten" << qint64(10) << true << QByteArray("0123456789") << "";
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. No partial
    // contents are handed out.
    QTest::newRow("one byte above the limit") << "ten" << qint64(9) << false << QByteArray()
                                              << "is larger than 9 bytes";
    QTest::newRow("empty file") << "empty" << qint64(0) << true << QByteArray() << "";
    QTest::newRow("a link to a file") << "link-to-file" << qint64(100) << true << QByteArray("0123456789") << "";
    QTest::newRow("missing") << "missing" << qint64(100) << false << QByteArray() << "does not exist";
    QTest::newRow("no name") << "" << qint64(100) << false << QByteArray() << "has no name";
    QTest::newRow("a folder") << "folder" << qint64(100) << false << QByteArray() << "is not a regular file";
    QTest::newRow("a FIFO without a writer") << "fifo" << qint64(100) << false << QByteArray()
                                             << "is not a regular file";
    QTest::newRow("a link to a FIFO") << "link-to-fifo" << qint64(100) << false << QByteArray()
                                      << "is not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero" << qint64(100) << false << QByteArray() << "is not a regular file";
    QTest::newRow("a link to /dev/zero") << "link-to-zero" << qint64(100) << false << QByteArray()
                                         << "is not a regular file";
    QTest::newRow("/dev/urandom") << "/dev/urandom" << qint64(100) << false << QByteArray()
                                  << "is not a regular file";
    QTest::newRow("/dev/null") << "/dev/null" << qint64(100) << false << QByteArray() << "is not a regular file";
}

void tst_vxBoundedFile::read()
{
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(bool, ok);
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);

    // An empty name is passed on unchanged, since filePath would turn it into the path of the
    // folder and test another case.
    const QString path = name.isEmpty() || name.startsWith(QLatin1Char('/')) ? name : _dir.filePath(name);
    // Starts with old contents, so rows that expect empty bytes prove that the function clears
    // them on failure.
    QByteArray bytes("left over");
    QString why;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(readBoundedFile(path, limit, bytes, &why), ok);
    // Catches a slow return; a call that blocks forever does not get this far.
    QVERIFY(timer.elapsed() < 5000); // nothing waited
    QCOMPARE(bytes, contents);
    QCOMPARE(why, error);
    // A file above the limit is still a regular file, so that row expects false from the read and
    // true here.
    QCOMPARE(isRegularFile(path), ok || error.startsWith(QLatin1String("is larger")));
}

QTEST_GUILESS_MAIN(tst_vxBoundedFile)
#include "tst_vxboundedfile.moc"
