/*
 * Builds the start dialog and records which project button ended it. The constructor creates the
 * widgets at fixed pixel places, has languageChange() set texts, shortcuts and tool tips, connects
 * the buttons and ends with init(), which loads the pictures and fills in the version and the
 * recent projects. That order matters, since init() replaces some texts of languageChange(). The
 * project slots go through choose(), while Help and About leave the dialog open and Exit rejects
 * it.
 */
#include "vxwelcomebase.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "cvversion.h"
#include "vxaboutdialog.h"
#include "vxfileversion.h"
#include "vxhelp.h"
#include "vximages.h"
#include "vxmainwidget.h"
#include "vxmainwindow.h"
#include "vxmrumanager.h"

namespace {

constexpr int kHelpContext = 2090;
const QColor kCoverColour(231, 240, 214);

QToolButton *projectButton(QWidget *parent, const char *name, const QRect &place)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // The border appears only under the mouse, so the picture stays visible around the icon; 32
    // pixels of icon in a 52 pixel square leave 10 on each side.
    button->setAutoRaise(true);
    button->setIconSize(QSize(32, 32));
    return button;
}

QFrame *cover(QWidget *parent, const char *name, const QRect &place)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(place);
    frame->setFrameShape(QFrame::NoFrame);
    // Without the fill the frame would paint no background, and the button and picture below would
    // show through the cover.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, kCoverColour);
    frame->setPalette(palette);
    return frame;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QRect &place)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press Help, About or
    // Exit.
    button->setAutoDefault(false);
    return button;
}

} // namespace

vxWelcomeBase::vxWelcomeBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxWelcomeBase") : name);
    setModal(modal);
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);

    frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setGeometry(0, 0, 800, 406);
    frame1->setMinimumSize(800, 406);
    frame1->setFrameShape(QFrame::NoFrame);
    QFont frameFont = frame1->font();
    frameFont.setFamily(QStringLiteral("Tahoma"));
    frame1->setFont(frameFont);

    newProjectButton = projectButton(frame1, "newProjectButton", QRect(481, 54, 52, 52));
    openProjectButton = projectButton(frame1, "openProjectButton", QRect(560, 52, 52, 52));
    openLastButton = projectButton(frame1, "openLastButton", QRect(639, 54, 52, 52));
    newServerButton = projectButton(frame1, "newServerButton", QRect(481, 168, 52, 52));
    openServerButton = projectButton(frame1, "openServerButton", QRect(559, 167, 52, 52));
    openLastServerProject = projectButton(frame1, "openLastServerProject", QRect(639, 168, 52, 52));
    newTemporaryButton = projectButton(frame1, "newTemporaryButton", QRect(477, 282, 52, 52));
    // Made after the buttons, so they lie above them.
    hideOpenLastProject = cover(frame1, "hideOpenLastProject", QRect(640, 40, 70, 110));
    // Both covers are larger than their buttons and so hide some of the picture around them: this
    // one spans y 150 to 269 over a button at 168 to 219. The first ends at y 149, so the two meet
    // without overlapping.
    hideOpenLastServerProject = cover(frame1, "hideOpenLastServerProject", QRect(630, 150, 80, 120));

    line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setGeometry(1, 406, 800, 2);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Plain);
    QPalette linePalette = line1->palette();
    linePalette.setColor(QPalette::WindowText, QColor(128, 139, 167));
    line1->setPalette(linePalette);

    helpButton = pushButton(this, "helpButton", QRect(11, 420, 82, 25));
    aboutButton = pushButton(this, "aboutButton", QRect(100, 420, 82, 25));
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setGeometry(270, 420, 310, 25);
    versionLabel->setAlignment(Qt::AlignCenter);
    exitButton = pushButton(this, "exitButton", QRect(707, 420, 82, 25));

    // A virtual call in a constructor runs this class's version, so an override in a derived class
    // is not reached here.
    languageChange();
    // With no layout the size hint is invalid (-1, -1), so the dialog opens at 800 by 456.
    // Enlarging it leaves the widgets where they are.
    resize(QSize(800, 456).expandedTo(minimumSizeHint()));
    setMinimumSize(800, 456);

    connect(newProjectButton, &QToolButton::clicked, this, &vxWelcomeBase::newProject);
    connect(openProjectButton, &QToolButton::clicked, this, &vxWelcomeBase::openProject);
    connect(openLastButton, &QToolButton::clicked, this, &vxWelcomeBase::openLastProject);
    connect(newServerButton, &QToolButton::clicked, this, &vxWelcomeBase::newServerProject);
    connect(openServerButton, &QToolButton::clicked, this, &vxWelcomeBase::openServerProject);
    connect(openLastServerProject, &QToolButton::clicked, this, &vxWelcomeBase::openLastServerProjectClicked);
    connect(newTemporaryButton, &QToolButton::clicked, this, &vxWelcomeBase::temporaryProject);
    connect(helpButton, &QPushButton::clicked, this, &vxWelcomeBase::helpClicked);
    connect(aboutButton, &QPushButton::clicked, this, &vxWelcomeBase::aboutClicked);
    // Exit, like Escape, leaves _result at -1 when no project button was used.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    init();
}

