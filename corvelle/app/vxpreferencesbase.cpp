/*
 * Shows the program's preferences on three tab pages and carries them between the settings and the
 * widgets. The constructor builds the pages, then languageChange() sets the texts and init() loads
 * the stored values; that order matters because the texts include a mail port which the stored one
 * has to replace. Edits live in the widgets alone until okClicked() writes them, so Cancel leaves
 * the settings as they were. Two buttons act at once instead: one downloads engine packs through
 * the main window, the other starts the cache cleaner.
 */
#include "vxpreferencesbase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmainwidget.h"
#include "vxmainwindow.h"
#include "vxmainwindowkeys.h"
#include "vxmessagebox.h"
#include "vxpreferenceskeys.h"
#include "vxprogram.h"
#include "vxprotect.h"
#include "vxsettings.h"
#include "../../trovik/trovikkeys.h"

namespace {

QFrame *divider(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line->setPalette(palette);
    return line;
}

QLabel *label(QWidget *parent, const char *name, bool wrap = false)
{
    auto *text = new QLabel(parent);
    text->setObjectName(QLatin1String(name));
    text->setWordWrap(wrap);
    return text;
}

QToolButton *actionButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

// A row of a spin box and its label, kept at the left.
QHBoxLayout *spinRow(QSpinBox *spin, QLabel *text)
{
    auto *row = new QHBoxLayout;
    row->addWidget(spin);
    row->addWidget(text);
    row->addStretch(1);
    return row;
}

// The host of a site setting, with its port when that is not the usual 80.
QString hostOf(const QString &site)
{
    // Without a scheme QUrl would read myhost:8080 as scheme myhost and path 8080, so http is put
    // in front first. The result is then myhost:8080 again, while myhost:80 is shortened to
    // myhost.
    QString address = site.trimmed();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address);
    // Text that yields no host comes back as it was entered, without the outer blanks, so the
    // warning still shows what is configured.
    if (url.host().isEmpty())
        return site.trimmed();
    const int port = url.port(80);
    return port == 80 ? url.host() : url.host() + QLatin1Char(':') + QString::number(port);
}

// Where the two programs lie, for the user's firewall rules.
QString programFolder()
{
    QString folder = folders ? QDir::toNativeSeparators(folders->path(QStringLiteral("app")))
                             : QCoreApplication::applicationDirPath();
    // Cuts trailing slashes but keeps a lone one: "/opt/app//" becomes "/opt/app", and "/" stays
    // as the root folder.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The update service's two web sites, as the download warning names them.
QString updateSites()
{
    // Both values go in with a single arg() call; with chained calls a percent sign and digit
    // inside the first value could be taken for a placeholder.
    return QStringLiteral("'%1' and '%2'")
        .arg(hostOf(vxMainWindowKeys::productSite.value()), hostOf(trovikKeys::updateHost.value()));
}

} // namespace

