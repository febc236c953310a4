#include "re_printer_sql.h"

#include <QDebug>
#include <QSet>
#include <QTextStream>

#include "re_assert.h"
#include "re_detail.h"
#include "re_printer_headings.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_printer_sql.cpp";
// The rows are UTF-8, emoji and all. The mariadb and mysql clients talk
// utf8mb3 unless told, and a server's tables default to its own character
// set: both would refuse a 4-byte character and stop the load there. Said
// in MySQL's conditional comments, which SQLite and PostgreSQL read as the
// comments they are.
constexpr const char *tableCharset = " /*!40101 DEFAULT CHARSET=utf8mb4 */";
constexpr const char *clientCharset = "/*!40101 SET NAMES utf8mb4 */;\n";
// MariaDB's and MySQL's longest name.
constexpr qsizetype maxNameLength = 64;

// A name in backticks, which sqlite3 and MariaDB/MySQL both read: a title
// may be any word ("order", "select"). to_sql_name() leaves no backtick in it.
QString quoted(const QString &name)
{
    return QLatin1Char('`') + name.left(maxNameLength) + QLatin1Char('`');
}
} // namespace

rePrinterSQL::rePrinterSQL(bool drop_table, bool create_table, bool extended_insert)
    : _drop_table(drop_table)
    , _create_table(create_table)
    , _extended_insert(extended_insert)
{ }

bool rePrinterSQL::writing() const
{
    return _output && !reVisitor::is_cancelled();
}

// Both clients take names as equal that differ in the case of ASCII
// letters (to_sql_name() leaves no others): a title whose name an earlier
// one has (two cross-tab values "blue widgets" and "blue-widgets") gets the
// first free "_2", "_3", ... within the length MariaDB takes.
QStringList rePrinterSQL::visible_names() const
{
    QStringList names;
    if (!_headings)
        return names;
    QSet<QString> taken;
    for (const rePrinterHeading &heading : std::as_const(_headings->_items)) {
        if (heading._hidden)
            continue;
        const QString name = to_sql_name(heading._title).left(maxNameLength);
        QString unique = name;
        for (int n = 2; taken.contains(unique.toLower()); ++n) {
            const QString suffix = QStringLiteral("_%1").arg(n);
            unique = name.left(maxNameLength - suffix.size()) + suffix;
        }
        taken.insert(unique.toLower());
        names.append(quoted(unique));
    }
    return names;
}

QString rePrinterSQL::column_definitions(reReport *)
{
    QString text;
    if (!_headings)
        return text;
    const QStringList names = visible_names();
    qsizetype column = 0;
    for (const rePrinterHeading &heading : std::as_const(_headings->_items)) {
        if (heading._hidden)
            continue;
        text += QLatin1Char('\t') + names.at(column) + QLatin1Char(' ') + to_sql_type(heading._type);
        if (++column != names.size())
            text += QLatin1Char(',');
        text += QLatin1Char('\n');
    }
    return text;
}

QString rePrinterSQL::column_names(reDetail *)
{
    return visible_names().join(QLatin1Char(','));
}

void rePrinterSQL::field(const QString &text)
{
    if (!_row_empty)
        _line += QLatin1Char(',');
    _row_empty = false;
    append_sql_text(_line, text);
}

void rePrinterSQL::begin_report(QTextStream *stream, reReport *report)
{
    if (reVisitor::is_cancelled())
        return;
    _group.clear();
    _line.truncate(0);
    _current_report = report;
    _output = stream;
    _insert.clear();
    if (!stream) {
        qDebug("No output stream assigned to sql!");
        return;
    }
    _first_row = true;
    _insert_open = false;
    const QString name = to_sql_name(report->get_value(0).toString());
    _table = quoted(name);
    QTextStream &out = *_output;
    if (_drop_table || _create_table) {
        out << "---\n--- Table structure for table '" << name << "'\n---\n\n";
        if (_drop_table)
            out << "DROP TABLE IF EXISTS " << _table << ";\n";
        if (_create_table)
            out << "CREATE TABLE " << _table << " (\n"
                << column_definitions(report) << ')' << tableCharset << ";\n\n";
    }
    out << "---\n--- Dumping data for table '" << name << "'\n---\n\n" << clientCharset;
}

void rePrinterSQL::end_report(reReport *)
{
    if (writing() && _extended_insert)
        *_output << ';';
}

void rePrinterSQL::begin_group(reGroup *group)
{
    if (writing())
        _group.append(group);
}

void rePrinterSQL::end_group(reGroup *)
{
    if (!writing())
        return;
    if (_group.isEmpty()) {
        RE_WARN_ASSERT("!_group.empty()", sourceFile);
        return;
    }
    _group.removeLast();
}

void rePrinterSQL::begin_detail(reDetail *detail)
{
    if (!writing())
        return;
    _line.truncate(0); // keeps the capacity for the next row
    if (!_extended_insert || !_insert_open) {
        // The names depend on the headings only, which a print does not change.
        if (_insert.isNull())
            _insert = QStringLiteral("INSERT INTO ") + _table + QStringLiteral(" (") + column_names(detail)
                + QStringLiteral(") VALUES ");
        _line += _insert;
        if (_extended_insert) {
            _line += QLatin1Char('\n');
            _insert_open = true;
        }
    }
    _line += QLatin1String(_extended_insert && !_first_row ? ",\n(" : "(");
    _first_row = false;
    _row_empty = true;
    for (qsizetype i = 0; i < _group.size(); ++i) {
        if (!is_hidden(int(i)))
            field(group_field_text(_group.at(i)));
    }
}

void rePrinterSQL::cell(reDetail *detail, int index)
{
    if (!writing() || is_hidden(int(_group.size()) + index))
        return;
    field(cell_field_text(detail, index));
}

// A row is written whole; cancelled within it, the part so far.
void rePrinterSQL::end_detail(reDetail *)
{
    if (!_output)
        return;
    if (!reVisitor::is_cancelled())
        _line += QLatin1String(_extended_insert ? ")" : ");\n");
    if (!_line.isEmpty())
        *_output << _line;
    _line.truncate(0);
}
