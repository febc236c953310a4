/*
 * Edits the type, style, chart settings and columns of a position summary report.
 * setCustomColumns() copies the current and default settings into _custom and _default, and
 * initializeAll() turns them into combo boxes, rows and the Add menu. Type and style choices are
 * checked against the minimum column count and written to _custom at once. Column edits instead
 * live in the vxColumnItem rows, changed through modal dialogs or menu commands, and return to
 * _custom.crColumns when customColumns() is called; until then that vector may be behind the list.
 */
#include "vxreporttabpositionsummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxaggregatedialog.h"
#include "vxcasestatementdialog.h"
#include "vxcolumnfilterdialog.h"
#include "vxcolumnitem.h"
#include "vxdesignerkeys.h"
#include "vxdesignerlook.h"
#include "vxeditcolumndialog.h"
#include "vxemphasizedialog.h"
#include "vximages.h"
#include "vxlistclicks.h"
#include "vxmessagebox.h"
#include "vxtextutils.h"

namespace {

constexpr int kIndentStep = 14; // pixels per indent level of a row's first cell
constexpr int kMaxColumnWidth = 4000;

// The drop-down buttons open their menu as soon as they are held pressed.
class PopupDelayStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override
    {
        // The hint is a delay in milliseconds; the other hints pass through to the base style.
        if (hint == QStyle::SH_ToolButton_PopupDelay)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Indents the first cell of a row, check box included, by its level.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Painting and mouse handling shift the cell by the same amount, so the check box reacts where
    // it is drawn.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, indented(option, index), index);
    }
    // At indent level 2 the box is drawn 28 pixels to the right; without the same shift here a
    // click on it would be tested against the unshifted place.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        return QStyledItemDelegate::editorEvent(event, model, indented(option, index), index);
    }
    // Adds the indent to the wanted width, so level 2 asks for 28 pixels more and the shifted text
    // still fits when a column is sized to its contents.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == 0)
            size.rwidth() += kIndentStep * index.data(vxColumnItem::IndentRole).toInt();
        return size;
    }

private:
    // Works on a copy, as the option is passed in as const. Moving the left edge alone keeps the
    // right edge in place: the cell gets narrower and does not run into the next column.
    static QStyleOptionViewItem indented(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        QStyleOptionViewItem shifted(option);
        if (index.column() == 0)
            shifted.rect.setLeft(
                shifted.rect.left() + kIndentStep * index.data(vxColumnItem::IndentRole).toInt());
        return shifted;
    }
};

// The flag columns are narrower than their headings: where a heading does
// not fit, its image is shown alone (the heading stays its tool tip).
class FlagHeader : public QHeaderView
{
public:
    explicit FlagHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    { }

protected:
    // Sections without an image, or wide enough for both, are left to the base class. A heading 50
    // pixels wide with a 16 pixel icon needs 50 + 16 + 16 = 82 pixels; in a section of 60 it is
    // drawn as the icon alone.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const QIcon icon
            = qvariant_cast<QIcon>(model()->headerData(logicalIndex, orientation(), Qt::DecorationRole));
        const QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        if (icon.isNull() || fontMetrics().horizontalAdvance(text) + iconSize + 16 <= rect.width()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader option;
        // Fills the option from the model, heading included, so the fields below must be set after
        // it.
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = rect;
        option.text.clear();
        option.icon = icon;
        option.iconAlignment = Qt::AlignCenter;
        // The style may change pen, brush or clipping; restoring them keeps the next section
        // unaffected.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }
};

// Makes a button without label or icon: languageChange() sets the texts and init() the icons.
// Buttons with text take the focus by Tab and by click, while those without keep the default
// policy of a tool button.
QToolButton *makeButton(QWidget *parent, const char *name, bool withText)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(false);
    if (withText) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumHeight(24);
        button->setFocusPolicy(Qt::StrongFocus);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return button;
}

} // namespace