vxPreferencesBase::vxPreferencesBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxPreferencesBase") : name);
    setModal(modal);
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    backgroundFrame->setFrameShape(QFrame::NoFrame);
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    backgroundFrame->setPalette(white);
    tabWidget = new QTabWidget(backgroundFrame);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->addWidget(tabWidget);

    // General
    tab = new QWidget(tabWidget);
    tab->setObjectName(QStringLiteral("tab"));
    versionCheckBox = new QCheckBox(tab);
    versionCheckBox->setObjectName(QStringLiteral("versionCheckBox"));
    enginePacksCheckBox = new QCheckBox(tab);
    enginePacksCheckBox->setObjectName(QStringLiteral("enginePacksCheckBox"));
    checkNowButton = actionButton(tab, "checkNowButton");
    emptyCacheCheckBox = new QCheckBox(tab);
    emptyCacheCheckBox->setObjectName(QStringLiteral("emptyCacheCheckBox"));
    emptyNowButton = actionButton(tab, "emptyNowButton");
    auto *general = new QGridLayout(tab);
    general->setContentsMargins(11, 11, 11, 11);
    general->setColumnMinimumWidth(0, 22);
    general->addWidget(versionCheckBox, 0, 0, 1, 3);
    general->addWidget(enginePacksCheckBox, 1, 0, 1, 3);
    general->addWidget(checkNowButton, 2, 1);
    general->setRowMinimumHeight(3, 12);
    general->addWidget(emptyCacheCheckBox, 4, 0, 1, 3);
    general->addWidget(emptyNowButton, 5, 1);
    general->setColumnStretch(2, 1);
    general->setRowStretch(6, 1);
    tabWidget->addTab(tab, QString());

    // Query Engines
    tab_2 = new QWidget(tabWidget);
    tab_2->setObjectName(QStringLiteral("tab_2"));
    textLabel1 = label(tab_2, "textLabel1", true);
    // The limits of a spin box also decide what gets saved: a stored engine count of 40 would show
    // as 25, and OK would write 25 back.
    enginesSpinBox = spinBox(tab_2, "enginesSpinBox", 1, 25);
    textLabel3 = label(tab_2, "textLabel3");
    dividerLine_2 = divider(tab_2, "dividerLine_2");
    textLabel2 = label(tab_2, "textLabel2", true);
    killSpinBox = spinBox(tab_2, "killSpinBox", 15, 480);
    textLabel4 = label(tab_2, "textLabel4");
    dividerLine_2_2 = divider(tab_2, "dividerLine_2_2");
    textLabel2_3 = label(tab_2, "textLabel2_3", true);
    retrySpinBox = spinBox(tab_2, "retrySpinBox", 0, 3);
    textLabel4_3 = label(tab_2, "textLabel4_3");
    auto *query = new QGridLayout(tab_2);
    query->setContentsMargins(11, 11, 11, 11);
    query->addWidget(textLabel1, 0, 0);
    query->addLayout(spinRow(enginesSpinBox, textLabel3), 1, 0);
    query->addWidget(dividerLine_2, 2, 0);
    query->addWidget(textLabel2, 3, 0);
    query->addLayout(spinRow(killSpinBox, textLabel4), 4, 0);
    query->addWidget(dividerLine_2_2, 5, 0);
    query->addWidget(textLabel2_3, 6, 0);
    query->addLayout(spinRow(retrySpinBox, textLabel4_3), 7, 0);
    query->setRowStretch(8, 1);
    tabWidget->addTab(tab_2, QString());

    // Email
    TabPage = new QWidget(tabWidget);
    TabPage->setObjectName(QStringLiteral("TabPage"));
    mailServerNote = label(TabPage, "mailServerNote", true);
    // Only askForMailServer() shows the note; on a normal visit its grid row stays empty.
    mailServerNote->hide();
    textLabel1_2 = label(TabPage, "textLabel1_2");
    serverEdit = new QLineEdit(TabPage);
    serverEdit->setObjectName(QStringLiteral("serverEdit"));
    textLabel2_2 = label(TabPage, "textLabel2_2");
    portEdit = new QLineEdit(TabPage);
    portEdit->setObjectName(QStringLiteral("portEdit"));
    portEdit->setMaximumWidth(50);
    authenticationGroupBox = new QGroupBox(TabPage);
    authenticationGroupBox->setObjectName(QStringLiteral("authenticationGroupBox"));
    // Unchecking the box disables the account fields inside but keeps their text, and okClicked()
    // processes that text either way.
    authenticationGroupBox->setCheckable(true);
    textLabel3_2 = label(authenticationGroupBox, "textLabel3_2");
    userNameEdit = new QLineEdit(authenticationGroupBox);
    userNameEdit->setObjectName(QStringLiteral("userNameEdit"));
    textLabel4_2 = label(authenticationGroupBox, "textLabel4_2");
    passwordEdit = new QLineEdit(authenticationGroupBox);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto *account = new QGridLayout(authenticationGroupBox);
    account->addWidget(textLabel3_2, 0, 0);
    account->addWidget(userNameEdit, 0, 1);
    account->addWidget(textLabel4_2, 1, 0);
    account->addWidget(passwordEdit, 1, 1);
    auto *email = new QGridLayout(TabPage);
    email->setContentsMargins(11, 11, 11, 11);
    email->addWidget(mailServerNote, 0, 0, 1, 3);
    email->addWidget(textLabel1_2, 1, 0);
    email->addWidget(serverEdit, 1, 1, 1, 2);
    email->addWidget(textLabel2_2, 2, 0);
    email->addWidget(portEdit, 2, 1);
    email->setColumnStretch(2, 1);
    email->setRowMinimumHeight(3, 8);
    email->addWidget(authenticationGroupBox, 4, 0, 1, 3);
    email->setRowStretch(5, 1);
    tabWidget->addTab(TabPage, QString());

    // A label's ampersand shortcut works only through a buddy. The first three labels stand behind
    // their spin boxes and are tied to them here, so the shortcut in "&engines" moves the focus to
    // enginesSpinBox.
    textLabel3->setBuddy(enginesSpinBox);
    textLabel4->setBuddy(killSpinBox);
    textLabel4_3->setBuddy(retrySpinBox);
    textLabel1_2->setBuddy(serverEdit);
    textLabel2_2->setBuddy(portEdit);
    textLabel3_2->setBuddy(userNameEdit);
    textLabel4_2->setBuddy(passwordEdit);

    dividerLine = divider(this, "dividerLine");
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(11, 0, 11, 0);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 11);
    layout->addWidget(backgroundFrame, 1);
    layout->addWidget(dividerLine);
    layout->addLayout(buttons);

    languageChange();
    resize(QSize(602, 368).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // OK goes through okClicked(), which saves and then accepts; connecting it to accept()
    // directly would close the dialog and drop the edits.
    connect(okButton, &QPushButton::clicked, this, &vxPreferencesBase::okClicked);
    connect(checkNowButton, &QToolButton::clicked, this, &vxPreferencesBase::checkNowClicked);
    connect(helpButton, &QPushButton::clicked, this, &vxPreferencesBase::helpClicked);
    connect(emptyNowButton, &QToolButton::clicked, this, &vxPreferencesBase::emptyNowClicked);

    setTabOrder(tabWidget, versionCheckBox);
    setTabOrder(versionCheckBox, enginePacksCheckBox);
    setTabOrder(enginePacksCheckBox, emptyCacheCheckBox);
    setTabOrder(emptyCacheCheckBox, enginesSpinBox);
    setTabOrder(enginesSpinBox, killSpinBox);
    setTabOrder(killSpinBox, serverEdit);
    setTabOrder(serverEdit, portEdit);
    setTabOrder(portEdit, userNameEdit);
    setTabOrder(userNameEdit, passwordEdit);
    setTabOrder(passwordEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);

    init();
}

