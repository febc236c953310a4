// A MariaDB server that answers a byte now and then (the test server behind
// a proxy that slows down from a chosen point on): an overall deadline gives
// up its login or its statement however often a byte comes, says which
// server it gave up on, and touches no other connection.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "cvtrickleproxy.h"
#include "vxsqldeadline.h"
#include "vxsqlsession.h"

namespace {

constexpr int kDeadlineSeconds = 2;
constexpr int kTrickleMs = 500;

// A connection of name to the MariaDB test server at port (the server's own
// when 0); not opened.
QSqlDatabase connection(const QString &name, quint16 port = 0)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"));
    db.setPort(port ? port : qEnvironmentVariableIntValue("CORVELLE_TEST_MYSQL_PORT"));
    db.setUserName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
    db.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
    return db;
}

QString scalar(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("failed");
}

} // namespace

class tst_vxSqlDeadline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void givenUp_data();
    void givenUp();
    void othersUntouched();

private:
    quint16 serverPort() const { return quint16(qEnvironmentVariableIntValue("CORVELLE_TEST_MYSQL_PORT")); }
};

void tst_vxSqlDeadline::initTestCase()
{
    if (qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST").isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("no MariaDB test server (scripts/test-servers.sh)");
    }
}

void tst_vxSqlDeadline::cleanup()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

void tst_vxSqlDeadline::givenUp_data()
{
    QTest::addColumn<QByteArray>("trigger"); // from there on the server trickles
    QTest::addColumn<bool>("login"); // the login is given up, else the statement
    QTest::newRow("greeting") << QByteArray() << true;
    QTest::newRow("SET NAMES of the login") << QByteArray("SET NAMES") << true;
    QTest::newRow("statement") << QByteArray("'slow'") << false;
}

// Given up at the deadline, with the server named; the statement's
// connection is lost for good (no statement after it waits either).
void tst_vxSqlDeadline::givenUp()
{
    QFETCH(QByteArray, trigger);
    QFETCH(bool, login);
    cvTrickleProxy proxy;
    QVERIFY(proxy.start(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"), serverPort(), trigger, kTrickleMs));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    QSqlDatabase db = connection(QStringLiteral("slow"), proxy.port());
    db.setHostName(QStringLiteral("127.0.0.1"));

    const QSqlError opened = vxSqlSession::open(db, kDeadlineSeconds);
    QVERIFY(proxy.trickling() > 0 || !login);
    if (login) {
        QVERIFY(opened.isValid());
        QVERIFY(!db.isOpen());
        QVERIFY2(opened.databaseText().contains(
                     QStringLiteral("the server %1 did not complete the login within 2 s, which was given up")
                         .arg(server)),
            qPrintable(opened.databaseText()));
        return;
    }
    QVERIFY2(!opened.isValid(), qPrintable(opened.text()));
    QString givenUp;
    {
        const vxSqlDeadline deadline(
            vxSqlDeadline::Kind::Statements, db, kDeadlineSeconds * 1000, QStringLiteral("a slow statement"));
        QSqlQuery query(db);
        QVERIFY(!query.exec(QStringLiteral("SELECT 'slow', REPEAT('x', 1000)")));
        givenUp = deadline.givenUp();
    }
    QVERIFY(proxy.trickling() == 1);
    QCOMPARE(givenUp,
        QStringLiteral(
            "the server %1 gave no whole answer within 2 s (a slow statement), and the connection was "
            "given up")
            .arg(server));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 1")), QStringLiteral("failed"));
}

// A deadline that did not pass leaves its connection working after its
// guard, and a login given up leaves the connections made before it alone.
void tst_vxSqlDeadline::othersUntouched()
{
    QSqlDatabase before = connection(QStringLiteral("before"));
    QVERIFY(!vxSqlSession::open(before).isValid());
    {
        const vxSqlDeadline deadline(
            vxSqlDeadline::Kind::Statements, before, 500, QStringLiteral("a quick one"));
        QCOMPARE(scalar(before, QStringLiteral("SELECT 1")), QStringLiteral("1"));
        QVERIFY(deadline.givenUp().isEmpty());
    }

    cvTrickleProxy proxy;
    QVERIFY(proxy.start(
        qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"), serverPort(), QByteArray(), kTrickleMs));
    QSqlDatabase slow = connection(QStringLiteral("slow"), proxy.port());
    slow.setHostName(QStringLiteral("127.0.0.1"));
    QVERIFY(vxSqlSession::open(slow, kDeadlineSeconds).isValid());
    // Past every deadline above, and the watchdog's second look.
    QTest::qWait(1500);
    QCOMPARE(scalar(before, QStringLiteral("SELECT 2")), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(tst_vxSqlDeadline)
#include "tst_vxsqldeadline.moc"
