#pragma once

#include "vxreportrows.h"

class vxChartData;
class vxChartParams;
class vxRankingStandardReport;

// The chart of a standard report from its statement's rows: the cells of
// data, the legend, labels and header of params.
class vxReportChartFill
{
public:
    vxReportChartFill(const vxRankingStandardReport &report, vxChartData &data, vxChartParams &params);

    // Chart style 0: the first column labels the points, each further shown
    // column is a series (a pie of recordCount rows: one slice per row).
    void flatSeries(const vxReportRows &rows, int recordCount);
    // Chart style 1: x from the first column, a series per value of the
    // second, the third the value.
    void groupedSeries(const vxReportRows &rows);

private:
    const vxRankingStandardReport &_report;
    vxChartData &_data;
    vxChartParams &_params;
};
