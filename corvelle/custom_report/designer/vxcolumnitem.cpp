/*
 * Shows one report column as a list row whose role, indent and right to be hidden depend on its
 * place and the layout. Since these shift when rows are added, moved or removed, refresh() has to
 * run on each row after such a change; it recomputes the indent, the check box and the texts.
 * _updating is set while the row changes itself, so that stateChange() ignores notices the row
 * caused.
 */
#include "vxcolumnitem.h"

#include <QCoreApplication>

#include "crpositionsummary.h"
#include "vximages.h"
#include "vxtextutils.h"

namespace {

// A tree item is no QObject and has no tr(), so the texts are looked up under this context.
const char *const kContext = "vxReportTabPositionSummary";

// Sets a guard flag for the length of a scope.
class Guard
{
public:
    explicit Guard(bool &flag)
        : _flag(flag)
        , _old(flag)
    {
        _flag = true;
    }
    // Puts back the old value, not false: refresh() calls setIndent() and updateTexts(), which
    // have guards of their own, and the flag must stay set until the outermost guard ends.
    ~Guard() { _flag = _old; }

private:
    bool &_flag;
    bool _old;
};

QIcon flag(bool set)
{
    return QIcon(loadPixmap(set ? QStringLiteral("Flag_greenHS.png") : QStringLiteral("blank_16x16.png")));
}

} // namespace

vxColumnItem::vxColumnItem(
    QTreeWidget *list, QTreeWidgetItem *after, const crColumn &column, int style, int type, int chartStyle)
    : QTreeWidgetItem(list, after, Type)
    , _column(column)
    , _style(style)
    , _chartStyle(chartStyle)
    , _type(type)
{
    // The base constructor has already put the row in the list, so position() works from here on.
    Guard guard(_updating);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    updateTexts();
    setIndent(indentLevel());
}

vxColumnItem::~vxColumnItem() = default;

int vxColumnItem::position() const
{
    QTreeWidget *list = treeWidget();
    return list ? list->indexOfTopLevelItem(const_cast<vxColumnItem *>(this)) + 1 : 0;
}

int vxColumnItem::rowCount() const
{
    QTreeWidget *list = treeWidget();
    return list ? list->topLevelItemCount() : 0;
}

int vxColumnItem::role() const
{
    return crPositionSummary::columnRole(_type, _style, _chartStyle, position(), rowCount());
}

int vxColumnItem::indentLevel() const
{
    const int p = position();
    if (_type == crPositionSummary::Chart) {
        if (_chartStyle == 1)
            return p == 1 ? 0 : (p == 2 ? 1 : 2);
        return p == 1 ? 0 : 1;
    }
    if (_style == 1)
        return p == 1 ? 0 : 1;
    if (_style == 2)
        return p == 1 ? 0 : (p == 2 ? 1 : 2);
    return 0;
}

// A crosstab keeps its last three rows: with 6 rows, positions 4, 5 and 6 can't be hidden. Style 1
// also keeps row 1, and style 2 rows 1 and 2. A chart keeps its first three rows in chart style 1,
// otherwise two; other types keep two in style 2, otherwise one.
bool vxColumnItem::canHide() const
{
    const int p = position();
    const int n = rowCount();
    if (_type == crPositionSummary::Crosstab) {
        if (p >= n - 2)
            return false;
        if (_style == 1)
            return p != 1;
        if (_style == 2)
            return p > 2;
        return true;
    }
    if (_type == crPositionSummary::Chart)
        return p > (_chartStyle == 1 ? 3 : 2);
    return p > (_style == 2 ? 2 : 1);
}

void vxColumnItem::setIndent(int level)
{
    Guard guard(_updating);
    setData(0, IndentRole, level == 1 || level == 2 ? level : 0);
}

QString vxColumnItem::sortText(int sort)
{
    if (sort == 0)
        return QCoreApplication::translate(kContext, "Default");
    if (sort == 1)
        return QCoreApplication::translate(kContext, "Ascending");
    return QCoreApplication::translate(kContext, "Descending");
}

void vxColumnItem::updateTexts()
{
    Guard guard(_updating);
    setText(0, stripHtmlTags(_column._Name));
    setText(1, QCoreApplication::translate(kContext, crPositionSummary::roleText(role())));
    setText(2, sortText(_column._Sort));
    setText(3, _column.crField._Type);
    setIcon(4, flag(!_column.crField.crFilter.empty()));
    setIcon(5, flag(!_column.crCaseFunction.isDefault()));
    setIcon(6, flag(!_column.crAggregate.isDefault()));
    setIcon(7, flag(!_column.crEmphasize2.isDefault()));
}

void vxColumnItem::refresh()
{
    Guard guard(_updating);
    setIndent(indentLevel());
    if (canHide()) {
        setFlags(flags() | Qt::ItemIsUserCheckable);
        setCheckState(0, _column._Hidden != 0 ? Qt::Unchecked : Qt::Checked);
    } else {
        setFlags(flags() & ~Qt::ItemIsUserCheckable);
        // A hidden column that comes to a required place loses its hidden mark: moved away again,
        // it is ticked.
        _column._Hidden = 0;
        setCheckState(0, Qt::PartiallyChecked);
    }
    updateTexts();
}

void vxColumnItem::setStyle(int style)
{
    _style = style;
    refresh();
}

void vxColumnItem::setType(int type)
{
    _type = type;
    refresh();
}

void vxColumnItem::setChartStyle(int chartStyle)
{
    _chartStyle = chartStyle;
    refresh();
}

void vxColumnItem::stateChange(bool on)
{
    if (_updating)
        return;
    Guard guard(_updating);
    _column._Hidden = on ? 0 : 1;
    if (!canHide()) {
        _column._Hidden = 0;
        setCheckState(0, Qt::PartiallyChecked);
    } else {
        setCheckState(0, _column._Hidden == 1 ? Qt::Unchecked : Qt::Checked);
    }
}
