/*
 * Stores the look of a chart and resolves it for drawing. Type and sub-types are kept as the plain
 * numbers that were set, so chartType() may return a number that drawnType() turns into Bar.
 * Sections out of range and axes other than the bottom one are ignored when set and read back as
 * empty.
 */
#include "vxchartparams.h"

vxChartParams::vxChartParams() = default;

vxChartParams::ChartType vxChartParams::drawnType() const
{
    switch (_chartType) {
    case Line:
    case Area:
    case Pie:
    case Ring:
    case Polar:
        return ChartType(_chartType);
    default:
        return Bar;
    }
}

int vxChartParams::subType() const
{
    // Goes by the drawn type, so a HiLo chart uses the bar sub-type.
    switch (drawnType()) {
    case Line:
        return _lineSubType;
    case Area:
        return _areaSubType;
    case Polar:
        return _polarSubType;
    case Bar:
        return _barSubType;
    default:
        return Normal;
    }
}

void vxChartParams::setHeaderFooterText(int section, const QString &text)
{
    if (section >= 0 && section < SectionCount)
        _sections[section].text = text;
}

QString vxChartParams::headerFooterText(int section) const
{
    return headerFooter(section).text;
}

void vxChartParams::setHeaderFooterFont(
    int section, const QFont &font, bool useRelativeSize, int relativeSize)
{
    if (section < 0 || section >= SectionCount)
        return;
    _sections[section].font = font;
    _sections[section].useRelativeSize = useRelativeSize;
    _sections[section].relativeSize = relativeSize;
}

const vxChartParams::SectionText &vxChartParams::headerFooter(int section) const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const SectionText none;
    return section >= 0 && section < SectionCount ? _sections[section] : none;
}

QString vxChartParams::legendText(int dataset) const
{
    // A text set to an empty string still counts as set. Data sets count from 0, so the first one
    // falls back to "Series 1".
    if (_legendSource == LegendManual && _legendTexts.contains(dataset))
        return _legendTexts.value(dataset);
    return QStringLiteral("Series %1").arg(dataset + 1);
}

void vxChartParams::setAxisLabelStringParams(int axis, const QStringList &labels)
{
    if (axis == BottomAxis)
        _bottomLabels = labels;
}

QStringList vxChartParams::axisLabels(int axis) const
{
    return axis == BottomAxis ? _bottomLabels : QStringList();
}

void vxChartParams::setGlobalLeading(int left, int top, int right, int bottom)
{
    _leading[0] = left;
    _leading[1] = top;
    _leading[2] = right;
    _leading[3] = bottom;
}
