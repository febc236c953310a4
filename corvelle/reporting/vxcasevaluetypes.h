#pragma once

#include <QString>

#include "vxcasevaluenode.h"

// What the values of a case value are, as far as its tree tells: the types
// vxCaseValueReader gives the nodes it reads, and what the checks ask of
// them. SQLite computes them as it finds them, row by row; the others give a
// value one type, so what a value may be decides what it may stand beside.
namespace vxCaseValueTypes {

bool isNumber(vxCaseValueType type);
// The type of a value that is one of a and b (coalesce, a case's results).
vxCaseValueType either(vxCaseValueType a, vxCaseValueType b);
// The type of a + b, a - b, a * b and a / b as SQLite reads them: whole
// numbers stay whole, even divided.
vxCaseValueType arithmeticType(vxCaseValueType a, vxCaseValueType b);

// Whether the value of node may be one that test holds of: node's own type,
// or that of a value it may give (a coalesce's arguments, a case's results,
// what stands in parentheses, a nullif's first) when its type is not known
// here.
bool mayBe(const vxCaseValueNode &node, bool (*test)(const vxCaseValueNode &));
// SQLite computes arithmetic, a sign and abs to a number, whatever they read.
bool isNumeric(const vxCaseValueNode &node);
bool isText(const vxCaseValueNode &node);
bool isFraction(const vxCaseValueNode &node);
// A value that may be a whole number where SQLite computes it: a division
// of two of them is one too.
bool mayBeWhole(const vxCaseValueNode &node);
// A value that may be the least whole number as written: it, in
// parentheses, or a value a nullif, coalesce or case may give.
bool mayBeLeastWhole(const vxCaseValueNode &node);
// A whole number written in the value, with a sign or none.
bool wholeLiteral(const vxCaseValueNode &node, qint64 *number);
// A number written in the value, with the signs before it.
bool literalNumber(const vxCaseValueNode &node, double *number);

// A text in quotes beside a column of numbers (of type column, Whole or
// Fraction) is the number it holds when SQLite reads the whole text as one:
// blanks around it, a sign, a point and an exponent ("1", " 1", "1.0",
// "1e0", ".5"), no hexadecimal and no number past a double's range. Every
// back-end then compares that number, in =, <>, <, IN, BETWEEN, CASE x WHEN
// and nullif alike; any other text never equals a number. *literal: the
// number as the value writes one (digits, a point, a "-" before it), whole
// where SQLite's column makes it a whole number (a whole value below 2^53
// beside whole numbers), else a fraction that keeps the text's double.
bool numberInQuotes(const QString &text, vxCaseValueType column, QString *literal);

} // namespace vxCaseValueTypes
