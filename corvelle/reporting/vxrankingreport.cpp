#include "vxrankingreport.h"

#include <QRegularExpression>
#include <QStringList>

#include "vxcasevaluetypes.h"
#include "vxnumbercondition.h"
#include "vxreportsql.h"

namespace {

QString idList(const std::set<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

QString inOperator(int notIn)
{
    return notIn != 0 ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ");
}

QString notOperator(int negate)
{
    return negate != 0 ? QStringLiteral(" NOT ") : QStringLiteral(" ");
}

// A filter's conditions, each as test writes it, joined by AND or by OR as
// each says, in parentheses; an empty text for no condition.
template <typename Test> QString joinedConditions(const crFilter &filter, const Test &test)
{
    if (filter.empty())
        return QString();
    QString text;
    bool first = true;
    for (const crCondition &c : filter) {
        if (first)
            text += QStringLiteral(" (");
        else
            text += c._Ored != 0 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        first = false;
        text += test(c);
    }
    text += QStringLiteral(") ");
    return text;
}

// An "in the set" condition without values, as SQLite reads "IN ()": it
// holds for no value, not even NULL (the servers take no empty list).
QString emptySet(int notIn)
{
    return notIn != 0 ? QStringLiteral(" 1=1 ") : QStringLiteral(" 1=0 ");
}

// The values of an "in the set" condition beside a column of text: texts,
// as the value of an "equal to" is (a server would compare a number with
// the column as numbers, or not at all); an item that is plainly a number
// without the blanks around it, as it was written bare.
QStringList textItems(const QString &inSet)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QStringList items;
    const QStringList parts = inSet.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        items << (number.match(trimmed).hasMatch() ? trimmed : part);
    }
    return items;
}

// A LIKE pattern as MariaDB/MySQL must read it beside a column in lower
// case: its ASCII letters in lower case (those beyond as they are) and the
// escape character, which SQLite's LIKE does not have, standing for itself.
QString myLikePattern(const QString &pattern)
{
    const QChar escape = vxReportSql::mySql::likeEscape();
    QString text;
    text.reserve(pattern.size());
    for (const QChar c : pattern) {
        if (c == escape)
            text += escape;
        text += c.unicode() < 0x80 ? c.toLower() : c;
    }
    return text;
}

// One condition of a filter on a column of text, meaning on PostgreSQL and
// MariaDB/MySQL what it means on SQLite, as a case value's comparisons and
// LIKE do there (vxCaseValuePostgreSqlWriter, vxCaseValueMySqlWriter): texts
// compare as stored, byte for byte, blanks at the end counting; LIKE ignores
// the case of ASCII letters only and has no escape character.
QString textTest(const QString &column, const crCondition &c, vxReportSql::Dialect dialect)
{
    using Dialect = vxReportSql::Dialect;
    const bool mySql = dialect == Dialect::MySql;
    const bool negate = c._Not != 0;
    const auto literal = [dialect](const QString &value) { return vxSqlLiteral(value, dialect); };
    // Equal or not: MariaDB/MySQL's collations ignore blanks at the end;
    // PostgreSQL's texts are equal only when their bytes are.
    const auto compared
        = [mySql](const QString &text) { return mySql ? vxReportSql::mySql::bytes(text) : text; };
    // PostgreSQL orders texts by the database's collation, which may be a
    // language's.
    const auto ordered = [dialect, &compared](const QString &text) {
        return dialect == Dialect::PostgreSql ? QLatin1Char('(') + text + QStringLiteral(" COLLATE \"C\")")
                                              : compared(text);
    };
    // The binary collation's equality, which ignores blanks at the end,
    // lets an index on the column find the rows; their bytes choose.
    const auto indexed = [mySql, negate, &column](const QString &found, const QString &test) {
        return mySql && !negate
            ? QStringLiteral("(") + column + found + QStringLiteral(" AND ") + test + QStringLiteral(") ")
            : test;
    };
    switch (c._Type) {
    case 0:
        return indexed(QStringLiteral(" = ") + literal(c._EqualTo) + QStringLiteral(" COLLATE utf8mb4_bin"),
            compared(column) + (negate ? QStringLiteral(" != ") : QStringLiteral(" = "))
                + compared(literal(c._EqualTo)) + QLatin1Char(' '));
    case 1:
        return ordered(column) + (negate ? QStringLiteral(" >= ") : QStringLiteral(" < "))
            + ordered(literal(c._LessThan)) + QLatin1Char(' ');
    case 2:
        return ordered(column) + (negate ? QStringLiteral(" <= ") : QStringLiteral(" > "))
            + ordered(literal(c._GreaterThan)) + QLatin1Char(' ');
    case 3: {
        QStringList found;
        QStringList items;
        for (const QString &item : textItems(c._InSet)) {
            found << literal(item) + QStringLiteral(" COLLATE utf8mb4_bin");
            items << compared(literal(item));
        }
        if (items.isEmpty())
            return emptySet(c._Not);
        return indexed(QStringLiteral(" IN (") + found.join(QLatin1Char(',')) + QLatin1Char(')'),
            compared(column) + (negate ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN "))
                + QStringLiteral(" (") + items.join(QLatin1Char(',')) + QStringLiteral(") "));
    }
    case 4:
        return ordered(column) + notOperator(c._Not) + QStringLiteral(" between ")
            + ordered(literal(c._BetweenX)) + QStringLiteral(" and ") + ordered(literal(c._BetweenY))
            + QLatin1Char(' ');
    case 5:
        switch (dialect) {
        case Dialect::PostgreSql:
            // ILIKE ignores the case of the letters the collation knows:
            // the C one knows ASCII only.
            return column + notOperator(c._Not) + QStringLiteral(" ILIKE (") + literal(c._Like)
                + QStringLiteral(" COLLATE \"C\") ESCAPE '' ");
        case Dialect::MySql:
            return vxReportSql::mySql::characters(vxReportSql::mySql::asciiCase(column, false))
                + notOperator(c._Not) + QStringLiteral(" LIKE ")
                + vxReportSql::mySql::characters(literal(myLikePattern(c._Like))) + QStringLiteral(" ESCAPE ")
                + literal(QString(vxReportSql::mySql::likeEscape())) + QLatin1Char(' ');
        case Dialect::SQLite:
            break;
        }
        return column + notOperator(c._Not) + QStringLiteral(" like ") + literal(c._Like) + QLatin1Char(' ');
    default:
        return QStringLiteral(" 1=1 ");
    }
}

} // namespace

