// The stock reports: their definitions as the factory makes them, their
// statements where they differ from the plain standard report, and every
// report run on the sample project (tsampleproject.h: three queries of the
// demo engine) on SQLite, PostgreSQL and MariaDB in every output type, with
// the rows written by hand from the sample's pages.

#include <functional>
#include <memory>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "tsampleproject.h"
#include "vxdatabaselocker.h"
#include "vxrankingreportfactory.h"
#include "vxreportstatements.h"
#include "vxstockreport.h"

namespace {

std::unique_ptr<vxRankingStandardReport> create(int kind, int id)
{
    const vxRankingReportFactory factory;
    return std::unique_ptr<vxRankingStandardReport>(
        static_cast<vxRankingStandardReport *>(factory.create(kind, id)));
}

// The report tree as text: a group as "[value]" indented by its depth, a row
// as its shown values (hidden columns left out) joined by "|". Rows of one
// group whose first sortKey values are equal come in no fixed order: such a
// run is sorted.
QStringList dump(const vxRankingStandardReport &report, int sortKey)
{
    QStringList lines;
    const crColumns &columns = report.columns().crColumns;
    const bool crosstab = report.type() == 1;
    std::function<void(const reNode *)> walk = [&](const reNode *node) {
        const reGroup *group = node->get_group();
        if (!group) {
            QStringList values;
            for (int i = 0; i < node->_values.size(); ++i) {
                const size_t column = size_t(i + std::clamp(report.style(), 0, 2));
                if (crosstab || column >= columns.size() || columns.at(column)._Hidden == 0)
                    values << node->_values.at(i).toString();
            }
            lines << QString(2 * (node->_depth - 1), QLatin1Char(' ')) + values.join(QLatin1Char('|'));
            return;
        }
        if (node->_depth > 0)
            lines << QString(2 * (node->_depth - 1), QLatin1Char(' ')) + QLatin1Char('[')
                    + node->value_at(0).toString() + QLatin1Char(']');
        const int first = lines.size();
        for (const reNode *child : group->_children)
            walk(child);
        if (sortKey <= 0)
            return;
        const auto key
            = [sortKey](const QString &line) { return line.section(QLatin1Char('|'), 0, sortKey - 1); };
        int run = first;
        for (int i = first + 1; i <= lines.size(); ++i) {
            if (i == lines.size()
                || lines.at(i).startsWith(QLatin1Char(' ')) != lines.at(run).startsWith(QLatin1Char(' '))
                || lines.at(i).contains(QLatin1Char('[')) || key(lines.at(i)) != key(lines.at(run))) {
                std::sort(lines.begin() + run, lines.begin() + i);
                run = i;
            }
        }
    };
    if (report.report())
        walk(report.report());
    return lines;
}

// Each detail row as the text printers write it: the values of the groups
// above it, then its own shown values.
QList<QStringList> printedRows(const vxRankingStandardReport &report)
{
    QList<QStringList> rows;
    const crColumns &columns = report.columns().crColumns;
    const bool crosstab = report.type() == 1;
    QStringList groups;
    std::function<void(const reNode *)> walk = [&](const reNode *node) {
        const reGroup *group = node->get_group();
        if (!group) {
            QStringList values = groups;
            for (int i = 0; i < node->_values.size(); ++i) {
                const size_t column = size_t(i + std::clamp(report.style(), 0, 2));
                if (crosstab || column >= columns.size() || columns.at(column)._Hidden == 0)
                    values << node->_values.at(i).toString();
            }
            rows << values;
            return;
        }
        if (node->_depth > 0)
            groups << node->value_at(0).toString();
        for (const reNode *child : group->_children)
            walk(child);
        if (node->_depth > 0)
            groups.removeLast();
    };
    if (report.report())
        walk(report.report());
    return rows;
}

// Fields of CSV lines (no quote inside the sample's values).
QList<QStringList> csvRows(QString text)
{
    text.remove(QLatin1Char('\r'));
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString inner = line;
        if (inner.startsWith(QLatin1Char('"')) && inner.endsWith(QLatin1Char('"')))
            inner = inner.mid(1, inner.size() - 2);
        rows << inner.split(QStringLiteral("\",\""));
    }
    return rows;
}

// The same rows under each of the sample's keywords (as the report orders them), indented.
QStringList perKeyword(const QStringList &rows, int depth)
{
    QStringList lines;
    for (const char *keyword : { "example shop", "ten tips", "widgets" }) {
        lines << QString(2 * (depth - 1), QLatin1Char(' '))
                + QStringLiteral("[%1]").arg(QLatin1String(keyword));
        for (const QString &row : rows)
            lines << QString(2 * depth, QLatin1Char(' ')) + row;
    }
    return lines;
}

QStringList indented(const QStringList &rows, int depth)
{
    QStringList lines;
    for (const QString &row : rows)
        lines << QString(2 * depth, QLatin1Char(' ')) + row;
    return lines;
}

// The natural results of the project's own domain (example.com) in the
// third query, by rank: rank, page, position, URL.
const QStringList kOwnResults { "2|1|2|https://blog.example.com/2024/05/ten-tips",
    "4|1|4|https://www.example.com/", "10|1|10|https://www.example.com/",
    "12|2|2|https://learn.example.com/courses/basics", "14|2|4|https://blog.example.com/2023/11/case-study",
    "18|2|8|https://www.example.com/careers", "24|3|4|https://blog.example.com/tags/howto",
    "25|3|5|https://maps.example.com/", "29|3|9|https://www.example.com/privacy" };

} // namespace

