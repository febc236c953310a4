// vxCaseColumn: the CASE of a report column's case function, as one back-end
// must compute it to show what SQLite shows.

#include "vxcasecolumn.h"

#include <QRegularExpression>

#include "vxcasevaluelexer.h"
#include "vxcasevaluetypes.h"
#include "vxnumbercondition.h"
#include "vxreportstatementbuilder.h"

namespace {

using Type = vxCaseValueType;
using Dialect = vxReportSql::Dialect;

QString asText(const QString &expression)
{
    return QStringLiteral("CAST(") + expression + QStringLiteral(" AS TEXT)");
}

// A quoted Then or Else that PostgreSQL may read as a number beside
// numbers: a whole number written as one is written (no "-0", no leading
// zeros, which the number would not show).
bool isSmallWhole(const QString &value)
{
    static const QRegularExpression whole(QStringLiteral("^(0|-?[1-9][0-9]{0,3})$"));
    return whole.match(value).hasMatch();
}

} // namespace

vxCaseColumn::vxCaseColumn(const crCaseFunction &function, const crField &field, const QString &condition,
    const QStringList &names, vxReportSql::Dialect dialect)
    : _function(function)
    , _field(field)
    , _condition(condition)
    , _names(names)
    , _dialect(dialect)
{ }

vxCaseColumn::Written vxCaseColumn::code(
    const QString &text, Role role, bool shown, bool besideFraction) const
{
    Written written;
    vxReportSql::CaseValueUse use;
    use.compared = role == Role::When ? subjectType() : Type::Null;
    use.shown = shown;
    use.besideFraction = besideFraction;
    written.ok = vxReportSql::caseColumnValue(
        text, _dialect, use, &written.sql, &written.why, &written.names, _names, &written.type);
    return written;
}

QString vxCaseColumn::codeText(const QString &text, Role role, bool shown, bool besideFraction) const
{
    const Written written = code(text, role, shown, besideFraction);
    return written.ok ? written.sql : vxSqlLiteral(text, _dialect);
}

Type vxCaseColumn::fieldType() const
{
    return vxNumberCondition::fieldType(_field);
}

Type vxCaseColumn::subjectType() const
{
    // A condition's truth is 1 or 0.
    return _function.crFilter.empty() ? fieldType() : Type::Whole;
}

QString vxCaseColumn::reference() const
{
    return _field._TableAlias + QLatin1Char('.') + _field._Name;
}

bool vxCaseColumn::elseIsField() const
{
    return _function._ElseValue == _field._Name;
}

bool vxCaseColumn::elseIsCode() const
{
    const QString &elseValue = _function._ElseValue;
    return !elseIsField() && !elseValue.isEmpty()
        && (_function.crWhenThens.empty() || vxReportStatementBuilder::containsMarker(elseValue, false));
}

bool vxCaseColumn::mayBeText() const
{
    const auto text = [this](const QString &value) {
        const Type type = code(value, Role::Result, false).type;
        return type == Type::Text || type == Type::Other;
    };
    // Over a text a case is a text on MariaDB/MySQL, compared as stored
    // there, and so is what a cross-tab's work table keeps of it.
    const bool noPairs = _function.crWhenThens.empty();
    if (fieldType() == Type::Text)
        return true;
    // An empty field stays empty.
    if (noPairs)
        return !vxCaseValueTypes::isNumber(subjectType()) || (elseIsCode() && text(_function._ElseValue));
    for (const crWhenThen &pair : _function.crWhenThens) {
        if (!vxReportStatementBuilder::containsMarker(pair._ThenValue.toLower(), false)
            || text(pair._ThenValue))
            return true;
    }
    const QString &elseValue = _function._ElseValue;
    return !elseValue.isEmpty() && !elseIsField() && (!elseIsCode() || text(elseValue));
}

