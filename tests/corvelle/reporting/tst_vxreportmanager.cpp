// The report manager over real widgets (offscreen) and real projects: the
// report tree and its items, filling it on SQLite, PostgreSQL and MariaDB,
// custom reports stored, copied, edited and removed (also when the database
// refuses), the custom report files of the reports folders, import and
// export, and the small tables of names, filters and extensions.

#include <memory>

#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <sqlite3.h>

#include "crcustomreport.h"
#include "tbackendender.h"
#include "tmanagerfixture.h"
#include "treportcolumns.h"
#include "treportfixture.h"
#include "trkproject.h"
#include "vxcustomreportitem.h"
#include "vxcustomreportoutline.h"
#include "vxdatabaselocker.h"
#include "vxranking.h"
#include "vxreportfileindex.h"
#include "vxfolders.h"
#include "vxrankingreportfactory.h"
#include "vxreportkeys.h"
#include "vxreportbuilder.h"
#include "vxreportslistview.h"
#include "vxsqlnative.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;

QStringList topLevelTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Makes a stock report's pending custom items first, as a walk over its
// children must.
QStringList childTexts(QTreeWidgetItem *item)
{
    if (auto *stock = dynamic_cast<vxStandardReportItem *>(item))
        stock->makeCustomItems();
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// A custom report of a stock report, stored in the project as the copy
// command stores it.
vxReportBuilder *storedCustomReport(int standardId, const QString &name)
{
    vxReportBuilder *report = kFactory.create(standardId == 100 ? 2 : 1, standardId);
    if (!report)
        return nullptr;
    crReportSettings settings = report->settings();
    settings._Name = name;
    report->setSettings(settings);
    if (!vxReportBuilder::insertCustomReport(report)) {
        delete report;
        return nullptr;
    }
    return report;
}

// A ".cr" file of a stock report's own definition under another name.
crCustomReport documentOf(int standardId, const QString &name, const QString &title = QString())
{
    std::unique_ptr<vxReportBuilder> report(kFactory.create(1, standardId));
    crCustomReport document;
    document._ModuleID = 2000;
    document._GroupID = 1;
    document._StandardReportID = standardId;
    document.crReportSettings.fromString(report->reportSettingsXml());
    document.crReportSettings._Name = name;
    if (!title.isEmpty())
        document.crReportSettings._Title = title;
    document.crReportFilters.fromString(report->reportFiltersXml());
    document.crPositionSummary.fromString(report->reportColumnsXml());
    return document;
}

// A custom report of stock report 2 of a layout type, stored (below the
// first item, the fill would make it, as it selects it).
vxReportBuilder *storedOfType(const QString &name, int type)
{
    std::unique_ptr<vxReportBuilder> report(kFactory.create(1, 2));
    crPositionSummary columns;
    if (!columns.fromString(report->reportColumnsXml()))
        return nullptr;
    columns._Type = type;
    if (!report->setReportColumnsXml(columns.toString()))
        return nullptr;
    crReportSettings settings = report->settings();
    settings._Name = name;
    report->setSettings(settings);
    if (!vxReportBuilder::insertCustomReport(report.get()))
        return nullptr;
    return report.release();
}

// Counts the reports it makes: a fill makes none.
struct tCountingFactory : vxRankingReportFactory
{
    vxReportBuilder *create(int kind, int id) const override
    {
        ++made;
        return vxRankingReportFactory::create(kind, id);
    }
    mutable int made = 0;
};

// What the tree shows of each custom report, one line each: id, text,
// picture, tooltip, then the identity the duplicate check takes (asked
// last: where the outline does not tell it, the report is made for it).
QStringList customItems(vxReportManager &manager)
{
    QStringList lines;
    QList<vxCustomReportItem *> items;
    QTreeWidget *tree = manager.listView();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (auto *stock = dynamic_cast<vxStandardReportItem *>(tree->topLevelItem(i)))
            stock->makeCustomItems();
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            auto *item = dynamic_cast<vxCustomReportItem *>(tree->topLevelItem(i)->child(j));
            if (!item)
                continue;
            items << item;
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(item->customReportId())
                         .arg(item->text(0), item->data(0, Qt::UserRole).toString(), item->toolTip(0));
        }
    }
    for (int i = 0; i < items.size(); ++i)
        lines[i] += QLatin1Char('|') + QString::fromLatin1(items.at(i)->identity().toHex());
    return lines;
}

// How many custom report items the tree holds, made so far.
int customItemCount(QTreeWidget *tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        count += dynamic_cast<vxCustomReportItem *>(*it) ? 1 : 0;
    return count;
}

// Each child's text and picture, "text|picture".
QStringList childLooks(const QTreeWidgetItem *item)
{
    QStringList looks;
    for (int i = 0; i < item->childCount(); ++i)
        looks << item->child(i)->text(0) + QLatin1Char('|')
                + item->child(i)->data(0, Qt::UserRole).toString();
    return looks;
}

// An SQLite authorizer that refuses BEGIN, and nothing else.
int refuseBegin(void *, int action, const char *what, const char *, const char *, const char *)
{
    return action == SQLITE_TRANSACTION && qstrcmp(what, "BEGIN") == 0 ? SQLITE_DENY : SQLITE_OK;
}

// Sets (or with null, removes) the authorizer of the project's connection.
bool authorize(int (*authorizer)(void *, int, const char *, const char *, const char *, const char *))
{
    vxDatabaseLocker locker;
    sqlite3 *handle = locker ? vxSqlNative::sqlite(*locker.database()) : nullptr;
    return handle && sqlite3_set_authorizer(handle, authorizer, nullptr) == SQLITE_OK;
}

const QStringList kNewTree { "Position Summary", "Best Positions", "Top Positions", "Top Pages", "Indexed Pages",
    "Competitor Summary", "Keyword Competition", "Spelling Suggestions", "Search Engine Summary",
    "Sponsored Listings", "Position Change", "Article Summary" };

} // namespace

class tst_vxReportManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeItems();
    void tables();

    void fill_data();
    void fill();
    void reportsMadeWhenAsked();
    void customItemsWhenNeeded_data();
    void customItemsWhenNeeded();
    void widestPendingRow_data();
    void widestPendingRow();
    void storage_data();
    void storage();
    void fileName_data();
    void fileName();
    void storageFailures();
    void copyAndEdit();
    void removeShownCustomReport();
    void storedOutlines_data();
    void storedOutlines();
    void olderProject_data();
    void olderProject();
    void changedOutside_data();
    void changedOutside();

    void reportFiles();
    void reportFilesOfABigFolder();
    void reportFilesOneRefused_data();
    void reportFilesOneRefused();
    void reportFilesWithoutTransaction();
    void reportFilesBetweenFills_data();
    void reportFilesBetweenFills();
    void importAndExport();
    void contextMenu();
    void readFailsInWindow_data();
    void readFailsInWindow();
    void connectionEndedInWindow();

private:
    bool openProject(const QString &backend);
    QString reportsFolder() const { return folders->path(QStringLiteral("reports")); }
    QString customReportsFolder() const
    {
        return vxFolders::addSeparator(folders->path(QStringLiteral("custom reports")));
    }

    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_vxReportManager::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    QLocale::setDefault(QLocale::c());
}

