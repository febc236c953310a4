/*
 * Lets the user edit a few fields of one crColumn. setColumn() keeps a copy in _column and
 * initializeAll() shows it; from then on the change slots write each edit straight back into
 * _column, which customColumn() returns. There is no apply step: OK and Cancel only set the dialog
 * result, so a caller has to check that result before taking the column. Sort and alignment codes
 * are simply the combo box index and the radio button id, which makes the order of the choices in
 * languageChange() part of their meaning.
 */
#include "vxeditcolumnbase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vxdesignerlook.h"

namespace {

// The buddy takes the focus when the user presses the shortcut marked by & in the label's text.
// The control must therefore exist before its label is made.
QLabel *makeLabel(QWidget *parent, const char *name, QWidget *buddy)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

// Switches on the button of an id; an id without a button leaves the group as it is.
void checkId(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

} // namespace

// Widgets and layouts end up owned by their Qt parents, so nothing here is deleted by hand. The
// virtual languageChange() called below runs this class's own version, since a derived class is
// not yet constructed at that point.
vxEditColumnBase::vxEditColumnBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxEditColumnBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    sortComboBox = new QComboBox(backgroundFrame);
    sortComboBox->setObjectName(QStringLiteral("sortComboBox"));
    sortComboBox->setEditable(false);
    nameEdit = new QLineEdit(backgroundFrame);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    widthSpinBox = new QSpinBox(backgroundFrame);
    widthSpinBox->setObjectName(QStringLiteral("widthSpinBox"));
    widthSpinBox->setRange(0, 3000);
    widthSpinBox->setSingleStep(1);
    textLabel8 = makeLabel(backgroundFrame, "textLabel8", widthSpinBox);
    textLabel9 = makeLabel(backgroundFrame, "textLabel9", sortComboBox);
    textLabel7 = makeLabel(backgroundFrame, "textLabel7", nameEdit);

