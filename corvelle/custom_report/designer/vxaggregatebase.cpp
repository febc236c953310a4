/*
 * Lets the user choose an aggregate function, a HAVING condition and rounding for one field.
 * setAggregate stores copies of the aggregate and field, and initializeAll loads them into the
 * controls. From then on each slot writes its change straight into _aggregate, which aggregate()
 * returns. The chosen function decides which group boxes are enabled, and updateFilterButtons
 * redraws the condition after every change to it.
 */
#include "vxaggregatebase.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxdesignerlook.h"
#include "vxfieldfilterdialog.h"

namespace {

// The functions the report accepts, in list order after the blank item.
const char *const kFunctions[] = { "AVG", "COUNT", "MAX", "MIN", "SUM" };

// StrongFocus lets the button take focus by click as well as by Tab.
QToolButton *makeToolButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Builds the widgets, then fills in the texts, and connects the signals last, so no slot of this
// class runs on a half-built dialog.
vxAggregateBase::vxAggregateBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxAggregateBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    textLabel2_3_2 = new QLabel(backgroundFrame);
    textLabel2_3_2->setObjectName(QStringLiteral("textLabel2_3_2"));
    aggregateComboBox = new QComboBox(backgroundFrame);
    aggregateComboBox->setObjectName(QStringLiteral("aggregateComboBox"));
    aggregateComboBox->setEditable(false);
    aggregateComboBox->setMinimumWidth(120);

    havingGroupBox = new QGroupBox(backgroundFrame);
    havingGroupBox->setObjectName(QStringLiteral("havingGroupBox"));
    // The HAVING and rounding boxes start disabled because the blank function is selected first;
    // aggregateChanged enables them.
    havingGroupBox->setEnabled(false);
    havingEdit = new QLineEdit(havingGroupBox);
    havingEdit->setObjectName(QStringLiteral("havingEdit"));
    havingEdit->setReadOnly(true);
    filterButton = makeToolButton(havingGroupBox, "filterButton");
    filterButton->setEnabled(false);
    clearFilterButton = makeToolButton(havingGroupBox, "clearFilterButton");
    clearFilterButton->setEnabled(false);
    auto *havingLayout = new QHBoxLayout(havingGroupBox);
    havingLayout->setSpacing(6);
    havingLayout->addWidget(havingEdit, 1);
    havingLayout->addWidget(filterButton);
    havingLayout->addWidget(clearFilterButton);

    roundGroupBox = new QGroupBox(backgroundFrame);
    roundGroupBox->setObjectName(QStringLiteral("roundGroupBox"));
    roundGroupBox->setCheckable(true);
    roundGroupBox->setChecked(false);
    roundGroupBox->setEnabled(false);
    decimalPlacesSpinBox = new QSpinBox(roundGroupBox);
    decimalPlacesSpinBox->setObjectName(QStringLiteral("decimalPlacesSpinBox"));
    // QSpinBox clamps what it is given: a stored 40 shows as 33, and decimalPlacesChanged then
    // writes 33 back into _aggregate.
    decimalPlacesSpinBox->setRange(0, 33);
    decimalPlacesSpinBox->setSingleStep(1);
    decimalPlacesSpinBox->setValue(0);
    decimalPlacesSpinBox->setEnabled(false);
    decimalPlacesLabel = new QLabel(roundGroupBox);
    decimalPlacesLabel->setObjectName(QStringLiteral("decimalPlacesLabel"));
    decimalPlacesLabel->setEnabled(false);
    decimalPlacesLabel->setBuddy(decimalPlacesSpinBox);
    auto *roundLayout = new QHBoxLayout(roundGroupBox);
    roundLayout->setSpacing(6);
    roundLayout->addWidget(decimalPlacesSpinBox);
    roundLayout->addWidget(decimalPlacesLabel);
    roundLayout->addStretch(1);

    auto *functionRow = new QHBoxLayout;
    functionRow->setSpacing(6);
    functionRow->addWidget(textLabel2_3_2);
    functionRow->addWidget(aggregateComboBox);
    functionRow->addStretch(1);
    textLabel2_3_2->setBuddy(aggregateComboBox);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(10);
    frameLayout->addLayout(functionRow);
    frameLayout->addWidget(havingGroupBox);
    frameLayout->addWidget(roundGroupBox);
    frameLayout->addStretch(1);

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

