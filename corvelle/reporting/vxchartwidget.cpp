/*
 * Keeps its own copies of a chart's parameters and data and draws them afresh on each paint event;
 * the setters only store and schedule a repaint, so several changes can share one.
 */
#include "vxchartwidget.h"

#include <QPainter>

#include "vxchartpainter.h"

vxChartWidget::vxChartWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void vxChartWidget::setParams(const vxChartParams &params)
{
    _params = params;
    update();
}

void vxChartWidget::setData(const vxChartData &data)
{
    _data = data;
    update();
}

void vxChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    vxChartPainter::paint(&painter, QRectF(rect()), _params, _data);
}