    // Created without a parent; frameLayout adopts it in addLayout() below, and the widgets in it
    // are already children of backgroundFrame.
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->addWidget(textLabel7, 0, 0);
    grid->addWidget(nameEdit, 0, 1, 1, 4);
    grid->addWidget(textLabel9, 1, 0);
    grid->addWidget(sortComboBox, 1, 1);
    grid->addWidget(textLabel8, 1, 2);
    grid->addWidget(widthSpinBox, 1, 3);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4);

    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(8);
    frameLayout->addLayout(grid);

    // The three arrays run in parallel: index 0 is the horizontal alignment, 1 the vertical and 2
    // the header's. radioButton[] and languageChange() rely on the same order.
    QGroupBox **groups[] = { &alignGroup, &valignGroup, &headerAlignGroup };
    QButtonGroup **buttonGroups[] = { &alignButtons, &valignButtons, &headerAlignButtons };
    const char *groupNames[] = { "alignGroup", "valignGroup", "headerAlignGroup" };
    for (int g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(backgroundFrame);
        box->setObjectName(QLatin1String(groupNames[g]));
        auto *buttons = new QButtonGroup(box);
        buttons->setExclusive(true);
        auto *row = new QHBoxLayout(box);
        row->setSpacing(6);
        for (int id = 0; id < 4; ++id) {
            auto *radio = new QRadioButton(box);
            // Group 1 with id 2 gives 15 + 4 + 2, so radioButton21, which is stored at index 6 of
            // the array.
            radio->setObjectName(QStringLiteral("radioButton%1").arg(15 + g * 4 + id));
            // The explicit id is the alignment code that goes into _column, so it must stay equal
            // to the position of the choice's text in languageChange().
            buttons->addButton(radio, id);
            row->addWidget(radio);
            radioButton[g * 4 + id] = radio;
        }
        // Takes up the spare width, so the buttons of each group start at the left and can line up
        // with those of the other groups.
        row->addStretch(1);
        frameLayout->addWidget(box);
        *groups[g] = box;
        *buttonGroups[g] = buttons;
    }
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

    // The texts have to be in place before the resize, because the minimum size hint is computed
    // from them.
    languageChange();
    resize(QSize(476, 314).expandedTo(minimumSizeHint()));

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged and valueChanged also fire when the program sets a value, so initializeAll()
    // passes through nameChanged() and widthChanged(). activated and idClicked fire on user action
    // only, so filling the combo box or checking a button in code does not touch _column.
    connect(nameEdit, &QLineEdit::textChanged, this, &vxEditColumnBase::nameChanged);
    connect(sortComboBox, qOverload<int>(&QComboBox::activated), this, &vxEditColumnBase::sortActivated);
    connect(widthSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &vxEditColumnBase::widthChanged);
    connect(alignButtons, &QButtonGroup::idClicked, this, &vxEditColumnBase::alignChanged);
    connect(valignButtons, &QButtonGroup::idClicked, this, &vxEditColumnBase::valignChanged);
    connect(headerAlignButtons, &QButtonGroup::idClicked, this, &vxEditColumnBase::headerAlignChanged);
    connect(helpButton, &QPushButton::clicked, this, &vxEditColumnBase::helpClicked);

    // Chains the controls one after another; previous carries the last one linked from the first
    // loop into the second, and from there to the buttons.
    QWidget *previous = nameEdit;
    for (QWidget *next : std::initializer_list<QWidget *> { sortComboBox, widthSpinBox }) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QRadioButton *radio : radioButton) {
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxEditColumnBase::~vxEditColumnBase() = default;

void vxEditColumnBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Returns a copy of the working column. Edits are in it at once, even after Cancel.
crColumn vxEditColumnBase::customColumn() const
{
    return _column;
}

// Replaces the whole working column, including the fields without a control, which is how those
// come back unchanged.
void vxEditColumnBase::setColumn(const crColumn &column)
{
    _column = column;
    initializeAll();
}

void vxEditColumnBase::initializeAll()
{
    nameEdit->setText(_column._Name);
    // setValue() clamps to the range 0 to 3000. On a fresh dialog the box already stands at 0, so
    // a stored width of -1 causes no change, no signal, and stays -1 in _column.
    widthSpinBox->setValue(_column._Width);
    // An index outside the list is not passed on: -1 would clear the selection. The box then keeps
    // its current entry while _column keeps the stored code.
    if (_column._Sort >= 0 && _column._Sort < sortComboBox->count())
        sortComboBox->setCurrentIndex(_column._Sort);
    // A code such as 7 has no button, so it leaves the selection alone and remains in _column
    // until the user clicks a choice.
    checkId(alignButtons, _column._Align);
    checkId(valignButtons, _column._VerticalAlign);
    checkId(headerAlignButtons, _column._HeaderAlign);
}

void vxEditColumnBase::alignChanged(int id)
{
    _column._Align = id;
}

void vxEditColumnBase::nameChanged(const QString &text)
{
    _column._Name = text;
}

// The index is the sort code: 0 default, 1 ascending, 2 descending.
void vxEditColumnBase::sortActivated(int index)
{
    _column._Sort = index;
}

void vxEditColumnBase::widthChanged(int width)
{
    _column._Width = width;
}

void vxEditColumnBase::valignChanged(int id)
{
    _column._VerticalAlign = id;
}

void vxEditColumnBase::headerAlignChanged(int id)
{
    _column._HeaderAlign = id;
}

void vxEditColumnBase::helpClicked()
{
    showDesignerHelp(2840);
}

// Runs once from the constructor and again at each language change, so it must keep the user's
// current choices.
void vxEditColumnBase::languageChange()
{
    setWindowTitle(tr("Edit Column"));
    // Read before clear(), which drops the selection. On the first run the box is empty and this
    // is -1.
    const int sort = sortComboBox->currentIndex();
    sortComboBox->clear();
    sortComboBox->addItems({ tr("Default"), tr("Ascending"), tr("Descending") });
    // Adding entries to an empty combo box selects entry 0 by itself, so only a later entry needs
    // to be restored.
    if (sort > 0)
        sortComboBox->setCurrentIndex(sort);
    textLabel8->setText(tr("&Width:"));
    textLabel9->setText(tr("&Sort:"));
    textLabel7->setText(tr("&Name:"));
    alignGroup->setTitle(tr("Align"));
    valignGroup->setTitle(tr("VAlign"));
    headerAlignGroup->setTitle(tr("Header Align"));
    const QString horizontal[] = { tr("Default"), tr("Left"), tr("Center"), tr("Right") };
    const QString vertical[] = { tr("Default"), tr("Top"), tr("Middle"), tr("Bottom") };
    // Offsets 0, 4 and 8 are the starts of the three groups in radioButton[]; the header group
    // shares the horizontal texts.
    for (int id = 0; id < 4; ++id) {
        radioButton[id]->setText(horizontal[id]);
        radioButton[4 + id]->setText(vertical[id]);
        radioButton[8 + id]->setText(horizontal[id]);
    }
    // The choices of the three groups line up in columns.
    for (int id = 0; id < 4; ++id) {
        // The widest button in a column sets the minimum for all three: size hints of 45, 52 and
        // 45 give each a minimum width of 52. It is measured again on each run because the texts
        // differ by language.
        int width = 0;
        for (int g = 0; g < 3; ++g) {
            radioButton[g * 4 + id]->setMinimumWidth(0);
            width = qMax(width, radioButton[g * 4 + id]->sizeHint().width());
        }
        for (int g = 0; g < 3; ++g)
            radioButton[g * 4 + id]->setMinimumWidth(width);
    }
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
