/*
 * Turns report settings into finished output. run() applies the settings, has the data built into
 * a reReport tree, and walks that tree with the printer of the wanted type, into _output or a
 * device; a report able to print while it reads goes straight to the device and keeps no tree. A
 * current tree is reused by later runs, so another output type needs no new query. The printers
 * point at the builder's own notes, legend and headings, which must be filled before printing.
 * Four progress passes share one dialog, and cancelling travels from that dialog through _control
 * to the working code.
 */
#include "vxreportbuilder.h"

#include <iterator>
#include <utility>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>

#include "re_report.h"
#include "re_visitor.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxproject.h"
#include "vxreportprogress.h"
#include "vxreportstatements.h"
#include "vxuserkeys.h"

// Static, so every builder reports into the same dialog. The QPointer turns null when the dialog
// is destroyed, which makes the progress methods return early.
QPointer<QProgressDialog> vxReportBuilder::progressDialog;

namespace {

// Events run at most this often during a report.
constexpr qint64 kEventInterval = 50;

int beeps = 0; // window thread

// Widgets and the dialog's events belong to the application's thread. Without an application
// object the answer is false, so processPendingEvents() then only reports the cancel state.
bool onWindowThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Shows value in the dialog and lets events run.
void showProgress(int value)
{
    if (!vxReportBuilder::progressDialog)
        return;
    // A pass that starts again from 0 resets the bar first; within a pass the
    // count only grows, so the bar never goes back.
    if (vxReportBuilder::progressDialog->value() != value)
        vxReportBuilder::progressDialog->setValue(value);
    // Needed besides setValue(), which runs events itself only for a modal dialog. An event
    // handled here may destroy the dialog, so callers test progressDialog again before they use
    // it.
    QCoreApplication::processEvents();
}

// Hides and shows the dialog again when its modality changes (Qt takes a
// new modality only then).
void setModality(QProgressDialog *dialog, Qt::WindowModality modality)
{
    if (dialog->windowModality() == modality)
        return;
    // Read before hide(), so a dialog that was hidden at the start is not brought up by a change
    // of modality.
    const bool visible = dialog->isVisible();
    if (visible)
        dialog->hide();
    dialog->setWindowModality(modality);
    if (visible)
        dialog->show();
}

// Lets the new label and range be painted before the pass keeps the thread busy. Restarting the
// timer afterwards gives the pass a full interval before processPendingEvents() runs events again.
void endPass(QElapsedTimer &eventTimer)
{
    QCoreApplication::processEvents();
    eventTimer.restart();
}

// Ties a row of kPlaceholders to its case in substitutePlaceholders(). A new entry needs both:
// with a row but no case, value stays empty and the word is simply removed from the text.
enum class Placeholder
{
    Project,
    DateTime,
    Time,
    Date,
    Connection,
    Company,
    FirstName,
    LastName,
    Contact,
    Email,
    FirstDate,
    LastDate,
    Query,
    ReportName,
    CleanReportName,
    Title,
    CleanTitle,
    SubTitle,
    CleanSubTitle
};

struct PlaceholderWord
{
    // The English source text, only marked for translation here. substitutePlaceholders() looks up
    // the translation at run time, so users write the words in their own language.
    const char *text;
    Placeholder which;
};

// Replaced in this order: a value that brings in a placeholder of a later row
// gets that one replaced too.
constexpr PlaceholderWord kPlaceholders[] = {
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[project]]"), Placeholder::Project },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[datetime]]"), Placeholder::DateTime },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[time]]"), Placeholder::Time },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[date]]"), Placeholder::Date },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[connection]]"), Placeholder::Connection },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[company]]"), Placeholder::Company },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[first_name]]"), Placeholder::FirstName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[last_name]]"), Placeholder::LastName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[contact]]"), Placeholder::Contact },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[email]]"), Placeholder::Email },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[first_date]]"), Placeholder::FirstDate },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[last_date]]"), Placeholder::LastDate },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[query]]"), Placeholder::Query },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[report_name]]"), Placeholder::ReportName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[clean_report_name]]"), Placeholder::CleanReportName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[title]]"), Placeholder::Title },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[clean_title]]"), Placeholder::CleanTitle },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[sub_title]]"), Placeholder::SubTitle },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[clean_sub_title]]"), Placeholder::CleanSubTitle },
};

