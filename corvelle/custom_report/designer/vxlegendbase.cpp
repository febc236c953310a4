/*
 * Lets the user add, edit, remove and reorder the prompt and content pairs of a legend. While the
 * dialog is open the rows of lvLegend are the working data: setLegend() creates them from the
 * legend, and customLegend() rebuilds _legend from them in row order. Adding and editing both go
 * through editItem(), which runs a second dialog. legendClicked() sets which buttons are enabled,
 * so whatever changes the current row or the number of rows has to end there.
 */
#include "vxlegendbase.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"
#include "vxlegenditemdialog.h"
#include "vxlistclicks.h"

namespace {

// The Preferred width lets the buttons in the right column stretch to one common width, while
// their height stays fixed.
QToolButton *textButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

vxLegendBase::vxLegendBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // As exec() makes the dialog modal by itself, the argument is not used.
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxLegendBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    lvLegend = new QTreeWidget(backgroundFrame);
    lvLegend->setObjectName(QStringLiteral("lvLegend"));
    lvLegend->setColumnCount(2);
    lvLegend->setRootIsDecorated(false);
    // Row order is the legend's order, so sorting stays off; it would undo the moves made with Up
    // and Down.
    lvLegend->setSortingEnabled(false);
    lvLegend->setAllColumnsShowFocus(true);
    // Editing in place is off because a double click opens the item dialog instead.
    lvLegend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLegend->header()->setSectionsClickable(false);
    lvLegend->header()->setStretchLastSection(true);
    upButton = textButton(backgroundFrame, "upButton");
    // The list is still empty, so the buttons that need a row start disabled; only Add can be
    // used.
    upButton->setEnabled(false);
    downButton = textButton(backgroundFrame, "downButton");
    downButton->setEnabled(false);
    addButton = textButton(backgroundFrame, "addButton");
    editButton = textButton(backgroundFrame, "editButton");
    editButton->setEnabled(false);
    removeButton = textButton(backgroundFrame, "removeButton");
    removeButton->setEnabled(false);

    auto *moveRow = new QHBoxLayout;
    moveRow->setSpacing(6);
    moveRow->addWidget(upButton);
    moveRow->addWidget(downButton);
    moveRow->addStretch(1);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(6);
    leftColumn->addWidget(lvLegend, 1);
    leftColumn->addLayout(moveRow);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(6);
    rightColumn->addWidget(addButton);
    rightColumn->addWidget(editButton);
    rightColumn->addWidget(removeButton);
    rightColumn->addStretch(1);
    auto *frameLayout = new QHBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addLayout(leftColumn, 1);
    frameLayout->addLayout(rightColumn);

    // Button texts and headers come before resize(), as the minimum size is worked out from them.
    languageChange();
    resize(QSize(515, 292).expandedTo(minimumSizeHint()));

    connect(addButton, &QToolButton::clicked, this, &vxLegendBase::addClicked);
    connect(editButton, &QToolButton::clicked, this, &vxLegendBase::editClicked);
    connect(removeButton, &QToolButton::clicked, this, &vxLegendBase::removeClicked);
    connect(upButton, &QToolButton::clicked, this, &vxLegendBase::upClicked);
    connect(downButton, &QToolButton::clicked, this, &vxLegendBase::downClicked);
    connect(helpButton, &QPushButton::clicked, this, &vxLegendBase::helpClicked);
    // The helper is a child of the list and is destroyed with it. A mouse click may reach
    // legendClicked() twice, here and through currentItemChanged; that does no harm, as it only
    // sets button states.
    auto *clicks = new vxListClicks(lvLegend);
    connect(clicks, &vxListClicks::clicked, this, &vxLegendBase::legendClicked);
    connect(clicks, &vxListClicks::doubleClicked, this, &vxLegendBase::legendDoubleClick);
    // Moving through the rows with the keys keeps the buttons right as well.
    connect(lvLegend, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current) { legendClicked(current); });

    setTabOrder(lvLegend, upButton);
    setTabOrder(upButton, downButton);
    setTabOrder(downButton, addButton);
    setTabOrder(addButton, editButton);
    setTabOrder(editButton, removeButton);
    setTabOrder(removeButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxLegendBase::~vxLegendBase() = default;

void vxLegendBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxLegendBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list has its width only once the dialog is laid out for showing.
    if (!_promptWidthSet) {
        // A header 480 wide gives the prompt 160, and the stretched last column takes the rest.
        // The flag limits this to once, so a width the user has dragged survives hiding and
        // showing the dialog again.
        lvLegend->setColumnWidth(0, lvLegend->header()->width() / 3);
        _promptWidthSet = true;
    }
}

// Expects an empty list, since it creates rows without clearing any. Passing the previous row to
// each new one keeps the legend's order; the null before the first puts that row at the top.
void vxLegendBase::setLegend(const crLegend &legend)
{
    _legend = legend;
    QTreeWidgetItem *last = nullptr;
    for (const crLegendItem &item : _legend) {
        last = new QTreeWidgetItem(lvLegend, last);
        last->setText(0, item._Prompt);
        last->setText(1, item._Content);
    }
    // In a visible dialog the header already has its real width, so the column can be set now
    // instead of in showEvent().
    if (isVisible()) {
        lvLegend->setColumnWidth(0, lvLegend->header()->width() / 3);
        _promptWidthSet = true;
    }
    QTreeWidgetItem *first = lvLegend->topLevelItem(0);
    if (first) {
        lvLegend->setCurrentItem(first);
        first->setSelected(true);
    }
    // Called directly because an empty legend changes no current item and so sends no signal;
    // first is then null and the row buttons go off.
    legendClicked(first);
}

