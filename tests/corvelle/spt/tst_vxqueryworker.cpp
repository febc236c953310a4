// The project browser runs one statement per run: what counts as a second
// statement after a ";", with quotes, comments and dollar quotes of the
// three SQL dialects, and the stricter rule for other drivers.

#include <QtTest>

#include "vxqueryworker.h"

class tst_vxQueryWorker : public QObject
{
    Q_OBJECT

private slots:
    void singleStatement_data();
    void singleStatement();
    void innerSemicolon_data();
    void innerSemicolon();
};

void tst_vxQueryWorker::singleStatement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mysql");
    QTest::addColumn<bool>("single");

    QTest::newRow("plain") << "SELECT 1" << false << true;
    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("trailing semicolon") << "SELECT 1;  \n" << false << true;
    QTest::newRow("comment after semicolon") << "SELECT 1; -- done\n/* and */" << false << true;
    QTest::newRow("two statements") << "SELECT 1; SELECT 2" << false << false;
    QTest::newRow("two semicolons") << "SELECT 1;;" << false << false;
    QTest::newRow("semicolon in a string") << "SELECT 'a;b' FROM t" << false << true;
    QTest::newRow("doubled quote") << "SELECT 'it''s; ok'" << false << true;
    QTest::newRow("semicolon in an identifier") << "SELECT \"a;b\" FROM t" << false << true;
    QTest::newRow("semicolon in a comment") << "SELECT 1 -- x; DROP TABLE t\n" << false << true;
    QTest::newRow("block comment") << "SELECT /* ; */ 1" << false << true;
    QTest::newRow("backslash is plain in standard strings") << "SELECT 'a\\'; SELECT 2" << false << false;
    QTest::newRow("backslash escapes on MySQL") << "SELECT 'a\\'; b'" << true << true;
    QTest::newRow("MySQL hash comment") << "SELECT 1 # ; x" << true << true;
    QTest::newRow("MySQL backticks") << "SELECT `a;b` FROM t" << true << true;
    QTest::newRow("PostgreSQL E string") << "SELECT E'a\\'; b'" << false << true;
    QTest::newRow("dollar quote") << "SELECT $$a; b$$" << false << true;
    QTest::newRow("tagged dollar quote") << "DO $fn$ BEGIN; END $fn$; " << false << true;
    QTest::newRow("dollar quote then statement") << "SELECT $q$;$q$; SELECT 2" << false << false;
    QTest::newRow("positional parameter") << "SELECT $1; SELECT 2" << false << false;
}

void tst_vxQueryWorker::singleStatement()
{
    QFETCH(QString, text);
    QFETCH(bool, mysql);
    QFETCH(bool, single);
    QCOMPARE(vxQueryWorker::isSingleStatement(text, mysql), single);
}

// Drivers that would run a second statement take no ";" but a last one.
void tst_vxQueryWorker::innerSemicolon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inner");
    QTest::newRow("none") << "SELECT 1" << false;
    QTest::newRow("at the end, blanks after it") << " SELECT 1 ;\n " << false;
    QTest::newRow("two at the end") << "SELECT 1;;" << true;
    QTest::newRow("in a string") << "SELECT 'a;b'" << true;
    QTest::newRow("before a comment") << "SELECT 1; -- done" << true;
    QTest::newRow("hidden from a reading of quotes") << "SELECT 1 AS \u00d7$$ ; DELETE FROM t" << true;
}

void tst_vxQueryWorker::innerSemicolon()
{
    QFETCH(QString, text);
    QFETCH(bool, inner);
    QCOMPARE(vxQueryWorker::hasInnerSemicolon(text), inner);
}

QTEST_APPLESS_MAIN(tst_vxQueryWorker)
#include "tst_vxqueryworker.moc"