// The order matters: widgets first, then languageChange() to fill them, then the minimum size
// measured from the filled widgets, then the connections, and init() last for icons, menus and
// stored column widths.
vxReportTabPositionSummary::vxReportTabPositionSummary(
    QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxReportTabPositionSummary") : name);
    setDesignerFont(this);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    reportTypeComboBox = new QComboBox(this);
    reportTypeComboBox->setObjectName(QStringLiteral("reportTypeComboBox"));
    reportTypeComboBox->setEditable(false);
    // Makes the label's "&" shortcut move the focus to the combo box.
    textLabel1->setBuddy(reportTypeComboBox);
    reportTypeStack = new QStackedWidget(this);
    reportTypeStack->setObjectName(QStringLiteral("reportTypeStack"));

    auto *stylePage = new QWidget(reportTypeStack);
    stylePage->setObjectName(QStringLiteral("stylePage"));
    textLabel2 = new QLabel(stylePage);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    reportStyleComboBox = new QComboBox(stylePage);
    reportStyleComboBox->setObjectName(QStringLiteral("reportStyleComboBox"));
    textLabel2->setBuddy(reportStyleComboBox);
    crosstabStack = new QStackedWidget(stylePage);
    crosstabStack->setObjectName(QStringLiteral("crosstabStack"));
    auto *emptyPage = new QWidget(crosstabStack);
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    // Added first, so this is page 0, shown for types without the zero rows option; the page with
    // the check box is page 1. initializeAll() and reportTypeChanged() select them by these
    // numbers.
    crosstabStack->addWidget(emptyPage);
    auto *zeroRowsPage = new QWidget(crosstabStack);
    zeroRowsPage->setObjectName(QStringLiteral("zeroRowsPage"));
    showAllZeroRows = new QCheckBox(zeroRowsPage);
    showAllZeroRows->setObjectName(QStringLiteral("showAllZeroRows"));
    auto *zeroRowsLayout = new QHBoxLayout(zeroRowsPage);
    zeroRowsLayout->setContentsMargins(0, 0, 0, 0);
    zeroRowsLayout->addWidget(showAllZeroRows);
    zeroRowsLayout->addStretch(1);
    crosstabStack->addWidget(zeroRowsPage);
    auto *styleLayout = new QHBoxLayout(stylePage);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->setSpacing(6);
    styleLayout->addWidget(textLabel2);
    styleLayout->addWidget(reportStyleComboBox);
    styleLayout->addSpacing(12);
    styleLayout->addWidget(crosstabStack, 1);
    // Page 0 of the type stack; the chart page added below becomes page 1, and the code that
    // switches pages relies on that order.
    reportTypeStack->addWidget(stylePage);

    auto *chartPage = new QWidget(reportTypeStack);
    chartPage->setObjectName(QStringLiteral("chartPage"));
    textLabel3 = new QLabel(chartPage);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    chartStyleComboBox = new QComboBox(chartPage);
    chartStyleComboBox->setObjectName(QStringLiteral("chartStyleComboBox"));
    textLabel3->setBuddy(chartStyleComboBox);
    textLabel4 = new QLabel(chartPage);
    textLabel4->setObjectName(QStringLiteral("textLabel4"));
    chartTypeComboBox = new QComboBox(chartPage);
    chartTypeComboBox->setObjectName(QStringLiteral("chartTypeComboBox"));
    textLabel4->setBuddy(chartTypeComboBox);
    chartSubTypeComboBox = new QComboBox(chartPage);
    chartSubTypeComboBox->setObjectName(QStringLiteral("chartSubTypeComboBox"));
    auto *chartLayout = new QHBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(6);
    chartLayout->addWidget(textLabel3);
    chartLayout->addWidget(chartStyleComboBox);
    chartLayout->addSpacing(12);
    chartLayout->addWidget(textLabel4);
    chartLayout->addWidget(chartTypeComboBox);
    chartLayout->addWidget(chartSubTypeComboBox);
    chartLayout->addStretch(1);
    reportTypeStack->addWidget(chartPage);

    lvColumns = new QTreeWidget(this);
    lvColumns->setObjectName(QStringLiteral("lvColumns"));
    // Columns 4 to 7 are the flag columns, which languageChange() gives an image and a tool tip;
    // the check box is in column 0.
    lvColumns->setColumnCount(8);
    lvColumns->setRootIsDecorated(false);
    lvColumns->setSortingEnabled(false);
    lvColumns->setAllColumnsShowFocus(true);
    lvColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvColumns->setItemDelegate(new IndentDelegate(lvColumns));
    lvColumns->setAlternatingRowColors(true);
    QPalette rows = lvColumns->palette();
    // Colour of every second row, used because alternating row colours are switched on above.
    rows.setColor(QPalette::AlternateBase, QColor(237, 243, 254));
    lvColumns->setPalette(rows);
    // Replaces the header, so it must come before the settings below; made on the old header they
    // would be lost with it.
    lvColumns->setHeader(new FlagHeader(lvColumns));
    lvColumns->header()->setSectionsClickable(false);
    lvColumns->header()->setStretchLastSection(false);
    lvColumns->header()->setSectionResizeMode(QHeaderView::Interactive);

    auto *popupDelay = new PopupDelayStyle;
    // setStyle() does not take ownership, so the page is made the parent of the style the buttons
    // share.
    popupDelay->setParent(this);
    addButton = makeButton(this, "addButton", true);
    editButton = makeButton(this, "editButton", true);
    removeButton = makeButton(this, "removeButton", true);
    filterButton = makeButton(this, "filterButton", true);
    caseStatementButton = makeButton(this, "caseStatementButton", true);
    aggregateButton = makeButton(this, "aggregateButton", true);
    emphasizeButton = makeButton(this, "emphasizeButton", true);
    upButton = makeButton(this, "upButton", false);
    // The shortcut clicks the button, so it runs upClicked() and has no effect while the button is
    // disabled.
    upButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    downButton = makeButton(this, "downButton", false);
    downButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QToolButton *button :
        { addButton, filterButton, caseStatementButton, aggregateButton, emphasizeButton }) {
        button->setStyle(popupDelay);
        // With this mode a short click still emits clicked() and opens the dialog, while holding
        // the button opens the menu.
        button->setPopupMode(QToolButton::DelayedPopup);
    }

    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(6);
    topRow->addWidget(textLabel1);
    topRow->addWidget(reportTypeComboBox);
    topRow->addSpacing(12);
    topRow->addWidget(reportTypeStack, 1);
    auto *moveButtons = new QVBoxLayout;
    moveButtons->setSpacing(6);
    moveButtons->addWidget(upButton);
    moveButtons->addWidget(downButton);
    moveButtons->addStretch(1);
    auto *listRow = new QHBoxLayout;
    listRow->setSpacing(6);
    listRow->addWidget(lvColumns, 1);
    listRow->addLayout(moveButtons);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    buttonRow->addWidget(addButton);
    buttonRow->addWidget(editButton);
    buttonRow->addWidget(removeButton);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(filterButton);
    buttonRow->addWidget(caseStatementButton);
    buttonRow->addWidget(aggregateButton);
    buttonRow->addWidget(emphasizeButton);
    buttonRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(8);
    layout->addLayout(topRow);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttonRow);

    languageChange();
    // Takes the larger value in each direction: a layout hint of 650 x 420 gives a minimum of 708
    // x 420.
    setMinimumSize(QSize(708, 393).expandedTo(minimumSizeHint()));

    // activated() reports a choice by the user, not setCurrentIndex(), so the handlers can put a
    // combo box back without calling themselves.
    connect(reportTypeComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxReportTabPositionSummary::reportTypeChanged);
    connect(reportStyleComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxReportTabPositionSummary::reportStyleChanged);
    // Unlike activated(), stateChanged() also fires for setChecked(). That does no harm, as the
    // handler merely stores the state that initializeAll() has just taken from _custom.
    connect(
        showAllZeroRows, &QCheckBox::stateChanged, this, &vxReportTabPositionSummary::showAllZeroRowsChanged);
    connect(chartStyleComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxReportTabPositionSummary::chartStyleChanged);
    connect(chartTypeComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxReportTabPositionSummary::chartTypeChanged);
    connect(chartSubTypeComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxReportTabPositionSummary::chartSubTypeChanged);
    auto *clicks = new vxListClicks(lvColumns);
    connect(clicks, &vxListClicks::clicked, this, &vxReportTabPositionSummary::columnsClicked);
    connect(clicks, &vxListClicks::doubleClicked, this, &vxReportTabPositionSummary::columnsDoubleClicked);
    // The check boxes, changed by a click or the space bar.
    connect(lvColumns, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem *item, int column) {
        // The type test comes before the cast, which is valid for vxColumnItem rows alone.
        if (column != 0 || item->type() != vxColumnItem::Type)
            return;
        auto *row = static_cast<vxColumnItem *>(item);
        // A change made while the row is updating itself is not the user's, so it is not passed
        // on. Any state other than unchecked counts as checked.
        if (!row->updating())
            row->stateChange(row->checkState(0) != Qt::Unchecked);
    });
    connect(editButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::editClicked);
    connect(removeButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::removeClicked);
    connect(filterButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::filterClicked);
    connect(
        caseStatementButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::caseStatementClicked);
    connect(aggregateButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::aggregateClicked);
    connect(emphasizeButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::emphasizeClicked);
    connect(upButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::upClicked);
    connect(downButton, &QToolButton::clicked, this, &vxReportTabPositionSummary::downClicked);
    // The Add button has nothing but its menu; from the keyboard it opens it.
    connect(addButton, &QToolButton::clicked, addButton, &QToolButton::showMenu);

    // The focus order starts at the column list although the type combo box stands above it.
    setTabOrder(lvColumns, reportTypeComboBox);
    setTabOrder(reportTypeComboBox, reportStyleComboBox);
    setTabOrder(reportStyleComboBox, showAllZeroRows);
    setTabOrder(showAllZeroRows, chartStyleComboBox);
    setTabOrder(chartStyleComboBox, chartTypeComboBox);
    setTabOrder(chartTypeComboBox, chartSubTypeComboBox);
    setTabOrder(chartSubTypeComboBox, addButton);
    setTabOrder(addButton, editButton);
    setTabOrder(editButton, removeButton);
    setTabOrder(removeButton, filterButton);
    setTabOrder(filterButton, caseStatementButton);
    setTabOrder(caseStatementButton, aggregateButton);
    setTabOrder(aggregateButton, emphasizeButton);

    init();
}

