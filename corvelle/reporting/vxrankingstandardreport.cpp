/*
 * Holds what the standard form of a ranking report adds to its filters: the column definition in
 * _rc, and what is derived from it, namely chart settings, column headings, SQL statements and the
 * formatted text of a cell. initialize() sets the defaults and then lets defineColumns() fill in
 * columns; prepare() later carries _rc over to the chart and the headings. No statement is kept:
 * each statement method makes a vxReportStatementBuilder or vxCrosstabStatements from this report
 * for the one call, so a change to _rc or the filters shows in the next call. definitionError()
 * checks the same definition and gives the first problem as a message for the user.
 */
#include "vxrankingstandardreport.h"

#include <algorithm>
#include <charconv>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include "vxcasevaluetypes.h"
#include "vxcrosstabstatements.h"
#include "vxnumbercondition.h"
#include "vxreportstatementbuilder.h"
#include "vxsqlname.h"

namespace {

// Accepts ASCII digits only, where QChar::isDigit() would also take digits of other scripts. An
// empty text is not a number here. definitionError() uses it to let a field name be a bare number
// such as 1, which is no plain name.
bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
}

// QString::toDouble() of a plain decimal as the database writes averages
// ("3.5", "-0.25"), without the general parser, which costs several times
// the rest of a cell; both round correctly. Any other text goes through it.
double toNumber(const QString &value, bool *ok)
{
    // The buffer is never terminated, as from_chars() takes the end as a pointer. A text of 32
    // characters or more does not fit the test below and goes to the general parser.
    char text[32];
    const qsizetype size = value.size();
    if (size < qsizetype(sizeof text)) {
        qsizetype at = 0;
        qsizetype dot = -1;
        // The loop stops at the first character that cannot belong to a plain decimal: a second
        // dot, a minus that is not in front, a letter. So at == size afterwards means that the
        // whole text was copied.
        for (; at < size; ++at) {
            const char16_t c = value.at(at).unicode();
            if (c == '.' && dot < 0)
                dot = at;
            else if ((c < '0' || c > '9') && !(c == '-' && at == 0))
                break;
            // Only digits, a dot or a minus get this far, so narrowing to char loses nothing.
            text[at] = char(c);
        }
        const qsizetype whole = at > 0 && text[0] == '-' ? 1 : 0;
        // Digits on both sides of the one dot, no leading zero before others.
        if (at == size && dot > whole && dot < size - 1 && (text[whole] != '0' || dot == whole + 1)) {
            double number = 0;
            const auto [end, error] = std::from_chars(text, text + size, number);
            // Both tests are needed: from_chars() also reports success when it has read just the
            // front of a text.
            if (error == std::errc() && end == text + size) {
                *ok = true;
                return number;
            }
        }
    }
    return value.toDouble(ok);
}

// Whether column prints its field's values as stored, so that the field's
// type is the type of every text it prints: no case value, no COUNT, SUM or
// AVG (MIN and MAX give stored values), and shown as stored, or as a number
// in a locale that writes whole numbers as the database does (no group
// separators, Latin digits).
bool printsStoredValues(const crColumn &column, const QLocale &locale)
{
    if (!column.crCaseFunction.isDefault())
        return false;
    // The function name is compared without regard to case, so "min" counts as MIN.
    const QString function = column.crAggregate._FunctionName.toUpper();
    if (!function.isEmpty() && function != QLatin1String("MIN") && function != QLatin1String("MAX"))
        return false;
    switch (column._Format) {
    case 0:
        return true;
    case 1:
        // One sample shows the sign, the digits and the grouping at once: a locale that writes
        // "-1,234,567,890" fails, and the column is then exported as text.
        return locale.toString(Q_INT64_C(-1234567890)) == QLatin1String("-1234567890");
    default:
        return false;
    }
}

} // namespace

// --- the class -------------------------------------------------------------

vxRankingStandardReport::vxRankingStandardReport(int customReportId, QObject *parent, const QString &name)
    : vxRankingReport(customReportId, parent, name)
    , _emphasizeFormatter(&_rc, this)
{
    // The printer keeps a pointer to a member of this object; the destructor takes it back.
    _richTextPrinter.set_formatter(&_emphasizeFormatter);
}