void tst_vxReportManager::init()
{
    // The folders start empty for every test.
    for (const QString &folder : { reportsFolder(), customReportsFolder() }) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

void tst_vxReportManager::cleanup()
{
    _project.close();
}

bool tst_vxReportManager::openProject(const QString &backend)
{
    if (_project.open(backend, _dir.path()))
        return true;
    // Callers return at once: a project that could not be opened fails the
    // test unless its server may be missing here.
    if (!_project.skipReason().isEmpty() && !tRkProject::serversRequired())
        QTest::qSkip(qPrintable(_project.skipReason()), __FILE__, __LINE__);
    else
        QTest::qFail(qPrintable(_project.error() + QLatin1Char(' ') + _project.skipReason()), __FILE__, __LINE__);
    return false;
}

// The items: count texts, pictures, what can be selected, double clicks, and
// the reports going with their items.
void tst_vxReportManager::treeItems()
{
    vxReportsListView view;
    view.resize(300, 300);
    view.show();
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("Reports"));

    QPointer<vxReportBuilder> stockReport(kFactory.create(1, 1));
    auto *stock = new vxStandardReportItem(&view, nullptr, QStringLiteral("Position Summary"), 1, stockReport);
    QCOMPARE(stock->text(0), QStringLiteral("Position Summary"));
    QCOMPARE(stock->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_group_16.png"));
    QVERIFY(!stock->icon(0).isNull());

    QList<QPointer<vxReportBuilder>> reports;
    vxCustomReportItem *last = nullptr;
    for (int i = 0; i < 3; ++i) {
        reports << kFactory.create(1, 1);
        last = new vxCustomReportItem(stock, last, QStringLiteral("Custom %1").arg(i), reports.last());
        if (i == 0) {
            stock->updateText();
            QCOMPARE(stock->text(0), QStringLiteral("Position Summary (1 report)"));
        }
    }
    stock->updateText();
    QCOMPARE(stock->text(0), QStringLiteral("Position Summary (3 reports)"));
    QCOMPARE(childTexts(stock), (QStringList { "Custom 0", "Custom 1", "Custom 2" }));
    QCOMPARE(last->groupId(), 1);
    QCOMPARE(last->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_columnar_16.png"));

    // An edit that makes the report a chart changes its picture.
    crPositionSummary columns;
    QVERIFY(columns.fromString(reports.last()->reportColumnsXml()));
    columns._Type = 2;
    QVERIFY(reports.last()->setReportColumnsXml(columns.toString()));
    last->setTypeIcon(reports.last());
    QCOMPARE(last->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_chart_16.png"));
    columns._Type = 1;
    QVERIFY(reports.last()->setReportColumnsXml(columns.toString()));
    last->setTypeIcon(reports.last());
    QCOMPARE(last->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_crosstab_16.png"));

    // The stock report becomes current without being selected.
    view.setCurrentItem(stock);
    QCOMPARE(view.currentItem(), stock);
    QVERIFY(!stock->isSelected());
    view.setCurrentItem(last);
    QVERIFY(last->isSelected());

    // A double click runs; it never opens or closes the item.
    stock->setExpanded(true);
    QSignalSpy doubleClicks(&view, &vxReportsListView::doubleClick);
    const QPoint onStock = view.visualItemRect(stock).center();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, onStock);
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(doubleClicks.at(0).at(0).value<QTreeWidgetItem *>(), stock);
    QVERIFY(stock->isExpanded());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view.viewport()->height() - 5));
    QCOMPARE(doubleClicks.count(), 1);

    // Return and Space on the current item.
    QSignalSpy returns(&view, &vxReportsListView::returnPressed);
    QSignalSpy spaces(&view, &vxReportsListView::spacePressed);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(returns.count(), 1);
    QCOMPARE(spaces.count(), 1);

    // The stock item takes its custom items and every report with it.
    delete stock;
    QVERIFY(!stockReport);
    for (const QPointer<vxReportBuilder> &report : reports)
        QVERIFY(!report);
}

void tst_vxReportManager::tables()
{
    QCOMPARE(vxReportManager::moduleName(1500), QStringLiteral("Unknown Module"));
    QCOMPARE(vxReportManager::moduleName(1000), QStringLiteral("Website"));
    QCOMPARE(vxReportManager::moduleName(2000), QStringLiteral("Ranking"));
    QCOMPARE(vxReportManager::outputTypeForFormat(QStringLiteral("HTML")), 1);
    QCOMPARE(vxReportManager::outputTypeForFormat(QStringLiteral("Csv")), 2);
    QCOMPARE(vxReportManager::outputTypeForFormat(QStringLiteral("chart")), 6);
    QCOMPARE(vxReportManager::outputTypeForFormat(QStringLiteral("png")), 0);
    const QStringList extensions { "", ".html", ".csv", ".xml", ".sql", ".html", ".png", "" };
    const QStringList filters { "", "Web Page (*.htm *.html)", "CSV File (*.csv)", "XML File (*.xml)",
        "SQL File (*.sql)", "Web Page (*.htm *.html)", "Chart Image File (*.png)", "" };
    for (int type = 0; type < 8; ++type) {
        QCOMPARE(vxReportManager::extensionForType(type), extensions.at(type));
        QCOMPARE(vxReportManager::fileFilter(type), filters.at(type));
    }
    QCOMPARE(vxReportManager::withExtension(QStringLiteral("/a.b/report"), QStringLiteral(".csv")),
        QStringLiteral("/a.b/report.csv"));
    QCOMPARE(vxReportManager::withExtension(QStringLiteral("report.txt"), QStringLiteral(".csv")),
        QStringLiteral("report.txt"));
    QCOMPARE(vxReportManager::withExtension(QStringLiteral("report."), QStringLiteral(".csv")),
        QStringLiteral("report.csv"));
    QCOMPARE(vxReportManager::withExtension(QStringLiteral("report"), QString()), QStringLiteral("report"));
}

void tst_vxReportManager::fill_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// A new project lists the stock reports by display order; an opened one by
// ids, each with its custom reports in display order (twelve of them: text
// sorting would put "10" before "2"). A stock report the factory does not
// know is left out with its custom reports.
void tst_vxReportManager::fill()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_standard_reports SET display_order=0 WHERE standard_report_id=12")));
    QVERIFY(_project.exec(QStringLiteral("INSERT INTO rk_standard_reports (standard_report_id, report_group_id, "
                                         "name, display_order) VALUES (3, 1, 'Retired Report', 3)")));
    QVERIFY(_project.exec(QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order) "
                                         "VALUES (3, 'Orphan', 0)")));

    tManagerHost host;
    vxReportManager &manager = *host.manager;
    host.manager->fillReportTree(QStringLiteral("rk_"), &kFactory);
    QStringList expected = kNewTree;
    expected.move(expected.indexOf(QStringLiteral("Position Change")), 0);
    QCOMPARE(topLevelTexts(manager.listView()), expected);
    QCOMPARE(manager.currentItem(), manager.listView()->topLevelItem(0));

    // Twelve custom reports of Position Summary, stored out of order.
    for (int i = 0; i < 12; ++i) {
        std::unique_ptr<vxReportBuilder> report(storedCustomReport(1, QStringLiteral("Custom %1").arg(i)));
        QVERIFY(report);
        QCOMPARE(_project.scalar(QStringLiteral("SELECT display_order FROM rk_custom_reports WHERE "
                                                "custom_report_id=?"),
                     { report->customReportId() })
                     .toInt(),
            i);
    }
    std::unique_ptr<vxReportBuilder> news(storedCustomReport(100, QStringLiteral("News custom")));
    QVERIFY(news);
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET display_order=20 WHERE name='Custom 3'")));
    // A stock report id SQLite keeps as a blob sorts after every number, yet
    // reads as its number: listed after that stock report's own.
    const bool blob = backend == QLatin1String("sqlite");
    if (blob)
        QVERIFY(_project.exec(QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, "
                                             "display_order) VALUES (CAST('1' AS BLOB), 'Stored as a blob', 0)")));

    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QStringList byId = kNewTree;
    byId.replace(0, QStringLiteral("Position Summary (%1 reports)").arg(blob ? 13 : 12));
    byId.replace(byId.size() - 1, QStringLiteral("Article Summary (1 report)"));
    QCOMPARE(topLevelTexts(manager.listView()), byId);
    QTreeWidgetItem *summary = manager.listView()->topLevelItem(0);
    QStringList customs;
    for (int i : { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 3 })
        customs << QStringLiteral("Custom %1").arg(i);
    if (blob)
        customs << QStringLiteral("Stored as a blob");
    QCOMPARE(childTexts(summary), customs);
    auto *first = dynamic_cast<vxCustomReportItem *>(summary->child(0));
    QVERIFY(first);
    QCOMPARE(first->report()->customReportId(),
        _project.scalar(QStringLiteral("SELECT custom_report_id FROM rk_custom_reports WHERE name='Custom 0'")).toInt());
    QCOMPARE(first->report()->reportName(), QStringLiteral("Custom 0"));
    // The first stock report is open with its first custom report current.
    QVERIFY(summary->isExpanded());
    QCOMPARE(manager.currentItem(), first);
    QCOMPARE(childTexts(manager.listView()->topLevelItem(11)).size(), 1);

    // Empty report tables: no item, nothing current.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM rk_standard_reports")));
    QSignalSpy none(&manager, &vxReportManager::noReportSelected);
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QCOMPARE(manager.listView()->topLevelItemCount(), 0);
    QVERIFY(!manager.currentItem());
    QCOMPARE(none.count(), 1);
}

