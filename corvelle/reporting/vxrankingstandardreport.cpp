#include "vxrankingstandardreport.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QTime>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "re_tree_stream.h"
#include "vxdatabaselocker.h"
#include "vxreportstatements.h"
#include "vxsqliterows.h"
#include "vxsqlscript.h"

Q_LOGGING_CATEGORY(lcReportEstimate, "corvelle.report.estimate", QtWarningMsg)

namespace {

// The cross-tab's work table; a run names its own after it (workTableName).
const QString kTable = QStringLiteral("xtab");
// The row keys of the cross-tab's table on MySQL (rowKeysStatement).
const QString kKeysSuffix = QStringLiteral("_keys");
// Joins the values of a cross-tab row key.
const QString kKeySeparator = QStringLiteral("\r\t\n");
// Rows read at a time when a report is printed as it is read.
constexpr qsizetype kStreamBatchRows = 4096;

// A text holds SQL rather than a value when it contains one of these.
const char *const kExpressionMarkers[] = { "'", "||", "substr(", "upper(", "case ", "lower(", "length(" };

bool containsMarker(const QString &text, bool withSelect)
{
    for (const char *marker : kExpressionMarkers)
        if (text.contains(QLatin1String(marker)))
            return true;
    return withSelect && text.contains(QLatin1String("select"));
}

// The values of a case function that go into a statement as expressions, as
// caseExpression reads them.
QStringList caseExpressionTexts(const crCaseFunction &caseFunction, const crField &field)
{
    QStringList texts;
    if (caseFunction.isDefault())
        return texts;
    for (const crWhenThen &pair : caseFunction.crWhenThens) {
        if (containsMarker(pair._WhenValue.toLower(), true))
            texts << pair._WhenValue;
        if (containsMarker(pair._ThenValue.toLower(), false))
            texts << pair._ThenValue;
    }
    const QString &elseValue = caseFunction._ElseValue;
    if (!elseValue.isEmpty() && elseValue != field._Name
        && (caseFunction.crWhenThens.empty() || containsMarker(elseValue, false)))
        texts << elseValue;
    return texts;
}

bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
}

// Aggregated in the select list: a function, over anything but the constant 0.
bool selectsAggregate(const crColumn &column)
{
    return !column.crAggregate._FunctionName.isEmpty() && column.crField._Name != QLatin1String("0");
}

void assertion(const char *condition, int line)
{
    qWarning("ASSERT: \"%s\" in %s (%d)", condition, __FILE__, line);
}

QString joinedWithAnd(const QStringList &conditions)
{
    QString text;
    for (const QString &condition : conditions) {
        if (condition.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("AND ");
        text += condition;
    }
    return text;
}

// A number of a cell's text: format 2 as a decimal, else whole; 0 when it is none.
double chartValue(const QString &text, int format)
{
    bool ok = false;
    if (format == 2) {
        const double value = text.toDouble(&ok);
        return ok ? value : 0;
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok ? double(value) : 0;
}

qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return std::numeric_limits<qint64>::max();
    return result;
}

const QVariant &invalidVariant()
{
    static const QVariant none;
    return none;
}

// Freeing millions of values takes a while: the pool does it, so a run (a
// cancelled one above all) ends at once. The texts the tree shares with them
// are reference counted across threads.
template <class T> void disposeLater(T &&rows)
{
    if (rows.values.size() < 100000)
        return;
    auto *kept = new std::decay_t<T>(std::move(rows));
    QThreadPool::globalInstance()->start([kept] { delete kept; });
}

} // namespace

// --- the class -------------------------------------------------------------

vxRankingStandardReport::vxRankingStandardReport(int customReportId, QObject *parent, const QString &name)
    : vxRankingReport(customReportId, parent, name)
    , _emphasizeFormatter(&_rc)
{
    _richTextPrinter.set_formatter(&_emphasizeFormatter);
}

vxRankingStandardReport::~vxRankingStandardReport()
{
    _richTextPrinter.set_formatter(nullptr);
}

void vxRankingStandardReport::initialize()
{
    vxRankingReport::initialize();
    setDefaults();
    defineColumns();
}

void vxRankingStandardReport::prepare()
{
    vxRankingReport::prepare();
    applySettings();
    setupHeadings();
}

int vxRankingStandardReport::type() const
{
    return _rc._Type;
}

int vxRankingStandardReport::style() const
{
    return _rc._Style;
}

void vxRankingStandardReport::storeDefaults()
{
    vxRankingReport::storeDefaults();
    _rcDefault = _rc;
}

bool vxRankingStandardReport::showAllZeroRows() const
{
    return _rc._ShowAllZeroRows != 0;
}

QString vxRankingStandardReport::name() const
{
    return tr("Standard Ranking Report");
}

bool vxRankingStandardReport::setReportColumnsXml(const QString &xml)
{
    if (xml.isEmpty())
        return true;
    _rc.clear();
    if (!_rc.fromString(xml))
        return false;
    if (_rc.crColumns._EmphasizeImported == 0)
        convertOlderEmphasis();
    return true;
}

void vxRankingStandardReport::convertOlderEmphasis()
{
    _rc.crColumns._EmphasizeImported = 1;
    for (crColumn &column : _rc.crColumns) {
        const crEmphasize &older = column.crEmphasize;
        crEmphasize2 &current = column.crEmphasize2;
        current._Prepend = older._Prepend;
        current._Append = older._Append;
        current._ShowHost = older._ShowHost;
        current._ShowPath = older._ShowPath;
        current._ShowFileName = older._ShowFileName;
        current._ShowFragment = older._ShowFragment;
        current._ShowQuery = older._ShowQuery;
        for (const auto &[key, rule] : older) {
            crEmphasis2 converted;
            converted._Value = rule._Value;
            converted._Prepend = rule._Prepend;
            converted._Append = rule._Append;
            converted._ReplaceWith = rule._ReplaceWith;
            current.push_back(converted);
        }
    }
}

QString vxRankingStandardReport::reportColumnsXml() const
{
    return _rc.toString();
}

void vxRankingStandardReport::setDefaults()
{
    vxRankingReport::setDefaults();
    _chartParams.setLegendSource(vxChartParams::LegendManual);
}

void vxRankingStandardReport::applySettings()
{
    vxRankingReport::applySettings();
    _chartParams.setDataSubduedColors(false);
    _chartParams.setChartType(_rc._ChartType + 1);
    switch (_rc._ChartType) {
    case 0:
        _chartParams.setBarChartSubType(_rc._ChartSubType);
        break;
    case 1:
        _chartParams.setLineChartSubType(_rc._ChartSubType);
        break;
    case 2:
        _chartParams.setAreaChartSubType(_rc._ChartSubType);
        break;
    case 6:
        _chartParams.setPolarChartSubType(_rc._ChartSubType);
        break;
    default:
        break;
    }
}

void vxRankingStandardReport::defineColumns() { }

void vxRankingStandardReport::setupHeadings() { }

void vxRankingStandardReport::setupColumnHeadings()
{
    _headings.clear();
    _richTextPrinter._group_style = _rc._Style;
    for (const crColumn &column : _rc.crColumns)
        _headings.append(makeHeading(column, QString()));
}

rePrinterHeading vxRankingStandardReport::makeHeading(const crColumn &column, const QString &title) const
{
    rePrinterHeading heading(title.isEmpty() ? column._Name : title, column._Width, column._Hidden != 0,
        column._HeaderAlign, column._Align);
    heading._valign = column._VerticalAlign;
    heading._type = column.crField._Type;
    return heading;
}

vxReportSql::Dialect vxRankingStandardReport::dialect() const
{
    return vxReportSql::projectDialect();
}

bool vxRankingStandardReport::isCategorySort(int which) const
{
    switch (which) {
    case 0:
        return _filters.crDomains._CategorySort != 0;
    case 1:
        return _filters.crKeywords._CategorySort != 0;
    default:
        return _filters.crEngines._CategorySort != 0;
    }
}

// --- the statement of the column list --------------------------------------

QString vxRankingStandardReport::statement() const
{
    QString text = QStringLiteral("SELECT ") + selectClause(false) + fromClause(false) + whereClause(false)
        + groupByClause(false) + havingClause(false) + orderByClause(false);
    if (_settings._LimitResults > 0)
        text += QStringLiteral(" LIMIT ") + QString::number(_settings._LimitResults);
    return text;
}

QString vxRankingStandardReport::columnReference(const crField &field) const
{
    // Only the constant 0 of the zero-rows statement has no table alias.
    if (field._TableAlias.isEmpty())
        return field._Name;
    return field._TableAlias + QLatin1Char('.') + field._Name;
}

QString vxRankingStandardReport::textExpression(const QString &expression, const crField &field) const
{
    return isTextField(field) ? vxReportSql::binaryText(expression, dialect()) : expression;
}

QString vxRankingStandardReport::valueExpression(const crColumn &column, bool) const
{
    if (column.crCaseFunction.isDefault())
        return textExpression(columnReference(column.crField), column.crField);
    return textExpression(caseExpression(column.crCaseFunction, column.crField), column.crField);
}

QString vxRankingStandardReport::aggregateExpression(const crColumn &column, const QString &expression) const
{
    const QString function = column.crAggregate._FunctionName;
    QString argument = expression;
    const QString upper = function.toUpper();
    // PostgreSQL has no SUM or AVG of text (a case expression's values), and
    // rounds only numeric values.
    if (dialect() == vxReportSql::Dialect::PostgreSql
        && (upper == QLatin1String("SUM") || upper == QLatin1String("AVG")))
        argument = QStringLiteral("CAST(") + expression + QStringLiteral(" AS NUMERIC)");
    if (column.crAggregate._RoundValue != 0 && function == QLatin1String("AVG"))
        return QStringLiteral("ROUND(") + function + QLatin1Char('(') + argument + QStringLiteral("), ")
            + QString::number(std::clamp(column.crAggregate._DecimalPlaces, 0, 33)) + QStringLiteral(" )");
    return function + QLatin1Char('(') + argument + QLatin1Char(')');
}

QString vxRankingStandardReport::selectItem(const crColumn &column) const
{
    const QString expression = valueExpression(column, true);
    if (!selectsAggregate(column))
        return expression + QStringLiteral(" AS ") + column.crField._FieldAlias;
    return aggregateExpression(column, expression) + QStringLiteral(" AS ") + column.crField._FieldAlias;
}

QString vxRankingStandardReport::selectList(Clause clause) const
{
    QString text;
    for (const crColumn &column : _rc.crColumns) {
        if (column._Hidden != 0)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += selectItem(column);
    }
    if (clause == Clause::Select) {
        const char *const orders[]
            = { "urls_link.display_order ", "keywords_link.display_order ", "se_link.display_order " };
        for (int which = 0; which < 3; ++which) {
            if (!isCategorySort(which))
                continue;
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QLatin1String(orders[which]);
        }
    }
    const QString extra = extraSelect();
    if (!extra.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += extra;
    }
    return text + QLatin1Char(' ');
}

QString vxRankingStandardReport::selectClause(bool zeroRows) const
{
    return selectList(zeroRows ? Clause::ZeroRows : Clause::Select);
}

