#pragma once

#include <QString>

// Whether a name may start with a digit: a name of its own may not (an
// unquoted name that starts with one reads as a number); the end of a column
// name after a prefix ("item_" + a results file's field) may.
enum class vxSqlNameStart
{
    letter,
    any
};

// True when name may stand in a statement as it is, unquoted, on every
// back-end: not empty, only ASCII letters, digits and "_".
bool vxIsPlainName(const QString &name, vxSqlNameStart start = vxSqlNameStart::letter);
