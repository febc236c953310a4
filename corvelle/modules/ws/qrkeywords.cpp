/*
 * Produces the keyword reports, each from one SQL statement passed to the base class's runReport
 * together with headings, titles and a function that turns a query record into a Row. In the
 * grouped reports the Row's first text is the group and the list holds the other columns; in the
 * plain ones that text is empty and the list covers all columns. Headings, selected fields and Row
 * values have to keep the same order. The headings are built once in the constructor and shared by
 * the reports.
 */
#include "qrkeywords.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Translates when called, so a heading keeps the language in force when the report object was
// constructed. The callers wrap their literals in QT_TRANSLATE_NOOP because the translation tools
// cannot find a text passed as a variable.
rePrinterHeading heading(const char *title, int width = -1)
{
    return rePrinterHeading(QCoreApplication::translate("qrKeywords", title), width, false, -1, -1);
}

} // namespace

qrKeywords::qrKeywords(const QString &title, reProgress *progress, QObject *parent, const QString &name)
    : qrBase(title, progress, parent, name)
    , _category(heading(QT_TRANSLATE_NOOP("qrKeywords", "Category")))
    , _id(heading(QT_TRANSLATE_NOOP("qrKeywords", "ID")))
    , _keyword(heading(QT_TRANSLATE_NOOP("qrKeywords", "Keyword")))
    , _orphaned(heading(QT_TRANSLATE_NOOP("qrKeywords", "Orphaned Keyword")))
    // The date column takes the width of its heading: a fixed 64 pixels
    // would break the bold "Added On" in two.
    , _addedOn(heading(QT_TRANSLATE_NOOP("qrKeywords", "Added On")))
{ }

qrKeywords::~qrKeywords() = default;

// Both joins are outer so that a category without keywords still appears: one with three links
// gives three records, one with none gives a single record whose keyword and date are null. Making
// either join an inner one would drop it.
const QString &qrKeywords::byCategory()
{
    return runReport({ _category, _keyword, _addedOn }, tr("By Category/Keyword"),
        QStringLiteral("Keyword Report by Category"), true,
        QStringLiteral(
            "SELECT cat.name, kw.name, kw.date_created FROM keywords_category cat LEFT OUTER JOIN "
            "keywords_link lnk ON cat.category_id = lnk.category_id LEFT OUTER JOIN keywords kw ON "
            "lnk.keyword_id = kw.keyword_id ORDER BY cat.display_order, lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            // The indexes follow the SELECT list: 0 is the group, 1 and 2 fill the remaining
            // columns.
            return Row { query.value(0).toString(),
                { nobr(query.value(1).toString()), shortDate(query.value(2)) } };
        });
}

const QString &qrKeywords::byKeyword()
{
    // The rows of one keyword come together, so each keyword heads one group
    // with its categories in their display order; the empty categories (no
    // keyword) come last.
    return runReport({ _keyword, _category, _addedOn }, tr("By Keyword/Category"),
        QStringLiteral("Keyword Report by Keyword"), true,
        QStringLiteral(
            "SELECT kw.name, cat.name, kw.date_created FROM keywords_category cat LEFT OUTER JOIN "
            "keywords_link lnk ON cat.category_id = lnk.category_id LEFT OUTER JOIN keywords kw ON "
            "lnk.keyword_id = kw.keyword_id ORDER BY CASE WHEN kw.name IS NULL THEN 1 ELSE 0 END, "
            "kw.name, cat.display_order, lnk.display_order"),
        QStringLiteral("byKeyword"), [](const QSqlQuery &query) {
            // Here the keyword is selected first and becomes the group, so a keyword linked to two
            // categories gives one group with two rows.
            return Row { query.value(0).toString(),
                { nobr(query.value(1).toString()), shortDate(query.value(2)) } };
        });
}

// Lists just the keywords linked to category 1, in that category's display order. The join is an
// inner one, so a link without its keyword gives no row.
const QString &qrKeywords::byKeywordsOnly()
{
    return runReport({ _keyword, _addedOn }, tr("By Keywords Only"),
        QStringLiteral("Keyword Report by Keywords Only"), false,
        QStringLiteral(
            "SELECT kw.name, kw.date_created FROM keywords_link lnk, keywords kw WHERE lnk.keyword_id "
            "= kw.keyword_id AND lnk.category_id=1 ORDER BY lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { QString(), { nobr(query.value(0).toString()), shortDate(query.value(1)) } };
        });
}

// Reads the category table alone, so each category appears once, however many keywords it has.
const QString &qrKeywords::byCategoriesOnly()
{
    return runReport({ _id, _category, _addedOn }, tr("By Categories Only"),
        QStringLiteral("Keyword Report by Categories Only"), false,
        QStringLiteral(
            "SELECT category_id, name, date_created FROM keywords_category ORDER BY display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { QString(),
                { query.value(0).toString(), nobr(query.value(1).toString()), shortDate(query.value(2)) } };
        });
}

// Counts a keyword as orphaned when it has a link but none to a category above 1. One linked to 1
// alone is listed; one linked to 1 and 4 is not, because the subquery returns it.
const QString &qrKeywords::byOrphanedKeywords()
{
    return runReport({ _orphaned, _addedOn }, tr("By Orphaned Keywords Only"),
        QStringLiteral("Keyword Report by Orphaned Keywords Only"), false,
        QStringLiteral(
            "SELECT kw.name, kw.date_created FROM keywords_link lnk, keywords kw WHERE lnk.keyword_id "
            "= kw.keyword_id AND lnk.keyword_id NOT IN (SELECT DISTINCT keyword_id FROM keywords_link "
            "WHERE category_id>1) ORDER BY lnk.display_order"),
        QStringLiteral("byOrphanedKeywords"), [](const QSqlQuery &query) {
            return Row { QString(), { nobr(query.value(0).toString()), shortDate(query.value(1)) } };
        });
}