vxPreferencesBase::~vxPreferencesBase() = default;

// Prepares the dialog for a caller that needs a mail server before it can send. It may run before
// the dialog is shown, since Qt keeps the chosen page, the note's visibility and the focus request
// until then. Index 2 has to remain the Email page, or the note and the focused field would sit on
// a page that is not in front.
void vxPreferencesBase::askForMailServer()
{
    tabWidget->setCurrentIndex(2);
    mailServerNote->show();
    serverEdit->setFocus();
}

// Values are not reloaded here. init() reads them during construction, so showing the same object
// again brings up whatever its widgets last held.
void vxPreferencesBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

// Fills the widgets from the settings, the mirror image of okClicked(); a preference added to one
// needs its line in the other.
void vxPreferencesBase::init()
{
    const vxSettings settings;
    versionCheckBox->setChecked(vxPrefKeys::checkVersion.value(settings));
    enginePacksCheckBox->setChecked(vxPrefKeys::checkEnginePacks.value(settings));
    emptyCacheCheckBox->setChecked(vxMainWindowKeys::emptyCache.value(settings));
    // The spin boxes clamp a stored value outside their range.
    enginesSpinBox->setValue(vxPrefKeys::threads.value(settings));
    // Runs allow less while the key is absent; the dialog offers its own default.
    killSpinBox->setValue(settings.contains(vxPrefKeys::killTrovik.path())
            ? vxPrefKeys::killTrovik.value(settings)
            : vxPrefKeys::killTrovikShown);
    retrySpinBox->setValue(vxPrefKeys::retry.value(settings));
    serverEdit->setText(vxPrefKeys::emailServer.value(settings));
    portEdit->setText(vxPrefKeys::emailPort.value(settings));
    authenticationGroupBox->setChecked(vxPrefKeys::emailAuthentication.value(settings));
    userNameEdit->setText(vxPrefKeys::emailUser.value(settings));
    // okClicked() protects whatever the field contains, so the stored form is turned back here
    // first. Putting the stored form into the field would protect it a second time on the next OK.
    passwordEdit->setText(vxPrefKeys::smtpPasswordFromStored(vxPrefKeys::emailPassword.value(settings)));
}

