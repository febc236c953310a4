#pragma once

#include <QString>

#include "vxsqldialect.h"

// The column types a table the program makes from a report definition may
// have: a report's work tables and the table definition of its SQL export.
// The types come from the definition, which is outside input (definitions
// are traded and imported from the reports folders), and go into statement
// text: so only a name of a fixed list passes ("VARCHAR", "INTEGER",
// "DOUBLE PRECISION", ...), with a size, or a precision and a scale, of
// digits where the type takes one, in any letter case and spacing.

// type in its plain form: the name in capitals, its size or precision and
// scale as bare numbers ("VARCHAR(255)", "DECIMAL(10,2)", "DOUBLE
// PRECISION"); an empty text when type is not one of the column types.
QString vxSqlColumnType(const QString &type);
// type as dialect writes it in a table of its own; an empty text when type
// is not one of the column types.
QString vxSqlColumnType(const QString &type, vxSqlDialect dialect);