vxReportTabPositionSummary::~vxReportTabPositionSummary() = default;

void vxReportTabPositionSummary::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Gives the buttons their icons and attaches the drop-down menus. Four of the menus stay empty
// here and are filled when about to open, because their entries depend on the current row; the Add
// menu depends on the default columns and is built in initializeAll().
void vxReportTabPositionSummary::init()
{
    lvColumns->setSortingEnabled(false);
    lvColumns->setAllColumnsShowFocus(true);
    upButton->setIcon(loadIconSet(QStringLiteral("up.png")));
    downButton->setIcon(loadIconSet(QStringLiteral("down.png")));
    addButton->setIcon(loadIconSet(QStringLiteral("add_16x16.png")));
    editButton->setIcon(loadIconSet(QStringLiteral("edit_16x16.png")));
    removeButton->setIcon(loadIconSet(QStringLiteral("del_16x16.png")));
    filterButton->setIcon(loadIconSet(QStringLiteral("filter_16x16.png")));
    caseStatementButton->setIcon(loadIconSet(QStringLiteral("relationships_16x16.png")));
    aggregateButton->setIcon(loadIconSet(QStringLiteral("copyrecord_16x16.png")));
    emphasizeButton->setIcon(loadIconSet(QStringLiteral("fields_16x16.png")));

    // setMenu() does not take ownership, so each menu gets its button as parent.
    _filterMenu = new QMenu(filterButton);
    _filterMenu->setObjectName(QStringLiteral("filterMenu"));
    filterButton->setMenu(_filterMenu);
    connect(_filterMenu, &QMenu::aboutToShow, this, &vxReportTabPositionSummary::aboutToShowFilter);
    _caseMenu = new QMenu(caseStatementButton);
    _caseMenu->setObjectName(QStringLiteral("caseMenu"));
    caseStatementButton->setMenu(_caseMenu);
    connect(_caseMenu, &QMenu::aboutToShow, this, &vxReportTabPositionSummary::aboutToShowCaseStatement);
    _aggregateMenu = new QMenu(aggregateButton);
    _aggregateMenu->setObjectName(QStringLiteral("aggregateMenu"));
    aggregateButton->setMenu(_aggregateMenu);
    connect(_aggregateMenu, &QMenu::aboutToShow, this, &vxReportTabPositionSummary::aboutToShowAggregate);
    _emphasizeMenu = new QMenu(emphasizeButton);
    _emphasizeMenu->setObjectName(QStringLiteral("emphasizeMenu"));
    emphasizeButton->setMenu(_emphasizeMenu);
    connect(_emphasizeMenu, &QMenu::aboutToShow, this, &vxReportTabPositionSummary::aboutToShowEmphasize);

    // Needs the column count and header set up by the constructor.
    loadColumnSettings();
}

