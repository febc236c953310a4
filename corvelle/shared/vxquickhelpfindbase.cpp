/*
 * Lays out the Find Text window by hand and runs its searches on the document of the parent text
 * edit. A press of Find goes to doFind(), which takes the direction from the radio buttons, and on
 * to doFind(bool), which does the search. The view's own text cursor is the memory between
 * presses: a match is left selected there and the next search goes on from it. _found and
 * _lastText decide which message a failed search gets.
 */
#include "vxquickhelpfindbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "vxmessagebox.h"

vxQuickHelpFindBase::vxQuickHelpFindBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxQuickHelpFindBase") : name);
    setModal(modal);
    // Carries the current point size over and changes the family; the child widgets inherit this
    // font.
    setFont(QFont(QStringLiteral("Verdana"), font().pointSize()));

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    // Without this the frame would not paint the white Window colour set below.
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    backgroundFrame->setPalette(white);

    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    comboFind = new QComboBox(backgroundFrame);
    comboFind->setObjectName(QStringLiteral("comboFind"));
    comboFind->setEditable(true);
    // Return in the edit field would otherwise add the typed text to the drop-down list.
    comboFind->setInsertPolicy(QComboBox::NoInsert);
    comboFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the mnemonic of the label "F&ind:" a target: it moves the focus to the combo box.
    textLabel1->setBuddy(comboFind);

    buttonGroup1 = new QGroupBox(backgroundFrame);
    buttonGroup1->setObjectName(QStringLiteral("buttonGroup1"));
    checkCase = new QCheckBox(buttonGroup1);
    checkCase->setObjectName(QStringLiteral("checkCase"));
    checkWords = new QCheckBox(buttonGroup1);
    checkWords->setObjectName(QStringLiteral("checkWords"));
    auto *options = new QVBoxLayout(buttonGroup1);
    options->addWidget(checkCase);
    options->addWidget(checkWords);

    buttonGroup2 = new QGroupBox(backgroundFrame);
    buttonGroup2->setObjectName(QStringLiteral("buttonGroup2"));
    radioBackward = new QRadioButton(buttonGroup2);
    radioBackward->setObjectName(QStringLiteral("radioBackward"));
    radioForward = new QRadioButton(buttonGroup2);
    radioForward->setObjectName(QStringLiteral("radioForward"));
    // Radio buttons with the same parent exclude each other, so one direction is checked from the
    // start and doFind() need only ask radioForward.
    radioForward->setChecked(true);
    auto *direction = new QVBoxLayout(buttonGroup2);
    direction->addWidget(radioBackward);
    direction->addWidget(radioForward);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(textLabel1);
    findRow->addWidget(comboFind, 1);
    auto *grid = new QGridLayout(backgroundFrame);
    grid->addLayout(findRow, 0, 0, 1, 2);
    grid->addWidget(buttonGroup1, 1, 0);
    grid->addWidget(buttonGroup2, 1, 1);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);
    QPalette linePalette = dividerLine->palette();
    linePalette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    dividerLine->setPalette(linePalette);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    // No side margins here, so the white frame and the line reach the window's edges; the buttons
    // get their 8 pixels from buttonMargins.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(backgroundFrame);
    layout->addWidget(dividerLine);
    auto *buttonMargins = new QHBoxLayout;
    buttonMargins->setContentsMargins(8, 0, 8, 0);
    buttonMargins->addLayout(buttons);
    layout->addLayout(buttonMargins);

    // The captions must be in place before adjustSize, which measures them.
    languageChange();
    adjustSize();

    setTabOrder(comboFind, checkCase);
    setTabOrder(checkCase, checkWords);
    setTabOrder(checkWords, radioForward);
    setTabOrder(radioForward, radioBackward);
    setTabOrder(radioBackward, okButton);
    setTabOrder(okButton, cancelButton);

    // doFind is overloaded, so the form without arguments is picked by name; the checked flag of
    // clicked is dropped.
    connect(okButton, &QPushButton::clicked, this, qOverload<>(&vxQuickHelpFindBase::doFind));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

vxQuickHelpFindBase::~vxQuickHelpFindBase() = default;

void vxQuickHelpFindBase::languageChange()
{
    setWindowTitle(tr("Quick Help - Find Text"));
    textLabel1->setText(tr("F&ind:"));
    buttonGroup1->setTitle(tr("Options"));
    checkCase->setText(tr("&Case sensitive"));
    checkWords->setText(tr("&Whole words only"));
    buttonGroup2->setTitle(tr("Direction"));
    radioBackward->setText(tr("&Backward"));
    radioForward->setText(tr("&Forward"));
    okButton->setText(tr("Find"));
    cancelButton->setText(tr("Close"));
}

void vxQuickHelpFindBase::doFind()
{
    doFind(radioForward->isChecked());
}

void vxQuickHelpFindBase::doFind(bool forward)
{
    // A QTextBrowser passes this cast, being a QTextEdit. With another parent, or none, the search
    // is logged and given up before any state changes.
    auto *browser = qobject_cast<QTextEdit *>(parentWidget());
    if (!browser) {
        qWarning("ASSERT: \"%s\" in %s (%d)", "browser", "shared/vxquickhelpfindbase.cpp", __LINE__);
        return;
    }

    const QString text = comboFind->currentText();
    // A new text starts a new search: after a match for "tax", a fruitless "rent" must say "Text
    // not found", not that the end was reached.
    if (text != _lastText)
        _found = false;
    _lastText = text;

    QTextDocument::FindFlags flags;
    if (checkCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (checkWords->isChecked())
        flags |= QTextDocument::FindWholeWords;
    if (!forward)
        flags |= QTextDocument::FindBackward;

    // From the selection when there is one, else from the start (end) of the document.
    QTextCursor from = browser->textCursor();
    // A selection is kept because find starts behind it (backward: before it) and so skips the
    // current match. With "ab" in "abab", the first Find selects 0-2, the second 2-4, the third
    // fails and the fourth selects 0-2 again. A bare caret position is not used. Only the local
    // copy of the cursor moves here.
    if (!from.hasSelection())
        from.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
    // An empty text is not searched for; the null cursor sends it down the failure path, where
    // _found is still false and the message is "Text not found".
    const QTextCursor match
        = _lastText.isEmpty() ? QTextCursor() : browser->document()->find(_lastText, from, flags);
    if (!match.isNull()) {
        browser->setTextCursor(match);
        browser->ensureCursorVisible();
        _found = true;
        return;
    }

    // A failed search leaves no selection, so the next Find starts over.
    from.clearSelection();
    browser->setTextCursor(from);
    QString message;
    // _found stays true after a failure, so going round the document again ends with the same
    // "reached" message.
    if (!_found)
        message = tr("Text not found");
    else if (forward)
        message = tr("Search reached end of the document");
    else
        message = tr("Search reached start of the document");
    vxMessageBox::information(this, tr("Find Text"), message, tr("OK"));
}
