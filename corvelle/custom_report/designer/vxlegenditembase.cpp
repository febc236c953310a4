/*
 * Builds the form for one legend line and puts token texts into its content field. The constructor
 * takes the frame and the shared buttons from buildDesignerFrame(), adds the two fields, and fills
 * in the captions through languageChange() before it sizes the dialog. A choice in the token menu
 * travels as the action's integer data to insertToken(), which looks up the text for that id. The
 * line edits are the only store of the two values, so they must be read while the dialog still
 * exists.
 */
#include "vxlegenditembase.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"
#include "vxtokenmenu.h"

vxLegendItemBase::vxLegendItemBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The argument has no effect here; exec() makes the dialog modal whatever is passed.
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxLegendItemBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    promptEdit = new QLineEdit(backgroundFrame);
    promptEdit->setObjectName(QStringLiteral("promptEdit"));
    contentEdit = new QLineEdit(backgroundFrame);
    contentEdit->setObjectName(QStringLiteral("contentEdit"));
    insertTokenButton = new QToolButton(backgroundFrame);
    insertTokenButton->setObjectName(QStringLiteral("insertTokenButton"));
    insertTokenButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    textLabel14 = new QLabel(backgroundFrame);
    textLabel14->setObjectName(QStringLiteral("textLabel14"));
    textLabel14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textLabel13 = new QLabel(backgroundFrame);
    textLabel13->setObjectName(QStringLiteral("textLabel13"));
    textLabel13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *grid = new QGridLayout(backgroundFrame);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->addWidget(textLabel13, 0, 0);
    grid->addWidget(promptEdit, 0, 1);
    grid->addWidget(textLabel14, 1, 0);
    grid->addWidget(contentEdit, 1, 1);
    grid->addWidget(insertTokenButton, 1, 2);
    // The empty third row takes the spare height, so the two fields stay together at the top when
    // the dialog grows.
    grid->setRowStretch(2, 1);

    // The captions must be in place before minimumSizeHint() is asked, or the dialog would be
    // sized for empty labels and buttons.
    languageChange();
    resize(QSize(447, 129).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxLegendItemBase::helpClicked);

    // The buddies let the & letters of the label texts move the focus to the fields.
    textLabel14->setBuddy(contentEdit);
    textLabel13->setBuddy(promptEdit);
    setTabOrder(promptEdit, contentEdit);
    setTabOrder(contentEdit, insertTokenButton);
    setTabOrder(insertTokenButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);

    // The button opens the menu itself as soon as it is pressed, by mouse or key.
    _tokenMenu = vxTokenMenu::attach(insertTokenButton, "vxLegendItemBase");
    connect(_tokenMenu, &QMenu::triggered, this,
        [this](QAction *action) { insertToken(action->data().toInt()); });
}

vxLegendItemBase::~vxLegendItemBase() = default;

void vxLegendItemBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxLegendItemBase::insertToken(int id)
{
    // Valid ids run from 0 to count - 1; any other id leaves the content untouched.
    if (id < 0 || id >= vxTokenMenu::count)
        return;
    contentEdit->insert(vxTokenMenu::text(id, "vxLegendItemBase"));
}

void vxLegendItemBase::popupTokens()
{
    // The result of exec() is not needed: a choice made here also fires the menu's triggered
    // signal, which is connected to insertToken().
    _tokenMenu->exec(insertTokenButton->mapToGlobal(QPoint(0, insertTokenButton->height())));
}

void vxLegendItemBase::helpClicked()
{
    showDesignerHelp(2820);
}

void vxLegendItemBase::languageChange()
{
    setWindowTitle(tr("Legend Item"));
    insertTokenButton->setText(tr("Insert Token"));
    insertTokenButton->setToolTip(tr("Insert Token"));
    textLabel14->setText(tr("&Content:"));
    textLabel13->setText(tr("&Prompt:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