// Making reports is most of what a tree costs: a fill makes none, not even
// for a reports folder's copy of a stored custom report (the outline of the
// stored texts tells it is one, whether the file is new or known); each is
// made the first time it is asked for, a custom report without its stock
// report. A definition that only turns out damaged when it is made is listed
// by its outline until then.
void tst_vxReportManager::reportsMadeWhenAsked()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    std::unique_ptr<vxReportBuilder> custom(storedCustomReport(8, QStringLiteral("Mine")));
    QVERIFY(custom);
    std::unique_ptr<vxReportBuilder> stock(kFactory.create(1, 8));
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (8, 'Filters cut', 1, ?, '<crReportFilters><crEngines', ?)"),
        { stock->reportSettingsXml(), stock->reportColumnsXml() }));
    QVERIFY(documentOf(8, QStringLiteral("Mine")).writeFile(reportsFolder() + QStringLiteral("mine.cr")));
    struct CountingFactory : vxRankingReportFactory
    {
        vxReportBuilder *create(int kind, int id) const override
        {
            made << id;
            return vxRankingReportFactory::create(kind, id);
        }
        mutable QList<int> made;
    } factory;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    QStringList expected = kNewTree;
    expected.replace(expected.indexOf(QStringLiteral("Keyword Competition")),
        QStringLiteral("Keyword Competition (2 reports)"));
    for (const char *open : { "file new", "file known" }) {
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
        QCOMPARE(topLevelTexts(manager.listView()), expected);
        QVERIFY2(factory.made.isEmpty(), open);
    }
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 2);
    // Nor an item: the duplicate check took the outlines of the rows.
    QCOMPARE(customItemCount(manager.listView()), 0);
    vxStandardReportItem *keywords = manager.findStandardItem(8, 1);

    vxReportBuilder *summary = manager.findReport(1, 10, 0);
    QVERIFY(summary);
    QCOMPARE(summary->id(), 10);
    QCOMPARE(manager.findReport(1, 10, 0), summary);
    QCOMPARE(factory.made, QList<int> { 10 });
    // Found by id, as a batch run finds it, its stock report never opened.
    vxReportBuilder *mine = manager.findReport(1, 8, custom->customReportId());
    QVERIFY(mine);
    QCOMPARE(mine->reportName(), QStringLiteral("Mine"));
    QCOMPARE(factory.made, (QList<int> { 10, 8 }));
    QCOMPARE(customItemCount(manager.listView()), 2);
    QCOMPARE(childTexts(keywords), (QStringList { "Mine", "Filters cut" }));
    QCOMPARE(keywords->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_columnar_16.png"));
    // Unknown stock ids have no item.
    QVERIFY(!manager.findStandardItem(3, 1));

    // Selected, it is made; its own page shows.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Damaged custom report \\d+: its filters do not parse$")));
    manager.listView()->setCurrentItem(keywords->child(1));
    QCOMPARE(factory.made, (QList<int> { 10, 8, 8 }));
    QCOMPARE(keywords->child(1)->text(0), QStringLiteral("Filters cut (damaged)"));
    QCOMPARE(keywords->child(1)->data(0, Qt::UserRole).toString(), QStringLiteral("report_warning.png"));
    QVERIFY(host.browser->toPlainText().startsWith(QStringLiteral("Failed Creating Report")));
    manager.runAsHTML();
    QCOMPARE(factory.made, (QList<int> { 10, 8, 8 }));
}

void tst_vxReportManager::customItemsWhenNeeded_data()
{
    QTest::addColumn<QString>("need");
    QTest::addColumn<QStringList>("added"); // after the stored ones
    QTest::addColumn<int>("items"); // in the whole tree, then
    for (const char *need : { "opened", "opened by key", "opened by its indicator", "found by id" })
        QTest::newRow(need) << QString::fromLatin1(need) << QStringList() << 4;
    QTest::newRow("all opened") << "all opened" << QStringList() << 5;
    QTest::newRow("imported") << "imported" << QStringList { "Imported|rpt_columnar_16.png" } << 5;
}

// A fill makes the custom report items of the first stock report alone (it
// selects the first of them); the others' items are made, all of them in
// their order, when their stock report is opened or looked into. Until then
// the stock report counts them and shows that it can be opened; closing
// makes none.
void tst_vxReportManager::customItemsWhenNeeded()
{
    QFETCH(QString, need);
    QFETCH(QStringList, added);
    QFETCH(int, items);
    if (!openProject(QStringLiteral("sqlite")))
        return;
    delete storedCustomReport(1, QStringLiteral("Summary's own"));
    std::unique_ptr<vxReportBuilder> columnar(storedOfType(QStringLiteral("Columnar"), 0));
    std::unique_ptr<vxReportBuilder> chart(storedOfType(QStringLiteral("Chart"), 2));
    QVERIFY(columnar && chart);
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (2, 'Damaged', 2, '<crReportSettings><_Name>x', '', '')")));
    delete storedCustomReport(5, QStringLiteral("Pages' own"));

    tAnswerer answerer;
    tManagerHost host;
    host.window.show();
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    vxReportsListView *tree = manager.listView();
    QCOMPARE(customItemCount(tree), 1);
    QCOMPARE(manager.currentItem(), tree->topLevelItem(0)->child(0));
    vxStandardReportItem *best = manager.findStandardItem(2, 1);
    QCOMPARE(best->childCount(), 0);
    QCOMPARE(best->text(0), QStringLiteral("Best Positions (3 reports)"));
    QCOMPARE(best->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(tree->topLevelItem(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    manager.collapseAll();
    QCOMPARE(customItemCount(tree), 1);

    if (need == QLatin1String("opened")) {
        best->setExpanded(true);
    } else if (need == QLatin1String("opened by key")) {
        tree->setCurrentItem(best);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
    } else if (need == QLatin1String("opened by its indicator")) {
        const QRect row = tree->visualItemRect(best);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    } else if (need == QLatin1String("found by id")) {
        vxReportBuilder *found = manager.findReport(1, 2, chart->customReportId());
        QVERIFY(found);
        QCOMPARE(found->reportName(), QStringLiteral("Chart"));
    } else if (need == QLatin1String("all opened")) {
        manager.expandAll();
    } else if (need == QLatin1String("imported")) {
        manager.addCustomReportDocument(documentOf(2, QStringLiteral("Imported")));
    }
    QCOMPARE(customItemCount(tree), items);
    QCOMPARE(childLooks(best),
        QStringList({ "Columnar|rpt_columnar_16.png", "Chart|rpt_chart_16.png",
            "Damaged (damaged)|report_warning.png" })
            + added);
    QVERIFY(best->child(2)->toolTip(0).startsWith(QStringLiteral("Its definition could not be read: ")));
    QCOMPARE(best->text(0), QStringLiteral("Best Positions (%1 reports)").arg(3 + added.size()));
    QCOMPARE(best->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (need.startsWith(QLatin1String("opened")))
        QVERIFY(best->isExpanded());
    auto *second = dynamic_cast<vxCustomReportItem *>(best->child(1));
    QCOMPARE(second->customReportId(), chart->customReportId());
    // Made once: looking again adds nothing.
    best->makeCustomItems();
    manager.findReport(1, 2, columnar->customReportId());
    QCOMPARE(best->childCount(), 3 + added.size());
    QVERIFY(answerer.boxes.isEmpty());
}

void tst_vxReportManager::widestPendingRow_data()
{
    QTest::addColumn<int>("type"); // -1: damaged
    QTest::newRow("columnar") << 0;
    QTest::newRow("chart") << 2;
    QTest::newRow("damaged") << -1;
}

// The width the tree asks for counts the custom reports whose items are
// pending as those items will, without making them.
void tst_vxReportManager::widestPendingRow()
{
    QFETCH(int, type);
    if (!openProject(QStringLiteral("sqlite")))
        return;
    const QString name = QStringLiteral("A custom report named longer than any stock report");
    if (type < 0) {
        QVERIFY(_project.exec(
            QStringLiteral(
                "INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                "VALUES (2, ?, 0, '<crReportSettings><_Name>x', '', '')"),
            { name }));
    } else {
        delete storedOfType(name, type);
    }
    delete storedOfType(QStringLiteral("Short"), 1);
    tManagerHost host;
    host.window.show();
    vxReportManager &manager = *host.manager;
    vxReportsListView *tree = manager.listView();
    manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
    const int stockOnly = tree->widestRow();
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    const int pending = tree->widestRow();
    QCOMPARE(customItemCount(tree), 0);
    QVERIFY2(pending > stockOnly, qPrintable(QStringLiteral("%1 %2").arg(pending).arg(stockOnly)));
    manager.expandAll();
    QCOMPARE(customItemCount(tree), 2);
    QCOMPARE(tree->widestRow(), pending);
}

void tst_vxReportManager::storage_data()
{
    fill_data();
}

// Display orders per stock report, the new row's id, update and delete.
void tst_vxReportManager::storage()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    std::unique_ptr<vxReportBuilder> a(storedCustomReport(1, QStringLiteral("First")));
    std::unique_ptr<vxReportBuilder> b(storedCustomReport(1, QStringLiteral("Second")));
    std::unique_ptr<vxReportBuilder> c(storedCustomReport(2, QStringLiteral("Other stock")));
    QVERIFY(a && b && c);
    QCOMPARE(_project.rows(QStringLiteral("SELECT custom_report_id, standard_report_id, name, display_order FROM "
                                          "rk_custom_reports ORDER BY custom_report_id")),
        (QStringList { QStringLiteral("%1|1|First|0").arg(a->customReportId()),
            QStringLiteral("%1|1|Second|1").arg(b->customReportId()),
            QStringLiteral("%1|2|Other stock|0").arg(c->customReportId()) }));
    QVERIFY(b->customReportId() > a->customReportId());

    // The stored documents give the same report back.
    const QString rs = _project.scalar(QStringLiteral("SELECT rs FROM rk_custom_reports WHERE custom_report_id=?"),
                                  { a->customReportId() })
                           .toString();
    crReportSettings settings;
    QVERIFY(settings.fromString(rs));
    QCOMPARE(settings._Name, QStringLiteral("First"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT rc FROM rk_custom_reports WHERE custom_report_id=?"),
                 { a->customReportId() })
                 .toString(),
        a->reportColumnsXml());

    crReportSettings renamed = b->settings();
    renamed._Name = QStringLiteral("Renamed");
    b->setSettings(renamed);
    QVERIFY(vxReportBuilder::updateCustomReport(b.get()));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT name FROM rk_custom_reports WHERE custom_report_id=?"),
                 { b->customReportId() })
                 .toString(),
        QStringLiteral("Renamed"));

    // The question answered with Cancel deletes nothing.
    tAnswerer answerer;
    QSignalSpy deleted(a.get(), &vxReportBuilder::customReportDeleted);
    answerer.onBox([](const vxMessageRequest &) { return 1; });
    a->deleteCustomReport();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).caption, QStringLiteral("Delete Custom Report"));
    QCOMPARE(answerer.boxes.at(0).text, QStringLiteral("Are you sure you want to delete the 'First' custom report?"));
    QCOMPARE(deleted.count(), 0);
    answerer.onBox([](const vxMessageRequest &) { return 0; });
    a->deleteCustomReport();
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 2);
}