// Writes the values whether or not they were changed, so a default that init() merely displayed
// becomes a stored value on the first OK. This matters for the termination time: its key then
// exists, and init() reads it instead of offering the dialog's own default.
void vxPreferencesBase::okClicked()
{
    vxSettings settings;
    vxPrefKeys::checkVersion.setValue(settings, versionCheckBox->isChecked());
    vxPrefKeys::checkEnginePacks.setValue(settings, enginePacksCheckBox->isChecked());
    vxMainWindowKeys::emptyCache.setValue(settings, emptyCacheCheckBox->isChecked());
    vxPrefKeys::threads.setValue(settings, enginesSpinBox->value());
    vxPrefKeys::killTrovik.setValue(settings, killSpinBox->value());
    vxPrefKeys::retry.setValue(settings, retrySpinBox->value());
    vxPrefKeys::emailServer.setValue(settings, serverEdit->text());
    vxPrefKeys::emailPort.setValue(settings, portEdit->text());
    vxPrefKeys::emailAuthentication.setValue(settings, authenticationGroupBox->isChecked());
    vxPrefKeys::emailUser.setValue(settings, userNameEdit->text());
    const QString password = passwordEdit->text();
    // Three cases follow. A non-null result is stored. A null result with text in the field is a
    // failure and changes nothing. A null result with an empty field writes an empty string, so
    // clearing the field clears the stored password too.
    const QString stored = vxProtect::protect(password);
    // Without a key the password cannot be stored protected: the stored one
    // stays rather than the clear text going into the file.
    if (stored.isNull() && !password.isEmpty())
        qWarning("The SMTP password could not be protected; the stored one is kept.");
    else
        vxPrefKeys::emailPassword.setValue(settings, stored.isNull() ? QString() : stored);
    // sync() forces the write now, so that status() can tell whether it worked. A failure is only
    // logged, and the dialog still closes as accepted.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("The preferences could not be written to %s", qUtf8Printable(settings.fileName()));
    accept();
}

// Passes on the main window's result, where 0 means success. Without a main window the answer is
// 2, which packWarning() explains as a failed download rather than a failed write.
int vxPreferencesBase::downloadPack(const QString &pack)
{
    auto *window = qobject_cast<vxMainWindow *>(mainWidget());
    if (!window) {
        qWarning("No main window to download the engine pack '%s' with", qUtf8Printable(pack));
        return 2;
    }
    return window->downloadEnginePack(pack);
}

// Chooses between two texts: 1 means the pack could not be written, and any other value is
// explained as a blocked or missing connection, so call it only with a nonzero result. In the
// second text %3 comes before %2; the numbers, not the positions, decide which argument goes
// where. The site names and the folder are escaped because the text is markup.
void vxPreferencesBase::packWarning(const QString &packTitle, int result)
{
    const QString text = result == 1
        ? tr("<qt><nobr>Corvelle was unable to write out the latest '%1' engine pack file.</nobr><br><br>You "
             "will not be receiving any update until this problem is resolved. Uninstalling and reinstalling "
             "the application may fix this problem.</qt>")
              .arg(packTitle)
        : tr("<qt><nobr>Corvelle was unable to download the latest '%1' engine pack.</nobr><br><br>Either "
             "Corvelle is being BLOCKED, or you are not connected to the Internet. If a firewall or a proxy "
             "filters the outgoing connections of this computer, allow the programs 'corvelle' and 'trovik' "
             "in %3 to connect. Otherwise, be sure those two applications can communicate with %2 on port "
             "80.</qt>")
              .arg(packTitle, updateSites().toHtmlEscaped(), programFolder().toHtmlEscaped());
    vxMessageBox::warning(this, tr("Failed Updating Engine Pack"), text, tr("OK"));
}

