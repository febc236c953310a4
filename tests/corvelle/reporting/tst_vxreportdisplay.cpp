// Reports shown by the report manager on the sample project (three real
// query runs of the demo engine): each output form in the browser or the
// chart widget, the query page, run-last, double click and Return with their
// keys, the size warning, saving and printing.

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>

#include <QAbstractTextDocumentLayout>
#include <QImageReader>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

#include "tmanagerfixture.h"
#include "tprogressrecorder.h"
#include "treportcolumns.h"
#include "tsampleproject.h"
#include "vxcustomreportitem.h"
#include "vxprinter.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportsizewarningbase.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;
const QString kBanner = QStringLiteral("<center><font size=+6 color=tomato>*** Sample Report ***</font></center><hr>");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The view's text without its empty lines (between the parts of a table
// shown piece by piece there is one) and the run's time.
QStringList shownLines(const QTextBrowser *browser)
{
    QStringList lines = browser->toPlainText().split(QLatin1Char('\n'));
    lines.removeAll(QString());
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Run Date:")); });
    return lines;
}

// The left edges of table's columns, read through its first row of cells
// that span one column each; empty without one.
QList<int> columnLefts(QTextDocument *document, QTextTable *table)
{
    for (int row = 0; row < table->rows(); ++row) {
        QList<int> lefts;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.columnSpan() != 1 || cell.rowSpan() != 1)
                break;
            lefts << qRound(document->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).left());
        }
        if (lefts.size() == table->columns())
            return lefts;
    }
    return {};
}

int pdfPages(const QByteArray &pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type/Page\n"));
}

// Presses the progress dialog's Cancel while a page goes into the view, once
// the view shows some of it (and ready says so, when given).
class tDisplayCanceller : public QObject
{
public:
    explicit tDisplayCanceller(const QTextBrowser *browser, std::function<bool()> ready = {})
    {
        _timer.setInterval(1);
        connect(&_timer, &QTimer::timeout, this, [this, browser, ready] {
            QProgressDialog *dialog = vxReportBuilder::progressDialog;
            if (_pressed || !dialog || dialog->labelText() != QLatin1String("Displaying Report (pass 4 of 4)")
                || browser->document()->isEmpty() || (ready && !ready()))
                return;
            if (auto *button = dialog->findChild<QPushButton *>(); button && button->isVisible()) {
                _pressed = true;
                button->click();
            }
        });
        _timer.start();
    }
    bool pressed() const { return _pressed; }

private:
    QTimer _timer;
    bool _pressed = false;
};

} // namespace

class tst_vxReportDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void outputs();
    void chartAndQuery();
    void keys();
    void sizeWarning();
    void save();
    void print();
    void pieces();
    void cancelAfterLines();
    void positionChangeReadsWhole_data();
    void positionChangeReadsWhole();
    void progressNeverGoesBack();

private:
    void select(int stockRow, int customRow = -1);
    vxReportBuilder *current() const { return _host->manager->currentReport(); }

    QTemporaryDir _dir;
    tSampleProject _sample;
    std::unique_ptr<tManagerHost> _host;
    Qt::KeyboardModifiers _held = Qt::NoModifier;
};

void tst_vxReportDisplay::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
    QVERIFY2(_sample.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_sample.error()));
    std::unique_ptr<vxReportBuilder> chart(kFactory.create(1, 1));
    crPositionSummary columns;
    columns._Type = 2;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("COUNT")));
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    crReportSettings settings = chart->settings();
    settings._Name = QStringLiteral("Results chart");
    chart->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(chart.get()));

    _host = std::make_unique<tManagerHost>();
    _host->window.show();
    _host->manager->setModifierSource([this] { return _held; });
    _host->manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
}

void tst_vxReportDisplay::cleanupTestCase()
{
    _host.reset();
    _sample.close();
}

void tst_vxReportDisplay::init()
{
    _held = Qt::NoModifier;
    vxReportKeys::columnarThreshold.setValue(0);
}

