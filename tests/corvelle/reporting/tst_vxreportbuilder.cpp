// The report builder: defaults, placeholders, settings reaching the printers,
// the run sequence with its pages, and the four progress passes with Cancel.

#include <QBuffer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include "re_detail.h"
#include "re_report.h"
#include "tprogressrecorder.h"
#include "vxproject.h"
#include "vxreportbuilder.h"
#include "vxreportprogress.h"

namespace {

// A report of `rows` rows of two values, the first with a "<" in it.
class tBuilder : public vxReportBuilder
{
public:
    int type() const override { return 0; }
    int style() const override { return 0; }
    int kind() const override { return 1; }
    int id() const override { return 7; }
    QString tablePrefix() const override { return QStringLiteral("t_"); }
    QString name() const override { return QStringLiteral("Test Report"); }
    // The new builder starts from the default members; values set here, such as rows, text or
    // fail, don't carry over.
    vxReportBuilder *clone() const override { return new tBuilder; }
    QString defaultName() const override { return QStringLiteral("Test Name"); }
    QString defaultTitle() const override { return QStringLiteral("Test Title"); }
    QString defaultSubTitle() const override { return QStringLiteral("By Test"); }
    QString dateFrom() const override { return from; }
    // Deliberately a text that isn't a date: placeholders() expects [[last_date]] to come out
    // empty for it, while the ISO text of dateFrom() becomes a date in the locale's short format.
    QString dateTo() const override { return QStringLiteral("no date"); }

    // Counts the calls of doReport(), failed ones included, so a test can tell a rebuilt report
    // from one that was only printed again.
    int builds = 0;
    bool fail = false;
    int rows = 3;
    QString text = QStringLiteral("a<b&c>"); // the first value of every row
    // Rows added since the builder was made. A second build adds to it instead of starting over,
    // so it matches the tree only after a single build.
    int steps = 0;
    unsigned long pauseUs = 0; // after each row
    QStringList labels; // the progress label at the start of the build and after pass 2 began
    QString from = QStringLiteral("2024-03-05");
    crReportSettings &settingsRef() { return _settings; }
    void setQuery(const QString &query) { _query = query; }
    rePrinterCSV &csv() { return _csvPrinter; }
    rePrinterSQL &sql() { return _sqlPrinter; }
    reRichTextLegend &legend() { return _legend; }
    reRichTextNotes &notesPart() { return _notes; }

protected:
    // Builds a flat tree with one detail per row straight under _report. A build that is canceled
    // partway still returns true and leaves the rows made so far; false is kept for the failure
    // that a test asks for through fail.
    bool doReport() override
    {
        ++builds;
        // The dialog pointer is static and null in the tests that show no progress, so labels
        // stays empty there.
        if (progressDialog)
            labels << progressDialog->labelText();
        if (fail)
            return false;
        // One builder may build several times, so the two headings replace the earlier ones and
        // the columns stay at two.
        _headings.clear();
        _headings.append(rePrinterHeading(QStringLiteral("Name"), -1, false, -1, -1));
        _headings.append(rePrinterHeading(QStringLiteral("N"), -1, false, -1, -1));
        // The pass is told the number of rows because the loop reports one step for each of them.
        progressPass2(rows);
        if (progressDialog)
            labels << progressDialog->labelText();
        // The flag is read before a row starts. A cancel that arrives during a row lets that row
        // be finished, which keeps steps equal to the number of details in the tree.
        for (int i = 0; i < rows && !canceled(); ++i) {
            reportProgressStep();
            auto *detail = new reDetail;
            _report->add(detail);
            detail->_values << reValue(text) << reValue(QString::number(i));
            ++steps;
            if (pauseUs)
                QThread::usleep(pauseUs);
        }
        return true;
    }
};

// Presses the dialog's Cancel once its label reads `label` (checked whenever
// the run lets events through).
class tCanceller : public QObject
{
public:
    // Watching starts in the constructor, so the object has to be made before the run it is to
    // interrupt. The dialog is not owned and must outlive it.
    tCanceller(QProgressDialog *dialog, const QString &label)
        : _dialog(dialog)
        , _label(label)
    {
        // The timer can fire only when events are processed, so the click lands inside the run, at
        // a point where the builder or printer lets events through.
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            if (_pressed || _dialog->labelText() != _label)
                return;
            // Without a button this tick does nothing and a later one tries again.
            if (auto *button = _dialog->findChild<QPushButton *>()) {
                // Set before the click, because click() runs the connected slots at once, and a
                // tick arriving from within them must not press a second time.
                _pressed = true;
                button->click();
            }
        });
        _timer.start();
    }
    bool pressed() const { return _pressed; }