QString vxRankingStandardReport::caseExpression(
    const crCaseFunction &caseFunction, const crField &field) const
{
    const vxReportSql::Dialect sql = dialect();
    const auto quoted
        = [sql](const QString &value) { return vxReportSql::literal(value, sql) + QLatin1Char(' '); };
    // A value that reads as an expression goes in as the expression the
    // dialect must read; one that is no expression a report may use is only
    // a text here (the run refuses the definition: definitionError).
    const QStringList names = resultNames();
    const auto code = [sql, &names](const QString &value) {
        QString text;
        return vxReportSql::expression(value, sql, &text, nullptr, nullptr, names)
            ? text
            : vxReportSql::literal(value, sql);
    };
    const bool noPairs = caseFunction.crWhenThens.empty();
    QString subject;
    if (caseFunction.crFilter.empty()) {
        subject
            = textExpression(field._TableAlias + QLatin1Char('.') + field._Name, field) + QLatin1Char(' ');
    } else {
        subject = filterCondition(field, caseFunction.crFilter, false);
        // SQLite compares the condition's integer with the text '1' as
        // unequal; as an integer it matches.
        if (sql == vxReportSql::Dialect::SQLite)
            subject = QStringLiteral("CAST(") + subject + QStringLiteral("AS INTEGER) ");
    }
    // PostgreSQL reads the '' of a case without pairs as a value of the
    // subject's type.
    if (noPairs && sql == vxReportSql::Dialect::PostgreSql)
        subject = QStringLiteral("CAST(") + subject + QStringLiteral("AS TEXT) ");

    QString text = QStringLiteral("CASE ") + subject;
    bool quotedThen = false;
    for (const crWhenThen &pair : caseFunction.crWhenThens) {
        text += QStringLiteral("WHEN ");
        if (containsMarker(pair._WhenValue.toLower(), true))
            text += code(pair._WhenValue) + QLatin1Char(' ');
        else
            text += quoted(pair._WhenValue);
        text += QStringLiteral("THEN ");
        if (containsMarker(pair._ThenValue.toLower(), false)) {
            text += code(pair._ThenValue) + QLatin1Char(' ');
        } else {
            text += quoted(pair._ThenValue);
            quotedThen = true;
        }
    }
    const QString &elseValue = caseFunction._ElseValue;
    if (elseValue == field._Name) {
        const QString fieldText = field._TableAlias + QLatin1Char('.') + elseValue;
        // PostgreSQL types the case by its ELSE: a number field beside text results fails.
        if (quotedThen && sql == vxReportSql::Dialect::PostgreSql)
            text += QStringLiteral("ELSE CAST(") + fieldText + QStringLiteral(" AS TEXT) END");
        else
            text += QStringLiteral("ELSE ") + fieldText + QStringLiteral(" END");
    } else if (elseValue.isEmpty()) {
        text += QStringLiteral(" END");
    } else if (noPairs) {
        text += QStringLiteral("WHEN '' THEN '' ELSE ") + code(elseValue) + QStringLiteral(" END");
    } else if (containsMarker(elseValue, false)) {
        text += QStringLiteral("ELSE ") + code(elseValue) + QStringLiteral(" END");
    } else {
        text += QStringLiteral("ELSE ") + vxReportSql::literal(elseValue, sql) + QStringLiteral(" END");
    }
    return text;
}

bool vxRankingStandardReport::usesTable(const QString &table) const
{
    if (table == QLatin1String("se"))
        return true;
    for (const crColumn &column : _rc.crColumns) {
        if ((column._Hidden == 0 || !column.crField.crFilter.empty())
            && column.crField._Table.toLower() == table)
            return true;
    }
    return vxRankingReport::usesTable(table);
}

bool vxRankingStandardReport::hiddenColumnUsesTable(const QString &table) const
{
    for (const crColumn &column : _rc.crColumns)
        if (column._Hidden != 0 && column.crField._Table.toLower() == table)
            return true;
    return false;
}

QString vxRankingStandardReport::fromClause(bool zeroRows) const
{
    QStringList items;
    if (zeroRows) {
        const auto counts = [this](const char *table) {
            const QString name = QLatin1String(table);
            return usesTable(name) || hiddenColumnUsesTable(name);
        };
        // With new pivot values only, the pivot's own table leads, so that a
        // value the data holds is left out before anything is joined to it.
        const int pivot = crosstabPivotColumn();
        const QString pivotTable = _newPivotsOnly && pivot >= 0 && pivot < int(_rc.crColumns.size())
            ? _rc.crColumns.at(size_t(pivot)).crField._Table.toLower()
            : QString();
        QStringList first;
        const auto add = [&](const QString &table, const QStringList &tableItems) {
            (table == pivotTable ? first : items) << tableItems;
        };
        if (counts("result_items"))
            add(QStringLiteral("result_items"),
                { zeroRowsItems(QStringLiteral("result_items"), QStringLiteral("ri")) });
        if (counts("page_items"))
            add(QStringLiteral("page_items"),
                { zeroRowsItems(QStringLiteral("page_items"), QStringLiteral("pi")) });
        if (counts("se"))
            add(QStringLiteral("se"), { QStringLiteral("se"), QStringLiteral("ranking_engines re") });
        if (counts("ranking_keywords"))
            add(QStringLiteral("ranking_keywords"), { QStringLiteral("ranking_keywords rk") });
        if (counts("rankings"))
            add(QStringLiteral("rankings"), { QStringLiteral("rankings r") });
        if (zeroRowsFollowKeys()) {
            // The row keys first, each table joined to them: SQLite takes
            // the tables in the order of a CROSS JOIN (the others choose).
            items.prepend(_workTable + kKeysSuffix + QStringLiteral(" xk"));
            items = first + items;
            return QStringLiteral("FROM ") + items.join(QStringLiteral(" CROSS JOIN ")) + QLatin1Char(' ');
        }
        items = first + items;
    } else {
        if (usesTable(QStringLiteral("result_items")))
            items << QStringLiteral("result_items ri");
        if (usesTable(QStringLiteral("page_items")))
            items << QStringLiteral("page_items pi, pages p, engine_rankings er");
        if (usesTable(QStringLiteral("se")))
            items << QStringLiteral("se");
        if (usesTable(QStringLiteral("ranking_keywords")))
            items << QStringLiteral("ranking_keywords rk");
        if (usesTable(QStringLiteral("rankings")))
            items << QStringLiteral("rankings r");
        if (isCategorySort(0))
            items << QStringLiteral("urls_link, urls ");
        if (isCategorySort(1))
            items << QStringLiteral("keywords_link, keywords ");
        if (isCategorySort(2))
            items << QStringLiteral("se_link ");
    }
    const QString extra = extraFrom();
    if (!extra.isEmpty())
        items << extra;
    if (items.isEmpty())
        assertion("!text.isEmpty()", __LINE__);
    return QStringLiteral("FROM ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString vxRankingStandardReport::whereClause(bool zeroRows) const
{
    QStringList conditions;
    if (!zeroRows) {
        QString central;
        if (usesTable(QStringLiteral("result_items"))) {
            central = QStringLiteral("ri");
            if (isCategorySort(0))
                conditions << QStringLiteral("ri.item_host = ")
                        + vxReportSql::binaryText(QStringLiteral("urls.name"), dialect()) + QLatin1Char(' ')
                        + QStringLiteral("AND urls.url_id = urls_link.url_id ")
                        + QStringLiteral("AND urls_link.category_id in (") + domainCategoryIds()
                        + QStringLiteral(") ");
            conditions << domainCondition() << resultSetCondition();
        } else if (usesTable(QStringLiteral("page_items"))) {
            central = QStringLiteral("er");
            conditions << QStringLiteral(
                "pi.page_id = p.page_id and p.engine_ranking_id = er.engine_ranking_id ");
        }
        if (!central.isEmpty()) {
            if (isCategorySort(1))
                conditions << central + QStringLiteral(".ranking_keyword_id = rk.ranking_keyword_id ")
                        + QStringLiteral("AND rk.keyword = ")
                        + vxReportSql::binaryText(QStringLiteral("keywords.name"), dialect())
                        + QLatin1Char(' ')
                        + QStringLiteral("AND keywords.keyword_id = keywords_link.keyword_id ")
                        + QStringLiteral("AND keywords_link.category_id in (") + keywordCategoryIds()
                        + QStringLiteral(") ");
            if (isCategorySort(2))
                conditions << central + QStringLiteral(".engine_id = se_link.engine_id ")
                        + QStringLiteral("AND se_link.category_id in (") + engineCategoryIds()
                        + QStringLiteral(") ");
            if (usesTable(QStringLiteral("se")))
                conditions << central + QStringLiteral(".engine_id = se.engine_id ");
            if (usesTable(QStringLiteral("ranking_keywords")))
                conditions << central + QStringLiteral(".ranking_keyword_id = rk.ranking_keyword_id ");
            if (usesTable(QStringLiteral("rankings")))
                conditions << central + QStringLiteral(".ranking_id = r.ranking_id ");
            conditions << rankingCondition(central) << keywordCondition(central) << engineCondition(central);
        }
        conditions << columnConditions(false) << engineTypeCondition();
    } else {
        const auto counts = [this](const char *table) {
            const QString name = QLatin1String(table);
            return usesTable(name) || hiddenColumnUsesTable(name);
        };
        if (counts("ranking_keywords"))
            conditions << rankingCondition(QStringLiteral("rk")) << keywordCondition(QStringLiteral("rk"));
        if (counts("se"))
            conditions << rankingCondition(QStringLiteral("re"))
                       << QStringLiteral("re.engine_id = se.engine_id ")
                       << engineCondition(QStringLiteral("se"));
        if (counts("result_items")) {
            // Those of the result items alone are part of their projection (zeroRowsItems).
            bool projected = false;
            zeroRowsColumns(QStringLiteral("ri"), &projected);
            if (!projected)
                conditions << rankingCondition(QStringLiteral("ri")) << domainCondition()
                           << resultSetCondition();
            else if (_filters.crRankings.crByList._Use == 2)
                conditions << rankingCondition(QStringLiteral("ri"));
        }
        if (counts("rankings")) {
            conditions << rankingCondition(QStringLiteral("r"));
            if (usesTable(QStringLiteral("result_items")))
                conditions << QStringLiteral("ri.ranking_id = r.ranking_id ");
            if (usesTable(QStringLiteral("se")))
                conditions << QStringLiteral("re.ranking_id = r.ranking_id ");
            if (usesTable(QStringLiteral("ranking_keywords")))
                conditions << QStringLiteral("rk.ranking_id = r.ranking_id ");
        }
        conditions << columnConditions(true);
        if (zeroRowsFollowKeys())
            conditions << rowKeyConditions();
        if (_newPivotsOnly)
            conditions << newPivotCondition();
        else if (_rc._ShowAllZeroRows == 0)
            conditions << crosstabRestriction();
        conditions << engineTypeCondition();
    }
    const QString text = joinedWithAnd(conditions);
    if (text.isEmpty())
        return QString();
    return QStringLiteral("WHERE ") + text + QLatin1Char(' ');
}

QString vxRankingStandardReport::columnConditions(bool) const
{
    QStringList conditions;
    for (const crColumn &column : _rc.crColumns)
        if (!column.crField.crFilter.empty())
            conditions << filterCondition(column.crField, column.crField.crFilter, false);
    conditions << extraCondition();
    return joinedWithAnd(conditions);
}

QString vxRankingStandardReport::engineTypeCondition() const
{
    return QStringLiteral("se.engine_type IN (%1,%2,%3,%4)").arg(0).arg(3).arg(5).arg(99);
}

QString vxRankingStandardReport::havingClause(bool zeroRows) const
{
    const int valueColumn = zeroRows ? valueColumnIndex() : -1;
    QStringList conditions;
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        if (column.crAggregate.crFilter.empty() || (zeroRows && i == valueColumn))
            continue;
        if (dialect() == vxReportSql::Dialect::PostgreSql) {
            // PostgreSQL does not know the select list's names in HAVING.
            const QString expression = valueExpression(column, true);
            conditions << conditionText(
                selectsAggregate(column) ? aggregateExpression(column, expression) : expression,
                column.crAggregate.crFilter);
        } else {
            conditions << filterCondition(column.crField, column.crAggregate.crFilter, true);
        }
    }
    conditions << extraHaving();
    const QString text = joinedWithAnd(conditions);
    if (text.isEmpty())
        return QString();
    return QStringLiteral("HAVING ") + text + QLatin1Char(' ');
}

QString vxRankingStandardReport::groupByClause(bool zeroRows) const
{
    const int valueColumn = zeroRows ? valueColumnIndex() : -1;
    QString text;
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        if (column._Hidden != 0 || !column.crAggregate._FunctionName.isEmpty()
            || (zeroRows && i == valueColumn))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += _groupByShownValues ? valueExpression(column, false)
                                    : textExpression(columnReference(column.crField), column.crField);
    }
    // PostgreSQL wants every selected column grouped, the display orders too.
    if (!zeroRows && !text.isEmpty() && dialect() == vxReportSql::Dialect::PostgreSql) {
        const char *const orders[]
            = { "urls_link.display_order", "keywords_link.display_order", "se_link.display_order" };
        for (int which = 0; which < 3; ++which)
            if (isCategorySort(which))
                text += QStringLiteral(", ") + QLatin1String(orders[which]);
    }
    const QString extra = extraGroupBy();
    if (!extra.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += extra;
    }
    if (text.isEmpty())
        return QString();
    return QStringLiteral("GROUP BY ") + text + QLatin1Char(' ');
}

