#pragma once

#include <QString>
#include <QStringList>

#include "vxcasevaluenode.h"
#include "vxsqldialect.h"
#include "vxsqlliteral.h"

class QSqlQuery;

// What report statements need to know about the project's database, and the
// operations that keep a report definition (outside input: definitions are
// traded and imported from the reports folders) from changing what a
// statement does. Names go in only when they are plain names; column types
// come from a fixed list; values become literals written by the database's
// own rules; aggregates and operators come from fixed lists; the expressions
// a definition may write (case values) are read token by token and may only
// compute over the row. Whatever the text, the database itself runs at most
// one statement (execOne).
namespace vxReportSql {

// The SQL family of a project (the database layer's).
using Dialect = vxSqlDialect;

// The dialect of the open project (currentProject, and the ODBC connection's
// server when it is open). GUI thread.
Dialect projectDialect();

// A column type of a definition ("VARCHAR(255)", "SMALLINT", "DATETIME", ...)
// as the dialect writes it in a table of the report's own; an empty text when
// the type is not one of the types a report column may have (the database
// layer's list, vxSqlColumnType, which the SQL export writes from too).
QString columnType(const QString &type, Dialect dialect);
// True when type is one of those column types and holds numbers.
bool isNumberType(const QString &type);

// An expression a definition writes (a case value), read as tokens (names,
// numbers, '...' literals, operators, parentheses, commas) that must make one
// value computed from the row: names only of the columns of the report
// statement's tables (qualified by the statement's aliases ri, pi, p, er, se,
// re, rk and r, or unqualified), not the report's own result names (aliases),
// which the statement computes beside it; calls only of the text and number
// functions of a fixed list; only the arithmetic, "||" and comparison
// operators and the words of conditions and CASE; parentheses and CASE ...
// END balanced, a "," only between arguments or list items, WHEN, THEN and
// ELSE only in a CASE of its own; no other kind of text (comments, other
// quotes, ";", statement words).
// Its cost is bounded: at most 8192 characters, 8 levels of parentheses and
// cases and 16 calls, and every value it computes at most the text of 8
// column values and 4096 characters more (replace lengthens by its
// replacement's length over its search's, round and cast by their places and
// size). It must mean on the dialect what it means on SQLite: true with *sql
// set to the expression as the dialect must read it for that (read into a
// tree of operands, vxCaseValueReader, and written by the dialect's writer,
// vxCaseValueWriter: its literals by vxSqlLiteral(), "||" as CONCAT on
// MySql, a function the dialect lacks written with those it has, each
// operand pasted beside an operator one operand, and a division, a
// comparison of texts, a LIKE, upper and lower, a cast, a round, a fraction
// made text and a condition's value written to give SQLite's values); false
// with *why set when it is no such expression or cannot mean the same (a
// text compared with a number, for one).
// columns, when given, receives the names the expression reads, as the
// schema spells them ("started", "r.started" of "R.Started"). aliases: the
// report's result names, which a refusal names as such.
bool expression(const QString &text, Dialect dialect, QString *sql, QString *why = nullptr,
    QStringList *columns = nullptr, const QStringList &aliases = QStringList());
// Where a value stands in a case column (vxCaseColumn), as caseColumnValue()
// reads and writes it.
struct CaseValueUse
{
    // A When's: the type of what the case tests, which the value is
    // compared with (a number in quotes beside a number is that number; a
    // text beside a number and a number beside a text are refused). Null
    // for a value the case gives.
    vxCaseValueType compared = vxCaseValueType::Null;
    // Written as the text a report shows of its value, where the back-end
    // makes a text of it beside the quoted texts of the case.
    bool shown = false;
    // Beside a fraction among the values the case gives, which the servers
    // then give one type: a double.
    bool besideFraction = false;
};
// As expression(), for a value of a case column. *type, when given: the
// value's type as SQLite computes it.
bool caseColumnValue(const QString &text, Dialect dialect, const CaseValueUse &use, QString *sql,
    QString *why = nullptr, QStringList *columns = nullptr, const QStringList &aliases = QStringList(),
    vxCaseValueType *type = nullptr);

// The items of an "in the set" condition (values joined by ","): empty items
// dropped; an item that is plainly a number is written bare, any other as a
// quoted literal; joined by ",".
QString setItems(const QString &inSet, Dialect dialect);

// A text expression compared, grouped and sorted as stored, byte for byte:
// on MySql "(expression COLLATE utf8mb4_nopad_bin)" (mySql::kBinaryCollation),
// which a project made before its tables were binary needs (their default
// collation ignores letter case and accents), and every project needs for
// blanks at the end, which the tables' utf8mb4_bin ignores; unchanged on the
// others, which compare text as stored.
QString binaryText(const QString &expression, Dialect dialect);

// Texts as MariaDB and MySQL must be written to compare as SQLite compares
// them: their collations, utf8mb4_bin too, ignore blanks at the end, and a
// literal's (the connection's) letter case and accents; their LIKE escapes
// with a backslash and their upper and lower change every letter that has a
// case. Case values (vxCaseValueMySqlWriter) and the report's filters on
// columns of text (vxRankingReport) are written with these.
namespace mySql {

// MariaDB's binary collation that counts blanks at the end ("NO PAD"): the
// tables' utf8mb4_bin takes "trail" and "trail  " for one text.
inline constexpr char kBinaryCollation[] = "utf8mb4_nopad_bin";

// A text expression compared byte for byte, blanks at the end counting:
// "CAST(expression AS BINARY)". Only to compare: the value is no text.
QString bytes(const QString &expression);
// A text expression's characters as stored, for a search inside it (LIKE,
// INSTR): "CONVERT(expression USING utf8mb4) COLLATE utf8mb4_bin".
QString characters(const QString &expression);
// A text expression with its ASCII letters in upper or lower case and every
// other character as it is, as SQLite's upper and lower change them.
QString asciiCase(const QString &expression, bool upper);
// The escape character a LIKE names where SQLite's has none: a control
// character, which a pattern holds doubled to stand for itself.
QChar likeEscape();

} // namespace mySql

// True when a column type (VARCHAR(255), TEXT, ...) holds text.
bool isTextType(const QString &type);

// True when text is a date in the form yyyy-MM-dd.
bool isIsoDate(const QString &text);

// True when name is one of the aggregate functions a report may use (AVG,
// COUNT, MAX, MIN, SUM, in any letter case).
bool isAggregateName(const QString &name);

// True when the statement holds a ";" that ends a statement, read as the
// dialect's server reads it (vxStatementText); such a statement is never run,
// not even with the ";" last.
bool hasStatementSeparator(const QString &statement, Dialect dialect);

// Runs statement on query as exactly one statement, whatever its text holds,
// its values read whole (vxSqlStatement::execOne): SQLite prepares it (it
// prepares no more than one statement); MySQL runs it with multi-statements
// off; PostgreSQL first parses it as a prepared statement of the protocol,
// which takes one statement only, and then runs that very text. False with
// *error set when it was refused or failed, or when it is a report's
// statement and the report was told to stop (vxReportStatements::Statement).
bool execOne(QSqlQuery &query, const QString &statement, QString *error);

} // namespace vxReportSql