// Makes a text fit for use inside a file name by dropping spaces and both kinds of slash: "Top 10
// / Week" becomes "Top10Week". Other characters stay as they are. The parameter is a copy, so the
// caller's text is untouched.
QString cleaned(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return text;
}

// Turns an ISO date into the short form of the user's locale. Text that is no valid date, such as
// a 30th of February, gives an empty string, so its placeholder vanishes from the report instead
// of showing a wrong date.
QString localDate(const QString &iso)
{
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

// An empty text keeps the default QFont, which is the application's font.
QFont fontFromText(const QString &text)
{
    QFont font;
    if (!text.isEmpty())
        font.fromString(text);
    return font;
}

} // namespace

// The printers are given addresses of members, not copies. applySettings() can therefore refill
// _notes, _legend and _headings in place without connecting them again, but these members must
// live as long as the printers do. The settings get no defaults here; initialize() loads them.
vxReportBuilder::vxReportBuilder(int customReportId, QObject *parent, const QString &name)
    : QObject(parent)
    , _csvPrinter(QStringLiteral(","), QStringLiteral("\n"))
    , _sqlPrinter(true, true, false)
    , _customReportId(customReportId)
{
    if (!name.isEmpty())
        setObjectName(name);
    _notes._position = 2;
    _richTextPrinter.set_notes(&_notes);
    _richTextPrinter.set_legend(&_legend);
    _richTextPrinter.set_headings(&_headings);
    _csvPrinter.set_headings(&_headings);
    _xmlPrinter.set_headings(&_headings);
    _sqlPrinter.set_headings(&_headings);
    _richTextPrinter.set_formatter(&_escapeFormatter);
}

vxReportBuilder::~vxReportBuilder()
{
    deleteReport();
}

// Clearing the pointer makes a second call harmless and tells run() that there is no tree to
// reuse.
void vxReportBuilder::deleteReport()
{
    delete _report;
    _report = nullptr;
}

void vxReportBuilder::initialize()
{
    setDefaults();
}

void vxReportBuilder::prepare()
{
    applySettings();
}

void vxReportBuilder::storeDefaults()
{
    _defaultSettings = _settings;
}

qint64 vxReportBuilder::estimatedRecordCount()
{
    return 0;
}

bool vxReportBuilder::showAllZeroRows() const
{
    return false;
}

// Empty text counts as success and leaves the current settings alone. Otherwise they are cleared
// before reading, so a failed read does not bring the old settings back.
bool vxReportBuilder::setReportSettingsXml(const QString &xml)
{
    if (xml.isEmpty())
        return true;
    _settings.clear();
    return _settings.fromString(xml);
}

QString vxReportBuilder::reportSettingsXml() const
{
    return _settings.toString();
}

bool vxReportBuilder::setReportFiltersXml(const QString &)
{
    return true;
}

QString vxReportBuilder::reportFiltersXml() const
{
    return QString();
}

bool vxReportBuilder::setReportColumnsXml(const QString &)
{
    return true;
}

QString vxReportBuilder::reportColumnsXml() const
{
    return QString();
}