vxWelcomeBase::~vxWelcomeBase() = default;

void vxWelcomeBase::init()
{
    frame1->setAutoFillBackground(true);
    QPalette framePalette = frame1->palette();
    // The picture is the frame's background brush, which needs the auto-fill above to be painted.
    // Child widgets inherit this palette, but the covers have set a Window colour of their own and
    // keep it.
    framePalette.setBrush(QPalette::Window, QBrush(loadPixmap(QStringLiteral("welcome.png"))));
    frame1->setPalette(framePalette);

    newProjectButton->setIcon(loadIconSet(QStringLiteral("newproject_32.png")));
    openProjectButton->setIcon(loadIconSet(QStringLiteral("openproject_32.png")));
    newTemporaryButton->setIcon(loadIconSet(QStringLiteral("newtemporary_32.png")));
    newServerButton->setIcon(loadIconSet(QStringLiteral("newserver_32.png")));
    openServerButton->setIcon(loadIconSet(QStringLiteral("openserver_32.png")));
    openLastButton->setIcon(loadIconSet(QStringLiteral("openlastproject_32.png")));
    openLastServerProject->setIcon(loadIconSet(QStringLiteral("openlastserverproject_32.png")));

    QString version = mainProgramVersion(-1);
    // The running program's own version when its file cannot be read (a copy elsewhere, a test).
    if (version.isEmpty())
        version = QStringLiteral(CV_VERSION_FULL);
    // Replaces the unfilled pattern "Version: %1.%2.%3.%4" that languageChange() left in the
    // label.
    versionLabel->setText(tr("Version: %1").arg(version));

    // Without a main window or its recent-projects manager both lists count as empty.
    const auto *window = qobject_cast<const vxMainWindow *>(mainWidget());
    const vxMRUManager *recent = window ? window->mruManager() : nullptr;

    // A non-null manager implies a non-null window, so window needs no check of its own inside.
    // Only index 0 uncovers the button, the same index whose text the tool tip shows.
    if (recent && recent->firstFileIndex() == 0) {
        hideOpenLastProject->hide();
        openLastButton->setToolTip(tr("Open: '%1' (Ctrl+L)").arg(window->recentFileProjectText(0)));
    } else {
        // The cover keeps the mouse off the button, but it takes disabling to stop Ctrl+L as well.
        openLastButton->setEnabled(false);
    }
    if (recent && recent->firstServerIndex() == 0) {
        hideOpenLastServerProject->hide();
        // languageChange() gives this button no tool tip, so it has one only when there is a
        // project to open.
        openLastServerProject->setToolTip(
            tr("Open: '%1' (Ctrl+Shift+L)").arg(window->recentServerProjectText(0)));
    } else {
        openLastServerProject->setEnabled(false);
    }
}

void vxWelcomeBase::choose(int action)
{
    // Stored before accept(), whose signals may run slots that read the code.
    _result = action;
    accept();
}

void vxWelcomeBase::newServerProject()
{
    choose(NewServerProject);
}

void vxWelcomeBase::openProject()
{
    choose(OpenProject);
}

void vxWelcomeBase::temporaryProject()
{
    choose(TemporaryProject);
}

void vxWelcomeBase::newProject()
{
    choose(NewProject);
}

void vxWelcomeBase::openServerProject()
{
    choose(OpenServerProject);
}

void vxWelcomeBase::openLastProject()
{
    choose(OpenLastProject);
}

void vxWelcomeBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(kHelpContext);
}

void vxWelcomeBase::openLastServerProjectClicked()
{
    choose(OpenLastServerProject);
}

void vxWelcomeBase::aboutClicked()
{
    // CustomizeWindowHint drops the default title bar buttons, so only the title is left. exec()
    // returns once the box is closed, with _result untouched.
    vxAboutDialog about(this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    about.exec();
}

void vxWelcomeBase::languageChange()
{
    setWindowTitle(tr("Welcome"));
    helpButton->setText(tr("Help"));
    exitButton->setText(tr("Exit"));
    aboutButton->setText(tr("About"));
    // The second argument is a note telling translators what the placeholders mean; it is not
    // displayed.
    versionLabel->setText(tr("Version: %1.%2.%3.%4", "%1=major, %2=minor, %3=release, %4=build"));

    for (QToolButton *button : { newProjectButton, openProjectButton, openLastButton, newServerButton,
             openServerButton, openLastServerProject, newTemporaryButton })
        button->setText(QString());
    // After the texts: a button's text replaces its shortcut with its mnemonic.
    newProjectButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newServerButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    newTemporaryButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    openProjectButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openServerButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    openLastButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    openLastServerProject->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // These tips spell out the keys set above, as do the two in init(), so a changed shortcut
    // needs its tip changed too.
    newProjectButton->setToolTip(tr("New Project (Ctrl+N)"));
    newServerButton->setToolTip(tr("Ctrl+Shift+N"));
    newTemporaryButton->setToolTip(tr("Ctrl+T"));
    openProjectButton->setToolTip(tr("Open Project (Ctrl+O)"));
    openServerButton->setToolTip(tr("Ctrl+Shift+O"));
    openLastButton->setToolTip(tr("Open Last Project (Ctrl+L)"));
}