void tst_vxReportDisplay::select(int stockRow, int customRow)
{
    QTreeWidgetItem *item = _host->manager->listView()->topLevelItem(stockRow);
    if (customRow >= 0)
        item = item->child(customRow);
    _host->manager->listView()->setCurrentItem(item);
}

// Each text form: what the run printed, shown as rich or plain text, with
// the font and tab stops of its kind, and the display recorded.
void tst_vxReportDisplay::outputs()
{
    vxReportManager &manager = *_host->manager;
    QTextBrowser *browser = _host->browser;
    select(0);
    qRegisterMetaType<QTreeWidgetItem *>();
    QSignalSpy displayed(&manager, &vxReportManager::reportDisplayed);

    manager.runAsHTML();
    QCOMPARE(_host->stack->currentIndex(), 0);
    QCOMPARE(manager.displayedType(), 1);
    QCOMPARE(manager.displayedReport(), current());
    QCOMPARE(displayed.count(), 1);
    QVERIFY(current()->output().startsWith(QLatin1String("<html>")));
    QVERIFY(browser->toPlainText().contains(QLatin1String("example shop")));
    QVERIFY(!browser->toPlainText().contains(QLatin1String("<td")));
    QCOMPARE(browser->font().family(), QStringLiteral("Verdana"));

    manager.runAsCSV();
    QCOMPARE(manager.displayedType(), 2);
    QCOMPARE(browser->toPlainText(), current()->output().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QCOMPARE(browser->font().family(), QStringLiteral("Courier"));
    manager.runLast();
    QCOMPARE(manager.displayedType(), 2);

    manager.runAsXML();
    QCOMPARE(manager.displayedType(), 3);
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("<?xml")));
    QCOMPARE(browser->tabStopDistance(), 20.0);
    manager.runAsSQL();
    QCOMPARE(manager.displayedType(), 4);
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("---")));

    // The page's source is recorded as the page: run-last shows the page.
    manager.runRawHTML();
    QCOMPARE(manager.displayedType(), 1);
    QVERIFY(browser->toPlainText().startsWith(QLatin1String("<html>")));
    manager.runLast();
    QCOMPARE(manager.displayedType(), 1);
    QVERIFY(!browser->toPlainText().startsWith(QLatin1String("<html>")));
    QCOMPARE(displayed.count(), 7);
}

// A chart report runs as a chart even from the page command; its query page
// comes on page 0 while the widget keeps the chart.
void tst_vxReportDisplay::chartAndQuery()
{
    vxReportManager &manager = *_host->manager;
    select(0, 0);
    QCOMPARE(current()->reportName(), QStringLiteral("Results chart"));
    QVERIFY(manager.isChartReport());
    manager.runAsHTML();
    QCOMPARE(manager.displayedType(), 6);
    QCOMPARE(_host->stack->currentIndex(), 1);
    QCOMPARE(_host->chart->data().cols(), 3); // the three keywords
    QCOMPARE(_host->chart->params().axisLabels(vxChartParams::BottomAxis),
        (QStringList { "example shop", "ten tips", "widgets" }));

    manager.showQueryHTML();
    QCOMPARE(_host->stack->currentIndex(), 0);
    QVERIFY(_host->browser->toPlainText().contains(QLatin1String("SELECT")));
    QCOMPARE(_host->chart->data().cols(), 3);
    QCOMPARE(current()->settings()._Troubleshooting, 0);

    select(0);
    manager.showQueryHTML();
    QCOMPARE(manager.displayedType(), 1);
    QVERIFY(_host->browser->toPlainText().contains(QLatin1String("SELECT")));
    QVERIFY(!_host->browser->toPlainText().contains(QLatin1String("example shop")));
    QCOMPARE(current()->settings()._Troubleshooting, 0);
}

