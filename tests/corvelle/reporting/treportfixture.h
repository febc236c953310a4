#pragma once

#include <QStringList>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "trkproject.h"

// A small fixed project for the report runs, the same on every backend:
//   engines 10 "Alpha Search", 20 "Beta Find" (natural), 30 "Gamma News" (news);
//   domains example.com (the project's own: categories 1 and 2) and
//   rival.com (category 1 and "Competitors");
//   ranking 1 "January" (2024-01-10, run here), ranking 2 "February"
//   (2024-02-10, imported from a project of the previous version: 2);
//   ranking keywords 1 widgets, 2 blue widgets (ranking 1), 3 widgets,
//   4 blue widgets, 5 cheap widgets (ranking 2);
//   the result items below.
inline bool tFillReportProject(tRkProject &p)
{
    bool ok = p.addEngine(10, QStringLiteral("Alpha Search"), 1, 1)
        && p.addEngine(20, QStringLiteral("Beta Find"), 1, 2)
        && p.addEngine(30, QStringLiteral("Gamma News"), 1, 3)
        && p.exec(QStringLiteral("UPDATE se SET engine_type = 1 WHERE engine_id = 30"));
    const int rival = p.addDomain(QStringLiteral("rival.com"));
    const int competitors = p.addCategory(QStringLiteral("urls_category"), QStringLiteral("Competitors"), 3);
    ok = ok && rival > 0 && competitors > 0;
    for (int category : { 1, competitors })
        ok = ok
            && p.exec(
                QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order) VALUES (?, ?, 1)"),
                { rival, category });
    const int sample = p.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Sample"), 2);
    int order = 1;
    for (const char *keyword : { "widgets", "blue widgets", "cheap widgets" })
        ok = ok && p.addKeyword(QLatin1String(keyword), sample, order++) > 0;
    ok = ok
        && p.exec(QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES (?, ?, ?)"),
            { QStringLiteral("January"), QStringLiteral("2024-01-10T09:00:00"), 0 })
        && p.exec(QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES (?, ?, ?)"),
            { QStringLiteral("February"), QStringLiteral("2024-02-10T09:00:00"), 2 });
    const QList<QVariantList> keywords { { 1, QStringLiteral("widgets"), 1 },
        { 1, QStringLiteral("blue widgets"), 2 }, { 2, QStringLiteral("widgets"), 1 },
        { 2, QStringLiteral("blue widgets"), 2 }, { 2, QStringLiteral("cheap widgets"), 3 } };
    for (const QVariantList &row : keywords)
        ok = ok
            && p.exec(
                QStringLiteral(
                    "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (?, ?, ?)"),
                row);
    const QList<QVariantList> engines { { 1, 10, 1 }, { 1, 20, 2 }, { 2, 10, 1 }, { 2, 20, 2 },
        { 2, 30, 3 } };
    for (const QVariantList &row : engines)
        ok = ok
            && p.exec(
                QStringLiteral(
                    "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (?, ?, ?)"),
                row);
    // ranking, engine, ranking keyword, set type, rank, page, position, url, title, host
    const QList<QVariantList> items {
        { 2, 10, 3, 0, 1, 1, 1, "http://example.com/a", "Widgets at Example", "example.com" },
        { 2, 10, 3, 0, 2, 1, 2, "http://rival.com/x", "Rival widgets", "rival.com" },
        { 2, 10, 3, 0, 3, 1, 3, "http://example.com/b", "<html><script>alert(1)</script></html>",
            "example.com" },
        { 2, 20, 3, 0, 1, 1, 1, "http://rival.com/y", "Rival Y", "rival.com" },
        { 2, 20, 3, 0, 4, 1, 4, "http://example.com/a", "Widgets at Example", "example.com" },
        { 2, 30, 3, 0, 1, 1, 1, "http://example.com/news", "News", "example.com" },
        { 2, 10, 4, 0, 5, 1, 5, "http://example.com/blue", "Blue", "example.com" },
        { 2, 20, 4, 0, 2, 1, 2, "http://rival.com/blue", "Rival blue", "rival.com" },
        { 2, 10, 5, 0, 12, 2, 2, "http://example.com/cheap", "Cheap", "example.com" },
        { 2, 20, 5, 0, 7, 1, 7, "http://example.com/cheap", "Cheap", "example.com" },
        { 2, 20, 5, 2, 1, 1, 1, "http://example.com/ad", "Ad", "example.com" },
        { 1, 10, 1, 0, 2, 1, 2, "http://example.com/a", "Widgets at Example", "example.com" },
        { 1, 20, 1, 0, 6, 1, 6, "http://example.com/a", "Widgets at Example", "example.com" },
        { 1, 10, 2, 0, 3, 1, 3, "http://example.com/blue", "Blue", "example.com" },
    };
    for (const QVariantList &row : items) {
        ok = ok
            && p.exec(QStringLiteral(
                          "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                          "item_rank, item_page, item_position, item_url, item_title, item_host) VALUES "
                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                row);
    }
    return ok;
}