// Applies the widths stored by saveColumnSettings(). An empty setting leaves the widths as they
// are, surplus entries are ignored and columns without an entry keep their width.
void vxReportTabPositionSummary::loadColumnSettings()
{
    const QString stored = vxDesignerKeys::columnWidths.value();
    if (stored.isEmpty())
        return;
    const QStringList widths = stored.split(QLatin1Char(','));
    // An entry that is no number reads as 0, and the bounds catch the rest: "120,60,x,9000" sets
    // 120, 60, 0 and 4000.
    for (int i = 0; i < widths.size() && i < lvColumns->columnCount(); ++i)
        lvColumns->setColumnWidth(i, qBound(0, widths.at(i).trimmed().toInt(), kMaxColumnWidth));
}

// Writes one width per column in column order, the form loadColumnSettings() splits again. It is
// called from customColumns(), so widths are stored when the result is fetched.
void vxReportTabPositionSummary::saveColumnSettings()
{
    QStringList widths;
    for (int i = 0; i < lvColumns->columnCount(); ++i)
        widths << QString::number(lvColumns->columnWidth(i));
    vxDesignerKeys::columnWidths.setValue(widths.join(QLatin1Char(',')));
}

// Null for an index outside the list, such as row(0) on an empty one, and for an item of another
// type, for which the cast would be invalid.
vxColumnItem *vxReportTabPositionSummary::row(int index) const
{
    QTreeWidgetItem *item = lvColumns->topLevelItem(index);
    return item && item->type() == vxColumnItem::Type ? static_cast<vxColumnItem *>(item) : nullptr;
}

// The row the buttons and menu commands act on. It is null when nothing is current, so the callers
// test it before use.
vxColumnItem *vxReportTabPositionSummary::currentRow() const
{
    QTreeWidgetItem *item = lvColumns->currentItem();
    return item && item->type() == vxColumnItem::Type ? static_cast<vxColumnItem *>(item) : nullptr;
}

// Returns the rows from top to bottom; customColumns() writes the report's columns in this order.
// The list holds plain pointers, which are valid until a row is removed.
QList<vxColumnItem *> vxReportTabPositionSummary::rows() const
{
    QList<vxColumnItem *> list;
    for (int i = 0; i < lvColumns->topLevelItemCount(); ++i) {
        if (vxColumnItem *r = row(i))
            list << r;
    }
    return list;
}

// Called after rows were added or removed; a move refreshes just the two rows that changed places.
void vxReportTabPositionSummary::refreshAll()
{
    for (vxColumnItem *r : rows())
        r->refresh();
}

// Adds the row after the last one: with 3 rows the predecessor is row 2, and in an empty list
// index -1 yields null. The row is given the present style, type and chart style, so _custom must
// hold these before rows are made.
void vxReportTabPositionSummary::appendRow(const crColumn &column)
{
    new vxColumnItem(lvColumns, lvColumns->topLevelItem(lvColumns->topLevelItemCount() - 1), column,
        _custom._Style, _custom._Type, _custom._ChartStyle);
}

void vxReportTabPositionSummary::fillChartTypes()
{
    chartTypeComboBox->clear();
    chartTypeComboBox->addItems({ tr("Bar"), tr("Line"), tr("Area") });
    if (_custom._ChartStyle != 1)
        chartTypeComboBox->addItem(tr("Pie"));
    if (_custom._ChartType >= 0 && _custom._ChartType < chartTypeComboBox->count()) {
        chartTypeComboBox->setCurrentIndex(_custom._ChartType);
    } else {
        // What the page shows is what the report gets.
        chartTypeComboBox->setCurrentIndex(0);
        _custom._ChartType = 0;
        // The subtype belonged to the type just dropped.
        _custom._ChartSubType = 0;
    }
}

// Bar offers four subtypes, Line and Area three, Pie just Normal. A stored subtype that the type
// lacks becomes 0: Multi-Rows, 3, is valid for Bar but not for Line, which ends at 2.
void vxReportTabPositionSummary::fillChartSubTypes()
{
    chartSubTypeComboBox->clear();
    chartSubTypeComboBox->addItem(tr("Normal"));
    if (_custom._ChartType >= 0 && _custom._ChartType <= 2)
        chartSubTypeComboBox->addItems({ tr("Stacked"), tr("Percent") });
    if (_custom._ChartType == 0)
        chartSubTypeComboBox->addItem(tr("Multi-Rows"));
    if (_custom._ChartSubType < 0 || _custom._ChartSubType >= chartSubTypeComboBox->count())
        _custom._ChartSubType = 0;
    chartSubTypeComboBox->setCurrentIndex(_custom._ChartSubType);
}