// Double click, Return and Space with the keys held.
void tst_vxReportDisplay::keys()
{
    vxReportManager &manager = *_host->manager;
    select(1);
    QTreeWidgetItem *item = manager.currentItem();
    _held = Qt::ControlModifier | Qt::ShiftModifier;
    manager.doubleClick(item);
    QVERIFY(manager.displayedReport()->output().contains(kBanner));
    QVERIFY(!current()->header().contains(kBanner));
    _held = Qt::NoModifier;
    manager.doubleClick(item);
    QVERIFY(!manager.displayedReport()->output().contains(kBanner));
    QVERIFY(_host->browser->toPlainText().contains(QLatin1String("example shop")));

    _held = Qt::ControlModifier;
    manager.doubleClick(item);
    QVERIFY(_host->browser->toPlainText().contains(QLatin1String("SELECT")));
    _held = Qt::NoModifier;
    manager.returnPressed(item);
    QVERIFY(!_host->browser->toPlainText().contains(QLatin1String("SELECT")));
    _held = Qt::ControlModifier;
    manager.spacePressed(item);
    QVERIFY(_host->browser->toPlainText().contains(QLatin1String("SELECT")));

    // Double clicks on the real tree reach the manager.
    _held = Qt::NoModifier;
    manager.runAsCSV();
    QTest::mouseDClick(manager.listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
        manager.listView()->visualItemRect(item).center());
    QCOMPARE(manager.displayedType(), 1);
}

// Above the threshold the size dialog asks; Abort leaves the display as it was.
void tst_vxReportDisplay::sizeWarning()
{
    vxReportManager &manager = *_host->manager;
    select(2);
    manager.runAsCSV();
    const QString shown = _host->browser->toPlainText();
    vxReportKeys::columnarThreshold.setValue(1);
    select(0);

    tAnswerer answerer;
    bool abort = true;
    answerer.onDialog([&abort](QDialog *dialog) {
        auto *warning = qobject_cast<vxReportSizeWarningBase *>(dialog);
        if (warning)
            (abort ? warning->abortButton : warning->continueButton)->click();
    });
    manager.runAsSQL();
    QCOMPARE(answerer.dialogNames.size(), 1);
    QCOMPARE(manager.displayedType(), 2);
    QCOMPARE(_host->browser->toPlainText(), shown);

    // (Abort stores the threshold the dialog shows.)
    vxReportKeys::columnarThreshold.setValue(1);
    abort = false;
    manager.runAsSQL();
    QCOMPARE(answerer.dialogNames.size(), 2);
    QCOMPARE(manager.displayedType(), 4);
}

// Save: the name's extension, the run's text byte for byte, the sample name
// with Ctrl, a chart as PNG, and a file that cannot be written.
void tst_vxReportDisplay::save()
{
    vxReportManager &manager = *_host->manager;
    tAnswerer answerer;
    QString chosen;
    QString proposed;
    answerer.onDialog([&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            proposed = files->selectedFiles().value(0);
        if (!chosen.isEmpty())
            tChooseFile(dialog, chosen);
    });

    select(0);
    manager.runAsXML();
    chosen = _dir.filePath(QStringLiteral("saved"));
    manager.save();
    QCOMPARE(answerer.dialogNames.last(), QStringLiteral("save_report"));
    QVERIFY2(QFileInfo(proposed).fileName().startsWith(
                 QStringLiteral("PositionSummary_PositionSummary_%1").arg(QDate::currentDate().toString("yyyyMMdd"))),
        qPrintable(proposed));
    QCOMPARE(readAll(chosen + QStringLiteral(".xml")), current()->output().toUtf8());
    QCOMPARE(vxReportMruKeys::saveFolder.value(), _dir.path());

    manager.runAsHTML();
    chosen = _dir.filePath(QStringLiteral("page.htm"));
    _held = Qt::ControlModifier;
    manager.save();
    QVERIFY2(proposed.endsWith(QLatin1String("PositionSummary_PositionSummary_Sample")), qPrintable(proposed));
    QCOMPARE(readAll(chosen), current()->output().toUtf8());
    _held = Qt::NoModifier;

    // A file that exists is replaced after the question.
    manager.save();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).caption, QStringLiteral("File Already Exists"));

    // No file can be made there, not even by root.
    chosen = QStringLiteral("/proc/corvelle-report.html");
    manager.save();
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Failed saving report: '%1'").arg(chosen));

    // A write cut short (here by a file size limit, as by a full disk)
    // leaves the old file as it was.
    chosen = _dir.filePath(QStringLiteral("kept.html"));
    {
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old page") == 12);
    }
    rlimit limit {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit small { 1024, limit.rlim_max };
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    manager.save();
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    QVERIFY(current()->output().toUtf8().size() > 1024);
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Failed saving report: '%1'").arg(chosen));
    QCOMPARE(readAll(chosen), QByteArray("the old page"));

    select(0, 0);
    manager.runAsChart();
    chosen = _dir.filePath(QStringLiteral("chart.txt"));
    manager.save();
    QCOMPARE(QImageReader(chosen).format(), QByteArray("png"));
}

