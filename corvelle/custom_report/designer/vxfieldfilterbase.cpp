/*
 * Edits one filter condition on a working copy, _condition: its kind, a NOT flag and the operands
 * of six kinds. The entry of conditionComboBox, the page of widgetStack1 and _Type share one
 * number from 0 to 5, so entries and pages must be kept in the same order. setFilterCondition()
 * stores the copy and initializeAll() shows it; after that the slots write edits straight back,
 * and filterCondition() returns the result. The items of the In page are rows in the list but one
 * comma-separated text, _InSet, in the condition. The caller has to check the result of exec(), as
 * Cancel does not restore the copy.
 */
#include "vxfieldfilterbase.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxdesignerlook.h"
#include "vxdesignertext.h"
#include "vxlistclicks.h"

namespace {

// The item list stays in the locale's order of the texts.
class ItemRow : public QTreeWidgetItem
{
public:
    explicit ItemRow(QTreeWidget *list)
        : QTreeWidgetItem(list)
    { }
    // The list calls this to place a row whenever it sorts. Only column 0 is compared, which is
    // enough as the list has a single column.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }
};

QLabel *makeNote(QWidget *parent, const char *name)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QLatin1String(name));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setFrameShape(QFrame::StyledPanel);
    note->setFrameShadow(QFrame::Sunken);
    note->setMargin(6);
    return note;
}

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Adding the page gives it the next free index in the stack, so the order of the makePage() calls
// decides which _Type a page belongs to. A new page may only be appended, or the numbers of the
// later ones shift.
QWidget *makePage(QStackedWidget *stack, const char *name)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    stack->addWidget(page);
    return page;
}

// A page with a line edit at the top and, when given, a note at the bottom.
void layEditPage(QWidget *page, QLineEdit *edit, QLabel *note)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(edit);
    layout->addStretch(1);
    if (note)
        layout->addWidget(note);
}

} // namespace

