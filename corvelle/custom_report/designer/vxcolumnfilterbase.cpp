/*
 * Edits one field's filter as a flat list in which condition rows and join rows alternate.
 * setField() copies the field in and initializeAll() builds the rows; adding, editing, removing
 * and flipping change the rows first and then call updateFilters(), which rebuilds the filter from
 * them. So _field follows each change before OK is pressed, and the opener must read field() on
 * Accepted alone. Whether a condition is joined by OR is kept in the condition below the join row;
 * the join row only shows it.
 */
#include "vxcolumnfilterbase.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxconditionitem.h"
#include "vxdesignerlook.h"
#include "vxfieldfilterdialog.h"
#include "vxlistclicks.h"
#include "vxoperatoritem.h"

namespace {

QToolButton *makeToolButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

vxColumnFilterBase::vxColumnFilterBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxColumnFilterBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    lvFilter = new QTreeWidget(backgroundFrame);
    lvFilter->setObjectName(QStringLiteral("lvFilter"));
    lvFilter->setColumnCount(1);
    lvFilter->setRootIsDecorated(false);
    // Row order is the filter's order, and removing and flipping find rows by their neighbours, so
    // nothing may sort the list.
    lvFilter->setSortingEnabled(false);
    lvFilter->header()->setSectionsClickable(false);
    lvFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addFilterButton = makeToolButton(backgroundFrame, "addFilterButton");
    editFilterButton = makeToolButton(backgroundFrame, "editFilterButton");
    editFilterButton->setEnabled(false);
    removeFilterButton = makeToolButton(backgroundFrame, "removeFilterButton");
    removeFilterButton->setEnabled(false);
    textLabel5 = new QLabel(backgroundFrame);
    textLabel5->setObjectName(QStringLiteral("textLabel5"));
    QFont small = textLabel5->font();
    small.setPointSize(7);
    textLabel5->setFont(small);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(addFilterButton);
    buttons->addWidget(editFilterButton);
    buttons->addWidget(removeFilterButton);
    buttons->addStretch(1);
    buttons->addWidget(textLabel5);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addWidget(lvFilter, 1);
    frameLayout->addLayout(buttons);

    dividerLine = makeDividerLine(this);
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(backgroundFrame, 1);
    layout->addWidget(dividerLine);
    layout->addLayout(makeButtonRow(helpButton, okButton, cancelButton));