// Printing to a PDF: the page with the layout's margins and page numbers;
// a chart with the margins as its leading for that page only.
void tst_vxReportDisplay::print()
{
    vxReportManager &manager = *_host->manager;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    sharedPrinter = &printer;
    tAnswerer answerer;
    answerer.onDialog([](QDialog *dialog) {
        if (qobject_cast<QPrintDialog *>(dialog))
            dialog->accept();
    });

    select(0);
    manager.runAsHTML();
    printer.setOutputFileName(_dir.filePath(QStringLiteral("page.pdf")));
    manager.print();
    const QByteArray pdf = readAll(_dir.filePath(QStringLiteral("page.pdf")));
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type/Page") >= 1);

    select(0, 0);
    manager.runAsChart();
    vxChartParams before = _host->chart->params();
    printer.setOutputFileName(_dir.filePath(QStringLiteral("chart.pdf")));
    manager.print();
    QVERIFY(readAll(_dir.filePath(QStringLiteral("chart.pdf"))).startsWith("%PDF"));
    QCOMPARE(_host->chart->params().leadingLeft(), before.leadingLeft());
    QCOMPARE(_host->chart->params().leadingTop(), before.leadingTop());

    // The layout's orientation and margins: a landscape page is wider than
    // high, and wide margins leave less of the page, so more pages.
    select(0);
    manager.runAsHTML();
    vxReportBuilder *report = current();
    const crReportSettings stored = report->settings();
    struct Printed
    {
        QSizeF page;
        int pages = 0;
    };
    const auto printWith = [&](int orientation, float margin, const QString &name) {
        crReportSettings settings = stored;
        settings.crLayout._Orientation = orientation;
        settings.crLayout._Units = 0; // inches
        settings.crLayout.crMargins._Top = settings.crLayout.crMargins._Bottom = margin;
        settings.crLayout.crMargins._Left = settings.crLayout.crMargins._Right = margin;
        report->setSettings(settings);
        printer.setOutputFileName(_dir.filePath(name));
        manager.print();
        const QByteArray pdf = readAll(_dir.filePath(name));
        Printed printed;
        const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                                .match(QString::fromLatin1(pdf));
        if (box.hasMatch())
            printed.page = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
        printed.pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type/Page\n"));
        return printed;
    };
    const Printed portrait = printWith(0, 0.5f, QStringLiteral("portrait.pdf"));
    const Printed landscape = printWith(1, 0.5f, QStringLiteral("landscape.pdf"));
    const Printed narrow = printWith(0, 3.5f, QStringLiteral("narrow.pdf"));
    report->setSettings(stored);
    QVERIFY(portrait.page.height() > portrait.page.width());
    QVERIFY(landscape.page.width() > landscape.page.height());
    QVERIFY(portrait.pages >= 1);
    QVERIFY2(narrow.pages > portrait.pages, qPrintable(QStringLiteral("%1 %2").arg(narrow.pages).arg(portrait.pages)));

    // A cancelled setup prints nothing.
    answerer.onDialog({});
    printer.setOutputFileName(_dir.filePath(QStringLiteral("none.pdf")));
    manager.print();
    QVERIFY(!QFileInfo::exists(_dir.filePath(QStringLiteral("none.pdf"))));
    sharedPrinter = nullptr;
}

