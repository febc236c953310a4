/*
 * Edits a CASE expression on one field: an optional condition, a list of WHEN/THEN pairs and an
 * ELSE value. setCaseFunction copies the data in and initializeAll fills the controls;
 * caseFunction() returns the edited copy. The condition and ELSE value are written straight into
 * _caseFunction. Pairs go the other way round: add, edit and remove change the rows of lvWhenThen
 * first, and updateWhenThens then rebuilds the stored pairs from them.
 */
#include "vxcasestatementbase.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxdesignerlook.h"
#include "vxfieldfilterdialog.h"
#include "vxlistclicks.h"
#include "vxwhenthendialog.h"
#include "vxwhenthenitem.h"

namespace {

// The unnamed namespace keeps this helper local, so a function of the same name elsewhere does not
// clash with it when linking.
QToolButton *makeToolButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A line edit's text as typed; an untouched edit gives an empty text, not a null one.
QString typed(const QLineEdit *edit)
{
    const QString text = edit->text();
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// Creates the widgets, lays them out, sets the texts, then connects the signals. Edit, Remove and
// Clear Filter start disabled until there is something for them to act on.
vxCaseStatementBase::vxCaseStatementBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxCaseStatementBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    caseEdit = new QLineEdit(backgroundFrame);
    caseEdit->setObjectName(QStringLiteral("caseEdit"));
    caseEdit->setReadOnly(true);
    filterButton = makeToolButton(backgroundFrame, "filterButton");
    clearFilterButton = makeToolButton(backgroundFrame, "clearFilterButton");
    clearFilterButton->setEnabled(false);

    lvWhenThen = new QTreeWidget(backgroundFrame);
    lvWhenThen->setObjectName(QStringLiteral("lvWhenThen"));
    lvWhenThen->setColumnCount(2);
    lvWhenThen->setRootIsDecorated(false);
    // Row order is the order in which the pairs are stored and tested, so the list must not sort
    // itself. The header is made unclickable below for the same reason.
    lvWhenThen->setSortingEnabled(false);
    lvWhenThen->setAllColumnsShowFocus(true);
    lvWhenThen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvWhenThen->header()->setSectionsClickable(false);
    lvWhenThen->header()->setSectionResizeMode(QHeaderView::Stretch);

    addButton = makeToolButton(backgroundFrame, "addButton");
    editButton = makeToolButton(backgroundFrame, "editButton");
    editButton->setEnabled(false);
    removeButton = makeToolButton(backgroundFrame, "removeButton");
    removeButton->setEnabled(false);
    textLabel2 = new QLabel(backgroundFrame);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    elseEdit = new QLineEdit(backgroundFrame);
    elseEdit->setObjectName(QStringLiteral("elseEdit"));
    // The buddy makes the mnemonic in "&Else:" move the focus to this edit.
    textLabel2->setBuddy(elseEdit);

    auto *caseRow = new QHBoxLayout;
    caseRow->setSpacing(6);
    caseRow->addWidget(textLabel1);
    caseRow->addWidget(caseEdit, 1);
    caseRow->addWidget(filterButton);
    caseRow->addWidget(clearFilterButton);
    auto *pairButtons = new QHBoxLayout;
    pairButtons->setSpacing(6);
    pairButtons->addWidget(addButton);
    pairButtons->addWidget(editButton);
    pairButtons->addWidget(removeButton);
    pairButtons->addStretch(1);
    auto *elseRow = new QHBoxLayout;
    elseRow->setSpacing(6);
    elseRow->addWidget(textLabel2);
    elseRow->addWidget(elseEdit, 1);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addLayout(caseRow);
    frameLayout->addWidget(lvWhenThen, 1);
    frameLayout->addLayout(pairButtons);
    frameLayout->addLayout(elseRow);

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

    // Needs all the widgets to exist, as it also calls updateFilterButtons. It comes before resize
    // so that the size hint takes account of the texts.
    languageChange();
    resize(QSize(500, 340).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(filterButton, &QToolButton::clicked, this, &vxCaseStatementBase::filterClicked);
    connect(addButton, &QToolButton::clicked, this, &vxCaseStatementBase::addClicked);
    connect(editButton, &QToolButton::clicked, this, &vxCaseStatementBase::editClicked);
    connect(removeButton, &QToolButton::clicked, this, &vxCaseStatementBase::removeClicked);
    auto *clicks = new vxListClicks(lvWhenThen);
    connect(clicks, &vxListClicks::clicked, this, &vxCaseStatementBase::whenThenSelected);
    connect(clicks, &vxListClicks::doubleClicked, this, &vxCaseStatementBase::whenThenDoubleClicked);
    connect(clearFilterButton, &QToolButton::clicked, this, &vxCaseStatementBase::clearFilterClicked);
    // textChanged also fires on setText, so loading a value in initializeAll passes through
    // elseChanged and stores the same text again.
    connect(elseEdit, &QLineEdit::textChanged, this, &vxCaseStatementBase::elseChanged);
    connect(helpButton, &QPushButton::clicked, this, &vxCaseStatementBase::helpClicked);

    // The tab chain starts at the pair list, which gets the initial focus, and reaches the
    // condition row at the top last.
    setTabOrder(lvWhenThen, addButton);
    setTabOrder(addButton, editButton);
    setTabOrder(editButton, removeButton);
    setTabOrder(removeButton, elseEdit);
    setTabOrder(elseEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    setTabOrder(helpButton, caseEdit);
    setTabOrder(caseEdit, filterButton);
    setTabOrder(filterButton, clearFilterButton);
    lvWhenThen->setFocus();
}

vxCaseStatementBase::~vxCaseStatementBase() = default;

void vxCaseStatementBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxCaseStatementBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Both copies must be in place before initializeAll, since the case text is built from _field as
// well as from the filter.
void vxCaseStatementBase::setCaseFunction(const crCaseFunction &caseFunction, const crField &field)
{
    _caseFunction = caseFunction;
    _field = field;
    initializeAll();
}

crCaseFunction vxCaseStatementBase::caseFunction() const
{
    return _caseFunction;
}

// Describes what the CASE tests. Without a condition that is the bare field name; otherwise, for
// field "position", _Type 2 and _GreaterThan "10", it is "position is greater than '10'", or with
// _Not set "position is less than or equal to '10'".
QString vxCaseStatementBase::conditionText(const crCondition &condition) const
{
    if (condition.isDefault())
        return _field._Name;
    // The words are only marked for translation here and translated by tr(words) below; each case
    // must set them or return before the final line.
    const char *words;
    QString value;
    const bool negated = condition._Not != 0;
    switch (condition._Type) {
    case 0:
        words = negated ? QT_TR_NOOP("is not equal to") : QT_TR_NOOP("is equal to");
        value = condition._EqualTo;
        break;
    case 1:
        words = negated ? QT_TR_NOOP("is greater than or equal to") : QT_TR_NOOP("is less than");
        value = condition._LessThan;
        break;
    case 2:
        words = negated ? QT_TR_NOOP("is less than or equal to") : QT_TR_NOOP("is greater than");
        value = condition._GreaterThan;
        break;
    case 3:
        words = negated ? QT_TR_NOOP("is not in") : QT_TR_NOOP("is in");
        value = condition._InSet;
        break;
    case 4:
        words = negated ? QT_TR_NOOP("is not between") : QT_TR_NOOP("is between");
        // BETWEEN has two values, so it returns its own text, such as "position is between '1' and
        // '10'", instead of using the shared pattern.
        return _field._Name + QLatin1Char(' ') + tr(words) + QLatin1String(" '") + condition._BetweenX
            + QLatin1String("' and '") + condition._BetweenY + QLatin1Char('\'');
    case 5:
        words = negated ? QT_TR_NOOP("is not like") : QT_TR_NOOP("is like");
        value = condition._Like;
        break;
    default:
        return tr("Unknown Condition");
    }
    // All three markers are filled in a single pass, so percent signs in a LIKE value are not
    // taken for markers.
    return tr("%1 %2 '%3'").arg(_field._Name, tr(words), value);
}

// Shows the first condition of the filter only; an empty filter is shown through a default
// condition, which gives the field name.
void vxCaseStatementBase::showCaseText()
{
    const crFilter &filter = _caseFunction.crFilter;
    caseEdit->setText(conditionText(filter.empty() ? crCondition() : filter.front()));
}

// The filter button's caption depends on whether a condition exists, so this must run after each
// change to the filter and after a language change.
void vxCaseStatementBase::updateFilterButtons()
{
    const bool none = _caseFunction.crFilter.empty();
    filterButton->setText(none ? tr("New Filter...") : tr("Edit Filter..."));
    clearFilterButton->setEnabled(!none);
}

// Copies _caseFunction into the controls. Pairs are added after any rows already in the list,
// which is not cleared here, so it expects a newly built dialog.
void vxCaseStatementBase::initializeAll()
{
    showCaseText();
    elseEdit->setText(_caseFunction._ElseValue);
    // For an empty list the index is -1 and topLevelItem returns null, so the first pair has no
    // row before it. Each new row then becomes the predecessor of the next, which keeps the stored
    // order.
    QTreeWidgetItem *last = lvWhenThen->topLevelItem(lvWhenThen->topLevelItemCount() - 1);
    for (const crWhenThen &pair : _caseFunction.crWhenThens)
        last = new vxWhenThenItem(lvWhenThen, last, pair);
    updateFilterButtons();
}

// Removes all conditions, not just the one shown. The WHEN/THEN pairs and the ELSE value stay.
void vxCaseStatementBase::clearFilterClicked()
{
    _caseFunction.crFilter.clear();
    caseEdit->setText(conditionText(crCondition()));
    updateFilterButtons();
}

// Opens the condition dialog on the first condition, or on a default one if the filter is empty.
// Cancel leaves the filter as it was.
void vxCaseStatementBase::filterClicked()
{
    crFilter &filter = _caseFunction.crFilter;
    vxFieldFilterDialog dialog(this, QStringLiteral("filter_condition"), true, designerDialogFlags());
    dialog.setWindowTitle(tr("%1 - %2.%3 %4")
                              .arg(filter.empty() ? tr("New Filter Condition") : tr("Edit Filter Condition"),
                                  _field._Table, _field._Name, _field._Type));
    dialog.setFilterCondition(filter.empty() ? crCondition() : filter.front());
    if (dialog.exec() == QDialog::Accepted) {
        // front() is not allowed on an empty filter, so a new condition is pushed; otherwise the
        // first is replaced and later ones stay.
        if (filter.empty())
            filter.push_back(dialog.filterCondition());
        else
            filter.front() = dialog.filterCondition();
    }
    showCaseText();
    updateFilterButtons();
}

// Adds a pair at the end of the list, where it is tested last. Cancel returns before any row is
// made.
void vxCaseStatementBase::addClicked()
{
    vxWhenThenDialog dialog(this, QStringLiteral("when_then"), true, designerDialogFlags());
    if (dialog.exec() != QDialog::Accepted)
        return;
    crWhenThen pair;
    pair._WhenValue = typed(dialog.whenEdit);
    pair._ThenValue = typed(dialog.thenEdit);
    // The row is created under the tree widget, which owns it from then on, so the pointer is not
    // kept.
    new vxWhenThenItem(lvWhenThen, lvWhenThen->topLevelItem(lvWhenThen->topLevelItemCount() - 1), pair);
    updateWhenThens();
}

void vxCaseStatementBase::editClicked()
{
    // The cast relies on every row being a vxWhenThenItem, as those made in initializeAll and
    // addClicked are. Adding another kind of row would break it here and in updateWhenThens.
    auto *row = static_cast<vxWhenThenItem *>(lvWhenThen->currentItem());
    if (!row)
        return;
    vxWhenThenDialog dialog(this, QStringLiteral("when_then"), true, designerDialogFlags());
    const crWhenThen old = row->whenThen();
    dialog.whenEdit->setText(old._WhenValue);
    dialog.thenEdit->setText(old._ThenValue);
    if (dialog.exec() != QDialog::Accepted)
        return;
    crWhenThen pair;
    pair._WhenValue = typed(dialog.whenEdit);
    pair._ThenValue = typed(dialog.thenEdit);
    // Changes the row in place, so the pair keeps its position in the test order.
    row->setWhenThen(pair);
    updateWhenThens();
}

void vxCaseStatementBase::removeClicked()
{
    QTreeWidgetItem *row = lvWhenThen->currentItem();
    if (!row)
        return;
    // Deleting a tree item also takes it out of its widget, so the count below no longer includes
    // it.
    delete row;
    if (lvWhenThen->topLevelItemCount() == 0) {
        editButton->setEnabled(false);
        removeButton->setEnabled(false);
    }
    updateWhenThens();
}

// A null item means that no row was hit, which leaves nothing to edit or remove.
void vxCaseStatementBase::whenThenSelected(QTreeWidgetItem *item)
{
    editButton->setEnabled(item != nullptr);
    removeButton->setEnabled(item != nullptr);
}

// item only tells whether a row was hit; editClicked works on the list's current row.
void vxCaseStatementBase::whenThenDoubleClicked(QTreeWidgetItem *item)
{
    if (item)
        editClicked();
}

// Rebuilds the stored pairs from the rows, top to bottom. Call it after every change to the list,
// or caseFunction() returns outdated pairs.
void vxCaseStatementBase::updateWhenThens()
{
    _caseFunction.crWhenThens.clear();
    for (int i = 0; i < lvWhenThen->topLevelItemCount(); ++i)
        _caseFunction.crWhenThens.push_back(
            static_cast<vxWhenThenItem *>(lvWhenThen->topLevelItem(i))->whenThen());
}

void vxCaseStatementBase::elseChanged(const QString &text)
{
    _caseFunction._ElseValue = text;
}

void vxCaseStatementBase::helpClicked()
{
    showDesignerHelp(2860);
}

// Sets every visible text, both at construction and on a language change. The data in
// _caseFunction and the rows of the list are left alone.
void vxCaseStatementBase::languageChange()
{
    setWindowTitle(tr("Case Statement"));
    textLabel1->setText(tr("Case:"));
    // The filter button's caption is set in there, because it differs between a new and an
    // existing condition.
    updateFilterButtons();
    filterButton->setToolTip(tr("Sets the filter condition for the case"));
    clearFilterButton->setText(tr("Clear Filter"));
    clearFilterButton->setToolTip(tr("Clears the filter condition for the case"));
    lvWhenThen->setHeaderLabels({ tr("When"), tr("Then") });
    addButton->setText(tr("Add..."));
    editButton->setText(tr("Edit..."));
    removeButton->setText(tr("Remove"));
    textLabel2->setText(tr("&Else:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