vxRankingStandardReport::~vxRankingStandardReport()
{
    // Members are destroyed after this body, so the printer must let go of the formatter first;
    // otherwise it could hold a pointer to a destroyed object, depending on the order of the
    // members.
    _richTextPrinter.set_formatter(nullptr);
}

void vxRankingStandardReport::initialize()
{
    // The base comes first, as it puts the default filters in place. defineColumns() is last, so
    // that it finds the defaults set and can change them.
    vxRankingReport::initialize();
    setDefaults();
    defineColumns();
}

void vxRankingStandardReport::prepare()
{
    // The settings are applied before the headings are set up. Changes made to _rc after this
    // reach the chart only through another applySettings().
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
    // The columns' counterpart of _defaultFilters, which the base has just stored.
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
    // An empty text means "nothing stored": the present columns stay and the call succeeds.
    if (xml.isEmpty())
        return true;
    // Cleared first so that nothing of the previous definition mixes with the new one. When
    // reading then fails, the previous columns are gone and the caller gets false.
    _rc.clear();
    if (!_rc.fromString(xml))
        return false;
    // A definition with _EmphasizeImported at 0 still has its emphasis rules in crEmphasize only.
    if (_rc.crColumns._EmphasizeImported == 0)
        convertOlderEmphasis();
    return true;
}

// Copies each column's crEmphasize settings and rules into crEmphasize2, leaving the older ones as
// they are. The rules are appended without clearing the target, so a second run would double them.
void vxRankingStandardReport::convertOlderEmphasis()
{
    // The mark is part of _rc and keeps the conversion from running again on the same definition.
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
        // The new rules form a plain sequence: the key is dropped, and the order is the one in
        // which the older container is walked.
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
    // Set after the base's defaults, which could otherwise replace it.
    _chartParams.setLegendSource(vxChartParams::LegendManual);
}

void vxRankingStandardReport::applySettings()
{
    vxRankingReport::applySettings();
    _chartParams.setDataSubduedColors(false);
    // _rc counts chart types from 0, the chart parameters from 1. The switch below uses the number
    // as _rc has it, so a bar chart is case 0 there but type 1 here. A type without a case leaves
    // all the subtypes untouched.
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
    // Emptied first, so that a repeated call does not add the headings twice. Hidden columns get a
    // heading too, marked as hidden, which keeps heading i the heading of column i.
    _headings.clear();
    _richTextPrinter._group_style = _rc._Style;
    for (const crColumn &column : _rc.crColumns)
        _headings.append(makeHeading(column, QString()));
}

rePrinterHeading vxRankingStandardReport::makeHeading(const crColumn &column, const QString &title) const
{
    // An empty title stands for the column's own name, which is how setupColumnHeadings() calls
    // this.
    rePrinterHeading heading(title.isEmpty() ? column._Name : title, column._Width, column._Hidden != 0,
        column._HeaderAlign, column._Align);
    heading._valign = column._VerticalAlign;
    // The SQL export's table takes the field's type only where every value
    // the column prints is one of it ("United States" is no VARCHAR(5),
    // "1,001" and an average no SMALLINT); any other column is text.
    if (printsStoredValues(column, _locale))
        heading._type = column.crField._Type;
    return heading;
}

vxReportSql::Dialect vxRankingStandardReport::dialect() const
{
    return vxReportSql::projectDialect();
}

// --- statements -------------------------------------------------------------

QString vxRankingStandardReport::statement() const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).statement();
}

// zeroRows chooses the statement shape the clause is written for. Clauses that are to be joined
// into one statement, here and in the methods below, need the same value.
QString vxRankingStandardReport::selectClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).selectClause();
}

QString vxRankingStandardReport::fromClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).fromClause();
}

QString vxRankingStandardReport::whereClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).whereClause();
}

QString vxRankingStandardReport::havingClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).havingClause();
}

QString vxRankingStandardReport::groupByClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).groupByClause();
}

QString vxRankingStandardReport::orderByClause(bool zeroRows) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::clauses(zeroRows)).orderByClause();
}

// Takes the place of the base's answer, which looks at the filters alone.
bool vxRankingStandardReport::usesTable(const QString &table) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).usesTable(table);
}

bool vxRankingStandardReport::hiddenColumnUsesTable(const QString &table) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).hiddenColumnUsesTable(table);
}

