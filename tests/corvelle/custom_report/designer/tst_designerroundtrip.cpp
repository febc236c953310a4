// The whole chain: a project filled by a real query run (trovik against local
// stand-ins for two engines), a report designed through the Columns, Domains
// and Engines pages and their dialogs, saved in the project, read back into
// a fresh report and run: its rows obey the filter, the HAVING condition and
// the category filter, and its HTML shows the case values and the emphasis.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>

#include "cvtesthttpserver.h"
#include "re_node_group.h"
#include "re_report.h"
#include "sesearchengine.h"
#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxaggregatebase.h"
#include "vxcasestatementbase.h"
#include "vxcolumnfilterbase.h"
#include "vxeditcolumnbase.h"
#include "vxemphasisbase.h"
#include "vxemphasizebase.h"
#include "vxfieldfilterbase.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxqueryrun.h"
#include "vxrankingstandardreport.h"
#include "vxreporttabdomain.h"
#include "vxreporttabengine.h"
#include "vxreporttabpositionsummary.h"
#include "vxtrovikthread.h"
#include "vxwhenthenbase.h"

namespace {

// Ends in a slash, so the engine's folder and the page's file name can be appended directly.
const QString kSamples = QStringLiteral(CORVELLE_SOURCE_DIR "/tests/trovik/data/serp-samples/");

// A file that cannot be opened gives an empty array, the same as an empty file; callers that care
// have to check the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What it takes to play one engine locally: its id, the folder of its saved pages, the host its
// definition names, and the query parameter that selects a result page. Entry i of the values
// belongs to page i + 1.
struct tEngine
{
    int id;
    QString folder;
    QString host;
    QString pageParameter;
    QStringList pageValues;
};

// The empty first value stands for a request without the parameter, which is how the first page is
// asked for. Bing's pages are keyed by 7 and 17, so a request with first=10 would get the 404 of
// serve().
const QList<tEngine> kEngines {
    { 1, "google", "https://www.google.com", "start", { "", "10", "20" } },
    { 2, "bing", "https://www.bing.com", "first", { "", "7", "17" } },
};

// The report the test designs: a standard ranking report whose headings are
// its columns.
class tDesignedReport : public vxRankingStandardReport
{
public:
    // The same 0 is written as standard_report_id when the test stores the design.
    int id() const override { return 0; }
    vxReportBuilder *clone() const override { return new tDesignedReport; }

protected:
    void setupHeadings() override { setupColumnHeadings(); }
};

// Makes a column that is on offer but not shown: standard and hidden are both set. The field
// aliases passed in are built from the table alias, the field name and the column's index in the
// definition, such as ri_item_rank2 for index 2.
crColumn templateColumn(const QString &heading, const QString &table, const QString &alias,
    const QString &field, const QString &type, const QString &fieldAlias)
{
    crColumn column;
    column._Name = heading;
    column._Standard = 1;
    column._Hidden = 1;
    column.crField._Table = table;
    column.crField._TableAlias = alias;
    column.crField._Name = field;
    column.crField._Type = type;
    column.crField._FieldAlias = fieldAlias;
    return column;
}

// The definition the designer starts from: the engine in use, and the
// columns it may add (as a stock report offers them).
crPositionSummary startingDefinition()
{
    // The order counts: design() inserts the columns by their index here, 1 for the URL, 2 for the
    // rank and 3 for the page.
    crPositionSummary rc;
    crColumn engine = templateColumn(QStringLiteral("Engine"), QStringLiteral("se"), QStringLiteral("se"),
        QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("se_name0"));
    // Clearing both marks turns the template into a column in use, the one the report starts with.
    engine._Standard = 0;
    engine._Hidden = 0;
    rc.crColumns.push_back(engine);
    rc.crColumns.push_back(
        templateColumn(QStringLiteral("URL"), QStringLiteral("result_items"), QStringLiteral("ri"),
            QStringLiteral("item_url"), QStringLiteral("VARCHAR(255)"), QStringLiteral("ri_item_url1")));
    rc.crColumns.push_back(
        templateColumn(QStringLiteral("Rank"), QStringLiteral("result_items"), QStringLiteral("ri"),
            QStringLiteral("item_rank"), QStringLiteral("SMALLINT"), QStringLiteral("ri_item_rank2")));
    rc.crColumns.push_back(
        templateColumn(QStringLiteral("Page"), QStringLiteral("result_items"), QStringLiteral("ri"),
            QStringLiteral("item_page"), QStringLiteral("TINYINT"), QStringLiteral("ri_item_page3")));
    return rc;
}

// Flattens the report's tree, depth first, into lines that can be compared with the expected ones.
// A node without a group is a row, its values joined by "|"; a group gives its first value in
// brackets and then its children. A row on page 1 thus becomes "url|2|first page" below
// "[Google]".
void dumpNode(const reNode *node, QStringList &lines)
{
    const reGroup *group = node->get_group();
    if (!group) {
        QStringList values;
        for (const reValue &value : node->_values)
            values << value.toString();
        lines << values.join(QLatin1Char('|'));
        return;
    }
    // The root, at depth 0, holds the groups and has no value of its own to print.
    if (node->_depth > 0)
        lines << QLatin1Char('[') + node->value_at(0).toString() + QLatin1Char(']');
    for (const reNode *child : group->_children)
        dumpNode(child, lines);
}

// Finds a category by the id in the second column, so the test does not rely on the order of the
// list. Only top-level rows are searched; null means there is no such row.
QTreeWidgetItem *categoryRow(QTreeWidget *list, int id)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(1).toInt() == id)
            return list->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class tst_DesignerRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void designSaveReloadRun();