vxRankingReport::vxRankingReport(int customReportId, QObject *parent, const QString &name)
    : vxReportBuilder(customReportId, parent, name)
{ }

vxRankingReport::~vxRankingReport() = default;

void vxRankingReport::initialize()
{
    vxReportBuilder::initialize();
    setDefaultFilters();
}

void vxRankingReport::prepare()
{
    vxReportBuilder::prepare();
}

void vxRankingReport::storeDefaults()
{
    vxReportBuilder::storeDefaults();
    _defaultFilters = _filters;
}

int vxRankingReport::kind() const
{
    return 1;
}

QString vxRankingReport::tablePrefix() const
{
    return QStringLiteral("rk_");
}

QString vxRankingReport::name() const
{
    return tr("Ranking Report");
}

bool vxRankingReport::setReportFiltersXml(const QString &xml)
{
    if (xml.isEmpty())
        return true;
    _filters.clear();
    return _filters.fromString(xml);
}

QString vxRankingReport::reportFiltersXml() const
{
    return _filters.toString();
}

void vxRankingReport::presetRange(int preset, const QDate &today, QDate *from, QDate *to)
{
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate quarter(today.year(), ((today.month() - 1) / 3) * 3 + 1, 1);
    const QDate month(today.year(), today.month(), 1);
    QDate first = today;
    QDate last = today;
    switch (preset) {
    case 0:
        first = monday;
        break;
    case 1:
        first = monday.addDays(-7);
        last = monday.addDays(-1);
        break;
    case 2:
        first = month;
        break;
    case 3:
        first = month.addMonths(-1);
        last = month.addDays(-1);
        break;
    case 4:
        first = quarter;
        break;
    case 5:
        first = quarter.addMonths(-3);
        last = quarter.addDays(-1);
        break;
    case 6:
        first = QDate(today.year(), 1, 1);
        break;
    case 7:
        first = QDate(today.year() - 1, 1, 1);
        last = QDate(today.year() - 1, 12, 31);
        break;
    default:
        break;
    }
    if (from)
        *from = first;
    if (to)
        *to = last;
}

QString vxRankingReport::dateFrom() const
{
    const crDateRange &range = _filters.crRankings.crByList.crDateRange;
    if (range._Preset == 8)
        return vxReportSql::isIsoDate(range._DateFrom) ? range._DateFrom : QStringLiteral("");
    QDate from;
    presetRange(range._Preset, QDate::currentDate(), &from, nullptr);
    return from.toString(Qt::ISODate);
}

QString vxRankingReport::dateTo() const
{
    const crDateRange &range = _filters.crRankings.crByList.crDateRange;
    if (range._Preset == 8)
        return vxReportSql::isIsoDate(range._DateTo) ? range._DateTo : QStringLiteral("");
    QDate to;
    presetRange(range._Preset, QDate::currentDate(), nullptr, &to);
    return to.toString(Qt::ISODate);
}

