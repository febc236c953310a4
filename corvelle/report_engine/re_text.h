#pragma once

#include <QString>

// Text functions of the printers.

// The text without markup tags; a line-break tag becomes one space and an
// unfinished tag at the end is dropped. The entities vxHtmlEscape() writes
// become their characters again: the result is plain text.
QString strip_markup(const QString &text);
// Every space replaced by "_".
QString to_identifier(const QString &text);
// to_identifier() made a valid XML element name: characters that cannot
// stand in a name become "_" (colons too, for namespace-aware readers), and
// "_" goes before a first character that cannot start one. Never empty.
QString to_xml_name(const QString &text);
// An SQL table or column name: every character outside [A-Za-z0-9_]
// becomes "_", and "_" goes before a leading digit. Never empty; it may be
// a keyword ("order"), so the SQL printer quotes it.
QString to_sql_name(const QString &text);
// A column type of a table definition, which may come from an imported
// report file: a whole-number type of the column types a report may have,
// in its plain form (vxSqlColumnType); any other text, an empty one too,
// gives LONGTEXT, which sqlite3 and MariaDB/MySQL read and which holds every
// value as printed.
QString to_sql_type(const QString &text);

// Where a text of an HTML page comes from. Data is every value read from the
// project, above all text scraped from search engine pages (URLs, titles,
// keywords): its markup is always escaped. Only text the report definition
// itself produced (a case column's value, a rule's replacement) may pass
// markup through the "<html>...</html>" wrapper.
enum class reTextOrigin
{
    data,
    definition
};

// The text for an HTML page: definition text wrapped in "<html>" (any case)
// loses the wrapper and keeps its markup; any other text is escaped
// (vxHtmlEscape()). Characters XML 1.0 forbids (NUL among them) become
// blanks either way.
QString re_html_text(const QString &text, reTextOrigin origin);

// Appends text as an XML element's content: "&", "<" and ">" escaped, a
// carriage return as "&#13;" (a reader would turn a raw one into a line
// feed), characters XML 1.0 forbids replaced by blanks.
void append_xml_text(QString &out, const QString &text);

// Appends text as an SQL string value that the sqlite3 shell and MariaDB
// load back byte for byte: a literal with its quotes doubled; a text holding
// a backslash or a control character other than tab and line feed as
// CAST(X'<UTF-8 in hex>' AS CHAR) instead (MariaDB reads a backslash as an
// escape, the shell ends a line at a NUL and drops the carriage return of a
// CR LF).
void append_sql_text(QString &out, const QString &text);
