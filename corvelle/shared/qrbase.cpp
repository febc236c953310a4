/*
 * Runs one SQL statement on the project and turns its rows into an HTML page. A run first resets
 * the page parts and the output text, then reads the rows into a tree of groups and details under
 * the database lock, and after releasing the lock sends a visitor over the tree, whose printer
 * writes into the stream over the text. The constructor ties printer, legend, headings and stream
 * together once, so a run only refills them. A run that fails before printing leaves the text
 * empty and the tree without rows.
 */
#include "qrbase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QCursor>
#include <QGuiApplication>
#include <QIODevice>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "re_detail.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxsqlrows.h"

namespace {

// The wait cursor while a report reads the project and prints.
class WaitCursor
{
public:
    // Override cursors form a stack in Qt, so the destructor must take back exactly the one set
    // here, on every return path of a report. A copy would restore twice, hence no copying.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

qrBase::qrBase(const QString &title, reProgress *progress, QObject *parent, const QString &name)
    : QObject(parent)
    , _progress(progress)
    , _title(title)
    , _textStream(&_text, QIODevice::WriteOnly)
{
    if (!name.isEmpty())
        setObjectName(name);
    _legend.add(QCoreApplication::translate("qrBase", "Project Name:"), html(currentProject.title()));
    _legend.add(QCoreApplication::translate("qrBase", "Report Date:"),
        QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    _textStream.setEncoding(QStringConverter::Utf8);
    // The printer keeps pointers to members of this object, so later changes to the headings or
    // the stream reach it without another call.
    _printer._stream = &_textStream;
    _printer.set_legend(&_legend);
    _headings._title = _title;
    _printer.set_headings(&_headings);
}

qrBase::~qrBase()
{
    delete _root;
}

QString qrBase::title() const
{
    return _title;
}

void qrBase::setTitle(const QString &title)
{
    // Takes effect with the next runReport(), which copies the title into the headings; a text
    // already printed keeps the old one.
    _title = title;
}

reReport *qrBase::reportRoot() const
{
    return _root;
}

const QString &qrBase::text() const
{
    return _text;
}

bool qrBase::checkSqlError(const QSqlQuery &query, const QString &method)
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Passed as data, never as a format: a '%' of the text stays as it is.
    qWarning().noquote() << QStringLiteral("SQLError(qrBase::%1): %2").arg(method, text.left(4096));
    return false;
}

QString qrBase::html(const QString &text)
{
    // Names of older projects may still hold a NUL or another control
    // character: the page's own cleaning covers them.
    return re_html_text(text, reTextOrigin::data);
}

QString qrBase::nobr(const QString &text)
{
    return QStringLiteral("<nobr>%1</nobr>").arg(html(text));
}

QString qrBase::shortDate(const QVariant &value)
{
    // Ten characters cover the date part: "2024-03-05T14:20:00" is cut to "2024-03-05". A null
    // value gives an empty string, which is no valid date.
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

void qrBase::Printer::begin_group(reGroup *group)
{
    // end_group() must test the same three conditions, so that a group opened in one style is
    // closed in the same one. The tree must therefore not change while it is printed.
    if (group->_children.isEmpty() && _group_style == 1 && group->_depth == 1)
        begin_group_style1(group);
    else
        rePrinterRichText::begin_group(group);
}

void qrBase::Printer::end_group(reGroup *group)
{
    if (group->_children.isEmpty() && _group_style == 1 && group->_depth == 1)
        end_group_style1(group);
    else
        rePrinterRichText::end_group(group);
}

void qrBase::Printer::table_begin(
    const QString &width, const QString &bgcolor, int border, int cellspacing, int cellpadding)
{
    // Both conditions must hold: a table with a width, or with a padding other than -1, passes
    // through unchanged.
    if (width.isEmpty() && cellpadding == -1)
        cellpadding = 3;
    rePrinterRichText::table_begin(width, bgcolor, border, cellspacing, cellpadding);
}

void qrBase::Printer::td_begin(const QString &width, const QString &bgcolor, int colspan, int rowspan,
    int align, int valign, QTextStream *row)
{
    rePrinterRichText::td_begin(
        width == QLatin1String("100%") ? QString() : width, bgcolor, colspan, rowspan, align, valign, row);
}

const QString &qrBase::runReport(const QList<rePrinterHeading> &headings, const QString &subtitle,
    const QString &rootName, bool grouped, const QString &sql, const QString &method, const RowReader &read)
{
    WaitCursor wait;
    _headings.clear();
    // Works on a copy, as the caller's list is const. nobr() also escapes, so headings come in as
    // plain text, unlike the cell values of a row.
    for (rePrinterHeading heading : headings) {
        // A heading keeps its words on one line, so a column of short or
        // empty values is never narrower than its title.
        heading._title = nobr(heading._title);
        _headings.append(heading);
    }
    _headings._title = _title;
    _headings._subtitle = subtitle;
    _printer._group_style = grouped ? 1 : 0;
    // Title and sub-title are escaped only here and must arrive as plain text. Both go into one
    // arg() call, so a "%2" inside the title is not taken for a placeholder.
    _printer.set_header(QStringLiteral("<p><font size=+3><b>%1</b></font><br>%2</p>")
                            .arg(html(_headings._title), html(_headings._subtitle)));

    // Flushed before clearing, so nothing pending from the last report can land in the new one.
    // Clearing this early also makes every early return below hand back an empty text.
    _textStream.flush();
    _text.clear();
    _textStream.setString(&_text, QIODevice::WriteOnly);
    delete _root;
    _root = new reReport(rootName);

    {
        // The block ends the lock before printing, since the progress sink may process events
        // meanwhile. The query is declared after the locker and so is destroyed before the lock
        // goes.
        vxDatabaseLocker locker;
        if (!locker)
            return _text;
        QSqlQuery query(*locker.database());
        // Must be set before exec() to count; the rows are read once, front to back.
        query.setForwardOnly(true);
        query.exec(sql);
        checkSqlError(query, method);
        if (!query.isActive())
            return _text;

        reGroup *group = nullptr;
        QString previousKey;
        vxSqlRows rows(query);
        while (rows.next()) {
            const Row row = read(query);
            reGroup *parent = _root;
            if (grouped) {
                // Only neighbouring rows are compared, so the statement has to sort by the key: A,
                // A, B, A would give three groups. Without the test for a null group, a first row
                // with an empty key would equal the initial previousKey and leave no parent to add
                // to.
                if (!group || row.key != previousKey) {
                    group = static_cast<reGroup *>(_root->add(new reGroup(html(row.key))));
                    previousKey = row.key;
                }
                parent = group;
            }
            if (!row.detail)
                continue;
            auto *detail = new reDetail;
            parent->add(detail);
            for (const QString &value : row.values)
                detail->_values.append(reValue(value));
        }
        // The rows before a failed read are no report: it fails as one whose
        // statement did not run.
        if (rows.readFailed()) {
            checkSqlError(query, method);
            // Nothing has been printed yet, so replacing the partly filled tree is enough to make
            // the result empty.
            delete _root;
            _root = new reReport(rootName);
            return _text;
        }
    }

    reVisitor visitor;
    visitor.set_printer(&_printer);
    if (_progress)
        visitor.set_progress(_progress);
    _root->accept(visitor);
    _textStream.flush();
    return _text;
}
