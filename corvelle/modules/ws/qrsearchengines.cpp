/*
 * Builds the search engine quick reports as HTML: each public method hands its headings, titles,
 * SQL text and a row lambda to runReport of the base class. The lambdas read result columns by
 * position, so a change to a SELECT list must be matched in the lambda beside it. Domain, country,
 * language and type come from one shared path, engineValues over engineCells. The first report
 * groups rows under a category; the other two are flat and leave the group text of their rows
 * empty.
 */
#include "qrsearchengines.h"

#include <QLocale>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include "vxcodetables.h"
#include "vxurl.h"

namespace {

// The titles arrive as untranslated literals, since QT_TRANSLATE_NOOP only marks them for the
// translation tools. They are looked up here on each call, so a report follows the current
// language. The context "qrSearchEngines" must equal the one in the markers, or the lookup falls
// back to the source text.
QList<rePrinterHeading> headings(std::initializer_list<const char *> titles)
{
    QList<rePrinterHeading> list;
    for (const char *title : titles)
        list << rePrinterHeading(QCoreApplication::translate("qrSearchEngines", title), -1, false, -1, -1);
    return list;
}

// The engine's cells after its name, escaped.
QStringList engineValues(const QSqlQuery &query, int homeUrl, int locale, int type)
{
    // The arguments are column positions in the caller's SELECT, and the query must already stand
    // on a row. engineCells returns plain text, so escaping happens here, once per cell.
    QStringList cells = qrSearchEngines::engineCells(
        query.value(homeUrl).toString(), query.value(locale).toString(), query.value(type).toInt());
    for (QString &cell : cells)
        cell = qrBase::html(cell);
    return cells;
}

} // namespace

qrSearchEngines::qrSearchEngines(
    const QString &title, reProgress *progress, QObject *parent, const QString &name)
    : qrBase(title, progress, parent, name)
{ }

// For "en_US" the last two letters give "US" and QLocale gives "English". The engine list view
// works out the same cells by itself in createDetailItem, so a change to the rules here belongs
// there too.
QStringList qrSearchEngines::engineCells(const QString &homeUrl, const QString &locale, int engineType)
{
    return { vxUrl(homeUrl).domain(), locale.right(2).toUpper(),
        locale.isEmpty() ? QString() : QLocale::languageToString(QLocale(locale).language()),
        engineTypeName(engineType) };
}

const QString &qrSearchEngines::byCategory()
{
    return runReport(
        headings({ QT_TRANSLATE_NOOP("qrSearchEngines", "Category"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Search Engine"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Domain"), QT_TRANSLATE_NOOP("qrSearchEngines", "Coutry"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Language"), QT_TRANSLATE_NOOP("qrSearchEngines", "Type") }),
        tr("By Category"), QStringLiteral("Search Engine Report by Category"), true,
        QStringLiteral(
            "SELECT cat.name, se.name, se.home_url, se.locale, se.engine_type, se.engine_set FROM "
            "se_category cat LEFT OUTER JOIN se_link lnk ON cat.category_id = lnk.category_id LEFT "
            "OUTER JOIN se ON lnk.engine_id = se.engine_id ORDER BY cat.display_order, "
            "lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            // A category without engines shows as a heading without rows.
            const QString engine = query.value(1).toString();
            // The outer joins give NULL for a category without engines, which toString() turns
            // into an empty name, making the third member false. The group text fills the first of
            // the six headings, and the name plus four engine cells fill the other five.
            Row row { query.value(0).toString(), { nobr(engine) }, !engine.isEmpty() };
            row.values << engineValues(query, 2, 3, 4);
            return row;
        });
}

// Restricting the links to category 1 leaves out the links of an engine to other categories, which
// would otherwise repeat it. The leading '' in the SELECT keeps the name, URL, locale and type at
// the same positions as in byCategory.
const QString &qrSearchEngines::bySearchEnginesOnly()
{
    return runReport(
        headings({ QT_TRANSLATE_NOOP("qrSearchEngines", "ID"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Search Engine"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Domain"), QT_TRANSLATE_NOOP("qrSearchEngines", "Coutry"),
            QT_TRANSLATE_NOOP("qrSearchEngines", "Language"), QT_TRANSLATE_NOOP("qrSearchEngines", "Type") }),
        tr("By Search Engines Only"), QStringLiteral("Search Engine Report by Search Engines Only"), false,
        QStringLiteral(
            "SELECT '', se.name, se.home_url, se.locale, se.engine_type, se.engine_set, se.engine_id "
            "FROM se_link lnk, se WHERE lnk.engine_id = se.engine_id AND lnk.category_id=1 ORDER BY "
            "lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            // The id comes from position 6, the end of the SELECT, yet is shown first. Without a
            // group text, all six headings are filled from values: id, name and four engine cells.
            Row row { QString(), { query.value(6).toString(), nobr(query.value(1).toString()) } };
            row.values << engineValues(query, 2, 3, 4);
            return row;
        });
}

const QString &qrSearchEngines::byCategoriesOnly()
{
    // The query names the name first; the cells go by meaning.
    return runReport(headings({ QT_TRANSLATE_NOOP("qrSearchEngines", "ID"),
                         QT_TRANSLATE_NOOP("qrSearchEngines", "Category"),
                         QT_TRANSLATE_NOOP("qrSearchEngines", "Added On") }),
        tr("By Categories Only"), QStringLiteral("Search Engine Report by Categories Only"), false,
        QStringLiteral("SELECT name, category_id, date_created FROM se_category ORDER BY display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { QString(),
                { query.value(1).toString(), nobr(query.value(0).toString()), shortDate(query.value(2)) } };
        });
}