// Rebuilds the whole page from _custom and _default; setCustomColumns() and restoreDefaults() both
// end here. Column edits that customColumns() has not collected are lost, as the old rows are
// deleted.
void vxReportTabPositionSummary::initializeAll()
{
    if (_custom._Style >= 0 && _custom._Style < reportStyleComboBox->count())
        reportStyleComboBox->setCurrentIndex(_custom._Style);
    if (_custom._Type >= 0 && _custom._Type < reportTypeComboBox->count())
        reportTypeComboBox->setCurrentIndex(_custom._Type);
    if (_custom._ChartStyle >= 0 && _custom._ChartStyle < chartStyleComboBox->count())
        chartStyleComboBox->setCurrentIndex(_custom._ChartStyle);
    showAllZeroRows->setChecked(_custom._ShowAllZeroRows != 0);
    // The types come first, because this call may correct _ChartType, on which the list of
    // subtypes depends.
    fillChartTypes();
    fillChartSubTypes();
    reportTypeStack->setCurrentIndex(_custom._Type == crPositionSummary::Chart ? 1 : 0);
    crosstabStack->setCurrentIndex(_custom._Type == crPositionSummary::Crosstab ? 1 : 0);

    lvColumns->clear();
    for (const crColumn &column : _custom.crColumns) {
        // Standard columns get no row; those of the default settings are offered in the Add menu
        // below.
        if (column._Standard == 0)
            appendRow(column);
    }
    // Null when no row was made; columnsClicked() then disables the buttons that need a row.
    vxColumnItem *first = row(0);
    if (first) {
        lvColumns->setCurrentItem(first);
        first->setSelected(true);
    }
    // Selecting a row from code is no click, so the button states are set here.
    columnsClicked(first);

    // The menu is made on the first call and reused later, so restoring the defaults does not
    // leave a second one behind.
    if (!_addMenu) {
        _addMenu = new QMenu(addButton);
        _addMenu->setObjectName(QStringLiteral("addMenu"));
        addButton->setMenu(_addMenu);
    }
    _addMenu->clear();
    _addMenu->addAction(tr("Duplicate"), this, &vxReportTabPositionSummary::duplicateClicked);
    _addMenu->addSeparator();
    // Counts every default column, standard or not, because insertColumn() uses it as a position
    // in _default.crColumns. With standard flags 0, 1, 1 the two entries carry 1 and 2.
    int index = 0;
    for (const crColumn &column : _default.crColumns) {
        if (column._Standard != 0) {
            // A single "&" would become a shortcut mark in the menu: "R&D" has to be passed as
            // "R&&D" to be shown as written.
            const QString text = stripHtmlTags(column._Name).replace(QLatin1Char('&'), QLatin1String("&&"));
            _addMenu->addAction(text, this, [this, index] { insertColumn(index); });
        }
        ++index;
    }
    refreshAll();
}

// Title for the dialogs that edit one part of a column, such as "Edit Case - table.field type".
// The values are replaced in one pass, so a percent sign in a name is not taken for a placeholder.
QString vxReportTabPositionSummary::fieldCaption(const QString &title, const crColumn &column) const
{
    const crField &field = column.crField;
    return tr("%1 - %2.%3 %4").arg(title, field._Table, field._Name, field._Type);
}

// Returns whether the present number of rows is enough, and tells the user if not. The second
// argument is a chart style when the type is Chart and a report style otherwise. The message takes
// its wording from the combo boxes, so callers must put back a refused choice after this call, not
// before.
bool vxReportTabPositionSummary::checkMinimum(int type, int styleOrChartStyle, bool removing)
{
    const int minimum = crPositionSummary::minimumColumns(type, styleOrChartStyle);
    const int count = lvColumns->topLevelItemCount();
    // A removal must leave the minimum behind, so it needs one row more: with 2 rows and a minimum
    // of 2 a change of style passes, but a removal would leave 1 and is refused.
    if (removing ? count > minimum : count >= minimum)
        return true;
    const QString plural = minimum > 1 ? QStringLiteral("s") : QString();
    QString text;
    if (type == crPositionSummary::Chart)
        text = tr("A %1 %2 %3 requires a minimum of %4 column%5.")
                   .arg(chartStyleComboBox->currentText(), chartTypeComboBox->currentText(),
                       reportTypeComboBox->currentText(), QString::number(minimum), plural);
    else
        text = tr("A %1 %2 report requires a minimum of %3 column%4.")
                   .arg(reportTypeComboBox->currentText(), reportStyleComboBox->currentText(),
                       QString::number(minimum), plural);
    vxMessageBox::information(this, tr("Custom Report - Columns"), text, tr("OK"));
    return false;
}

// Checks the new type together with the style combo box that belongs to it. A refused choice is
// put back from _custom._Type, which still has the old value because it is written after the
// check.
void vxReportTabPositionSummary::reportTypeChanged(int)
{
    const int type = reportTypeComboBox->currentIndex();
    const int style = type == crPositionSummary::Chart ? chartStyleComboBox->currentIndex()
                                                       : reportStyleComboBox->currentIndex();
    if (!checkMinimum(type, style, false)) {
        reportTypeComboBox->setCurrentIndex(_custom._Type);
        return;
    }
    _custom._Type = type;
    reportTypeStack->setCurrentIndex(type == crPositionSummary::Chart ? 1 : 0);
    crosstabStack->setCurrentIndex(type == crPositionSummary::Crosstab ? 1 : 0);
    // The rows were given the type when they were made, so a change has to be passed on to them.
    for (vxColumnItem *r : rows())
        r->setType(type);
}

// Works like reportTypeChanged(): a choice that needs more columns than the list has is undone,
// otherwise it is stored and passed to the rows.
void vxReportTabPositionSummary::reportStyleChanged(int)
{
    if (!checkMinimum(reportTypeComboBox->currentIndex(), reportStyleComboBox->currentIndex(), false)) {
        reportStyleComboBox->setCurrentIndex(_custom._Style);
        return;
    }
    _custom._Style = reportStyleComboBox->currentIndex();
    for (vxColumnItem *r : rows())
        r->setStyle(_custom._Style);
}

void vxReportTabPositionSummary::chartStyleChanged(int)
{
    if (!checkMinimum(reportTypeComboBox->currentIndex(), chartStyleComboBox->currentIndex(), false)) {
        chartStyleComboBox->setCurrentIndex(_custom._ChartStyle);
        return;
    }
    _custom._ChartStyle = chartStyleComboBox->currentIndex();
    // Kept for comparison, as fillChartTypes() may change it. Going from Flat Series with Pie to
    // Grouped Series removes Pie, the type drops from 3 to 0, and the subtypes have to be listed
    // anew for Bar; if the type stays, so do they.
    const int chartType = _custom._ChartType;
    fillChartTypes();
    if (_custom._ChartType != chartType)
        fillChartSubTypes();
    for (vxColumnItem *r : rows())
        r->setChartStyle(_custom._ChartStyle);
}

