/*
 * Builds the page layout dialog and carries a crLayout through it. setLayout() keeps a whole copy
 * in _layout and fills the controls from it; customLayout() writes the controls back over that
 * copy and returns it, so a field with no control passes through unchanged. Margins cross between
 * float and text in marginText() and marginValue(). languageChange() also fills the unit list, so
 * the constructor runs it before setLayout() can check a unit against that list.
 */
#include "vxlayoutbase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

namespace {

// The label stays blank here: languageChange() supplies the text, and the constructor ties it to
// its edit later.
QLabel *rightLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *marginEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

vxLayoutBase::vxLayoutBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The argument has no effect; exec() makes the dialog modal whatever is passed.
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxLayoutBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    groupBox7 = new QGroupBox(backgroundFrame);
    groupBox7->setObjectName(QStringLiteral("groupBox7"));
    textLabel2 = rightLabel(groupBox7, "textLabel2");
    topEdit = marginEdit(groupBox7, "topEdit");
    textLabel3 = rightLabel(groupBox7, "textLabel3");
    leftEdit = marginEdit(groupBox7, "leftEdit");
    textLabel4 = rightLabel(groupBox7, "textLabel4");
    rightEdit = marginEdit(groupBox7, "rightEdit");
    textLabel5 = rightLabel(groupBox7, "textLabel5");
    bottomEdit = marginEdit(groupBox7, "bottomEdit");
    textLabel6 = rightLabel(groupBox7, "textLabel6");
    unitsComboBox = new QComboBox(groupBox7);
    unitsComboBox->setObjectName(QStringLiteral("unitsComboBox"));
    unitsComboBox->setEditable(false);
    auto *grid = new QGridLayout(groupBox7);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->addWidget(textLabel2, 0, 0);
    grid->addWidget(topEdit, 0, 1);
    grid->addWidget(textLabel3, 1, 0);
    grid->addWidget(leftEdit, 1, 1);
    grid->addWidget(textLabel4, 2, 0);
    grid->addWidget(rightEdit, 2, 1);
    grid->addWidget(textLabel5, 3, 0);
    grid->addWidget(bottomEdit, 3, 1);
    grid->addItem(new QSpacerItem(10, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 0);
    grid->addWidget(textLabel6, 5, 0);
    grid->addWidget(unitsComboBox, 5, 1);

    orientationGroup = new QGroupBox(backgroundFrame);
    orientationGroup->setObjectName(QStringLiteral("orientationGroup"));
    portraitButton = new QRadioButton(orientationGroup);
    portraitButton->setObjectName(QStringLiteral("portraitButton"));
    landscapeButton = new QRadioButton(orientationGroup);
    landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    // The group is no widget and draws nothing; it keeps the two buttons exclusive and maps them
    // to ids. The ids are the very values held in _Orientation, so changing them changes what is
    // stored.
    orientationButtons = new QButtonGroup(this);
    orientationButtons->setObjectName(QStringLiteral("orientationButtons"));
    orientationButtons->addButton(portraitButton, 0);
    orientationButtons->addButton(landscapeButton, 1);
    auto *orientationLayout = new QVBoxLayout(orientationGroup);
    orientationLayout->setContentsMargins(11, 11, 11, 11);
    orientationLayout->setSpacing(6);
    orientationLayout->addWidget(portraitButton);
    orientationLayout->addWidget(landscapeButton);

    auto *orientationColumn = new QVBoxLayout;
    orientationColumn->addWidget(orientationGroup);
    orientationColumn->addStretch(1);
    auto *frameLayout = new QHBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(10);
    frameLayout->addWidget(groupBox7, 1);
    frameLayout->addLayout(orientationColumn);

    // The texts must be in place before resize(), because minimumSizeHint() depends on them. A
    // longer translation can then widen the dialog beyond 380 by 250.
    languageChange();
    resize(QSize(380, 250).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxLayoutBase::helpClicked);

    // The buddy makes the & shortcut of a label work: the shortcut of "&Top:" moves the focus to
    // topEdit.
    textLabel2->setBuddy(topEdit);
    textLabel3->setBuddy(leftEdit);
    textLabel4->setBuddy(rightEdit);
    textLabel5->setBuddy(bottomEdit);
    textLabel6->setBuddy(unitsComboBox);
    setTabOrder(topEdit, leftEdit);
    setTabOrder(leftEdit, rightEdit);
    setTabOrder(rightEdit, bottomEdit);
    setTabOrder(bottomEdit, unitsComboBox);
    setTabOrder(unitsComboBox, portraitButton);
    setTabOrder(portraitButton, landscapeButton);
    setTabOrder(landscapeButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxLayoutBase::~vxLayoutBase() = default;

// Six digits hide the noise of widening a float: 0.1f becomes about 0.1000000015 as a double and
// still shows as "0.1". A large value such as 1234567 shows as "1.23457e+06".
QString vxLayoutBase::marginText(float margin)
{
    return QString::number(double(margin), 'g', 6);
}

// Where the comma is the decimal mark, "0,75" reads as 0.75 in the first try. Text that the
// default locale rejects gets a second try in the C locale, which is the form marginText() writes.
float vxLayoutBase::marginValue(const QString &text)
{
    bool ok = false;
    float value = QLocale().toFloat(text, &ok);
    if (!ok)
        value = QLocale::c().toFloat(text.trimmed(), &ok);
    // The result depends on ok rather than on value, since an overflow can leave an infinity
    // there: "1e50" does not fit a float and gives 0, as does an empty edit.
    return ok ? value : 0.0f;
}

// Fills the controls from a copy of the layout. If the unit is out of range, the list keeps its
// current entry, which is the first one on a fresh dialog, and customLayout() then returns that
// entry instead of the unit passed in.
void vxLayoutBase::setLayout(const crLayout &layout)
{
    _layout = layout;
    const crMargins &margins = _layout.crMargins;
    topEdit->setText(marginText(margins._Top));
    leftEdit->setText(marginText(margins._Left));
    rightEdit->setText(marginText(margins._Right));
    bottomEdit->setText(marginText(margins._Bottom));
    // A unit the list lacks leaves the list where it is.
    if (_layout._Units >= 0 && _layout._Units < unitsComboBox->count())
        unitsComboBox->setCurrentIndex(_layout._Units);
    // An orientation the group lacks switches every button off.
    orientationButtons->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so these two calls work as written
    // only while exclusivity is off. With _Orientation 2 both comparisons are false and neither
    // button is on.
    portraitButton->setChecked(_layout._Orientation == 0);
    landscapeButton->setChecked(_layout._Orientation == 1);
    orientationButtons->setExclusive(true);
}

// Not const, because it updates _layout itself through the reference. Calling it again without a
// change in the controls gives the same result.
crLayout vxLayoutBase::customLayout()
{
    crMargins &margins = _layout.crMargins;
    margins._Top = marginValue(topEdit->text());
    margins._Left = marginValue(leftEdit->text());
    margins._Right = marginValue(rightEdit->text());
    margins._Bottom = marginValue(bottomEdit->text());
    // The list position is the stored unit: 0 for inches, 1 for centimeters.
    _layout._Units = unitsComboBox->currentIndex();
    _layout._Orientation = orientationButtons->checkedId();
    return _layout;
}

// Qt sends LanguageChange when a translator is installed or removed, so an open dialog changes
// language at once.
void vxLayoutBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxLayoutBase::helpClicked()
{
    showDesignerHelp(2770);
}

// Sets the fixed texts only and leaves the margin edits alone, so a language change while the
// dialog is open keeps what was typed.
void vxLayoutBase::languageChange()
{
    setWindowTitle(tr("Layout"));
    groupBox7->setTitle(tr("Margins"));
    textLabel2->setText(tr("&Top:"));
    textLabel3->setText(tr("&Left:"));
    textLabel4->setText(tr("&Right:"));
    textLabel5->setText(tr("&Bottom:"));
    textLabel6->setText(tr("&Units:"));
    // clear() drops the current index, so it is saved first. On the first run the list is empty
    // and the index is -1, which selects entry 0; later a chosen 1 is selected again. The order of
    // the entries must stay the same, since their positions are what gets stored.
    const int units = unitsComboBox->currentIndex();
    unitsComboBox->clear();
    unitsComboBox->addItems({ tr("Inches"), tr("Centimeters") });
    unitsComboBox->setCurrentIndex(units < 0 ? 0 : units);
    orientationGroup->setTitle(tr("&Orientation"));
    portraitButton->setText(tr("Portrait"));
    landscapeButton->setText(tr("Landscape"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