// A large page goes into the view piece by piece: the same rows as when it
// goes in whole; Cancel between pieces ends it with the cancel line after
// the rows shown so far, while save and print still take the whole report;
// past the view's size the tables go in as lines. Plain text likewise.
void tst_vxReportDisplay::pieces()
{
    vxReportManager &manager = *_host->manager;
    QTextBrowser *browser = _host->browser;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    sharedPrinter = &printer;
    tAnswerer answerer;
    QString chosen;
    answerer.onDialog([&](QDialog *dialog) {
        if (qobject_cast<QPrintDialog *>(dialog))
            dialog->accept();
        else
            tChooseFile(dialog, chosen);
    });
    select(0);
    manager.runAsHTML();
    QVERIFY(!manager.isDisplayPieced());
    const QStringList whole = shownLines(browser);
    const int wholeCharacters = browser->document()->characterCount();
    const QString page = current()->output();
    printer.setOutputFileName(_dir.filePath(QStringLiteral("whole.pdf")));
    manager.print();
    const int wholePages = pdfPages(readAll(_dir.filePath(QStringLiteral("whole.pdf"))));
    QVERIFY(wholePages >= 1);

    // Small pieces, tables cut after every row, one piece at a time.
    const QScopedValueRollback<int> pieceBytes(vxReportManager::displayPieceBytes, 256);
    const QScopedValueRollback<int> slices(vxReportManager::displaySliceMs, 0);
    QVERIFY2(page.size() > 8 * vxReportManager::displayPieceBytes, qPrintable(QString::number(page.size())));
    manager.runAsHTML();
    QVERIFY(manager.isDisplayPieced());
    QCOMPARE(shownLines(browser), whole);
    // The parts of a table (one empty line apart, all columns but the last
    // fixed) have the first part's columns: parts of a few rows, the first
    // with rows of data.
    {
        const QScopedValueRollback<int> partBytes(vxReportManager::displayPieceBytes, 2048);
        manager.runAsHTML();
        QTextDocument *document = browser->document();
        document->documentLayout()->documentSize();
        QTextTable *previous = nullptr;
        QList<int> lefts;
        int parts = 0;
        for (QTextFrame *frame : document->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table)
                continue;
            const QList<QTextLength> widths = table->format().columnWidthConstraints();
            const bool part = previous && table->firstPosition() == previous->lastPosition() + 2
                && table->columns() == previous->columns() && widths.size() == table->columns()
                && std::all_of(widths.begin(), widths.end() - 1, [](const QTextLength &width) {
                       return width.type() == QTextLength::FixedLength && width.rawValue() > 0;
                   });
            const QList<int> these = columnLefts(document, table);
            if (!part || lefts.isEmpty()) {
                lefts = these;
            } else if (!these.isEmpty()) {
                QCOMPARE(these, lefts);
                ++parts;
            }
            previous = table;
        }
        QVERIFY(parts > 0);
    }

    {
        tDisplayCanceller canceller(browser);
        manager.runAsHTML();
        QVERIFY(canceller.pressed());
    }
    const QStringList cut = shownLines(browser);
    QCOMPARE(cut.last(), QStringLiteral("Report Canceled"));
    QVERIFY2(cut.size() < whole.size(), qPrintable(QString::number(cut.size())));
    QCOMPARE(cut.mid(0, cut.size() - 1), whole.mid(0, cut.size() - 1));
    // The whole report, but for the run date: the runs may fall in different seconds.
    const auto undated = [](QString text) {
        return text.replace(QRegularExpression(QStringLiteral("Run Date:&nbsp;[^<]*")), QStringLiteral("Run Date:"));
    };
    const QString cutPage = current()->output();
    QCOMPARE(undated(cutPage), undated(page));
    chosen = _dir.filePath(QStringLiteral("cut.html"));
    manager.save();
    QCOMPARE(readAll(chosen), cutPage.toUtf8());
    printer.setOutputFileName(_dir.filePath(QStringLiteral("cut.pdf")));
    manager.print();
    QCOMPARE(pdfPages(readAll(_dir.filePath(QStringLiteral("cut.pdf")))), wholePages);

    // Past the view's size the tables go in as lines, their cells at the
    // columns' tab stops: the same rows and cells, each cell at its column.
    {
        const QScopedValueRollback<int> characters(vxReportManager::displayCharacters, wholeCharacters / 2);
        manager.runAsHTML();
    }
    const QStringList lined = shownLines(browser);
    QStringList cells;
    for (const QString &line : lined)
        cells << line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    QCOMPARE(cells, whole);
    QVERIFY2(lined.size() < whole.size(), qPrintable(QString::number(lined.size())));
    browser->document()->documentLayout()->documentSize();
    // The parts that went in as tables, up to the last before the lines,
    // have the first part's columns.
    {
        QList<int> first;
        int parts = 0;
        for (QTextFrame *frame : browser->document()->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            const QList<int> lefts
                = table && table->columns() > 1 ? columnLefts(browser->document(), table) : QList<int>();
            if (lefts.isEmpty())
                continue;
            if (first.isEmpty()) {
                first = lefts;
            } else {
                QCOMPARE(lefts, first);
                ++parts;
            }
        }
        QVERIFY(parts > 0);
    }
    int linedCells = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
        const QString text = block.text();
        if (tabs.isEmpty() || !text.contains(QLatin1Char('\t')))
            continue;
        int column = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('\t'))
                continue;
            ++column;
            if (i + 1 == text.size() || text.at(i + 1) == QLatin1Char('\t'))
                continue;
            QVERIFY2(column <= tabs.size(), qPrintable(text));
            const QTextLine line = block.layout()->lineForTextPosition(i + 1);
            QVERIFY(line.isValid());
            QVERIFY2(qAbs(line.cursorToX(i + 1) - line.x() - tabs.at(column - 1).position) < 1,
                qPrintable(QStringLiteral("%1 at %2: %3, tab %4")
                               .arg(text)
                               .arg(i + 1)
                               .arg(line.cursorToX(i + 1) - line.x())
                               .arg(tabs.at(column - 1).position)));
            ++linedCells;
        }
    }
    QVERIFY(linedCells > 0);

    manager.runAsCSV();
    QVERIFY(manager.isDisplayPieced());
    const QString csv = current()->output().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(browser->toPlainText(), csv);
    {
        tDisplayCanceller canceller(browser);
        manager.runAsCSV();
        QVERIFY(canceller.pressed());
    }
    const QString canceled = QStringLiteral("\nReport Canceled");
    const QString shown = browser->toPlainText();
    QVERIFY2(shown.endsWith(canceled), qPrintable(shown.right(100)));
    const QString part = shown.chopped(canceled.size());
    QVERIFY(part.size() < csv.size() && csv.startsWith(part));

    // While the page goes in, the window takes commands: another run takes
    // the view over, and the page stops going in.
    {
        bool ran = false;
        bool modal = true;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&] {
            QProgressDialog *dialog = vxReportBuilder::progressDialog;
            if (ran || !dialog || dialog->labelText() != QLatin1String("Displaying Report (pass 4 of 4)")
                || browser->document()->isEmpty())
                return;
            ran = true;
            modal = QApplication::activeModalWidget() != nullptr;
            manager.runAsCSV();
        });
        timer.start();
        manager.runAsHTML();
        QVERIFY(ran);
        QVERIFY(!modal);
    }
    QCOMPARE(manager.displayedType(), 2);
    QCOMPARE(browser->toPlainText(), csv);
    QVERIFY(!vxReportBuilder::progressDialog->isVisible());
    sharedPrinter = nullptr;
}