// Starts the new type at its first subtype, since the old number may not exist there.
// fillChartSubTypes() selects entry 0, which the last call then reads back; its argument is
// ignored.
void vxReportTabPositionSummary::chartTypeChanged(int)
{
    _custom._ChartType = chartTypeComboBox->currentIndex();
    _custom._ChartSubType = 0;
    fillChartSubTypes();
    chartSubTypeChanged(0);
}

void vxReportTabPositionSummary::chartSubTypeChanged(int)
{
    _custom._ChartSubType = chartSubTypeComboBox->currentIndex();
}

// Stores exactly 0 or 1. It also runs when initializeAll() changes the box.
void vxReportTabPositionSummary::showAllZeroRowsChanged(int)
{
    _custom._ShowAllZeroRows = showAllZeroRows->isChecked() ? 1 : 0;
}

// Replaces type, style and chart settings along with the columns. _default is copied, so it can be
// restored again after further edits.
void vxReportTabPositionSummary::restoreDefaults()
{
    _custom = _default;
    initializeAll();
}

// Keeps copies of both settings; the caller's objects do not change while the page is edited and
// customColumns() has to be called for the result.
void vxReportTabPositionSummary::setCustomColumns(
    const crPositionSummary &current, const crPositionSummary &defaults)
{
    _custom = current;
    _default = defaults;
    initializeAll();
}

// Rebuilds the columns from the rows, in list order, and returns a copy of _custom. The other
// settings are already up to date, since their handlers store each change.
crPositionSummary vxReportTabPositionSummary::customColumns()
{
    // Only the columns: the list is the same columns, so whether their older
    // emphasis was converted stays as it was.
    _custom.crColumns.erase(_custom.crColumns.begin(), _custom.crColumns.end());
    for (vxColumnItem *r : rows()) {
        crColumn column = r->column();
        // Derived from the check box: a row that can be hidden and is unchecked gives 1, and a row
        // that cannot be hidden gives 0 whatever its box shows. It is set on a copy, so the row's
        // own column is unchanged.
        column._Hidden = r->canHide() && !r->isChecked() ? 1 : 0;
        _custom.crColumns.push_back(column);
    }
    saveColumnSettings();
    return _custom;
}

// Sets which buttons can be used for the given item; null turns off those that need a row. Code
// that changes the current row or its position calls this too, because no click reports that.
void vxReportTabPositionSummary::columnsClicked(QTreeWidgetItem *item)
{
    const bool isRow = item && item->type() == vxColumnItem::Type;
    for (QToolButton *button :
        { editButton, removeButton, filterButton, caseStatementButton, aggregateButton, emphasizeButton })
        button->setEnabled(isRow);
    const int index = isRow ? lvColumns->indexOfTopLevelItem(item) : -1;
    // In a list of 3, row 0 can move down but not up, and row 2 can move up but not down, since 2
    // + 1 is not less than 3.
    upButton->setEnabled(isRow && index > 0);
    downButton->setEnabled(isRow && index + 1 < lvColumns->topLevelItemCount());
    // Stays usable without a row, as the menu can add a standard column to an empty list.
    addButton->setEnabled(true);
}

void vxReportTabPositionSummary::columnsDoubleClicked(QTreeWidgetItem *item)
{
    if (item && item->type() == vxColumnItem::Type)
        editClicked();
}

// Moves the current row by step and keeps it selected. At either end of the list nothing happens,
// so the caller need not check the position.
void vxReportTabPositionSummary::moveCurrent(int step)
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    const int index = lvColumns->indexOfTopLevelItem(current);
    const int target = index + step;
    if (target < 0 || target >= lvColumns->topLevelItemCount())
        return;
    // Fetched before the row is taken out, while target still names the neighbour.
    vxColumnItem *other = row(target);
    lvColumns->takeTopLevelItem(index);
    // The target index is right in both directions: moving row 1 down, the old row 2 slips to 1
    // and the moved row goes in at 2. Taking an item out does not delete it, so it must be
    // inserted again.
    lvColumns->insertTopLevelItem(target, current);
    // Taking the row out made another one current, so it has to be selected again.
    lvColumns->setCurrentItem(current);
    current->setSelected(true);
    lvColumns->scrollToItem(current);
    columnsClicked(current);
    current->refresh();
    if (other)
        other->refresh();
}

void vxReportTabPositionSummary::upClicked()
{
    moveCurrent(-1);
}

void vxReportTabPositionSummary::downClicked()
{
    moveCurrent(1);
}

// Copies from the row, which has the latest edits, and not from _custom.crColumns. The new row
// goes to the end and the selection stays where it was.
void vxReportTabPositionSummary::duplicateClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    appendRow(_custom.duplicateColumn(current->column()));
    refreshAll();
}

// Runs from the Add menu, where index is a position in _default.crColumns; anything outside that
// range is ignored.
void vxReportTabPositionSummary::insertColumn(int index)
{
    if (index < 0 || index >= int(_default.crColumns.size()))
        return;
    crColumn column = _default.crColumns.at(std::size_t(index));
    // Changed on a copy. A cleared _Standard makes it an ordinary column of the report:
    // initializeAll() would give it no row otherwise. A cleared _Hidden makes it start out shown.
    column._Hidden = 0;
    column._Standard = 0;
    appendRow(column);
    refreshAll();
}