private:
    bool serve(cvTestHttpServer &server, const tEngine &engine);
    void design(tDesignedReport &report);

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _log;
    tRunReceiver _receiver;
    cvTestHttpServer _servers[2];
    // Set by initTestCase() and used by design() to find the row to check; it holds the first
    // engine alone.
    int _firstEngineCategory = 0;
};

// Sets up one engine for the real query run: a local server answers its searches with the saved
// pages, and its definition, with the host replaced by that server's address, is written where the
// program looks for engines. False means that one of these steps failed.
bool tst_DesignerRoundTrip::serve(cvTestHttpServer &server, const tEngine &engine)
{
    QMap<QString, QByteArray> pages;
    for (int page = 1; page <= 3; ++page)
        pages.insert(engine.pageValues.at(page - 1),
            readAll(kSamples + QStringLiteral("%1/test-keyword-page%2.html").arg(engine.folder).arg(page)));
    const QString parameter = engine.pageParameter;
    // The pages and the parameter are captured by value, because the route is used long after this
    // function has returned.
    server.route("/search", [pages, parameter](const cvTestHttpServer::Request &request) {
        // The target is just path and query, so a dummy scheme and host are put in front to let
        // QUrl parse it. For "/search?q=x&start=10" the value is "10"; without the parameter it is
        // empty and selects page 1.
        const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target).query());
        const QString value = query.queryItemValue(parameter);
        if (!pages.contains(value))
            return cvTestHttpServer::Reply::html("<html><body>no such page</body></html>", 404);
        cvTestHttpServer::Reply reply;
        reply.header("Content-Type", "text/html; charset=UTF-8");
        reply.body = pages.value(value);
        return reply;
    });
    // The server has to be running before its address is asked for below, as the address goes into
    // the definition.
    if (!server.start())
        return false;
    QString text
        = QString::fromUtf8(readAll(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.xml").arg(engine.id)));
    // Without this check a definition that names another host would pass through the replacement
    // unchanged, and the run would query the real engine. It also catches a definition that could
    // not be read.
    if (!text.contains(engine.host))
        return false;
    text.replace(engine.host, server.url(QString()));
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    seSearchEngine definition;
    // Loading the changed text proves that it is still a valid definition, and the id that it is
    // the one meant for this file name.
    if (!definition.load(&buffer) || definition._EngineID != engine.id)
        return false;
    QFile file(folders->enginesPath() + QStringLiteral("%1.edf").arg(engine.id));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(definition.toCompressed()) > 0;
}

void tst_DesignerRoundTrip::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Keeps number and date texts the same whatever the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(tRkProject::prepareFolders());
    const QString trovik = vxTrovikThread::programPath();
    // A link left by an earlier run has to go first, since QFile::link() does not overwrite an
    // existing file. The new link puts the built program where the query thread starts it from.
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), trovik));
    mainLog = &_log;
    // Pages or cookies kept from an earlier run could answer in place of the local servers, so
    // both folders are emptied before the run.
    QDir(folders->cachePath()).removeRecursively();
    QDir(folders->cookiesPath()).removeRecursively();
    QVERIFY(QDir().mkpath(folders->cachePath()));
    QVERIFY(QDir().mkpath(folders->enginesPath()));
    // Needs the engines folder made just above, as serve() writes its definition file there.
    for (int i = 0; i < 2; ++i)
        QVERIFY(serve(_servers[i], kEngines[i]));
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));

    // One keyword on both engines, three result pages each: a real run.
    const int engines = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Both"), 3);
    _firstEngineCategory
        = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("First only"), 4);
    const int keywords = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Test"), 2);
    QVERIFY(_project.addEngine(1, QStringLiteral("Google"), engines, 1));
    // Google is in both categories, Bing just in the first. The ranking runs over the first, so
    // results of both engines are stored and the engine filter has something to leave out.
    QVERIFY(_project.linkEngine(1, _firstEngineCategory, 1));
    QVERIFY(_project.addEngine(2, QStringLiteral("Bing"), engines, 2));
    QVERIFY(_project.addKeyword(QStringLiteral("test keyword"), keywords, 1) > 0);
    // Three pages, as many as serve() has for each engine; a fourth request would get a 404.
    QVERIFY(_project.setOption(0, QStringLiteral("page_limit"), QStringLiteral("3")));
    QVERIFY(_project.setOption(0, QStringLiteral("block_update"), QStringLiteral("1")));
    vxTrovikThreadManager *manager
        = vxQueryRun::createRanking(&_receiver, QStringLiteral("round trip"), engines, keywords, [](int) {});
    QVERIFY(manager);
    // The run goes on in other threads while this waits, with the event loop running, for at most
    // three minutes. The manager belongs to the test and is deleted after wait() has returned, so
    // it is not destroyed while still at work.
    QVERIFY(QTest::qWaitFor([this] { return _receiver.ended(); }, 180000));
    manager->wait();
    delete manager;
    QVERIFY2(
        _receiver.count(1002) == 2, qPrintable(_receiver.texts().join(' ') + '\n' + _log.lines().join('\n')));
    // Makes sure there is enough to filter; with few or no results the comparisons later would
    // prove little.
    QVERIFY(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt() > 40);
}