// Cancelled while its tables go in as lines, Position Change's page ends
// with the cancel line on a line of its own, after the last row shown whole
// (its change mark "--" included); save still takes the whole report.
void tst_vxReportDisplay::cancelAfterLines()
{
    vxReportManager &manager = *_host->manager;
    QTextBrowser *browser = _host->browser;
    auto *change = manager.findStandardItem(12, 1);
    QVERIFY(change);
    QCOMPARE(change->text(0).section(QLatin1Char(' '), 0, 1), QStringLiteral("Position Change"));
    manager.listView()->setCurrentItem(change);
    manager.runAsHTML();
    QVERIFY(!manager.isDisplayPieced());
    // A table's plain text has one cell a line.
    const QStringList wholeCells = shownLines(browser);
    QVERIFY(wholeCells.contains(QStringLiteral("--")));

    const QScopedValueRollback<int> pieceBytes(vxReportManager::displayPieceBytes, 256);
    const QScopedValueRollback<int> slices(vxReportManager::displaySliceMs, 0);
    const QScopedValueRollback<int> characters(vxReportManager::displayCharacters, 1);
    {
        // Once the view ends in a table's row that went in as a line.
        tDisplayCanceller canceller(
            browser, [browser] { return browser->document()->lastBlock().text().contains(QLatin1Char('\t')); });
        manager.runAsHTML();
        QVERIFY(canceller.pressed());
    }
    QVERIFY(manager.isDisplayPieced());
    const QStringList cut = shownLines(browser);
    QCOMPARE(cut.last(), QStringLiteral("Report Canceled"));
    // The rows before it hold the report's cells, in order.
    QStringList cells;
    for (const QString &line : cut.mid(0, cut.size() - 1))
        cells << line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    QVERIFY2(cells.size() < wholeCells.size(), qPrintable(QString::number(cells.size())));
    QCOMPARE(cells, wholeCells.mid(0, cells.size()));

    tAnswerer answerer;
    const QString chosen = _dir.filePath(QStringLiteral("cut-lines.html"));
    answerer.onDialog([&](QDialog *dialog) { tChooseFile(dialog, chosen); });
    manager.save();
    QCOMPARE(readAll(chosen), current()->output().toUtf8());
    QVERIFY(!readAll(chosen).contains("Report Canceled"));
}