// Works through the table row by row, ignoring case, and each row is applied once, so a value that
// contains its own placeholder cannot loop. The closing and opening brackets are part of the word:
// "[[title]]" is not found inside "[[sub_title]]". With the title "Ranks, [[sub_title]]", a header
// "[[title]]" first becomes that title, and the later sub title row then fills in the rest.
QString vxReportBuilder::substitutePlaceholders(const QString &text) const
{
    // Most texts hold no placeholder: one search in place of one per word,
    // as long as every word (as translated) starts with the brackets.
    QString placeholders[std::size(kPlaceholders)];
    bool bracketed = true;
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i) {
        placeholders[i] = QCoreApplication::translate("vxReportBuilder", kPlaceholders[i].text);
        // One translation without the leading brackets is enough to switch the shortcut off,
        // because a text could then hold that word and still contain no "[[".
        bracketed = bracketed && placeholders[i].startsWith(QLatin1String("[["));
    }
    if (bracketed && !text.contains(QLatin1String("[[")))
        return text;

    QString result = text;
    // Taken once, so that date, time and both together agree within a text even when the clock
    // moves on during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i) {
        const PlaceholderWord &word = kPlaceholders[i];
        const QString &placeholder = placeholders[i];
        // Skips the work of finding a value, such as the user key lookups, for words the text does
        // not use.
        if (!result.contains(placeholder, Qt::CaseInsensitive))
            continue;
        QString value;
        switch (word.which) {
        case Placeholder::Project:
            value = currentProject.title();
            break;
        case Placeholder::DateTime:
            value = locale.toString(now, QLocale::ShortFormat);
            break;
        case Placeholder::Time:
            value = locale.toString(now.time(), QLocale::ShortFormat);
            break;
        case Placeholder::Date:
            value = locale.toString(now.date(), QLocale::ShortFormat);
            break;
        case Placeholder::Connection:
            value = currentProject.displayText();
            break;
        case Placeholder::Company:
            value = vxUserKeys::company.value();
            break;
        case Placeholder::FirstName:
            value = vxUserKeys::firstName.value();
            break;
        case Placeholder::LastName:
            value = vxUserKeys::lastName.value();
            break;
        case Placeholder::Contact:
            value = vxUserKeys::firstName.value() + QLatin1Char(' ') + vxUserKeys::lastName.value();
            break;
        case Placeholder::Email:
            value = vxUserKeys::email.value();
            break;
        case Placeholder::FirstDate:
            value = localDate(dateFrom());
            break;
        case Placeholder::LastDate:
            value = localDate(dateTo());
            break;
        case Placeholder::Query:
            value = _query;
            break;
        case Placeholder::ReportName:
            value = _settings._Name;
            break;
        case Placeholder::CleanReportName:
            value = cleaned(_settings._Name);
            break;
        case Placeholder::Title:
            value = _settings._Title;
            break;
        case Placeholder::CleanTitle:
            value = cleaned(_settings._Title);
            break;
        case Placeholder::SubTitle:
            value = _settings._SubTitle;
            break;
        case Placeholder::CleanSubTitle:
            value = cleaned(_settings._SubTitle);
            break;
        }
        result.replace(placeholder, value, Qt::CaseInsensitive);
    }
    return result;
}

QString vxReportBuilder::dateFrom() const
{
    return QString(QLatin1String(""));
}

QString vxReportBuilder::dateTo() const
{
    return QString(QLatin1String(""));
}

// Starts from cleared settings, so calling it again does not double the legend. Placeholders are
// stored unreplaced: the settings stay a template, and applySettings() fills in the values for
// each run that builds, such as the current time for the run date.
void vxReportBuilder::setDefaults()
{
    _settings.clear();
    _chartData.expand(0, 0);
    _settings._Name = defaultName();
    _settings._Title = defaultTitle();
    _settings._SubTitle = defaultSubTitle();
    crLegendItem project;
    project._Prompt = tr("Project:");
    project._Content = tr("<b>[[project]]</b>");
    _settings.crLegend.push_back(project);
    crLegendItem runDate;
    runDate._Prompt = tr("Run Date:");
    runDate._Content = tr("[[datetime]]");
    _settings.crLegend.push_back(runDate);
    crMargins &margins = _settings.crLayout.crMargins;
    margins._Top = 0.5f;
    margins._Left = 0.5f;
    margins._Bottom = 0.5f;
    margins._Right = 0.5f;
    _settings._Font = QStringLiteral("Verdana,8,-1,5,50,0,0,0,0,0");
    _settings._Header = QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>");
    footer();
    crCsv &csv = _settings.crExporting.crCsv;
    csv._ShowHeader = 1;
    //: CSV export field separator
    csv._Sep = tr(",");
    // Holds the four characters backslash, r, backslash, n, not a line break. This keeps the
    // separator readable as a setting; unescape() turns it into the two control characters in
    // applySettings().
    csv._RowSep = QStringLiteral("\\r\\n");
    _settings.crExporting.crXml._UseHeaders = 1;
    crSql &sql = _settings.crExporting.crSql;
    sql._DropTable = 1;
    sql._CreateTable = 1;
    sql._ExtendedInsert = 0;
    crEmail &email = _settings.crEmail;
    email._SentFrom = QStringLiteral("[[contact]] <[[email]]>");
    email._Subject = QStringLiteral("Attached is your [[title]] Report");
    email._Filename = QStringLiteral("[[project_name]]_[[clean_report_name]]_[[yyyy]][[MM]][[dd]]");
}

