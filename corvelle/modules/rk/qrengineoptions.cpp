/*
 * Builds quick reports on the engine_options table, one public method per group of options. Each
 * method pairs a list of heading indexes with SQL from optionsSql() and a function that turns a
 * result row into cells; report() adds the engine's name as the group key and passes it all to
 * runReport(). The three parts have to agree: the first heading belongs to the engine name, and
 * the others follow the order of the cells, so there is one cell fewer than there are headings.
 */
#include "qrengineoptions.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A title's place is its index in the heading lists of the reports, so inserting one in the middle
// shifts all those after it. The texts are only marked for translation here; the constructor
// translates them, in the language in force at that moment. The size also appears in its loop and
// in _headingList.
const char *const kTitles[18] = {
    QT_TRANSLATE_NOOP("qrEngineOptions", "Search Engine"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Timeout (sec)"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Pages"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Attempts"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Min Delay (sec)"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Delay (sec)"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Redirects"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Refreshes"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Max Refresh Wait (sec)"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Accept-Language"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Accept"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "User-Agent"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Store Returned Pages"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Store Redirect Requests"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Delay Between Keywords"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Block Update"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Log Activity"),
    QT_TRANSLATE_NOOP("qrEngineOptions", "Matching Only"),
};

// The options of the rows in link display order (the default row, without a
// link, where the database puts missing values). Only the engine's link to
// its library category (1 or 2, exactly one) is joined: an engine the user
// also put in categories of their own would otherwise show its options once
// per category, possibly in groups of its own apart.
QString optionsSql(const QString &options, const QString &tail = QString())
{
    // The result columns are 0 for the name, 1 for the engine id, the options from 2 on, then
    // locale, type and set, then the tail. With two options these are columns 2 and 3, and the
    // engine's three are 4 to 6. The outer joins keep option rows that have no engine or no link.
    return QStringLiteral(
        "SELECT se.name, eo.engine_id, %1, se.locale, se.engine_type, se.engine_set%2 FROM "
        "engine_options eo LEFT OUTER JOIN se ON eo.engine_id = se.engine_id LEFT OUTER JOIN "
        "se_link lnk ON lnk.engine_id = eo.engine_id AND lnk.category_id IN (1, 2) "
        "ORDER BY lnk.display_order")
        .arg(options, tail);
}

// The option at position (after the name and the id) as stored, escaped.
QString stored(const QSqlQuery &query, int position)
{
    // Position 0 is result column 2, so the cell functions can count their own options from 0.
    return qrBase::html(query.value(position + 2).toString());
}

// Takes a result column, not a position as stored() does. NULL, or a value other than 0 and 1,
// gives an empty cell.
QString truthWord(const QSqlQuery &query, int column)
{
    const QString value = query.value(column).toString();
    if (value == QLatin1String("0"))
        return QCoreApplication::translate("qrEngineOptions", "false");
    if (value == QLatin1String("1"))
        return QCoreApplication::translate("qrEngineOptions", "true");
    return QString();
}

} // namespace

qrEngineOptions::qrEngineOptions(
    const QString &title, reProgress *progress, QObject *parent, const QString &name)
    : qrBase(title, progress, parent, name)
{
    _headings._title = title;
    for (int i = 0; i < 18; ++i)
        _headingList[i]._title = QCoreApplication::translate("qrEngineOptions", kTitles[i]);
    _printer.set_formatter(&_formatter);
    _printer.set_headings(&_headings);
}

qrEngineOptions::~qrEngineOptions()
{
    // _formatter is a member of this class and is destroyed before the base class part with
    // _printer, so the printer has to let go of it first.
    _printer.set_formatter(nullptr);
}

