#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QTextStream>

#include "re_printer_headings.h"
#include "re_printer_rich_text.h"
#include "re_rich_text_legend.h"

class QSqlQuery;
class QVariant;
class reProgress;
class reReport;

// The base of every quick report: a small fixed HTML report that a task
// builds on request and shows in the quick report viewer. It owns the report
// tree, the rich-text printer writing into text(), the legend ("Project
// Name:", "Report Date:") and the column headings. A subclass adds its
// headings and one method per report; each method calls runReport() and
// returns its text. One object serves one request. GUI thread only.
//
// Every text read from the project is data: the report methods escape it
// (html(), nobr()) before it goes into the tree, so a keyword or an engine
// name taken from a web page never becomes markup.
class qrBase : public QObject
{
    Q_OBJECT

public:
    // progress (not owned) may be null: the report then prints without one.
    qrBase(const QString &title, reProgress *progress, QObject *parent = nullptr,
        const QString &name = QString());
    ~qrBase() override;

    virtual QString title() const;
    virtual void setTitle(const QString &title);
    // The tree of the last report; null before the first.
    virtual reReport *reportRoot() const;
    // The HTML of the last report; empty when its query failed.
    virtual const QString &text() const;
    // True when the query has no error; otherwise writes
    // "SQLError(qrBase::<method>): <error text>" (cut to 4096 characters) and
    // is false.
    virtual bool checkSqlError(const QSqlQuery &query, const QString &method);

    // The text escaped for the page, and the same kept on one line.
    static QString html(const QString &text);
    static QString nobr(const QString &text);
    // An ISO date of the project ("yyyy-MM-dd", a time may follow) in the
    // locale's short form; empty when it is not a date.
    static QString shortDate(const QVariant &value);

protected:
    // One result row as a report shows it: the group key (grouped reports)
    // and the cell texts, HTML already. A row without a detail still opens
    // its group.
    struct Row
    {
        QString key;
        QStringList values;
        bool detail = true;
    };
    using RowReader = std::function<Row(const QSqlQuery &query)>;

    // The steps every report method shares: headings, sub-title, group style
    // (1 grouped, 0 flat), page header, a new tree named rootName, the query
    // under the database lock (checked with method as the where text), one
    // group per run of equal keys (grouped reports; the first row always
    // opens one), the lock released, then the tree printed through a visitor
    // with the progress sink. A query that fails leaves the text empty.
    const QString &runReport(const QList<rePrinterHeading> &headings, const QString &subtitle,
        const QString &rootName, bool grouped, const QString &sql, const QString &method,
        const RowReader &read);

    // The rich-text printer, except that no cell claims the rest of the line:
    // Qt's rich text then squeezes the other columns of a row of short or
    // empty values down to single letters, headings included. The detail
    // tables get a little padding, so that at their natural width adjacent
    // headings and values do not run into each other.
    //
    // A category without items is a group without rows: it still shows, as
    // its heading over the column headings, so the page lists every category.
    class Printer : public rePrinterRichText
    {
    public:
        void begin_group(reGroup *group) override;
        void end_group(reGroup *group) override;
        void table_begin(const QString &width, const QString &bgcolor, int border, int cellspacing,
            int cellpadding) override;
        void td_begin(const QString &width, const QString &bgcolor, int colspan, int rowspan, int align,
            int valign, QTextStream *row) override;
    };

    reReport *_root = nullptr; // owned
    reProgress *_progress; // not owned
    Printer _printer;
    reRichTextLegend _legend;
    rePrinterHeadings _headings;
    QString _title;
    QString _text;
    QTextStream _textStream;
};