class tst_vxStockReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void definitions_data();
    void definitions();
    void statements();
    void stockReportsCarryTheirRules();
    void keywordCompetitionOrder();

    void runs_data();
    void runs();
    void crosstabTableIsTheConnections();
    void rangeBoundsAndLeftOutItems_data();
    void rangeBoundsAndLeftOutItems();
    void sameDayRankings_data() { rangeBoundsAndLeftOutItems_data(); }
    void sameDayRankings();
    void manyTitles();

private:
    bool useBackend(const QString &backend);

    QTemporaryDir _dir;
    tSampleProject _sample;
    QString _backend;
    QString _skip;
};

void tst_vxStockReports::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
}

void tst_vxStockReports::cleanupTestCase()
{
    _sample.close();
}

// The sample on the backend, made once while the rows of that backend run.
bool tst_vxStockReports::useBackend(const QString &backend)
{
    if (_backend == backend)
        return _skip.isEmpty();
    _sample.close();
    _backend = backend;
    _skip.clear();
    if (_sample.open(backend, _dir.path()))
        return true;
    _skip = _sample.skipReason().isEmpty() ? _sample.error() : _sample.skipReason();
    if (_sample.skipReason().isEmpty() || tRkProject::serversRequired())
        _skip = QStringLiteral("FAIL ") + _skip;
    return false;
}

void tst_vxStockReports::definitions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("nextAlias");
    QTest::addColumn<QStringList>("own"); // heading:alias, "-" before a hidden one
    QTest::addColumn<int>("standard");

    QTest::newRow("Position Summary")
        << 1 << 1 << 0 << 2 << 7
        << QStringList { "Engine:se_name0", "Keyword:rk_keyword1", "Rank:ri_item_rank2", "Page:ri_item_page3",
               "Position:ri_item_position4", "URL:ri_item_url5" }
        << 15;
    QTest::newRow("Best Positions") << 1 << 2 << 0 << 1 << 6
                                    << QStringList { "Keyword:rk_keyword0", "Best Position:ri_item_rank1",
                                           "Tally:ri_item_url2", "Avg. Position:ri_item_rank3",
                                           "URL:ri_item_url4" }
                                    << 14;
    QTest::newRow("Top Positions") << 1 << 4 << 0 << 2 << 7
                                   << QStringList { "Engine:se_name0", "Keyword:rk_keyword1",
                                          "Top 10:ri_item_rank2", "Top 20:ri_item_rank3",
                                          "Top 30:ri_item_rank4", "URL:ri_item_url5" }
                                   << 14;
    QTest::newRow("Top Pages") << 1 << 5 << 0 << 2 << 7
                               << QStringList { "Engine:se_name0", "Keyword:rk_keyword1",
                                      "1st Page:ri_item_page2", "2nd Page:ri_item_page3",
                                      "3rd Page:ri_item_page4", "URL:ri_item_url5" }
                               << 14;
    QTest::newRow("Indexed Pages") << 1 << 6 << 0 << 2 << 5
                                   << QStringList { "Engine:se_name0", "Keyword:rk_keyword1",
                                          "Tally:ri_item_url2", "URL:ri_item_url3" }
                                   << 16;
    QTest::newRow("Competitor Summary") << 1 << 7 << 0 << 1 << 4
                                        << QStringList { "Keyword:rk_keyword0", "Pages Indexed:ri_item_host1",
                                               "Best Rank:ri_item_rank2", "Domain:ri_item_host3" }
                                        << 14;
    QTest::newRow("Keyword Competition") << 1 << 8 << 0 << 1 << 5
                                         << QStringList { "Engine:se_name0", "Total Natural:pi_item_text2",
                                                "Keyword:rk_keyword1", "-Page Item:pi_item_name3" }
                                         << 8;
    QTest::newRow("Spelling Suggestions")
        << 1 << 9 << 0 << 1 << 5
        << QStringList { "Engine:se_name0", "Keyword:rk_keyword1", "Spelling Suggestion:pi_item_text2",
               "-Page Item:pi_item_name3" }
        << 8;
    QTest::newRow("Search Engine Summary")
        << 1 << 10 << 0 << 1 << 3
        << QStringList { "Engine Locale:se_locale0", "ID:se_engine_id1", "Engine:se_name2" } << 9;
    QTest::newRow("Sponsored Listings")
        << 1 << 11 << 0 << 2 << 7
        << QStringList { "Engine:se_name0", "Keyword:rk_keyword1", "Location:ri_set_type2",
               "Page:ri_item_page3", "Position:ri_item_position4", "URL:ri_item_url5" }
        << 14;
    QTest::newRow("Position Change") << 1 << 12 << 1 << 2 << 5
                                     << QStringList { "Keyword:rk_keyword0", "Engine:se_name1",
                                            "Title:ri_item_title2", "Ranking Date:r_started3",
                                            "Rank:ri_item_rank4" }
                                     << 15;
    QTest::newRow("Article Summary") << 2 << 100 << 0 << 2 << 6
                                     << QStringList { "Engine:se_name0", "Keyword:rk_keyword1",
                                            "Rank:ri_item_rank", "Released:ri_item_date2",
                                            "Author:ri_item_source3", "File Name:ri_item_url4" }
                                     << 15;
}