const QString &qrEngineOptions::report(std::initializer_list<int> headings, const QString &subtitle,
    const QString &rootName, const QString &sql, const QString &method,
    const std::function<QStringList(const QSqlQuery &query)> &cells)
{
    QList<rePrinterHeading> list;
    for (int index : headings)
        list << _headingList[index];
    // cells is captured by reference and need not outlive this call, so the function given here
    // may only be used until runReport() returns.
    return runReport(list, subtitle, rootName, true, sql, method, [&cells](const QSqlQuery &query) {
        // The default options have no engine; any other row is its engine.
        const QString key = query.value(1).toInt() == 0
            ? QCoreApplication::translate("qrEngineOptions", "Default Search Engine Options")
            : query.value(0).toString();
        return Row { key, cells(query) };
    });
}

const QString &qrEngineOptions::byConnectionSettings()
{
    return report({ 0, 1, 3 }, tr("Connection Settings"),
        QStringLiteral("Engine Options Report by Connection Settings"),
        optionsSql(QStringLiteral("eo.timeout, eo.max_attempts")), QStringLiteral("byConnectionSettings"),
        [](const QSqlQuery &query) {
            return QStringList { stored(query, 0), stored(query, 1) };
        });
}

const QString &qrEngineOptions::byPageSettings()
{
    // The six options are selected in the order of headings 2, 6, 4, 5, 7, 8, which is not the
    // order of the titles: position 1 is max_redirects_http, under heading 6. A new option needs a
    // heading, a column at the same place and a higher loop bound.
    return report({ 0, 2, 6, 4, 5, 7, 8 }, tr("Page Settings"),
        QStringLiteral("Engine Options Report by Page Settings"),
        optionsSql(QStringLiteral("eo.page_limit, eo.max_redirects_http, eo.delay_min, eo.delay_max, "
                                  "eo.max_redirects_html, eo.max_wait_html")),
        QStringLiteral("byPageSettings"), [](const QSqlQuery &query) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << stored(query, i);
            return cells;
        });
}

const QString &qrEngineOptions::byRequestHeaderSettings()
{
    // The cells count in two ways: value(2) names the result column of the user agent, while
    // positions 1 and 2 of stored() are columns 3 and 4.
    return report({ 0, 11, 10, 9 }, tr("Request Header Settings"),
        QStringLiteral("Engine Options Report by Request Header Settings"),
        optionsSql(QStringLiteral("eo.hdr_user_agent, eo.hdr_accept, eo.hdr_accept_lang")),
        QStringLiteral("byRequestHeaderSettings"), [](const QSqlQuery &query) {
            // The user agent is one long line that should not wrap.
            return QStringList { nobr(query.value(2).toString()), stored(query, 1), stored(query, 2) };
        });
}

const QString &qrEngineOptions::byKeywordSettings()
{
    return report({ 0, 14 }, tr("Keyword Settings"),
        QStringLiteral("Engine Options Report by Keyword Settings"),
        optionsSql(QStringLiteral("eo.keyword_delay")), QStringLiteral("byKeywordSettings"),
        [](const QSqlQuery &query) { return QStringList { stored(query, 0) }; });
}

const QString &qrEngineOptions::byDomainSettings()
{
    return report({ 0, 17 }, tr("Domain Settings"),
        QStringLiteral("Engine Options Report by Domain Settings"),
        optionsSql(QStringLiteral("eo.matching_only")), QStringLiteral("byDomainSettings"),
        [](const QSqlQuery &query) { return QStringList { stored(query, 0) }; });
}

const QString &qrEngineOptions::byTroubleshooting()
{
    // send_pages, send_redirects and block_update follow the id; log_activity
    // comes last, after the three engine columns.
    return report({ 0, 12, 13, 15, 16 }, tr("Troubleshooting"),
        QStringLiteral("Engine Options Report by Troubleshooting"),
        optionsSql(QStringLiteral("eo.send_pages, eo.send_redirects, eo.block_update"),
            QStringLiteral(", eo.log_activity")),
        QStringLiteral("byTroubleshooting"), [](const QSqlQuery &query) {
            // Columns 2 to 4 are options, 5 to 7 the engine's locale, type and set, and 8 is the
            // tail. One more option before the tail would move log_activity to 9.
            return QStringList { truthWord(query, 2), truthWord(query, 3), truthWord(query, 4),
                truthWord(query, 8) };
        });
}