// The limit is checked with the style that belongs to the type, as in reportTypeChanged(), and
// before anything is deleted.
void vxReportTabPositionSummary::removeClicked()
{
    const int type = reportTypeComboBox->currentIndex();
    const int style = type == crPositionSummary::Chart ? chartStyleComboBox->currentIndex()
                                                       : reportStyleComboBox->currentIndex();
    if (!checkMinimum(type, style, true))
        return;
    // Deleting the item also takes it out of the list; without a current row this deletes null,
    // which does nothing.
    delete currentRow();
    refreshAll();
    // The tree picks a new current item after the removal, or none, so the buttons are set for
    // that one.
    columnsClicked(lvColumns->currentItem());
}

// Last step after an edit: updates the row's texts from its column. With reselect the button
// states are set again as well.
void vxReportTabPositionSummary::columnChanged(vxColumnItem *changed, bool reselect)
{
    changed->updateTexts();
    if (reselect)
        columnsClicked(changed);
}

// Gives the dialog the whole column, unlike the slots below, which edit one part of it. The row
// changes when the dialog is accepted; after a cancel it keeps its values.
void vxReportTabPositionSummary::editClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    // Refers into the row's column, which is replaced further down; it is used for the title
    // alone, before that happens.
    const crField &field = current->column().crField;
    vxEditColumnDialog dialog(this, QStringLiteral("column_edit"), true, designerDialogFlags());
    dialog.setWindowTitle(
        tr("Edit Column - %1 %2").arg(field._Table + QLatin1Char('.') + field._Name, field._Type));
    dialog.setColumn(current->column());
    if (dialog.exec() != QDialog::Accepted)
        return;
    current->column() = dialog.customColumn();
    columnChanged(current, false);
}

void vxReportTabPositionSummary::filterClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    // A reference into the row, so the assignment after the dialog changes the row's column
    // directly.
    crColumn &column = current->column();
    vxColumnFilterDialog dialog(this, QStringLiteral("column_filter"), true, designerDialogFlags());
    dialog.setWindowTitle(fieldCaption(
        column.crField.crFilter.empty() ? tr("New Column Filter") : tr("Edit Column Filter"), column));
    dialog.setField(column.crField);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Takes the complete field back from the dialog, not just its filter.
    column.crField = dialog.field();
    columnChanged(current, false);
}

// The dialog also gets the column's field, but the case function is the part written back. The
// title says New or Edit depending on whether a case is set already.
void vxReportTabPositionSummary::caseStatementClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    crColumn &column = current->column();
    vxCaseStatementDialog dialog(this, QStringLiteral("case_statement"), true, designerDialogFlags());
    dialog.setWindowTitle(
        fieldCaption(column.crCaseFunction.isDefault() ? tr("New Case") : tr("Edit Case"), column));
    dialog.setCaseFunction(column.crCaseFunction, column.crField);
    if (dialog.exec() != QDialog::Accepted)
        return;
    column.crCaseFunction = dialog.caseFunction();
    columnChanged(current, true);
}

// Same course as the case dialog, for the column's aggregate; the field goes in and is not taken
// back.
void vxReportTabPositionSummary::aggregateClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    crColumn &column = current->column();
    vxAggregateDialog dialog(this, QStringLiteral("aggregate"), true, designerDialogFlags());
    dialog.setWindowTitle(
        fieldCaption(column.crAggregate.isDefault() ? tr("New Aggregate") : tr("Edit Aggregate"), column));
    dialog.setAggregate(column.crAggregate, column.crField);
    if (dialog.exec() != QDialog::Accepted)
        return;
    column.crAggregate = dialog.aggregate();
    columnChanged(current, true);
}

void vxReportTabPositionSummary::emphasizeClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    crColumn &column = current->column();
    vxEmphasizeDialog dialog(this, QStringLiteral("emphasize"), true, designerDialogFlags());
    dialog.setWindowTitle(
        fieldCaption(column.crEmphasize2.isDefault() ? tr("New Emphasis") : tr("Edit Emphasis"), column));
    // The group of URL operators is offered for the item_url field alone and must be hidden before
    // the dialog opens.
    if (column.crField._Name != QLatin1String("item_url"))
        dialog.urlOperatorsGroupBox->hide();
    dialog.setEmphasize(column.crEmphasize2);
    if (dialog.exec() != QDialog::Accepted)
        return;
    column.crEmphasize2 = dialog.emphasize();
    columnChanged(current, true);
}

// Empties the filter at once, without a dialog. The menu builds its entries anew each time, so it
// offers "New Filter..." next.
void vxReportTabPositionSummary::clearFilterClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    current->column().crField.crFilter.clear();
    columnChanged(current, true);
}

// After clear(), isDefault() decides which entries the case menu shows when it is opened again.
void vxReportTabPositionSummary::clearCaseStatementClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    current->column().crCaseFunction.clear();
    columnChanged(current, true);
}

void vxReportTabPositionSummary::clearAggregateClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    current->column().crAggregate.clear();
    columnChanged(current, true);
}

// Acts on crEmphasize2, the same member the emphasis dialog edits and the menu tests.
void vxReportTabPositionSummary::clearEmphasisClicked()
{
    vxColumnItem *current = currentRow();
    if (!current)
        return;
    current->column().crEmphasize2.clear();
    columnChanged(current, true);
}

// Builds the menu for the current row: one entry to create the setting if it has none, otherwise
// one to edit and one to clear it. New and edit run the same slot, which picks its own title. The
// texts reach tr() as variables, so callers must mark them with QT_TR_NOOP for the translation
// tools to find them.
void vxReportTabPositionSummary::fillMenu(QMenu *menu, bool has, const char *newText, const char *editText,
    const char *clearText, void (vxReportTabPositionSummary::*open)(),
    void (vxReportTabPositionSummary::*clear)())
{
    menu->clear();
    if (!has) {
        menu->addAction(tr(newText), this, open);
        return;
    }
    menu->addAction(tr(editText), this, open);
    menu->addAction(tr(clearText), this, clear);
}