// The factory's report: its own columns first, then the hidden standard
// ones; the defaults equal the definition; one heading per column; the same
// after a clone is initialised.
void tst_vxStockReports::definitions()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(int, style);
    QFETCH(int, nextAlias);
    QFETCH(QStringList, own);
    QFETCH(int, standard);

    const auto report = create(kind, id);
    QVERIFY(report);
    const crPositionSummary &rc = report->columns();
    QCOMPARE(rc._Type, type);
    QCOMPARE(rc._Style, style);
    QCOMPARE(rc._NextAlias, nextAlias);
    QCOMPARE(rc._ShowAllZeroRows + rc._ChartStyle + rc._ChartType + rc._ChartSubType, 0);
    QCOMPARE(int(rc.crColumns.size()), own.size() + standard);
    QCOMPARE(rc.ownColumnCount(), own.size());
    for (int i = 0; i < own.size(); ++i) {
        const crColumn &column = rc.crColumns.at(size_t(i));
        const bool hidden = own.at(i).startsWith(QLatin1Char('-'));
        QCOMPARE(column._Name + QLatin1Char(':') + column.crField._FieldAlias, own.at(i).mid(hidden ? 1 : 0));
        QCOMPARE(column._Hidden, hidden ? 1 : 0);
        QCOMPARE(column._Standard, 0);
    }
    for (size_t i = size_t(own.size()); i < rc.crColumns.size(); ++i) {
        const crColumn &column = rc.crColumns.at(i);
        QVERIFY2(column._Hidden == 1 && column._Standard == 1, qPrintable(column._Name));
        QVERIFY(column.crAggregate.isDefault() && column.crField.crFilter.empty());
        QVERIFY(!column.crField._FieldAlias.contains(QRegularExpression(QStringLiteral("[0-9]$")))
            || column.crField._FieldAlias == QLatin1String("pi_item_text2"));
    }
    QCOMPARE(rc.crColumns._EmphasizeImported, 1);
    QVERIFY(report->defaultColumns() == rc);

    auto *stock = dynamic_cast<vxStockReport *>(report.get());
    QVERIFY(stock);
    QCOMPARE(report->headings()._items.size(), qsizetype(rc.crColumns.size()));
    int hiddenHeadings = 0;
    for (qsizetype i = 0; i < report->headings()._items.size(); ++i) {
        const rePrinterHeading &heading = report->headings()._items.at(i);
        QCOMPARE(heading._title, rc.crColumns.at(size_t(i))._Name);
        // The SQL export's column type: the field's, or none (text) where the
        // column prints other values than the field's, a case value's first.
        const crColumn &column = rc.crColumns.at(size_t(i));
        QVERIFY2(heading._type.isEmpty() || heading._type == column.crField._Type, qPrintable(heading._type));
        QVERIFY(column.crCaseFunction.isDefault() || heading._type.isEmpty());
        hiddenHeadings += heading._hidden ? 1 : 0;
    }
    QCOMPARE(hiddenHeadings, standard + int(own.filter(QRegularExpression(QStringLiteral("^-"))).size()));
    QCOMPARE(report->richTextPrinter()._group_style, style);

    // A clone starts empty; initialised, it equals the factory's report.
    std::unique_ptr<vxRankingStandardReport> copy(static_cast<vxRankingStandardReport *>(report->clone()));
    QVERIFY(copy->columns().crColumns.empty());
    QVERIFY(copy->headings()._items.isEmpty());
    copy->initialize();
    copy->prepare();
    QVERIFY(copy->columns() == rc);
    QVERIFY(copy->filters() == report->filters());
    QCOMPARE(copy->settings().crNotes._Text, report->settings().crNotes._Text);
    // Initialising twice leaves one definition.
    copy->initialize();
    QCOMPARE(copy->columns().crColumns.size(), rc.crColumns.size());
}

