// The chart layer: every chart type draws offscreen at the asked size, the
// PNG file is written whole or not at all, the widget shows the same, and a
// printed chart keeps the proportions and type sizes of the screen. Labels
// that repeat stay apart on the axis. The texts a chart shows are shown as
// typed, and markup in them never makes the chart read a file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include "cvopenwatch.h"
#include "vxchartdata.h"
#include "vxchartpainter.h"
#include "vxchartparams.h"
#include "vxchartwidget.h"

namespace {

vxChartData sample()
{
    vxChartData data;
    data.expand(2, 3);
    const double values[2][3] = { { 5, 12, 1 }, { 0, 7, 4 } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            data.setCell(r, c, values[r][c]);
    return data;
}

vxChartParams params(int type, int subType = 0)
{
    vxChartParams p;
    p.setChartType(type);
    p.setBarChartSubType(subType);
    p.setLineChartSubType(subType);
    p.setAreaChartSubType(subType);
    p.setLegendText(0, QStringLiteral("Alpha Search"));
    p.setLegendText(1, QStringLiteral("Beta Find"));
    p.setAxisLabelStringParams(vxChartParams::BottomAxis, { "blue", "cheap", "widgets" });
    p.setHeaderFooterText(vxChartParams::Header0, QStringLiteral("<qt><nobr>Keyword</nobr></qt>"));
    p.setHeaderFooterText(vxChartParams::Header, QStringLiteral("Best Positions"));
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    p.setHeaderFooterFont(vxChartParams::Header, font, true, 40);
    p.setHeaderFooterText(vxChartParams::Footer, QStringLiteral("<hr><p align=center>footer</p>"));
    p.setLegendTitleText(QStringLiteral("Engine"));
    return p;
}

// Samples of strong colour: the chart's series, not text or grid.
int colouredSamples(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            count += image.pixelColor(x, y).saturation() > 60 ? 1 : 0;
    return count;
}

// A FIFO nobody writes to holds whoever opens it to read for good: a helper
// thread lets such a reader go on (to an empty file), so a test that opened
// it fails instead of hanging.
class tFifo
{
public:
    explicit tFifo(const QString &path)
        : _path(QFile::encodeName(path))
    {
        _made = ::mkfifo(_path.constData(), 0600) == 0;
        _thread = std::thread([this] {
            while (!_stop) {
                const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~tFifo()
    {
        _stop = true;
        _thread.join();
    }
    bool isValid() const { return _made; }

private:
    QByteArray _path;
    bool _made = false;
    std::atomic<bool> _stop { false };
    std::thread _thread;
};

// The texts the chart's items show once laid out at size.
QStringList shownTexts(std::unique_ptr<QChart> chart, const QSizeF &size)
{
    QGraphicsScene scene;
    QChart *item = chart.release();
    scene.addItem(item);
    item->setGeometry(QRectF(QPointF(0, 0), size));
    if (item->layout())
        item->layout()->activate();
    QStringList texts;
    for (const QGraphicsItem *child : scene.items())
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(child))
            texts << text->toPlainText();
    return texts;
}

// Whether text is among shown, whole or cut short to its width ("...").
bool isShown(const QStringList &shown, const QString &text)
{
    for (const QString &item : shown) {
        if (item == text
            || (item.endsWith(QLatin1String("...")) && item.size() > 12 && text.startsWith(item.chopped(3))))
            return true;
    }
    return false;
}

} // namespace

class tst_vxChart : public QObject
{
    Q_OBJECT

private slots:
    void data();
    void types_data();
    void types();
    void repeatedLabels_data();
    void repeatedLabels();
    void outsideText_data();
    void outsideText();
    void savePng();
    void widget();
    void printed_data();
    void printed();
};

void tst_vxChart::data()
{
    vxChartData data;
    data.expand(2, 2);
    data.setCell(1, 1, 3.5);
    data.setCell(2, 0, 9); // outside: ignored
    QVERIFY(!data.cell(0, 0));
    QCOMPARE(data.value(1, 1), 3.5);
    data.expand(3, 1); // keeps what still fits
    QCOMPARE(data.rows(), 3);
    QVERIFY(!data.cell(1, 1));
    data.setCell(0, 0, 1);
    data.clearAllCells();
    QCOMPARE(data.cols(), 1);
    QVERIFY(!data.cell(0, 0));
    vxChartParams p;
    QCOMPARE(p.legendText(4), QStringLiteral("Series 5"));
    p.setChartType(5);
    QCOMPARE(p.drawnType(), vxChartParams::Bar);
}

void tst_vxChart::types_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("subType");
    QTest::newRow("bar") << int(vxChartParams::Bar) << 0;
    QTest::newRow("stacked bar") << int(vxChartParams::Bar) << 1;
    QTest::newRow("percent bar") << int(vxChartParams::Bar) << 2;
    QTest::newRow("line") << int(vxChartParams::Line) << 0;
    QTest::newRow("stacked area") << int(vxChartParams::Area) << 1;
    QTest::newRow("pie") << int(vxChartParams::Pie) << 0;
    QTest::newRow("ring") << int(vxChartParams::Ring) << 0;
    QTest::newRow("polar") << int(vxChartParams::Polar) << 0;
    QTest::newRow("high-low as bar") << int(vxChartParams::HiLo) << 0;
}

void tst_vxChart::types()
{
    QFETCH(int, type);
    QFETCH(int, subType);
    const QImage image = vxChartPainter::image(QSize(800, 600), params(type, subType), sample());
    QCOMPARE(image.size(), QSize(800, 600));
    // For a look at the pictures: CORVELLE_CHART_DIR=folder.
    if (qEnvironmentVariableIsSet("CORVELLE_CHART_DIR"))
        image.save(qEnvironmentVariable("CORVELLE_CHART_DIR") + QLatin1Char('/')
            + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    QVERIFY2(colouredSamples(image) > 80, qPrintable(QString::number(colouredSamples(image))));
    // An empty table still draws the headers, and never fails.
    const QImage empty = vxChartPainter::image(QSize(320, 200), params(type, subType), vxChartData());
    QCOMPARE(empty.size(), QSize(320, 200));
}

// Qt Charts merges equal categories: each repeat gets its own invisible
// suffix, a few characters long however many repeats there are.
void tst_vxChart::repeatedLabels_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("columns");
    const QString hidden = QString(QChar(0x200B)) + QChar(0x200C);
    QTest::newRow("all equal") << QStringList { "Demo", "Demo", "Demo" } << 3;
    QTest::newRow("some equal") << QStringList { "a", "b", "a", "c", "b", "a" } << 6;
    QTest::newRow("all empty") << QStringList { "", "", "" } << 3;
    QTest::newRow("fewer labels than columns") << QStringList { "x" } << 4;
    QTest::newRow("more labels than columns") << QStringList { "x", "x", "x" } << 1;
    QTest::newRow("a label that looks like a repeat")
        << QStringList { "a", "a" + QString(QChar(0x200C)), "a", "a" + hidden, "a" } << 5;
    QTest::newRow("thousands equal") << QStringList(5000, QStringLiteral("Corvelle demo search")) << 5000;
    QStringList mixed;
    for (int i = 0; i < 3000; ++i)
        mixed << QStringLiteral("engine %1").arg(i % 3);
    QTest::newRow("thousands of three") << mixed << 3000;
}

void tst_vxChart::repeatedLabels()
{
    QFETCH(QStringList, labels);
    QFETCH(int, columns);
    vxChartParams p = params(vxChartParams::Bar);
    p.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
    vxChartData data;
    data.expand(1, columns);
    for (int c = 0; c < columns; ++c)
        data.setCell(0, c, c % 7);

    const std::unique_ptr<QChart> chart = vxChartPainter::chart(p, data);
    const auto axes = chart->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    const QStringList categories = qobject_cast<QBarCategoryAxis *>(axes.first())->categories();
    while (labels.size() < columns)
        labels << QString();
    QCOMPARE(categories.size(), labels.size());
    QCOMPARE(QSet<QString>(categories.begin(), categories.end()).size(), categories.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QString &category = categories.at(i);
        QVERIFY2(category.startsWith(labels.at(i)) && category.size() <= labels.at(i).size() + 16,
            qPrintable(QStringLiteral("%1: %2 characters").arg(i).arg(category.size())));
        for (int k = labels.at(i).size(); k < category.size(); ++k)
            QCOMPARE(category.at(k).category(), QChar::Other_Format); // takes no room
    }
    // And it draws.
    QCOMPARE(vxChartPainter::image(QSize(640, 480), p, data).size(), QSize(640, 480));
}

void tst_vxChart::outsideText_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("bar") << int(vxChartParams::Bar);
    QTest::newRow("line") << int(vxChartParams::Line);
    QTest::newRow("area") << int(vxChartParams::Area);
    QTest::newRow("pie") << int(vxChartParams::Pie);
    QTest::newRow("polar") << int(vxChartParams::Polar);
}

// Category labels, series and slice names hold pictures of a real PNG file
// and of a FIFO, markup and an entity: the chart, saved or shown in its
// widget, opens neither file and shows each text as it was typed.
void tst_vxChart::outsideText()
{
    QFETCH(int, type);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(png));
    const tFifo fifo(dir.filePath(QStringLiteral("pipe.png")));
    QVERIFY(fifo.isValid());
    const QString pngImg = QStringLiteral("<img src=\"%1\">").arg(png);
    const QString fifoImg = QStringLiteral("<img src=\"%1\">").arg(dir.filePath(QStringLiteral("pipe.png")));
    const QStringList labels { pngImg, QStringLiteral("<b>x</b>"), QStringLiteral("&amp;") };
    const QStringList legends { fifoImg, QStringLiteral("a &amp; <i>b</i>"), pngImg };

    vxChartParams p = params(type);
    p.setAxisLabelStringParams(vxChartParams::BottomAxis, labels);
    for (int i = 0; i < legends.size(); ++i)
        p.setLegendText(i, legends.at(i));
    const cvOpenWatch pngWatch(png);
    const cvOpenWatch fifoWatch(dir.filePath(QStringLiteral("pipe.png")));
    QVERIFY(pngWatch.isValid() && fifoWatch.isValid());

    // As saved (unattended and from the window) and as shown.
    const QImage image = vxChartPainter::image(QSize(800, 600), p, sample());
    QCOMPARE(image.size(), QSize(800, 600));
    if (qEnvironmentVariableIsSet("CORVELLE_CHART_DIR"))
        image.save(qEnvironmentVariable("CORVELLE_CHART_DIR") + QStringLiteral("/outside-text-")
            + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    vxChartWidget widget;
    widget.resize(800, 600);
    widget.setParams(p);
    widget.setData(sample());
    QCOMPARE(widget.grab().size(), QSize(800, 600));
    const QStringList shown = shownTexts(vxChartPainter::chart(p, sample()), QSizeF(1600, 1200));
    QVERIFY2(!pngWatch.opened(), "the chart opened a picture its text names");
    QVERIFY2(!fifoWatch.opened(), "the chart opened a FIFO its text names");

    // What is shown is what was typed: the legend's entries, and the labels
    // on the axis where there is one.
    QStringList expected = type == vxChartParams::Pie ? legends : legends.mid(0, 2);
    if (type == vxChartParams::Bar || type == vxChartParams::Line || type == vxChartParams::Area)
        expected << labels;
    for (const QString &text : expected)
        QVERIFY2(isShown(shown, text), qPrintable(text + QStringLiteral(" not in: ") + shown.join(" | ")));
}

void tst_vxChart::savePng()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.png"));
    QString error;
    QVERIFY(vxChartPainter::savePng(file, QSize(1024, 300), params(vxChartParams::Bar), sample(), &error));
    QCOMPARE(QImage(file).size(), QSize(1024, 300));
    // Where no file can be written: false with the reason, nothing left behind.
    for (const QString &bad : { dir.path(), dir.filePath(QStringLiteral("chart.png/inner.png")),
             dir.filePath(QStringLiteral("missing/chart.png")) }) {
        error.clear();
        QVERIFY2(!vxChartPainter::savePng(bad, QSize(10, 10), params(vxChartParams::Bar), sample(), &error),
            qPrintable(bad));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(QImage(file).size(), QSize(1024, 300));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList { "chart.png" });
}

void tst_vxChart::widget()
{
    vxChartWidget widget;
    widget.resize(500, 400);
    widget.setParams(params(vxChartParams::Line));
    widget.setData(sample());
    QCOMPARE(widget.params().chartType(), int(vxChartParams::Line));
    const QImage picture = widget.grab().toImage();
    QCOMPARE(picture.size(), QSize(500, 400));
    QVERIFY(colouredSamples(picture) > 50);
}

// What a person reads on the printed page: each word of the chart at least
// 8 pt high on paper, as on screen (the chart laid out at the screen's
// resolution, then scaled to the printer's). pdftotext (poppler-utils) gives
// the words' boxes in points; the page is left in $CORVELLE_SCREENSHOT_DIR
// when that is set, to be looked at.
void tst_vxChart::printed_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("bar") << int(vxChartParams::Bar);
    QTest::newRow("pie") << int(vxChartParams::Pie);
}