void tst_DesignerRoundTrip::cleanupTestCase()
{
    _project.close();
    // The log is a member of this object, so the global pointer is cleared before the object goes
    // away.
    mainLog = nullptr;
}

// Everything through the pages and dialogs, as a user does it.
void tst_DesignerRoundTrip::design(tDesignedReport &report)
{
    // The pages are used on their own, without the dialog that normally holds them. They edit
    // copies, so the report is unchanged until the end of this method hands their results back.
    vxReportTabPositionSummary columns(nullptr, QStringLiteral("ranking_standard_tab"));
    columns.setCustomColumns(report.columns(), report.defaultColumns());
    QVERIFY(showActive(&columns));
    tDialogDriver driver;

    // Grouped by engine; the URL, the best rank and the result page added.
    QVERIFY(chooseEntry(columns.reportStyleComboBox, 1));
    // The numbers are positions in startingDefinition(); the rows are expected in the order of
    // insertion, after the engine.
    for (int templateIndex : { 1, 2, 3 })
        columns.insertColumn(templateIndex);
    QCOMPARE(rowTexts(columns.lvColumns), (QStringList { "Engine", "URL", "Rank", "Page" }));

    // A filter on the URL: none of one site.
    clickRow(columns.lvColumns, columns.lvColumns->topLevelItem(1));
    // Two handlers for two nested dialogs: addFilterClicked() opens the condition dialog, and the
    // second handler fills it while the first is still inside that call. Both have to be queued
    // before the button is clicked, the outer one first.
    driver.push([](QDialog *d) {
        qobject_cast<vxColumnFilterBase *>(d)->addFilterClicked();
        d->accept();
    });
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(chooseEntry(condition->conditionComboBox, 5));
        // Clicks the indicator at the left end, because the middle of a wide button can lie
        // outside the part that reacts. It turns the pattern into a NOT LIKE, as in the statement
        // the test later compares with.
        QTest::mouseClick(
            condition->notInButton, Qt::LeftButton, {}, QPoint(6, condition->notInButton->height() / 2));
        QTest::keyClicks(condition->likeEdit, QStringLiteral("%keywordtool%"));
        condition->accept();
    });
    columns.filterButton->click();

    // The rank: renamed, its best value, only ranks under 6, two emphasis rules.
    clickRow(columns.lvColumns, columns.lvColumns->topLevelItem(2));
    driver.push([](QDialog *d) {
        auto *edit = qobject_cast<vxEditColumnBase *>(d);
        edit->nameEdit->selectAll();
        QTest::keyClicks(edit->nameEdit, QStringLiteral("Best"));
        QVERIFY(chooseEntry(edit->sortComboBox, 1));
        edit->accept();
    });
    columns.editButton->click();
    driver.push([](QDialog *d) {
        auto *aggregate = qobject_cast<vxAggregateBase *>(d);
        QVERIFY(chooseEntry(aggregate->aggregateComboBox, 4)); // MIN
        // Opens the condition dialog from within the aggregate's, so the "less than 6" typed there
        // applies to the smallest rank and becomes the HAVING condition, not a filter on single
        // results.
        aggregate->filterClicked();
        aggregate->accept();
    });
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(chooseEntry(condition->conditionComboBox, 1));
        QTest::keyClicks(condition->lessThanEdit, QStringLiteral("6"));
        condition->accept();
    });
    columns.aggregateButton->click();
    driver.push([](QDialog *d) {
        auto *emphasize = qobject_cast<vxEmphasizeBase *>(d);
        // Each call opens one rule dialog and returns when it is closed, so the two handlers below
        // serve the first and the second rule in that order. Rank 2 meets both rules, "less than
        // 3" and "equal to 2", which is what the page is checked for later.
        emphasize->addClicked();
        emphasize->addClicked();
        emphasize->accept();
    });
    driver.push([](QDialog *d) {
        auto *rule = qobject_cast<vxEmphasisBase *>(d);
        QVERIFY(chooseEntry(rule->whenComboBox, 4)); // Less Than
        QTest::keyClicks(rule->valueEdit, QStringLiteral("3"));
        QTest::keyClicks(rule->prependEdit, QStringLiteral("<b>"));
        QTest::keyClicks(rule->appendEdit, QStringLiteral("</b>"));
        rule->accept();
    });
    driver.push([](QDialog *d) {
        auto *rule = qobject_cast<vxEmphasisBase *>(d);
        QTest::keyClicks(rule->valueEdit, QStringLiteral("2")); // Equal To
        QTest::keyClicks(rule->rowColorEdit, QStringLiteral("lightgreen"));
        QTest::keyClicks(rule->appendEdit, QStringLiteral(" *"));
        rule->accept();
    });
    columns.emphasizeButton->click();

    // The result page as words: a case statement.
    clickRow(columns.lvColumns, columns.lvColumns->topLevelItem(3));
    driver.push([](QDialog *d) {
        auto *caseDialog = qobject_cast<vxCaseStatementBase *>(d);
        // The pair dialog opens and closes inside this call, so the pair (1, "first page") is in
        // place before the text for all other pages is typed.
        caseDialog->addClicked();
        QTest::keyClicks(caseDialog->elseEdit, QStringLiteral("later page"));
        caseDialog->accept();
    });
    driver.push([](QDialog *d) {
        auto *pair = qobject_cast<vxWhenThenBase *>(d);
        QTest::keyClicks(pair->whenEdit, QStringLiteral("1"));
        QTest::keyClicks(pair->thenEdit, QStringLiteral("first page"));
        pair->accept();
    });
    columns.caseStatementButton->click();
    QVERIFY(driver.allUsed());
    QVERIFY(driver.boxes.isEmpty());

    // Every domain (none of the project's own categories), the first engine only.
    vxReportTabDomain domains(nullptr, QStringLiteral("domain_tab"));
    domains.setCustomDomains(report.filters().crDomains, report.defaultFilters().crDomains);
    vxReportTabEngine engines(nullptr, QStringLiteral("engine_tab"));
    engines.setCustomEngines(report.filters().crEngines, report.defaultFilters().crEngines);
    QVERIFY(showActive(&domains));
    // Space toggles the current row, so it is sent just to rows that are checked; afterwards none
    // is.
    for (int i = 0; i < domains.lvDomains->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = domains.lvDomains->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked) {
            domains.lvDomains->setCurrentItem(row);
            QTest::keyClick(domains.lvDomains, Qt::Key_Space);
        }
    }
    QVERIFY(showActive(&engines));
    clickCheck(engines.useSelectionButton);
    // Leaves the button unchecked from either start: if the first click switched it on, the second
    // switches it off again.
    if (engines.useSelectionButton->isChecked())
        clickCheck(engines.useSelectionButton);
    QTreeWidgetItem *first = categoryRow(engines.lvEngines, _firstEngineCategory);
    QVERIFY(first);
    engines.lvEngines->setFocus();
    engines.lvEngines->setCurrentItem(first);
    QTest::keyClick(engines.lvEngines, Qt::Key_Space);

    // What the dialog's OK hands the report.
    report.setColumns(columns.customColumns());
    // Changes a copy and sets it as a whole, so that the parts of the filters not designed here
    // keep their values.
    crReportFilters filters = report.filters();
    filters.crDomains = domains.customDomains();
    filters.crEngines = engines.customEngines();
    report.setFilters(filters);
}

