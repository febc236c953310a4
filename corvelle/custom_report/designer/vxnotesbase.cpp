/*
 * Builds the form for a report's notes: a plain text editor above a row with the position list and
 * the token button. The constructor takes the frame and buttons from buildDesignerFrame(), and
 * languageChange() supplies the captions and also the entries of the position list. A token menu
 * choice reaches insertToken() as an integer id and ends as text at the editor's cursor. The text
 * and the position live only in the widgets.
 */
#include "vxnotesbase.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"
#include "vxtokenmenu.h"

vxNotesBase::vxNotesBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The argument has no effect here; exec() makes the dialog modal whatever is passed.
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxNotesBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;
    setSizeGripEnabled(false);

    textEdit = new QTextEdit(backgroundFrame);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Formatted text that is pasted or dropped comes in as plain text.
    textEdit->setAcceptRichText(false);
    // Tab leaves the editor for the next control instead of typing a tab character; without this
    // the tab order set below could not be followed from the editor.
    textEdit->setTabChangesFocus(true);
    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    positionComboBox = new QComboBox(backgroundFrame);
    positionComboBox->setObjectName(QStringLiteral("positionComboBox"));
    positionComboBox->setEditable(false);
    insertTokenButton = new QToolButton(backgroundFrame);
    insertTokenButton->setObjectName(QStringLiteral("insertTokenButton"));
    insertTokenButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(textLabel1);
    row->addWidget(positionComboBox);
    row->addStretch(1);
    row->addWidget(insertTokenButton);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    frameLayout->addWidget(textEdit, 1);
    frameLayout->addLayout(row);

    // This call also fills the position list, so it must come before the size is worked out and
    // before an opener selects a position.
    languageChange();
    resize(QSize(566, 345).expandedTo(minimumSizeHint()));

    connect(helpButton, &QPushButton::clicked, this, &vxNotesBase::helpClicked);

    textLabel1->setBuddy(positionComboBox);
    setTabOrder(textEdit, positionComboBox);
    setTabOrder(positionComboBox, insertTokenButton);
    setTabOrder(insertTokenButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);

    _tokenMenu = vxTokenMenu::attach(insertTokenButton, "vxNotesBase");
    connect(_tokenMenu, &QMenu::triggered, this,
        [this](QAction *action) { insertToken(action->data().toInt()); });
}

vxNotesBase::~vxNotesBase() = default;

void vxNotesBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

void vxNotesBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxNotesBase::insertToken(int id)
{
    // Valid ids run from 0 to count - 1; any other id leaves the text and its selection untouched.
    if (id < 0 || id >= vxTokenMenu::count)
        return;
    textEdit->insertPlainText(vxTokenMenu::text(id, "vxNotesBase"));
}

void vxNotesBase::popupTokens()
{
    _tokenMenu->exec(insertTokenButton->mapToGlobal(QPoint(0, insertTokenButton->height())));
}

void vxNotesBase::helpClicked()
{
    showDesignerHelp(2750);
}

void vxNotesBase::languageChange()
{
    setWindowTitle(tr("Notes"));
    textLabel1->setText(tr("&Display:"));
    // clear() drops the selection, so the index is saved first and set again afterwards. With
    // entry 2 chosen, a change of language shows entry 2 in the new language. On the constructor's
    // call the list is empty, the index is -1, and entry 0 is selected.
    const int position = positionComboBox->currentIndex();
    positionComboBox->clear();
    // The order of the entries is part of the stored data, as the index serves as the position
    // code; a new entry belongs at the end.
    positionComboBox->addItems(
        { tr("Don't Display"), tr("At the Top"), tr("At the Bottom"), tr("At the Top and Bottom") });
    positionComboBox->setCurrentIndex(position < 0 ? 0 : position);
    insertTokenButton->setText(tr("Insert Token"));
    insertTokenButton->setToolTip(tr("Insert Token"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
