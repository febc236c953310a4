/*
 * Builds a dialog around one plain text field, set inside the shared designer frame with its help,
 * OK and cancel buttons. The text is reached through the public textEdit member, as nothing here
 * reads or stores it.
 */
#include "vxtexteditorbase.h"

#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

vxTextEditorBase::vxTextEditorBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxTextEditorBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;
    setSizeGripEnabled(true);

    textEdit = new QTextEdit(backgroundFrame);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Pasted or dropped formatted text is inserted as plain text.
    textEdit->setAcceptRichText(false);
    // Tab leaves the field instead of typing a tab character; without this the tab order set below
    // could not be followed forward from the text by keyboard.
    textEdit->setTabChangesFocus(true);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->addWidget(textEdit);

    languageChange();
    resize(QSize(534, 301).expandedTo(minimumSizeHint()));

    connect(helpButton, &QPushButton::clicked, this, &vxTextEditorBase::helpClicked);

    setTabOrder(textEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxTextEditorBase::~vxTextEditorBase() = default;

void vxTextEditorBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxTextEditorBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxTextEditorBase::helpClicked()
{
    showDesignerHelp(2940);
}

// Leaves textEdit alone, so a language change while the dialog is open does not touch what the
// user has typed.
void vxTextEditorBase::languageChange()
{
    setWindowTitle(tr("Text Edit"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
