#pragma once

#include <QString>

#include "vxsqldialect.h"

// value as a whole string literal that the dialect's server reads back as
// value: '...' with every "'" doubled; on MySql every backslash doubled too
// (MySQL reads a backslash as an escape); on PostgreSql a value holding a
// backslash is written E'...' with the backslashes doubled, which reads the
// same whatever standard_conforming_strings says. For the few statements
// whose values cannot be bound (report statements built from a definition).
QString vxSqlLiteral(const QString &value, vxSqlDialect dialect);