vxFieldFilterBase::vxFieldFilterBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxFieldFilterBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    notInButton = new QCheckBox(backgroundFrame);
    notInButton->setObjectName(QStringLiteral("notInButton"));
    conditionComboBox = new QComboBox(backgroundFrame);
    conditionComboBox->setObjectName(QStringLiteral("conditionComboBox"));
    conditionComboBox->setEditable(false);
    descriptionLabel = new QLabel(backgroundFrame);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line1 = new QFrame(backgroundFrame);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);

    widgetStack1 = new QStackedWidget(backgroundFrame);
    widgetStack1->setObjectName(QStringLiteral("widgetStack1"));

    // Index 0. The pages follow as 1 for less than, 2 for greater than, 3 for in, 4 for between
    // and 5 for like, matching the entries that languageChange() puts in the combo box.
    QWidget *page0 = makePage(widgetStack1, "equalToPage");
    equalToEdit = makeEdit(page0, "equalToEdit");
    textLabel7 = makeNote(page0, "textLabel7");
    layEditPage(page0, equalToEdit, textLabel7);

    QWidget *page1 = makePage(widgetStack1, "lessThanPage");
    lessThanEdit = makeEdit(page1, "lessThanEdit");
    layEditPage(page1, lessThanEdit, nullptr);

    QWidget *page2 = makePage(widgetStack1, "greaterThanPage");
    greaterThanEdit = makeEdit(page2, "greaterThanEdit");
    layEditPage(page2, greaterThanEdit, nullptr);

    QWidget *page3 = makePage(widgetStack1, "inPage");
    lvItems = new QTreeWidget(page3);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setColumnCount(1);
    lvItems->setRootIsDecorated(false);
    lvItems->header()->setSectionsClickable(false);
    // With sorting on, a row moves by itself when its text changes. Code here must therefore hold
    // on to the row pointer and not to an index. The header is unclickable, so the user cannot
    // reverse the order.
    lvItems->setSortingEnabled(true);
    lvItems->sortByColumn(0, Qt::AscendingOrder);
    // A row is edited with the platform's edit key or by clicking a row that is already selected.
    // Rows also need the editable flag, which addItemRow() sets.
    lvItems->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    addItemButton = new QToolButton(page3);
    addItemButton->setObjectName(QStringLiteral("addItemButton"));
    addItemButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addItemButton->setFocusPolicy(Qt::StrongFocus);
    removeItemButton = new QToolButton(page3);
    removeItemButton->setObjectName(QStringLiteral("removeItemButton"));
    removeItemButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    removeItemButton->setFocusPolicy(Qt::StrongFocus);
    // Nothing can be removed until itemClicked() is given a row.
    removeItemButton->setEnabled(false);
    auto *itemButtons = new QVBoxLayout;
    itemButtons->setSpacing(6);
    addItemButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    removeItemButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    itemButtons->addWidget(addItemButton);
    itemButtons->addWidget(removeItemButton);
    itemButtons->addStretch(1);
    auto *inLayout = new QHBoxLayout(page3);
    inLayout->setContentsMargins(0, 0, 0, 0);
    inLayout->setSpacing(6);
    inLayout->addWidget(lvItems, 1);
    inLayout->addLayout(itemButtons);

    QWidget *page4 = makePage(widgetStack1, "betweenPage");
    betweenXEdit = makeEdit(page4, "betweenXEdit");
    textLabel1 = new QLabel(page4);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    betweenYEdit = makeEdit(page4, "betweenYEdit");
    auto *betweenLayout = new QVBoxLayout(page4);
    betweenLayout->setContentsMargins(0, 0, 0, 0);
    betweenLayout->setSpacing(6);
    betweenLayout->addWidget(betweenXEdit);
    betweenLayout->addWidget(textLabel1);
    betweenLayout->addWidget(betweenYEdit);
    betweenLayout->addStretch(1);

    QWidget *page5 = makePage(widgetStack1, "likePage");
    likeEdit = makeEdit(page5, "likeEdit");
    textLabel8 = makeNote(page5, "textLabel8");
    layEditPage(page5, likeEdit, textLabel8);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(6);
    kindRow->addWidget(conditionComboBox);
    kindRow->addWidget(descriptionLabel, 1);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addWidget(notInButton);
    frameLayout->addLayout(kindRow);
    frameLayout->addWidget(line1);
    frameLayout->addWidget(widgetStack1, 1);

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

    // Fills the combo box, which must have its entries before initializeAll() can select one, and
    // sets the texts that minimumSizeHint() in the next line depends on.
    languageChange();
    resize(QSize(440, 330).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // activated fires only when the user picks an entry, not for setCurrentIndex() in code. That
    // is why initializeAll() has to switch the page itself, and why refilling the combo box leaves
    // _Type alone.
    connect(conditionComboBox, qOverload<int>(&QComboBox::activated), widgetStack1,
        &QStackedWidget::setCurrentIndex);
    // The same signal also stores the kind. The two receivers do not depend on each other, so
    // their order does not matter.
    connect(conditionComboBox, qOverload<int>(&QComboBox::activated), this,
        &vxFieldFilterBase::conditionComboBoxChanged);
    // clicked, unlike toggled, is not sent by setChecked(), so initializeAll() calls the slot
    // itself after setting the box.
    connect(notInButton, &QCheckBox::clicked, this, &vxFieldFilterBase::notInClicked);
    connect(equalToEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::equalToChanged);
    connect(lessThanEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::lessThanChanged);
    connect(greaterThanEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::greaterThanChanged);
    connect(betweenXEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::betweenXChanged);
    connect(betweenYEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::betweenYChanged);
    connect(likeEdit, &QLineEdit::textChanged, this, &vxFieldFilterBase::likeEditChanged);
    connect(addItemButton, &QToolButton::clicked, this, &vxFieldFilterBase::addItemClicked);
    connect(removeItemButton, &QToolButton::clicked, this, &vxFieldFilterBase::removeItemClicked);
    auto *clicks = new vxListClicks(lvItems);
    connect(clicks, &vxListClicks::clicked, this, &vxFieldFilterBase::itemClicked);
    // A text accepted in a row's editor (Enter or leaving it); Escape keeps the old text.
    connect(lvItems->itemDelegate(), &QAbstractItemDelegate::commitData, this,
        [this] { itemRenamed(lvItems->currentItem(), 0); });
    connect(helpButton, &QPushButton::clicked, this, &vxFieldFilterBase::helpClicked);

    setTabOrder(notInButton, conditionComboBox);
    setTabOrder(conditionComboBox, equalToEdit);
    setTabOrder(equalToEdit, lessThanEdit);
    setTabOrder(lessThanEdit, greaterThanEdit);
    setTabOrder(greaterThanEdit, lvItems);
    setTabOrder(lvItems, addItemButton);
    setTabOrder(addItemButton, removeItemButton);
    setTabOrder(removeItemButton, betweenXEdit);
    setTabOrder(betweenXEdit, betweenYEdit);
    setTabOrder(betweenYEdit, likeEdit);
    setTabOrder(likeEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    // Puts the starting focus on the kind, although the NOT box comes first in the tab order.
    conditionComboBox->setFocus();
}

vxFieldFilterBase::~vxFieldFilterBase() = default;

// Returns the copy as it stands. Nothing is gathered or checked here, because the slots have
// already stored the edits.
crCondition vxFieldFilterBase::filterCondition() const
{
    return _condition;
}

void vxFieldFilterBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

// Only a language change renews the texts. Other changes, such as the one setWindowTitle() causes
// from within languageChange(), must not lead back to it.
void vxFieldFilterBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxFieldFilterBase::setFilterCondition(const crCondition &condition)
{
    _condition = condition;
    initializeAll();
}

// Shows _condition in the widgets. It may run again for another condition, as each field is
// overwritten and the item list is cleared first.
void vxFieldFilterBase::initializeAll()
{
    notInButton->setChecked(_condition._Not != 0);
    // Called by hand since setChecked() sends no clicked signal. It brings _Not to 0 or 1 and sets
    // the description, for which _Type must already be stored, as setFilterCondition() has done.
    notInClicked();
    // A kind outside 0 to 5 has no entry or page, so the combo box and the stack stay as they are
    // and _Type keeps its value. A _Type of 4 selects "Between" and betweenPage.
    if (_condition._Type >= 0 && _condition._Type <= 5) {
        conditionComboBox->setCurrentIndex(_condition._Type);
        widgetStack1->setCurrentIndex(_condition._Type);
    }
    // setText() sends textChanged when the text differs, so the slot stores the same text in the
    // condition again, which does no harm.
    equalToEdit->setText(_condition._EqualTo);
    lessThanEdit->setText(_condition._LessThan);
    greaterThanEdit->setText(_condition._GreaterThan);
    lvItems->clear();
    // Empty parts are dropped and the list sorts the rest: "b,,a" shows as a, b. Filling does not
    // rewrite _InSet, so it stays "b,,a" until rebuildInSet() runs after a rename or removal and
    // makes it "a,b".
    for (const QString &item : _condition._InSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
        addItemRow(item);
    betweenXEdit->setText(_condition._BetweenX);
    betweenYEdit->setText(_condition._BetweenY);
    likeEdit->setText(_condition._Like);
}

// Stores the NOT flag and renews the description beside the kind, which is shown only while NOT is
// ticked. The text depends on the kind as well, so the method also runs when only the kind has
// changed.
void vxFieldFilterBase::notInClicked()
{
    const bool negated = notInButton->isChecked();
    _condition._Not = negated ? 1 : 0;
    descriptionLabel->setText(negated ? negatedConditionDescription(_condition._Type) : QString());
}

void vxFieldFilterBase::conditionComboBoxChanged(int index)
{
    // The kind has to be stored first, because notInClicked() reads _Type to choose the
    // description.
    _condition._Type = index;
    notInClicked();
}

// Like the other operand slots it writes only its own field. The operands of the other kinds are
// kept when the user switches, so going back to a kind brings its text back.
void vxFieldFilterBase::equalToChanged(const QString &)
{
    _condition._EqualTo = equalToEdit->text();
}

void vxFieldFilterBase::lessThanChanged(const QString &)
{
    _condition._LessThan = lessThanEdit->text();
}

void vxFieldFilterBase::greaterThanChanged(const QString &)
{
    _condition._GreaterThan = greaterThanEdit->text();
}

// The two limits are stored as typed and separately; they are neither compared nor swapped here.
void vxFieldFilterBase::betweenXChanged(const QString &)
{
    _condition._BetweenX = betweenXEdit->text();
}

void vxFieldFilterBase::betweenYChanged(const QString &)
{
    _condition._BetweenY = betweenYEdit->text();
}

void vxFieldFilterBase::likeEditChanged(const QString &)
{
    _condition._Like = likeEdit->text();
}

// Adds one editable row and returns it. While _filling is true itemRenamed() does nothing, so
// _InSet is not rebuilt from a list that is only partly filled.
QTreeWidgetItem *vxFieldFilterBase::addItemRow(const QString &text)
{
    _filling = true;
    auto *row = new ItemRow(lvItems);
    // Setting the text may move the row to its sorted place, but the pointer stays valid.
    row->setText(0, text);
    // Items of a QTreeWidget are not editable by default, and without this flag neither the edit
    // triggers nor editItem() would open an editor.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    _filling = false;
    return row;
}

// Adds a row with a placeholder text and opens its editor at once. _InSet is not touched here;
// accepting the text in the editor leads to itemRenamed(), which rebuilds it.
void vxFieldFilterBase::addItemClicked()
{
    QTreeWidgetItem *row = addItemRow(tr("New Item"));
    lvItems->setCurrentItem(row);
    lvItems->scrollToItem(row);
    lvItems->setFocus();
    lvItems->editItem(row, 0);
}

void vxFieldFilterBase::removeItemClicked()
{
    QTreeWidgetItem *row = lvItems->currentItem();
    if (!row)
        return;
    // Deleting the row takes it out of the list, so the rebuild has to come after it or the
    // removed text would stay in _InSet.
    delete row;
    rebuildInSet();
}

void vxFieldFilterBase::itemClicked(QTreeWidgetItem *item)
{
    removeItemButton->setEnabled(item != nullptr);
}

// Runs when a row's editor hands over its text. The view connected its own slot to that signal
// first, when the list was built, so the row already holds the new text. The arguments are ignored
// because the whole set is rebuilt anyway.
void vxFieldFilterBase::itemRenamed(QTreeWidgetItem *, int)
{
    if (!_filling)
        rebuildInSet();
}

// Counterpart of the split in initializeAll(): joins the row texts from top to bottom, thus in
// sorted order, with commas. An empty list gives an empty text, and the empty part left by a blank
// row is skipped when the set is read back.
void vxFieldFilterBase::rebuildInSet()
{
    QStringList items;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        items << lvItems->topLevelItem(i)->text(0);
    _condition._InSet = items.join(QLatin1Char(','));
}

void vxFieldFilterBase::helpClicked()
{
    showDesignerHelp(2830);
}

void vxFieldFilterBase::languageChange()
{
    setWindowTitle(tr("Filter Condition"));
    notInButton->setText(tr("NOT"));
    // Read before clear(), which resets the index to -1, so that a language change keeps the
    // chosen kind.
    const int kind = conditionComboBox->currentIndex();
    conditionComboBox->clear();
    conditionComboBox->addItems(
        { tr("Equal To"), tr("Less Than"), tr("Greater Than"), tr("In"), tr("Between"), tr("Like") });
    // Filling an empty combo box selects entry 0 by itself, so only a higher index needs
    // restoring: with "Between" chosen, kind is 4 and is set again. On the first call it is -1 and
    // entry 0 stays.
    if (kind > 0)
        conditionComboBox->setCurrentIndex(kind);
    descriptionLabel->clear();
    textLabel7->setText(tr("<b>NOTE:</b><br><i>Equal To</i> is case sensitive. Use <i>Like</i> for case "
                           "insensitive matching."));
    lvItems->setHeaderLabels({ tr("Items") });
    addItemButton->setText(tr("Add"));
    addItemButton->setToolTip(tr("Add"));
    removeItemButton->setText(tr("Remove"));
    removeItemButton->setToolTip(tr("Remove"));
    textLabel1->setText(tr("AND"));
    textLabel8->setText(
        tr("<b>NOTE:</b><br><i>Like</i> is case insensitive. Use <i>Equal To</i> for case "
           "sensitive matching. The underscore character is used to represent any characater, "
           "and a percent sign is a variable-length wildcard."));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
