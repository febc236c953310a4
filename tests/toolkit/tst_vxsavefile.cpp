// A save that cannot be written whole never replaces the old file: writes
// that stop at a file size limit (as on a full disk) in each way a writer
// reaches the file, through a text stream or straight, and a stream whose
// failure the disk would forgive later. The old file stays byte for byte,
// no new file is left beside it, and the reason is the system's.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "cvfilesizelimit.h"
#include "vxsavefile.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A report's row, numbered.
QString row(int i)
{
    return QStringLiteral("\"row %1\",\"a value of the row\",%1\n").arg(i);
}

} // namespace

class tst_vxSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void cutShort_data();
    void cutShort();
};

void tst_vxSaveFile::cutShort_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("saved");

    // A text stream hands the file 16 KiB and more at a time, which the disk
    // takes in part.
    QTest::newRow("stream past the limit") << "stream" << qint64(64 * 1024) << false;
    // Small writes stay in the file's buffer; the last of it fails only as
    // the save ends.
    QTest::newRow("last buffered write past the limit") << "small" << qint64(20000) << false;
    // The stream's flush fails, and it drops its text from then on; the
    // disk has room again before the save ends.
    QTest::newRow("stream failed, then room again") << "healed" << qint64(10000) << false;
    QTest::newRow("stream within the limit") << "stream" << qint64(4 * 1024 * 1024) << true;
    QTest::newRow("small writes within the limit") << "small" << qint64(4 * 1024 * 1024) << true;
}

void tst_vxSaveFile::cutShort()
{
    QFETCH(QString, way);
    QFETCH(qint64, limit);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("report.csv"));
    const QByteArray old = QByteArray("the old report\n").repeated(1000);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }

    QByteArray written;
    bool committed = false;
    vxSaveFile file(target);
    {
        cvFileSizeLimit fileSize(static_cast<rlim_t>(limit));
        QVERIFY(fileSize.isValid());
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (way == QLatin1String("stream")) {
            // Row by row, as the report printers write.
            QTextStream stream(&file);
            for (int i = 0; i < 5000; ++i) {
                stream << row(i);
                written += row(i).toUtf8();
            }
            stream.flush();
        } else if (way == QLatin1String("small")) {
            const QByteArray bytes = QByteArray("0123456789").repeated(10);
            for (int i = 0; i < 300; ++i) {
                file.write(bytes);
                written += bytes;
            }
        } else {
            QTextStream stream(&file);
            // More than the limit, less than the stream's buffer.
            for (int i = 0; i < 400; ++i)
                stream << row(i);
            stream.flush();
            QCOMPARE(stream.status(), QTextStream::WriteFailed);
            fileSize.lift();
            stream << QStringLiteral("the tail\n");
            stream.flush();
        }
        committed = file.commit();
    }

    QCOMPARE(committed, saved);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList { QStringLiteral("report.csv") });
    if (saved) {
        QCOMPARE(readAll(target), written);
        return;
    }
    QCOMPARE(readAll(target), old);
    if (way != QLatin1String("healed"))
        QVERIFY2(
            file.errorString().contains(QStringLiteral("File too large")), qPrintable(file.errorString()));
}

QTEST_GUILESS_MAIN(tst_vxSaveFile)
#include "tst_vxsavefile.moc"