void tst_DesignerRoundTrip::designSaveReloadRun()
{
    tDesignedReport designed;
    designed.initialize();
    designed.setColumns(startingDefinition());
    // The pages opened by design() take these defaults next to the current definition, so they
    // must be stored before it is called.
    designed.storeDefaults();
    design(designed);
    // A failed check inside design() returns from that method alone; without this the test would
    // go on with a half-made report.
    if (QTest::currentTestFailed())
        return;

    // Saved as a custom report of the project, then read back into a fresh report.
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, "
                       "rs, rf, rc) VALUES (?, ?, ?, ?, ?, ?)"),
        { 0, QStringLiteral("Designed"), 1, designed.reportSettingsXml(), designed.reportFiltersXml(),
            designed.reportColumnsXml() }));
    const QStringList stored = _project.rows(QStringLiteral("SELECT rs, rf, rc FROM rk_custom_reports"));
    // Exactly one row, so the three separate reads below are bound to come from the same report.
    QCOMPARE(stored.size(), 1);
    const QString rs = _project.scalar(QStringLiteral("SELECT rs FROM rk_custom_reports")).toString();
    const QString rf = _project.scalar(QStringLiteral("SELECT rf FROM rk_custom_reports")).toString();
    const QString rc = _project.scalar(QStringLiteral("SELECT rc FROM rk_custom_reports")).toString();
    tDesignedReport reloaded;
    reloaded.initialize();
    QVERIFY(reloaded.setReportSettingsXml(rs));
    QVERIFY(reloaded.setReportFiltersXml(rf));
    QVERIFY(reloaded.setReportColumnsXml(rc));
    reloaded.prepare();
    reloaded.storeDefaults();
    // Read back, a definition is marked as having its older emphasis rules
    // converted (it had none); nothing else differs.
    crPositionSummary expectedColumns = designed.columns();
    expectedColumns.crColumns._EmphasizeImported = 1;
    QVERIFY2(reloaded.columns() == expectedColumns,
        qPrintable(reloaded.reportColumnsXml() + designed.reportColumnsXml()));
    QVERIFY(reloaded.filters() == designed.filters());

    const QString html = reloaded.run(1);
    QVERIFY2(!reloaded.runFailed(), qPrintable(html));

    // The rows, worked out from the stored results by a statement of the test's own.
    QStringList expected { QStringLiteral("[Google]") };
    // The page is part of the grouping because it is shown without an aggregate: a URL found on
    // two pages gives two rows, each with its own best rank. Engine 1 and type 0 stand for the
    // engine and category filters.
    const QStringList rows
        = _project.rows(QStringLiteral("SELECT item_url, MIN(item_rank), item_page FROM result_items WHERE "
                                       "engine_id = 1 AND set_type = 0 AND "
                                       "item_url NOT LIKE '%keywordtool%' GROUP BY item_url, item_page "
                                       "HAVING MIN(item_rank) < 6 ORDER BY 2"));
    // Guards against a comparison of next to nothing, which a filter that drops too much could
    // pass.
    QVERIFY(rows.size() >= 3);
    for (const QString &row : rows) {
        const QStringList values = row.split(QLatin1Char('|'));
        // Does by hand what the case column does: a row "url|2|1" is expected as "url|2|first
        // page", and with any page but 1 as "later page". Splitting at "|" relies on URLs that do
        // not contain it.
        expected << QStringList { values.at(0), values.at(1),
            values.at(2) == QLatin1String("1") ? QStringLiteral("first page") : QStringLiteral("later page") }
                        .join(QLatin1Char('|'));
    }
    QStringList lines;
    dumpNode(reloaded.report(), lines);
    // Compares content and order at once, and the single "[Google]" at the head also shows that no
    // group of the other engine came through.
    QCOMPARE(lines, expected);

    // The emphasis in the page: ranks under 3 bold, rank 2 marked and its row
    // coloured (rules apply in operator order: equality before less-than);
    // rank 1 was filtered out with its site.
    QVERIFY2(html.contains(QStringLiteral("<td><b>2 *</b></td>")), qPrintable(html));
    // Rank 3 is in range for the report but not under 3, so it must not be bold.
    QVERIFY(!html.contains(QStringLiteral("<b>3")));
    QCOMPARE(html.count(QStringLiteral("<tr bgcolor=\"lightgreen\">")), 1);
    const int marked = html.indexOf(QStringLiteral("<tr bgcolor=\"lightgreen\">"));
    // The marked cell has to lie between the start of the coloured row and the next closing tag,
    // which proves that the colour went to the row of rank 2 and not to some other.
    QVERIFY(html.indexOf(QStringLiteral("<b>2 *</b>")) > marked);
    QVERIFY(html.indexOf(QStringLiteral("</tr>"), marked) > html.indexOf(QStringLiteral("<b>2 *</b>")));
    QVERIFY(html.contains(QStringLiteral("first page")));
    QVERIFY(!html.contains(QStringLiteral("keywordtool")));
    // Results of this engine were stored by the run, so its absence is the work of the engine
    // filter.
    QVERIFY(!html.contains(QStringLiteral("Bing")));
}

QTEST_MAIN(tst_DesignerRoundTrip)
#include "tst_designerroundtrip.moc"