void tst_vxReportManager::fileName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cross-tab") << 1 << "Top Pages" << "My Pages" << "TopPages_xMyPages";
    QTest::newRow("chart, slashes") << 2 << "Top/Pages" << "My\\Pages now" << "TopPages_cMyPagesnow";
    QTest::newRow("columnar") << 0 << "Top Pages" << "My Pages" << "TopPages_MyPages";
}

void tst_vxReportManager::fileName()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    std::unique_ptr<vxReportBuilder> report(kFactory.create(1, 5));
    crPositionSummary columns;
    QVERIFY(columns.fromString(report->reportColumnsXml()));
    columns._Type = type;
    QVERIFY(report->setReportColumnsXml(columns.toString()));
    crReportSettings settings = report->settings();
    settings._Title = title;
    settings._Name = name;
    report->setSettings(settings);
    QCOMPARE(report->customReportFileName(), expected);
}

// A statement the database refuses shows the check text and changes nothing:
// no row, no signal, the report as it was.
void tst_vxReportManager::storageFailures()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    std::unique_ptr<vxReportBuilder> kept(storedCustomReport(1, QStringLiteral("Kept")));
    QVERIFY(kept);
    for (const char *event : { "INSERT", "UPDATE", "DELETE" })
        QVERIFY(_project.refuse(QStringLiteral("refuse_%1").arg(QLatin1String(event)), QLatin1String(event),
            QStringLiteral("rk_custom_reports"), QStringLiteral("1=1"),
            QStringLiteral("refused by the test")));

    tAnswerer answerer;
    std::unique_ptr<vxReportBuilder> stock(kFactory.create(1, 1));
    QSignalSpy added(stock.get(), &vxReportBuilder::customReportAdded);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(Failed inserting Custom Report\\)")));
    QVERIFY(!stock->addImportedCustomReport(stock->reportSettingsXml(), stock->reportFiltersXml(), stock->reportColumnsXml()));
    QCOMPARE(added.count(), 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes.at(0).text.startsWith(QStringLiteral("Failed inserting Custom Report")),
        qPrintable(answerer.boxes.at(0).text));
    QVERIFY(answerer.boxes.at(0).text.contains(QStringLiteral("refused by the test")));

    // An edit whose update fails puts the report back as stored.
    vxReportBuilder::setCustomReportDialog([](vxReportBuilder *, vxReportBuilder *target, const QString &, const QString &) {
        crReportSettings settings = target->settings();
        settings._Name = QStringLiteral("Not stored");
        target->setSettings(settings);
        return true;
    });
    QSignalSpy edited(kept.get(), &vxReportBuilder::customReportEdited);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(Failed updating Custom Report\\)")));
    kept->editCustomReport();
    vxReportBuilder::setCustomReportDialog(nullptr);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(kept->reportName(), QStringLiteral("Kept"));
    QVERIFY(answerer.boxes.last().text.startsWith(QStringLiteral("Failed updating Custom Report")));

    QSignalSpy deleted(kept.get(), &vxReportBuilder::customReportDeleted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(Failed deleting Custom Report\\)")));
    kept->deleteCustomReport();
    QCOMPARE(deleted.count(), 0);
    QVERIFY(answerer.boxes.last().text.startsWith(QStringLiteral("Failed deleting Custom Report")));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports")), QStringList { "Kept" });
}

// Copy and edit through the custom report dialog (here a stand-in that
// writes the pages' result), and both without a dialog.
void tst_vxReportManager::copyAndEdit()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
    auto *summary = dynamic_cast<vxStandardReportItem *>(manager.listView()->topLevelItem(0));
    QVERIFY(summary);
    manager.listView()->setCurrentItem(summary);

    // No dialog yet: nothing opens, a debug line says so.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Copy Custom Report: no custom report dialog")));
    manager.addCustomReport();
    QCOMPARE(summary->childCount(), 0);

    struct Call
    {
        QString sourceName, objectName, caption;
        bool sameReport;
    };
    QList<Call> calls;
    bool accept = false;
    QString newName;
    vxReportBuilder::setCustomReportDialog(
        [&](vxReportBuilder *source, vxReportBuilder *target, const QString &objectName, const QString &caption) {
            calls << Call { source->reportName(), objectName, caption, source == target };
            if (accept) {
                crReportSettings settings = source->settings();
                settings._Name = newName;
                target->setSettings(settings);
            }
            return accept;
        });

    manager.addCustomReport();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).sourceName, QStringLiteral("Position Summary"));
    QCOMPARE(calls.at(0).objectName, QStringLiteral("add_custom_report"));
    QCOMPARE(calls.at(0).caption, QStringLiteral("Copy Custom Report - Position Summary"));
    QVERIFY(!calls.at(0).sameReport);
    QCOMPARE(summary->report()->reportName(), QStringLiteral("Position Summary"));
    QCOMPARE(summary->childCount(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 0);

    accept = true;
    newName = QStringLiteral("My summary");
    manager.addCustomReport();
    QCOMPARE(summary->report()->reportName(), QStringLiteral("Position Summary"));
    QCOMPARE(childTexts(summary), QStringList { "My summary" });
    QCOMPARE(summary->text(0), QStringLiteral("Position Summary (1 report)"));
    auto *copy = dynamic_cast<vxCustomReportItem *>(summary->child(0));
    QCOMPARE(manager.currentItem(), copy);
    // Shown at once, in the output last used (none yet: the page).
    QCOMPARE(manager.displayedType(), 1);
    QCOMPARE(manager.displayedReport(), copy->report());
    QCOMPARE(_project.rows(QStringLiteral("SELECT custom_report_id, name FROM rk_custom_reports")),
        QStringList { QStringLiteral("%1|My summary").arg(copy->report()->customReportId()) });

    // Edit: the same report on both sides; its row and item follow.
    newName = QStringLiteral("Edited summary");
    manager.editCustomReport();
    QCOMPARE(calls.last().objectName, QStringLiteral("edit_custom_report"));
    QCOMPARE(calls.last().caption, QStringLiteral("Edit Custom Report - My summary"));
    QVERIFY(calls.last().sameReport);
    QCOMPARE(copy->text(0), QStringLiteral("Edited summary"));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports")), QStringList { "Edited summary" });

    // A copy of a custom report is a second custom report of its stock report.
    newName = QStringLiteral("Copy of the copy");
    manager.addCustomReport();
    QCOMPARE(calls.last().sourceName, QStringLiteral("Edited summary"));
    QCOMPARE(childTexts(summary), (QStringList { "Edited summary", "Copy of the copy" }));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name, display_order FROM rk_custom_reports ORDER BY display_order")),
        (QStringList { "Edited summary|0", "Copy of the copy|1" }));
    vxReportBuilder::setCustomReportDialog(nullptr);

    // Edit of a stock report does nothing.
    manager.listView()->setCurrentItem(summary);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ASSERT: \"item\"")));
    manager.editCustomReport();
}

// Removing the shown custom report clears the display; the neighbour below
// (else above, else the stock report) becomes current; the report object
// goes only after the signal that removed it has returned.
void tst_vxReportManager::removeShownCustomReport()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    for (const char *name : { "One", "Two", "Three" })
        delete storedCustomReport(1, QLatin1String(name));
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidgetItem *summary = manager.listView()->topLevelItem(0);
    QCOMPARE(childTexts(summary), (QStringList { "One", "Two", "Three" }));

    tAnswerer answerer;
    manager.listView()->setCurrentItem(summary->child(1));
    manager.runAsCSV();
    QCOMPARE(manager.displayedType(), 2);
    QVERIFY(!host.browser->toPlainText().isEmpty());
    QPointer<vxReportBuilder> removed = dynamic_cast<vxReportItem *>(summary->child(1))->report();
    QSignalSpy displayed(&manager, &vxReportManager::reportDisplayed);
    manager.deleteCustomReport();
    QCOMPARE(displayed.count(), 1);
    QCOMPARE(manager.displayedType(), 0);
    QVERIFY(!manager.displayedReport());
    QVERIFY(host.browser->toPlainText().isEmpty());
    QCOMPARE(childTexts(summary), (QStringList { "One", "Three" }));
    QCOMPARE(summary->text(0), QStringLiteral("Position Summary (2 reports)"));
    QCOMPARE(manager.currentItem(), summary->child(1));
    QVERIFY(summary->child(1)->isSelected());
    QVERIFY(removed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!removed);

    // The last one: the one above; the only one: the stock report.
    manager.deleteCustomReport();
    QCOMPARE(manager.currentItem(), summary->child(0));
    manager.deleteCustomReport();
    QCOMPARE(manager.currentItem(), summary);
    QCOMPARE(summary->text(0), QStringLiteral("Position Summary"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 0);
    QCOMPARE(answerer.boxes.size(), 3);
}

