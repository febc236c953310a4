/*
 * Shared helpers for tests that print a report tree and compare the text. A test builds the fixed
 * tree and its headings, hands the headings and the formatter to a printer, and gets the page back
 * as a string from printTree. The headings name the two group levels first and then the four
 * values of a row, so a change to the shape of a row also touches the headings and the value index
 * in the formatter.
 */
#pragma once

#include <memory>

#include <QStringList>
#include <QTextStream>

#include "re_detail.h"
#include "re_printer_formatter.h"
#include "re_printer_headings.h"
#include "re_progress.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"
#include "re_visitor_printer.h"

// The small ranking tree the printer tests share: engines, keywords under
// them, and rows of URL, an internal id (a hidden column), position and
// title; a last engine without rows.
inline std::unique_ptr<reReport> makeSummaryTree()
{
    auto report = std::make_unique<reReport>(QStringLiteral("Position Summary"));
    const auto row = [](reGroup *keyword, const char *url, int id, int position, const char *title) {
        auto *d = static_cast<reDetail *>(keyword->add(new reDetail()));
        d->add_values(QString::fromUtf8(url), id, position, QString::fromUtf8(title));
    };
    auto *bing = static_cast<reGroup *>(report->add(new reGroup(QStringLiteral("Bing"))));
    auto *red = static_cast<reGroup *>(bing->add(new reGroup(QStringLiteral("red shoes"))));
    row(red, "http://a.example/", 11, 1, "A & B");
    row(red, "http://b.example/?q=<x>", 12, 2, "Shoes");
    auto *google = static_cast<reGroup *>(report->add(new reGroup(QStringLiteral("Google"))));
    row(static_cast<reGroup *>(google->add(new reGroup(QStringLiteral("red shoes")))), "http://c.example/",
        13, 3, "C");
    row(static_cast<reGroup *>(google->add(new reGroup(QStringLiteral("blue hats")))), "http://d.example/",
        14, 1, "Hats");
    report->add(new reGroup(QStringLiteral("Yahoo")));
    return report;
}

inline void makeSummaryHeadings(rePrinterHeadings &headings)
{
    // Emptied first, so that filling the same object twice does not double the columns.
    headings.clear();
    const auto add
        = [&](const char *title, int width, bool hidden, int headerAlign, int align, const char *type) {
              rePrinterHeading h(QString::fromUtf8(title), width, hidden, headerAlign, align);
              h._type = QString::fromUtf8(type);
              headings.append(h);
          };
    add("Engine", -1, false, -1, -1, "VARCHAR(64)");
    add("Keyword", 120, false, -1, 1, "VARCHAR(255)");
    add("URL", -1, false, 1, -1, "TEXT");
    // A hidden heading still takes up a value index. That is why the position is value 2 of a row
    // although it is the second value to be printed.
    add("Internal Id", 30, true, -1, -1, "INTEGER");
    add("Position", 40, false, 2, 3, "INTEGER");
    add("Title", 200, false, -1, -1, "TEXT");
    headings._title = QStringLiteral("Position Summary");
    headings._subtitle = QStringLiteral("All engines");
}

// Escapes tree texts for HTML as the report builder's formatter does, makes
// engine headings bold and marks first positions: bold, and the row
// coloured.
class reTestFormatter : public rePrinterFormatter
{
public:
    QString heading_text(reGroup *g) override { return html(rePrinterFormatter::heading_text(g)); }
    bool heading_bold(reGroup *) override { return true; }
    QString subheading_text(reGroup *g) override { return html(rePrinterFormatter::subheading_text(g)); }
    QString group_text(reGroup *g) override { return html(rePrinterFormatter::group_text(g)); }
    QString cell_text(reDetail *d, int index) override
    {
        // The index counts the row's own values, not the columns of the page. The Hats row holds
        // 14 at index 1 and 1 at index 2, so formatting its position is what colours it.
        if (first(d, index) && _color)
            *_color = QStringLiteral("#ffcc00");
        return html(rePrinterFormatter::cell_text(d, index));
    }
    bool cell_bold(reDetail *d, int index) override { return first(d, index); }
    void row_color(QString *color) override { _color = color; }

private:
    static QString html(const QString &text) { return re_html_text(text, reTextOrigin::data); }
    static bool first(reDetail *d, int index) { return index == 2 && d->get_value(2).toInt() == 1; }
    // Belongs to the caller of row_color and stays null until that call, in which case cell_text
    // colours nothing.
    QString *_color = nullptr;
};

// Prints the tree with a visitor of its own, as the report builder does.
inline QString printTree(reReport *report, reVisitorPrinter &printer, reProgress *progress = nullptr)
{
    QString out;
    QTextStream stream(&out);
    printer._stream = &stream;
    reVisitor visitor;
    visitor.set_printer(&printer);
    visitor.set_progress(progress);
    report->accept(visitor);
    stream.flush();
    // The stream ends with this call, but the printer may print again, so it must not keep the
    // pointer.
    printer._stream = nullptr;
    return out;
}

// Collects the debug and warning lines written while it lives.
class reMessageLog
{
public:
    reMessageLog()
    {
        // The message handler is global to the process, so the previous one is kept and put back
        // by the destructor. The list is static and cleared here, not at the end, so its lines
        // stay readable after the log is gone.
        _previous = qInstallMessageHandler(&reMessageLog::handler);
        lines().clear();
    }
    ~reMessageLog() { qInstallMessageHandler(_previous); }
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Nothing is passed on to the previous handler, so messages caught here do not reach the
        // test output.
        lines().append(message);
    }
    QtMessageHandler _previous = nullptr;
};
