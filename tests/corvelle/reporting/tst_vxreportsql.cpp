// The text operations that keep report definitions from changing what a
// report statement does.

#include <QtTest>

#include "vxreportsql.h"

using vxReportSql::Dialect;

class tst_vxReportSql : public QObject
{
    Q_OBJECT

private slots:
    void setItems_data();
    void setItems();
    void literalBody();
    void literals();
    void namesAndTypes_data();
    void namesAndTypes();
    void expressions_data();
    void expressions();
    void statementSeparator_data();
    void statementSeparator();
    void isoDateAndAggregates();
    void dialects();
    void escapeRich();
};

void tst_vxReportSql::setItems_data()
{
    QTest::addColumn<QString>("inSet");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("expected");
    QTest::newRow("numbers stay bare") << "1,2,30" << int(Dialect::SQLite) << "1,2,30";
    QTest::newRow("decimals and negatives") << "-1,2.5" << int(Dialect::SQLite) << "-1,2.5";
    QTest::newRow("words quoted") << "apple,banana" << int(Dialect::SQLite) << "'apple','banana'";
    QTest::newRow("empty items dropped") << "b,,a," << int(Dialect::SQLite) << "'b','a'";
    QTest::newRow("hostile text is one literal")
        << "'; DROP TABLE urls; --" << int(Dialect::SQLite) << "'''; DROP TABLE urls; --'";
    QTest::newRow("a quoted item is requoted") << "'x'" << int(Dialect::PostgreSql) << "'''x'''";
    QTest::newRow("mysql doubles backslashes") << "a\\,1" << int(Dialect::MySql) << "'a\\\\',1";
    QTest::newRow("sqlite keeps backslashes") << "a\\" << int(Dialect::SQLite) << "'a\\'";
    QTest::newRow("number with blanks is trimmed") << " 7 ,x y" << int(Dialect::SQLite) << "7,'x y'";
    QTest::newRow("nothing") << "" << int(Dialect::SQLite) << "";
}

void tst_vxReportSql::setItems()
{
    QFETCH(QString, inSet);
    QFETCH(int, dialect);
    QFETCH(QString, expected);
    QCOMPARE(vxReportSql::setItems(inSet, Dialect(dialect)), expected);
}

void tst_vxReportSql::literalBody()
{
    QCOMPARE(
        vxReportSql::literalBody(QStringLiteral("O'Brien\\"), Dialect::SQLite), QStringLiteral("O''Brien\\"));
    QCOMPARE(vxReportSql::literalBody(QStringLiteral("O'Brien\\"), Dialect::PostgreSql),
        QStringLiteral("O''Brien\\"));
    QCOMPARE(vxReportSql::literalBody(QStringLiteral("O'Brien\\"), Dialect::MySql),
        QStringLiteral("O''Brien\\\\"));
    // A value ending in a backslash cannot end a MySQL literal early.
    QCOMPARE(QStringLiteral("'") + vxReportSql::literalBody(QStringLiteral("x\\"), Dialect::MySql)
            + QStringLiteral("'"),
        QStringLiteral("'x\\\\'"));
}

void tst_vxReportSql::literals()
{
    const QString value = QStringLiteral("it's \\ ×");
    QCOMPARE(vxReportSql::literal(value, Dialect::SQLite), QStringLiteral("'it''s \\ ×'"));
    QCOMPARE(vxReportSql::literal(value, Dialect::MySql), QStringLiteral("'it''s \\\\ ×'"));
    // Read the same whatever standard_conforming_strings says.
    QCOMPARE(vxReportSql::literal(value, Dialect::PostgreSql), QStringLiteral("E'it''s \\\\ ×'"));
    QCOMPARE(vxReportSql::literal(QStringLiteral("plain"), Dialect::PostgreSql), QStringLiteral("'plain'"));
}

void tst_vxReportSql::namesAndTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");
    QTest::addColumn<QString>("mysql");
    QTest::newRow("varchar") << "VARCHAR(255)"
                             << "VARCHAR(255)"
                             << "TEXT"
                             << "VARCHAR(255)";
    QTest::newRow("letter case and blanks") << " varchar ( 96 ) "
                                            << "VARCHAR(96)"
                                            << "TEXT"
                                            << "VARCHAR(96)";
    QTest::newRow("tinyint") << "TINYINT"
                             << "TINYINT"
                             << "SMALLINT"
                             << "TINYINT";
    QTest::newRow("datetime") << "DATETIME"
                              << "DATETIME"
                              << "TEXT"
                              << "DATETIME";
    QTest::newRow("decimal") << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)";
    QTest::newRow("double precision") << "double precision"
                                      << "DOUBLE PRECISION"
                                      << "DOUBLE PRECISION"
                                      << "DOUBLE";
    QTest::newRow("closes the table") << "SMALLINT); DROP TABLE urls; --"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("dollar quote") << "INTEGER, ×$$ INTEGER); DROP TABLE keywords; --$$"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("unknown type") << "BLOB"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("size on a date") << "DATE(3)"
                                    << ""
                                    << ""
                                    << "";
}