QString vxRankingStandardReport::orderByClause(bool zeroRows) const
{
    const int alwaysSorted = _rc._Style == 1 ? 1 : _rc._Style == 2 ? 2 : 0;
    const int valueColumn = zeroRows ? valueColumnIndex() : -1;
    QString text;
    int taken = 0;
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        if (column._Hidden != 0 || (zeroRows && i == valueColumn))
            continue;
        if (column._Sort == 0 && taken >= alwaysSorted)
            continue;
        text += taken == 0 ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
        ++taken;
        // A column with a case expression sorts by the value it shows.
        QString expression = valueExpression(column, false);
        if (!column.crAggregate.isDefault()) {
            QString argument = expression;
            const QString upper = column.crAggregate._FunctionName.toUpper();
            if (dialect() == vxReportSql::Dialect::PostgreSql
                && (upper == QLatin1String("SUM") || upper == QLatin1String("AVG")))
                argument = QStringLiteral("CAST(") + expression + QStringLiteral(" AS NUMERIC)");
            expression = column.crAggregate._FunctionName + QLatin1Char('(') + argument + QLatin1Char(')');
        } else if (isTextField(column.crField)) {
            expression = QStringLiteral("lower(") + expression + QLatin1Char(')');
        }
        const QString &field = column.crField._Name;
        if (field == QLatin1String("item_host") && isCategorySort(0))
            expression = QStringLiteral("urls_link.display_order");
        else if (field == QLatin1String("keyword") && isCategorySort(1))
            expression = QStringLiteral("keywords_link.display_order");
        else if (field == QLatin1String("name") && isCategorySort(2))
            expression = QStringLiteral("se_link.display_order");
        text += orderDirection(expression, column);
    }
    const QString extra = extraOrderBy();
    if (!extra.isEmpty())
        text += (text.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ")) + extra;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    return text;
}

QString vxRankingStandardReport::orderDirection(const QString &expression, const crColumn &column) const
{
    return expression + (column._Sort == 2 ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

QString vxRankingStandardReport::extraSelect() const
{
    return QString();
}

QString vxRankingStandardReport::extraFrom() const
{
    return QString();
}

QString vxRankingStandardReport::extraGroupBy() const
{
    return QString();
}

QString vxRankingStandardReport::extraHaving() const
{
    return QString();
}

QString vxRankingStandardReport::extraOrderBy() const
{
    return QString();
}

// --- cross-tab statements ---------------------------------------------------

int vxRankingStandardReport::valueColumnIndex() const
{
    const int count = int(_rc.crColumns.size());
    for (int i = 0; i < count; ++i)
        if (_rc.crColumns.at(size_t(i))._Standard != 0)
            return i - 1;
    return count - 1;
}

int vxRankingStandardReport::crosstabValueColumn() const
{
    if (_rc.crColumns.size() < 3)
        assertion("_rc.columns().size()>=3", __LINE__);
    return valueColumnIndex();
}

int vxRankingStandardReport::crosstabPivotColumn() const
{
    if (_rc.crColumns.size() < 3)
        assertion("_rc.columns().size()>=3", __LINE__);
    return valueColumnIndex() - 1;
}

int vxRankingStandardReport::crosstabHiddenCount() const
{
    if (_rc.crColumns.size() < 3)
        assertion("_rc.columns().size()>=3", __LINE__);
    const int value = valueColumnIndex();
    int hidden = 0;
    for (int i = 0; i <= value && i < int(_rc.crColumns.size()); ++i)
        if (_rc.crColumns.at(size_t(i))._Hidden != 0)
            ++hidden;
    return hidden;
}

int vxRankingStandardReport::firstHiddenColumnIndex() const
{
    const int count = int(_rc.crColumns.size());
    for (int i = 0; i < count; ++i)
        if (_rc.crColumns.at(size_t(i))._Hidden != 0)
            return i;
    return count;
}

QString vxRankingStandardReport::fieldNameAt(int column) const
{
    if (column == _replacedValueColumn)
        return _savedValueColumn.crField._Name;
    return _rc.crColumns.at(size_t(column)).crField._Name;
}

QString vxRankingStandardReport::crosstabColumnName(int column) const
{
    const int count = int(_rc.crColumns.size());
    if (column < 0 || column >= count)
        return QString();
    const QString name = fieldNameAt(column);
    for (int i = 0; i < count; ++i) {
        if (i != column && _rc.crColumns.at(size_t(i))._Hidden == 0 && fieldNameAt(i) == name)
            return name + QLatin1Char('_') + QString::number(column);
    }
    return name;
}

QString vxRankingStandardReport::dropTableStatement(const QString &table) const
{
    // Only the connection's own table, never a table of the project that
    // happens to have the name.
    switch (dialect()) {
    case vxReportSql::Dialect::SQLite:
        return QStringLiteral("DROP TABLE IF EXISTS temp.") + table;
    case vxReportSql::Dialect::PostgreSql:
        return QStringLiteral("DROP TABLE IF EXISTS pg_temp.") + table;
    case vxReportSql::Dialect::MySql:
        break;
    }
    return QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + table;
}

QString vxRankingStandardReport::createTableStatement(const QString &table) const
{
    const vxReportSql::Dialect sql = dialect();
    QStringList items;
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        if (column._Hidden != 0)
            continue;
        // From the fixed list only (a run refuses any other type).
        const QString type = vxReportSql::columnType(column.crField._Type, sql);
        items << crosstabColumnName(i) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type);
    }
    // MySQL: not the database's default collation; text is grouped as stored.
    const QString options = sql == vxReportSql::Dialect::MySql
        ? QStringLiteral(" DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin")
        : QString();
    return (sql == vxReportSql::Dialect::MySql ? QStringLiteral("CREATE TEMPORARY TABLE ")
                                               : QStringLiteral("CREATE TEMP TABLE "))
        + table + QStringLiteral(" ( ") + items.join(QStringLiteral(", ")) + QStringLiteral(" )") + options;
}

QString vxRankingStandardReport::insertSelectStatement(const QString &table) const
{
    // The table has no room for the category display orders. Grouped by the
    // shown values: two rankings of one day are one pivot value, and the
    // value column's aggregate (the better rank) must cover both, not the
    // final MAX.
    _groupByShownValues = true;
    const QString groupBy = groupByClause(false);
    _groupByShownValues = false;
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ") + selectList(Clause::Insert)
        + fromClause(false) + whereClause(false) + groupBy + havingClause(false) + orderByClause(false);
}

QString vxRankingStandardReport::zeroRowsStatement(const QString &table)
{
    if (!usesTable(QStringLiteral("ranking_keywords")) && !usesTable(QStringLiteral("se")))
        return QString();
    const int index = valueColumnIndex();
    if (index < 0 || index >= int(_rc.crColumns.size())) {
        assertion("index >= 0 && index < (int)_rc.columns().size()", __LINE__);
        return QString();
    }
    crColumn zero;
    zero.crField._Name = QStringLiteral("0");
    zero.crField._FieldAlias = crosstabColumnName(index);
    zero.crAggregate._FunctionName = _rc.crColumns.at(size_t(index)).crAggregate._FunctionName;
    _savedValueColumn = _rc.crColumns.at(size_t(index));
    _rc.crColumns[size_t(index)] = zero;
    _replacedValueColumn = index;
    _groupByShownValues = true;
    const QString groupBy = groupByClause(true);
    _groupByShownValues = false;
    const QString text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT ")
        + selectClause(true) + fromClause(true) + whereClause(true) + groupBy + havingClause(true)
        + orderByClause(true);
    _rc.crColumns[size_t(index)] = _savedValueColumn;
    _replacedValueColumn = -1;
    _savedValueColumn = crColumn();
    return text;
}

QStringList vxRankingStandardReport::zeroRowsColumns(const QString &alias, bool *known) const
{
    *known = false;
    // Told only while the statement is built: the value column is then the
    // constant, whose aggregate counts nothing.
    if (_replacedValueColumn < 0)
        return {};
    // A name the table may have: its own columns are these and item_<field>.
    const QStringList keys = alias == QLatin1String("ri")
        ? QStringList { QStringLiteral("ranking_id"), QStringLiteral("page_id"), QStringLiteral("engine_id"),
              QStringLiteral("ranking_keyword_id"), QStringLiteral("set_type") }
        : QStringList { QStringLiteral("page_id"), QStringLiteral("ranking_id") };
    const auto ownColumn = [&keys](const QString &name) {
        const QString lower = name.toLower();
        return lower.startsWith(QLatin1String("item_")) || keys.contains(lower);
    };
    if (!extraSelect().isEmpty() || !extraFrom().isEmpty() || !extraCondition().isEmpty()
        || !extraGroupBy().isEmpty() || !extraHaving().isEmpty() || !extraOrderBy().isEmpty())
        return {};
    QStringList columns;
    if (alias == QLatin1String("ri"))
        columns << QStringLiteral("ranking_id");
    const auto add = [&columns](const QString &name) {
        for (const QString &known : std::as_const(columns))
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return;
        columns << name;
    };
    const vxReportSql::Dialect sql = dialect();
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        const bool selected = column._Hidden == 0;
        const bool filtered = !column.crField.crFilter.empty();
        const bool aggregateFiltered = !column.crAggregate.crFilter.empty() && i != _replacedValueColumn;
        if (!selected && !filtered && !aggregateFiltered)
            continue;
        // An aggregate counts the rows it reads: those of the table must all be there.
        if (i != _replacedValueColumn && (aggregateFiltered || (selected && selectsAggregate(column))))
            return {};
        if (column.crField._TableAlias == alias)
            add(column.crField._Name);
        if (!selected && !aggregateFiltered)
            continue;
        for (const QString &text : caseExpressionTexts(column.crCaseFunction, column.crField)) {
            QStringList names;
            if (!vxReportSql::expression(text, sql, nullptr, nullptr, &names, resultNames()))
                return {};
            for (const QString &name : std::as_const(names)) {
                const int dot = int(name.indexOf(QLatin1Char('.')));
                if (dot < 0 && ownColumn(name))
                    add(name);
                else if (dot > 0 && name.left(dot) == alias)
                    add(name.mid(dot + 1));
            }
        }
    }
    *known = true;
    return columns;
}