private:
    QProgressDialog *_dialog;
    QString _label;
    QTimer _timer;
    bool _pressed = false;
};

} // namespace

// Qt Test calls initTestCase() first and then the other slots in the order they are declared. The
// tests make their own builders but share static state: the current project, the beep counter and
// the progress dialog pointer.
class tst_vxReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void settingsReachThePrinters();
    void placeholders();
    void runSequence();
    void outputTypes();
    void printsIntoADevice_data();
    void printsIntoADevice();
    void failedBuild();
    void cancelPages();
    void unescape();
    void progressPasses();
    void cancelWhileBuilding();
    void cancelWhilePrinting();
    void progressNeverGoesBack();
};

void tst_vxReportBuilder::initTestCase()
{
    // A fixed default locale keeps dates and numbers independent of the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    vxProject project;
    // A temporary project is what makes [[project]] read "temporary (memory)" in the tests below.
    project.setTemporary();
    currentProject = project;
}

void tst_vxReportBuilder::defaults()
{
    tBuilder report;
    // initialize() takes the name, title and subtitle from the builder's virtual defaults, and the
    // other settings checked here get their defaults too.
    report.initialize();
    const crReportSettings &s = report.settings();
    QCOMPARE(s._Name, QStringLiteral("Test Name"));
    QCOMPARE(s._Title, QStringLiteral("Test Title"));
    QCOMPARE(s._SubTitle, QStringLiteral("By Test"));
    QCOMPARE(int(s.crLegend.size()), 2);
    QCOMPARE(s.crLegend.at(0)._Prompt, QStringLiteral("Project:"));
    // Settings keep their placeholders unexpanded; they are replaced when the report is prepared
    // or a text is substituted.
    QCOMPARE(s.crLegend.at(0)._Content, QStringLiteral("<b>[[project]]</b>"));
    QCOMPARE(s.crLegend.at(1)._Content, QStringLiteral("[[datetime]]"));
    QCOMPARE(s.crLayout.crMargins._Left, 0.5f);
    QCOMPARE(s._Font, QStringLiteral("Verdana,8,-1,5,50,0,0,0,0,0"));
    QCOMPARE(s._Header, QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>"));
    QVERIFY(s._Footer.contains(
        QStringLiteral("This report was produced by <span style='font-weight:600'>Corvelle 6.0</span>")));
    QCOMPARE(s.crExporting.crCsv._Sep, QStringLiteral(","));
    // Stored escaped, as the four characters backslash, r, backslash, n. The printer receives the
    // two real control characters, as settingsReachThePrinters() checks.
    QCOMPARE(s.crExporting.crCsv._RowSep, QStringLiteral("\\r\\n"));
    QCOMPARE(s.crExporting.crCsv._ShowHeader, 1);
    QCOMPARE(s.crExporting.crXml._UseHeaders, 1);
    QCOMPARE(s.crExporting.crSql._DropTable, 1);
    QCOMPARE(s.crExporting.crSql._ExtendedInsert, 0);
    QCOMPARE(s.crEmail._SentFrom, QStringLiteral("[[contact]] <[[email]]>"));
    QCOMPARE(s.crEmail._Subject, QStringLiteral("Attached is your [[title]] Report"));
    QCOMPARE(
        s.crEmail._Filename, QStringLiteral("[[project_name]]_[[clean_report_name]]_[[yyyy]][[MM]][[dd]]"));
    QCOMPARE(s.crNotes._Position, 0);
    QVERIFY(s.crNotes._Text.isNull());
    // The font is read back from the stored description: its first field gives Verdana and its
    // second gives 8 points.
    QCOMPARE(report.font().family(), QStringLiteral("Verdana"));
    QCOMPARE(report.font().pointSize(), 8);
}

void tst_vxReportBuilder::settingsReachThePrinters()
{
    tBuilder report;
    report.initialize();
    crReportSettings &s = report.settingsRef();
    s._Title = QStringLiteral("Sales [[project]]");
    s.crExporting.crCsv._Sep = QStringLiteral("\\t");
    s.crExporting.crSql._ExtendedInsert = 1;
    s.crNotes._Position = 3;
    s.crNotes._Text = QStringLiteral("Notes of [[title]]");
    s.crLegend.erase(s.crLegend.begin());
    // The settings were edited after initialize(), so prepare() has to carry them to the printers,
    // legend, notes and chart before these can be checked.
    report.prepare();
    QCOMPARE(report.headings()._title, QStringLiteral("Sales temporary (memory)"));
    // Placeholders inside an inserted title are not all expanded. The header takes the title as it
    // was typed and keeps [[project]], while the title in the headings above is expanded to "Sales
    // temporary (memory)".
    QCOMPARE(report.richTextPrinter()._header,
        QStringLiteral("<p><font size=+3><b>Sales [[project]]</b></font><br>By Test</p>"));
    QCOMPARE(report.richTextPrinter()._font, QStringLiteral("8pt Verdana"));
    QCOMPARE(report.richTextPrinter()._font_size, QStringLiteral("x-small"));
    QCOMPARE(report.csv()._separator, QStringLiteral("\t"));
    QCOMPARE(report.csv()._row_separator, QStringLiteral("\r\n"));
    QVERIFY(report.csv()._show_header);
    QVERIFY(report.sql()._extended_insert);
    // Two default pairs less the erased project pair leave only the run date.
    QCOMPARE(report.legend()._items.size(), 1);
    QCOMPARE(report.legend()._items.at(0).first, QStringLiteral("Run Date:"));
    QCOMPARE(report.notesPart()._position, 3);
    QCOMPARE(report.notesPart()._items.at(0).second, QStringLiteral("Notes of Sales [[project]]"));
    QCOMPARE(report.notes(), QStringLiteral("Notes of Sales [[project]]"));
    const vxChartParams &chart = report.chartParams();
    // The chart gets the expanded title, like the headings and unlike the rich text header.
    QCOMPARE(chart.headerFooterText(vxChartParams::Header), QStringLiteral("Sales temporary (memory)"));
    QCOMPARE(chart.headerFooterText(vxChartParams::Header2), QStringLiteral("By Test"));
    QCOMPARE(chart.headerFooter(vxChartParams::Header).font.pointSize(), 24);
    QCOMPARE(chart.headerFooter(vxChartParams::Header).font.weight(), QFont::Bold);
    QVERIFY(chart.headerFooter(vxChartParams::Header).useRelativeSize);
    QCOMPARE(chart.headerFooter(vxChartParams::Header).relativeSize, 40);
    // A legend without items prints no pairs.
    s.crLegend.clear();
    // The same builder is prepared a second time, so the legend must be filled afresh from the
    // settings: the one item left from the first call has to go.
    report.prepare();
    QVERIFY(report.legend()._items.isEmpty());
}

void tst_vxReportBuilder::placeholders()
{
    tBuilder report;
    report.initialize();
    crReportSettings &s = report.settingsRef();
    s._Name = QStringLiteral("My / Report\\x");
    s._Title = QStringLiteral("T [[date]] [[sub_title]]");
    s._SubTitle = QStringLiteral("Sub");
    report.setQuery(QStringLiteral("SELECT 1 WHERE a &lt; 2"));
    // Names match in any case. The order of replacement shows in the result: [[sub_title]] inside
    // the inserted title is still replaced, but [[date]] stays as it is.
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[TITLE]]")), QStringLiteral("T [[date]] Sub"));
    // The clean name drops the spaces, the slash and the backslash, so "My / Report\x" gives
    // "MyReportx"; the plain name keeps them.
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[clean_report_name]]|[[report_name]]")),
        QStringLiteral("MyReportx|My / Report\\x"));
    // The first date is formatted by the locale, and "no date" gives nothing, which leaves the
    // hyphen at the end.
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[first_date]]-[[last_date]]")),
        QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat) + QStringLiteral("-"));
    // The query's "&lt;" is neither decoded nor escaped again, and a placeholder with an unknown
    // name stays in the text.
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[query]] [[unknown]]")),
        QStringLiteral("SELECT 1 WHERE a &lt; 2 [[unknown]]"));
    QCOMPARE(
        report.substitutePlaceholders(QStringLiteral("[[project]]")), QStringLiteral("temporary (memory)"));
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[date]]")),
        QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // Values go in as they are.
    s._Title = QStringLiteral("<b>x</b>");
    QCOMPARE(report.substitutePlaceholders(QStringLiteral("[[title]]")), QStringLiteral("<b>x</b>"));
}