void tst_vxReportSql::namesAndTypes()
{
    QFETCH(QString, type);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgresql);
    QFETCH(QString, mysql);
    QCOMPARE(vxReportSql::columnType(type, Dialect::SQLite), sqlite);
    QCOMPARE(vxReportSql::columnType(type, Dialect::PostgreSql), postgresql);
    QCOMPARE(vxReportSql::columnType(type, Dialect::MySql), mysql);

    for (const char *name : { "keyword", "_x9", "ri_item_rank2" })
        QVERIFY2(vxReportSql::isPlainName(QLatin1String(name)), name);
    for (const char *name : { "", "9a", "a b", "a;b", "x\"y", "ab$", "café" })
        QVERIFY2(!vxReportSql::isPlainName(QString::fromUtf8(name)), name);
}

void tst_vxReportSql::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("sql"); // empty: refused
    const int lite = int(Dialect::SQLite);
    const int my = int(Dialect::MySql);
    const int pg = int(Dialect::PostgreSql);
    QTest::newRow("function of a column") << "substr(started, 1, 10)" << lite << "substr(started, 1, 10)";
    QTest::newRow("qualified, concatenated") << "upper(rk.keyword) || ' (' || se.name || ')'" << pg
                                             << "upper(rk.keyword) || ' (' || se.name || ')'";
    QTest::newRow("condition words") << "CASE WHEN x IN ('a','b') AND NOT y IS NULL THEN 1 ELSE 2.5 END"
                                     << lite
                                     << "CASE WHEN x IN ('a','b') AND NOT y IS NULL THEN 1 ELSE 2.5 END";
    QTest::newRow("literal, mysql") << "lower('a\\') || x" << my << "lower('a\\\\') || x";
    QTest::newRow("literal, postgresql") << "lower('a\\')" << pg << "lower(E'a\\\\')";
    QTest::newRow("statement in a literal")
        << "'x''; DROP TABLE urls; --'" << lite << "'x''; DROP TABLE urls; --'";
    QTest::newRow("query") << "(SELECT name FROM urls)" << lite << "";
    QTest::newRow("separator") << "x; DROP TABLE urls" << lite << "";
    QTest::newRow("line comment") << "x -- '" << lite << "";
    QTest::newRow("block comment") << "x /* ' */" << my << "";
    QTest::newRow("hash") << "x # '" << my << "";
    QTest::newRow("dollar quote") << "x AS ×$$; DROP TABLE urls; --$$" << pg << "";
    QTest::newRow("double quote") << "\"x\"" << lite << "";
    QTest::newRow("escape string prefix") << "E'\\''" << pg << "";
    QTest::newRow("unknown function") << "setval('keywords_keyword_id_seq', 1)" << pg << "";
    QTest::newRow("function of a schema") << "pg_catalog.setval ('keywords_keyword_id_seq', 1)" << pg << "";
    QTest::newRow("open literal") << "lower('x)" << lite << "";
    QTest::newRow("closing parenthesis") << "x) FROM urls (" << lite << "";
    QTest::newRow("cast of postgresql") << "x::text" << pg << "";
    QTest::newRow("bytes above ascii") << "x × 2" << lite << "";
}

void tst_vxReportSql::expressions()
{
    QFETCH(QString, text);
    QFETCH(int, dialect);
    QFETCH(QString, sql);
    QString written;
    QString why;
    const bool allowed = vxReportSql::expression(text, Dialect(dialect), &written, &why);
    QCOMPARE(allowed, !sql.isEmpty());
    if (allowed)
        QCOMPARE(written, sql);
    else
        QVERIFY(!why.isEmpty());
}

