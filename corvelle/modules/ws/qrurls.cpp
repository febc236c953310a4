#include "qrurls.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

namespace {

rePrinterHeading heading(const char *title, int width = -1)
{
    return rePrinterHeading(QCoreApplication::translate("qrUrls", title), width, false, -1, -1);
}

} // namespace

qrUrls::qrUrls(const QString &title, reProgress *progress, QObject *parent, const QString &name)
    : qrBase(title, progress, parent, name)
    , _category(heading(QT_TRANSLATE_NOOP("qrUrls", "Category")))
    , _id(heading(QT_TRANSLATE_NOOP("qrUrls", "ID")))
    , _domain(heading(QT_TRANSLATE_NOOP("qrUrls", "Domain Name")))
    , _orphaned(heading(QT_TRANSLATE_NOOP("qrUrls", "Orphaned Domain Name")))
    // The date column takes the width of its heading: a fixed 64 pixels
    // would break the bold "Added On" in two.
    , _addedOn(heading(QT_TRANSLATE_NOOP("qrUrls", "Added On")))
{ }

qrUrls::~qrUrls() = default;

const QString &qrUrls::byCategory()
{
    return runReport({ _category, _domain, _addedOn }, tr("By Category/Domain Name"),
        QStringLiteral("Domain Name Report by Category"), true,
        QStringLiteral(
            "SELECT cat.name, urls.name, urls.date_created FROM urls_category cat LEFT OUTER JOIN "
            "urls_link lnk ON cat.category_id = lnk.category_id LEFT OUTER JOIN urls ON lnk.url_id = "
            "urls.url_id ORDER BY cat.display_order, lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { query.value(0).toString(),
                { html(query.value(1).toString()), shortDate(query.value(2)) } };
        });
}

const QString &qrUrls::byUrl()
{
    // Each domain name heads one group with its categories in their display
    // order; the empty categories (no domain) come last.
    return runReport({ _domain, _category, _addedOn }, tr("By Domain Name/Category"),
        QStringLiteral("Domain Name Report by Url"), true,
        QStringLiteral(
            "SELECT urls.name, cat.name, urls.date_created FROM urls_category cat LEFT OUTER JOIN "
            "urls_link lnk ON cat.category_id = lnk.category_id LEFT OUTER JOIN urls ON lnk.url_id = "
            "urls.url_id ORDER BY CASE WHEN urls.name IS NULL THEN 1 ELSE 0 END, urls.name, "
            "cat.display_order, lnk.display_order"),
        QStringLiteral("byUrl"), [](const QSqlQuery &query) {
            return Row { query.value(0).toString(),
                { nobr(query.value(1).toString()), shortDate(query.value(2)) } };
        });
}

const QString &qrUrls::byUrlsOnly()
{
    return runReport({ _domain, _addedOn }, tr("By Domain Name Only"),
        QStringLiteral("Domain Name Report by Domain Names Only"), false,
        QStringLiteral("SELECT urls.name, urls.date_created FROM urls_link lnk, urls WHERE lnk.url_id = "
                       "urls.url_id AND lnk.category_id=1 ORDER BY lnk.display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { QString(), { html(query.value(0).toString()), shortDate(query.value(1)) } };
        });
}

const QString &qrUrls::byCategoriesOnly()
{
    // The query names the name first; the cells go by meaning.
    return runReport({ _id, _category, _addedOn }, tr("By Categories Only"),
        QStringLiteral("Domain Name Report by Categories Only"), false,
        QStringLiteral("SELECT name, category_id, date_created FROM urls_category ORDER BY display_order"),
        QStringLiteral("byCategory"), [](const QSqlQuery &query) {
            return Row { QString(),
                { query.value(1).toString(), nobr(query.value(0).toString()), shortDate(query.value(2)) } };
        });
}

const QString &qrUrls::byOrphanedUrl()
{
    // Through the library link only (every domain has exactly one): the
    // project's domain is also in the main domain category, and would
    // otherwise be listed once per link.
    return runReport({ _orphaned, _addedOn }, tr("By Orphaned Domain Name Only"),
        QStringLiteral("Domain Name Report by Orphaned Domain Names Only"), false,
        QStringLiteral("SELECT urls.name, urls.date_created FROM urls_link lnk, urls WHERE lnk.url_id = "
                       "urls.url_id AND lnk.category_id=1 AND lnk.url_id NOT IN (SELECT DISTINCT url_id "
                       "FROM urls_link WHERE category_id>2) ORDER BY lnk.display_order"),
        QStringLiteral("byOrphanedUrl"), [](const QSqlQuery &query) {
            return Row { QString(), { html(query.value(0).toString()), shortDate(query.value(1)) } };
        });
}