void tst_vxReportManager::storedOutlines_data()
{
    fill_data();
}

// The outlines the project keeps beside the texts, written with every insert
// and update, give the tree the fill builds from the texts themselves:
// pictures, damage and identities alike, without making a report. Rows
// without a readable one (NULL, garbled, another version, empty) get theirs
// from the texts, and keep it.
void tst_vxReportManager::storedOutlines()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    std::unique_ptr<vxReportBuilder> columnar(storedOfType(QStringLiteral("Columnar"), 0));
    std::unique_ptr<vxReportBuilder> crosstab(storedOfType(QStringLiteral("Cross-tab"), 1));
    std::unique_ptr<vxReportBuilder> chart(storedOfType(QStringLiteral("Chart"), 2));
    QVERIFY(columnar && crosstab && chart);
    // Updated: renamed, and a chart no longer.
    crReportSettings renamed = chart->settings();
    renamed._Name = QStringLiteral("Was a chart");
    chart->setSettings(renamed);
    crPositionSummary columns;
    QVERIFY(columns.fromString(chart->reportColumnsXml()));
    columns._Type = 0;
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    QVERIFY(vxReportBuilder::updateCustomReport(chart.get()));
    // Stored by statements of the user's own, without an outline.
    std::unique_ptr<vxReportBuilder> stock(kFactory.create(1, 8));
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (8, 'By hand', 0, ?, ?, ?)"),
        { stock->reportSettingsXml(), stock->reportFiltersXml(), stock->reportColumnsXml() }));
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (8, 'Damaged', 1, '<crReportSettings><_Name>x', '', '')")));
    const QString unkept = QStringLiteral("SELECT name FROM rk_custom_reports WHERE ro IS NULL ORDER BY name");
    QCOMPARE(_project.rows(unkept), (QStringList { "By hand", "Damaged" }));

    tCountingFactory factory;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(factory.made, 0);
    const QStringList kept = customItems(manager);
    QCOMPARE(_project.rows(unkept), QStringList());
    QCOMPARE(kept.size(), 5);
    const auto shows = [&kept](int at, const QString &text, const QString &picture) {
        const QStringList fields = kept.value(at).split(QLatin1Char('|'));
        return fields.value(1) == text && fields.value(2) == picture;
    };
    QVERIFY2(shows(0, QStringLiteral("Columnar"), QStringLiteral("rpt_columnar_16.png")),
        qPrintable(kept.join(QLatin1Char('\n'))));
    QVERIFY(shows(1, QStringLiteral("Cross-tab"), QStringLiteral("rpt_crosstab_16.png")));
    QVERIFY(shows(2, QStringLiteral("Was a chart"), QStringLiteral("rpt_columnar_16.png")));
    QVERIFY(shows(3, QStringLiteral("By hand"), QStringLiteral("rpt_columnar_16.png")));
    QVERIFY(shows(4, QStringLiteral("Damaged (damaged)"), QStringLiteral("report_warning.png")));

    // The tree from the texts alone.
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET ro=NULL")));
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(factory.made, 0);
    QCOMPARE(customItems(manager), kept);

    // Outlines that do not read are read from the texts again.
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET ro='1;x;;' WHERE name='Columnar'")));
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET ro='9;2;;' WHERE name='Cross-tab'")));
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET ro='1;2;00;' WHERE name='Was a chart'")));
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET ro='' WHERE name='By hand'")));
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(factory.made, 0);
    QCOMPARE(customItems(manager), kept);
}

void tst_vxReportManager::olderProject_data()
{
    fill_data();
}

// A project of an older release has no outline column: its custom reports
// are stored and listed from their texts until it is opened, which adds the
// column; the next fill keeps the outlines. A report whose columns an older
// release wrote without the outline shows what they say at the next fill,
// without being made.
void tst_vxReportManager::olderProject()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    std::unique_ptr<vxReportBuilder> columnar(storedOfType(QStringLiteral("Columnar"), 0));
    std::unique_ptr<vxReportBuilder> crosstab(storedOfType(QStringLiteral("Cross-tab"), 1));
    QVERIFY(columnar && crosstab);
    tCountingFactory factory;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    const QStringList current = customItems(manager);
    QCOMPARE(current.size(), 2);

    // As the table of an older project is (its SQLite index had the stock
    // report id alone).
    if (backend == QLatin1String("sqlite"))
        QVERIFY(_project.exec(QStringLiteral("DROP INDEX ix_rk_custom_reports_standard")));
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE rk_custom_reports DROP COLUMN ro")));
    if (backend == QLatin1String("sqlite"))
        QVERIFY(_project.exec(QStringLiteral(
            "CREATE INDEX ix_rk_custom_reports_standard ON rk_custom_reports (standard_report_id)")));
    // As a program that has not opened it yet.
    vxCustomReportOutline::forgetColumns();
    std::unique_ptr<vxReportBuilder> chart(storedOfType(QStringLiteral("Chart"), 2));
    QVERIFY(chart);
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(factory.made, 0);
    const QStringList withChart = customItems(manager);
    QCOMPARE(withChart.mid(0, 2), current);
    QVERIFY2(withChart.value(2).contains(QLatin1String("|Chart|rpt_chart_16.png|")), qPrintable(withChart.value(2)));

    vxRanking module(nullptr);
    module.addReportOutlines();
    const QString unkept = QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports WHERE ro IS NULL");
    QCOMPARE(_project.scalar(unkept).toInt(), 3);
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(factory.made, 0);
    QCOMPARE(customItems(manager), withChart);
    QCOMPARE(_project.scalar(unkept).toInt(), 0);
    // Opened again: the column is there.
    module.addReportOutlines();
    QCOMPARE(_project.scalar(unkept).toInt(), 0);

    // The cross-tab made a chart outside the program.
    crPositionSummary columns;
    QVERIFY(columns.fromString(crosstab->reportColumnsXml()));
    columns._Type = 2;
    QVERIFY(_project.exec(QStringLiteral("UPDATE rk_custom_reports SET rc=? WHERE custom_report_id=?"),
        { columns.toString(), crosstab->customReportId() }));
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    const auto changed = [&manager] {
        vxStandardReportItem *stock = manager.findStandardItem(2, 1);
        stock->makeCustomItems();
        return dynamic_cast<vxCustomReportItem *>(stock->child(1));
    };
    QVERIFY(changed());
    QCOMPARE(changed()->customReportId(), crosstab->customReportId());
    QCOMPARE(changed()->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_chart_16.png"));
    const QByteArray listed = changed()->identity();
    QCOMPARE(factory.made, 0);
    QVERIFY(changed()->report());
    QCOMPARE(listed, vxReportFileIndex::identity(*changed()->report()));
    // Kept for the next fill.
    factory.made = 0;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
    QCOMPARE(changed()->data(0, Qt::UserRole).toString(), QStringLiteral("rpt_chart_16.png"));
    QCOMPARE(changed()->identity(), listed);
    QCOMPARE(factory.made, 0);
}

void tst_vxReportManager::changedOutside_data()
{
    fill_data();
}

// A report renamed by a statement of the user's own (as the Project Browser
// or an older release writes it, the kept outline left as it was): the next
// open lists it by its texts, and the reports folders' import goes by them
// too: a file of its old name is new to the project, one of its new name is
// a duplicate. Renamed again with the project open, the import command turns
// a file away only for a report whose stored texts it reads: a file of that
// name is new, one of the report imported beside it still a duplicate.
void tst_vxReportManager::changedOutside()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    std::unique_ptr<vxReportBuilder> held(storedOfType(QStringLiteral("Old name"), 0));
    QVERIFY(held);
    const auto documentNamed = [&held](const QString &name) {
        crCustomReport document;
        document._ModuleID = 2000;
        document._GroupID = 1;
        document._StandardReportID = 2;
        document.crReportSettings.fromString(held->reportSettingsXml());
        document.crReportSettings._Name = name;
        document.crPositionSummary.fromString(held->reportColumnsXml());
        return document;
    };
    const auto rename = [&](const QString &name) {
        return _project.exec(
            QStringLiteral("UPDATE rk_custom_reports SET name=?, rs=? WHERE custom_report_id=?"),
            { name, documentNamed(name).crReportSettings.toString(), held->customReportId() });
    };
    tAnswerer answerer;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);

    QVERIFY(rename(QStringLiteral("New name")));
    QVERIFY(documentNamed(QStringLiteral("Old name"))
                .writeFile(customReportsFolder() + QStringLiteral("old.cr")));
    QVERIFY(documentNamed(QStringLiteral("New name"))
                .writeFile(customReportsFolder() + QStringLiteral("new.cr")));
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    const QString names = QStringLiteral("SELECT name FROM rk_custom_reports ORDER BY custom_report_id");
    QCOMPARE(_project.rows(names), (QStringList { "New name", "Old name" }));
    vxStandardReportItem *stock = manager.findStandardItem(2, 1);
    QVERIFY(stock);
    QCOMPARE(childTexts(stock), (QStringList { "New name", "Old name" }));
    QCOMPARE(dynamic_cast<vxCustomReportItem *>(stock->child(0))->identity(),
        vxReportFileIndex::identity(documentNamed(QStringLiteral("New name"))));

    QVERIFY(rename(QStringLiteral("Third name")));
    manager.addCustomReportDocument(documentNamed(QStringLiteral("New name")));
    QCOMPARE(answerer.boxes.size(), 0);
    manager.addCustomReportDocument(documentNamed(QStringLiteral("Old name")));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(_project.rows(names), (QStringList { "Third name", "Old name", "New name" }));
}

