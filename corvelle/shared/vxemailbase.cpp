/*
 * Builds the form's widgets and layouts in the constructor and leaves the texts to
 * languageChange(), which runs once during construction and again when a LanguageChange event
 * reaches changeEvent(). The text fields sit in a white frame, the buttons in a row below a
 * divider line. OK and Cancel end the dialog through QDialog's accept() and reject(), and what was
 * typed stays in the public controls. Help goes through helpClicked() and leaves the dialog open.
 */
#include "vxemailbase.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "vxhelp.h"

namespace {

// The buddy makes the label's mnemonic, such as Alt+F for "&From:", move the focus to the edit, so
// the edit has to exist before its label.
QLabel *promptLabel(QWidget *parent, const char *name, QLineEdit *buddy)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

vxEmailBase::vxEmailBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxEmailBase") : name);
    setModal(modal);
    // Changes the family on a copy, so size and weight stay those of the inherited font; the child
    // widgets take the font over from the dialog.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);
    setSizeGripEnabled(true);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    // Without this the frame would not paint the white Window colour set below.
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    backgroundFrame->setPalette(white);
    backgroundFrame->setFrameShape(QFrame::NoFrame);

    fromEdit = lineEdit(backgroundFrame, "fromEdit");
    toEdit = lineEdit(backgroundFrame, "toEdit");
    ccEdit = lineEdit(backgroundFrame, "ccEdit");
    subjectEdit = lineEdit(backgroundFrame, "subjectEdit");
    filenameEdit = lineEdit(backgroundFrame, "filenameEdit");
    textLabel5 = promptLabel(backgroundFrame, "textLabel5", fromEdit);
    textLabel8 = promptLabel(backgroundFrame, "textLabel8", toEdit);
    textLabel6 = promptLabel(backgroundFrame, "textLabel6", ccEdit);
    textLabel7 = promptLabel(backgroundFrame, "textLabel7", subjectEdit);
    textLabel7_2 = promptLabel(backgroundFrame, "textLabel7_2", filenameEdit);
    messageEdit = new QPlainTextEdit(backgroundFrame);
    messageEdit->setObjectName(QStringLiteral("messageEdit"));
    // Tab leaves the message text instead of inserting a tab character; otherwise the tab order
    // set below would stop here.
    messageEdit->setTabChangesFocus(true);

    backgroundFrameLayout = new QGridLayout(backgroundFrame);
    backgroundFrameLayout->setObjectName(QStringLiteral("backgroundFrameLayout"));
    backgroundFrameLayout->setContentsMargins(18, 18, 18, 18);
    backgroundFrameLayout->setSpacing(6);
    const std::pair<QLabel *, QLineEdit *> rows[] = { { textLabel5, fromEdit }, { textLabel8, toEdit },
        { textLabel6, ccEdit }, { textLabel7, subjectEdit }, { textLabel7_2, filenameEdit } };
    // The five pairs take rows 0 to 4, so row is 5 after the loop: the message spans both columns
    // there and gets the spare height.
    int row = 0;
    for (const auto &[label, edit] : rows) {
        backgroundFrameLayout->addWidget(label, row, 0);
        backgroundFrameLayout->addWidget(edit, row, 1);
        ++row;
    }
    backgroundFrameLayout->addWidget(messageEdit, row, 0, 1, 2);
    backgroundFrameLayout->setRowStretch(row, 1);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    QPalette line = dividerLine->palette();
    // A plain HLine is drawn in the WindowText colour.
    line.setColor(QPalette::WindowText, QColor(148, 147, 167));
    dividerLine->setPalette(line);
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // Help and Cancel give up autoDefault so that Enter keeps pressing OK even while one of them
    // has the focus.
    helpButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    vxEmailBaseLayout = new QVBoxLayout(this);
    vxEmailBaseLayout->setObjectName(QStringLiteral("vxEmailBaseLayout"));
    vxEmailBaseLayout->setContentsMargins(0, 0, 0, 0);
    vxEmailBaseLayout->setSpacing(0);
    vxEmailBaseLayout->addWidget(backgroundFrame, 1);
    vxEmailBaseLayout->addWidget(dividerLine);
    // Made without a parent; addLayout() below hands it to the dialog's layout.
    buttonLayout = new QHBoxLayout;
    buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    buttonLayout->setContentsMargins(10, 10, 10, 10);
    buttonLayout->setSpacing(6);
    buttonLayout->addWidget(helpButton);
    buttonLayout->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonLayout->addWidget(okButton);
    buttonLayout->addWidget(cancelButton);
    vxEmailBaseLayout->addLayout(buttonLayout);

    // The texts come before the resize because minimumSizeHint() depends on them.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(480, 400)));

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &vxEmailBase::helpClicked);

    // Help is the leftmost button but comes last in the tab order.
    setTabOrder(fromEdit, toEdit);
    setTabOrder(toEdit, ccEdit);
    setTabOrder(ccEdit, subjectEdit);
    setTabOrder(subjectEdit, filenameEdit);
    setTabOrder(filenameEdit, messageEdit);
    setTabOrder(messageEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxEmailBase::~vxEmailBase() = default;

// Does nothing when no help system exists.
void vxEmailBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(2810);
}

// The constructor's call runs this version even in a subclass that overrides it.
void vxEmailBase::languageChange()
{
    setWindowTitle(tr("Email Message"));
    textLabel5->setText(tr("&From:"));
    textLabel8->setText(tr("&To:"));
    textLabel6->setText(tr("&CC:"));
    textLabel7->setText(tr("&Subject:"));
    textLabel7_2->setText(tr("File&name:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

void vxEmailBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