QString vxRankingStandardReport::zeroRowsItems(const QString &table, const QString &alias) const
{
    bool known = false;
    const QStringList columns = zeroRowsColumns(alias, &known);
    if (!known)
        return table + QLatin1Char(' ') + alias;
    QStringList items;
    for (const QString &column : columns)
        items << alias + QLatin1Char('.') + column;
    if (items.isEmpty())
        items << QStringLiteral("1 AS one");
    // The conditions on the result items alone (not the ranking's name,
    // which reads the rankings).
    QStringList conditions;
    if (alias == QLatin1String("ri")) {
        if (_filters.crRankings.crByList._Use != 2)
            conditions << rankingCondition(alias);
        conditions << domainCondition() << resultSetCondition();
    }
    const QString where = joinedWithAnd(conditions);
    return QStringLiteral("(SELECT DISTINCT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table + QLatin1Char(' ') + alias + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
        + QStringLiteral(") ") + alias;
}

QString vxRankingStandardReport::newPivotCondition() const
{
    const int pivot = crosstabPivotColumn();
    if (pivot < 0 || pivot >= int(_rc.crColumns.size()))
        return QString();
    // The pivot is computed out here: inside, the table's own columns would
    // take the names a case value reads.
    const QString value
        = QLatin1Char('(') + valueExpression(_rc.crColumns.at(size_t(pivot)), true) + QLatin1Char(')');
    const QString stored = crosstabColumnName(pivot);
    return QStringLiteral("(") + value + QStringLiteral(" IS NULL AND NOT EXISTS (SELECT 1 FROM ")
        + _workTable + QStringLiteral(" WHERE ") + stored + QStringLiteral(" IS NULL) OR ") + value
        + QStringLiteral(" NOT IN (SELECT ") + stored + QStringLiteral(" FROM ") + _workTable
        + QStringLiteral(" WHERE ") + stored + QStringLiteral(" IS NOT NULL)) ");
}

bool vxRankingStandardReport::newPivotsSuffice(QSqlDatabase &db)
{
    // A MySQL statement may not read the table it fills; a limit counts the
    // zero rows; a cell's text must not depend on a zero row beside its data.
    const int value = crosstabValueColumn();
    const int pivot = crosstabPivotColumn();
    if (dialect() == vxReportSql::Dialect::MySql || !zeroRowsFollowKeys() || _settings._LimitResults > 0
        || value < 1 || value >= int(_rc.crColumns.size()))
        return false;
    const crColumn &valueColumn = _rc.crColumns.at(size_t(value));
    if (!vxReportSql::isNumberType(valueColumn.crField._Type)
        || selectsAggregate(_rc.crColumns.at(size_t(pivot))))
        return false;
    const QString valueName = crosstabColumnName(value);
    Rows rows;
    QString error;
    // MAX(v, 0) is v for every value: no NULL, nothing below 0.
    if (!readWorkRows(db,
            QStringLiteral("SELECT 1 FROM ") + _workTable + QStringLiteral(" WHERE ") + valueName
                + QStringLiteral(" IS NULL OR ") + valueName + QStringLiteral(" < 0 LIMIT 1"),
            rows, error)
        || rows.count() != 0)
        return false;
    // The final read sorts text without regard to case: two row keys that
    // differ in case alone would share their place, and the zero rows
    // would change how their rows interleave.
    QStringList keys;
    QStringList sortKeys;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0)
            continue;
        const QString name = crosstabColumnName(i);
        keys << name;
        sortKeys << (isTextField(column.crField) ? QStringLiteral("lower(") + name + QLatin1Char(')') : name);
    }
    if (keys == sortKeys)
        return true;
    const auto count = [&](const QStringList &columns) -> qint64 {
        Rows counted;
        QString failed;
        if (!readWorkRows(db,
                QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(" FROM ") + _workTable + QStringLiteral(") AS k"),
                counted, failed)
            || counted.count() != 1)
            return -1;
        return counted.at(0, 0).toLongLong();
    };
    const qint64 distinctKeys = count(keys);
    return distinctKeys >= 0 && distinctKeys == count(sortKeys);
}

QString vxRankingStandardReport::crosstabRestriction() const
{
    const vxReportSql::Dialect sql = dialect();
    const bool mysql = sql == vxReportSql::Dialect::MySql;
    const QString separator = mysql ? QStringLiteral(",'~',") : QStringLiteral(" || '~' || ");
    QString rowValues = mysql ? QStringLiteral("CONCAT(") : QStringLiteral("(");
    const int pivot = crosstabPivotColumn();
    bool added = false;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0)
            continue;
        if (added)
            rowValues += separator;
        added = true;
        // SQLite alone knows the select list's names in WHERE.
        rowValues += sql == vxReportSql::Dialect::SQLite ? column.crField._FieldAlias
                                                         : valueExpression(column, true);
    }
    // A MySQL statement reads a temporary table once only: the keys are
    // copied into a table of their own first (rowKeysStatement).
    if (mysql)
        return rowValues + QStringLiteral(") IN (SELECT ") + storedRowKey() + QStringLiteral(" FROM ")
            + _workTable + kKeysSuffix + QStringLiteral(") ");
    return rowValues + QStringLiteral(") IN (SELECT DISTINCT(") + storedRowKey() + QStringLiteral(") FROM ")
        + _workTable + QStringLiteral(") ");
}

QString vxRankingStandardReport::storedRowKey() const
{
    const bool mysql = dialect() == vxReportSql::Dialect::MySql;
    const QString separator = mysql ? QStringLiteral(",'~',") : QStringLiteral(" || '~' || ");
    QString key;
    const int pivot = crosstabPivotColumn();
    bool added = false;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i) {
        if (_rc.crColumns.at(size_t(i))._Hidden != 0)
            continue;
        if (added)
            key += separator;
        added = true;
        key += crosstabColumnName(i);
    }
    return mysql ? QStringLiteral("CONCAT(") + key + QLatin1Char(')') : key;
}

bool vxRankingStandardReport::zeroRowsFollowKeys() const
{
    if (_rc._ShowAllZeroRows != 0)
        return false;
    const int pivot = valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        const QString table = column.crField._Table.toLower();
        if (column._Hidden == 0
            && (table == QLatin1String("result_items") || table == QLatin1String("page_items")))
            return true;
    }
    return false;
}

QString vxRankingStandardReport::rowKeyConditions() const
{
    QStringList conditions;
    const int pivot = valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden == 0)
            conditions << valueExpression(column, true) + QStringLiteral(" = xk.") + crosstabColumnName(i)
                    + QLatin1Char(' ');
    }
    return joinedWithAnd(conditions);
}

bool vxRankingStandardReport::usesKeysTable() const
{
    return dialect() == vxReportSql::Dialect::MySql || zeroRowsFollowKeys();
}

QString vxRankingStandardReport::keysDropStatement() const
{
    if (!usesKeysTable())
        return QString();
    return dropTableStatement(_workTable + kKeysSuffix);
}

QString vxRankingStandardReport::rowKeysStatement(const QString &table) const
{
    if (!usesKeysTable())
        return QString();
    QStringList names;
    const int pivot = valueColumnIndex() - 1;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i)
        if (_rc.crColumns.at(size_t(i))._Hidden == 0)
            names << crosstabColumnName(i);
    return (dialect() == vxReportSql::Dialect::MySql ? QStringLiteral("CREATE TEMPORARY TABLE ")
                                                     : QStringLiteral("CREATE TEMP TABLE "))
        + table + kKeysSuffix + QStringLiteral(" AS SELECT DISTINCT ") + names.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + table;
}

QString vxRankingStandardReport::crosstabSelectStatement(const QString &table) const
{
    const int value = crosstabValueColumn();
    const bool aggregated = value >= 0 && value < int(_rc.crColumns.size())
        && !_rc.crColumns.at(size_t(value)).crAggregate._FunctionName.isEmpty();
    QStringList select;
    QStringList group;
    QStringList order;
    // Keys that differ in case alone sort together; the server breaks the
    // tie as it likes (MariaDB otherwise with a limit than without), and the
    // tie decides which report row a value goes to. SQLite keeps the order
    // it reads them in.
    QStringList ties;
    int index = 0;
    for (const crColumn &column : _rc.crColumns) {
        const int i = index++;
        if (column._Hidden != 0)
            continue;
        const QString name = crosstabColumnName(i);
        if (i == value) {
            select << (aggregated ? QStringLiteral("MAX(") + name + QStringLiteral(") AS ") + name : name);
            if (!aggregated)
                order << name;
        } else {
            select << name;
            if (aggregated)
                group << name;
            const bool text = isTextField(column.crField);
            order << orderDirection(text ? QStringLiteral("lower(") + name + QLatin1Char(')') : name, column);
            if (text && dialect() != vxReportSql::Dialect::SQLite)
                ties << orderDirection(name, column);
        }
    }
    order << ties;
    QString text = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table + QLatin1Char(' ');
    if (!group.isEmpty())
        text += QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", ")) + QLatin1Char(' ');
    if (!order.isEmpty())
        text += QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")) + QLatin1Char(' ');
    if (_settings._LimitResults > 0)
        text += QStringLiteral(" LIMIT ") + QString::number(_settings._LimitResults);
    return text;
}

QString vxRankingStandardReport::distinctValuesStatement(const QString &table) const
{
    const int pivot = crosstabPivotColumn();
    if (pivot < 0 || pivot >= int(_rc.crColumns.size()))
        return QString();
    const crColumn &column = _rc.crColumns.at(size_t(pivot));
    const QString name = crosstabColumnName(pivot);
    const QString expression
        = isTextField(column.crField) ? QStringLiteral("lower(") + name + QLatin1Char(')') : name;
    // PostgreSQL sorts DISTINCT rows only by what they select.
    if (dialect() == vxReportSql::Dialect::PostgreSql)
        return QStringLiteral("SELECT ") + name + QStringLiteral(" FROM ") + table
            + QStringLiteral(" GROUP BY ") + name + QStringLiteral(" ORDER BY ")
            + orderDirection(expression, column);
    return QStringLiteral("SELECT DISTINCT(") + name + QStringLiteral(") FROM ") + table
        + QStringLiteral(" ORDER BY ") + orderDirection(expression, column);
}

// --- size estimate ----------------------------------------------------------

QString vxRankingStandardReport::countStatement(const QString &statement) const
{
    if (dialect() == vxReportSql::Dialect::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(statement);
    return QStringLiteral("SELECT COUNT(*) FROM (%1) AS PassTwoCount").arg(statement);
}

QString vxRankingStandardReport::rankingCountStatement() const
{
    const QString c = rankingCondition(QStringLiteral("r"));
    return QStringLiteral("SELECT COUNT(*) FROM ")
        + (c.isEmpty() ? QStringLiteral("rankings r ") : QStringLiteral("rankings r WHERE ") + c);
}

namespace {

// head selects from one ranking table under alias; own is the condition on
// that table, ranking the one on rankings r; either may be empty.
QString perRankingStatement(const QString &head, const QString &alias, const QString &own, const QString &ranking)
{
    const QString join = QStringLiteral("AND %1.ranking_id=r.ranking_id AND ").arg(alias);
    QString text = head;
    if (!own.isEmpty()) {
        text += ranking.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", rankings r ");
        text += QStringLiteral("WHERE ") + own + QLatin1Char(' ');
        if (!ranking.isEmpty())
            text += join + ranking;
    } else if (!ranking.isEmpty()) {
        text += QStringLiteral(", rankings r WHERE ") + join.mid(4) + ranking;
    }
    return text;
}

} // namespace