// The ".cr" files of both reports folders are stored once, duplicates and
// damaged files skipped; opening the project again adds nothing.
void tst_vxReportManager::reportFiles()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    QVERIFY(documentOf(1, QStringLiteral("From the folder")).writeFile(reportsFolder() + QStringLiteral("a.cr")));
    QFile damaged(reportsFolder() + QStringLiteral("b.cr"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("\\x00\\x00\\x01\\x00 this is not a custom report");
    damaged.close();
    crCustomReport website = documentOf(1, QStringLiteral("Website's"));
    website._ModuleID = 1000;
    QVERIFY(website.writeFile(reportsFolder() + QStringLiteral("C.cr")));
    QVERIFY(documentOf(1, QStringLiteral("From the folder")).writeFile(customReportsFolder() + QStringLiteral("d.cr")));
    QVERIFY(documentOf(2, QStringLiteral("Second file")).writeFile(customReportsFolder() + QStringLiteral("e.cr")));
    crCustomReport unknownStock = documentOf(1, QStringLiteral("No such stock report"));
    unknownStock._StandardReportID = 77;
    QVERIFY(unknownStock.writeFile(customReportsFolder() + QStringLiteral("f.cr")));
    QVERIFY(documentOf(1, QStringLiteral("Not a report file")).writeFile(reportsFolder() + QStringLiteral("g.txt")));

    tManagerHost host;
    vxReportManager &manager = *host.manager;
    const QString b = reportsFolder() + QStringLiteral("b.cr");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Failed decompressing custom report: ") + b));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("The custom report is not for this module: 2000, ") + b));
    QTest::ignoreMessage(QtDebugMsg,
        qPrintable(QStringLiteral("The custom report is not for this module: 2000, ") + reportsFolder() + QStringLiteral("C.cr")));
    manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
    QTreeWidget *tree = manager.listView();
    QCOMPARE(childTexts(tree->topLevelItem(0)), QStringList { "From the folder" });
    QCOMPARE(childTexts(tree->topLevelItem(1)), QStringList { "Second file" });
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Position Summary (1 report)"));
    QCOMPARE(_project.rows(QStringLiteral("SELECT standard_report_id, name FROM rk_custom_reports ORDER BY name")),
        (QStringList { "1|From the folder", "2|Second file" }));
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QVERIFY(!tree->topLevelItem(1)->isExpanded());
    QCOMPARE(manager.currentItem(), tree->topLevelItem(0)->child(0));
    // The imported settings are the report's defaults.
    auto *imported = dynamic_cast<vxCustomReportItem *>(tree->topLevelItem(0)->child(0));
    QCOMPARE(imported->report()->defaultSettings()._Name, QStringLiteral("From the folder"));

    // Open the project again: the files are duplicates now, and known: the
    // damaged one is not read again.
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 2);
    QCOMPARE(childTexts(tree->topLevelItem(0)), QStringList { "From the folder" });

    // A missing folder is said once per folder.
    QVERIFY(QDir(customReportsFolder()).removeRecursively());
    QVERIFY(QDir(reportsFolder()).removeRecursively());
    QTest::ignoreMessage(QtWarningMsg, "Missing the 'reports' directory or no reports to load!");
    QTest::ignoreMessage(QtWarningMsg, "Missing the 'reports' directory or no reports to load!");
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QCOMPARE(tree->topLevelItemCount(), kNewTree.size());
}

namespace {

// Counts the messages that begin with a text while it lives, in place of
// saying them; the others go on to the handler before it.
class MessageCount
{
public:
    explicit MessageCount(const QString &start)
    {
        s_start = start;
        s_count = 0;
        s_previous = qInstallMessageHandler(&MessageCount::handle);
    }
    ~MessageCount() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.startsWith(s_start))
            ++s_count;
        else
            s_previous(type, context, message);
    }

    static inline QString s_start;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

// A fill remembers a file of the reports folders only once no later change
// could leave it the same stamp (vxReportFileIndex::isSettled): a test that
// counts on files being known after a fill waits for that after writing them.
void waitUntilSettled(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList({ QStringLiteral("*.cr") }, QDir::Files)) {
        QDeadlineTimer deadline(10000);
        while (!vxReportFileIndex::isSettled(
                   vxReportFileIndex::stampOf(file.absoluteFilePath()), vxReportFileIndex::now())
            && !deadline.hasExpired())
            QThread::msleep(5);
    }
}

} // namespace

// A folder of thousands of files, looked up by several threads: the new ones
// of this task are imported in the order of a listing by name (case aside),
// the first of two alike wins, and on the next open every file is known, the
// other module's ones too, but for the one changed since.
void tst_vxReportManager::reportFilesOfABigFolder()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    crCustomReport other = documentOf(1, QStringLiteral("Website's"));
    other._ModuleID = 1000;
    QVERIFY(other.writeFile(reportsFolder() + QStringLiteral("w0000.cr")));
    const QByteArray otherBytes = [this] {
        QFile file(reportsFolder() + QStringLiteral("w0000.cr"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!otherBytes.isEmpty());
    constexpr int kOthers = 2100;
    for (int i = 1; i < kOthers; ++i) {
        QFile file(reportsFolder() + QStringLiteral("w%1.cr").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(otherBytes) == otherBytes.size());
    }
    // Spread over the listing, so over the threads' shares of it.
    const QList<std::pair<QString, QString>> mine { { "zz.cr", "Last" }, { "B2.cr", "Fourth" },
        { "b.cr", "Third" }, { "A.cr", "First" }, { "a2.cr", "Second" }, { "x1.cr", "Alike" },
        { "X0.cr", "Alike" } };
    for (const auto &[file, name] : mine)
        QVERIFY(documentOf(1, name).writeFile(reportsFolder() + file));
    waitUntilSettled(reportsFolder());

    tManagerHost host;
    vxReportManager &manager = *host.manager;
    QTreeWidget *tree = manager.listView();
    const QString notForThisModule = QStringLiteral("The custom report is not for this module");
    {
        const MessageCount others(notForThisModule);
        manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
        QCOMPARE(others.count(), kOthers);
    }
    QCOMPARE(childTexts(tree->topLevelItem(0)),
        (QStringList { "First", "Second", "Third", "Fourth", "Alike", "Last" }));

    // Known, all of them; a file changed since is read again.
    QVERIFY(documentOf(1, QStringLiteral("Changed")).writeFile(reportsFolder() + QStringLiteral("B2.cr")));
    {
        const MessageCount others(notForThisModule);
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
        QCOMPARE(others.count(), 0);
    }
    QCOMPARE(childTexts(tree->topLevelItem(0)),
        (QStringList { "First", "Second", "Third", "Fourth", "Alike", "Last", "Changed" }));
}

void tst_vxReportManager::reportFilesOneRefused_data()
{
    fill_data();
}

// The files of a folder are stored together: a row the database refuses is
// said and left out, the files before and after it are stored with their own
// ids and nothing of the refused one stays.
void tst_vxReportManager::reportFilesOneRefused()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    QVERIFY2(_project.refuse(QStringLiteral("refuse_named"), QStringLiteral("INSERT"),
                 QStringLiteral("rk_custom_reports"), QStringLiteral("NEW.name = 'Refused'"),
                 QStringLiteral("refused by the test")),
        qPrintable(_project.error()));
    QVERIFY(documentOf(1, QStringLiteral("First")).writeFile(reportsFolder() + QStringLiteral("a.cr")));
    QVERIFY(documentOf(1, QStringLiteral("Refused")).writeFile(reportsFolder() + QStringLiteral("b.cr")));
    QVERIFY(documentOf(1, QStringLiteral("Third")).writeFile(reportsFolder() + QStringLiteral("c.cr")));
    // The same report twice in one folder is stored once.
    QVERIFY(documentOf(2, QStringLiteral("Twice")).writeFile(reportsFolder() + QStringLiteral("d.cr")));
    QVERIFY(documentOf(2, QStringLiteral("Twice")).writeFile(reportsFolder() + QStringLiteral("e.cr")));

    tAnswerer answerer;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(Failed inserting Custom Report\\)")));
    manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
    QTreeWidget *tree = manager.listView();
    QCOMPARE(childTexts(tree->topLevelItem(0)), (QStringList { "First", "Third" }));
    QCOMPARE(childTexts(tree->topLevelItem(1)), QStringList { "Twice" });
    QCOMPARE(_project.rows(QStringLiteral("SELECT name, display_order FROM rk_custom_reports ORDER BY name")),
        (QStringList { "First|0", "Third|1", "Twice|0" }));
    for (int i = 0; i < 2; ++i) {
        auto *item = dynamic_cast<vxCustomReportItem *>(tree->topLevelItem(0)->child(i));
        QVERIFY(item);
        QCOMPARE(item->report()->customReportId(),
            _project.scalar(QStringLiteral("SELECT custom_report_id FROM rk_custom_reports WHERE name=?"),
                        { item->text(0) })
                .toInt());
    }
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes.at(0).text.startsWith(QStringLiteral("Failed inserting Custom Report")),
        qPrintable(answerer.boxes.at(0).text));
    QVERIFY(answerer.boxes.at(0).text.contains(QStringLiteral("refused by the test")));
}