void tst_vxStockReports::statements()
{
    // Best Position and Best Rank: the smallest rank.
    auto best = create(1, 2);
    QVERIFY2(
        best->statement().startsWith(QStringLiteral(
            "SELECT rk.keyword AS rk_keyword0, MIN(ri.item_rank) AS ri_item_rank1, COUNT(ri.item_url) AS "
            "ri_item_url2, AVG(ri.item_rank) AS ri_item_rank3, ri.item_url AS ri_item_url4 ")),
        qPrintable(best->statement()));
    QVERIFY(create(1, 7)->statement().contains(QLatin1String("MIN(ri.item_rank) AS ri_item_rank2")));

    // Top Positions: a rank counts in one of the three ranges.
    const QString top = create(1, 4)->statement();
    QVERIFY2(top.contains(
                 QLatin1String("SUM(CASE CAST( (ri.item_rank <= 10 ) AS INTEGER) WHEN '1' THEN '1' ELSE "
                               "'0' END) AS ri_item_rank2")),
        qPrintable(top));
    QVERIFY(top.contains(QLatin1String("(ri.item_rank between 11 and 20 )")));
    QVERIFY(top.contains(QLatin1String("(ri.item_rank between 21 and 30 )")));

    // Keyword Competition: page attribute 0, ordered by the total's length first.
    const QString competition = create(1, 8)->statement();
    QVERIFY2(competition.contains(QLatin1String("FROM page_items pi, pages p, engine_rankings er, se, "
                                                "ranking_keywords rk ")),
        qPrintable(competition));
    QVERIFY(competition.contains(QLatin1String(" (pi.item_name = 0 ) ")));
    QVERIFY2(competition.endsWith(QLatin1String("ORDER BY lower(se.name) asc, LENGTH(item_text) desc, "
                                                "lower(pi.item_text) desc, lower(rk.keyword) asc ")),
        qPrintable(competition));
    QVERIFY(!competition.contains(QLatin1String("pi.item_name AS")));

    // Sponsored Listings: the sponsored result types only.
    QVERIFY(create(1, 11)->statement().contains(QLatin1String("ri.set_type IN (2,3,4,5) ")));

    // Search Engine Summary: the engine table alone, no ranking or category condition.
    QCOMPARE(create(1, 10)->statement(),
        QStringLiteral(
            "SELECT CASE se.locale WHEN 'en_US' THEN 'United States' WHEN 'de_DE' THEN 'Germany' WHEN "
            "'fr_FR' "
            "THEN 'France' WHEN 'zh_CN' THEN 'China' WHEN 'en_UK' THEN 'United Kingdom' WHEN 'ja_JP' THEN "
            "'Japan' WHEN 'it_IT' THEN 'Italy' WHEN 'en_AU' THEN 'Australia' WHEN 'en_CA' THEN 'Canada' "
            "WHEN 'fr_CA' THEN 'Canada' WHEN 'en_NZ' THEN 'New Zealand' WHEN 'nl_BE' THEN 'Belgium' WHEN "
            "'nl_NL' THEN 'Netherlands' ELSE se.locale END AS se_locale0, se.engine_id AS se_engine_id1, "
            "se.name AS se_name2 FROM se WHERE se.engine_type IN (0,3,5,99) GROUP BY se.locale, "
            "se.engine_id, se.name ORDER BY lower(CASE se.locale WHEN 'en_US' THEN 'United States' WHEN "
            "'de_DE' THEN 'Germany' WHEN 'fr_FR' THEN 'France' WHEN 'zh_CN' THEN 'China' WHEN 'en_UK' THEN "
            "'United Kingdom' WHEN 'ja_JP' THEN 'Japan' WHEN 'it_IT' THEN 'Italy' WHEN 'en_AU' THEN "
            "'Australia' WHEN 'en_CA' THEN 'Canada' WHEN 'fr_CA' THEN 'Canada' WHEN 'en_NZ' THEN 'New "
            "Zealand' WHEN 'nl_BE' THEN 'Belgium' WHEN 'nl_NL' THEN 'Netherlands' ELSE se.locale END) asc, "
            "lower(se.name) asc "));

    // Article Summary: news engines only.
    const QString article = create(2, 100)->statement();
    QVERIFY(article.contains(QLatin1String("AND se.engine_type=1  ")));
    QVERIFY(!article.contains(QLatin1String("IN (0,3,5,99)")));

    // Position Change: each ranking's date as a cross-tab column.
    auto change = create(1, 12);
    QVERIFY2(change->insertSelectStatement(QStringLiteral("xtab"))
                 .startsWith(
                     QStringLiteral("INSERT INTO xtab SELECT rk.keyword AS rk_keyword0, se.name AS se_name1, "
                                    "ri.item_title AS ri_item_title2, CASE r.started WHEN '' THEN '' ELSE "
                                    "substr(started, 1, 10) END AS r_started3, MIN(ri.item_rank) AS "
                                    "ri_item_rank4 ")),
        qPrintable(change->insertSelectStatement(QStringLiteral("xtab"))));
}

// The older emphasis of the stock definitions is turned into current rules
// once, when the definition is made: the stock run and an unchanged custom
// report made from it (its columns read back from their text) hold the same
// rules, never twice.
void tst_vxStockReports::stockReportsCarryTheirRules()
{
    for (int id : { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 }) {
        auto stock = create(1, id);
        std::unique_ptr<vxRankingStandardReport> custom(
            static_cast<vxRankingStandardReport *>(stock->clone()));
        custom->initialize();
        QVERIFY(custom->setReportColumnsXml(stock->reportColumnsXml()));
        QCOMPARE(stock->columns().crColumns._EmphasizeImported, 1);
        QCOMPARE(custom->reportColumnsXml(), stock->reportColumnsXml());
        const crColumns &before = stock->columns().crColumns;
        for (size_t i = 0; i < before.size(); ++i) {
            QCOMPARE(before.at(i).crEmphasize2._Prepend, before.at(i).crEmphasize._Prepend);
            QCOMPARE(before.at(i).crEmphasize2._Append, before.at(i).crEmphasize._Append);
            QCOMPARE(int(before.at(i).crEmphasize2.size()), int(before.at(i).crEmphasize.size()));
        }
    }
    auto topPositions = create(1, 4);
    QCOMPARE(topPositions->columns().crColumns.at(1).crEmphasize2._Prepend, QStringLiteral("<b>"));
    QCOMPARE(topPositions->columns().crColumns.at(1).crEmphasize2._Append, QStringLiteral("</b>"));

    // Sponsored Listings' location words; Position Change's change marks, in key order.
    auto sponsored = create(1, 11);
    QStringList rules;
    for (const crEmphasis2 &rule : sponsored->columns().crColumns.at(2).crEmphasize2)
        rules << rule._Value + QLatin1Char('>') + rule._ReplaceWith;
    QCOMPARE(rules, QStringList({ "2>Top", "3>Bottom", "4>Right", "5>Left" }));
    auto change = create(1, 12);
    rules.clear();
    for (const crEmphasis2 &rule : change->columns().crColumns.at(4).crEmphasize2)
        rules << rule._Value + QLatin1Char('|') + rule._Prepend + QLatin1Char('|') + rule._Append
                + QLatin1Char('|') + rule._ReplaceWith;
    QCOMPARE(rules,
        QStringList({ "added|<font color=#008000>| (added)</font>|",
            "down|<font color=red>| ([[diff]])</font>|", "removed|<font color=red>| (dropped)</font>|",
            "up|<font color=#008000>| ([[diff]])</font>|", "zero|||--" }));
}

