/*
 * Builds the export settings dialog: a shared designer frame with its three buttons, filled with
 * three check boxes. The constructor takes the frame's widgets into the public members, adds the
 * boxes, then sets the texts, the size and the tab order. A later language change runs only the
 * text step again, so the check marks stay as they are.
 */
#include "vxsqlbase.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

vxSqlBase::vxSqlBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxSqlBase");
    // The frame has to be built first: the check boxes below are created as children of
    // backgroundFrame, and languageChange() uses the buttons.
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    dropTableCheckBox = new QCheckBox(backgroundFrame);
    dropTableCheckBox->setObjectName(QStringLiteral("dropTableCheckBox"));
    createTableCheckBox = new QCheckBox(backgroundFrame);
    createTableCheckBox->setObjectName(QStringLiteral("createTableCheckBox"));
    extendedInsertCheckBox = new QCheckBox(backgroundFrame);
    extendedInsertCheckBox->setObjectName(QStringLiteral("extendedInsertCheckBox"));
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addWidget(dropTableCheckBox);
    frameLayout->addWidget(createTableCheckBox);
    frameLayout->addWidget(extendedInsertCheckBox);
    // Takes up spare height, so the boxes stay together at the top when the dialog grows.
    frameLayout->addStretch(1);

    languageChange();
    // Comes after the texts because the size hint depends on them. The larger value wins in each
    // direction: a hint of 340 by 120 gives 340 by 150.
    resize(QSize(300, 150).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxSqlBase::helpClicked);

    setTabOrder(dropTableCheckBox, createTableCheckBox);
    setTabOrder(createTableCheckBox, extendedInsertCheckBox);
    setTabOrder(extendedInsertCheckBox, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxSqlBase::~vxSqlBase() = default;

void vxSqlBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxSqlBase::helpClicked()
{
    showDesignerHelp(2800);
}

// Needs all six widgets to exist. The letters after & are the keyboard shortcuts (D, C and U
// here), and a translation should keep them distinct.
void vxSqlBase::languageChange()
{
    setWindowTitle(tr("SQL Export Settings"));
    dropTableCheckBox->setText(tr("Add &drop table statement"));
    createTableCheckBox->setText(tr("Add &create table statement"));
    extendedInsertCheckBox->setText(tr("&Use extended insert statement"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