// Clears _legend first, so repeated calls do not pile up items. An empty list gives an empty
// legend.
crLegend vxLegendBase::customLegend()
{
    _legend.clear();
    for (int i = 0; i < lvLegend->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvLegend->topLevelItem(i);
        crLegendItem item;
        item._Prompt = row->text(0);
        item._Content = row->text(1);
        _legend.push_back(item);
    }
    return _legend;
}

// Accepts null, which turns off all four row buttons. With three rows, index 0 allows only Down,
// index 1 both and index 2 only Up; a single row allows neither.
void vxLegendBase::legendClicked(QTreeWidgetItem *row)
{
    editButton->setEnabled(row != nullptr);
    removeButton->setEnabled(row != nullptr);
    const int index = row ? lvLegend->indexOfTopLevelItem(row) : -1;
    upButton->setEnabled(row && index > 0);
    downButton->setEnabled(row && index >= 0 && index + 1 < lvLegend->topLevelItemCount());
}

// Both strings are input and output: they fill the dialog and are overwritten only when it is
// accepted. On false they are untouched, so callers can simply return. Empty texts are accepted
// too.
bool vxLegendBase::editItem(QString &prompt, QString &content)
{
    vxLegendItemDialog dialog(this, QStringLiteral("legend_item"), true, designerDialogFlags());
    dialog.promptEdit->setText(prompt);
    dialog.contentEdit->setText(content);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    prompt = dialog.promptEdit->text();
    content = dialog.contentEdit->text();
    return true;
}

void vxLegendBase::addClicked()
{
    QString prompt;
    QString content;
    if (!editItem(prompt, content))
        return;
    // The new row goes after the last one, whichever row is current. In an empty list there is no
    // row to follow, and null places it first.
    const int count = lvLegend->topLevelItemCount();
    auto *row = new QTreeWidgetItem(lvLegend, count > 0 ? lvLegend->topLevelItem(count - 1) : nullptr);
    row->setText(0, prompt);
    row->setText(1, content);
    lvLegend->setCurrentItem(row);
    legendClicked(row);
}

// Works on the current row and changes its texts only. Position and row count stay as they were,
// so the buttons need no refresh.
void vxLegendBase::editClicked()
{
    QTreeWidgetItem *row = lvLegend->currentItem();
    if (!row)
        return;
    QString prompt = row->text(0);
    QString content = row->text(1);
    if (!editItem(prompt, content))
        return;
    row->setText(0, prompt);
    row->setText(1, content);
}

void vxLegendBase::removeClicked()
{
    QTreeWidgetItem *row = lvLegend->currentItem();
    if (!row)
        return;
    // Deleting the item also takes it out of the list. Qt picks a neighbour as current while the
    // old row still counts, so the buttons are set again afterwards: when the second of two rows
    // goes, Down must be off for the one that remains.
    delete row;
    legendClicked(lvLegend->currentItem());
}

// Moves the current row by step, -1 for up and 1 for down. The range is checked before the row is
// taken out, so a move past either end changes nothing and no row is left outside the list.
void vxLegendBase::moveCurrent(int step)
{
    QTreeWidgetItem *row = lvLegend->currentItem();
    if (!row)
        return;
    const int index = lvLegend->indexOfTopLevelItem(row);
    const int target = index + step;
    if (index < 0 || target < 0 || target >= lvLegend->topLevelItemCount())
        return;
    // Taking the row out hands its ownership to this method until the insert gives it back. The
    // target needs no correction for the gap: moving A down in A, B, C leaves B, C, and inserting
    // at 1 gives B, A, C.
    lvLegend->takeTopLevelItem(index);
    lvLegend->insertTopLevelItem(target, row);
    // A row loses its current and selected state when it is taken out. Restoring both lets the
    // user press Up or Down repeatedly on the same row.
    lvLegend->setCurrentItem(row);
    row->setSelected(true);
    legendClicked(row);
}

void vxLegendBase::upClicked()
{
    moveCurrent(-1);
}

void vxLegendBase::downClicked()
{
    moveCurrent(1);
}

// The argument is ignored: the row edited is the current one, which a double click has normally
// just set.
void vxLegendBase::legendDoubleClick(QTreeWidgetItem *)
{
    editClicked();
}

void vxLegendBase::helpClicked()
{
    showDesignerHelp(2740);
}

// Retranslates headers and buttons but not the rows, whose texts belong to the legend.
void vxLegendBase::languageChange()
{
    setWindowTitle(tr("Legend"));
    lvLegend->setHeaderLabels({ tr("Prompt"), tr("Content") });
    upButton->setText(tr("Up"));
    upButton->setToolTip(tr("Up"));
    downButton->setText(tr("Down"));
    downButton->setToolTip(tr("Down"));
    addButton->setText(tr("Add..."));
    addButton->setToolTip(tr("Add..."));
    editButton->setText(tr("Edit..."));
    editButton->setToolTip(tr("Edit..."));
    removeButton->setText(tr("Remove"));
    removeButton->setToolTip(tr("Remove"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
