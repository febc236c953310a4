// Values of MariaDB come whole through the database layer, however short the
// length the server declares for them (its guess for an expression, 22 for a
// DOUBLE column): the reports' statements and the Project Browser's cursor
// read them as the server sends them, the mariadb client's reading. Qt's
// prepared statement (a query given values through bindValue()) copies each
// value into a buffer of the declared length; a result with a column that it
// could cut is a failed read, never a shorter value.

#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "cvsqlclients.h"
#include "cvtestdatabase.h"
#include "vxdatabaselock.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"
#include "vxsqlstatement.h"
#include "vxstatementcursor.h"

namespace {

const QString kConnection = QStringLiteral("whole");

// The one row of whole_values: a double that takes all 24 characters a
// double's text can take, texts of letters of two, three and four bytes,
// a decimal of 30 places and a text of 100,000 characters.
const char kTable[]
    = "CREATE TABLE whole_values (id INT, d DOUBLE PRECISION, v VARCHAR(20), n DECIMAL(30,10), day DATE, "
      "t MEDIUMTEXT) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin";
const char kRow[]
    = "INSERT INTO whole_values VALUES (1, -1.2345678901234567e-300, 'Stra\xc3\x9f\x65 \xe2\x82\xac "
      "\xf0\x9f\x98\x80', 12345678901234567890.0123456789, '2024-02-29', REPEAT('long ', 20000))";

// A value as text, a double with every digit that tells it apart (QCOMPARE
// of doubles would let a cut last digit pass).
QString exactText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

} // namespace

class tst_vxSqlStatement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readWhole_data();
    void readWhole();
    void preparedRead_data();
    void preparedRead();

private:
    // The values of the first row of statement as the mariadb client prints
    // them (the text protocol, NULL as "NULL").
    QStringList serverValues(const QString &statement) const;

    QTemporaryDir _dir;
    std::unique_ptr<cvTestDatabase> _database;
    QString _skip;
};

void tst_vxSqlStatement::initTestCase()
{
    QVERIFY(_dir.isValid());
    _database = std::make_unique<cvTestDatabase>();
    vxProject project;
    if (!_database->prepare(QStringLiteral("mariadb"), _dir.path(), project)) {
        QVERIFY2(_database->error.isEmpty(), qPrintable(_database->error));
        QVERIFY2(!cvTestDatabase::serversRequired(), qPrintable(_database->skip));
        _skip = _database->skip;
        return;
    }
    QSqlDatabase db = vxDatabaseLock::addConnection(project, kConnection);
    QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));
    QSqlQuery query(db);
    for (const char *statement : { kTable, kRow })
        QVERIFY2(query.exec(QString::fromUtf8(statement)), qPrintable(query.lastError().text()));
}

void tst_vxSqlStatement::cleanupTestCase()
{
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    _database.reset();
}

QStringList tst_vxSqlStatement::serverValues(const QString &statement) const
{
    bool ok = false;
    const QByteArray out = cvSqlClients::run(QStringLiteral("mariadb"),
        cvSqlClients::mariadbArguments()
            + QStringList { QStringLiteral("--raw"), _database->name(), QStringLiteral("-e"), statement },
        QByteArray(), &ok);
    if (!ok)
        return { QStringLiteral("<the mariadb client failed>") };
    return QString::fromUtf8(out.left(out.indexOf('\n'))).split(QLatin1Char('\t'));
}

void tst_vxSqlStatement::readWhole_data()
{
    QTest::addColumn<QString>("statement");
    // Declared 18 characters long, a double of 17 digits written in the 18
    // that fit (1.23456789012346e+17).
    QTest::newRow("double of an expression") << "SELECT coalesce(123456789012345678, 0.2e0)";
    // Of no places and 17 characters; its 19 digits fail the fetch.
    QTest::newRow("double of no places") << "SELECT ifnull(NULL + 1, 9223372036854775807) - 1";
    // A DOUBLE column declares 22 characters, its text may take 24.
    QTest::newRow("DOUBLE column") << "SELECT d FROM whole_values";
    QTest::newRow("texts, decimals, dates and a long text of a table")
        << "SELECT v, n, day, t, CONCAT(v, '|end') FROM whole_values";
}

