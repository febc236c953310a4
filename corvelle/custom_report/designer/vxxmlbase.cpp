/*
 * Builds the settings dialog around a single check box. The frame, divider and buttons come from
 * buildDesignerFrame and are copied into the public members, after which the constructor adds the
 * check box, sets the texts through languageChange and then the size and tab order.
 */
#include "vxxmlbase.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

vxXmlBase::vxXmlBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxXmlBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    useHeadersCheckBox = new QCheckBox(backgroundFrame);
    useHeadersCheckBox->setObjectName(QStringLiteral("useHeadersCheckBox"));
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->addWidget(useHeadersCheckBox);
    // Takes up spare height, so the check box stays at the top when the dialog grows.
    frameLayout->addStretch(1);

    languageChange();
    // After languageChange, since the minimum size depends on the texts; 300 by 110 is the least
    // it opens at.
    resize(QSize(300, 110).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxXmlBase::helpClicked);

    setTabOrder(useHeadersCheckBox, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxXmlBase::~vxXmlBase() = default;

void vxXmlBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxXmlBase::helpClicked()
{
    showDesignerHelp(2790);
}

void vxXmlBase::languageChange()
{
    setWindowTitle(tr("XML Export Settings"));
    useHeadersCheckBox->setText(tr("&Use column headers as tag names"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
