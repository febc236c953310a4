#pragma once

#include <QString>

#include "vxsqldialect.h"

// Statement text read as the back-end's own parser reads it: where quoted
// texts, quoted names and comments begin and end, and so which ";" ends a
// statement. Everywhere a quote doubled stays inside its quotes and an
// unquoted name runs on through letters, digits, "_", "$" and every
// character above ASCII.
// - SQLite: '...' texts; "...", `...` and [...] names; "--" and /* */ comments.
// - MySql: '...' and "..." texts with backslash escapes; `...` names; "#"
//   comments, "--" ones only before a blank or a control character, and
//   /* */ ones. "/*!" (and MariaDB's "/*M!") holds statement text up to the
//   next "*/", unless a version number follows it (five digits, or six; MySQL
//   before 8.1 reads five) that is above the server's: such a comment is skipped whole, and one comment
//   may nest in it. MariaDB skips too what MySQL 5.7 and later wrote for
//   themselves ("/*!50700" to "/*!99999"); MySQL reads "/*M!" as a plain
//   comment. Without the server's version every such comment holds
//   statement text.
// - PostgreSql: '...' texts, E'...' texts with backslash escapes and
//   $tag$...$tag$ texts; "..." names; "--" comments, which end at a line
//   feed or a carriage return (elsewhere at a line feed only), and /* */
//   comments that nest.
// Every caller that checks statement text reads it here, so that the Project
// Browser and the reports never disagree about what a text holds (the
// reports, which do not ask the server, read it without its version).
namespace vxStatementText {

// The index of the first ";" that ends a statement; -1 when there is none.
qsizetype separator(const QString &text, const vxSqlServer &server);

// True when text holds at most one statement: after the ";" that ends it
// come only blanks and comments.
bool isSingle(const QString &text, const vxSqlServer &server);

// The rule for drivers that would pass a second statement on (ODBC), which
// no reading of quotes can make safe: true when text holds a ";" anywhere but
// at its end (blanks after that last ";" aside).
bool hasInnerSemicolon(const QString &text);

} // namespace vxStatementText