// Copies the settings, with placeholders replaced, into the parts that the printers and the chart
// read. run() reaches it through prepare() before building; changing _settings afterwards does not
// alter the printers until this runs again.
void vxReportBuilder::applySettings()
{
    _headings._title = substitutePlaceholders(_settings._Title);
    _headings._subtitle = substitutePlaceholders(_settings._SubTitle);

    // The legend survives from run to run, so without clearing it each build would append the same
    // items again. The notes below are cleared for the same reason.
    _legend._items.clear();
    for (const crLegendItem &item : _settings.crLegend)
        _legend.add(substitutePlaceholders(item._Prompt), substitutePlaceholders(item._Content));

    _richTextPrinter.set_header(substitutePlaceholders(_settings._Header));
    _richTextPrinter.set_footer(substitutePlaceholders(_settings._Footer));
    const QFont bodyFont = fontFromText(_settings._Font);
    // With the default font text this gives "8pt Verdana".
    _richTextPrinter.set_font(QStringLiteral("%1pt %2").arg(bodyFont.pointSize()).arg(bodyFont.family()));
    _richTextPrinter.set_font_size(QStringLiteral("x-small"));

    _notes._items.clear();
    _notes._position = _settings.crNotes._Position;
    _notes._items.append(qMakePair(tr(""), substitutePlaceholders(_settings.crNotes._Text)));

    const crCsv &csv = _settings.crExporting.crCsv;
    _csvPrinter._show_header = csv._ShowHeader != 0;
    // The stored separators may be written with escapes, so a setting of backslash and t separates
    // the fields with a real tab.
    _csvPrinter._separator = unescape(csv._Sep);
    _csvPrinter._row_separator = unescape(csv._RowSep);

    const crSql &sql = _settings.crExporting.crSql;
    _sqlPrinter._drop_table = sql._DropTable != 0;
    _sqlPrinter._create_table = sql._CreateTable != 0;
    _sqlPrinter._extended_insert = sql._ExtendedInsert != 0;

    _chartParams.setHeaderFooterText(vxChartParams::Header, substitutePlaceholders(_settings._Title));
    _chartParams.setHeaderFooterText(vxChartParams::Header2, substitutePlaceholders(_settings._SubTitle));
    _chartParams.setHeaderFooterText(vxChartParams::Footer, substitutePlaceholders(_settings._Footer));
    // The chart header takes its family from the report font but has its own size and weight. It
    // is a separate QFont, so bodyFont keeps its values.
    QFont headerFont = fontFromText(_settings._Font);
    headerFont.setPointSize(24);
    headerFont.setWeight(QFont::Bold);
    _chartParams.setHeaderFooterFont(vxChartParams::Header, headerFont, true, 40);
}

QString vxReportBuilder::defaultName() const
{
    return QString();
}

QString vxReportBuilder::defaultTitle() const
{
    return QString();
}

QString vxReportBuilder::defaultSubTitle() const
{
    return QString();
}

