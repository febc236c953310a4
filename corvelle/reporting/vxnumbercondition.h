#pragma once

#include <QString>

#include "crfield.h"
#include "vxcasevaluenode.h"
#include "vxreportsql.h"

// A filter's conditions on a field of numbers (a column's filter, a case's
// condition), meaning on every back-end what they mean on SQLite: each value
// is the number SQLite reads in its text (vxCaseValueTypes::numberInQuotes:
// "1.0", "1e0" and "1." are 1, "1.5" a fraction, "2147483648" a number past
// 32 bits), written as a number, so that no server reads it as a value of
// the column's own type. Any other text compares with no number alike on
// every back-end: the report refuses it (nonNumber()).
namespace vxNumberCondition {

// The type of the field's values as SQLite computes them: as the schema has
// them, or as the field's type says for a table it has not. Whole or
// Fraction for a field of numbers.
vxCaseValueType fieldType(const crField &field);

// The first value of filter's conditions that is no number, in *value;
// false when every one is.
bool nonNumber(const crFilter &filter, vxCaseValueType type, QString *value);

// The filter's conditions on column, a field of numbers of type, joined by
// AND or OR as each says, in parentheses; empty for no condition. A value
// that is no number is NULL there, which matches no row.
QString text(const QString &column, const crFilter &filter, vxCaseValueType type, vxReportSql::Dialect dialect);

} // namespace vxNumberCondition