    // The texts go in before the resize so that minimumSizeHint() counts them. With a hint of 400
    // x 350 the dialog opens at 480 x 350: the larger value wins on each side.
    languageChange();
    resize(QSize(480, 320).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(addFilterButton, &QToolButton::clicked, this, &vxColumnFilterBase::addFilterClicked);
    connect(editFilterButton, &QToolButton::clicked, this, &vxColumnFilterBase::editFilterClicked);
    connect(removeFilterButton, &QToolButton::clicked, this, &vxColumnFilterBase::removeFilterClicked);
    auto *clicks = new vxListClicks(lvFilter);
    connect(clicks, &vxListClicks::doubleClicked, this, &vxColumnFilterBase::conditionDoubleClicked);
    connect(clicks, &vxListClicks::clicked, this, &vxColumnFilterBase::filterClicked);
    connect(helpButton, &QPushButton::clicked, this, &vxColumnFilterBase::helpClicked);

    setTabOrder(lvFilter, addFilterButton);
    setTabOrder(addFilterButton, editFilterButton);
    setTabOrder(editFilterButton, removeFilterButton);
    setTabOrder(removeFilterButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxColumnFilterBase::~vxColumnFilterBase() = default;

crField vxColumnFilterBase::field() const
{
    return _field;
}

void vxColumnFilterBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Rebuilds the rows from _field. Each row goes in after the previous one and brings its own join
// row, so conditions A, B, C give five rows: A, join, B, join, C. The first has a null predecessor
// and gets no join row; an empty filter leaves the list empty.
void vxColumnFilterBase::initializeAll()
{
    lvFilter->clear();
    QTreeWidgetItem *last = nullptr;
    for (const crCondition &condition : _field.crFilter)
        last = new vxConditionItem(lvFilter, last, condition);
}

void vxColumnFilterBase::setField(const crField &field)
{
    _field = field;
    initializeAll();
}

// The condition is written back only on Accepted, so after a cancel the caller returns without
// touching a row. The caption needs %1, %2 and %3 for table, name and type; the three-argument
// arg() fills them in one pass, so a percent sign in a name is not taken for a place marker.
bool vxColumnFilterBase::editCondition(const QString &caption, crCondition &condition)
{
    vxFieldFilterDialog dialog(this, QStringLiteral("filter_condition"), true, designerDialogFlags());
    dialog.setWindowTitle(caption.arg(_field._Table, _field._Name, _field._Type));
    dialog.setFilterCondition(condition);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    condition = dialog.filterCondition();
    return true;
}

void vxColumnFilterBase::addFilterClicked()
{
    crCondition condition;
    if (!editCondition(tr("Add Filter Condition - %1.%2 %3"), condition))
        return;
    // The last row of a filled list is a condition row; passing it as predecessor makes the new
    // row add its join row.
    const int count = lvFilter->topLevelItemCount();
    new vxConditionItem(lvFilter, count > 0 ? lvFilter->topLevelItem(count - 1) : nullptr, condition);
    updateFilters();
}

void vxColumnFilterBase::editFilterClicked()
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    // A join row can be current too; the type check is what permits the static_cast below.
    if (!current || current->type() != vxConditionItem::Type)
        return;
    auto *row = static_cast<vxConditionItem *>(current);
    crCondition condition = row->condition();
    if (!editCondition(tr("Edit Filter Condition - %1.%2 %3"), condition))
        return;
    row->setCondition(condition);
    updateFilters();
}

// Takes out a condition with one join row, so the rows keep alternating. From A, AND, B, OR, C,
// removing B also deletes the AND above it and leaves A, OR, C. Removing A, which has nothing
// above, deletes the AND below and leaves B, OR, C. A sole condition has no join row to delete.
void vxColumnFilterBase::removeFilterClicked()
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    if (!current || current->type() != vxConditionItem::Type)
        return;
    const int index = lvFilter->indexOfTopLevelItem(current);
    // For the first row this asks for index -1, which gives null. Both neighbours are fetched
    // before a delete shifts the indexes.
    QTreeWidgetItem *above = lvFilter->topLevelItem(index - 1);
    QTreeWidgetItem *below = lvFilter->topLevelItem(index + 1);
    if (above && above->type() == vxOperatorItem::Type)
        delete above;
    else if (below && below->type() == vxOperatorItem::Type)
        delete below;
    delete current;
    if (lvFilter->topLevelItemCount() == 0) {
        editFilterButton->setEnabled(false);
        removeFilterButton->setEnabled(false);
    }
    updateFilters();
}

// Accepts null, which disables both buttons just as a join row does.
void vxColumnFilterBase::filterClicked(QTreeWidgetItem *item)
{
    const bool condition = item && item->type() == vxConditionItem::Type;
    editFilterButton->setEnabled(condition);
    removeFilterButton->setEnabled(condition);
}

// Goes by the current row, not by the row passed in. On a join row it flips _Ored of the condition
// below and then updates the join row itself, since setCondition() leaves that row alone.
// Otherwise it opens the editor.
void vxColumnFilterBase::conditionDoubleClicked(QTreeWidgetItem *)
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    if (current && current->type() == vxOperatorItem::Type) {
        QTreeWidgetItem *below = lvFilter->topLevelItem(lvFilter->indexOfTopLevelItem(current) + 1);
        if (!below || below->type() != vxConditionItem::Type)
            return;
        auto *row = static_cast<vxConditionItem *>(below);
        crCondition condition = row->condition();
        condition._Ored = condition._Ored == 0 ? 1 : 0;
        row->setCondition(condition);
        static_cast<vxOperatorItem *>(current)->setOred(condition._Ored != 0);
        updateFilters();
        return;
    }
    editFilterClicked();
}

// Join rows are skipped because each condition carries its own _Ored. The rest of _field stays as
// setField() gave it.
void vxColumnFilterBase::updateFilters()
{
    _field.crFilter.clear();
    for (int i = 0; i < lvFilter->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvFilter->topLevelItem(i);
        if (row->type() == vxConditionItem::Type)
            _field.crFilter.push_back(static_cast<vxConditionItem *>(row)->condition());
    }
}

void vxColumnFilterBase::helpClicked()
{
    showDesignerHelp(2850);
}

// Sets a title without a field name, so the opener's caption has to be set after construction.
void vxColumnFilterBase::languageChange()
{
    setWindowTitle(tr("Column Filter -"));
    lvFilter->setHeaderLabels({ tr("Filter Condition") });
    addFilterButton->setText(tr("Add.."));
    addFilterButton->setToolTip(tr("Add.."));
    editFilterButton->setText(tr("Edit..."));
    editFilterButton->setToolTip(tr("Edit..."));
    removeFilterButton->setText(tr("Remove"));
    removeFilterButton->setToolTip(tr("Remove"));
    textLabel5->setText(tr("(double-click operator to change)"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