// Returns the text of the report, or an empty text when the print went into a device. A failure is
// not thrown: it leaves a page in _output and, unless the run was cancelled, sets _failed and
// _failureText. A cancelled run is left to canceledOutput(), which makes the page and the beep.
QString vxReportBuilder::run(int outputType, reProgress *progress, QIODevice *device)
{
    const auto print = [&] {
        // A failed run's tree holds no rows, only its error page, which only
        // the page printer shows: a file printer would give an empty file,
        // read as a report where nothing matched. Every type gets the page,
        // and a device none of it.
        if (_failed)
            return printReport(1, progress);
        if (!device)
            return printReport(outputType, progress);
        _output = QString();
        printReport(outputType, device, progress);
    };
    // Must come before the first pass, as the progress methods and canceled() work with this
    // control for the whole run.
    _control.start(_timeLimitMs);
    (void)vxReportStatements::takeGivenUp();
    progressPass1();
    // Only a missing or stale tree leads to a new build, and only then are the failure state
    // cleared and the settings applied. Otherwise the tree is kept together with the failure state
    // of the run that built it.
    if (!_report || _stale) {
        _failed = false;
        _failureText.clear();
        prepare();
        // A progress sink rules streaming out, because generateInto() gives its visitor none.
        // Without a device there is nothing to stream into, and the tree is worth keeping for
        // other output types.
        const bool streamed = device && !progress && printsAsItReads();
        if (streamed)
            _output = QString();
        const bool built = streamed ? generateInto(outputType, device) : generateReport();
        if (!built && isDamaged()) {
            beep();
            _output = damagedPage();
        } else if (!built) {
            // A cancelled run beeps once, with its page.
            const bool cancelled = canceled();
            if (!cancelled)
                beep();
            _output
                = QStringLiteral("<p><font size=+3><b>%1</b></font><br>%2</p><p>%3</p>")
                      .arg(tr("Failed Creating Report"), tr("No Data or SQL Syntax Problem"),
                          tr("If your project does not yet contain any search engine result data, go to the "
                             "Query Engines task and perform a query before running a report. There may "
                             "also be no data available for one or more of the columns in your report."
                             "<br><br>Otherwise, try changing column or filter options on the report to "
                             "see if this corrects the issue. Not all combinations of columns and filters "
                             "will always generate a correct report."));
            // Set only when nothing more exact was recorded during the build, so that a specific
            // failure text is not replaced by this general one.
            if (!cancelled && !_failed)
                setRunFailed(tr("Failed Creating Report"));
        } else if (!streamed) {
            // A streamed run has already written its output while reading and is not printed a
            // second time.
            print();
        }
    } else if (device || outputType != _lastOutputType) {
        // The kept tree is printed again for another type or for a device. The same type without a
        // device returns the text already in _output.
        print();
    }
    _control.end();
    // Its server did not answer the stop either.
    const QString givenUp = vxReportStatements::takeGivenUp();
    const QString server = givenUp.isEmpty() ? QString() : QStringLiteral(" ") + tr("Then %1.").arg(givenUp);
    // The time limit text takes the place of an earlier failure text. The division rounds up to
    // whole seconds: a limit of 1500 ms gives 2499 / 1000, shown as 2, and a limit below one
    // second is not shown as 0.
    if (_control.timedOut())
        setRunFailed(tr("The report did not end within its time limit of %1 seconds and was stopped.")
                         .arg((_control.timeLimit() + 999) / 1000)
            + server);
    else if (_failed && !server.isEmpty())
        setRunFailed(_failureText + server);
    // Printed into a device, output() holds no print of any type.
    _lastOutputType = device ? -1 : outputType;
    progressPass4();
    return _output;
}

QString vxReportBuilder::damagedPage() const
{
    // The damage text can hold characters such as < or &, so it is escaped before it becomes part
    // of the page.
    return QStringLiteral("<p><font size=+3><b>%1</b></font><br>%2</p>")
        .arg(tr("Failed Creating Report"),
            tr("The custom report could not be read: %1").arg(_damage).toHtmlEscaped());
}

// Builds a new tree in _report. On true the tree stays for printing and for later runs; on false
// _report is null, so the next run() builds again.
bool vxReportBuilder::generateReport()
{
    const vxReportStatements::Run statements;
    // Cleared before doReport(), not after it. If _stale is set while the report is built, it
    // survives a successful build and makes the next run() start afresh.
    _stale = false;
    // Freeing a large old tree takes a while; the new run need not wait for it.
    if (reReport *old = std::exchange(_report, nullptr))
        QThreadPool::globalInstance()->start([old] { delete old; });
    // _report is already null here, so a cancelled start cannot leave a pointer to the tree being
    // freed on the pool thread.
    if (canceled())
        return false;
    if (isDamaged()) {
        setRunFailed(tr("The custom report could not be read: %1").arg(_damage));
        return false;
    }
    _report = new reReport(name());
    _report->_no_records = noRecordsText();
    if (doReport())
        return true;
    _stale = false;
    deleteReport();
    mainLog->write(QStringLiteral("rtp"), QStringLiteral("generateReport failed."));
    return false;
}

// Returning false makes generateInto() fail. A report whose printsAsItReads() answers true has to
// come with its own version that feeds the visitor.
bool vxReportBuilder::doReportInto(reVisitor &)
{
    return false;
}

