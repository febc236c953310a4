/*
 * Builds the New Project dialog in code: a white panel with a name and a folder field above a row
 * of buttons. The constructor makes the widgets first, then languageChange gives them their texts,
 * and init fills the two fields last. The folder starts from the stored project folder setting or,
 * failing that, from the program's projects folder, and Browse can replace it. OK and Cancel go
 * straight to the accept and reject slots of QDialog; nothing here checks the fields or creates a
 * project.
 */
#include "vxnewfileprojectbase.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmrukeys.h"

namespace {

constexpr quint32 kHelpContext = 2540;

} // namespace

vxNewFileProjectBase::vxNewFileProjectBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxNewFileProjectBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    frame5 = new QFrame(this);
    frame5->setObjectName(QStringLiteral("frame5"));
    frame5->setFrameShape(QFrame::NoFrame);
    // Without this a child widget does not paint its own Window colour, and the white set below
    // would not show.
    frame5->setAutoFillBackground(true);
    QPalette white = frame5->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    frame5->setPalette(white);
    QFont verdana = frame5->font();
    verdana.setFamily(QStringLiteral("Verdana"));
    // Set on the frame before its children exist; they inherit it, while the buttons outside the
    // frame keep the dialog's font.
    frame5->setFont(verdana);

    textLabel1 = new QLabel(frame5);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    saveAsEdit = new QLineEdit(frame5);
    saveAsEdit->setObjectName(QStringLiteral("saveAsEdit"));
    saveAsEdit->setMinimumHeight(20);
    extLabel = new QLabel(frame5);
    extLabel->setObjectName(QStringLiteral("extLabel"));
    extLabel->setTextFormat(Qt::RichText);
    textLabel3 = new QLabel(frame5);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    textLabel2 = new QLabel(frame5);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    whereEdit = new QLineEdit(frame5);
    whereEdit->setObjectName(QStringLiteral("whereEdit"));
    whereEdit->setMinimumSize(220, 20);
    browseButton = new QToolButton(frame5);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    browseButton->setMaximumHeight(24);

    auto *grid = new QGridLayout(frame5);
    grid->addWidget(textLabel1, 0, 0);
    grid->addWidget(saveAsEdit, 0, 1, 1, 2);
    grid->addWidget(textLabel3, 1, 0);
    grid->addWidget(extLabel, 1, 1, 1, 2);
    grid->addWidget(textLabel2, 2, 0);
    grid->addWidget(whereEdit, 2, 1);
    grid->addWidget(browseButton, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    line2 = new QFrame(this);
    line2->setObjectName(QStringLiteral("line2"));
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Plain);
    QPalette blue = line2->palette();
    blue.setColor(QPalette::WindowText, QColor(104, 147, 192));
    line2->setPalette(blue);

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // With auto default off, Help and Cancel do not become the default button when they have the
    // focus, so Enter still means OK.
    helpButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    // No margins here, so the white frame and the line reach the edges of the dialog; the button
    // row keeps the margins of its own layout.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame5, 1);
    layout->addWidget(line2);
    auto *buttonRow = new QWidget(this);
    buttonRow->setLayout(buttons);
    layout->addWidget(buttonRow);

    languageChange();
    // Comes after languageChange because the size hint depends on the texts: a hint of 600 by 150
    // gives 600 by 173.
    resize(QSize(528, 173).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(browseButton, &QToolButton::clicked, this, &vxNewFileProjectBase::browseClicked);
    connect(helpButton, &QPushButton::clicked, this, &vxNewFileProjectBase::helpClicked);

    setTabOrder(saveAsEdit, whereEdit);
    setTabOrder(whereEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);

    // Makes the "&" in the label texts work: Alt+N and Alt+F, in the untranslated texts, move to
    // the fields.
    textLabel1->setBuddy(saveAsEdit);
    textLabel2->setBuddy(whereEdit);

    init();
}

vxNewFileProjectBase::~vxNewFileProjectBase() = default;

void vxNewFileProjectBase::init()
{
    saveAsEdit->setText(tr("untitled", "Default project name"));
    saveAsEdit->selectAll();

    // With no stored folder and no folders object the field starts empty.
    QString folder = vxMRUKeys::projectFolder.value();
    if (folder.isEmpty() && folders)
        folder = folders->path(QStringLiteral("projects"));
    whereEdit->setText(folder);
}

void vxNewFileProjectBase::browseClicked()
{
    // An empty result means the user cancelled, and the folder typed before stays.
    const QString folder
        = QFileDialog::getExistingDirectory(this, QString(), whereEdit->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        whereEdit->setText(folder);
}

void vxNewFileProjectBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(kHelpContext);
}

// Sets texts but leaves both input fields alone, so calling it again keeps what the user typed.
void vxNewFileProjectBase::languageChange()
{
    setWindowTitle(tr("New Project"));
    textLabel1->setText(tr("&Name:"));
    extLabel->setText(
        tr("<nobr><font color=\"#808080\">(The default project extension is <b>.cvl</b>)</font></nobr>"));
    textLabel3->setText(QString());
    textLabel2->setText(tr("&Folder:"));
    browseButton->setText(tr("&Browse..."));
    // Has to follow setText, which resets the shortcut to the one marked by "&" in the text.
    browseButton->setShortcut(QKeySequence(tr("Alt+B")));
    browseButton->setToolTip(tr("Browse for Project Folder"));
    helpButton->setText(tr("&Help"));
    helpButton->setShortcut(QKeySequence(tr("Alt+H")));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

void vxNewFileProjectBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