void tst_vxReportBuilder::runSequence()
{
    tBuilder report;
    report.initialize();
    report.prepare();
    const QString first = report.run(1);
    QCOMPARE(report.builds, 1);
    // Rich text output escapes the markup characters of a value; the CSV below prints the same
    // value unchanged between quotes.
    QVERIFY(first.contains(QStringLiteral("<td>a&lt;b&amp;c&gt;</td>")));
    QVERIFY(!report.isStale());
    // Same output type, not stale: no query, no print, the same text.
    QCOMPARE(report.run(1), first);
    QCOMPARE(report.builds, 1);
    // Another type only prints the tree again.
    const QString csv = report.run(2);
    QCOMPARE(report.builds, 1);
    QCOMPARE(csv,
        QStringLiteral("\"Name\",\"N\"\r\n\"a<b&c>\",\"0\"\r\n\"a<b&c>\",\"1\"\r\n\"a<b&c>\",\"2\"\r\n"));
    QCOMPARE(report.lastOutputType(), 2);
    // The output type is the same as in the last run, so only the stale flag can bring about the
    // second build.
    report.setStale(true);
    report.run(2);
    QCOMPARE(report.builds, 2);
}

void tst_vxReportBuilder::outputTypes()
{
    tBuilder report;
    report.initialize();
    report.prepare();
    QVERIFY(report.run(6).startsWith(QStringLiteral("<html>")));
    const QString xml = report.run(3);
    QVERIFY2(xml.contains(QStringLiteral("<Name>a&lt;b&amp;c&gt;</Name>")), qPrintable(xml));
    // The run of type 4 that follows matters: asking for type 3 twice in a row, with nothing
    // stale, would return the text already kept, and the changed setting would not show.
    report.settingsRef().crExporting.crXml._UseHeaders = 0;
    QVERIFY(report.run(4).contains(QStringLiteral("INSERT")));
    const QString plain = report.run(3);
    // Without headings the tags are numbered by column from 1, so the value that stood under Name
    // is now in Col1.
    QVERIFY2(plain.contains(QStringLiteral("<Col1>a&lt;b&amp;c&gt;</Col1>")), qPrintable(plain));
}