QString vxRankingStandardReport::keywordsStatement() const
{
    return perRankingStatement(QStringLiteral("SELECT DISTINCT ")
            + vxReportSql::binaryText(QStringLiteral("rk.keyword"), dialect())
            + QStringLiteral(" FROM ranking_keywords rk"),
        QStringLiteral("rk"), keywordCondition(QStringLiteral("rk")), rankingCondition(QStringLiteral("r")));
}

QString vxRankingStandardReport::enginesStatement() const
{
    return perRankingStatement(QStringLiteral("SELECT DISTINCT re.engine_id FROM ranking_engines re"),
        QStringLiteral("re"), engineCondition(QStringLiteral("re")), rankingCondition(QStringLiteral("r")));
}

QString vxRankingStandardReport::resultItemCountStatement() const
{
    const QString d = domainCondition();
    const QString c = rankingCondition(QStringLiteral("r"));
    const QString keywords = keywordsStatement();
    const QString engines = enginesStatement();
    QString text = QStringLiteral("SELECT COUNT(*) FROM result_items ri, rankings r")
        + (keywords.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ranking_keywords rk "))
        + QStringLiteral("WHERE ri.ranking_id=r.ranking_id ");
    if (!d.isEmpty())
        text += QStringLiteral("AND ") + d + QLatin1Char(' ');
    if (!c.isEmpty())
        text += QStringLiteral("AND ") + c;
    text += QStringLiteral("AND ri.engine_id IN (") + engines + QStringLiteral(") ");
    text += QStringLiteral("AND ri.ranking_keyword_id=rk.ranking_keyword_id AND rk.keyword IN (") + keywords
        + QStringLiteral(") ");
    return text;
}

qint64 vxRankingStandardReport::runCount(const QString &statement)
{
    qCDebug(lcReportEstimate).noquote() << statement;
    qint64 count = 0;
    if (vxReportSql::hasStatementSeparator(statement, dialect())) {
        qWarning("SQLError(%s) The statement holds more than one statement and was not run.",
            qUtf8Printable(statement));
    } else {
        vxDatabaseLocker locker;
        if (!locker.database()) {
            assertion("db", __LINE__);
        } else {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            QString error;
            if (!vxReportSql::execOne(query, statement, &error))
                checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), statement);
            else if (query.isActive() && query.next())
                count = query.value(0).toLongLong();
        }
    }
    qCDebug(lcReportEstimate) << count;
    return count;
}

qint64 vxRankingStandardReport::rankingCount()
{
    return runCount(rankingCountStatement());
}

qint64 vxRankingStandardReport::keywordCount()
{
    return runCount(countStatement(keywordsStatement()));
}

qint64 vxRankingStandardReport::engineCount()
{
    return runCount(countStatement(enginesStatement()));
}

qint64 vxRankingStandardReport::resultItemCount()
{
    return runCount(resultItemCountStatement());
}

qint64 vxRankingStandardReport::estimatedRecordCount()
{
    // A definition the run refuses is not counted either.
    if (!definitionError(_rc._Type == crPositionSummary::Crosstab).isEmpty())
        return 0;
    qint64 n = rankingCount();
    if (_rc._Type == crPositionSummary::Crosstab) {
        n = saturatedProduct(n, keywordCount());
        n = saturatedProduct(n, engineCount());
    }
    return saturatedProduct(n, resultItemCount());
}

// --- values -----------------------------------------------------------------

bool vxRankingStandardReport::isTextField(const crField &field)
{
    const QString type = field._Type.toLower();
    return type.contains(QLatin1String("text")) || type.contains(QLatin1String("char"));
}

int vxRankingStandardReport::displayFormat(const crColumn &column)
{
    const crCaseFunction &caseFunction = column.crCaseFunction;
    if (caseFunction.isDefault())
        return column._Format;
    const QString function = column.crAggregate._FunctionName.toUpper();
    if (function == QLatin1String("COUNT") || function == QLatin1String("SUM")
        || function == QLatin1String("AVG"))
        return column._Format;
    // A value written as a literal that is no number; SQL (a marker) and
    // the field itself may be anything.
    static const QRegularExpression number(QStringLiteral("^\\s*-?[0-9]+(\\.[0-9]+)?\\s*$"));
    const auto isText = [](const QString &value, const QString &markerText) {
        return !value.isEmpty() && !containsMarker(markerText, false) && !number.match(value).hasMatch();
    };
    for (const crWhenThen &pair : caseFunction.crWhenThens)
        if (isText(pair._ThenValue, pair._ThenValue.toLower()))
            return 0;
    // As caseExpression() reads them: no ELSE without pairs is a literal.
    const QString &elseValue = caseFunction._ElseValue;
    if (!caseFunction.crWhenThens.empty() && elseValue != column.crField._Name
        && isText(elseValue, elseValue))
        return 0;
    return column._Format;
}

QString vxRankingStandardReport::formatValue(const QString &value, int format) const
{
    // The database writes numbers and dates in one form, whatever the locale.
    switch (format) {
    case 1: {
        bool ok = false;
        if (value.contains(QLatin1Char('.'))) {
            const double number = value.toDouble(&ok);
            return ok ? _locale.toString(number, 'g', 6) : QStringLiteral("0");
        }
        // Small whole numbers read the same in every locale with Latin digits.
        if (value.size() <= 3 && _locale.zeroDigit() == QLatin1Char('0') && !value.isEmpty()
            && std::all_of(
                value.cbegin(), value.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })
            && (value.size() == 1 || value.at(0) != QLatin1Char('0')))
            return value;
        const qlonglong whole = value.trimmed().toLongLong(&ok);
        if (ok)
            return _locale.toString(whole);
        const qulonglong large = value.trimmed().toULongLong(&ok);
        return ok ? _locale.toString(large) : QStringLiteral("0");
    }
    case 2: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? _locale.toString(number, 'g', 6) : QStringLiteral("0");
    }
    case 3: {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        const QString text = date.isValid() ? _locale.toString(date, QLocale::ShortFormat) : QString();
        return text.isEmpty() ? value : text;
    }
    case 4: {
        const QTime time = QTime::fromString(value, Qt::ISODateWithMs);
        const QString text = time.isValid() ? _locale.toString(time, QLocale::ShortFormat) : QString();
        return text.isEmpty() ? value : text;
    }
    case 5: {
        QString iso = value;
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        const QString text = moment.isValid() ? _locale.toString(moment, QLocale::ShortFormat) : QString();
        return text.isEmpty() ? value : text;
    }
    default:
        return value;
    }
}

// --- running statements -----------------------------------------------------

const QVariant &vxRankingStandardReport::Rows::at(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columns || row >= count())
        return invalidVariant();
    return values.at(qsizetype(row) * columns + column);
}

QString vxRankingStandardReport::Rows::text(int row, int column) const
{
    // Ranks, pages and positions fill most numeric cells: their texts are
    // made once and shared, sparing the tree an allocation per cell.
    static const QStringList smallNumbers = [] {
        QStringList texts;
        for (int n = 0; n < 1024; ++n)
            texts << QString::number(n);
        return texts;
    }();
    const QVariant &value = at(row, column);
    if (value.typeId() == QMetaType::LongLong) {
        const qlonglong number = value.toLongLong();
        if (number >= 0 && number < smallNumbers.size())
            return smallNumbers.at(qsizetype(number));
    }
    return value.toString();
}

QString vxRankingStandardReport::logStatement(const QString &statement)
{
    _sqlLog += vxReportSql::escapeRich(statement) + QStringLiteral("\r\n<br>\r\n<br>\r\n");
    return statement;
}

bool vxRankingStandardReport::runStatement(QSqlQuery &query, const QString &statement, QString &error)
{
    if (!error.isEmpty() || query.lastError().type() != QSqlError::NoError)
        return false;
    if (statement.isEmpty())
        return true;
    if (vxReportStatements::stopRequested()) {
        error = tr("The report was stopped.");
        return false;
    }
    logStatement(statement);
    if (vxReportSql::hasStatementSeparator(statement, dialect())) {
        error = tr("The statement holds more than one SQL statement; it was not run.");
        qWarning("SQLError() %s", qUtf8Printable(error));
        return false;
    }
    if (vxReportSql::execOne(query, statement, &error))
        return true;
    checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), QString());
    return false;
}

bool vxRankingStandardReport::readWorkRows(
    QSqlDatabase &db, const QString &statement, Rows &rows, QString &error)
{
    if (!vxSqliteRows::canRead(db)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!runStatement(query, statement, error))
            return false;
        readRows(query, rows);
        return true;
    }
    logStatement(statement);
    if (vxSqliteRows::read(db, statement, &rows.columns, &rows.values, &error))
        return true;
    checkSqlError(QSqlError(QString(), error, QSqlError::StatementError), QString());
    return false;
}

bool vxRankingStandardReport::readRows(QSqlQuery &query, Rows &rows)
{
    rows.columns = query.record().count();
    rows.values.clear();
    if (!query.isActive() || rows.columns == 0)
        return query.isActive();
    while (query.next() && !vxReportStatements::stopRequested()) {
        for (int i = 0; i < rows.columns; ++i)
            rows.values.push_back(query.isNull(i) ? QVariant() : query.value(i));
    }
    return true;
}

QString vxRankingStandardReport::definitionError(bool crosstab) const
{
    const vxReportSql::Dialect sql = dialect();
    const auto badNames = [](const crField &field) {
        return (!field._TableAlias.isEmpty() && !vxReportSql::isPlainName(field._TableAlias))
            || (!vxReportSql::isPlainName(field._Name) && !isDigits(field._Name))
            || (!field._FieldAlias.isEmpty() && !vxReportSql::isPlainName(field._FieldAlias));
    };
    const auto namesError = [this](const QString &heading, const crField &field) {
        return tr("The column \"%1\" names its field \"%2\" (\"%3\", result name \"%4\"); a report takes "
                  "only names of letters, digits and \"_\".")
            .arg(heading, field._Name, field._TableAlias, field._FieldAlias);
    };
    const QStringList names = resultNames();
    for (const crColumn &column : _rc.crColumns) {
        const crField &field = column.crField;
        const QString &function = column.crAggregate._FunctionName;
        if (!function.isEmpty() && !vxReportSql::isAggregateName(function))
            return tr(
                "The column \"%1\" asks for the aggregate \"%2\", which is not one of AVG, COUNT, MAX, MIN "
                "and SUM.")
                .arg(column._Name, function);
        if (badNames(field))
            return namesError(column._Name, field);
        for (const QString &text : caseExpressionTexts(column.crCaseFunction, field)) {
            QString why;
            if (!vxReportSql::expression(text, sql, nullptr, &why, nullptr, names))
                return tr(
                    "The case statement of the column \"%1\" holds \"%2\", which is not an expression a "
                    "report may use (%3).")
                    .arg(column._Name, text, why);
        }
        if (crosstab && column._Hidden == 0 && vxReportSql::columnType(field._Type, sql).isEmpty())
            return tr("The column \"%1\" has the type \"%2\", which is not a column type a report may use.")
                .arg(column._Name, field._Type);
    }
    const crField &rankingField = _filters.crRankings.crByList.crField;
    if (_filters.crRankings.crByList._Use == 2 && badNames(rankingField))
        return namesError(tr("Rankings"), rankingField);
    return QString();
}

QStringList vxRankingStandardReport::resultNames() const
{
    QStringList names;
    for (const crColumn &column : _rc.crColumns)
        if (!column.crField._FieldAlias.isEmpty())
            names << column.crField._FieldAlias;
    return names;
}

bool vxRankingStandardReport::readStatement(
    const QString &statement, const char *place, Rows &rows, QString *error)
{
    rows = Rows();
    return readStatement(statement, place, std::numeric_limits<qsizetype>::max(),
        [&rows](const Rows &all) {
            rows = all;
            return true;
        },
        error);
}

