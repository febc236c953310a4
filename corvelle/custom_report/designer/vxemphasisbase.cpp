/*
 * Edits one crEmphasis2 rule: a test on a value and what to do when it matches. setEmphasis()
 * copies the rule into _emphasis and initializeAll() splits its _Value into an operator, shown in
 * the combo box, and an operand, shown in the edit. Changing either one makes composeValue() join
 * the two again, while the other controls write their own field directly. Edits reach _emphasis at
 * once, so emphasis() is meaningful only once the caller has checked that the dialog was accepted.
 * The combo box index is the operator code throughout.
 */
#include "vxemphasisbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerlook.h"
#include "vxdesignertext.h"

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The buddy is optional because one label, the colour example, only explains and leads to no
// control.
QLabel *makeLabel(QWidget *parent, const char *name, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

vxEmphasisBase::vxEmphasisBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxEmphasisBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    whenComboBox = new QComboBox(backgroundFrame);
    whenComboBox->setObjectName(QStringLiteral("whenComboBox"));
    whenComboBox->setEditable(false);
    // There are 21 operators, so the opened list scrolls in styles that honour this limit.
    whenComboBox->setMaxVisibleItems(16);
    valueEdit = makeEdit(backgroundFrame, "valueEdit");
    textLabel1 = makeLabel(backgroundFrame, "textLabel1", whenComboBox);

    groupBox2 = new QGroupBox(backgroundFrame);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    prependEdit = makeEdit(groupBox2, "prependEdit");
    appendEdit = makeEdit(groupBox2, "appendEdit");
    rowColorEdit = makeEdit(groupBox2, "rowColorEdit");
    rowColorEdit->setMinimumWidth(120);
    replaceWithEdit = makeEdit(groupBox2, "replaceWithEdit");
    textLabel2 = makeLabel(groupBox2, "textLabel2", prependEdit);
    textLabel3 = makeLabel(groupBox2, "textLabel3", appendEdit);
    textLabel4 = makeLabel(groupBox2, "textLabel4", rowColorEdit);
    textLabel6 = makeLabel(groupBox2, "textLabel6");
    textLabel5 = makeLabel(groupBox2, "textLabel5", replaceWithEdit);
    stopProcessing = new QCheckBox(groupBox2);
    stopProcessing->setObjectName(QStringLiteral("stopProcessing"));

    auto *grid = new QGridLayout(groupBox2);
    grid->setSpacing(6);
    grid->addWidget(textLabel2, 0, 0);
    grid->addWidget(prependEdit, 0, 1, 1, 2);
    grid->addWidget(textLabel3, 1, 0);
    grid->addWidget(appendEdit, 1, 1, 1, 2);
    grid->addWidget(textLabel4, 2, 0);
    grid->addWidget(rowColorEdit, 2, 1);
    grid->addWidget(textLabel6, 2, 2);
    grid->addItem(new QSpacerItem(10, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
    grid->addWidget(textLabel5, 4, 0);
    grid->addWidget(replaceWithEdit, 4, 1, 1, 2);
    grid->addWidget(stopProcessing, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    helpLabel = new QLabel(backgroundFrame);
    helpLabel->setObjectName(QStringLiteral("helpLabel"));
    helpLabel->setTextFormat(Qt::RichText);
    helpLabel->setWordWrap(true);
    helpLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    helpLabel->setFrameShape(QFrame::Box);
    helpLabel->setFrameShadow(QFrame::Sunken);
    helpLabel->setMargin(6);
    // Reserves room for four lines of note text, so that the short and the longer notes fit
    // without squeezing the label: a line spacing of 16 gives 4 * 16 + 14 = 78 pixels.
    helpLabel->setMinimumHeight(helpLabel->fontMetrics().lineSpacing() * 4 + 14);

    auto *whenRow = new QHBoxLayout;
    whenRow->setSpacing(6);
    whenRow->addWidget(textLabel1);
    whenRow->addWidget(whenComboBox);
    whenRow->addWidget(valueEdit, 1);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(8);
    frameLayout->addLayout(whenRow);
    frameLayout->addWidget(groupBox2);
    frameLayout->addWidget(helpLabel, 1);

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

    // Fills the operator list and the captions before the size is computed from them, and before
    // any signal is connected.
    languageChange();
    resize(QSize(560, 380).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(valueEdit, &QLineEdit::textChanged, this, &vxEmphasisBase::valueChanged);
    connect(prependEdit, &QLineEdit::textChanged, this, &vxEmphasisBase::prependChanged);
    connect(appendEdit, &QLineEdit::textChanged, this, &vxEmphasisBase::appendChanged);
    connect(replaceWithEdit, &QLineEdit::textChanged, this, &vxEmphasisBase::replaceWithChanged);
    connect(rowColorEdit, &QLineEdit::textChanged, this, &vxEmphasisBase::rowColorChanged);
    connect(helpButton, &QPushButton::clicked, this, &vxEmphasisBase::helpClicked);
    // activated fires only when the user picks an entry, so setting the index in initializeAll()
    // or refilling the list in languageChange() does not run whenChanged(). The textChanged and
    // stateChanged connections do react to changes made in code.
    connect(whenComboBox, qOverload<int>(&QComboBox::activated), this, &vxEmphasisBase::whenChanged);
    connect(stopProcessing, &QCheckBox::stateChanged, this, &vxEmphasisBase::stopProcessingChanged);

    setTabOrder(whenComboBox, valueEdit);
    setTabOrder(valueEdit, prependEdit);
    setTabOrder(prependEdit, appendEdit);
    setTabOrder(appendEdit, rowColorEdit);
    setTabOrder(rowColorEdit, replaceWithEdit);
    setTabOrder(replaceWithEdit, stopProcessing);
    setTabOrder(stopProcessing, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    whenComboBox->setFocus();
}

vxEmphasisBase::~vxEmphasisBase() = default;

void vxEmphasisBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxEmphasisBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Returns a copy of the rule as edited so far, whether or not OK was pressed.
crEmphasis2 vxEmphasisBase::emphasis() const
{
    return _emphasis;
}

void vxEmphasisBase::setHelpText(int code)
{
    helpLabel->setText(vxEmphasisOperator::note(code));
}

// Sets the state composeValue() builds from. _code and _Operator have to change together, or the
// stored value would carry the token of another operator.
void vxEmphasisBase::setOperator(int code)
{
    // A code outside 0 to 20, such as the -1 of an empty selection, becomes 0, whose token is
    // empty.
    _code = code >= 0 && code < vxEmphasisOperator::count ? code : 0;
    _Operator = vxEmphasisOperator::token(_code);
}

// Brings the note, the operator state and the operand edit into step with a code. It leaves
// _emphasis._Value alone; whoever calls it decides when the value is rebuilt.
void vxEmphasisBase::showOperator(int code)
{
    setHelpText(code);
    setOperator(code);
    // A whole-value operator takes no operand: "added" followed by text would
    // silently become a test for equality.
    valueEdit->setEnabled(!vxEmphasisOperator::isWholeValue(_code));
}

// Rebuilds _Value from the operator state and the edit. With code 0 the token is empty, so an
// operand of 5 is stored as plain "5". For codes 14 to 20 the token is the whole value and text
// left in the disabled edit is ignored.
void vxEmphasisBase::composeValue()
{
    _emphasis._Value = vxEmphasisOperator::isWholeValue(_code) ? _Operator : _Operator + valueEdit->text();
}

// Replaces the whole rule, so fields of it that have no control here are kept and returned as they
// came.
void vxEmphasisBase::setEmphasis(const crEmphasis2 &emphasis)
{
    _emphasis = emphasis;
    initializeAll();
}

// Setting the edits fires their change slots, which write into _emphasis while it is being shown.
// The order of the first steps matters for that reason.
void vxEmphasisBase::initializeAll()
{
    const int code = vxEmphasisOperator::code(_emphasis._Value);
    // Must come before the operand is set: that can run composeValue(), which would otherwise join
    // the new operand to the operator of the rule shown before.
    showOperator(code);
    // The list holds the operators in code order, so the code serves as the index.
    whenComboBox->setCurrentIndex(code);
    // If the operand equals the text already shown, textChanged does not fire and _Value stays
    // exactly as it was loaded.
    valueEdit->setText(vxEmphasisOperator::operand(_emphasis._Value));
    prependEdit->setText(_emphasis._Prepend);
    appendEdit->setText(_emphasis._Append);
    rowColorEdit->setText(_emphasis._RowColor);
    replaceWithEdit->setText(_emphasis._ReplaceWith);
    // Any non-zero value counts as set, so a stored 1 shows a tick just as a 2 does.
    stopProcessing->setChecked(_emphasis._StopProcessing != 0);
}

// Ignores the text passed in, because composeValue() reads the edit itself and needs the operator
// as well.
void vxEmphasisBase::valueChanged(const QString &)
{
    composeValue();
}

void vxEmphasisBase::prependChanged(const QString &text)
{
    _emphasis._Prepend = text;
}

void vxEmphasisBase::appendChanged(const QString &text)
{
    _emphasis._Append = text;
}

void vxEmphasisBase::rowColorChanged(const QString &text)
{
    _emphasis._RowColor = text;
}

void vxEmphasisBase::replaceWithChanged(const QString &text)
{
    _emphasis._ReplaceWith = text;
}

// The state is Qt's check state, 0 for unchecked and 2 for checked, so code reading
// _StopProcessing should test for non-zero rather than for 1.
void vxEmphasisBase::stopProcessingChanged(int state)
{
    _emphasis._StopProcessing = state;
}

void vxEmphasisBase::helpClicked()
{
    showDesignerHelp(2900);
}

// Runs when the user picks an operator. The operand edit keeps its text: going from "Less Than" to
// a whole-value operator disables it, and going back brings the old operand into use again.
void vxEmphasisBase::whenChanged(int code)
{
    showOperator(code);
    // Needed because the edit's text has not changed, so no textChanged signal would rebuild
    // _Value. It must follow showOperator(), which sets the new token.
    composeValue();
}

void vxEmphasisBase::languageChange()
{
    setWindowTitle(tr("Emphasize Specific Value"));
    textLabel1->setText(tr("&When value:"));
    // Saved before clear() loses it; on the first run the list is empty and this is -1.
    const int current = whenComboBox->currentIndex();
    // The entries are added in ascending code order, which is what makes the index equal the code.
    whenComboBox->clear();
    for (int code = 0; code < vxEmphasisOperator::count; ++code)
        whenComboBox->addItem(vxEmphasisOperator::text(code));
    // The first entry added to an empty list becomes current by itself, so index 0 needs no
    // restoring.
    if (current > 0)
        whenComboBox->setCurrentIndex(current);
    groupBox2->setTitle(tr("Then"));
    textLabel2->setText(tr("&Prepend:"));
    textLabel6->setText(tr("(Example: 'lightgreen' or '#90EE90')"));
    textLabel3->setText(tr("&Append:"));
    textLabel4->setText(tr("&Row Color:"));
    textLabel5->setText(tr("&Replace With:"));
    stopProcessing->setText(tr("Stop processing Emphasize Specific Value rules"));
    helpLabel->setText(
        tr("<b>NOTE:</b> Enter a value that the column data must equal to apply the Then section."));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