// Adds 45 natural results of the project's own domain for "widgets" on
// Alpha Search in the latest ranking, ranks 101 to 145, titled "P<rank>"
// followed by padding (a title that fills a good part of an SQLite page).
inline bool tAddLaterItems(tRkProject &p, const QString &padding = QString())
{
    for (int r = 101; r <= 145; ++r) {
        if (!p.exec(QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                                   "item_rank, item_page, item_position, item_url, item_title, item_host) VALUES "
                                   "(2, 10, 3, 0, ?, 1, ?, ?, ?, ?)"),
                { r, r, QStringLiteral("http://example.com/p") + QString::number(r),
                    QStringLiteral("P") + QString::number(r) + padding, QStringLiteral("example.com") }))
            return false;
    }
    return true;
}

// Puts a view in the place of result_items whose item_rank is rank, an
// expression over the stored table's (result_items_stored) columns.
inline bool tItemsThroughView(tRkProject &p, const QString &rank)
{
    QStringList columns;
    for (const char *column : { "ranking_id", "page_id", "engine_id", "ranking_keyword_id", "set_type", "item_rank",
             "item_page", "item_position", "item_url", "item_title", "item_description", "item_host", "item_body",
             "item_href", "item_source", "item_date", "item_listing_type" })
        columns << (qstrcmp(column, "item_rank") == 0 ? rank + QStringLiteral(" AS item_rank")
                                                       : QString::fromLatin1(column));
    return p.exec(p.isMySql() ? QStringLiteral("RENAME TABLE result_items TO result_items_stored")
                              : QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored"))
        && p.exec(QStringLiteral("CREATE VIEW result_items AS SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM result_items_stored"));
}

// A rank (over result_items_stored, for tItemsThroughView) that the
// backend's server cannot compute where item_rank is at, and words of the
// error it gives then.
struct tFailingRank
{
    QString expression;
    QString message;
};

inline tFailingRank tFailingRankAt(const QString &backend, int at)
{
    const QString rank = QString::number(at);
    if (backend == QLatin1String("postgresql"))
        return { QStringLiteral("CASE WHEN item_rank = ") + rank
                + QStringLiteral(" THEN CAST(exp(item_rank + 1000) AS INTEGER) ELSE item_rank END"),
            QStringLiteral("value out of range") };
    if (backend == QLatin1String("mariadb"))
        return { QStringLiteral("IF(item_rank = ") + rank + QStringLiteral(", EXP(item_rank + 1000), item_rank)"),
            QStringLiteral("DOUBLE value is out of range") };
    // A title read as JSON, which it is not.
    return { QStringLiteral("CASE WHEN item_rank = ") + rank + QStringLiteral(" THEN json(item_title) ELSE item_rank END"),
        QStringLiteral("malformed JSON") };
}

// The tree as text: a group as "[value]" indented by its depth, a row as its
// values joined by "|".
inline void tDumpNode(const reNode *node, QStringList &lines)
{
    const reGroup *group = node->get_group();
    if (!group) {
        QStringList values;
        for (const reValue &value : node->_values)
            values << value.toString();
        lines << QString(2 * (node->_depth - 1), QLatin1Char(' ')) + values.join(QLatin1Char('|'));
        return;
    }
    if (node->_depth > 0)
        lines << QString(2 * (node->_depth - 1), QLatin1Char(' ')) + QLatin1Char('[')
                + node->value_at(0).toString() + QLatin1Char(']');
    for (const reNode *child : group->_children)
        tDumpNode(child, lines);
}

inline QStringList tDump(const reReport *report)
{
    QStringList lines;
    if (report)
        tDumpNode(report, lines);
    return lines;
}