void tst_vxReportSql::statementSeparator_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("refused");
    const int lite = int(Dialect::SQLite);
    const int my = int(Dialect::MySql);
    const int pg = int(Dialect::PostgreSql);
    QTest::newRow("plain") << "SELECT a FROM t WHERE b = 'x' " << lite << false;
    QTest::newRow("stacked") << "SELECT a FROM t; DROP TABLE urls" << pg << true;
    QTest::newRow("trailing") << "SELECT 1;" << lite << true;
    QTest::newRow("inside a literal") << "SELECT 'a;b' FROM t" << my << false;
    QTest::newRow("doubled quote") << "SELECT 'it''s; fine' FROM t" << pg << false;
    QTest::newRow("inside an identifier") << "SELECT \"a;b\" FROM t" << pg << false;
    QTest::newRow("inside backticks") << "SELECT `a;b` FROM t" << my << false;
    // MySQL reads \' as a quote inside the literal: the ; is outside there ...
    QTest::newRow("backslash escape, mysql") << "SELECT 'x\\'' ; DROP TABLE urls; --'" << my << true;
    QTest::newRow("backslash escape, sqlite") << "SELECT 'x\\'' ; DROP TABLE urls; --'" << lite << false;
    // ... while SQLite and PostgreSQL end the literal at that quote.
    QTest::newRow("backslash, sqlite") << "SELECT 'x\\'' OR 1; DROP TABLE urls; --'" << lite << false;
    QTest::newRow("backslash, mysql, doubled") << "SELECT 'x\\\\'' OR 1; DROP TABLE urls; --'" << my << false;
    // PostgreSQL reads E'\'' as one quote.
    QTest::newRow("escape string") << "SELECT E'\\''; DROP TABLE urls; --'" << pg << true;
    // A comment that opens a quote for a naive reader.
    QTest::newRow("comment hides a quote") << "SELECT 1 -- '\n; DROP TABLE urls; --'" << lite << true;
    QTest::newRow("block comment") << "SELECT 1 /* ' */ ; DROP TABLE urls --'" << my << true;
    QTest::newRow("nested comment") << "SELECT 1 /* /* */ ' */ ; DROP TABLE urls; --'" << pg << true;
    QTest::newRow("dollar quote") << "SELECT $$'$$; DROP TABLE urls; --'" << pg << true;
    QTest::newRow("hash comment") << "SELECT 1 # '\n; DROP TABLE urls; --'" << my << true;
    QTest::newRow("no statement") << "" << lite << false;
}

void tst_vxReportSql::statementSeparator()
{
    QFETCH(QString, statement);
    QFETCH(int, dialect);
    QFETCH(bool, refused);
    QCOMPARE(vxReportSql::hasStatementSeparator(statement, Dialect(dialect)), refused);
}

void tst_vxReportSql::isoDateAndAggregates()
{
    QVERIFY(vxReportSql::isIsoDate(QStringLiteral("2024-02-29")));
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2023-02-29")));
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2024-01-01' OR 1=1 --")));
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2024-1-1")));
    QVERIFY(!vxReportSql::isIsoDate(QString()));
    for (const char *name : { "AVG", "count", "Max", "MIN", "sum" })
        QVERIFY2(vxReportSql::isAggregateName(QLatin1String(name)), name);
    for (const char *name : { "", "ROUND", "MIN(x)); DROP TABLE urls; --", "GROUP_CONCAT" })
        QVERIFY2(!vxReportSql::isAggregateName(QLatin1String(name)), name);
}

void tst_vxReportSql::dialects()
{
    QCOMPARE(vxReportSql::dialectOf(QStringLiteral("QSQLITE")), Dialect::SQLite);
    QCOMPARE(vxReportSql::dialectOf(QStringLiteral("QMYSQL3")), Dialect::MySql);
    QCOMPARE(vxReportSql::dialectOf(QStringLiteral("QMARIADB")), Dialect::MySql);
    QCOMPARE(vxReportSql::dialectOf(QStringLiteral("QPSQL7")), Dialect::PostgreSql);
    QCOMPARE(vxReportSql::dialectOf(QStringLiteral("QODBC3")), Dialect::SQLite);
    QCOMPARE(
        vxReportSql::dialectOf(QStringLiteral("QODBC3"), QStringLiteral("PostgreSQL")), Dialect::PostgreSql);
}

void tst_vxReportSql::escapeRich()
{
    QCOMPARE(vxReportSql::escapeRich(QStringLiteral("a<b>\"c\"&")), QStringLiteral("a&lt;b&gt;\"c\"&amp;"));
}

QTEST_APPLESS_MAIN(tst_vxReportSql)
#include "tst_vxreportsql.moc"
