/*
 * Turns the values of a report's tree into decorated HTML by the rules stored with each layout
 * column. A run starts with resetRules(), which makes one empty rule table per column and finds
 * the value and cross-tab columns. The heading and cell methods then choose a column, leave its
 * index in _currentColumn and pass the raw value to emphasize(). That compiles the column's rules
 * on first use with operatorCode(), asks matches() about them in code order and wraps the text.
 * Category rules read their names through caches, which loadCategories() can fill before printing.
 */
#include "vxemphasizeformatter.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "crpositionsummary.h"
#include "re_detail.h"
#include "re_node_group.h"
#include "re_printer_rich_text.h"
#include "re_text.h"
#include "vxdatabaselocker.h"
#include "vxhtmlentities.h"
#include "vxreportbuilder.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxurl.h"

namespace {

// The text includes the space before the operand, so "< 5" is Less with "5", while "<5" fits no
// token and is compared as plain text. The space also keeps "< " from taking "<= 5".
struct Token
{
    const char *text;
    int code;
};

// Tested in this order; the first that fits decides.
constexpr Token kStartTokens[] = {
    { "!= ", vxEmphasizeFormatter::NotEqual },
    { "<> ", vxEmphasizeFormatter::NotEqual },
    { "in ", vxEmphasizeFormatter::In },
    { "!in ", vxEmphasizeFormatter::NotIn },
    { "< ", vxEmphasizeFormatter::Less },
    { "<= ", vxEmphasizeFormatter::LessEqual },
    { "> ", vxEmphasizeFormatter::Greater },
    { ">= ", vxEmphasizeFormatter::GreaterEqual },
    { "sw ", vxEmphasizeFormatter::StartsWith },
    { "ew ", vxEmphasizeFormatter::EndsWith },
};
// Compared with the lower-cased rule value, so these texts must be lower case. They get past the
// start tokens because "in(" has a bracket where "in " has its space.
constexpr Token kCategoryTokens[] = {
    { "in(domain names) ", vxEmphasizeFormatter::InDomains },
    { "!in(domain names) ", vxEmphasizeFormatter::NotInDomains },
    { "in(keywords) ", vxEmphasizeFormatter::InKeywords },
    { "!in(keywords) ", vxEmphasizeFormatter::NotInKeywords },
    { "in(search engines) ", vxEmphasizeFormatter::InEngines },
    { "!in(search engines) ", vxEmphasizeFormatter::NotInEngines },
};
// The whole rule value must equal the word, in any case: "Added" is Added, but "added 5" ends up
// as Equal.
constexpr Token kWordTokens[] = {
    { "added", vxEmphasizeFormatter::Added },
    { "removed", vxEmphasizeFormatter::Removed },
    { "up", vxEmphasizeFormatter::Up },
    { "down", vxEmphasizeFormatter::Down },
    { "unchanged", vxEmphasizeFormatter::Unchanged },
    { "zero", vxEmphasizeFormatter::Zero },
    { "highlight", vxEmphasizeFormatter::Highlight },
};

// A number in base 10; anything else counts as 0.
qint64 number(const QString &text)
{
    // toLongLong() fails on "12.5", on an empty text and on a number beyond 64 bits, so these all
    // give 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Writes the difference without its sign: -3 becomes "3". Without a value to compare with, the
// placeholder stays in the text as it is.
QString withDiff(const QString &text, bool hasCompare, qint64 diff)
{
    if (!hasCompare || !text.contains(QLatin1String("[[diff]]")))
        return text;
    QString result = text;
    return result.replace(QLatin1String("[[diff]]"), QString::number(diff < 0 ? -diff : diff));
}

// How many leading layout columns the printer writes as headings instead of cells; cell_text()
// adds it to a cell index to get the layout column. A null printer or one of another kind gives 0,
// and a style other than 0 or 1 counts as two levels.
int groupLevels(const reVisitorPrinter *printer)
{
    const auto *richText = dynamic_cast<const rePrinterRichText *>(printer);
    const int style = richText ? richText->_group_style : 0;
    return style == 0 ? 0 : style == 1 ? 1 : 2;
}

// Adds to members only after a complete read. Without the lock, or after an SQL or read error,
// members stays as it was.
void loadCategory(const QString &sql, const QString &name, QSet<QString> &members)
{
    // Declared before the query so that it is destroyed after it: the statement ends while the
    // connection is still held.
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    if (query.prepare(sql)) {
        query.addBindValue(name);
        query.exec();
    }
    // A failed prepare skips exec but leaves its error in the query, so this one check covers
    // both.
    if (!checkSqlError(query, sql))
        return;
    QSet<QString> read;
    vxSqlRows rows(query);
    while (rows.next())
        read.insert(query.value(0).toString());
    // Some of the members would emphasize some rows and not others alike.
    if (rows.readFailed()) {
        checkSqlError(rows.error(), sql);
        return;
    }
    members.unite(read);
}

} // namespace

// Keeps both pointers without owning them, so the layout and the report must outlive the
// formatter. Until resetRules() has run there are no rule tables, and emphasize() applies only the
// column's own prefix, suffix and URL parts.
vxEmphasizeFormatter::vxEmphasizeFormatter(const crPositionSummary *layout, const vxReportBuilder *report)
    : _layout(layout)
    , _run(report)
{ }

// Start tokens are matched in the case as typed, category tokens and words in any case; what fits
// none is Equal with the whole text as operand. So ">= 10" gives GreaterEqual and "10", while "SW
// abc" gives Equal and "SW abc".
int vxEmphasizeFormatter::operatorCode(const QString &value, QString *operand)
{
    for (const Token &token : kStartTokens) {
        const QLatin1String text(token.text);
        if (value.startsWith(text)) {
            if (operand)
                *operand = value.mid(text.size());
            return token.code;
        }
    }
    const QString lower = value.toLower();
    for (const Token &token : kCategoryTokens) {
        const QLatin1String text(token.text);
        if (lower.startsWith(text)) {
            // Cut from the value as typed, not from the lower-cased copy, so category names keep
            // their case.
            if (operand)
                *operand = value.mid(text.size());
            return token.code;
        }
    }
    for (const Token &token : kWordTokens) {
        if (lower == QLatin1String(token.text)) {
            if (operand)
                *operand = value;
            return token.code;
        }
    }
    if (operand)
        *operand = value;
    return Equal;
}

// Accepts three or six hex digits after "#", or 1 to 32 ASCII letters; "#ff00" has four digits and
// fails. Names are not looked up, so a word that is no colour passes too.
bool vxEmphasizeFormatter::isColorText(const QString &color)
{
    static const QRegularExpression form(
        QStringLiteral("^(#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}|[A-Za-z]{1,32})$"));
    return form.match(color).hasMatch();
}

void vxEmphasizeFormatter::resetRules()
{
    const int count = _layout ? int(_layout->crColumns.size()) : 0;
    _rules.assign(size_t(count), Rules());
    _compiled.assign(size_t(count), false);
    _domainCache.clear();
    _keywordCache.clear();
    _engineCache.clear();
    // The value column is the one before the first standard column, or the last column when none
    // is standard. With columns 0 to 3 and only column 3 standard, the value column is 2 and the
    // cross-tab column 1.
    _valueColumn = count == 0 ? -1 : count - 1;
    for (int i = 0; i < count; ++i) {
        if (_layout->crColumns.at(size_t(i))._Standard != 0) {
            _valueColumn = i - 1;
            break;
        }
    }
    _crosstabColumn = _valueColumn - 1;
    // Only reported: the run goes on, and cell_text() then gives the cross-tab cells no rules.
    if (_crosstabColumn == -1 && _layout && _layout->_Type == crPositionSummary::Crosstab)
        qWarning("ASSERT: \"%s\" in %s (%d)", "crosstabColumnIndex != -1", __FILE__, __LINE__);
}

// Null for an index outside the layout, including the -1 that cell_text() uses for "no rules"; the
// callers then print the value merely escaped. The pointer leads into the layout, so it holds only
// while the columns stay unchanged.
const crEmphasize2 *vxEmphasizeFormatter::columnSettings(int column) const
{
    if (!_layout || column < 0 || column >= int(_layout->crColumns.size()))
        return nullptr;
    return &_layout->crColumns.at(size_t(column)).crEmphasize2;
}

// An unknown column counts as data, so its text gets no markup.
bool vxEmphasizeFormatter::columnFromDefinition(int column) const
{
    if (!_layout || column < 0 || column >= int(_layout->crColumns.size()))
        return false;
    return !_layout->crColumns.at(size_t(column)).crCaseFunction.isDefault();
}

// The text methods call this first, before they read the tree or set _currentColumn, so events
// handled here do not find a half-made text or change the column in use.
void vxEmphasizeFormatter::letEventsRun() const
{
    if (_run)
        _run->processPendingEvents();
}

// First-level headings use the rules of column 0. _currentColumn has to be set before emphasize(),
// which finds the rule table by it. A null group is formatted as an empty value.
QString vxEmphasizeFormatter::heading_text(reGroup *group)
{
    letEventsRun();
    const QString value = group ? group->value_at(0).toString() : QString();
    _currentColumn = 0;
    const crEmphasize2 *settings = columnSettings(0);
    if (!settings)
        return re_html_text(value, reTextOrigin::data);
    return emphasize(value, *settings, QString(), QString(), columnFromDefinition(0));
}

// As heading_text(), with the rules of column 1.
QString vxEmphasizeFormatter::subheading_text(reGroup *group)
{
    letEventsRun();
    const QString value = group ? group->value_at(0).toString() : QString();
    _currentColumn = 1;
    const crEmphasize2 *settings = columnSettings(1);
    if (!settings)
        return re_html_text(value, reTextOrigin::data);
    return emphasize(value, *settings, QString(), QString(), columnFromDefinition(1));
}

QString vxEmphasizeFormatter::group_text(reGroup *group)
{
    return re_html_text(rePrinterFormatter::group_text(group), reTextOrigin::data);
}

// Maps the cell to its layout column and, in a cross-tab, finds the cell to compare with. With one
// heading level, cross-tab column 1 and value column 2, cell 0 is column 1 and has no comparison;
// cell 1 is column 2 and is compared with cell 0, cell 2 with cell 1. All three use the rules of
// column 2.
QString vxEmphasizeFormatter::cell_text(reDetail *detail, int index)
{
    letEventsRun();
    if (!detail)
        return QString();
    int column = index + groupLevels(_printer);
    QString compare;
    if (_layout && _layout->_Type == crPositionSummary::Crosstab && column >= _crosstabColumn) {
        if (_crosstabColumn >= 0) {
            if (column > _crosstabColumn && index >= 1) {
                compare = detail->value_at(index - 1).toString();
                // A null text means "no comparison" to emphasize(). A null left cell is still a
                // cell, so it becomes an empty text, which counts as 0.
                if (compare.isNull())
                    compare = QStringLiteral("");
            }
            column = _valueColumn;
        } else {
            column = -1; // no cross-tab roles: no rules
        }
    }
    // The highlight words are the first value of the parent group; a detail without a parent has
    // none.
    QString words;
    if (reGroup *parent = detail->get_parent())
        words = parent->value_at(0).toString();
    _currentColumn = column;
    const QString value = detail->value_at(index).toString();
    const crEmphasize2 *settings = columnSettings(column);
    if (!settings)
        return re_html_text(value, reTextOrigin::data);
    return emphasize(value, *settings, compare, words, columnFromDefinition(column));
}

// Keeps the address, not the colour: emphasize() writes through it, so it must stay valid until
// another address or null is set.
void vxEmphasizeFormatter::row_color(QString *color)
{
    _rowColor = color;
}

// Only adds to the column's table, so it must run once per reset; _compiled sees to that. The
// multimap sorts by code and keeps equal codes in list order. The stored copy holds just the
// operand: "> 5" is kept under Greater with "5".
void vxEmphasizeFormatter::compileRules(const crEmphasize2 &settings)
{
    if (_currentColumn < 0 || _currentColumn >= int(_rules.size()))
        return;
    Rules &rules = _rules[size_t(_currentColumn)];
    for (const crEmphasis2 &rule : settings) {
        crEmphasis2 compiled = rule;
        QString operand;
        const int code = operatorCode(rule._Value, &operand);
        compiled._Value = operand;
        rules.emplace(code, compiled);
    }
    _compiled[size_t(_currentColumn)] = true;
}

// Tests the raw value, not the shown text. diff is the left cell minus this one, so a left cell of
// 8 and a value of 5 give 3, which is Up.
bool vxEmphasizeFormatter::matches(int code, const crEmphasis2 &rule, const QString &value,
    const QString &compare, const QString &words, qint64 diff)
{
    const bool hasCompare = !compare.isNull();
    const QString &v = rule._Value;
    switch (code) {
    case Equal:
    case InEngines:
        return value == v;
    case NotEqual:
    case NotInEngines:
        return code == NotEqual ? value != v : value == v;
    case In:
    case NotIn: {
        // Items are compared exactly, spaces included: "a, b" holds "a" and " b". Empty items are
        // dropped, so an empty value is in no set.
        const bool found = v.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(value);
        return code == In ? found : !found;
    }
    case Less:
        return number(value) < number(v);
    case LessEqual:
        return number(value) <= number(v);
    case Greater:
        return number(value) > number(v);
    case GreaterEqual:
        return number(value) >= number(v);
    case StartsWith:
        return value.startsWith(v);
    case EndsWith:
        return value.endsWith(v);
    case InDomains:
    case NotInDomains: {
        const bool found = inDomainCategories(value, v.split(QLatin1Char(',')));
        return code == InDomains ? found : !found;
    }
    case InKeywords:
    case NotInKeywords: {
        const bool found = inKeywordCategories(value, v.split(QLatin1Char(',')));
        return code == InKeywords ? found : !found;
    }
    case Added:
        // Not exclusive with Up and Down: 0 followed by 5 gives -5 and fits both Added and Down,
        // and 5 followed by 0 fits both Removed and Up.
        return hasCompare && compare == QLatin1String("0") && diff < 0;
    case Removed:
        return hasCompare && value == QLatin1String("0") && diff > 0;
    case Up:
        return hasCompare && diff > 0;
    case Down:
        return hasCompare && diff < 0;
    case Zero:
        // In a comparison the left cell must count as 0 too; without one the value alone decides.
        return value == QLatin1String("0") && (!hasCompare || diff == 0);
    case Unchanged:
        return hasCompare && diff == 0;
    case Highlight:
        // Says only that there are words; emphasize() finds out whether they occur in the text.
        return !words.isEmpty();
    default:
        return false;
    }
}

// The settings must be those of _currentColumn: the table is compiled from them once, and later
// calls for that column use the compiled rules whatever settings they pass.
QString vxEmphasizeFormatter::emphasize(const QString &value, const crEmphasize2 &settings,
    const QString &compare, const QString &words, bool fromDefinition)
{
    QString shown = re_html_text(value, fromDefinition ? reTextOrigin::definition : reTextOrigin::data);
    QString prefix = settings._Prepend;
    QString suffix = settings._Append;

    // Any of these switches replaces the whole shown text by the chosen parts, in the fixed order
    // host, directory, file, fragment, query.
    if (settings._ShowHost || settings._ShowPath || settings._ShowFileName || settings._ShowFragment
        || settings._ShowQuery) {
        const vxUrl url(value);
        shown.clear();
        if (settings._ShowHost)
            shown += url.host();
        if (settings._ShowPath) {
            shown += url.directory();
            // Keeps the directory apart from the file name, even when the directory is empty,
            // without doubling a slash that is there.
            if (!shown.endsWith(QLatin1Char('/')))
                shown += QLatin1Char('/');
        }
        if (settings._ShowFileName)
            shown += url.file();
        if (settings._ShowFragment)
            shown += url.fragment();
        if (settings._ShowQuery)
            shown += url.query();
        // The parts come from the raw value, so they are escaped here, once and after joining.
        shown = vxHtmlEscape(shown);
    }

    if (settings.empty())
        return prefix + shown + suffix;
    if (_currentColumn < 0 || _currentColumn >= int(_rules.size()))
        return prefix + shown + suffix;
    if (!_compiled[size_t(_currentColumn)])
        compileRules(settings);

    const bool hasCompare = !compare.isNull();
    const qint64 diff = hasCompare ? number(compare) - number(value) : 0;
    for (const auto &[code, rule] : _rules[size_t(_currentColumn)]) {
        if (!matches(code, rule, value, compare, words, diff))
            continue;
        // Highlight has the highest code, so it comes after the other rules and searches the text
        // as they left it, with any replacement made.
        if (code == Highlight) {
            for (const QString &plain : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // The shown text is escaped: so is the word looked for in it.
                const QString word = vxHtmlEscape(plain);
                // Marks the first occurrence only. In "big red car" the word "red" is at 4; after
                // "<b>" is inserted there, the suffix goes in at 4 + 3 + 3 = 10.
                const int at = shown.indexOf(word, 0, Qt::CaseInsensitive);
                if (at < 0)
                    continue;
                shown.insert(at, rule._Prepend);
                shown.insert(at + rule._Prepend.size() + word.size(), rule._Append);
            }
        } else {
            prefix += withDiff(rule._Prepend, hasCompare, diff);
            suffix += withDiff(rule._Append, hasCompare, diff);
            // Replaces the URL parts or an earlier rule's text as well, so the last matching
            // replacement stands. Later rules still test the original value.
            if (!rule._ReplaceWith.isEmpty())
                shown = re_html_text(withDiff(rule._ReplaceWith, hasCompare, diff), reTextOrigin::definition);
        }
        // A later matching rule overrides the colour; one that is empty or not accepted leaves the
        // earlier colour in place.
        if (_rowColor && !rule._RowColor.isEmpty() && isColorText(rule._RowColor))
            *_rowColor = rule._RowColor;
        // Tested last, so the stopping rule has its own effect first. Rules with higher codes,
        // Highlight among them, are then skipped.
        if (rule._StopProcessing != 0)
            break;
    }
    return prefix + shown + suffix;
}

// Looks up an empty value just to fill the caches. It must run after resetRules(), which empties
// them, and before a statement holds the connection, as the reads take the lock.
void vxEmphasizeFormatter::loadCategories()
{
    if (!_layout)
        return;
    for (const crColumn &column : _layout->crColumns) {
        for (const crEmphasis2 &rule : column.crEmphasize2) {
            QString operand;
            // Reads the rules from the layout, because the compiled tables fill only as columns
            // are printed.
            const int code = operatorCode(rule._Value, &operand);
            const QStringList names = operand.split(QLatin1Char(','));
            if (code == InDomains || code == NotInDomains)
                inDomainCategories(QString(), names);
            else if (code == InKeywords || code == NotInKeywords)
                inKeywordCategories(QString(), names);
        }
    }
}

// Tries the names in order and stops at the first category holding the exact value, so later names
// may stay unread.
bool vxEmphasizeFormatter::inDomainCategories(const QString &value, const QStringList &names)
{
    for (const QString &name : names) {
        auto it = _domainCache.find(name);
        if (it == _domainCache.end()) {
            // Cached before the read, so a category that is empty or could not be read is not
            // tried again until resetRules().
            it = _domainCache.insert(name, QSet<QString>());
            loadDomainCategory(name, it.value());
        }
        if (it.value().contains(value))
            return true;
    }
    return false;
}

// As inDomainCategories(), with a separate cache, so one name can stand for both a domain and a
// keyword category.
bool vxEmphasizeFormatter::inKeywordCategories(const QString &value, const QStringList &names)
{
    for (const QString &name : names) {
        auto it = _keywordCache.find(name);
        if (it == _keywordCache.end()) {
            it = _keywordCache.insert(name, QSet<QString>());
            loadKeywordCategory(name, it.value());
        }
        if (it.value().contains(value))
            return true;
    }
    return false;
}

// The name is bound as a LIKE pattern: with "%" in it, the members of several categories gather
// under that one name.
void vxEmphasizeFormatter::loadDomainCategory(const QString &name, QSet<QString> &members)
{
    loadCategory(QStringLiteral("SELECT urls.name FROM urls, urls_link, urls_category "
                                "WHERE urls_category.name LIKE ? "
                                "AND urls_link.category_id = urls_category.category_id "
                                "AND urls_link.url_id = urls.url_id"),
        name, members);
}

void vxEmphasizeFormatter::loadKeywordCategory(const QString &name, QSet<QString> &members)
{
    loadCategory(QStringLiteral("SELECT keywords.name FROM keywords, keywords_link, keywords_category "
                                "WHERE keywords_category.name LIKE ? "
                                "AND keywords_link.category_id = keywords_category.category_id "
                                "AND keywords_link.keyword_id = keywords.keyword_id"),
        name, members);
}
