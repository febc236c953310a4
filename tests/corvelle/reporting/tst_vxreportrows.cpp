// Report rows hold each value once: the rows a statement gives reach the
// chart and the report tree as they were read, not copied.

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "treportcolumns.h"
#include "treportfixture.h"
#include "vxreportrows.h"
#include "vxsqlcells.h"

namespace {

// A standard report whose run reads its statement as the chart and window runs do.
class tRowsReport : public tStandardReport
{
public:
    bool readAll(vxReportRows &rows, QString *error)
    {
        return readStatement(statement(), "test", rows, error);
    }
};

crPositionSummary layout(std::initializer_list<crColumn> columns, int type = 0, int chartStyle = 0)
{
    crPositionSummary rc;
    rc._Type = type;
    rc._ChartStyle = chartStyle;
    for (crColumn column : columns) {
        column._Sort = column.crAggregate._FunctionName.isEmpty() ? 1 : 0;
        rc.crColumns.push_back(column);
    }
    return rc;
}

// Engine, keyword, the best rank and the count of results.
crPositionSummary bestAndCount(int type = 0, int chartStyle = 0)
{
    crColumn best = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN"));
    best._Name = QStringLiteral("Best");
    crColumn results = tRank(QStringLiteral("ri_item_rank3"), QStringLiteral("COUNT"));
    results._Name = QStringLiteral("Results");
    return layout({ tEngine(), tKeyword(), best, results }, type, chartStyle);
}

// Open the backend's project with the fixture rows, or skip when its server
// is not running (fail when the servers are required).
#define T_OPEN_PROJECT(project, backend)                                                                     \
    do {                                                                                                     \
        if (!(project).open((backend), _dir.path())) {                                                       \
            if (!(project).skipReason().isEmpty() && !tRkProject::serversRequired())                         \
                QSKIP(qPrintable((project).skipReason()));                                                   \
            QFAIL(qPrintable((project).error() + (project).skipReason()));                                   \
        }                                                                                                    \
        QVERIFY2(tFillReportProject(project), qPrintable((project).error()));                                \
    } while (false)

} // namespace

class tst_vxReportRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsHeldOnce_data();
    void rowsHeldOnce();

private:
    QTemporaryDir _dir;
};

void tst_vxReportRows::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_vxReportRows::rowsHeldOnce_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("chartStyle");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        const QString name = QString::fromLatin1(backend);
        QTest::addRow("%s: flat series chart", backend) << name << 2 << 0;
        QTest::addRow("%s: grouped series chart", backend) << name << 2 << 1;
        QTest::addRow("%s: columnar in the window", backend) << name << 0 << 0;
    }
}

// A run that reads its rows whole (a chart, a columnar report shown in the
// window) holds them once: at no point do the blocks of the process hold
// more than one read of the statement keeps.
void tst_vxReportRows::rowsHeldOnce()
{
    QFETCH(QString, backend);
    QFETCH(int, type);
    QFETCH(int, chartStyle);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    tRowsReport report;
    report.initialize();
    // Every host.
    report.filtersRef().crDomains.crCategories.clear();
    report.use(
        chartStyle == 0 && type == 2 ? layout({ tEngine(), tRank() }, type) : bestAndCount(type, chartStyle));
    const int output = type == 2 ? 6 : 1;

    QThreadPool::globalInstance()->waitForDone();
    const qsizetype before = vxSqlCells::blockBytes();
    qsizetype once = 0;
    {
        vxReportRows rows;
        QString error;
        QVERIFY2(report.readAll(rows, &error), qPrintable(error));
        QVERIFY(rows.count() > 1);
        once = vxSqlCells::blockBytes() - before;
    }
    QVERIFY(once > 0);
    vxSqlCells::resetPeakBlockBytes();
    report.run(output);
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText()));
    QVERIFY(output == 6 ? report.chartData().cols() > 1 : !tDump(report.report()).isEmpty());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(vxSqlCells::peakBlockBytes() - before, once);
    QCOMPARE(vxSqlCells::blockBytes(), before);
}

QTEST_MAIN(tst_vxReportRows)
#include "tst_vxreportrows.moc"