void tst_vxReportBuilder::printsIntoADevice_data()
{
    // The column name must be the same as the variable in QFETCH, which looks the value up by it.
    QTest::addColumn<int>("outputType");
    QTest::newRow("rich text") << 1;
    QTest::newRow("csv") << 2;
    QTest::newRow("xml") << 3;
    QTest::newRow("sql") << 4;
}

// Printed into a device, a run gives the bytes of its text in UTF-8 and
// keeps no text; a device that stops taking bytes fails the print.
void tst_vxReportBuilder::printsIntoADevice()
{
    QFETCH(int, outputType);
    tBuilder report;
    report.initialize();
    report.prepare();
    // Many times the stream's buffer, with texts beyond ASCII and a
    // character outside the basic plane.
    report.rows = 3000;
    // The quotes, apostrophe and angle brackets put the escaping of the different printers to
    // work. The last character takes two UTF-16 units and four UTF-8 bytes, so it would come out
    // wrong if a chunk boundary split it.
    report.text = QStringLiteral("ä€ \"q\" ' <%1> \U0001F600").arg(QChar(0xFFFD));
    const QString text = report.run(outputType);
    // Makes sure the text is long enough to need many writes; a short one would not test how the
    // pieces join.
    QVERIFY(text.size() > 60000);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Marking the report stale makes the device run build again, so the count goes to 2, and it
    // stays there when the text is printed from the same tree later.
    report.setStale(true);
    QCOMPARE(report.run(outputType, nullptr, &buffer), QString());
    QCOMPARE(report.builds, 2);
    // The earlier text run is the reference: the device must hold exactly its UTF-8 bytes, with
    // nothing missing at the end.
    QCOMPARE(buffer.data(), text.toUtf8());
    QVERIFY(report.output().isEmpty());
    // The text is printed again when asked for.
    QCOMPARE(report.run(outputType), text);
    QCOMPARE(report.builds, 2);

    class tFullDevice : public QIODevice
    {
    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64 size) override
        {
            // The limit is 4096 bytes over all writes together. After 4000 bytes a write of 500
            // takes 96, and the next one takes none and returns -1 as an error.
            const qint64 taken = std::min<qint64>(size, 4096 - _taken);
            _taken += taken;
            return taken > 0 ? taken : -1;
        }
        qint64 _taken = 0;
    } full;
    full.open(QIODevice::WriteOnly);
    // Prints the tree of the last run without building; the report is far larger than the device's
    // limit, so the error has to come back as false.
    QVERIFY(!report.printReport(outputType, &full));
}

