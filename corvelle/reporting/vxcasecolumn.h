#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "crcasefunction.h"
#include "crfield.h"
#include "vxreportsql.h"

// A case column's value as a report statement computes it: the CASE its
// case function makes of its field (its When/Then pairs and Else, or the
// truth of its filter's condition tested), written for one back-end to show
// what SQLite shows. The values of the pairs and the Else that are
// expressions are case values (vxReportSql::caseColumnValue); one refused
// goes in as a text, and the report refuses the definition (parts()).
//
// What the case tests and what it is compared with are compared one way on
// every back-end: a When in quotes beside a field of numbers (or a
// condition's truth) is the number SQLite reads in it (' 1', '1.0', '1e0'),
// any other text matches no row; a When that is an expression is compared
// as a case value compares (vxCaseValueReader::compare). Where a back-end
// makes the case a text (PostgreSQL beside quoted texts, MariaDB/MySQL
// beside any), a number is the text a report shows of it.
class vxCaseColumn
{
public:
    // condition: the case's filter condition as the report writes it, empty
    // when it has none; names: the report's result names.
    vxCaseColumn(const crCaseFunction &function, const crField &field, const QString &condition,
        const QStringList &names, vxReportSql::Dialect dialect);

    // The CASE the statement computes.
    QString expression() const;
    // What the statement selects: expression(), a text compared as stored.
    QString value() const;

    // A value of the pairs or the Else that goes in as an expression.
    struct Part
    {
        QString text; // as the definition holds it
        QString why; // why it is no value a report may use; empty when it is one
        QStringList names; // the names it reads
    };
    std::vector<Part> parts() const;

private:
    enum class Role
    {
        When,
        Result
    };
    struct Written
    {
        bool ok = false;
        QString sql;
        QString why;
        QStringList names;
        vxCaseValueType type = vxCaseValueType::Other;
    };

    Written code(const QString &text, Role role, bool shown, bool besideFraction = false) const;
    // A value as it goes in: an expression written (a refused one as a text).
    QString codeText(const QString &text, Role role, bool shown, bool besideFraction = false) const;
    // The field's values as SQLite computes them: as the schema has them, or
    // as the field's type says for a table it has not.
    vxCaseValueType fieldType() const;
    // What the case tests: a condition's truth (a whole number) or the field.
    vxCaseValueType subjectType() const;
    QString reference() const;
    bool elseIsField() const;
    bool elseIsCode() const;
    // Whether a value the case gives may be a text (over a text field, any).
    bool mayBeText() const;
    // Whether PostgreSQL is to make every value of the case a text.
    bool postgresTexts() const;
    // Whether the back-end makes the case a text, its numbers shown so.
    bool shownResults() const;
    // Whether the back-end makes the case a double (a fraction among its
    // values, and no text).
    bool besideFraction() const;
    // The When written in quotes, as the case compares it with what it tests.
    QString quotedWhen(const QString &when) const;
    // The field as the case gives it, where it gives texts.
    QString shownField() const;

    const crCaseFunction &_function;
    const crField &_field;
    const QString _condition;
    const QStringList _names;
    const vxReportSql::Dialect _dialect;
};