void tst_vxChart::printed()
{
    QFETCH(int, type);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    // As the report manager prints: the whole page, the margins as leading.
    vxChartParams p = params(type);
    const int margin = int(printer.logicalDpiX() / 2.54 * 2);
    p.setGlobalLeading(margin, margin, margin, margin);
    vxChartPainter::paint(&painter, QRectF(0, 0, printer.width(), printer.height()), p, sample());
    painter.end();
    const QString pictures = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!pictures.isEmpty()) {
        QDir().mkpath(pictures);
        QFile::copy(pdf, pictures + QStringLiteral("/printed-chart-%1.pdf").arg(QTest::currentDataTag()));
    }

    QProcess run;
    run.start(pdftotext, { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    QVERIFY(run.waitForFinished(30000));
    const QString boxes = QString::fromUtf8(run.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QMap<QString, double> heights;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        heights.insert(match.captured(5), match.captured(4).toDouble() - match.captured(2).toDouble());
    }
    QStringList expected { "Keyword", "Best", "Alpha", "Beta", "footer" };
    if (type == vxChartParams::Bar)
        expected << QStringList { "blue", "cheap", "widgets", "Engine" };
    for (const QString &text : expected) {
        QVERIFY2(heights.contains(text), qPrintable(text + QStringLiteral(" not printed")));
        QVERIFY2(heights.value(text) >= 8.0,
            qPrintable(QStringLiteral("%1 is %2 pt high").arg(text).arg(heights.value(text))));
    }
    // The header keeps its share of the page, as it has on screen.
    QVERIFY2(heights.value(QStringLiteral("Best")) < 60, qPrintable(QString::number(heights.value("Best"))));
}

QTEST_MAIN(tst_vxChart)
#include "tst_vxchart.moc"