bool vxRankingStandardReport::readStatement(const QString &statement, const char *place, qsizetype batchRows,
    const std::function<bool(const Rows &)> &take, QString *error)
{
    QString problem = definitionError(false);
    if (problem.isEmpty() && vxReportSql::hasStatementSeparator(statement, dialect()))
        problem = tr("The statement holds more than one SQL statement; it was not run.");
    if (!problem.isEmpty()) {
        qWarning("SQLError(%s) %s", place, qUtf8Printable(problem));
        *error = problem;
        return false;
    }
    // take runs on the statement thread, the lock held: it must not need the
    // database (printing while reading preloads what its rules read).
    bool ok = false;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            *error = tr("No project is open.");
            return;
        }
        Rows batch;
        if (vxSqliteRows::canRead(*locker.database())) {
            ok = vxSqliteRows::read(*locker.database(), statement, batchRows,
                [&](int columns, const QVariantList &values) {
                    batch.columns = columns;
                    batch.values = values;
                    const bool more = take(batch) && !vxReportStatements::stopRequested();
                    batch.values.clear();
                    return more;
                },
                error);
            if (!ok)
                checkSqlError(QSqlError(QString(), *error, QSqlError::StatementError), QLatin1String(place));
            return;
        }
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        ok = vxReportSql::execOne(query, statement, error);
        if (!ok) {
            checkSqlError(QSqlError(QString(), *error, QSqlError::StatementError), QLatin1String(place));
            return;
        }
        batch.columns = query.record().count();
        if (!query.isActive() || batch.columns == 0) {
            take(batch);
            return;
        }
        while (!vxReportStatements::stopRequested() && query.next()) {
            for (int i = 0; i < batch.columns; ++i)
                batch.values.push_back(query.isNull(i) ? QVariant() : query.value(i));
            if (batch.count() >= batchRows) {
                if (!take(batch))
                    return;
                batch.values.clear();
            }
        }
        if (!batch.values.isEmpty() || batchRows == std::numeric_limits<qsizetype>::max())
            take(batch);
    });
    if (!finished) {
        *error = tr("The report was stopped.");
        return false;
    }
    return ok;
}

void vxRankingStandardReport::showErrorPage(const QString &errorText, const QString &title)
{
    if (!_report)
        return;
    _report->_no_records
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>%2<br><br><center><i>%3"
                         "</i></center></blockquote><br><br></p>")
              .arg(title.isEmpty() ? tr("Unable to Generate Custom Report!") : title, _sqlLog,
                  vxReportSql::escapeRich(errorText.left(4096)));
    setRunFailed(errorText);
}

void vxRankingStandardReport::showQueryErrorPage(const QString &title, const QString &errorText)
{
    if (!_report)
        return;
    const QString page
        = QStringLiteral("<p><center><b>%1</b></center><br><br><blockquote>[[query]]<br><br><center>"
                         "<i>%2</i></center></blockquote><br><br></p>")
              .arg(title, vxReportSql::escapeRich(errorText.left(4096)));
    _report->_no_records = substitutePlaceholders(page);
    setRunFailed(errorText);
}

void vxRankingStandardReport::showTroubleshootingPage(const QString &text)
{
    if (!_report)
        return;
    _report->_no_records
        = QStringLiteral("<p><center><b>%1</b></center><br><blockquote>%2</blockquote><br><br></p>")
              .arg(tr("SQL Query"), text);
}

void vxRankingStandardReport::setQueryText(const QString &statement)
{
    _query = statement;
    _query.replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

void vxRankingStandardReport::resetNoRecordsPage()
{
    if (_report)
        _report->_no_records = noRecordsText();
}

int vxRankingStandardReport::visibleColumnCount() const
{
    int count = 0;
    for (const crColumn &column : _rc.crColumns)
        if (column._Hidden == 0)
            ++count;
    return count;
}

// --- runs -------------------------------------------------------------------

bool vxRankingStandardReport::doReport()
{
    if (!_report) {
        assertion("_report", __LINE__);
        qWarning("doReport called with a NULL _report pointer!");
        return false;
    }
    _sqlLog = QString();
    _emphasizeFormatter.resetRules();
    switch (_rc._Type) {
    case crPositionSummary::Crosstab:
        return doCrosstabReport();
    case crPositionSummary::Chart:
        return doChartReport();
    default:
        return doColumnarReport();
    }
}

bool vxRankingStandardReport::doColumnarReport()
{
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
    Rows rows;
    QString error;
    if (!readStatement(text, "doColumnarReport", rows, &error)) {
        showQueryErrorPage(tr("Unable to Generate Custom Report!"), error);
        return true;
    }
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(rows.count());
    switch (_rc._Style) {
    case 0:
        buildFlatTree(rows);
        break;
    case 1:
        buildGroupedTree(rows);
        break;
    case 2:
        buildSubgroupedTree(rows);
        break;
    default:
        break;
    }
    disposeLater(std::move(rows));
    return true;
}

void vxRankingStandardReport::appendValues(
    reNode *node, const Rows &rows, int row, int firstColumn, int firstResult) const
{
    int k = firstResult;
    const int count = int(_rc.crColumns.size());
    node->_values.reserve(node->_values.size() + count - firstColumn);
    for (int i = firstColumn; i < count; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0) {
            node->_values.append(reValue(QString()));
            continue;
        }
        node->_values.append(reValue(formatValue(rows.text(row, k), displayFormat(column))));
        ++k;
    }
}

// Puts rows into the tree as the style groups them, a row at a time, the
// state carried from one batch of rows to the next. Flat: a row per detail
// under the report. Grouped: a group per run of equal first keys (a detail
// per key when that is the one column shown). Sub-grouped: the same on two
// levels (a detail per second key when two columns are shown). With a tree
// stream, each node is printed as it is added.
class vxRankingStandardReport::TreeFill
{
public:
    TreeFill(const vxRankingStandardReport &report, int style, reTreeStream *stream)
        : _report(report)
        , _root(report._report)
        , _style(style)
        , _stream(stream)
        , _single(report.visibleColumnCount() == 1)
        , _pair(report.visibleColumnCount() == 2)
        , _format0(report._rc.crColumns.size() > 0 ? displayFormat(report._rc.crColumns.at(0)) : 0)
        , _format1(report._rc.crColumns.size() > 1 ? displayFormat(report._rc.crColumns.at(1)) : 0)
    { }

    void add(const Rows &rows, int r)
    {
        vxReportBuilder::reportProgressStep();
        switch (_style) {
        case 0:
            addDetail(_root, rows, r, 0);
            break;
        case 1:
            addGrouped(rows, r);
            break;
        case 2:
            addSubgrouped(rows, r);
            break;
        default:
            break;
        }
    }

private:
    template <class Node> Node *put(reGroup *parent, Node *node)
    {
        parent->add(node);
        if (_stream)
            _stream->added(node);
        return node;
    }
    void addDetail(reGroup *parent, const Rows &rows, int r, int first)
    {
        auto *detail = new reDetail;
        parent->add(detail);
        _report.appendValues(detail, rows, r, first, first);
        if (_stream)
            _stream->added(detail);
    }
    reValue key(const QString &text, int format) const { return reValue(_report.formatValue(text, format)); }

    void addGrouped(const Rows &rows, int r)
    {
        const bool keyNull = !rows.at(r, 0).isValid();
        const QString key1 = rows.text(r, 0);
        if (_previousNull || keyNull || key1 != _previousKey) {
            if (!_single)
                _group = put(_root, new reGroup(key(key1, _format0)));
            else
                put(_root, new reDetail(key(key1, _format0)));
            _previousNull = keyNull;
            _previousKey = key1;
        }
        if (!_single && _group)
            addDetail(_group, rows, r, 1);
    }

    void addSubgrouped(const Rows &rows, int r)
    {
        const bool key1Null = !rows.at(r, 0).isValid();
        const bool key2Null = !rows.at(r, 1).isValid();
        const QString key1 = rows.text(r, 0);
        const QString key2 = rows.text(r, 1);
        if (_previousNull || key1Null || key1 != _previousKey) {
            _group = put(_root, new reGroup(key(key1, _format0)));
            _previousNull = key1Null;
            _previousKey = key1;
            _previousSubForgotten = true;
        }
        if (_previousSubForgotten || _previousSubNull || key2Null || key2 != _previousSubKey) {
            if (!_pair)
                _subGroup = put(_group, new reGroup(key(key2, _format1)));
            else
                put(_group, new reDetail(key(key2, _format1)));
            _previousSubForgotten = false;
            _previousSubNull = key2Null;
            _previousSubKey = key2;
        }
        if (!_pair && _subGroup)
            addDetail(_subGroup, rows, r, 2);
    }

    const vxRankingStandardReport &_report;
    reReport *const _root;
    const int _style;
    reTreeStream *const _stream;
    const bool _single;
    const bool _pair;
    const int _format0;
    const int _format1;
    bool _previousNull = true;
    QString _previousKey;
    bool _previousSubForgotten = true;
    bool _previousSubNull = true;
    QString _previousSubKey;
    reGroup *_group = nullptr;
    reGroup *_subGroup = nullptr;
};

void vxRankingStandardReport::fillTree(int style, const Rows &rows)
{
    TreeFill fill(*this, style, nullptr);
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
            break;
        fill.add(rows, r);
    }
}

void vxRankingStandardReport::buildFlatTree(const Rows &rows)
{
    fillTree(0, rows);
}

void vxRankingStandardReport::buildGroupedTree(const Rows &rows)
{
    fillTree(1, rows);
}

void vxRankingStandardReport::buildSubgroupedTree(const Rows &rows)
{
    fillTree(2, rows);
}

bool vxRankingStandardReport::printsAsItReads() const
{
    return _rc._Type != crPositionSummary::Crosstab && _rc._Type != crPositionSummary::Chart;
}

bool vxRankingStandardReport::doReportInto(reVisitor &visitor)
{
    if (!_report || !printsAsItReads())
        return false;
    _sqlLog = QString();
    _emphasizeFormatter.resetRules();
    reTreeStream stream(visitor, _report);
    const bool made = printColumnarReport(stream);
    stream.finish();
    return made;
}

// The columnar run with the rows printed as they are read: the statement's
// rows come in batches, and the tree keeps only what the printers still
// need, so a report of millions of rows takes the memory of one batch.
bool vxRankingStandardReport::printColumnarReport(reTreeStream &stream)
{
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(0);
    _emphasizeFormatter.loadCategories();
    TreeFill fill(*this, _rc._Style, &stream);
    QString error;
    const bool read = readStatement(text, "doColumnarReport", kStreamBatchRows,
        [&](const Rows &rows) {
            for (int r = 0; r < rows.count(); ++r) {
                if (vxReportBuilder::canceled)
                    return false;
                fill.add(rows, r);
            }
            return true;
        },
        &error);
    if (!read)
        showQueryErrorPage(tr("Unable to Generate Custom Report!"), error);
    return true;
}

QString vxRankingStandardReport::workTableName()
{
    // Temporary tables are the connection's own; the name is the run's own
    // too, so that no run meets a table of another (or of the project).
    static std::atomic<int> runs { 0 };
    return kTable + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QString::number(++runs);
}

bool vxRankingStandardReport::doCrosstabReport()
{
    _workTable = workTableName();
    const bool result = runCrosstab();
    if (_settings._Troubleshooting == 0) {
        // On the connection that made them: the statement thread's.
        vxReportStatements::run([this](vxDatabaseLocker &locker) {
            if (!locker.database())
                return;
            for (const QString &statement : { keysDropStatement(), dropTableStatement(_workTable) }) {
                if (statement.isEmpty())
                    continue;
                QSqlQuery query(*locker.database());
                QString ignored;
                vxReportSql::execOne(query, statement, &ignored);
            }
        });
    }
    _workTable = kTable;
    return result;
}