void tst_vxReportBuilder::failedBuild()
{
    tBuilder report;
    report.initialize();
    report.fail = true;
    // The counter is static and other tests raise it too, so only the difference is compared.
    const int beeps = vxReportBuilder::beepCount();
    const QString page = report.run(1);
    // Split at "<p>", the page has an empty field 0, the heading in field 1 and the rest from
    // field 2. Adding that rest to the expected start fixes the opening exactly and leaves the
    // longer explanation to the next check.
    QCOMPARE(page,
        QStringLiteral(
            "<p><font size=+3><b>Failed Creating Report</b></font><br>No Data or SQL Syntax Problem</p><p>")
            + page.section(QStringLiteral("<p>"), 2));
    QVERIFY(page.contains(QStringLiteral("go to the Query Engines task")));
    QCOMPARE(vxReportBuilder::beepCount(), beeps + 1);
    QVERIFY(!report.report());
    QVERIFY(report.runFailed());
    // The next run builds again.
    report.fail = false;
    // No stale flag is set here: a failed run leaves no tree, and that alone must lead to a new
    // build.
    report.run(1);
    QCOMPARE(report.builds, 2);
    QVERIFY(report.report());
    QVERIFY(!report.runFailed());
}

void tst_vxReportBuilder::cancelPages()
{
    tBuilder report;
    report.initialize();
    report.run(1);
    // Without a cancel, canceledOutput() is simply the report's own output.
    QCOMPARE(report.canceledOutput(), report.output());
    const int beeps = vxReportBuilder::beepCount();
    report.setCanceled(true);
    QCOMPARE(report.canceledOutput(), QStringLiteral("<p><font size=+3><b>Report Canceled</b></font>"));
    QCOMPARE(vxReportBuilder::beepCount(), beeps + 1);
    // A build asked for while the flag is set makes no tree.
    QVERIFY(!report.generateReport());
    QVERIFY(!report.report());
    // The next run clears the flag first.
    report.setStale(true);
    report.run(1);
    QVERIFY(!report.canceled());
    QVERIFY(report.report());
}

void tst_vxReportBuilder::unescape()
{
    // The literal holds a backslash and a t as two characters, and they become one tab.
    QCOMPARE(vxReportBuilder::unescape(QStringLiteral("a\\tb")), QStringLiteral("a\tb"));
    QCOMPARE(vxReportBuilder::unescape(QStringLiteral("\\r\\n")), QStringLiteral("\r\n"));
    QCOMPARE(vxReportBuilder::unescape(QStringLiteral("plain")), QStringLiteral("plain"));
    // An unknown escape keeps its backslash, so other text passes through unchanged.
    QCOMPARE(vxReportBuilder::unescape(QStringLiteral("a\\xb")), QStringLiteral("a\\xb"));
}

void tst_vxReportBuilder::progressPasses()
{
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    // Builders find the dialog through this static pointer, so it is set before the run and must
    // be cleared before the local dialog is destroyed.
    vxReportBuilder::progressDialog = &dialog;
    tBuilder report;
    report.initialize();
    report.rows = 10;
    vxReportProgress sink;
    report.run(1, &sink);
    // The first label is read as doReport() begins, so pass 1 is already announced by then; the
    // second is read right after progressPass2().
    QCOMPARE(
        report.labels, (QStringList { "Running SQL Query (pass 1 of 4)", "Processing Data (pass 2 of 4)" }));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Test Title - By Test"));
    QCOMPARE(sink.dialog(), &dialog); // pass 3 handed the dialog to the sink
    QCOMPARE(dialog.labelText(), QStringLiteral("Displaying Report (pass 4 of 4)"));
    QVERIFY(!dialog.findChild<QPushButton *>()); // no Cancel in pass 4
    QCOMPARE(dialog.value(), 0); // empty until the page is in
    QVERIFY(dialog.isVisible());
    // run() leaves the dialog open in pass 4, and progressReset() hides it. It is called while the
    // pointer is still set.
    vxReportBuilder::progressReset();
    QVERIFY(!dialog.isVisible());
    vxReportBuilder::progressDialog = nullptr;
}