bool vxReportBuilder::generateInto(int outputType, QIODevice *device)
{
    // As generateReport(); the tree is not kept, so the next run builds it.
    _stale = true;
    if (reReport *old = std::exchange(_report, nullptr))
        QThreadPool::globalInstance()->start([old] { delete old; });
    if (canceled())
        return false;
    if (isDamaged()) {
        setRunFailed(tr("The custom report could not be read: %1").arg(_damage));
        return false;
    }
    _report = new reReport(name());
    _report->_no_records = noRecordsText();
    QTextStream stream(device);
    stream.setEncoding(QStringConverter::Utf8);
    reVisitorPrinter *printer = printerFor(outputType);
    // The printer is a member and outlives this local stream, so the pointer must be cleared again
    // before the function returns.
    printer->_stream = &stream;
    reVisitor visitor;
    visitor.set_printer(printer);
    const bool made = doReportInto(visitor);
    stream.flush();
    printer->_stream = nullptr;
    // Done on success and failure alike: the output is already in the device, and the tree was
    // needed only while printing.
    deleteReport();
    if (made)
        return true;
    mainLog->write(QStringLiteral("rtp"), QStringLiteral("generateReport failed."));
    return false;
}

void vxReportBuilder::printReport(int outputType, reProgress *progress)
{
    // Emptied before the check, so a cancelled run does not leave the text of an earlier print
    // behind.
    _output = QString();
    if (canceled() || !_report)
        return;
    QTextStream stream(&_output, QIODevice::WriteOnly | QIODevice::Truncate);
    printInto(outputType, stream, progress);
}

bool vxReportBuilder::printReport(int outputType, QIODevice *device, reProgress *progress)
{
    if (canceled() || !_report || !device)
        return false;
    QTextStream stream(device);
    stream.setEncoding(QStringConverter::Utf8);
    printInto(outputType, stream, progress);
    // Meaningful only because printInto() has flushed the stream: a device that refuses the data
    // may show up as an error no earlier than that.
    return stream.status() == QTextStream::Ok;
}

// Maps 2 to CSV, 3 to XML and 4 to SQL. Every other number, including the 1 that run() uses for an
// error page, gives the rich text printer.
reVisitorPrinter *vxReportBuilder::printerFor(int outputType)
{
    switch (outputType) {
    case 2:
        return &_csvPrinter;
    case 3:
        // Set on each call, since the setting may have changed since the last print. A null
        // pointer takes away the headings that the constructor or an earlier call had set.
        _xmlPrinter.set_headings(_settings.crExporting.crXml._UseHeaders != 0 ? &_headings : nullptr);
        return &_xmlPrinter;
    case 4:
        return &_sqlPrinter;
    default:
        return &_richTextPrinter;
    }
}

void vxReportBuilder::printInto(int outputType, QTextStream &stream, reProgress *progress)
{
    reVisitor visitor;
    visitor.set_progress(progress);
    reVisitorPrinter *printer = printerFor(outputType);
    printer->_stream = &stream;
    visitor.set_printer(printer);
    // Before accept(), so that the sink knows its dialog by the time the visitor starts to count.
    progressPass3(progress);
    _report->accept(visitor);
    // Pushes out what the stream still buffers while the target is in place; printReport() reads
    // the status right after this.
    stream.flush();
    printer->_stream = nullptr;
}

// Call it after run(). An uncancelled run gets its output back unchanged; for a cancelled one the
// output is replaced by a short page, with a beep on each call.
QString vxReportBuilder::canceledOutput()
{
    if (!canceled())
        return _output;
    beep();
    _output = QStringLiteral("<p><font size=+3><b>%1</b></font>").arg(tr("Report Canceled"));
    return _output;
}

// Replaces the written escapes for carriage return, line feed and tab by the characters
// themselves. Other backslash sequences stay as they are.
QString vxReportBuilder::unescape(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString result = text;
    result.replace(QLatin1String("\\r"), QLatin1String("\r"));
    result.replace(QLatin1String("\\n"), QLatin1String("\n"));
    result.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return result;
}

QFont vxReportBuilder::font() const
{
    return fontFromText(_settings._Font);
}

QString vxReportBuilder::notes() const
{
    return substitutePlaceholders(_settings.crNotes._Text);
}