QString vxRankingStandardReport::caseExpression(
    const crCaseFunction &caseFunction, const crField &field) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).caseExpression(caseFunction, field);
}

QString vxRankingStandardReport::crosstabRestriction() const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).crosstabRestriction();
}

// Gives "se.engine_type IN (0,3,5,99)". Unlike the base's conditions it has no blank at the end,
// so the caller must add one before further text, and the statement must know the alias se.
QString vxRankingStandardReport::engineTypeCondition() const
{
    return QStringLiteral("se.engine_type IN (%1,%2,%3,%4)").arg(0).arg(3).arg(5).arg(99);
}

// Only 2 means descending; any other value, 0 included, gives ascending. Whether the column is
// sorted at all is for the caller to decide.
QString vxRankingStandardReport::orderDirection(const QString &expression, const crColumn &column) const
{
    return expression + (column._Sort == 2 ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

// The statements from here to distinctValuesStatement() belong to one cross-tab. Those that take a
// table name must get the same one throughout a run, since they fill and read the same table.
QString vxRankingStandardReport::dropTableStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).dropTable(table);
}

QString vxRankingStandardReport::createTableStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).createTable(table);
}

QString vxRankingStandardReport::insertSelectStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).insertRows(table);
}

QString vxRankingStandardReport::rowKeysStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).rowKeys(table);
}

QString vxRankingStandardReport::keysDropStatement() const
{
    return vxCrosstabStatements(*this).dropKeys();
}

QString vxRankingStandardReport::zeroRowsStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).zeroRows(table, false);
}

QString vxRankingStandardReport::crosstabSelectStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).select(table);
}

QString vxRankingStandardReport::distinctValuesStatement(const QString &table) const
{
    return vxCrosstabStatements(*this).distinctValues(table);
}

// --- cross-tab columns --------------------------------------------------------

int vxRankingStandardReport::valueColumnIndex() const
{
    // The value column is the last one before the first column with _Standard set, or the very
    // last column when none has it. With five columns of which 3 and 4 are standard, the loop
    // stops at 3 and gives 2; with four columns and no standard one the result is 3.
    const int count = int(_rc.crColumns.size());
    for (int i = 0; i < count; ++i)
        if (_rc.crColumns.at(size_t(i))._Standard != 0)
            return i - 1;
    return count - 1;
}

int vxRankingStandardReport::crosstabValueColumn() const
{
    // A cross-tab needs at least a row column, the pivot and the value.
    if (_rc.crColumns.size() < 3)
        VX_REPORT_ASSERTION("_rc.columns().size()>=3");
    return valueColumnIndex();
}

int vxRankingStandardReport::crosstabPivotColumn() const
{
    if (_rc.crColumns.size() < 3)
        VX_REPORT_ASSERTION("_rc.columns().size()>=3");
    // The pivot stands directly before the value column: with the value at 2 it is column 1. At
    // least two columns must therefore precede the first standard one.
    return valueColumnIndex() - 1;
}

int vxRankingStandardReport::crosstabHiddenCount() const
{
    if (_rc.crColumns.size() < 3)
        VX_REPORT_ASSERTION("_rc.columns().size()>=3");
    // Only columns up to and including the value column count. If columns 0 and 4 are hidden and
    // the value is column 2, the result is 1.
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
    // Without a hidden column the result is the number of columns, so it can serve as the end of a
    // loop over the visible columns in front.
    return count;
}

QString vxRankingStandardReport::crosstabColumnName(int column) const
{
    return vxReportStatementBuilder(*this, vxStatementShape::plain()).workColumnName(column);
}

// --- values -----------------------------------------------------------------

bool vxRankingStandardReport::isTextField(const crField &field)
{
    return vxReportStatementBuilder::isTextField(field);
}