void tst_vxReportBuilder::cancelWhileBuilding()
{
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    vxReportBuilder::progressDialog = &dialog;
    tBuilder report;
    report.initialize();
    report.rows = 100000;
    report.pauseUs = 50; // about 5 s if nothing stops it
    tCanceller canceller(&dialog, QStringLiteral("Processing Data (pass 2 of 4)"));
    report.run(1);
    QVERIFY(canceller.pressed());
    QVERIFY(report.canceled());
    QVERIFY2(report.steps < report.rows, qPrintable(QString::number(report.steps)));
    QCOMPARE(report.canceledOutput(), QStringLiteral("<p><font size=+3><b>Report Canceled</b></font>"));
    // The tree built before the cancel stays.
    QVERIFY(report.report());
    // Each step added one detail under the root, so equal counts show that the partial tree is
    // intact.
    QCOMPARE(report.report()->_children.size(), report.steps);
    vxReportBuilder::progressReset();
    vxReportBuilder::progressDialog = nullptr;
}

void tst_vxReportBuilder::cancelWhilePrinting()
{
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    vxReportBuilder::progressDialog = &dialog;
    tBuilder report;
    report.initialize();
    // Enough rows for the printing pass to last until the canceller's timer sees its label.
    report.rows = 400000;
    vxReportProgress sink;
    tCanceller canceller(&dialog, QStringLiteral("Formatting Report (pass 3 of 4)"));
    const QString csv = report.run(2, &sink);
    QVERIFY(canceller.pressed());
    QVERIFY(report.canceled());
    QCOMPARE(report.steps, report.rows); // the tree was whole
    // A complete CSV has a heading line and one line per row, 400001 line ends here, so fewer than
    // 400000 shows that printing stopped early.
    QVERIFY2(csv.count(QLatin1Char('\n')) < report.rows,
        qPrintable(QString::number(csv.count(QLatin1Char('\n')))));
    QCOMPARE(report.canceledOutput(), QStringLiteral("<p><font size=+3><b>Report Canceled</b></font>"));
    vxReportBuilder::progressReset();
    vxReportBuilder::progressDialog = nullptr;
}

// What the bar shows never goes back within a pass: each pass starts from
// its own beginning, and the next one's start shows under its own label.
void tst_vxReportBuilder::progressNeverGoesBack()
{
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    vxReportBuilder::progressDialog = &dialog;
    // With CORVELLE_SCREENSHOT_DIR set (under a display), the dialog on
    // either side of each change of pass and each step back.
    const QString shots = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    // The recorder must exist before the run so that it sees the passes from the start. An unset
    // variable gives an empty string, and then no pictures are asked for.
    tProgressRecorder recorder(&dialog, !shots.isEmpty());
    tBuilder report;
    report.initialize();
    report.rows = 600000; // the printing pass long enough to show part of its way
    vxReportProgress sink;
    report.run(2, &sink);
    // Without proof that pass 3 was recorded, an empty list of steps back could just mean that
    // nothing was watched.
    QVERIFY2(recorder.labels.contains(QStringLiteral("Formatting Report (pass 3 of 4)")),
        qPrintable(recorder.labels.join(QStringLiteral("; "))));
    // The pictures are saved before the check on steps back, because a failed QVERIFY2 leaves the
    // function and they are needed most then.
    if (!shots.isEmpty() && QDir().mkpath(shots))
        recorder.saveFrames(QDir(shots).filePath(QStringLiteral("report-progress.png")));
    QVERIFY2(recorder.back.isEmpty(), qPrintable(recorder.back.join(QStringLiteral("; "))));
    vxReportBuilder::progressReset();
    vxReportBuilder::progressDialog = nullptr;
}

// Supplies main() with the application object that the dialogs need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_vxReportBuilder)
#include "tst_vxreportbuilder.moc"