void tst_vxReportDisplay::positionChangeReadsWhole_data()
{
    QTest::addColumn<bool>("canceled"); // while its tables go in as lines
    QTest::newRow("whole page") << false;
    QTest::newRow("canceled after lines") << true;
}

// Position Change in a narrow view, shown whole or cancelled once its tables
// go in as lines: a line of a cell or of a row breaks only where a line may
// break (between words), and the texts of neighbouring cells keep the room of
// the cells' padding on both sides and their spacing.
void tst_vxReportDisplay::positionChangeReadsWhole()
{
    QFETCH(bool, canceled);
    vxReportManager &manager = *_host->manager;
    QTextBrowser *browser = _host->browser;
    const QSize size = _host->window.size();
    const auto restore = qScopeGuard([this, size] { _host->window.resize(size); });
    _host->window.resize(520, 600);
    QCoreApplication::processEvents();
    manager.listView()->setCurrentItem(manager.findStandardItem(12, 1));
    if (canceled) {
        const QScopedValueRollback<int> pieceBytes(vxReportManager::displayPieceBytes, 256);
        const QScopedValueRollback<int> slices(vxReportManager::displaySliceMs, 0);
        const QScopedValueRollback<int> characters(vxReportManager::displayCharacters, 1);
        tDisplayCanceller canceller(browser, [browser] {
            // Once some rows went in as lines after a table that did too.
            int lined = 0;
            for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
                lined += block.text().contains(QLatin1Char('\t')) ? 1 : 0;
            return lined > 8;
        });
        manager.runAsHTML();
        QVERIFY(canceller.pressed());
        QVERIFY(manager.isDisplayPieced());
    } else {
        manager.runAsHTML();
        QVERIFY(!manager.isDisplayPieced());
    }
    QTextDocument *document = browser->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->documentSize();

    double room = 0; // between the texts of two cells, as the tables keep it
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            room = std::max(room, table->format().cellSpacing() + 2 * table->format().cellPadding());

    // Breaks only between words, and some cells did break.
    int wrapped = 0;
    int linedRows = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        const QString text = block.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        for (int i = 0; i + 1 < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int end = line.textStart() + line.textLength();
            breaks.setPosition(end);
            // After white space, or where the line-break rules allow one.
            QVERIFY2(text.at(end - 1).isSpace() || breaks.isAtBoundary(),
                qPrintable(QStringLiteral("\"%1\" broken as \"%2\" / \"%3\"")
                               .arg(text, text.left(end), text.mid(end))));
            ++wrapped;
        }
        // A row gone in as a line: each cell's text ends the room before the next one's.
        if (!text.contains(QLatin1Char('\t')) || block.blockFormat().tabPositions().isEmpty())
            continue;
        ++linedRows;
        QVERIFY2(lines->lineCount() == 1, qPrintable(text));
        const QTextLine line = lines->lineAt(0);
        int from = 0;
        for (int tab = text.indexOf(QLatin1Char('\t')); tab >= 0; tab = text.indexOf(QLatin1Char('\t'), tab + 1)) {
            int next = tab + 1;
            while (next < text.size() && text.at(next) == QLatin1Char('\t'))
                ++next;
            if (tab > from && next < text.size()) {
                const double gap = line.cursorToX(next) - line.cursorToX(tab);
                QVERIFY2(gap >= room - 0.5,
                    qPrintable(QStringLiteral("%1 | %2: %3 < %4")
                                   .arg(text.mid(from, tab - from), text.mid(next).section(QLatin1Char('\t'), 0, 0))
                                   .arg(gap)
                                   .arg(room)));
            }
            from = next;
            tab = next - 1;
        }
    }
    QVERIFY(wrapped > 0);
    QCOMPARE(linedRows > 0, canceled);

    // Every table of the page pads its cells.
    int tables = 0;
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            QVERIFY2(table->format().cellPadding() >= 2, qPrintable(QString::number(table->format().cellPadding())));
            ++tables;
        }
    }
    QVERIFY(tables > 0);

    // And in the cells of the tables: each cell's text ends the room before
    // the next cell's begins.
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column + 1 < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const QTextTableCell next = table->cellAt(row, column + 1);
                if (cell.column() != column || next.column() != column + 1)
                    continue;
                double right = 0;
                for (QTextBlock block = cell.firstCursorPosition().block();
                     block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                    const QRectF box = layout->blockBoundingRect(block);
                    for (int i = 0; i < block.layout()->lineCount(); ++i)
                        right = std::max(right, box.left() + block.layout()->lineAt(i).naturalTextWidth());
                }
                const double left = layout->blockBoundingRect(next.firstCursorPosition().block()).left();
                QVERIFY2(left - right >= table->format().cellSpacing() + 2 * table->format().cellPadding() - 0.5,
                    qPrintable(QStringLiteral("row %1, column %2: %3 to %4").arg(row).arg(column).arg(right).arg(left)));
            }
        }
    }
}

// Through a run whose page goes into the view piece by piece, the bar never
// goes back within a pass, the display of the pieces included.
void tst_vxReportDisplay::progressNeverGoesBack()
{
    vxReportManager &manager = *_host->manager;
    manager.listView()->setCurrentItem(manager.findStandardItem(12, 1));
    const QScopedValueRollback<int> pieceBytes(vxReportManager::displayPieceBytes, 256);
    const QScopedValueRollback<int> slices(vxReportManager::displaySliceMs, 0);
    tProgressRecorder recorder(vxReportBuilder::progressDialog);
    manager.runAsHTML();
    QVERIFY(manager.isDisplayPieced());
    QCOMPARE(recorder.labels.last(), QStringLiteral("Displaying Report (pass 4 of 4)"));
    QVERIFY2(recorder.back.isEmpty(), qPrintable(recorder.back.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_vxReportDisplay)
#include "tst_vxreportdisplay.moc"
