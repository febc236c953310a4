#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "re_visitor_printer.h"

// Prints a table definition and INSERT statements that load the rows into a
// database (sqlite3, MariaDB/MySQL), in the plain form (one statement per
// row) or the extended form (one statement for all rows). Names come from
// the report title and the heading titles (to_sql_name()), at most 64
// characters, in backticks; a column name an earlier column has, in any
// letter case, gets "_2", "_3", ... Types come from the headings
// (to_sql_type()); values are string literals (append_sql_text()).
class rePrinterSQL : public reVisitorPrinter
{
public:
    rePrinterSQL(bool drop_table, bool create_table, bool extended_insert);

    void begin_report(QTextStream *stream, reReport *report) override;
    void end_report(reReport *report) override;
    void begin_group(reGroup *group) override;
    void end_group(reGroup *group) override;
    void begin_detail(reDetail *detail) override;
    void end_detail(reDetail *detail) override;
    void cell(reDetail *detail, int index) override;
    // The lines of the visible columns inside CREATE TABLE.
    virtual QString column_definitions(reReport *report);
    // The visible columns' names, separated by ",".
    virtual QString column_names(reDetail *detail);

    QList<reGroup *> _group; // entered groups, outermost first
    bool _drop_table = false;
    bool _create_table = false;
    bool _extended_insert = false;
    bool _insert_open = false;
    reReport *_current_report = nullptr;
    QTextStream *_output = nullptr;
    bool _first_row = false;

private:
    bool writing() const;
    // The visible columns' names, quoted and distinct.
    QStringList visible_names() const;
    void field(const QString &text);

    QString _table; // the table name of this print, quoted
    QString _insert; // "INSERT INTO ... VALUES ", made at the first row of a print
    bool _row_empty = true;
    QString _line; // the current row, written out whole
};
