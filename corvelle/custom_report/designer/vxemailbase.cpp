/*
 * Lays out the fields of an e-mail form on a frame supplied by buildDesignerFrame(). The
 * constructor copies the frame's widget pointers into the public members, adds five labelled line
 * edits and a message box, then sets texts, size and tab order. The class keeps no copy of what is
 * typed: the controls themselves are the data, read and written from outside.
 */
#include "vxemailbase.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

vxEmailBase::vxEmailBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxEmailBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;
    setSizeGripEnabled(true);

    auto *grid = new QGridLayout(backgroundFrame);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    // The label and edit pointers are taken by reference, so each call fills two public members as
    // well as placing the widgets in the grid.
    const auto addRow = [this, grid](int row, QLabel *&label, const char *labelName, QLineEdit *&edit,
                            const char *editName) {
        label = new QLabel(backgroundFrame);
        label->setObjectName(QLatin1String(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = new QLineEdit(backgroundFrame);
        edit->setObjectName(QLatin1String(editName));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    addRow(0, textLabel5, "textLabel5", fromEdit, "fromEdit");
    addRow(1, textLabel8, "textLabel8", toEdit, "toEdit");
    addRow(2, textLabel6, "textLabel6", ccEdit, "ccEdit");
    addRow(3, textLabel7, "textLabel7", subjectEdit, "subjectEdit");
    addRow(4, textLabel7_2, "textLabel7_2", filenameEdit, "filenameEdit");
    messageEdit = new QTextEdit(backgroundFrame);
    messageEdit->setObjectName(QStringLiteral("messageEdit"));
    // Pasted or dropped content arrives as plain text, without its formatting.
    messageEdit->setAcceptRichText(false);
    // Tab moves on to the OK button instead of putting a tab character into the message, which the
    // tab order below depends on.
    messageEdit->setTabChangesFocus(true);
    grid->addWidget(messageEdit, 5, 0, 1, 2);
    // Row 5 is the only one with a stretch factor, so extra height goes to the message rather than
    // between the line edits.
    grid->setRowStretch(5, 1);

    // Comes before the resize because the minimum size hint depends on the label and button texts.
    languageChange();
    resize(QSize(480, 360).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxEmailBase::helpClicked);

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

void vxEmailBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxEmailBase::helpClicked()
{
    showDesignerHelp(2810);
}

// Touches captions only, so text already typed survives a language change. The shortcut letters F,
// T, C, S and N differ from each other; a translation should keep them distinct, or a shortcut no
// longer leads to a single field.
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
