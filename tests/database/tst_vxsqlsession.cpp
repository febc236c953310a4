// A FIFO where SQLite opens a database file or one beside it (the journal,
// the write-ahead log, the log's index): opening that database would wait
// for good for a writer of the FIFO, or remove it as a stale journal or log.
// The open is refused before SQLite looks.

#include <sys/stat.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "vxsqlsession.h"

namespace {

// A database file holding one table.
bool makeDatabase(const QString &path)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return ok;
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool isFifo(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

class tst_vxSqlSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fifoInTheWay_data();
    void fifoInTheWay();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString _folder; // _dir with its links followed, as SQLite names the files beside a database
};

void tst_vxSqlSession::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _folder = QFileInfo(_dir->path()).canonicalFilePath();
}

void tst_vxSqlSession::fifoInTheWay_data()
{
    QTest::addColumn<QString>("suffix"); // the FIFO's name after the database file's
    QTest::addColumn<bool>("linked"); // the database is named through a link to its file
    QTest::newRow("database file") << QString() << false;
    QTest::newRow("journal") << QStringLiteral("-journal") << false;
    QTest::newRow("write-ahead log") << QStringLiteral("-wal") << false;
    QTest::newRow("write-ahead log index") << QStringLiteral("-shm") << false;
    QTest::newRow("journal beside a link's target") << QStringLiteral("-journal") << true;
}

// The open fails naming the FIFO; the FIFO stays.
void tst_vxSqlSession::fifoInTheWay()
{
    QFETCH(QString, suffix);
    QFETCH(bool, linked);
    const QString file = _folder + QStringLiteral("/real.db");
    const QString name = linked ? _folder + QStringLiteral("/link.db") : file;
    const QString fifo = file + suffix;
    if (!suffix.isEmpty())
        QVERIFY(makeDatabase(file));
    if (linked)
        QVERIFY(QFile::link(file, name));
    QVERIFY(makeFifo(fifo));

    const QString opened = QStringLiteral("file");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), opened);
        db.setDatabaseName(name);
        const QSqlError error = vxSqlSession::open(db);
        QVERIFY(!db.isOpen());
        QCOMPARE(error.databaseText(), fifo + QStringLiteral(" is not a regular file"));
    }
    QSqlDatabase::removeDatabase(opened);

    QVERIFY(isFifo(fifo));
}

QTEST_GUILESS_MAIN(tst_vxSqlSession)
#include "tst_vxsqlsession.moc"
