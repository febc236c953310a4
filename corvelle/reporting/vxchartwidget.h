#pragma once

#include <QWidget>

#include "vxchartdata.h"
#include "vxchartparams.h"

// Shows a report chart on a white background, drawn by vxChartPainter; grab()
// gives it as a picture.
class vxChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit vxChartWidget(QWidget *parent = nullptr);

    void setParams(const vxChartParams &params);
    const vxChartParams &params() const { return _params; }
    void setData(const vxChartData &data);
    const vxChartData &data() const { return _data; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    vxChartParams _params;
    vxChartData _data;
};