// PostgreSQL gives a case one type, that of its results other than quoted
// texts, and reads those texts as values of it; it stops where its results
// are texts and numbers. Where they may be both (a quoted text that is no
// whole number, an expression or the field of text, beside an expression or
// the field of numbers), every result is made a text, as a report shows it
// (SQLite and MySQL mix them). A small whole number in quotes goes either
// way: beside numbers it stays one, which sorts and aggregates as one.
bool vxCaseColumn::postgresTexts() const
{
    if (_function.crWhenThens.empty())
        return !vxCaseValueTypes::isNumber(subjectType());
    bool texts = false;
    bool numbers = false;
    const auto add = [&](Type type) {
        texts = texts || type == Type::Text || type == Type::Other;
        numbers = numbers || vxCaseValueTypes::isNumber(type) || type == Type::Truth || type == Type::Other;
    };
    const auto result = [&](const QString &value, bool code) {
        if (code)
            add(this->code(value, Role::Result, false).type);
        else if (!isSmallWhole(value))
            add(Type::Text);
    };
    for (const crWhenThen &pair : _function.crWhenThens)
        result(pair._ThenValue, vxReportStatementBuilder::containsMarker(pair._ThenValue.toLower(), false));
    if (elseIsField())
        add(fieldType());
    else if (!_function._ElseValue.isEmpty())
        result(_function._ElseValue, elseIsCode());
    return texts && numbers;
}

// The servers give a case of numbers one type, a double where one of them
// is a fraction.
bool vxCaseColumn::besideFraction() const
{
    if (_dialect == Dialect::SQLite || shownResults())
        return false;
    if (elseIsField() && fieldType() == Type::Fraction)
        return true;
    const auto fraction
        = [this](const QString &value) { return code(value, Role::Result, false).type == Type::Fraction; };
    for (const crWhenThen &pair : _function.crWhenThens)
        if (vxReportStatementBuilder::containsMarker(pair._ThenValue.toLower(), false)
            && fraction(pair._ThenValue))
            return true;
    return elseIsCode() && !_function.crWhenThens.empty() && fraction(_function._ElseValue);
}

bool vxCaseColumn::shownResults() const
{
    switch (_dialect) {
    case Dialect::PostgreSql:
        return postgresTexts();
    case Dialect::MySql:
        return mayBeText();
    case Dialect::SQLite:
        break;
    }
    return false;
}

QString vxCaseColumn::quotedWhen(const QString &when) const
{
    // SQLite's column takes the number a text holds for that number itself.
    const Type subject = subjectType();
    if (_dialect == Dialect::SQLite || !vxCaseValueTypes::isNumber(subject))
        return vxSqlLiteral(when, _dialect) + QLatin1Char(' ');
    QString literal;
    QString written;
    if (!vxCaseValueTypes::numberInQuotes(when, subject, &literal)
        || !vxReportSql::caseColumnValue(literal, _dialect, vxReportSql::CaseValueUse(), &written))
        return QStringLiteral("NULL ");
    return written + QLatin1Char(' ');
}

QString vxCaseColumn::shownField() const
{
    const Written written = code(reference(), Role::Result, true);
    if (written.ok)
        return written.sql;
    return _dialect == Dialect::PostgreSql ? asText(reference()) : reference();
}

