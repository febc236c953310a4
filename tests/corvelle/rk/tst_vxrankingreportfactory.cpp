// The report factory of the Run Reports task: each stock report by kind and
// id, initialised and prepared; nothing for a kind or id it does not know.

#include <memory>

#include <QtTest>

#include "vxrankingreportfactory.h"
#include "vxstockreport.h"

// Checks the factory through two data-driven tests, each fed by the slot of the same name ending
// in _data, which Qt Test runs first to build the table. One test creates a report for each listed
// pair of kind and id and compares its identity, settings and clone with the row. The other passes
// pairs that match no listed report and expects a null pointer. Each row builds its own factory,
// so no state passes between rows.
class tst_vxRankingReportFactory : public QObject
{
    Q_OBJECT

private slots:
    void stockReports_data();
    void stockReports();
    void unknownKindOrId_data();
    void unknownKindOrId();
};

void tst_vxRankingReportFactory::stockReports_data()
{
    // Column names and types must match the QFETCH calls in stockReports(), and each row streams
    // its values in this column order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subTitle");
    QTest::addColumn<bool>("notes");

    QTest::newRow("1 Position Summary") << 1 << 1 << "Position Summary"
                                        << "By Engine/Keyword" << true;
    QTest::newRow("2 Best Positions") << 1 << 2 << "Best Positions"
                                      << "By Keyword" << true;
    QTest::newRow("4 Top Positions") << 1 << 4 << "Top Positions"
                                     << "By Engine/Keyword" << true;
    QTest::newRow("5 Top Pages") << 1 << 5 << "Top Pages"
                                 << "By Engine/Keyword" << true;
    QTest::newRow("6 Indexed Pages") << 1 << 6 << "Indexed Pages"
                                     << "By Engine/Keyword" << true;
    QTest::newRow("7 Competitor Summary") << 1 << 7 << "Competitor Summary"
                                          << "By Keyword/Pages Indexed" << true;
    QTest::newRow("8 Keyword Competition") << 1 << 8 << "Keyword Competition"
                                           << "By Engine/Keyword" << true;
    QTest::newRow("9 Spelling Suggestions") << 1 << 9 << "Spelling Suggestions"
                                            << "By Engine" << true;
    QTest::newRow("10 Search Engine Summary") << 1 << 10 << "Search Engine Summary"
                                              << "By Engine" << true;
    QTest::newRow("11 Sponsored Listings") << 1 << 11 << "Sponsored Listings"
                                           << "By Engine/Keyword" << true;
    QTest::newRow("12 Position Change") << 1 << 12 << "Position Change"
                                        << "By Keyword/Engine/Title" << true;
    // The one row of kind 2, and the one that expects no standard notes heading.
    QTest::newRow("news 100 Article Summary") << 2 << 100 << "Article Summary"
                                              << "By Engine/Keyword" << false;
}

void tst_vxRankingReportFactory::stockReports()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, subTitle);
    QFETCH(bool, notes);

    const vxRankingReportFactory factory;
    std::unique_ptr<vxReportBuilder> report(factory.create(kind, id));
    // QVERIFY returns from the function on failure, so the dereferences below are not reached with
    // a null report.
    QVERIFY(report);
    QCOMPARE(report->kind(), kind);
    QCOMPARE(report->id(), id);
    QCOMPARE(report->name(), name);
    // With no parent to delete it, the report belongs to the caller, here the unique_ptr.
    QCOMPARE(report->parent(), nullptr);
    QCOMPARE(report->customReportId(), 0);
    // Initialised: the settings carry the report's names and notes.
    QCOMPARE(report->settings()._Name, name);
    QCOMPARE(report->settings()._Title, name);
    QCOMPARE(report->settings()._SubTitle, subTitle);
    const QString text = report->settings().crNotes._Text;
    // For Position Summary the notes must begin "<b>Position Summary Reports</b><hr><p>Use the ";
    // the row without notes only rules out the closing part of that heading.
    if (notes)
        QVERIFY2(
            text.startsWith(QStringLiteral("<b>%1 Reports</b><hr><p>Use the ").arg(name)), qPrintable(text));
    else
        QVERIFY2(!text.contains(QLatin1String("Reports</b>")), qPrintable(text));

    // A clone is the same class, not initialised.
    std::unique_ptr<vxReportBuilder> copy(report->clone());
    QCOMPARE(copy->id(), id);
    QCOMPARE(copy->kind(), kind);
    // The empty name tells a clone from a created report, whose _Name was filled above.
    QVERIFY(copy->settings()._Name.isEmpty());
}

void tst_vxRankingReportFactory::unknownKindOrId_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    // Id 3 is the gap between 2 and 4 in the stock table, and 13 is one past its highest ranking
    // id.
    QTest::newRow("ranking id 3") << 1 << 3;
    QTest::newRow("ranking id 13") << 1 << 13;
    QTest::newRow("ranking id 0") << 1 << 0;
    // Id 100 exists under kind 2 only, so this row and the next show that an id counts only
    // together with its kind.
    QTest::newRow("ranking id 100") << 1 << 100;
    QTest::newRow("news id 1") << 2 << 1;
    QTest::newRow("kind 0") << 0 << 1;
    QTest::newRow("kind 3") << 3 << 100;
}

void tst_vxRankingReportFactory::unknownKindOrId()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    const vxRankingReportFactory factory;
    const vxReportingFactory &base = factory;
    QCOMPARE(base.create(kind, id), nullptr);
}

QTEST_MAIN(tst_vxRankingReportFactory)
#include "tst_vxrankingreportfactory.moc"
