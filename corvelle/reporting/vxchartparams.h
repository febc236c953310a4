#pragma once

#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <Qt>

// The look of a report chart: type and sub-type, the header and footer lines,
// the legend and the labels of the bottom axis. A plain value; vxChartPainter
// draws it with a vxChartData.
class vxChartParams
{
public:
    // The report definitions store the type as this number minus one.
    enum ChartType
    {
        NoType = 0,
        Bar = 1,
        Line = 2,
        Area = 3,
        Pie = 4,
        HiLo = 5, // drawn as Bar
        Ring = 6, // a pie with a hole
        Polar = 7,
        BoxWhisker = 8 // drawn as Bar
    };
    // Sub-types of bar, line, area and polar charts (multi-rows: bars only,
    // drawn as normal bars).
    enum SubType
    {
        Normal = 0,
        Stacked = 1,
        Percent = 2,
        MultiRows = 3
    };
    enum LegendSource
    {
        LegendManual = 0, // the legend texts set here
        LegendAutomatic = 1 // "Series n"
    };
    enum LegendPosition
    {
        NoLegend = 0,
        LegendTop,
        LegendBottom,
        LegendLeft,
        LegendRight
    };
    // Header and footer lines, top to bottom, but for Header0: the painter
    // draws it below Header2, next to the chart.
    enum Section
    {
        Header0 = 0, // the first header line: what the chart shows
        Header = 1, // the main header
        Header2 = 2, // below the main header
        Footer0 = 3,
        Footer = 4, // the main footer
        Footer2 = 5,
        SectionCount = 6
    };
    enum Axis
    {
        BottomAxis = 0
    };

    struct SectionText
    {
        QString text; // rich text; empty: the line is not drawn
        QFont font;
        bool useRelativeSize = false;
        int relativeSize = 0; // per mille of the smaller side of the chart
    };

    vxChartParams();

    void setChartType(int type) { _chartType = type; }
    int chartType() const { return _chartType; }
    // The drawn type: HiLo, BoxWhisker and unknown types become Bar.
    ChartType drawnType() const;
    void setBarChartSubType(int subType) { _barSubType = subType; }
    int barChartSubType() const { return _barSubType; }
    void setLineChartSubType(int subType) { _lineSubType = subType; }
    int lineChartSubType() const { return _lineSubType; }
    void setAreaChartSubType(int subType) { _areaSubType = subType; }
    int areaChartSubType() const { return _areaSubType; }
    void setPolarChartSubType(int subType) { _polarSubType = subType; }
    int polarChartSubType() const { return _polarSubType; }
    // The sub-type of the drawn type.
    int subType() const;

    void setDataSubduedColors(bool subdued) { _subduedColors = subdued; }
    bool dataSubduedColors() const { return _subduedColors; }

    void setHeaderFooterText(int section, const QString &text);
    QString headerFooterText(int section) const;
    void setHeaderFooterFont(int section, const QFont &font, bool useRelativeSize, int relativeSize);
    const SectionText &headerFooter(int section) const;

    void setLegendSource(int source) { _legendSource = source; }
    int legendSource() const { return _legendSource; }
    void setLegendText(int dataset, const QString &text) { _legendTexts.insert(dataset, text); }
    // The text of a data set: the one set, with a manual source; else "Series n".
    QString legendText(int dataset) const;
    void clearLegendTexts() { _legendTexts.clear(); }
    void setLegendTitleText(const QString &text) { _legendTitle = text; }
    QString legendTitleText() const { return _legendTitle; }
    void setLegendPosition(int position) { _legendPosition = position; }
    int legendPosition() const { return _legendPosition; }
    void setLegendOrientation(Qt::Orientation orientation) { _legendOrientation = orientation; }
    Qt::Orientation legendOrientation() const { return _legendOrientation; }

    // The labels along an axis (long and short forms are the same here).
    void setAxisLabelStringParams(int axis, const QStringList &labels);
    QStringList axisLabels(int axis) const;

    // Blank space around the chart, in pixels.
    void setGlobalLeading(int left, int top, int right, int bottom);
    int leadingLeft() const { return _leading[0]; }
    int leadingTop() const { return _leading[1]; }
    int leadingRight() const { return _leading[2]; }
    int leadingBottom() const { return _leading[3]; }

private:
    int _chartType = Bar;
    int _barSubType = Normal;
    int _lineSubType = Normal;
    int _areaSubType = Normal;
    int _polarSubType = Normal;
    bool _subduedColors = false;
    SectionText _sections[SectionCount];
    int _legendSource = LegendManual;
    QMap<int, QString> _legendTexts;
    QString _legendTitle;
    int _legendPosition = LegendRight;
    Qt::Orientation _legendOrientation = Qt::Vertical;
    QStringList _bottomLabels;
    int _leading[4] = { 0, 0, 0, 0 };
};