QString vxCaseColumn::expression() const
{
    const bool postgres = _dialect == Dialect::PostgreSql;
    const auto quoted
        = [this](const QString &value) { return vxSqlLiteral(value, _dialect) + QLatin1Char(' '); };
    const bool noPairs = _function.crWhenThens.empty();
    const QString &elseValue = _function._ElseValue;
    // A case without pairs gives its ELSE on every row, and SQL has no CASE
    // without a WHEN: one whose ELSE is the field is the field.
    if (noPairs && elseIsField())
        return reference();
    const bool numberSubject = vxCaseValueTypes::isNumber(subjectType());
    const bool shown = shownResults();
    const bool fraction = besideFraction();

    QString subject;
    if (_function.crFilter.empty()) {
        subject = (fieldType() == Type::Text ? vxReportSql::binaryText(reference(), _dialect) : reference())
            + QLatin1Char(' ');
    } else if (_dialect == Dialect::MySql) {
        subject = _condition;
    } else {
        // SQLite compares the condition's integer with the text '1' as
        // unequal, PostgreSQL its boolean with no number: as an integer it
        // matches.
        subject = QStringLiteral("CAST(") + _condition + QStringLiteral("AS INTEGER) ");
    }
    if (noPairs && _dialect != Dialect::SQLite && !elseValue.isEmpty()) {
        // An empty field stays empty: only a text can be one. Beside a
        // number (or a condition) the case is its ELSE as it is: PostgreSQL
        // reads that '' as a value of the ELSE's type, and MySQL takes 0 for
        // it and makes the case a text. PostgreSQL gives a text its ELSE as
        // a text.
        if (numberSubject)
            return QLatin1Char('(') + codeText(elseValue, Role::Result, shown) + QLatin1Char(')');
        if (postgres)
            return QStringLiteral("CASE CAST(") + subject + QStringLiteral("AS TEXT) WHEN '' THEN '' ELSE ")
                + codeText(elseValue, Role::Result, shown) + QStringLiteral(" END");
    }

    QString text = QStringLiteral("CASE ") + subject;
    for (const crWhenThen &pair : _function.crWhenThens) {
        text += QStringLiteral("WHEN ");
        if (vxReportStatementBuilder::containsMarker(pair._WhenValue.toLower(), true))
            text += codeText(pair._WhenValue, Role::When, false) + QLatin1Char(' ');
        else
            text += quotedWhen(pair._WhenValue);
        text += QStringLiteral("THEN ");
        if (!vxReportStatementBuilder::containsMarker(pair._ThenValue.toLower(), false))
            text += quoted(pair._ThenValue);
        else
            text += codeText(pair._ThenValue, Role::Result, shown, fraction) + QLatin1Char(' ');
    }
    if (elseIsField())
        text += QStringLiteral("ELSE ") + (shown ? shownField() : reference()) + QStringLiteral(" END");
    else if (elseValue.isEmpty())
        text += QStringLiteral(" END");
    else if (noPairs)
        text += QStringLiteral("WHEN '' THEN '' ELSE ") + codeText(elseValue, Role::Result, shown)
            + QStringLiteral(" END");
    else if (elseIsCode())
        text += QStringLiteral("ELSE ") + codeText(elseValue, Role::Result, shown, fraction)
            + QStringLiteral(" END");
    else
        text += QStringLiteral("ELSE ") + vxSqlLiteral(elseValue, _dialect) + QStringLiteral(" END");
    return text;
}

QString vxCaseColumn::value() const
{
    const QString text = expression();
    return fieldType() == Type::Text ? vxReportSql::binaryText(text, _dialect) : text;
}

std::vector<vxCaseColumn::Part> vxCaseColumn::parts() const
{
    // As expression() writes them.
    std::vector<Part> list;
    const auto add = [this, &list](const QString &text, Role role, bool shown, bool fraction) {
        const Written written = code(text, role, shown, fraction);
        list.push_back({ text, written.ok ? QString() : written.why, written.names });
    };
    if (_function.crWhenThens.empty() && elseIsField())
        return list;
    const bool shown = shownResults();
    const bool fraction = besideFraction();
    for (const crWhenThen &pair : _function.crWhenThens) {
        if (vxReportStatementBuilder::containsMarker(pair._WhenValue.toLower(), true))
            add(pair._WhenValue, Role::When, false, false);
        if (vxReportStatementBuilder::containsMarker(pair._ThenValue.toLower(), false))
            add(pair._ThenValue, Role::Result, shown, fraction);
    }
    if (elseIsCode())
        add(_function._ElseValue, Role::Result, shown, fraction);
    return list;
}