// The reports' run of a statement and the Project Browser's cursor give each
// value as the server computed it: the console the very text the mariadb
// client prints, the reports the value that text reads as.
void tst_vxSqlStatement::readWhole()
{
    QFETCH(QString, statement);
    if (!_skip.isEmpty())
        QSKIP(qPrintable(_skip));
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    const QStringList server = serverValues(statement);

    QSqlQuery query(db);
    query.setForwardOnly(true);
    QString error;
    QVERIFY2(vxSqlStatement::execOne(query, statement, &error), qPrintable(error));
    vxSqlRows rows(query);
    QVERIFY2(rows.next(), qPrintable(rows.error().text()));
    QCOMPARE(query.record().count(), server.size());
    for (int i = 0; i < server.size(); ++i) {
        const QVariant value = query.value(i);
        QCOMPARE(exactText(value),
            value.typeId() == QMetaType::Double ? exactText(server.at(i).toDouble()) : server.at(i));
    }
    query.finish();

    const std::unique_ptr<vxStatementCursor> cursor = vxStatementCursor::create(db);
    QVERIFY2(cursor->exec(statement), qPrintable(cursor->error().text()));
    QVERIFY2(cursor->next(), qPrintable(cursor->error().text()));
    for (int i = 0; i < server.size(); ++i)
        QCOMPARE(cursor->value(i), server.at(i));
    cursor->finish();
}

void tst_vxSqlStatement::preparedRead_data()
{
    QTest::addColumn<QString>("statement"); // one value bound: the row's id
    QTest::addColumn<QString>("cut"); // the column the read fails on; empty: none

    QTest::newRow("whole numbers, texts, decimals, dates and a long text of a table")
        << "SELECT id, v, n, day, t FROM whole_values WHERE id = ?"
        << "";
    QTest::newRow("a table's text through a derived table")
        << "SELECT x.v FROM (SELECT id, v FROM whole_values) x WHERE x.id = ?"
        << "";
    QTest::newRow("counted and largest whole numbers")
        << "SELECT COUNT(*), MAX(id) FROM whole_values WHERE id = ?"
        << "";
    QTest::newRow("DOUBLE column") << "SELECT id, d FROM whole_values WHERE id = ?"
                                   << "d";
    QTest::newRow("double of an expression")
        << "SELECT coalesce(123456789012345678, 0.2e0) + id AS c FROM whole_values WHERE id = ?"
        << "c";
    QTest::newRow("text of an expression")
        << "SELECT v, CONCAT(v, '|end') AS e FROM whole_values WHERE id = ?"
        << "e";
    QTest::newRow("text of an expression through a derived table")
        << "SELECT x.e FROM (SELECT id, CONCAT(v, '|end') AS e FROM whole_values) x WHERE x.id = ?"
        << "e";
}

// A prepared statement's row is read whole (the values as the mariadb client
// prints them) or not at all: the read fails before its first row, naming
// the column that could come cut.
void tst_vxSqlStatement::preparedRead()
{
    QFETCH(QString, statement);
    QFETCH(QString, cut);
    if (!_skip.isEmpty())
        QSKIP(qPrintable(_skip));
    QSqlQuery query(QSqlDatabase::database(kConnection, false));
    query.setForwardOnly(true);
    QVERIFY2(query.prepare(statement), qPrintable(query.lastError().text()));
    query.addBindValue(1);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    vxSqlRows rows(query);
    const bool read = rows.next();
    if (!cut.isEmpty()) {
        if (read)
            QFAIL(
                qPrintable(QStringLiteral("read as ") + query.value(query.record().indexOf(cut)).toString()));
        QVERIFY(rows.readFailed());
        QVERIFY2(
            rows.error().text().contains(QStringLiteral("\"%1\"").arg(cut)), qPrintable(rows.error().text()));
        // A row read on its own passes the same guard.
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        const vxSqlSingleRow single(query);
        QVERIFY(!single.found());
        QVERIFY2(single.error().text().contains(QStringLiteral("\"%1\"").arg(cut)),
            qPrintable(single.error().text()));
        return;
    }
    QVERIFY2(read, qPrintable(rows.error().text()));
    QString written = statement;
    const QStringList server = serverValues(written.replace(QLatin1Char('?'), QLatin1Char('1')));
    QCOMPARE(query.record().count(), server.size());
    for (int i = 0; i < server.size(); ++i) {
        const QVariant value = query.value(i);
        QCOMPARE(exactText(value),
            value.typeId() == QMetaType::Double ? exactText(server.at(i).toDouble()) : server.at(i));
    }
    QVERIFY(!rows.next());
    QVERIFY(!rows.readFailed());
}

QTEST_GUILESS_MAIN(tst_vxSqlStatement)
#include "tst_vxsqlstatement.moc"
