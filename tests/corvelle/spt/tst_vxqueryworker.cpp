// The project browser runs one statement per run. How the text is read per
// dialect is the database layer's (tst_vxstatementtext); here the stricter
// rule for drivers that would pass a second statement on.

#include <QtTest>

#include "vxqueryworker.h"

class tst_vxQueryWorker : public QObject
{
    Q_OBJECT

private slots:
    void innerSemicolon_data();
    void innerSemicolon();
};

// Drivers that would run a second statement take no ";" but a last one,
// whatever the reading of quotes; a second statement is refused on every
// driver.
void tst_vxQueryWorker::innerSemicolon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passesSecond");
    QTest::addColumn<QString>("refusal");
    const QString second = QStringLiteral("Only one statement can run at a time.");
    const QString inner = QStringLiteral(
        "Only one statement can run at a time: on this connection a \";\" may only end the statement.");
    QTest::newRow("none") << "SELECT 1" << true << QString();
    QTest::newRow("at the end, blanks after it") << " SELECT 1 ;\n " << true << QString();
    QTest::newRow("two at the end") << "SELECT 1;;" << true << second;
    QTest::newRow("in a string") << "SELECT 'a;b'" << true << inner;
    QTest::newRow("in a string, driver refuses a second") << "SELECT 'a;b'" << false << QString();
    QTest::newRow("before a comment") << "SELECT 1; -- done" << true << inner;
    QTest::newRow("hidden from a reading of quotes") << "SELECT 1 AS \u00d7$$ ; DELETE FROM t" << true << second;
    QTest::newRow("second statement") << "SELECT 1; SELECT 2" << false << second;
}

void tst_vxQueryWorker::innerSemicolon()
{
    QFETCH(QString, text);
    QFETCH(bool, passesSecond);
    QFETCH(QString, refusal);
    QCOMPARE(vxQueryWorker::refusal(text, vxSqlDialect::SQLite, passesSecond), refusal);
}

QTEST_APPLESS_MAIN(tst_vxQueryWorker)
#include "tst_vxqueryworker.moc"