// Downloads the packs one after the other, natural before news. A failure of the first ends the
// run, so at most one warning appears, and the success message means that both downloads
// succeeded.
void vxPreferencesBase::checkNowClicked()
{
    // The downloads wait in a local event loop: a second click must not start another.
    checkNowButton->setEnabled(false);
    // The guard enables the button again on each way out, including the early return after a
    // failed first pack. It uses this dialog, which therefore has to exist until the slot returns.
    const auto enable = qScopeGuard([this] { checkNowButton->setEnabled(true); });

    // Each download gets its own pair of set and restore, because Qt stacks override cursors and
    // the wait cursor must be off before a message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = downloadPack(QStringLiteral("natural"));
    QApplication::restoreOverrideCursor();
    if (result != 0) {
        QApplication::beep();
        packWarning(tr("Natural"), result);
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    result = downloadPack(QStringLiteral("news"));
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    if (result == 0) {
        vxMessageBox::information(
            this, tr("Update Now"), tr("Successfully downloaded the latest engine pack updates."), tr("OK"));
    } else {
        packWarning(tr("News"), result);
    }
}

// Maps a page index to its help topic. The Email page has index 2 and shares the default with an
// unexpected index such as -1, so a fourth page would open the Email topic until it gets a case of
// its own.
int vxPreferencesBase::helpContext(int page)
{
    switch (page) {
    case 0:
        return 2000;
    case 1:
        return 2010;
    default:
        return 2020;
    }
}

void vxPreferencesBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(helpContext(tabWidget->currentIndex()));
}

// Starts the cleaner at once, whatever the state of emptyCacheCheckBox. Being detached, it can
// keep running after the dialog or the program has closed. When no cleaner is found, the click
// does nothing.
void vxPreferencesBase::emptyNowClicked()
{
    // Not waited for, and a cleaner that cannot be started is not reported.
    const QString sweeper = findProgram(QStringLiteral("sweeper.exe"));
    if (!sweeper.isEmpty())
        QProcess::startDetached(sweeper, QStringList());
}

void vxPreferencesBase::languageChange()
{
    setWindowTitle(tr("Preferences"));
    versionCheckBox->setText(tr("&Check for a newer version of the software at startup."));
    enginePacksCheckBox->setText(tr("&Download and install the latest engine packs at startup."));
    checkNowButton->setText(tr("Update Now"));
    emptyCacheCheckBox->setText(tr("Empty the cache folder when the program exits."));
    emptyNowButton->setText(tr("Empty Now"));
    // Titles go by page position. setTabText() ignores an index without a page, so the pages must
    // have been added before this runs.
    tabWidget->setTabText(0, tr("General"));

    textLabel1->setText(
        tr("Query Engines can search multiple search engines at the same time. How many engines "
           "would you like Query Engines to run?"));
    textLabel3->setText(tr("&engines"));
    textLabel2->setText(
        tr("Query Engines will automatically terminate a search in progress if it is taking to "
           "long. How long would you like Query Engines to wait before terminating a search?"));
    textLabel4->setText(tr("&seconds"));
    textLabel2_3->setText(
        tr("Query Engines can automatically requery the search engines that failed during the "
           "current query. How many times would you like Query Engines to retry a failed "
           "query?"));
    textLabel4_3->setText(tr("&retry attempts"));
    tabWidget->setTabText(1, tr("Query Engines"));

    mailServerNote->setText(tr("<b>No outgoing mail server is set.</b> Enter the server (SMTP) your mail "
                               "goes through, then press OK to go on with sending it."));
    textLabel1_2->setText(tr("&Outgoing mail server (SMTP):"));
    textLabel2_2->setText(tr("Outgoing &server port (SMTP):"));
    // Only a starting value: during construction init() runs later and puts the configured port in
    // its place.
    portEdit->setText(tr("25"));
    authenticationGroupBox->setTitle(tr("My outgoing server (SMTP) requires authentication"));
    textLabel3_2->setText(tr("User &Name:"));
    textLabel4_2->setText(tr("&Password:"));
    tabWidget->setTabText(2, tr("Email"));

    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