// The files of a folder are stored together or not at all: when their
// transaction cannot begin (SQLite refusing the BEGIN itself), none is
// stored on its own, and one box says why. The next fill stores them all.
void tst_vxReportManager::reportFilesWithoutTransaction()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    QVERIFY(documentOf(1, QStringLiteral("First")).writeFile(reportsFolder() + QStringLiteral("a.cr")));
    QVERIFY(documentOf(1, QStringLiteral("Second")).writeFile(reportsFolder() + QStringLiteral("b.cr")));
    QVERIFY(documentOf(2, QStringLiteral("Third")).writeFile(reportsFolder() + QStringLiteral("c.cr")));

    tAnswerer answerer;
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    QVERIFY(authorize(refuseBegin));
    auto allow = qScopeGuard([] { authorize(nullptr); });
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidget *tree = manager.listView();
    QCOMPARE(childTexts(tree->topLevelItem(0)), QStringList());
    QCOMPARE(childTexts(tree->topLevelItem(1)), QStringList());
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).caption, QStringLiteral("Import Custom Report"));
    QVERIFY2(answerer.boxes.at(0).text.startsWith(QStringLiteral("Failed inserting Custom Report")),
        qPrintable(answerer.boxes.at(0).text));
    QVERIFY2(answerer.boxes.at(0).text.contains(QStringLiteral("could not begin")),
        qPrintable(answerer.boxes.at(0).text));

    allow.dismiss();
    QVERIFY(authorize(nullptr));
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QCOMPARE(childTexts(tree->topLevelItem(0)), (QStringList { "First", "Second" }));
    QCOMPARE(childTexts(tree->topLevelItem(1)), QStringList { "Third" });
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports ORDER BY name")),
        (QStringList { "First", "Second", "Third" }));
    QCOMPARE(answerer.boxes.size(), 1);
}

void tst_vxReportManager::reportFilesBetweenFills_data()
{
    QTest::addColumn<QString>("folderKey");
    QTest::addColumn<bool>("added"); // else the file is rewritten
    for (const char *key : { "reports", "custom reports" }) {
        QTest::addRow("%s, added", key) << QString::fromLatin1(key) << true;
        QTest::addRow("%s, changed", key) << QString::fromLatin1(key) << false;
    }
}

// Fills of one manager in a row each read the folders as they are then: a
// file added or changed since the last fill is imported, and a fill after
// that stores nothing new.
void tst_vxReportManager::reportFilesBetweenFills()
{
    QFETCH(QString, folderKey);
    QFETCH(bool, added);
    if (!openProject(QStringLiteral("sqlite")))
        return;
    const QString folder = vxFolders::addSeparator(folders->path(folderKey));
    QVERIFY(documentOf(1, QStringLiteral("First")).writeFile(folder + QStringLiteral("a.cr")));
    QVERIFY(documentOf(2, QStringLiteral("Other")).writeFile(reportsFolder() + QStringLiteral("z.cr")));
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidget *tree = manager.listView();
    QCOMPARE(childTexts(tree->topLevelItem(0)), QStringList { "First" });

    const QString file = folder + (added ? QStringLiteral("b.cr") : QStringLiteral("a.cr"));
    QVERIFY(documentOf(1, QStringLiteral("Second, a longer name")).writeFile(file));
    const QStringList expected { "First", "Second, a longer name" };
    for (int fill = 0; fill < 2; ++fill) {
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
        QCOMPARE(childTexts(tree->topLevelItem(0)), expected);
        QCOMPARE(childTexts(tree->topLevelItem(1)), QStringList { "Other" });
        QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports ORDER BY name")),
            (QStringList { "First", "Other", "Second, a longer name" }));
    }
}

// Export of a custom report, and its import: a duplicate in the same
// project, a new custom report in another; a file that is no custom report.
void tst_vxReportManager::importAndExport()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    delete storedCustomReport(5, QStringLiteral("My pages"));
    tAnswerer answerer;
    QString chosen;
    answerer.onDialog([&chosen](QDialog *dialog) {
        if (!chosen.isEmpty())
            tChooseFile(dialog, chosen);
    });
    const QString exported = _dir.filePath(QStringLiteral("exported"));
    {
        tManagerHost host;
        vxReportManager &manager = *host.manager;
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
        QTreeWidgetItem *pages = manager.listView()->topLevelItem(3);
        QCOMPARE(pages->text(0), QStringLiteral("Top Pages (1 report)"));
        pages->setExpanded(true);
        manager.listView()->setCurrentItem(pages->child(0));

        chosen = exported;
        manager.exportCustomReport();
        QCOMPARE(answerer.dialogNames.last(), QStringLiteral("export_custom_report"));
        crCustomReport document;
        QVERIFY(document.readFile(exported + QStringLiteral(".cr")));
        QCOMPARE(document._ModuleID, 2000);
        QCOMPARE(document._GroupID, 1);
        QCOMPARE(document._StandardReportID, 5);
        QCOMPARE(document.crReportSettings._Name, QStringLiteral("My pages"));
        QCOMPARE(vxReportMruKeys::exportFolder.value(), _dir.path());

        // Another extension is kept.
        chosen = _dir.filePath(QStringLiteral("exported.txt"));
        manager.exportCustomReport();
        QVERIFY(QFileInfo::exists(chosen));

        // Back into the same project: a duplicate, told by the outlines
        // without making an item.
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
        pages = manager.listView()->topLevelItem(3);
        chosen = exported + QStringLiteral(".cr");
        manager.importCustomReport();
        QCOMPARE(answerer.dialogNames.last(), QStringLiteral("import_custom_report"));
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.at(0).caption, QStringLiteral("Import Custom Report"));
        // Which report it was, in words: no layout codes such as "(0:2)".
        QVERIFY(!document.crReportSettings._SubTitle.isEmpty());
        QCOMPARE(answerer.boxes.at(0).text,
            QStringLiteral(
                "Failed importing the custom report. The custom report is either corrupt, not for this "
                "program, or already imported.\r\n\r\nMy pages\r\nTop Pages\r\n%1")
                .arg(document.crReportSettings._SubTitle));
        QCOMPARE(pages->childCount(), 0);
        QCOMPARE(pages->text(0), QStringLiteral("Top Pages (1 report)"));

        // Not a custom report at all: a module of its own, unknown.
        chosen = _dir.filePath(QStringLiteral("garbage.cr"));
        QFile garbage(chosen);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("garbage");
        garbage.close();
        manager.importCustomReport();
        QCOMPARE(answerer.boxes.last().text,
            QStringLiteral("The custom report you are attempting to import is for the 'Unknown Module' module."));

        // More columns than a report can use: refused unread, saying why.
        crCustomReport wide = documentOf(5, QStringLiteral("Too wide"));
        wide.crPositionSummary.crColumns.resize(crCustomReport::maxColumns + 1);
        chosen = _dir.filePath(QStringLiteral("wide.cr"));
        QVERIFY(wide.writeFile(chosen));
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Refused custom report %1: more than 1000 columns").arg(chosen)));
        manager.importCustomReport();
        QCOMPARE(answerer.boxes.last().text,
            QStringLiteral("The custom report was not imported: it holds more than 1000 columns.\r\n\r\n") + chosen);

        // More text than a definition may hold: refused, inflated no further.
        crCustomReport wordy = documentOf(5, QStringLiteral("Too long"));
        wordy.crReportSettings._Title = QString(crCustomReport::maxTextSize, QLatin1Char('t'));
        chosen = _dir.filePath(QStringLiteral("long.cr"));
        QVERIFY(wordy.writeFile(chosen));
        const QString tooMuch = QStringLiteral("more than %1 bytes of text").arg(crCustomReport::maxTextSize);
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Refused custom report %1: ").arg(chosen) + tooMuch));
        manager.importCustomReport();
        QCOMPARE(answerer.boxes.last().text,
            QStringLiteral("The custom report was not imported: it holds %1.\r\n\r\n").arg(tooMuch) + chosen);
        QCOMPARE(pages->text(0), QStringLiteral("Top Pages (1 report)"));
    }
    _project.close();

    // Another project: a new custom report, chosen and shown after the one
    // the project holds, whose item was still pending.
    QVERIFY(openProject(QStringLiteral("sqlite")));
    delete storedCustomReport(5, QStringLiteral("Held before"));
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidgetItem *pages = manager.listView()->topLevelItem(3);
    QCOMPARE(pages->childCount(), 0);
    chosen = exported + QStringLiteral(".cr");
    manager.importCustomReport();
    QCOMPARE(pages->text(0), QStringLiteral("Top Pages (2 reports)"));
    QCOMPARE(childTexts(pages), (QStringList { "Held before", "My pages" }));
    QCOMPARE(manager.currentItem(), pages->child(1));
    QCOMPARE(manager.displayedType(), 1);
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT standard_report_id, name FROM rk_custom_reports ORDER BY name")),
        (QStringList { "5|Held before", "5|My pages" }));
    QCOMPARE(vxReportMruKeys::importFolder.value(), _dir.path());

    // A cancelled dialog does nothing.
    chosen.clear();
    manager.importCustomReport();
    QCOMPARE(pages->childCount(), 2);
}