void vxReportBuilder::footer()
{
    _settings._Footer = defaultFooter();
}

QString vxReportBuilder::defaultFooter()
{
    return tr(
        "<hr><p align=center>This report was produced by <span style='font-weight:600'>Corvelle 6.0</span>"
        "<br>Corvelle is a trademark of Bexmoor. Copyright &copy; Bexmoor. All rights reserved."
        "<br>Bexmoor Software, support and sales: support@bexmoor.com"
        "<br><a href=\"http://www.bexmoor.com\">www.bexmoor.com</a></p>");
}

void vxReportBuilder::resetCustomReport() { }

// With the title "Top Sites", type 2 and the name "My List" this gives "TopSites_cMyList". Types
// other than 1 and 2 get no letter.
QString vxReportBuilder::customReportFileName() const
{
    QString suffix;
    if (type() == 1)
        suffix = QStringLiteral("x");
    else if (type() == 2)
        suffix = QStringLiteral("c");
    return QStringLiteral("%1_%2%3").arg(cleaned(_settings._Title), suffix, cleaned(_settings._Name));
}

// The last call wins. Besides keeping the text, _failed makes run() print the tree as a page,
// whatever type was asked for.
void vxReportBuilder::setRunFailed(const QString &text)
{
    _failed = true;
    _failureText = text;
}

void vxReportBuilder::progressPass1()
{
    if (!progressDialog)
        return;
    QProgressDialog *dialog = progressDialog;
    setModality(dialog, Qt::ApplicationModal);
    // Each pass fills the bar to its end. With auto reset or auto close on, the dialog would reset
    // or hide itself between passes. Both are switched off before reset(), which would hide the
    // dialog otherwise and which also clears a cancel left from an earlier run.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->reset();
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(424);
    dialog->setRange(0, 1);
    dialog->setValue(0);
    dialog->setWindowTitle(QStringLiteral("%1 - %2").arg(defaultTitle(), defaultSubTitle()));
    dialog->setLabelText(tr("Running SQL Query (pass 1 of 4)"));
    // The statement runs apart from the window (vxReportStatements), so
    // Cancel can stop it.
    dialog->setCancelButtonText(tr("Cancel"));
    dialog->show();
    // A query has no steps to count, so the bar of range 0 to 1 is simply filled. The control gets
    // the same value; otherwise the next processPendingEvents() would move the bar.
    dialog->setValue(1);
    _control.setProgress(1);
    endPass(_eventTimer);
}

void vxReportBuilder::progressPass2(int rows) const
{
    if (!progressDialog)
        return;
    // The label first: the bar of the pass before never drops under it.
    progressDialog->setLabelText(tr("Processing Data (pass 2 of 4)"));
    // A negative count becomes 0, and Qt shows a range of 0 to 0 as a busy bar. With 200 rows the
    // range is 0 to 200, and reportProgressStep() advances the count.
    progressDialog->setRange(0, std::max(rows, 0));
    progressDialog->setValue(0);
    _control.setProgress(0);
    progressDialog->setCancelButtonText(tr("Cancel"));
    endPass(_eventTimer);
}

void vxReportBuilder::progressPass3(reProgress *progress) const
{
    if (!progressDialog)
        return;
    // Only a vxReportProgress can drive the dialog. For null or another kind of sink the cast
    // gives null and the bar stays where this pass puts it.
    if (auto *sink = dynamic_cast<vxReportProgress *>(progress))
        sink->setDialog(progressDialog, this);
    progressDialog->setLabelText(tr("Formatting Report (pass 3 of 4)"));
    // The pass starts from nothing, not from where pass 2 left the bar: the
    // sink's count (set_total) takes over from there.
    progressDialog->setValue(0);
    _control.setProgress(0);
    endPass(_eventTimer);
}

void vxReportBuilder::progressPass4() const
{
    if (!progressDialog)
        return;
    progressDialog->setLabelText(tr("Displaying Report (pass 4 of 4)"));
    // A null text removes the Cancel button. progressDisplay() puts it back for a page that goes
    // in by steps and can be stopped.
    progressDialog->setCancelButtonText(QString());
    progressDialog->setRange(0, 1);
    // Empty until the page is in: a page that goes in piece by piece counts
    // its pieces from here (progressDisplay), so the bar never goes back.
    progressDialog->setValue(0);
    _control.setProgress(0);
    endPass(_eventTimer);
}

