/*
 * Turns chart parameters and data into a Qt Charts picture on a painter, in an image or in a PNG
 * file. savePng() draws through image(), and image() through paint(), which stacks the header
 * lines from the top and the footer lines from the bottom and renders the chart into the height
 * that is left. chart() picks one add function by the drawn type; lines, areas and polar charts
 * get running sums and shares from drawnValues(), while bars leave the stacking to the Qt series.
 * Data set names and axis labels reach Qt Charts only through chartText(). The functions keep no
 * state between calls.
 */
#include "vxchartpainter.h"

#include <algorithm>
#include <memory>

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include "vxsavefile.h"
#include <QScreen>
#include <QSet>
#include <QTextDocument>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include "vxchartdata.h"
#include "vxchartparams.h"
#include "vxhtmlentities.h"
#include "vxtextdocument.h"

namespace {

// One header or footer line laid out for a width.
std::unique_ptr<QTextDocument> sectionDocument(
    const vxChartParams::SectionText &section, qreal width, qreal side)
{
    // A null document makes paint() skip the line, so an empty text takes no height at all.
    if (section.text.isEmpty())
        return nullptr;
    // The text comes from the report definition: it loads no file.
    auto document = std::make_unique<vxTextDocument>();
    QFont font = section.font;
    // The relative size is per mille of the chart's smaller side: with a side of 400 and a size of
    // 50 the font is 20 pixels high. The lower bound of 1 is needed on tiny charts, because QFont
    // refuses a pixel size of 0.
    if (section.useRelativeSize && section.relativeSize > 0)
        font.setPixelSize(std::max(1, int(side * section.relativeSize / 1000.0)));
    document->setDefaultFont(font);
    QTextOption option;
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    document->setDocumentMargin(2);
    document->setHtml(section.text);
    // paint() reads the document's height to place the next line, and that height depends on where
    // the text wraps, so the width has to be set here first.
    document->setTextWidth(width);
    return document;
}

// The values of a data set as drawn: running sums for stacked charts, shares
// of each X position for percent charts. Empty cells stay empty in a plain chart.
std::vector<std::optional<double>> drawnValues(const vxChartData &data, int row, int subType)
{
    std::vector<std::optional<double>> values(size_t(data.cols()));
    for (int c = 0; c < data.cols(); ++c) {
        // With 2, 3 and 5 in a column, row 1 gives 5 when stacked and 5 * 100 / 10 = 50 as a
        // percentage; the last row of a percent chart reaches 100. Every column gets a value in
        // these two modes, so the lines have no gaps.
        if (subType == vxChartParams::Stacked || subType == vxChartParams::Percent) {
            double below = 0;
            for (int r = 0; r <= row; ++r)
                below += data.value(r, c);
            if (subType == vxChartParams::Percent) {
                double total = 0;
                for (int r = 0; r < data.rows(); ++r)
                    total += data.value(r, c);
                // A column that sums to 0 has no shares; it is drawn at 0 instead of being divided
                // by zero.
                below = total != 0 ? below * 100.0 / total : 0;
            }
            values[size_t(c)] = below;
        } else {
            values[size_t(c)] = data.cell(row, c);
        }
    }
    return values;
}

// Qt Charts lays every text out as HTML, pictures and all, with no say in
// where those come from: text of a project or a definition goes to it
// escaped, so it shows as typed and names no file.
QString chartText(const QString &text)
{
    return vxHtmlEscape(text);
}

QString seriesName(const vxChartParams &params, int dataset)
{
    return chartText(params.legendText(dataset));
}

// The number n as a run of characters that take no room (a zero width space
// for each 0 bit, a zero width non-joiner for each 1), so a label stays
// short however many of its kind there are.
QString invisibleNumber(int n)
{
    // The lowest bit comes first: 6 (binary 110) becomes one space and two non-joiners. The length
    // grows with the number of binary digits, so 1000 takes 10 characters, and 0 gives an empty
    // text.
    QString text;
    for (; n > 0; n >>= 1)
        text += QChar(n & 1 ? 0x200C : 0x200B);
    return text;
}

QStringList categoryLabels(const vxChartParams &params, int count)
{
    // Missing labels are filled up with empty ones, so that each column has a category; labels
    // beyond the count are kept.
    QStringList labels = params.axisLabels(vxChartParams::BottomAxis);
    while (labels.size() < count)
        labels << QString();
    // Equal categories would merge on the axis: a repeated label gets an
    // invisible number that no label before it has. The axis drops a null
    // text, and its bars would move up one place.
    QSet<QString> taken;
    // Remembers the last number tried for each label, so a further repeat goes on from there
    // instead of starting at 1 again. Three labels "A" become "A", "A" with number 1 and "A" with
    // number 2.
    QHash<QString, int> repeats;
    taken.reserve(labels.size());
    for (QString &label : labels) {
        label = chartText(label);
        if (label.isNull())
            label = QStringLiteral("");
        if (taken.contains(label)) {
            // The loop is needed because a label of the input may itself end in such invisible
            // characters and already hold the next number.
            int &n = repeats[label];
            QString distinct;
            do
                distinct = label + invisibleNumber(++n);
            while (taken.contains(distinct));
            label = distinct;
        }
        taken.insert(label);
    }
    return labels;
}

void addBars(QChart *chart, const vxChartParams &params, const vxChartData &data)
{
    QAbstractBarSeries *series = nullptr;
    switch (params.subType()) {
    case vxChartParams::Stacked:
        series = new QStackedBarSeries(chart);
        break;
    case vxChartParams::Percent:
        series = new QPercentBarSeries(chart);
        break;
    default:
        series = new QBarSeries(chart);
        break;
    }
    // The raw values go in for all sub-types, since the stacked and percent series of Qt sum them
    // up themselves; drawnValues() must not be applied here as well. The series takes over the bar
    // sets.
    for (int r = 0; r < data.rows(); ++r) {
        auto *set = new QBarSet(seriesName(params, r));
        for (int c = 0; c < data.cols(); ++c)
            *set << data.value(r, c);
        series->append(set);
    }
    // Series and axis must both belong to the chart before attachAxis() can join them, hence the
    // order of these steps.
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis(chart);
    axisX->append(categoryLabels(params, data.cols()));
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis(chart);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

void addLines(QChart *chart, const vxChartParams &params, const vxChartData &data, bool area)
{
    auto *axisX = new QBarCategoryAxis(chart);
    axisX->append(categoryLabels(params, data.cols()));
    chart->addAxis(axisX, Qt::AlignBottom);
    auto *axisY = new QValueAxis(chart);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Both limits start at 0, so the vertical axis includes the zero line even if all values are,
    // say, between 50 and 60.
    double low = 0;
    double high = 0;
    QLineSeries *previous = nullptr;
    for (int r = 0; r < data.rows(); ++r) {
        const auto values = drawnValues(data, r, params.subType());
        auto *line = new QLineSeries(chart);
        line->setName(seriesName(params, r));
        for (int c = 0; c < int(values.size()); ++c) {
            // An empty cell adds no point and the line runs straight on: 4, empty, 6 gives points
            // at x 0 and 2. The x value is the column index, which is where the category axis
            // centres that category.
            if (!values[size_t(c)])
                continue;
            const double v = *values[size_t(c)];
            line->append(c, v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        QAbstractSeries *series = line;
        if (area) {
            // Stacked and percent values are running sums, so the line of the data set before is
            // the lower edge and the band between the two is this data set's own part. The first
            // data set has no lower line.
            QLineSeries *lower = params.subType() == vxChartParams::Normal ? nullptr : previous;
            auto *areaSeries = new QAreaSeries(line, lower);
            areaSeries->setParent(chart);
            // Only the area is added to the chart, not its line, so the legend takes the name from
            // the area.
            areaSeries->setName(line->name());
            series = areaSeries;
        }
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        previous = line;
    }
    // Without data, or with nothing but zeros, both limits are still 0 and the axis runs from 0 to
    // 1 instead of having no extent.
    axisY->setRange(low, high > low ? high : low + 1);
    axisY->applyNiceNumbers();
}

void addPie(QChart *chart, const vxChartParams &params, const vxChartData &data, bool ring)
{
    auto *series = new QPieSeries(chart);
    // Each column of row 0 is a slice, so seriesName() is asked here with a column index. A slice
    // can't have a negative size, so such values count as 0.
    for (int c = 0; c < data.cols(); ++c) {
        const double v = data.value(0, c);
        series->append(seriesName(params, c), v > 0 ? v : 0);
    }
    if (ring)
        series->setHoleSize(0.35);
    chart->addSeries(series);
}

void addPolar(QPolarChart *chart, const vxChartParams &params, const vxChartData &data)
{
    auto *angular = new QValueAxis(chart);
    // Column c lies at c / cols of the circle: with 4 columns the points are at 0, 90, 180 and 270
    // degrees. One tick more than columns is needed because the last tick falls on the first. The
    // lower bounds keep range and tick count usable without columns.
    angular->setRange(0, std::max(1, data.cols()));
    angular->setTickCount(std::max(2, data.cols() + 1));
    angular->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(angular, QPolarChart::PolarOrientationAngular);
    auto *radial = new QValueAxis(chart);
    chart->addAxis(radial, QPolarChart::PolarOrientationRadial);
    double high = 0;
    for (int r = 0; r < data.rows(); ++r) {
        const auto values = drawnValues(data, r, params.subType());
        auto *line = new QLineSeries(chart);
        line->setName(seriesName(params, r));
        for (int c = 0; c < int(values.size()); ++c) {
            if (values[size_t(c)]) {
                line->append(c, *values[size_t(c)]);
                high = std::max(high, *values[size_t(c)]);
            }
        }
        chart->addSeries(line);
        line->attachAxis(angular);
        line->attachAxis(radial);
    }
    // If no value is above 0 the radius runs from 0 to 1, so the axis keeps an extent.
    radial->setRange(0, high > 0 ? high : 1);
}

// Device pixels per pixel of the screen text is laid out for.
qreal deviceScale(const QPainter *painter)
{
    // A device of 600 dpi with a screen of 96 dpi gives 6.25. Without a screen 96 dpi is assumed,
    // and without a device the result is 1, which leaves the drawing unscaled.
    const QPaintDevice *device = painter->device();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal layoutDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    if (!device || layoutDpi <= 0)
        return 1;
    return device->logicalDpiY() / layoutDpi;
}

} // namespace

std::unique_ptr<QChart> vxChartPainter::chart(const vxChartParams &params, const vxChartData &data)
{
    const vxChartParams::ChartType type = params.drawnType();
    // The same type value decides the class here and the cast for addPolar() below, so the two
    // places must stay in step.
    QChart *chart = type == vxChartParams::Polar ? new QPolarChart : new QChart;
    // paint() renders the chart once, right after building it, so it has to be in its final state
    // from the start.
    chart->setAnimationOptions(QChart::NoAnimation);
    // Setting a theme overwrites colours and brushes set earlier, so it comes before the white
    // background. Series added later take their colours from it.
    chart->setTheme(params.dataSubduedColors() ? QChart::ChartThemeQt : QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Qt::white);
    chart->setMargins(QMargins(4, 4, 4, 4));
    switch (type) {
    case vxChartParams::Line:
        addLines(chart, params, data, false);
        break;
    case vxChartParams::Area:
        addLines(chart, params, data, true);
        break;
    case vxChartParams::Pie:
    case vxChartParams::Ring:
        addPie(chart, params, data, type == vxChartParams::Ring);
        break;
    case vxChartParams::Polar:
        addPolar(static_cast<QPolarChart *>(chart), params, data);
        break;
    default:
        addBars(chart, params, data);
        break;
    }
    QLegend *legend = chart->legend();
    switch (params.legendPosition()) {
    case vxChartParams::NoLegend:
        legend->hide();
        break;
    case vxChartParams::LegendTop:
        legend->setAlignment(Qt::AlignTop);
        break;
    case vxChartParams::LegendBottom:
        legend->setAlignment(Qt::AlignBottom);
        break;
    case vxChartParams::LegendLeft:
        legend->setAlignment(Qt::AlignLeft);
        break;
    default:
        legend->setAlignment(Qt::AlignRight);
        break;
    }
    return std::unique_ptr<QChart>(chart);
}

void vxChartPainter::paint(
    QPainter *painter, const QRectF &rect, const vxChartParams &params, const vxChartData &data)
{
    if (!painter || rect.isEmpty())
        return;
    QRectF inner = rect.adjusted(
        params.leadingLeft(), params.leadingTop(), -params.leadingRight(), -params.leadingBottom());
    if (inner.width() < 1 || inner.height() < 1)
        return;

    painter->save();
    // Text is laid out at the screen's resolution. On a finer device (a
    // printer) the chart is drawn as on a screen of the same physical size and
    // scaled up, so type and proportions stay those of the screen instead of
    // shrinking by the ratio of the resolutions.
    const qreal scale = deviceScale(painter);
    // Only finer devices are scaled. Dividing the rectangle undoes the scaling for its place on
    // the device: with a scale of 6.25 a width of 5000 becomes 800 and still covers 5000 device
    // pixels.
    if (scale > 1) {
        painter->scale(scale, scale);
        inner = QRectF(inner.topLeft() / scale, inner.size() / scale);
    }
    // Taken after the scaling, so that relative font sizes are worked out in screen pixels.
    const qreal side = std::min(inner.width(), inner.height());

    // The title and its sub-title first; the first header line names what
    // the chart shows (the X axis, or a pie's row), so it stands just above it.
    qreal top = inner.top();
    for (int section : { vxChartParams::Header, vxChartParams::Header2, vxChartParams::Header0 }) {
        auto document = sectionDocument(params.headerFooter(section), inner.width(), side);
        if (!document)
            continue;
        painter->save();
        painter->translate(inner.left(), top);
        document->drawContents(painter, QRectF(0, 0, inner.width(), document->size().height()));
        painter->restore();
        top += document->size().height();
    }
    qreal bottom = inner.bottom();
    // The footer lines are placed from the bottom upwards, so the list runs backwards: Footer2
    // ends up lowest and Footer0 next to the chart.
    for (int section : { vxChartParams::Footer2, vxChartParams::Footer, vxChartParams::Footer0 }) {
        auto document = sectionDocument(params.headerFooter(section), inner.width(), side);
        if (!document)
            continue;
        // A document is drawn downwards from its top edge, so the line's height is taken off
        // before drawing, where the header loop adds it afterwards.
        bottom -= document->size().height();
        painter->save();
        painter->translate(inner.left(), bottom);
        document->drawContents(painter, QRectF(0, 0, inner.width(), document->size().height()));
        painter->restore();
    }
    const QRectF area(inner.left(), top, inner.width(), std::max<qreal>(0, bottom - top));
    // Below 16 pixels of height the chart is left out and only the header and footer lines appear.
    if (area.height() >= 16) {
        QGraphicsScene scene;
        // addItem() makes the scene the owner, which deletes the chart at the end of this block;
        // that is why the pointer is released.
        QChart *chart = vxChartPainter::chart(params, data).release();
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), area.size()));
        // No event loop runs before the rendering, so the layout is forced now. The legend's
        // geometry read below depends on it.
        if (chart->layout())
            chart->layout()->activate();
        const QString legendTitle = params.legendTitleText();
        QRectF legendRect;
        if (!legendTitle.isEmpty() && chart->legend()->isVisible()) {
            legendRect = chart->legend()->geometry();
            auto *title = scene.addText(QString());
            // The document is replaced while the item is still empty, so the title's HTML is only
            // ever parsed by vxTextDocument. The item owns the new document.
            title->setDocument(new vxTextDocument(title));
            title->setHtml(legendTitle);
            // The title stands directly above the legend: with the legend at 60 and a title 20
            // high it starts at 40. It never starts above the chart's area.
            title->setPos(
                legendRect.left(), std::max<qreal>(0, legendRect.top() - title->boundingRect().height()));
        }
        scene.setSceneRect(QRectF(QPointF(0, 0), area.size()));
        // Source and target have the same size, so the scene is drawn one to one and only the
        // painter's own scaling applies.
        scene.render(painter, area, QRectF(QPointF(0, 0), area.size()));
    }
    painter->restore();
}

QImage vxChartPainter::image(const QSize &size, const vxChartParams &params, const vxChartData &data)
{
    // QPainter can't draw on an image without pixels, so an empty size becomes 1 by 1.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), params, data);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

bool vxChartPainter::savePng(const QString &path, const QSize &size, const vxChartParams &params,
    const vxChartData &data, QString *error)
{
    const QImage picture = image(size, params, data);
    vxSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("The picture could not be encoded");
        return false;
    }
    // Writing can still fail here after the whole picture was encoded, so success is reported only
    // after this step.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