    // Must come before resize, since minimumSizeHint depends on the texts, and it also fills the
    // function list.
    languageChange();
    resize(QSize(460, 260).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // The activated signals come from a choice by the user, not from setCurrentIndex. That is why
    // initializeAll calls both aggregateChanged overloads itself.
    connect(aggregateComboBox, qOverload<int>(&QComboBox::activated), this,
        qOverload<int>(&vxAggregateBase::aggregateChanged));
    connect(aggregateComboBox, &QComboBox::textActivated, this,
        qOverload<const QString &>(&vxAggregateBase::aggregateChanged));
    connect(filterButton, &QToolButton::clicked, this, &vxAggregateBase::filterClicked);
    connect(clearFilterButton, &QToolButton::clicked, this, &vxAggregateBase::clearFilterClicked);
    connect(roundGroupBox, &QGroupBox::toggled, this, &vxAggregateBase::roundValuesClicked);
    connect(decimalPlacesSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
        &vxAggregateBase::decimalPlacesChanged);
    connect(helpButton, &QPushButton::clicked, this, &vxAggregateBase::helpClicked);

    setTabOrder(aggregateComboBox, havingEdit);
    setTabOrder(havingEdit, filterButton);
    setTabOrder(filterButton, clearFilterButton);
    setTabOrder(clearFilterButton, roundGroupBox);
    setTabOrder(roundGroupBox, decimalPlacesSpinBox);
    setTabOrder(decimalPlacesSpinBox, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxAggregateBase::~vxAggregateBase() = default;

void vxAggregateBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxAggregateBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Builds the text for the read-only HAVING box. _Not picks the opposite wording instead of adding
// a "not" in front: field "position", _Type 1, _LessThan "10" gives "position less than '10'", and
// with _Not set "position greater than or equal to '10'".
QString vxAggregateBase::conditionText(const crCondition &condition) const
{
    if (condition.isDefault())
        return QString();
    // QT_TR_NOOP only marks the words for translation; tr(words) looks them up when the text is
    // put together.
    const char *words;
    QString value;
    const bool negated = condition._Not != 0;
    switch (condition._Type) {
    case 0:
        words = negated ? QT_TR_NOOP("not equal to") : QT_TR_NOOP("equal to");
        value = condition._EqualTo;
        break;
    case 1:
        words = negated ? QT_TR_NOOP("greater than or equal to") : QT_TR_NOOP("less than");
        value = condition._LessThan;
        break;
    case 2:
        words = negated ? QT_TR_NOOP("less than or equal to") : QT_TR_NOOP("greater than");
        value = condition._GreaterThan;
        break;
    case 3:
        words = negated ? QT_TR_NOOP("not in") : QT_TR_NOOP("in");
        value = condition._InSet;
        break;
    case 4:
        words = negated ? QT_TR_NOOP("not between") : QT_TR_NOOP("between");
        // Two values do not fit the shared pattern at the end, so this case joins its own text,
        // for example "position between '1' and '10'".
        return _field._Name + QLatin1Char(' ') + tr(words) + QLatin1String(" '") + condition._BetweenX
            + QLatin1String("' and '") + condition._BetweenY + QLatin1Char('\'');
    case 5:
        words = negated ? QT_TR_NOOP("not like") : QT_TR_NOOP("like");
        value = condition._Like;
        break;
    default:
        return tr("Unknown Condition");
    }
    // The arg call with several strings replaces all markers in one pass, so a "%1" inside a LIKE
    // value stays as typed.
    return tr("%1 %2 '%3'").arg(_field._Name, tr(words), value);
}

crAggregate vxAggregateBase::aggregate() const
{
    return _aggregate;
}

// _field must be set before initializeAll, because conditionText puts the field name into the
// HAVING text.
void vxAggregateBase::setAggregate(const crAggregate &aggregate, const crField &field)
{
    _aggregate = aggregate;
    _field = field;
    initializeAll();
}

// Loads _aggregate into the controls. A function name that is not in the list leaves the selection
// as it was, and the text overload below then stores the selected function in its place.
void vxAggregateBase::initializeAll()
{
    if (!_aggregate._FunctionName.isEmpty()) {
        // Searches the item data, which holds the untranslated names, so a stored "SUM" is found
        // in every language.
        const int found = aggregateComboBox->findData(
            _aggregate._FunctionName, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            aggregateComboBox->setCurrentIndex(found);
    }
    // When this changes the check state, roundValuesClicked runs and stores 1 for any value other
    // than 0.
    roundGroupBox->setChecked(_aggregate._RoundValue != 0);
    decimalPlacesSpinBox->setValue(_aggregate._DecimalPlaces);
    // The text overload has to come second. The index overload enables rounding for every
    // function, and the text overload then narrows that to AVG.
    aggregateChanged(aggregateComboBox->currentIndex());
    aggregateChanged(aggregateComboBox->currentText());
    updateFilterButtons();
}

// Brings the HAVING text and both buttons in line with _aggregate; call it after any change to the
// filter or to the enabled state of the HAVING box.
void vxAggregateBase::updateFilterButtons()
{
    const crCondition shown = _aggregate.crFilter.empty() ? crCondition() : _aggregate.crFilter.front();
    havingEdit->setText(conditionText(shown));
    filterButton->setEnabled(havingGroupBox->isEnabled());
    // The button sits inside the HAVING box, so it stays unusable while that box is disabled, even
    // when a condition exists.
    clearFilterButton->setEnabled(!_aggregate.crFilter.empty());
}

// Index 0 is the blank item, meaning no aggregate. Only the enabled states change here; the
// condition and rounding values stay in _aggregate.
void vxAggregateBase::aggregateChanged(int index)
{
    // Set before updateFilterButtons runs, which reads this state to decide on the Filter button.
    havingGroupBox->setEnabled(index != 0);
    roundGroupBox->setEnabled(index != 0);
    updateFilterButtons();
}

void vxAggregateBase::aggregateChanged(const QString &text)
{
    // The untranslated name is stored, so that a translated list still gives
    // a function the database knows.
    const int index = aggregateComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The blank item carries an empty QVariant, so choosing it stores an empty name, as does a
    // text that is not found.
    _aggregate._FunctionName = index >= 0 ? aggregateComboBox->itemData(index).toString() : QString();
    roundGroupBox->setEnabled(_aggregate._FunctionName == QLatin1String("AVG"));
}

// Edits the first condition in a modal dialog, starting from a default condition when there is
// none. _aggregate changes only if that dialog is accepted.
void vxAggregateBase::filterClicked()
{
    crFilter &filter = _aggregate.crFilter;
    vxFieldFilterDialog dialog(this, QStringLiteral("filter_condition"), true, designerDialogFlags());
    dialog.setWindowTitle(tr("%1 - %2.%3 %4")
                              .arg(filter.empty() ? tr("New Filter Condition") : tr("Edit Filter Condition"),
                                  _field._Table, _field._Name, _field._Type));
    dialog.setFilterCondition(filter.empty() ? crCondition() : filter.front());
    if (dialog.exec() == QDialog::Accepted) {
        // An empty filter has no front element to assign to, so the first condition must be
        // pushed.
        if (filter.empty())
            filter.push_back(dialog.filterCondition());
        else
            filter.front() = dialog.filterCondition();
    }
    updateFilterButtons();
}

// Drops every condition of the filter, unlike filterClicked, which replaces just the first.
void vxAggregateBase::clearFilterClicked()
{
    _aggregate.crFilter.clear();
    updateFilterButtons();
}

// Runs on a click and also when initializeAll changes the check state, so the spin box and its
// label follow a loaded aggregate too.
void vxAggregateBase::roundValuesClicked(bool on)
{
    _aggregate._RoundValue = on ? 1 : 0;
    decimalPlacesSpinBox->setEnabled(on);
    decimalPlacesLabel->setEnabled(on);
}

void vxAggregateBase::decimalPlacesChanged(int places)
{
    _aggregate._DecimalPlaces = places;
}

void vxAggregateBase::helpClicked()
{
    showDesignerHelp(2880);
}

// Runs once from the constructor and again on each language change, so it must be repeatable: the
// function list is emptied and refilled, while the other texts are simply overwritten.
void vxAggregateBase::languageChange()
{
    setWindowTitle(tr("Aggregate"));
    textLabel2_3_2->setText(tr("&Aggregate By:"));
    // Read before clear(), which loses the selection. The index is enough to restore it because
    // the items are added back in the same order.
    const int current = aggregateComboBox->currentIndex();
    aggregateComboBox->clear();
    aggregateComboBox->addItem(QString(), QVariant());
    for (const char *function : kFunctions)
        aggregateComboBox->addItem(tr(function), QString::fromLatin1(function));
    // Index 0 needs no call, since a combo box selects the first item added to an empty list.
    if (current > 0)
        aggregateComboBox->setCurrentIndex(current);
    havingGroupBox->setTitle(tr("HAVING"));
    filterButton->setText(tr("Filter..."));
    filterButton->setToolTip(tr("Filter..."));
    clearFilterButton->setText(tr("Clear Filter"));
    clearFilterButton->setToolTip(tr("Clear Filter"));
    roundGroupBox->setTitle(tr("&Round Values"));
    decimalPlacesLabel->setText(tr("&decimal places"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