bool vxRankingStandardReport::runCrosstab()
{
    const QString drop = dropTableStatement(_workTable);
    const QString create = createTableStatement(_workTable);
    const QString insert = insertSelectStatement(_workTable);
    const QString dropKeys = keysDropStatement();
    const QString keys = rowKeysStatement(_workTable);
    const QString zero = zeroRowsStatement(_workTable);
    const QString distinct = distinctValuesStatement(_workTable);
    const QString select = crosstabSelectStatement(_workTable);
    if (_settings._Troubleshooting != 0) {
        // The keys' statements exist where the zero rows read the keys.
        QStringList statements { drop };
        if (!dropKeys.isEmpty())
            statements << dropKeys;
        statements << create << insert;
        if (!keys.isEmpty())
            statements << keys;
        statements << zero << distinct << select;
        for (const QString &statement : std::as_const(statements))
            logStatement(statement);
        showTroubleshootingPage(_sqlLog);
        return true;
    }
    const int value = valueColumnIndex();
    const int pivot = value - 1;
    if (value < 2 || _rc.crColumns.at(size_t(value))._Hidden != 0
        || _rc.crColumns.at(size_t(pivot))._Hidden != 0) {
        showErrorPage(
            tr("A cross-tab report needs a visible cross-tab column and a visible data column after at "
               "least one row column."));
        return true;
    }
    const QString problem = definitionError(true);
    if (!problem.isEmpty()) {
        showErrorPage(problem);
        return true;
    }
    switch (runPivotCrosstab()) {
    case PivotRun::Built:
        return true;
    case PivotRun::Stopped:
        return false;
    case PivotRun::Declined:
        break;
    }
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        for (const QString &statement : { drop, dropKeys }) {
            if (statement.isEmpty() || vxReportSql::hasStatementSeparator(statement, dialect()))
                continue;
            logStatement(statement);
            QSqlQuery dropQuery(*locker.database());
            QString ignored;
            vxReportSql::execOne(dropQuery, statement, &ignored);
        }
        QSqlQuery query(*locker.database());
        runStatement(query, create, error);
        runStatement(query, insert, error);
        runStatement(query, keys, error);
        QString zeroText = zero;
        if (error.isEmpty() && newPivotsSuffice(*locker.database())) {
            _newPivotsOnly = true;
            zeroText = zeroRowsStatement(_workTable);
            _newPivotsOnly = false;
        }
        runStatement(query, zeroText, error);
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    if (!prepareCrosstabColumns())
        return false;
    return fillCrosstab();
}

bool vxRankingStandardReport::pivotCrosstabAllowed() const
{
    const int value = valueColumnIndex();
    const int pivot = value - 1;
    const int count = int(_rc.crColumns.size());
    if (dialect() != vxReportSql::Dialect::SQLite || !zeroRowsFollowKeys() || _settings._LimitResults > 0
        || _rc._Style < 0 || _rc._Style > 2 || pivot < 1 || value >= count)
        return false;
    if (!extraSelect().isEmpty() || !extraFrom().isEmpty() || !extraCondition().isEmpty()
        || !extraGroupBy().isEmpty() || !extraHaving().isEmpty() || !extraOrderBy().isEmpty()
        || !havingClause(false).isEmpty())
        return false;
    for (int which = 0; which < 3; ++which)
        if (isCategorySort(which))
            return false;
    // MIN and MAX leave a cell without data NULL and count no row twice.
    const crColumn &valueColumn = _rc.crColumns.at(size_t(value));
    const QString function = valueColumn.crAggregate._FunctionName.toUpper();
    if ((function != QLatin1String("MIN") && function != QLatin1String("MAX"))
        || !vxReportSql::isNumberType(valueColumn.crField._Type))
        return false;
    const crColumn &pivotColumn = _rc.crColumns.at(size_t(pivot));
    if (!pivotColumn.crAggregate._FunctionName.isEmpty()
        || pivotColumn.crField._Table.compare(QLatin1String("rankings"), Qt::CaseInsensitive) != 0
        || pivotColumn.crField._TableAlias != QLatin1String("r"))
        return false;
    int rowColumns = 0;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0)
            continue;
        if (selectsAggregate(column))
            return false;
        ++rowColumns;
    }
    for (int i = value + 1; i < count; ++i)
        if (_rc.crColumns.at(size_t(i))._Hidden == 0)
            return false;
    return rowColumns > 0;
}

QString vxRankingStandardReport::pivotValuesStatement() const
{
    const crColumn &column = _rc.crColumns.at(size_t(crosstabPivotColumn()));
    QStringList conditions { rankingCondition(QStringLiteral("r")) };
    // Data and zero rows alike come from the rankings that hold result
    // items of the report's domains and result sets.
    if (usesTable(QStringLiteral("result_items")) && !usesTable(QStringLiteral("page_items")))
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM result_items ri WHERE ")
                + joinedWithAnd({ QStringLiteral("ri.ranking_id = r.ranking_id "), domainCondition(),
                    resultSetCondition() })
                + QStringLiteral(") ");
    const QString condition = joinedWithAnd(conditions);
    return QStringLiteral("SELECT DISTINCT pv FROM (SELECT ") + valueExpression(column, true)
        + QStringLiteral(" AS pv FROM rankings r")
        + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition)
        + QStringLiteral(") AS v ORDER BY ")
        + orderDirection(
            isTextField(column.crField) ? QStringLiteral("lower(pv)") : QStringLiteral("pv"), column);
}

QString vxRankingStandardReport::pivotStatement(const Rows &pivotValues) const
{
    const int pivot = crosstabPivotColumn();
    const crColumn &valueColumn = _rc.crColumns.at(size_t(crosstabValueColumn()));
    const QString pivotExpression = valueExpression(_rc.crColumns.at(size_t(pivot)), true);
    const QString valueText = valueExpression(valueColumn, true);
    QStringList select;
    QStringList group;
    QStringList order;
    for (int i = 0; i < pivot; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0)
            continue;
        const QString expression = valueExpression(column, true);
        select << expression;
        group << expression;
        order << orderDirection(isTextField(column.crField)
                ? QStringLiteral("lower(") + expression + QLatin1Char(')')
                : expression,
            column);
    }
    // The values were read from the project; they go in as literals.
    for (int r = 0; r < pivotValues.count(); ++r)
        select << aggregateExpression(valueColumn,
            QStringLiteral("CASE WHEN (") + pivotExpression + QStringLiteral(") = ")
                + vxReportSql::literal(pivotValues.text(r, 0), dialect()) + QStringLiteral(" THEN ")
                + valueText + QStringLiteral(" END"));
    select << QStringLiteral("COUNT(*) - COUNT(") + valueText + QLatin1Char(')');
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QLatin1Char(' ')
        + fromClause(false) + whereClause(false) + QStringLiteral("GROUP BY ")
        + group.join(QStringLiteral(", ")) + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

vxRankingStandardReport::PivotRun vxRankingStandardReport::runPivotCrosstab()
{
    // More pivot values would each be tested on every row.
    constexpr int kMostPivotValues = 64;
    if (!pivotCrosstabAllowed())
        return PivotRun::Declined;
    const int pivot = crosstabPivotColumn();
    const int pivotFormat = displayFormat(_rc.crColumns.at(size_t(pivot)));
    Rows rows;
    QStringList keys;
    bool usable = false;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database() || !vxSqliteRows::canRead(*locker.database()))
            return;
        QSqlDatabase &db = *locker.database();
        Rows values;
        QString error;
        if (!vxSqliteRows::read(
                db, logStatement(pivotValuesStatement()), &values.columns, &values.values, &error)
            || values.columns != 1 || values.count() == 0 || values.count() > kMostPivotValues)
            return;
        // Texts alone: the work table's column would turn a number-like
        // text into a number, which sorts and compares otherwise.
        QSet<QString> distinct;
        for (int r = 0; r < values.count(); ++r) {
            const QVariant &v = values.at(r, 0);
            bool number = false;
            v.toString().trimmed().toDouble(&number);
            if (v.typeId() != QMetaType::QString || number)
                return;
            const QString key = formatValue(v.toString(), pivotFormat);
            if (distinct.contains(key))
                return;
            distinct.insert(key);
            keys << key;
        }
        if (!vxSqliteRows::read(
                db, logStatement(pivotStatement(values)), &rows.columns, &rows.values, &error))
            return;
        usable = true;
    });
    if (!finished)
        return PivotRun::Stopped;
    if (!usable || rows.count() == 0)
        return PivotRun::Declined;
    // Where the work table's zero rows would show: a pivot value of no data
    // (a column they might bring), a NULL or negative value (their 0 would
    // win); and row keys that differ in case alone (sorted together, their
    // rows would interleave) or read the same.
    const int cells = int(keys.size());
    const int keyColumns = rows.columns - cells - 1;
    std::vector<bool> seen(size_t(cells), false);
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.at(r, rows.columns - 1).toLongLong() != 0)
            return PivotRun::Declined;
        for (int c = 0; c < cells; ++c) {
            const QVariant &cell = rows.at(r, keyColumns + c);
            if (!cell.isValid())
                continue;
            seen[size_t(c)] = true;
            bool number = false;
            if (cell.toDouble(&number) < 0 && number)
                return PivotRun::Declined;
        }
        if (r == 0)
            continue;
        // (A NULL and an empty text read the same too.)
        bool alike = true;
        for (int k = 0; k < keyColumns && alike; ++k)
            alike = rows.text(r - 1, k).compare(rows.text(r, k), Qt::CaseInsensitive) == 0;
        if (alike)
            return PivotRun::Declined;
    }
    if (std::find(seen.cbegin(), seen.cend(), false) != seen.cend())
        return PivotRun::Declined;
    setCrosstabHeadings(keys);
    vxReportBuilder::progressPass2(rows.count());
    if (!buildPivotedCrosstab(rows))
        resetNoRecordsPage();
    disposeLater(std::move(rows));
    return PivotRun::Built;
}

bool vxRankingStandardReport::buildPivotedCrosstab(const Rows &rows)
{
    // As buildCrosstab() makes the tree, with one row of the statement per
    // report row.
    const int valueFormat = displayFormat(_rc.crColumns.at(size_t(crosstabValueColumn())));
    const int cells = int(_crosstabKeys.size());
    const int firstCell = rows.columns - cells - 1;
    const QString zero = QStringLiteral("0");
    CrosstabPlace place = crosstabPlace();
    bool read = false;
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        read = true;
        reDetail *detail = addCrosstabRow(place, rows, r);
        for (int c = 0; c < cells; ++c) {
            const QVariant &cell = rows.at(r, firstCell + c);
            detail->_values.append(
                reValue(cell.isValid() ? formatValue(rows.text(r, firstCell + c), valueFormat) : zero));
        }
    }
    return read;
}

vxRankingStandardReport::CrosstabPlace vxRankingStandardReport::crosstabPlace() const
{
    CrosstabPlace place;
    place.style = _rc._Style;
    place.pivot = crosstabPivotColumn();
    place.format0 = displayFormat(_rc.crColumns.at(0));
    place.format1 = _rc.crColumns.size() > 1 ? displayFormat(_rc.crColumns.at(1)) : 0;
    place.firstRowColumn = place.style == 1 ? 1 : place.style == 2 ? 2 : 0;
    for (int i = 0; i < place.firstRowColumn && i < place.pivot; ++i)
        if (_rc.crColumns.at(size_t(i))._Hidden == 0)
            ++place.firstResult;
    return place;
}