// The format to use for a column's values once its case statement is taken into account.
// formatValue() turns a text that is no number into "0" under formats 1 and 2, so a THEN value
// like "Top ten" would be lost; format 0 prints it as it is.
int vxRankingStandardReport::displayFormat(const crColumn &column)
{
    const crCaseFunction &caseFunction = column.crCaseFunction;
    if (caseFunction.isDefault())
        return column._Format;
    const QString function = column.crAggregate._FunctionName.toUpper();
    // These results are numbers whatever texts the case yields or counts, so the column's own
    // format holds.
    if (function == QLatin1String("COUNT") || function == QLatin1String("SUM")
        || function == QLatin1String("AVG"))
        return column._Format;
    // A value written as a literal that is no number; SQL (a marker) and
    // the field itself may be anything.
    static const QRegularExpression number(QStringLiteral("^\\s*-?[0-9]+(\\.[0-9]+)?\\s*$"));
    const auto isText = [](const QString &value, const QString &markerText) {
        // An empty value does not count as text. The two parameters differ because a THEN value is
        // searched for markers in lower case, an ELSE value as written.
        return !value.isEmpty() && !vxReportStatementBuilder::containsMarker(markerText, false)
            && !number.match(value).hasMatch();
    };
    // A single literal text among the results is enough, as one format serves all cells of the
    // column.
    for (const crWhenThen &pair : caseFunction.crWhenThens)
        if (isText(pair._ThenValue, pair._ThenValue.toLower()))
            return 0;
    // As caseExpression() reads them: no ELSE without pairs is a literal.
    const QString &elseValue = caseFunction._ElseValue;
    // An ELSE value equal to the field's name stands for the field itself, not for a literal.
    if (!caseFunction.crWhenThens.empty() && elseValue != column.crField._Name
        && isText(elseValue, elseValue))
        return 0;
    return column._Format;
}

