/*
 * Builds the CSV settings form inside the frame from buildDesignerFrame(). Nothing here checks the
 * separators or turns escapes into characters; that is left to whoever reads the controls.
 */
#include "vxcsvbase.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"

vxCsvBase::vxCsvBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxCsvBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;

    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sepEdit = new QLineEdit(backgroundFrame);
    sepEdit->setObjectName(QStringLiteral("sepEdit"));
    textLabel2 = new QLabel(backgroundFrame);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowSepEdit = new QLineEdit(backgroundFrame);
    rowSepEdit->setObjectName(QStringLiteral("rowSepEdit"));
    showHeaderCheckBox = new QCheckBox(backgroundFrame);
    showHeaderCheckBox->setObjectName(QStringLiteral("showHeaderCheckBox"));
    textLabel4 = new QLabel(backgroundFrame);
    textLabel4->setObjectName(QStringLiteral("textLabel4"));
    // The note is HTML, so markup in a translated text takes effect as well.
    textLabel4->setTextFormat(Qt::RichText);
    textLabel4->setWordWrap(true);
    textLabel4->setFrameShape(QFrame::StyledPanel);
    textLabel4->setFrameShadow(QFrame::Sunken);
    textLabel4->setMargin(6);

    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    grid->addWidget(textLabel1, 0, 0);
    grid->addWidget(sepEdit, 0, 1);
    grid->addWidget(textLabel2, 1, 0);
    grid->addWidget(rowSepEdit, 1, 1);
    grid->addWidget(showHeaderCheckBox, 2, 1);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(10);
    frameLayout->addLayout(grid);
    frameLayout->addWidget(textLabel4);
    // Takes up spare height, so the grid and the note stay together at the top when the dialog
    // grows.
    frameLayout->addStretch(1);

    // Texts come first because they decide the minimum size hint; a hint of 360 x 200 gives a
    // dialog of 360 x 230.
    languageChange();
    resize(QSize(340, 230).expandedTo(minimumSizeHint()));
    connect(helpButton, &QPushButton::clicked, this, &vxCsvBase::helpClicked);

    // The buddy gets the focus when its label's mnemonic is pressed: with the English texts, Alt+F
    // goes to sepEdit and Alt+R to rowSepEdit.
    textLabel1->setBuddy(sepEdit);
    textLabel2->setBuddy(rowSepEdit);
    // The buttons were made before the edits, and Tab follows creation order by default; this
    // chain puts the fields first.
    setTabOrder(sepEdit, rowSepEdit);
    setTabOrder(rowSepEdit, showHeaderCheckBox);
    setTabOrder(showHeaderCheckBox, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxCsvBase::~vxCsvBase() = default;

void vxCsvBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxCsvBase::helpClicked()
{
    showDesignerHelp(2780);
}

void vxCsvBase::languageChange()
{
    setWindowTitle(tr("CSV Export Settings"));
    textLabel1->setText(tr("&Field Separator:"));
    textLabel2->setText(tr("&Row Separator:"));
    showHeaderCheckBox->setText(tr("&Output header row"));
    // The doubled backslashes put a backslash and a letter on screen, which is also what the user
    // is to type.
    textLabel4->setText(tr("<b>NOTE:</b><br>Use <b>\\r</b> for carriage return, <b>\\n</b> for new line, and "
                           "<b>\\t</b> for a tab character."));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