QString vxRankingReport::rankingCondition(const QString &alias) const
{
    const crByList &list = _filters.crRankings.crByList;
    switch (list._Use) {
    case 1: {
        const QString from = dateFrom();
        const QString to = dateTo();
        if (from.isEmpty() || to.isEmpty())
            return QString();
        // started holds the time too: the last day counts whole.
        return alias + QStringLiteral(".ranking_id IN (SELECT ranking_id FROM rankings WHERE started>='")
            + from + QStringLiteral("' AND substr(started,1,10)<='") + to + QStringLiteral("') ");
    }
    case 2:
        return filterCondition(list.crField, list.crField.crFilter, false);
    case 3: {
        const QString ids = rankingIds();
        return ids.isEmpty() ? QString()
                             : alias + QStringLiteral(".ranking_id IN (") + ids + QStringLiteral(") ");
    }
    case 4: {
        const QString latest = QStringLiteral("SELECT ranking_id FROM rankings ORDER BY started DESC LIMIT ")
            + QString::number(std::max(0, list._RankingsToUse));
        // MySQL takes no LIMIT in an IN subquery, but does in a derived table.
        if (vxReportSql::projectDialect() == vxReportSql::Dialect::MySql)
            return alias + QStringLiteral(".ranking_id IN (SELECT ranking_id FROM (") + latest
                + QStringLiteral(") AS latest_rankings) ");
        return alias + QStringLiteral(".ranking_id IN (") + latest + QStringLiteral(") ");
    }
    default:
        return alias + QStringLiteral(".ranking_id=(SELECT MAX(ranking_id) FROM rankings) ");
    }
}

QString vxRankingReport::rankingIds() const
{
    return idList(_filters.crRankings.crByList.crSelected);
}

QString vxRankingReport::domainCondition() const
{
    const QString ids = domainCategoryIds();
    if (ids.isEmpty())
        return QString();
    return QStringLiteral("ri.item_host ") + inOperator(_filters.crDomains._NotIn)
        + QStringLiteral(" (SELECT DISTINCT ")
        + vxReportSql::binaryText(QStringLiteral("u.name"), vxReportSql::projectDialect())
        + QStringLiteral(" FROM urls_link l, urls u ")
        + QStringLiteral("WHERE l.url_id = u.url_id AND l.category_id IN (") + ids + QStringLiteral(") ) ");
}

QString vxRankingReport::domainCategoryIds() const
{
    return idList(_filters.crDomains.crCategories);
}

QString vxRankingReport::keywordCondition(const QString &alias) const
{
    if (_filters.crKeywords._UseSelection != 0)
        return QString();
    const QString ids = keywordCategoryIds();
    if (ids.isEmpty())
        return QString();
    return alias + QStringLiteral(".ranking_keyword_id ") + inOperator(_filters.crKeywords._NotIn)
        + QStringLiteral(" (select ranking_keyword_id from ranking_keywords ")
        + QStringLiteral("where keyword in ( select distinct ")
        + vxReportSql::binaryText(QStringLiteral("k.name"), vxReportSql::projectDialect())
        + QStringLiteral(" from keywords_link l, keywords k ")
        + QStringLiteral("where l.keyword_id = k.keyword_id and l.category_id IN (") + ids
        + QStringLiteral(") ) ) ");
}

QString vxRankingReport::keywordCategoryIds() const
{
    return idList(_filters.crKeywords.crCategories);
}

QString vxRankingReport::engineCondition(const QString &alias) const
{
    if (_filters.crEngines._UseSelection != 0)
        return QString();
    const QString ids = engineCategoryIds();
    if (ids.isEmpty())
        return QString();
    return alias + QStringLiteral(".engine_id ") + inOperator(_filters.crEngines._NotIn)
        + QStringLiteral(" (select se_link.engine_id from se_link where category_id IN (") + ids
        + QStringLiteral(") ) ");
}

QString vxRankingReport::engineCategoryIds() const
{
    return idList(_filters.crEngines.crCategories);
}

QString vxRankingReport::resultSetCondition() const
{
    const QString ids = resultSetIds();
    return ids.isEmpty() ? QString() : QStringLiteral("ri.set_type IN (") + ids + QStringLiteral(") ");
}

QString vxRankingReport::resultSetIds() const
{
    return idList(_filters.crResultSet.crCategories);
}

QString vxRankingReport::extraCondition() const
{
    return QString();
}

QString vxRankingReport::crosstabRestriction() const
{
    return QString();
}

