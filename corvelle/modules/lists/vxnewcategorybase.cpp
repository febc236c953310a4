/*
 * Builds a modal dialog for a new category: a white panel with a type box and a name field, a
 * dividing line and a row of buttons. The constructor creates the widgets without texts, lays them
 * out and then calls languageChange() to fill in the texts before it sizes the window.
 * changeEvent() calls the same method when the application's language changes. OK and Cancel end
 * the dialog through accept() and reject(), and the name is not checked here.
 */
#include "vxnewcategorybase.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "vxhelp.h"

vxNewCategoryBase::vxNewCategoryBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    setObjectName(name.isEmpty() ? QStringLiteral("vxNewCategoryBase") : name);
    // The dialog is modal whatever the caller passes.
    setModal(true);
    // Starting from the current font keeps its size and weight; just the family changes.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    backgroundFrame->setAutoFillBackground(true);
    // The white shows because the frame fills its own background; a plain child widget would let
    // the dialog's colour through.
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    backgroundFrame->setPalette(white);
    backgroundFrame->setFrameShape(QFrame::NoFrame);
    backgroundFrame->setFrameShadow(QFrame::Raised);

    nameEdit = new QLineEdit(backgroundFrame);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    // Longer text is cut to 255 UTF-16 units, so a character outside the basic plane uses up two.
    nameEdit->setMaxLength(255);
    textLabel2 = new QLabel(backgroundFrame);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    categoryComboBox = new QComboBox(backgroundFrame);
    categoryComboBox->setObjectName(QStringLiteral("categoryComboBox"));
    categoryComboBox->setEditable(false);
    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    QPalette line = dividerLine->palette();
    // A plain horizontal line is drawn in the WindowText colour, so that is the role to set.
    line.setColor(QPalette::WindowText, QColor(104, 147, 192));
    dividerLine->setPalette(line);
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // Buttons in a dialog are auto-default unless told otherwise and take over Enter when focused.
    // With this off for Help and Cancel, Enter stays with OK.
    helpButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    vxNewCategoryBaseLayout = new QVBoxLayout(this);
    vxNewCategoryBaseLayout->setObjectName(QStringLiteral("vxNewCategoryBaseLayout"));
    // No margins or spacing here, so the white panel and the line reach the window's edges; the
    // inner layouts bring their own margins.
    vxNewCategoryBaseLayout->setContentsMargins(0, 0, 0, 0);
    vxNewCategoryBaseLayout->setSpacing(0);

    backgroundFrameLayout = new QVBoxLayout(backgroundFrame);
    backgroundFrameLayout->setObjectName(QStringLiteral("backgroundFrameLayout"));
    backgroundFrameLayout->setContentsMargins(18, 18, 18, 18);
    backgroundFrameLayout->setSpacing(0);
    layout7 = new QGridLayout;
    layout7->setObjectName(QStringLiteral("layout7"));
    layout7->setContentsMargins(0, 0, 0, 0);
    layout7->setSpacing(6);
    layout7->addWidget(textLabel1, 0, 0);
    layout7->addWidget(categoryComboBox, 0, 1);
    layout7->addWidget(textLabel2, 1, 0);
    layout7->addWidget(nameEdit, 1, 1);
    backgroundFrameLayout->addLayout(layout7);
    // The stretching spacer takes up extra height, which keeps the two input rows at the top when
    // the window grows.
    backgroundFrameLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    vxNewCategoryBaseLayout->addWidget(backgroundFrame);
    vxNewCategoryBaseLayout->addWidget(dividerLine);

    layout14 = new QHBoxLayout;
    layout14->setObjectName(QStringLiteral("layout14"));
    layout14->setContentsMargins(10, 10, 10, 10);
    layout14->setSpacing(6);
    layout14->addWidget(helpButton);
    // This one takes up extra width and so holds Help at the left and the other two buttons at the
    // right.
    layout14->addItem(new QSpacerItem(310, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout14->addWidget(okButton);
    layout14->addWidget(cancelButton);
    vxNewCategoryBaseLayout->addLayout(layout14);

    // The texts must be in place before the size is worked out, since the minimum size depends on
    // them. The larger value wins in each direction: a hint of 300 by 150 gives 350 by 150.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(350, 136)));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, &vxNewCategoryBase::helpClicked);

    // Tab goes from the name straight to OK and Cancel, and reaches the type box and Help after
    // them, unlike the order on screen.
    setTabOrder(nameEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, categoryComboBox);
    setTabOrder(categoryComboBox, helpButton);
    // A label's shortcut moves the focus to its buddy: Alt+N to the name, Alt+E to the type box.
    textLabel2->setBuddy(nameEdit);
    textLabel1->setBuddy(categoryComboBox);
    nameEdit->setFocus();
}

vxNewCategoryBase::~vxNewCategoryBase() = default;

void vxNewCategoryBase::okClicked()
{
    accept();
}

void vxNewCategoryBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(2560);
}

void vxNewCategoryBase::languageChange()
{
    setWindowTitle(tr("New Category"));
    textLabel2->setText(tr("&Name:"));
    // Emptied first, or each language change would add the entry once more. This also drops
    // entries added elsewhere and resets the choice to the first one.
    categoryComboBox->clear();
    categoryComboBox->addItem(tr("Category"));
    textLabel1->setText(tr("N&ew:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

void vxNewCategoryBase::changeEvent(QEvent *event)
{
    // The type test matters during construction too: setFont() sends a change event before the
    // labels and buttons exist, and languageChange() uses them.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
