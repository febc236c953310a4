// The one check of names that go into statement text unquoted: the reports'
// names and aliases, and the results files' fields that name a column.

#include <QtTest>

#include "vxsqlname.h"

// Runs each name of one table through vxIsPlainName twice, with its default start rule and with
// vxSqlNameStart::any, so a row pins both answers for the same text.
class tst_vxSqlName : public QObject
{
    Q_OBJECT

private slots:
    void plainName_data();
    void plainName();
};

void tst_vxSqlName::plainName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // Only the rule on the first character is lifted here: "9a" turns from false to true, while "a
    // b" stays false.
    QTest::addColumn<bool>("plainAfterPrefix");

    QTest::newRow("word") << "keyword" << true << true;
    QTest::newRow("underscore first, digit last") << "_x9" << true << true;
    QTest::newRow("column name") << "ri_item_rank2" << true << true;
    QTest::newRow("digit first") << "9a" << false << true;
    QTest::newRow("digits only") << "2" << false << true;
    // Refused in both modes, so a prefix does not excuse an empty name.
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank") << "a b" << false << false;
    QTest::newRow("statement end") << "a;b" << false << false;
    QTest::newRow("quote") << "x\"y" << false << false;
    QTest::newRow("dollar") << "ab$" << false << false;
    QTest::newRow("dash") << "a-b" << false << false;
    QTest::newRow("letter beyond ASCII") << QString::fromUtf8("caf\u00e9") << false << false;
    // QChar::isDigit would accept this character; it stands second, so the start rule is not what
    // refuses it.
    QTest::newRow("digit beyond ASCII") << QString::fromUtf8("a\u0663") << false << false;
}

void tst_vxSqlName::plainName()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QFETCH(bool, plainAfterPrefix);
    QCOMPARE(vxIsPlainName(name), plain);
    QCOMPARE(vxIsPlainName(name, vxSqlNameStart::any), plainAfterPrefix);
}

// No application object is created; the check must work without one.
QTEST_APPLESS_MAIN(tst_vxSqlName)
#include "tst_vxsqlname.moc"
