/*
 * Builds a small modal dialog with two labelled line edits and Help, OK and Cancel buttons. The
 * constructor creates the widgets without texts, lays them out and then calls languageChange,
 * which sets the visible texts and runs again when Qt reports a language change. OK and Cancel
 * only end the dialog.
 */
#include "vxwhenthenbase.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerlook.h"

vxWhenThenBase::vxWhenThenBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    setObjectName(name.isEmpty() ? QStringLiteral("vxWhenThenBase") : name);
    setModal(true);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    // Children of the frame rather than of the dialog, because the grid below is the frame's
    // layout.
    thenEdit = new QLineEdit(backgroundFrame);
    thenEdit->setObjectName(QStringLiteral("thenEdit"));
    whenEdit = new QLineEdit(backgroundFrame);
    whenEdit->setObjectName(QStringLiteral("whenEdit"));
    textLabel4 = new QLabel(backgroundFrame);
    textLabel4->setObjectName(QStringLiteral("textLabel4"));
    textLabel4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textLabel3 = new QLabel(backgroundFrame);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    textLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *grid = new QGridLayout(backgroundFrame);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->addWidget(textLabel3, 0, 0);
    grid->addWidget(whenEdit, 0, 1);
    grid->addWidget(textLabel4, 1, 0);
    grid->addWidget(thenEdit, 1, 1);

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
    layout->addWidget(backgroundFrame);
    layout->addWidget(dividerLine);
    layout->addLayout(makeButtonRow(helpButton, okButton, cancelButton));

    // Has to come before resize: minimumSizeHint can only count the label and button texts once
    // they are set. In a constructor the call reaches this class's version, not an override.
    languageChange();
    // 346 by 128 unless the texts need more: a minimum of 360 by 110 gives 360 by 128.
    resize(QSize(346, 128).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, &vxWhenThenBase::helpClicked);

    // The chain follows the reading order, when before then, although thenEdit was created first.
    setTabOrder(whenEdit, thenEdit);
    setTabOrder(thenEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    // The buddy makes the label's marked letter, Alt+T in English, move the focus to the edit.
    textLabel4->setBuddy(thenEdit);
    textLabel3->setBuddy(whenEdit);
}

vxWhenThenBase::~vxWhenThenBase() = default;

void vxWhenThenBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxWhenThenBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxWhenThenBase::helpClicked()
{
    showDesignerHelp(2870);
}

void vxWhenThenBase::languageChange()
{
    setWindowTitle(tr("When Then Values"));
    textLabel4->setText(tr("&Then:"));
    textLabel3->setText(tr("&When:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
