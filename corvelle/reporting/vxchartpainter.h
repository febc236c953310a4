#pragma once

#include <memory>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QChart;
class QPainter;
class vxChartData;
class vxChartParams;

// Draws a report chart with Qt Charts: the header lines at the top (the main
// header, the one below it, then the first header line), the footer lines at
// the bottom and the chart of the data between them. Works
// without a window (any QPaintDevice, offscreen included). On a device finer
// than the screen (a printer) the chart keeps the screen's type sizes and
// proportions for its physical size. Needs a QApplication; GUI thread.
//
// Type mapping: bar (normal, stacked, percent; multi-rows as normal), line
// and area (stacked as running sums, percent as shares of each X position),
// pie and ring from the first data set (slice labels are the legend texts of
// the columns), polar as lines around the circle. Data set i is named by
// legendText(i); the bottom axis shows the axis labels.
class vxChartPainter
{
public:
    static void paint(
        QPainter *painter, const QRectF &rect, const vxChartParams &params, const vxChartData &data);
    // The Qt Charts chart that paint() draws between the header and the
    // footer lines, not laid out yet.
    static std::unique_ptr<QChart> chart(const vxChartParams &params, const vxChartData &data);
    // A white picture of the given size with the chart on it.
    static QImage image(const QSize &size, const vxChartParams &params, const vxChartData &data);
    // Writes image() as a PNG file through a temporary file: on false (with
    // error set) the file that was there is unchanged.
    static bool savePng(const QString &path, const QSize &size, const vxChartParams &params,
        const vxChartData &data, QString *error = nullptr);
};