void vxReportBuilder::progressDisplay(int steps)
{
    if (!progressDialog)
        return;
    progressDialog->setLabelText(tr("Displaying Report (pass 4 of 4)"));
    // At least 1, since a range of 0 to 0 would turn the bar into a busy indicator.
    progressDialog->setRange(0, std::max(steps, 1));
    progressDialog->setValue(0);
    progressDialog->setCancelButtonText(tr("Cancel"));
    // While the text goes in, the window can be read, scrolled and used.
    setModality(progressDialog, Qt::NonModal);
    QCoreApplication::processEvents();
}

// Returns true when the user has cancelled and the caller should stop. Without a dialog it returns
// false, so the page still goes in completely.
bool vxReportBuilder::progressDisplayStep(int done)
{
    if (!progressDialog)
        return false;
    // Each step took about as long as the window may wait: events now.
    showProgress(done);
    return progressDialog && progressDialog->wasCanceled();
}

void vxReportBuilder::progressReset()
{
    if (!progressDialog)
        return;
    progressDialog->reset();
    // reset() does not hide the dialog once progressPass1() has switched auto close off. The
    // modality is set after hiding, when no extra hide and show is needed for it.
    progressDialog->hide();
    progressDialog->setWindowModality(Qt::ApplicationModal);
}

// Counts a step on whichever thread calls it; the dialog is touched only if that is the window
// thread.
void vxReportBuilder::reportProgressStep() const
{
    _control.step();
    processPendingEvents();
}

bool vxReportBuilder::processPendingEvents() const
{
    // Rows printed as they are read come on the statement thread: it only
    // counts them and looks at the control; the window thread, waiting for
    // it (vxReportStatements), shows the progress meanwhile.
    if (!onWindowThread() || !progressDialog)
        return canceled();
    // A timer that was never started counts as due. With steps 10 ms apart, events run at about
    // every fifth step, so handling them does not slow down the rows.
    if (!_eventTimer.isValid() || _eventTimer.elapsed() >= kEventInterval) {
        showProgress(_control.progress());
        _eventTimer.restart();
    }
    // Tested again because the events just run may have destroyed the dialog. The cancel is passed
    // on to _control, where code on the statement thread can see it too.
    if (progressDialog && progressDialog->wasCanceled())
        _control.setCancelled(true);
    return canceled();
}

void vxReportBuilder::beep()
{
    // Counted even when no sound is made, as in a program that has only a QCoreApplication.
    ++beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int vxReportBuilder::beepCount()
{
    return beeps;
}

QString noRecordsText()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("vxReportBuilder", text); };
    // The first arg() call fills the nine lowest numbers, %1 to %9, and the second call the
    // remaining %10 and %11. A translated text must not contain a percent sign followed by a
    // digit, or the second call would take it for a lower number and fill the wrong place.
    return QStringLiteral("<center><b>%1</b></center><br><br><br><blockquote>%2<ol>"
                          "<li>%3</li><li>%4</li><li>%5</li><li>%6</li><li>%7</li><li>%8</li><li>%9</li>"
                          "<li>%10</li><li>%11</li></ol></blockquote>")
        .arg(tr("No Matching Records Found!"), tr("Possible reasons for no matching records being found:"),
            tr("No Query Engines run has been made yet, so the project holds no data."),
            tr("The site may not rank within the top 3 pages for the selected keywords. The number of pages "
               "retrieved is set under Engine Properties in the Tools section."),
            tr("A custom report may have filtered out every record. Reset its filter."),
            tr("A domain name may be mistyped."), tr("The keywords may not appear on the site's pages."),
            tr("There may be limited or no connection to some of the selected engines."),
            tr("A firewall may be blocking the program. Add both corvelle and trovik to its allow list."))
        .arg(tr("Positions that change from query to query, or differ from a search in a browser, may come "
                "from engines updating their indexes. Try again later."),
            tr("Pages targeted at Google may be in its supplemental results. Validate the pages with a "
               "public "
               "HTML validator, correct the errors and wait a couple of weeks."));
}