reDetail *vxRankingStandardReport::addCrosstabRow(CrosstabPlace &place, const Rows &rows, int r)
{
    // A row with an empty group value gets a group of its own.
    if (place.style >= 1) {
        const QString key = rows.text(r, 0);
        if (!place.group || place.groupKey.isEmpty() || key != place.groupKey) {
            place.group = new reGroup(reValue(formatValue(key, place.format0)));
            _report->add(place.group);
            place.groupKey = key;
            place.subKey.clear();
            place.subGroup = nullptr;
        }
    }
    if (place.style == 2) {
        const QString key = rows.text(r, 1);
        if (!place.subGroup || place.subKey.isEmpty() || key != place.subKey) {
            place.subGroup = new reGroup(reValue(formatValue(key, place.format1)));
            place.group->add(place.subGroup);
            place.subKey = key;
        }
    }
    auto *detail = new reDetail;
    reGroup *parent = place.style == 2 ? place.subGroup : place.style == 1 ? place.group : _report;
    parent->add(detail);
    int k = place.firstResult;
    for (int i = place.firstRowColumn; i < place.pivot; ++i) {
        const crColumn &column = _rc.crColumns.at(size_t(i));
        if (column._Hidden != 0) {
            detail->_values.append(reValue(QString()));
            continue;
        }
        detail->_values.append(reValue(formatValue(rows.text(r, k++), displayFormat(column))));
    }
    return detail;
}

bool vxRankingStandardReport::prepareCrosstabColumns()
{
    const int pivot = crosstabPivotColumn();
    const crColumn &pivotColumn = _rc.crColumns.at(size_t(pivot));
    QStringList keys;
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        Rows values;
        if (!readWorkRows(*locker.database(), distinctValuesStatement(_workTable), values, error))
            return;
        for (int r = 0; r < values.count() && !vxReportStatements::stopRequested(); ++r)
            keys << formatValue(values.text(r, 0), displayFormat(pivotColumn));
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    setCrosstabHeadings(keys);
    return _crosstabColumnCount > 0;
}

void vxRankingStandardReport::setCrosstabHeadings(const QStringList &keys)
{
    const int pivot = crosstabPivotColumn();
    const int value = crosstabValueColumn();
    const crColumn &pivotColumn = _rc.crColumns.at(size_t(pivot));
    _headings.clear();
    for (int i = 0; i < pivot; ++i)
        _headings.append(makeHeading(_rc.crColumns.at(size_t(i)), QString()));
    _dataMap.clear();
    for (const QString &key : keys)
        _dataMap.insert(key, QString());
    _crosstabColumnCount = int(keys.size());
    _crosstabKeys = keys;
    const bool fromDefinition = !pivotColumn.crCaseFunction.isDefault();
    for (const QString &key : keys) {
        _emphasizeFormatter.setCurrentColumn(pivot);
        const QString title = _emphasizeFormatter.emphasize(
            key, pivotColumn.crEmphasize2, QString(), QString(), fromDefinition);
        _headings.append(makeHeading(_rc.crColumns.at(size_t(value)), title));
    }
}

bool vxRankingStandardReport::fillCrosstab()
{
    Rows rows;
    QString error;
    const bool finished = vxReportStatements::run([&](vxDatabaseLocker &locker) {
        if (!locker.database()) {
            error = tr("No project is open.");
            return;
        }
        readWorkRows(*locker.database(), crosstabSelectStatement(_workTable), rows, error);
    });
    if (!finished)
        return false;
    if (!error.isEmpty()) {
        showErrorPage(error);
        return true;
    }
    vxReportBuilder::progressPass2(rows.count());
    bool built = false;
    if (_rc._Style >= 0 && _rc._Style <= 2)
        built = buildCrosstab(rows);
    if (!built)
        resetNoRecordsPage();
    disposeLater(std::move(rows));
    return true;
}

QString vxRankingStandardReport::crosstabRowKey(const Rows &rows, int row) const
{
    const int pivot = crosstabPivotColumn();
    QString key;
    int k = 0;
    for (int i = 0; i < pivot && i < int(_rc.crColumns.size()); ++i) {
        if (_rc.crColumns.at(size_t(i))._Hidden != 0)
            continue;
        if (!key.isEmpty())
            key += kKeySeparator;
        key += rows.text(row, k++);
    }
    return key;
}

void vxRankingStandardReport::resetCrosstabCells()
{
    for (auto it = _dataMap.begin(); it != _dataMap.end(); ++it)
        it.value() = QStringLiteral("0");
}

void vxRankingStandardReport::emitCrosstabCells(reNode *detail)
{
    if (_crosstabColumnCount != _dataMap.size())
        assertion("_crosstabColumnCount == _dataMap.size()", __LINE__);
    for (const QString &key : std::as_const(_crosstabKeys))
        detail->_values.append(reValue(_dataMap.value(key)));
}

bool vxRankingStandardReport::buildCrosstab(const Rows &rows)
{
    const int pivot = crosstabPivotColumn();
    const int value = crosstabValueColumn();
    const int hidden = crosstabHiddenCount();
    const int pivotResult = pivot - hidden;
    const int valueResult = value - hidden;
    const int pivotFormat = displayFormat(_rc.crColumns.at(size_t(pivot)));
    const int valueFormat = displayFormat(_rc.crColumns.at(size_t(value)));

    resetCrosstabCells();
    QHash<QString, QString> pivotTexts;
    CrosstabPlace place = crosstabPlace();
    bool read = false;
    reNode *detail = nullptr;
    QString previousRowKey;
    for (int r = 0; r < rows.count(); ++r) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        read = true;
        const QString rowKey = crosstabRowKey(rows, r);
        // The pivot takes few values: each is formatted once (dates are slow to).
        const QString pivotText = rows.text(r, pivotResult);
        auto formatted = pivotTexts.constFind(pivotText);
        if (formatted == pivotTexts.constEnd())
            formatted = pivotTexts.insert(pivotText, formatValue(pivotText, pivotFormat));
        const QString &pivotValue = *formatted;
        const QString cellValue = formatValue(rows.text(r, valueResult), valueFormat);
        // Groups change only where a report row starts.
        if (!detail || rowKey != previousRowKey) {
            if (detail) {
                emitCrosstabCells(detail);
                resetCrosstabCells();
            }
            previousRowKey = rowKey;
            detail = addCrosstabRow(place, rows, r);
        }
        QString &cell = _dataMap[pivotValue];
        if (!cell.isEmpty()) {
            if (cell == QLatin1String("0"))
                cell.clear();
            else
                cell += QLatin1Char(',');
        }
        cell += cellValue;
    }
    if (read && detail)
        emitCrosstabCells(detail);
    return read;
}

bool vxRankingStandardReport::doChartReport()
{
    const QString text = statement();
    setQueryText(vxReportSql::escapeRich(text));
    if (_settings._Troubleshooting != 0) {
        showTroubleshootingPage(vxReportSql::escapeRich(text));
        return true;
    }
    Rows rows;
    QString error;
    if (!readStatement(text, "doChartReport", rows, &error)) {
        showQueryErrorPage(tr("Unable to Generate Custom Chart!"), error);
        return true;
    }
    _chartRecordCount = rows.count();
    resetNoRecordsPage();
    vxReportBuilder::progressPass2(rows.count());
    if (_rc._ChartStyle == 0)
        fillFlatSeriesChart(rows);
    else if (_rc._ChartStyle == 1)
        fillGroupedSeriesChart(rows);
    disposeLater(std::move(rows));
    return true;
}

void vxRankingStandardReport::fillFlatSeriesChart(const Rows &rows)
{
    const int n = firstHiddenColumnIndex();
    const bool pie = _rc._ChartType == 3;
    const int r = _chartRecordCount;
    _chartData.clearAllCells();
    if (pie && r == 1)
        _chartData.expand(1, std::max(n - 1, 0));
    else if (pie)
        _chartData.expand(1, r);
    else
        _chartData.expand(std::max(n - 1, 0), r);
    _chartParams.clearLegendTexts();
    if (!(pie && r != 1))
        for (int i = 1; i < n; ++i)
            _chartParams.setLegendText(i - 1, _rc.crColumns.at(size_t(i))._Name);
    QStringList labels;
    int labelIndex = -1;
    bool hasPrevious = false;
    QString previous;
    for (int row = 0; row < rows.count(); ++row) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        for (int i = 0; i < n; ++i) {
            const crColumn &column = _rc.crColumns.at(size_t(i));
            if (i == 0) {
                const QString label = formatValue(rows.text(row, 0), displayFormat(column));
                if (!hasPrevious || label != previous) {
                    hasPrevious = true;
                    previous = label;
                    labels << label;
                    ++labelIndex;
                    if (pie && r > 1)
                        _chartParams.setLegendText(labelIndex, label);
                }
                continue;
            }
            const double v = chartValue(rows.text(row, i), column._Format);
            if (pie && r == 1)
                _chartData.setCell(0, i - 1, v);
            else if (pie)
                _chartData.setCell(0, labelIndex, v);
            else
                _chartData.setCell(i - 1, labelIndex, v);
        }
    }
    QString header;
    if (pie && r == 1)
        header = labels.isEmpty() ? QString() : vxReportSql::escapeRich(labels.first());
    else if (!_rc.crColumns.empty())
        header = _rc.crColumns.front()._Name;
    _chartParams.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(header));
    _chartParams.setLegendTitleText(QString());
    _chartParams.setLegendPosition(pie ? vxChartParams::LegendRight : vxChartParams::LegendTop);
    _chartParams.setLegendOrientation(pie ? Qt::Vertical : Qt::Horizontal);
    _chartParams.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}

void vxRankingStandardReport::fillGroupedSeriesChart(const Rows &rows)
{
    if (_rc.crColumns.size() < 3)
        return;
    const int format0 = displayFormat(_rc.crColumns.at(0));
    const int format1 = displayFormat(_rc.crColumns.at(1));
    const int format2 = _rc.crColumns.at(2)._Format;
    _chartData.clearAllCells();
    std::set<QString> xs;
    std::set<QString> ys;
    // Keyed by the pair: texts holding "~" cannot meet.
    std::map<std::pair<QString, QString>, QString> values;
    for (int row = 0; row < rows.count(); ++row) {
        if (vxReportBuilder::canceled)
            break;
        vxReportBuilder::reportProgressStep();
        const QString x = formatValue(rows.text(row, 0), format0);
        const QString y = formatValue(rows.text(row, 1), format1);
        xs.insert(x);
        ys.insert(y);
        values[{ x, y }] = rows.text(row, 2);
    }
    _chartData.expand(int(ys.size()), int(xs.size()));
    _chartParams.clearLegendTexts();
    QStringList labels;
    int xi = 0;
    for (const QString &x : xs) {
        labels << x;
        int yi = 0;
        for (const QString &y : ys) {
            if (xi == 0)
                _chartParams.setLegendText(yi, y);
            const auto found = values.find({ x, y });
            _chartData.setCell(yi, xi, found == values.end() ? 0 : chartValue(found->second, format2));
            ++yi;
        }
        ++xi;
    }
    _chartParams.setLegendTitleText(_rc.crColumns.at(1)._Name);
    _chartParams.setLegendPosition(vxChartParams::LegendRight);
    _chartParams.setLegendOrientation(Qt::Vertical);
    _chartParams.setHeaderFooterText(
        vxChartParams::Header0, QStringLiteral("<qt><nobr>%1</nobr></qt>").arg(_rc.crColumns.front()._Name));
    _chartParams.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
}