QString vxRankingReport::filterCondition(
    const crField &field, const crFilter &filter, bool useFieldAlias) const
{
    const bool text = vxReportSql::isTextType(field._Type);
    if (!useFieldAlias && text)
        return textConditionText(field._TableAlias + QLatin1Char('.') + field._Name, filter);
    const vxCaseValueType type = vxNumberCondition::fieldType(field);
    if (!useFieldAlias && vxCaseValueTypes::isNumber(type))
        return vxNumberCondition::text(
            field._TableAlias + QLatin1Char('.') + field._Name, filter, type, vxReportSql::projectDialect());
    // SQLite compares an aggregate's number with a quoted number as unequal
    // types (12 <= '5' holds): on the aggregate, numbers go in bare.
    const bool bareNumbers = useFieldAlias && vxReportSql::projectDialect() == vxReportSql::Dialect::SQLite;
    return conditionText(
        useFieldAlias ? field._FieldAlias : field._TableAlias + QLatin1Char('.') + field._Name, filter,
        bareNumbers, text);
}

QString vxRankingReport::textConditionText(const QString &column, const crFilter &filter) const
{
    const vxReportSql::Dialect dialect = vxReportSql::projectDialect();
    return joinedConditions(
        filter, [&column, dialect](const crCondition &c) { return textTest(column, c, dialect); });
}

QString vxRankingReport::conditionText(
    const QString &fieldText, const crFilter &filter, bool bareNumbers, bool asText) const
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const vxReportSql::Dialect dialect = vxReportSql::projectDialect();
    // A result name of text compares in the binary collation that counts
    // blanks at the end.
    const QString collation = asText && dialect == vxReportSql::Dialect::MySql
        ? QStringLiteral("COLLATE ") + QLatin1String(vxReportSql::mySql::kBinaryCollation) + QLatin1Char(' ')
        : QString();
    const auto literal = [dialect, bareNumbers, &collation](const QString &value) {
        if (bareNumbers && number.match(value).hasMatch())
            return value + QLatin1Char(' ');
        return vxSqlLiteral(value, dialect) + QLatin1Char(' ') + collation;
    };
    // A set's items carry no collation: the field does.
    const QString setField = collation.isEmpty() ? fieldText : vxReportSql::binaryText(fieldText, dialect);
    return joinedConditions(filter, [&](const crCondition &c) {
        switch (c._Type) {
        case 0:
            return fieldText + (c._Not != 0 ? QStringLiteral(" != ") : QStringLiteral(" = "))
                + literal(c._EqualTo);
        case 1:
            return fieldText + (c._Not != 0 ? QStringLiteral(" >= ") : QStringLiteral(" < "))
                + literal(c._LessThan);
        case 2:
            return fieldText + (c._Not != 0 ? QStringLiteral(" <= ") : QStringLiteral(" > "))
                + literal(c._GreaterThan);
        case 3: {
            const QString items = vxReportSql::setItems(c._InSet, dialect);
            if (items.isEmpty())
                return emptySet(c._Not);
            return setField + (c._Not != 0 ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN "))
                + QStringLiteral(" (") + items + QStringLiteral(") ");
        }
        case 4:
            return fieldText + notOperator(c._Not) + QStringLiteral(" between ") + literal(c._BetweenX)
                + QStringLiteral("and ") + literal(c._BetweenY);
        case 5:
            return fieldText + notOperator(c._Not) + QStringLiteral(" like ") + vxSqlLiteral(c._Like, dialect)
                + QLatin1Char(' ') + collation;
        default:
            return QStringLiteral(" 1=1 ");
        }
    });
}

bool vxRankingReport::usesTable(const QString &table) const
{
    const crByList &list = _filters.crRankings.crByList;
    if (table == QLatin1String("rankings"))
        return list._Use == 1 || list._Use == 2 || (list._Use == 3 && !list.crSelected.empty());
    if (table == QLatin1String("result_items"))
        return _filters.crDomains._CategorySort != 0;
    if (table == QLatin1String("ranking_keywords"))
        return _filters.crKeywords._CategorySort != 0;
    return false;
}

void vxRankingReport::setDefaultFilters()
{
    _filters.clear();
    crField &field = _filters.crRankings.crByList.crField;
    field._TableAlias = QStringLiteral("r");
    field._Table = QStringLiteral("rankings");
    field._Name = QStringLiteral("name");
    field._Type = QStringLiteral("VARCHAR(255)");
    _filters.crDomains.crCategories.insert(1);
    _filters.crKeywords._UseSelection = 1;
    _filters.crEngines._UseSelection = 1;
    _filters.crResultSet.crCategories.insert(0);
}