// Formats 1 and 2 always print a number, "0" for text that cannot be read as one, an empty value
// included. Formats 3 to 5 print date, time and date with time in the locale's short form, and
// give back unchanged what they cannot read. Any other format prints the value as stored.
QString vxRankingStandardReport::formatValue(const QString &value, int format) const
{
    // The database writes numbers and dates in one form, whatever the locale.
    switch (format) {
    case 1: {
        bool ok = false;
        if (value.contains(QLatin1Char('.'))) {
            const double number = toNumber(value, &ok);
            // Six significant digits: 3.14159265 becomes 3.14159 where the decimal sign is a
            // point.
            return ok ? _locale.toString(number, 'g', 6) : QStringLiteral("0");
        }
        // Small whole numbers read the same in every locale with Latin digits.
        if (value.size() <= 3 && _latinDigits && !value.isEmpty()
            && std::all_of(
                value.cbegin(), value.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })
            && (value.size() == 1 || value.at(0) != QLatin1Char('0')))
            return value;
        // Numbers with a sign, blanks around them, more than three digits or leading zeros arrive
        // here; "007" is read as 7 and loses its zeros.
        const qlonglong whole = value.trimmed().toLongLong(&ok);
        if (ok)
            return _locale.toString(whole);
        // Whole numbers above 9223372036854775807 fit only the unsigned type, which reaches
        // 18446744073709551615.
        const qulonglong large = value.trimmed().toULongLong(&ok);
        if (ok)
            return _locale.toString(large);
        // A real needs no point in its shortest text ("1e+20", "-5e-07",
        // "inf"), nor does a whole number beyond 64 bits: read as reals.
        const double number = toNumber(value, &ok);
        return ok ? _locale.toString(number, 'g', 6) : QStringLiteral("0");
    }
    case 2: {
        bool ok = false;
        // Whole numbers are read as reals here too and rounded to six significant digits, so
        // 1234567 does not keep all its digits as it does under format 1.
        const double number = toNumber(value, &ok);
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
        // Changed in a copy, because the value itself is returned when it is no valid moment.
        QString iso = value;
        // Index 10 is the place after yyyy-MM-dd, where a database writes a blank and ISO 8601 a
        // "T".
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

// Returns a message for the first problem found, or an empty text when there is none. Field names,
// aggregates, filters and case parts are checked for hidden columns as well; the empty case, the
// tables read and the column type matter for shown columns only.
QString vxRankingStandardReport::definitionError() const
{
    const vxReportSql::Dialect sql = dialect();
    // The table alias and the result name may be empty, as they are tested only when present. The
    // field name is always tested and may also be a bare number.
    const auto badNames = [](const crField &field) {
        return (!field._TableAlias.isEmpty() && !vxIsPlainName(field._TableAlias))
            || (!vxIsPlainName(field._Name) && !isDigits(field._Name))
            || (!field._FieldAlias.isEmpty() && !vxIsPlainName(field._FieldAlias));
    };
    const auto namesError = [this](const QString &heading, const crField &field) {
        return tr("The column \"%1\" names its field \"%2\" (\"%3\", result name \"%4\"); a report takes "
                  "only names of letters, digits and \"_\".")
            .arg(heading, field._Name, field._TableAlias, field._FieldAlias);
    };
    // A field of numbers is compared with numbers (vxNumberCondition): any
    // other text would match otherwise on each back-end, or stop a server.
    const auto nonNumber = [](const crField &field, const crFilter &filter, QString *value) {
        const vxCaseValueType type = vxNumberCondition::fieldType(field);
        // Text types are ruled out first, in the same order as filterCondition() decides: a column
        // of text is compared with texts, so any value will do there.
        return !vxReportSql::isTextType(field._Type) && vxCaseValueTypes::isNumber(type)
            && vxNumberCondition::nonNumber(filter, type, value);
    };
    const auto nonNumberError = [this](const QString &heading, const QString &where, const crField &field,
                                    const QString &value) {
        return tr("%1 of the column \"%2\" compares the field \"%3\", which holds numbers, with \"%4\", "
                  "which is not a number.")
            .arg(where, heading, field._Name, value);
    };
    // One builder serves all the columns: readsNames() judges a case part against the tables of
    // the whole statement, not against its own column alone.
    const vxReportStatementBuilder builder(*this, vxStatementShape::plain());
    for (const crColumn &column : _rc.crColumns) {
        const crField &field = column.crField;
        const QString &function = column.crAggregate._FunctionName;
        if (!function.isEmpty() && !vxReportSql::isAggregateName(function))
            return tr(
                "The column \"%1\" asks for the aggregate \"%2\", which is not one of AVG, COUNT, MAX, MIN "
                "and SUM.")
                .arg(column._Name, function);
        // Checked before the field goes to the builder, since names enter the SQL as they are
        // stored.
        if (badNames(field))
            return namesError(column._Name, field);
        // SQL has no CASE without a WHEN, and such a case has nothing else.
        const crCaseFunction &caseFunction = column.crCaseFunction;
        if (column._Hidden == 0 && !caseFunction.isDefault() && caseFunction.crWhenThens.empty()
            && caseFunction._ElseValue.isEmpty())
            return tr(
                "The case statement of the column \"%1\" has neither When/Then pairs nor an Else value.")
                .arg(column._Name);
        QString value;
        if (nonNumber(field, field.crFilter, &value))
            return nonNumberError(column._Name, tr("The filter"), field, value);
        if (nonNumber(field, caseFunction.crFilter, &value))
            return nonNumberError(column._Name, tr("The case statement's condition"), field, value);
        for (const vxCaseColumn::Part &part : builder.caseColumn(caseFunction, field).parts()) {
            // A copy, because readsNames() writes its own reason into it when the part itself had
            // none.
            QString why = part.why;
            // A shown column's value is in the statement, which reads the
            // tables of the shown columns only.
            if (!why.isEmpty() || (column._Hidden == 0 && !builder.readsNames(part.names, &why)))
                return tr(
                    "The case statement of the column \"%1\" holds \"%2\", which is not an expression a "
                    "report may use (%3).")
                    .arg(column._Name, part.text, why);
        }
        // A visible column's type goes into a table: a cross-tab's work
        // table, and the table definition of every SQL export.
        if (column._Hidden == 0 && vxReportSql::columnType(field._Type, sql).isEmpty())
            return tr("The column \"%1\" has the type \"%2\", which is not a column type a report may use.")
                .arg(column._Name, field._Type);
    }
    // The field of the ranking selection reaches the SQL only under _Use 2, where
    // rankingCondition() passes it to filterCondition(). Under any other selection its contents
    // are not used and must not stop the report.
    const crField &rankingField = _filters.crRankings.crByList.crField;
    if (_filters.crRankings.crByList._Use == 2 && badNames(rankingField))
        return namesError(tr("Rankings"), rankingField);
    QString value;
    if (_filters.crRankings.crByList._Use == 2 && nonNumber(rankingField, rankingField.crFilter, &value))
        return nonNumberError(tr("Rankings"), tr("The filter"), rankingField, value);
    return QString();
}