void tst_vxStockReports::keywordCompetitionOrder()
{
    auto report = create(1, 8);
    crColumn total = report->columns().crColumns.at(1);
    QCOMPARE(
        report->orderDirection(QStringLiteral("x"), total), QStringLiteral("LENGTH(item_text) desc, x desc"));
    total._Sort = 1;
    QCOMPARE(
        report->orderDirection(QStringLiteral("x"), total), QStringLiteral("LENGTH(item_text) asc, x asc"));
    // By the field's name, whatever its table; other fields as usual.
    total.crField._Table = QStringLiteral("result_items");
    QCOMPARE(
        report->orderDirection(QStringLiteral("y"), total), QStringLiteral("LENGTH(item_text) asc, y asc"));
    QCOMPARE(report->orderDirection(QStringLiteral("z"), report->columns().crColumns.at(2)),
        QStringLiteral("z asc"));
    // The user sorts the total ascending in a stored definition.
    crPositionSummary rc = report->columns();
    rc.crColumns.at(1)._Sort = 1;
    report->setColumns(rc);
    QVERIFY(report->statement().contains(QLatin1String("LENGTH(item_text) asc, lower(pi.item_text) asc")));
}

void tst_vxStockReports::runs_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("sortKey");
    QTest::addColumn<QStringList>("rows");

    const QStringList positionSummary = QStringList { "[Corvelle demo search]" } + perKeyword(kOwnResults, 2);
    QStringList bestPositions;
    for (const char *keyword : { "example shop", "ten tips", "widgets" })
        bestPositions << QStringLiteral("[%1]").arg(QLatin1String(keyword))
                      << indented({ "2|1|2|https://blog.example.com/2024/05/ten-tips",
                                      "4|2|7|https://www.example.com/",
                                      "12|1|12|https://learn.example.com/courses/basics",
                                      "14|1|14|https://blog.example.com/2023/11/case-study",
                                      "18|1|18|https://www.example.com/careers",
                                      "24|1|24|https://blog.example.com/tags/howto",
                                      "25|1|25|https://maps.example.com/",
                                      "29|1|29|https://www.example.com/privacy" },
                             1);
    // Ranks 2, 4 and 10 on page 1, 12 to 18 on page 2, 24 to 29 on page 3.
    const QStringList counts { "2|0|0|https://www.example.com/",
        "1|0|0|https://blog.example.com/2024/05/ten-tips",
        "0|1|0|https://blog.example.com/2023/11/case-study", "0|1|0|https://learn.example.com/courses/basics",
        "0|1|0|https://www.example.com/careers", "0|0|1|https://blog.example.com/tags/howto",
        "0|0|1|https://maps.example.com/", "0|0|1|https://www.example.com/privacy" };
    const QStringList topPositions = QStringList { "[Corvelle demo search]" } + perKeyword(counts, 2);
    const QStringList indexedPages = QStringList { "[Corvelle demo search]" }
        + perKeyword(
            { "2|https://www.example.com/", "1|https://blog.example.com/2023/11/case-study",
                "1|https://blog.example.com/2024/05/ten-tips", "1|https://blog.example.com/tags/howto",
                "1|https://learn.example.com/courses/basics", "1|https://maps.example.com/",
                "1|https://www.example.com/careers", "1|https://www.example.com/privacy" },
            2);
    QStringList competitors;
    for (const char *keyword : { "example shop", "ten tips", "widgets" })
        competitors << QStringLiteral("[%1]").arg(QLatin1String(keyword))
                    << indented({ "10|1|example.org", "8|3|example.net", "3|5|example.co.uk" }, 1);
    const QStringList keywordCompetition { "[Corvelle demo search]", "  12000|widgets", "  9500|example shop",
        "  850|ten tips" };
    const QStringList spelling { "[Corvelle demo search]", "  ten tips|ten top tips" };
    const QStringList engines { "[Canada]", "  202|Example Search CA", "  201|Exemple Recherche", "[pt_BR]",
        "  203|Exemplo Busca", "[United Kingdom]", "  200|Example Search UK", "[United States]",
        "  100|Corvelle demo search" };
    const QStringList sponsored = QStringList { "[Corvelle demo search]" }
        + perKeyword(
            { "2|1|2|https://ads.example.com/learn?src=demo", "2|3|1|https://ads.example.com/maps?src=demo" },
            2);
    // Title, then the best rank on each query's date (0: not listed then).
    const QStringList changes { "Basics course | Example Learning|12|12|12", "Careers at Example|18|18|18",
        "Case study: from zero to one million|14|14|14", "Example Domain – Home|1|8|4",
        "Example Domain – Welcome|0|0|10", "Example Maps|25|25|25", "How-to articles – Example Blog|24|24|24",
        "Pricing – Example|8|1|0", "Privacy policy – Example|29|29|29", "Ten tips for better results|4|4|2" };
    QStringList positionChange;
    for (const char *keyword : { "example shop", "ten tips", "widgets" })
        positionChange << QStringLiteral("[%1]").arg(QLatin1String(keyword))
                       << QStringLiteral("  [Corvelle demo search]") << indented(changes, 2);
    QStringList articles;
    for (const QString &row : kOwnResults)
        articles << row.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|||")
                + row.section(QLatin1Char('|'), 3);
    const QStringList articleSummary = QStringList { "[Corvelle demo news]" } + perKeyword(articles, 2);

    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        const auto row = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        row("Position Summary") << 1 << 1 << 0 << positionSummary;
        row("Best Positions") << 1 << 2 << 0 << bestPositions;
        row("Top Positions") << 1 << 4 << 3 << topPositions;
        row("Top Pages") << 1 << 5 << 3 << topPositions;
        row("Indexed Pages") << 1 << 6 << 1 << indexedPages;
        row("Competitor Summary") << 1 << 7 << 0 << competitors;
        row("Keyword Competition") << 1 << 8 << 0 << keywordCompetition;
        row("Spelling Suggestions") << 1 << 9 << 0 << spelling;
        row("Search Engine Summary") << 1 << 10 << 0 << engines;
        row("Sponsored Listings") << 1 << 11 << 0 << sponsored;
        row("Position Change") << 1 << 12 << 0 << positionChange;
        row("Article Summary") << 2 << 100 << 0 << articleSummary;
    }
}