// Runs just before the menu opens, so the entries fit the row that is current now. A filter counts
// as set when it is not empty; the other three menus ask isDefault() instead.
void vxReportTabPositionSummary::aboutToShowFilter()
{
    if (vxColumnItem *current = currentRow())
        fillMenu(_filterMenu, !current->column().crField.crFilter.empty(), QT_TR_NOOP("New Filter..."),
            QT_TR_NOOP("Edit Filter..."), QT_TR_NOOP("Clear Filter"),
            &vxReportTabPositionSummary::filterClicked, &vxReportTabPositionSummary::clearFilterClicked);
}

void vxReportTabPositionSummary::aboutToShowCaseStatement()
{
    if (vxColumnItem *current = currentRow())
        fillMenu(_caseMenu, !current->column().crCaseFunction.isDefault(), QT_TR_NOOP("New Case..."),
            QT_TR_NOOP("Edit Case..."), QT_TR_NOOP("Clear Case"),
            &vxReportTabPositionSummary::caseStatementClicked,
            &vxReportTabPositionSummary::clearCaseStatementClicked);
}

void vxReportTabPositionSummary::aboutToShowAggregate()
{
    if (vxColumnItem *current = currentRow())
        fillMenu(_aggregateMenu, !current->column().crAggregate.isDefault(), QT_TR_NOOP("New Aggregate..."),
            QT_TR_NOOP("Edit Aggregate..."), QT_TR_NOOP("Clear Aggregate"),
            &vxReportTabPositionSummary::aggregateClicked,
            &vxReportTabPositionSummary::clearAggregateClicked);
}

void vxReportTabPositionSummary::aboutToShowEmphasize()
{
    if (vxColumnItem *current = currentRow())
        fillMenu(_emphasizeMenu, !current->column().crEmphasize2.isDefault(), QT_TR_NOOP("New Emphasis..."),
            QT_TR_NOOP("Edit Emphasis..."), QT_TR_NOOP("Clear Emphasis"),
            &vxReportTabPositionSummary::emphasizeClicked, &vxReportTabPositionSummary::clearEmphasisClicked);
}

// Sets all texts, both from the constructor and on a language change, so it must keep what the
// user has chosen.
void vxReportTabPositionSummary::languageChange()
{
    setWindowTitle(tr("Columns"));
    textLabel1->setText(tr("Report &Type:"));
    // Clearing a combo box loses its selection, so the index is saved and set again. On the first
    // call it is -1, and the box selects entry 0 by itself when items are added; indexes above 0
    // need restoring. The order of the items must not change, as their positions are the values
    // stored in _custom.
    const auto refill = [](QComboBox *combo, const QStringList &items) {
        const int current = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        if (current > 0 && current < combo->count())
            combo->setCurrentIndex(current);
    };
    refill(reportTypeComboBox, { tr("Columnar"), tr("Cross-tab"), tr("Chart") });
    textLabel2->setText(tr("Report &Style:"));
    refill(reportStyleComboBox, { tr("Flat"), tr("Grouped"), tr("Subgrouped") });
    showAllZeroRows->setText(tr("Show Rows with All Zeros"));
    textLabel3->setText(tr("Chart Style:"));
    refill(chartStyleComboBox, { tr("Flat Series"), tr("Grouped Series") });
    textLabel4->setText(tr("Chart Type:"));
    // These two take their selection from _custom, so they need no saved index.
    fillChartTypes();
    fillChartSubTypes();

    const QStringList headers { tr("Column"), tr("Type"), tr("Sort"), tr("Datatype"), tr(" Filtered"),
        tr(" Cased"), tr(" Aggregated"), tr(" Emphasized") };
    lvColumns->setHeaderLabels(headers);
    QTreeWidgetItem *header = lvColumns->headerItem();
    const char *images[]
        = { "filter_16x16.png", "relationships_16x16.png", "copyrecord_16x16.png", "fields_16x16.png" };
    // Image i belongs to column 4 + i: the filter image to column 4, the emphasis image to column
    // 7. The order of the images must follow that of the headings.
    for (int i = 0; i < 4; ++i) {
        header->setIcon(4 + i, QIcon(loadPixmap(QLatin1String(images[i]))));
        // The flag columns are narrow: their heading shows in full as a tip.
        header->setToolTip(4 + i, headers.at(4 + i).trimmed());
    }

    addButton->setText(tr("A&dd..."));
    addButton->setToolTip(tr("Add a new column to the report"));
    editButton->setText(tr("&Edit..."));
    editButton->setToolTip(tr("Edit the selected column"));
    removeButton->setText(tr("&Remove"));
    removeButton->setToolTip(tr("Remove the selected column"));
    filterButton->setText(tr("&Filter..."));
    filterButton->setToolTip(tr("Restrict the values of the selected column"));
    caseStatementButton->setText(tr("&Case..."));
    caseStatementButton->setToolTip(tr("Selectively replace or modify values of the selected column"));
    aggregateButton->setText(tr("&Aggregate..."));
    aggregateButton->setToolTip(tr("Aggegate values of the selected column for summaries"));
    emphasizeButton->setText(tr("E&mphasis..."));
    emphasizeButton->setToolTip(tr("Emphasize specific values for the selected column"));
    // The key named here is the shortcut set in the constructor; the two have to be changed
    // together.
    upButton->setToolTip(tr("Move selected column up (Ctrl+Up)"));
    downButton->setToolTip(tr("Move selected column down (Ctrl+Down)"));
}