// The context menu over nothing, a stock report, a custom report and a chart.
void tst_vxReportManager::contextMenu()
{
    if (!openProject(QStringLiteral("sqlite")))
        return;
    std::unique_ptr<vxReportBuilder> chart(storedCustomReport(1, QStringLiteral("Chart")));
    crPositionSummary columns;
    QVERIFY(columns.fromString(chart->reportColumnsXml()));
    columns._Type = 2;
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    QVERIFY(vxReportBuilder::updateCustomReport(chart.get()));
    delete storedCustomReport(1, QStringLiteral("Table"));

    tManagerHost host;
    host.window.show();
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    vxReportsListView *tree = manager.listView();
    QTreeWidgetItem *summary = tree->topLevelItem(0);

    QStringList entries;
    QStringList displayAs;
    const auto open = [&](QTreeWidgetItem *item) {
        entries.clear();
        displayAs.clear();
        QTimer::singleShot(0, &manager, [&] {
            entries = tMenuEntries(manager.reportMenu());
            displayAs = tMenuEntries(manager.displayAsMenu());
            manager.reportMenu()->close();
        });
        const QPoint at = item ? tree->visualItemRect(item).center() : QPoint(5, tree->viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &event);
    };

    open(nullptr);
    QCOMPARE(entries, (QStringList { "Expand &All", "&Collapse All" }));

    const QStringList tableDisplay { "&CSV", "&XML", "&SQL", "-", "&Raw HTML", "-", "SQL &Query" };
    open(summary);
    QCOMPARE(tree->currentItem(), summary);
    QCOMPARE(entries,
        (QStringList { "&Run", "&Display As>", "-", "&Copy Custom Report...", "&Edit Custom Report...(off)",
            "&Remove Custom Report(off)", "-", "&Import Custom Report...", "E&xport Custom Report...(off)", "-",
            "Expand &All", "&Collapse All" }));
    QCOMPARE(displayAs, tableDisplay);

    QTreeWidgetItem *chartItem = summary->child(0);
    QCOMPARE(chartItem->text(0), QStringLiteral("Chart"));
    open(chartItem);
    QCOMPARE(tree->currentItem(), chartItem);
    QVERIFY(entries.contains(QStringLiteral("&Edit Custom Report...")));
    QVERIFY(entries.contains(QStringLiteral("E&xport Custom Report...")));
    QCOMPARE(displayAs, QStringList { "SQL &Query" });
    open(summary->child(1));
    QCOMPARE(displayAs, tableDisplay);
}

void tst_vxReportManager::readFailsInWindow_data()
{
    fill_data();
}

// A custom report read row by row (keyword, engine and rank, unsorted) whose
// read ends in an error at the 30th of 45 added rows, run from the window:
// the view shows the error page with the database's message, never the rows
// read before it, and so do the CSV, XML, SQL and source forms, never a
// file of no rows.
void tst_vxReportManager::readFailsInWindow()
{
    QFETCH(QString, backend);
    if (!openProject(backend))
        return;
    QVERIFY2(tFillReportProject(_project) && tAddLaterItems(_project), qPrintable(_project.error()));
    std::unique_ptr<vxReportBuilder> custom(kFactory.create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tEngine());
    columns.crColumns.push_back(tRank());
    QVERIFY(custom->setReportColumnsXml(columns.toString()));
    crReportSettings settings = custom->settings();
    settings._Name = QStringLiteral("Row by row");
    custom->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(custom.get()));
    const tFailingRank failing = tFailingRankAt(backend, 130);
    QVERIFY2(tItemsThroughView(_project, failing.expression), qPrintable(_project.error()));

    tManagerHost host;
    host.window.show();
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidgetItem *summary = manager.findStandardItem(1, 1);
    QVERIFY(summary);
    QCOMPARE(childTexts(summary), QStringList { "Row by row" });
    manager.listView()->setCurrentItem(summary->child(0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(")));
    manager.runAsHTML();
    const QString shown = host.browser->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Unable to Generate Custom Report!")), qPrintable(shown.left(2000)));
    QVERIFY2(shown.contains(failing.message, Qt::CaseInsensitive), qPrintable(shown.left(2000)));
    QVERIFY(manager.displayedReport() && manager.displayedReport()->runFailed());
    static const QRegularExpression runDate(QStringLiteral("Run Date:[^\n]*"));
    const QString page = QString(shown).remove(runDate);
    for (const auto &[form, run] : { std::pair { "CSV", &vxReportManager::runAsCSV },
             std::pair { "XML", &vxReportManager::runAsXML }, std::pair { "SQL", &vxReportManager::runAsSQL },
             std::pair { "source", &vxReportManager::runRawHTML } }) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(")));
        (manager.*run)();
        QVERIFY2(host.browser->toPlainText().remove(runDate) == page,
            qPrintable(QLatin1String(form) + QStringLiteral(": ") + host.browser->toPlainText().left(2000)));
        QVERIFY(manager.displayedReport()->runFailed());
    }

    // Saved, the error page would replace a good file as if it were the
    // report: nothing is asked or written, and a box says why.
    const QString kept = _dir.filePath(QStringLiteral("kept.html"));
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old page") == 12);
    }
    tAnswerer answerer;
    answerer.onDialog([&kept](QDialog *dialog) { tChooseFile(dialog, kept); });
    manager.save();
    QCOMPARE(answerer.dialogNames, QStringList());
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes.at(0).text.startsWith(QStringLiteral("The report failed and was not saved: ")),
        qPrintable(answerer.boxes.at(0).text));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old page"));
}

// A custom report of 200,000 rows on PostgreSQL, which sends them as the
// report reads them, run from the window; its connection is ended while the
// server waits to send more: the view shows the error page with why, not
// the rows that came before.
void tst_vxReportManager::connectionEndedInWindow()
{
    if (!openProject(QStringLiteral("postgresql")))
        return;
    QVERIFY2(tFillReportProject(_project), qPrintable(_project.error()));
    QVERIFY2(_project.exec(QStringLiteral(
                 "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, item_rank, "
                 "item_page, item_position, item_url, item_title, item_host) SELECT 2, 10, 3, 0, g, 1, g, "
                 "'http://example.com/p' || g, 'P' || g || repeat(' padding', 120), 'example.com' "
                 "FROM generate_series(1000, 200999) g")),
        qPrintable(_project.error()));
    std::unique_ptr<vxReportBuilder> custom(kFactory.create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tEngine());
    columns.crColumns.push_back(tRank());
    columns.crColumns.push_back(
        tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t")));
    QVERIFY(custom->setReportColumnsXml(columns.toString()));
    crReportSettings settings = custom->settings();
    settings._Name = QStringLiteral("Long");
    custom->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(custom.get()));

    tManagerHost host;
    host.window.show();
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    QTreeWidgetItem *summary = manager.findStandardItem(1, 1);
    QVERIFY(summary);
    QCOMPARE(childTexts(summary), QStringList { "Long" });
    manager.listView()->setCurrentItem(summary->child(0));
    // No size warning first: it would count the rows.
    const int threshold = vxReportKeys::columnarThreshold.value();
    vxReportKeys::columnarThreshold.setValue(0);
    const auto restore = qScopeGuard([threshold] { vxReportKeys::columnarThreshold.setValue(threshold); });
    const tBackendEnder ender(currentProject);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(")));
    manager.runAsHTML();
    QVERIFY(ender.ended());
    const QString shown = host.browser->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Unable to Generate Custom Report!")),
        qPrintable(QStringLiteral("%1 characters shown: %2").arg(QString::number(shown.size()), shown.left(600))));
    QVERIFY(manager.displayedReport() && manager.displayedReport()->runFailed());
}

QTEST_MAIN(tst_vxReportManager)
#include "tst_vxreportmanager.moc"