// Every output type of each report over the sample: the tree's rows as
// written by hand, and each printed form holding them.
void tst_vxStockReports::runs()
{
    QFETCH(QString, backend);
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, sortKey);
    QFETCH(QStringList, rows);

    if (!useBackend(backend)) {
        if (_skip.startsWith(QLatin1String("FAIL ")))
            QFAIL(qPrintable(_skip));
        QSKIP(qPrintable(_skip));
    }
    // The cross-tab's work table lives on the report's statement connection,
    // which this keeps beyond the runs for the look below.
    const vxReportStatements::Run keep;
    const auto report = create(kind, id);
    QVERIFY(report);
    const QString page = report->run(1);
    QVERIFY2(!report->runFailed(), qPrintable(report->failureText()));
    const QStringList tree = dump(*report, sortKey);
    if (tree != rows)
        qWarning().noquote() << "got:\n" + tree.join(QLatin1Char('\n'));
    QCOMPARE(tree, rows);
    QVERIFY(page.contains(report->name()));
    QVERIFY2(!page.contains(QLatin1String("No Matching Records Found")), qPrintable(page.left(2000)));

    // The stock run shows the marks its columns specify, as an unchanged
    // custom report made from it does.
    std::unique_ptr<vxRankingStandardReport> copy(static_cast<vxRankingStandardReport *>(report->clone()));
    copy->initialize();
    QVERIFY(copy->setReportColumnsXml(report->reportColumnsXml()));
    copy->prepare();
    static const QRegularExpression runDate(QStringLiteral("Run Date:&nbsp;[^<]*"));
    QCOMPARE(QString(copy->run(1)).remove(runDate), QString(page).remove(runDate));
    if (id == 1)
        QVERIFY(page.contains(QLatin1String("<b>widgets</b>")));
    if (id == 12) {
        // Pricing: 8, then 1 (up 7), then no longer listed; the second home
        // title not listed on the first date.
        for (const char *mark : { "<font color=#008000>1 (7)</font>", " (dropped)</font>", ">--<",
                 "<nobr><b>Corvelle demo search</b></nobr>" })
            QVERIFY2(page.contains(QLatin1String(mark)), mark);
    }

    // The text outputs hold the same rows, each with its group values.
    const QList<QStringList> printed = printedRows(*report);
    QStringList shownHeadings;
    for (const rePrinterHeading &heading : report->headings()._items)
        if (!heading._hidden)
            shownHeadings << heading._title;

    const QString csv = report->run(2);
    QVERIFY(!report->runFailed());
    QCOMPARE(csvRows(csv), QList<QStringList> { shownHeadings } + printed);

    const QString xml = report->run(3);
    QXmlStreamReader reader(xml);
    QList<QStringList> records;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Record"))
            records << QStringList();
        else if (reader.isStartElement() && !records.isEmpty())
            records.last() << reader.readElementText();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + '\n' + xml.left(2000)));
    QCOMPARE(records, printed);

    // The SQL output loads into a database and gives the rows back.
    const QString sql = report->run(4);
    QList<QStringList> loaded;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqloutput"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // A part holding only comments (the character set said for MySQL
        // clients) is nothing to SQLite, and Qt's driver calls that an error.
        static const QRegularExpression comments(QStringLiteral(R"(/\*.*?\*/|--[^\n]*)"),
            QRegularExpression::DotMatchesEverythingOption);
        for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (!QString(statement).remove(comments).trimmed().isEmpty())
                QVERIFY2(query.exec(statement), qPrintable(statement + '\n' + query.lastError().text()));
        }
        QCOMPARE(db.tables().size(), 1);
        QVERIFY(query.exec(
            QStringLiteral("SELECT * FROM ") + db.tables().constFirst() + QStringLiteral(" ORDER BY rowid")));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            loaded << values;
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqloutput"));
    QCOMPARE(loaded, printed);

    // No stock report is a chart: the chart output is its page.
    QCOMPARE(report->run(6), page);

    if (id == 12) {
        // The zero rows (joined to the row keys): one for each keyword where a
        // title was listed on a date, the same pairs as the ranks read. The
        // run drops its work table: its statements again, on a table "xtab".
        auto *change = static_cast<vxRankingStandardReport *>(report.get());
        const QString table = QStringLiteral("xtab");
        for (const QString &statement :
            { change->createTableStatement(table), change->insertSelectStatement(table),
                change->rowKeysStatement(table), change->zeroRowsStatement(table) })
            QVERIFY2(statement.isEmpty() || _sample.project().exec(statement),
                qPrintable(statement + QLatin1Char('\n') + _sample.project().error()));
        const auto pairs = [this](const char *rank) {
            return _sample.project().rows(
                QStringLiteral("SELECT item_title, started, COUNT(*) FROM xtab WHERE item_rank %1 GROUP BY "
                               "item_title, started ORDER BY item_title, started")
                    .arg(QLatin1String(rank)));
        };
        const QStringList zeros = pairs("= 0");
        QCOMPARE(zeros.size(), 27);
        QVERIFY(zeros.first().endsWith(QLatin1String("|3")));
        QCOMPARE(zeros, pairs("> 0"));
        for (const QString &statement : { change->keysDropStatement(), change->dropTableStatement(table) })
            QVERIFY(statement.isEmpty() || _sample.project().exec(statement));
    }
}

// On MySQL the cross-tab's table is the connection's own: another
// connection to the project (another program) neither sees it nor loses a
// table of its own called "xtab".
void tst_vxStockReports::crosstabTableIsTheConnections()
{
    if (!useBackend(QStringLiteral("mariadb"))) {
        if (_skip.startsWith(QLatin1String("FAIL ")))
            QFAIL(qPrintable(_skip));
        QSKIP(qPrintable(_skip));
    }
    QSqlDatabase other = QSqlDatabase::cloneDatabase(
        QSqlDatabase::database(QStringLiteral("project"), false), QStringLiteral("other program"));
    {
        QVERIFY(other.open());
        QSqlQuery query(other);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE xtab (note VARCHAR(20))")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO xtab VALUES ('mine')")));
        // A cross-tab of the other program in progress.
        QVERIFY(query.exec(QStringLiteral("CREATE TEMPORARY TABLE xtab_keys (row_key VARCHAR(20))")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO xtab_keys VALUES ('theirs')")));

        const auto report = create(1, 12);
        report->run(2);
        QVERIFY2(!report->runFailed(), qPrintable(report->failureText()));
        QCOMPARE(printedRows(*report).size(), 30);
        QCOMPARE(printedRows(*report).at(3),
            QStringList({ "example shop", "Corvelle demo search", "Example Domain – Home", "1", "8", "4" }));

        QVERIFY(query.exec(QStringLiteral("SELECT note FROM xtab")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("mine"));
        QVERIFY(!query.next());
        QVERIFY(query.exec(QStringLiteral("SELECT row_key FROM xtab_keys")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("theirs"));
        QVERIFY(query.exec(QStringLiteral("DROP TABLE xtab")));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
}

void tst_vxStockReports::rangeBoundsAndLeftOutItems_data()
{
    QTest::addColumn<QString>("backend");
    // The order keeps the sample open from the test before.
    for (const char *backend : { "mariadb", "postgresql", "sqlite" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// Items added to the latest query (removed afterwards): the rank and page
// bounds of the Top Positions and Top Pages columns, the result types
// Sponsored Listings leaves out, a main-category attribute that Spelling
// Suggestions leaves out.
void tst_vxStockReports::rangeBoundsAndLeftOutItems()
{
    QFETCH(QString, backend);
    if (!useBackend(backend)) {
        if (_skip.startsWith(QLatin1String("FAIL ")))
            QFAIL(qPrintable(_skip));
        QSKIP(qPrintable(_skip));
    }
    tRkProject &project = _sample.project();
    // Reports read through connections of their own: the items are stored, then removed.
    const auto remove = qScopeGuard([&project] {
        project.exec(QStringLiteral("DELETE FROM result_items WHERE item_url LIKE '%/added-%'"));
        project.exec(
            QStringLiteral("DELETE FROM page_items WHERE item_name = 3 AND item_text = 'Main category'"));
    });

    // Rank, page and result type of each added item under "widgets".
    const struct
    {
        int rank;
        int page;
        int type;
    } items[] = { { 11, 1, 0 }, { 20, 2, 0 }, { 21, 3, 0 }, { 30, 4, 0 }, { 31, 2, 0 }, { 1, 1, 1 },
        { 2, 1, 4 }, { 3, 1, 6 }, { 4, 1, 7 } };
    for (const auto &item : items) {
        QVERIFY2(project.exec(QStringLiteral(
                     "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, "
                     "set_type, item_rank, item_page, item_position, item_url, item_title, item_host) "
                     "SELECT ri.ranking_id, ri.page_id, ri.engine_id, ri.ranking_keyword_id, %1, %2, "
                     "%3, 1, 'https://www.example.com/added-%2-%1', 'Added', ri.item_host FROM "
                     "result_items ri, ranking_keywords rk WHERE ri.ranking_keyword_id = "
                     "rk.ranking_keyword_id AND rk.keyword = 'widgets' AND ri.engine_id = 100 AND "
                     "ri.item_url = 'https://www.example.com/careers' AND ri.ranking_id = 3")
                                  .arg(item.type)
                                  .arg(item.rank)
                                  .arg(item.page)),
            qPrintable(project.error()));
    }
    QCOMPARE(
        project.rows(QStringLiteral("SELECT COUNT(*) FROM result_items WHERE item_url LIKE '%/added-%'")),
        QStringList { QStringLiteral("9") });
    QVERIFY2(project.exec(QStringLiteral("INSERT INTO page_items (page_id, ranking_id, item_name, item_text) "
                                         "SELECT page_id, ranking_id, 3, 'Main category' FROM page_items "
                                         "WHERE item_name = 2")),
        qPrintable(project.error()));

    // The added items' rows of a report, without the engine.
    const auto added = [](int id) {
        const auto report = create(1, id);
        report->run(2);
        QStringList rows;
        if (report->runFailed())
            return QStringList { report->failureText() };
        for (const QStringList &row : printedRows(*report))
            if (row.constLast().contains(QLatin1String("/added-")))
                rows << row.mid(1).join(QLatin1Char('|'));
        rows.sort();
        return rows;
    };
    // 1 to 10, 11 to 20, 21 to 30: both ends in; 31 in none.
    QCOMPARE(added(4),
        QStringList({ "widgets|0|0|0|https://www.example.com/added-31-0",
            "widgets|0|0|1|https://www.example.com/added-21-0",
            "widgets|0|0|1|https://www.example.com/added-30-0",
            "widgets|0|1|0|https://www.example.com/added-11-0",
            "widgets|0|1|0|https://www.example.com/added-20-0" }));
    // By page, not rank: page 4 in none.
    QCOMPARE(added(5),
        QStringList({ "widgets|0|0|0|https://www.example.com/added-30-0",
            "widgets|0|0|1|https://www.example.com/added-21-0",
            "widgets|0|1|0|https://www.example.com/added-20-0",
            "widgets|0|1|0|https://www.example.com/added-31-0",
            "widgets|1|0|0|https://www.example.com/added-11-0" }));
    // Of the types 1, 4, 6 and 7, only the sponsored 4.
    QCOMPARE(added(11), QStringList({ "widgets|4|1|1|https://www.example.com/added-2-4" }));

    const auto spelling = create(1, 9);
    spelling->run(1);
    QVERIFY2(!spelling->runFailed(), qPrintable(spelling->failureText()));
    QCOMPARE(dump(*spelling, 0), QStringList({ "[Corvelle demo search]", "  ten tips|ten top tips" }));
}

// Position Change: two queries started on one day share a column, whose cell
// is the better (smaller) of their ranks; a title listed in one of them only
// keeps its rank there.
void tst_vxStockReports::sameDayRankings()
{
    QFETCH(QString, backend);
    if (!useBackend(backend)) {
        if (_skip.startsWith(QLatin1String("FAIL ")))
            QFAIL(qPrintable(_skip));
        QSKIP(qPrintable(_skip));
    }
    tRkProject &project = _sample.project();
    const auto restore = qScopeGuard([&project] {
        project.exec(
            QStringLiteral("UPDATE rankings SET started = '2025-03-10T09:00:00' WHERE ranking_id = 2"));
    });
    QVERIFY2(project.exec(
                 QStringLiteral("UPDATE rankings SET started = '2025-03-17T08:00:00' WHERE ranking_id = 2")),
        qPrintable(project.error()));
    const auto report = create(1, 12);
    report->run(2);
    QVERIFY2(!report->runFailed(), qPrintable(report->failureText()));
    QStringList rows;
    for (const QStringList &row : printedRows(*report))
        if (row.constFirst() == QLatin1String("example shop"))
            rows << row.mid(2).join(QLatin1Char('|'));
    // Ranks on 03-03 and 03-17 (queries 2 and 3): home 1, then 8 and 4;
    // pricing 8, then 1 and none; the second home title none, then none and 10.
    QCOMPARE(rows,
        QStringList({ "Basics course | Example Learning|12|12", "Careers at Example|18|18",
            "Case study: from zero to one million|14|14", "Example Domain – Home|1|4",
            "Example Domain – Welcome|0|10", "Example Maps|25|25", "How-to articles – Example Blog|24|24",
            "Pricing – Example|8|1", "Privacy policy – Example|29|29", "Ten tips for better results|4|2" }));
}

// Every title copied hundreds of times, longer: the report's rows and their
// texts run over many of the blocks the read rows are kept in, which the build gives back as it
// goes; each copy's row reads as the row of the title it copies.
void tst_vxStockReports::manyTitles()
{
    if (!useBackend(QStringLiteral("sqlite"))) {
        if (_skip.startsWith(QLatin1String("FAIL ")))
            QFAIL(qPrintable(_skip));
        QSKIP(qPrintable(_skip));
    }
    tRkProject &project = _sample.project();
    const auto remove = qScopeGuard(
        [&project] { project.exec(QStringLiteral("DELETE FROM result_items WHERE item_url LIKE '%#copy-%'")); });
    const auto report = create(1, 12);
    report->run(2);
    QVERIFY2(!report->runFailed(), qPrintable(report->failureText()));
    const QList<QStringList> few = printedRows(*report);
    QVERIFY(!few.isEmpty());

    constexpr int kCopies = 600;
    QVERIFY2(project.exec(QStringLiteral(
                 "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
                 "item_rank, item_page, item_position, item_url, item_title, item_host) "
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                 "SELECT ri.ranking_id, ri.page_id, ri.engine_id, ri.ranking_keyword_id, ri.set_type, "
                 "ri.item_rank, ri.item_page, ri.item_position, ri.item_url || '#copy-' || n.k, "
                 "ri.item_title || ' ~' || n.k || ' ' || replace(hex(zeroblob(500)), '00', 'ab'), "
                 "ri.item_host FROM result_items ri, n "
                 "WHERE ri.item_title IS NOT NULL AND ri.item_title <> ''")
                              .arg(kCopies)),
        qPrintable(project.error()));

    QList<QStringList> expected = few;
    for (const QStringList &row : few) {
        if (row.at(2).isEmpty())
            continue;
        for (int k = 1; k <= kCopies; ++k) {
            QStringList copy = row;
            copy[2] += QStringLiteral(" ~%1 ").arg(k) + QStringLiteral("ab").repeated(500);
            expected << copy;
        }
    }
    const auto again = create(1, 12);
    again->run(2);
    QVERIFY2(!again->runFailed(), qPrintable(again->failureText()));
    QList<QStringList> many = printedRows(*again);
    QVERIFY2(many.size() > 10000, qPrintable(QStringLiteral("%1 rows, %2 before").arg(many.size()).arg(few.size())));
    std::sort(expected.begin(), expected.end());
    std::sort(many.begin(), many.end());
    QCOMPARE(many.size(), expected.size());
    for (qsizetype i = 0; i < many.size(); ++i)
        QCOMPARE(many.at(i), expected.at(i));
}

QTEST_MAIN(tst_vxStockReports)
#include "tst_vxstockreports.moc"
