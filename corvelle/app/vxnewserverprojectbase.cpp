/*
 * Lets the user describe a server database and proves that the description works before it can be
 * accepted. The constructor builds the widgets, languageChange() fills in their texts, and init()
 * loads the drivers and looks for the database creator. After that two flags, _busy and
 * _connectionTested, carry the state: a slot sets them and then calls updateButtons(), which turns
 * them into enabled buttons and a wait cursor. An edit or a newly picked driver clears
 * _connectionTested, while a successful test or creation sets it, and that is what enables OK.
 */
#include "vxnewserverprojectbase.h"

#include <initializer_list>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxboundedfile.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmessagebox.h"
#include "vxprogram.h"
#include "vxproject.h"

namespace {

constexpr quint32 kHelpContext = 2550;
const QString kTestConnection = QStringLiteral("test");
const QString kODBC = QStringLiteral("QODBC3");
const QString kCreator = QStringLiteral("db_create");
const QString kCreatorMessage = QStringLiteral("db_create.txt");
// Only the first line is shown; a box holds no more than this of it.
constexpr qint64 kMessageLimit = 4096;
// The creator reads the password from here when its connection text has none,
// which keeps the password out of the process list.
const QString kCreatorPassword = QStringLiteral("DB_CREATE_PASSWORD");

// One "Key=value;" part; a value that could end the part early, or that
// starts like a quoted one, goes in double quotes with inner quotes doubled.
QString connectionPart(const char *key, const QString &value)
{
    QString text = value;
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))) {
        // Inner quotes are doubled before the outer ones go on; the other way round the outer pair
        // would be doubled as well. The value a;b"c becomes "a;b""c", while a plain value such as
        // db1 skips this block and stays unquoted.
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return QLatin1String(key) + QLatin1Char('=') + text + QLatin1Char(';');
}

QString cacheFilePath(const QString &fileName)
{
    return folders ? folders->cacheFilePath(fileName) : QString();
}

} // namespace

// Virtual calls made from here, languageChange() directly and updateButtons() through init(),
// reach this class's versions even when a derived class overrides them, because the derived part
// does not exist yet.
vxNewServerProjectBase::vxNewServerProjectBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxNewServerProjectBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);

    frame5 = new QFrame(this);
    frame5->setObjectName(QStringLiteral("frame5"));
    frame5->setFrameShape(QFrame::NoFrame);
    frame5->setAutoFillBackground(true);
    QPalette white = frame5->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    frame5->setPalette(white);

    textLabel1 = new QLabel(frame5);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    driverComboBox = new QComboBox(frame5);
    driverComboBox->setObjectName(QStringLiteral("driverComboBox"));
    driverComboBox->setEditable(false);
    driverComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    groupBox1 = new QGroupBox(frame5);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));

    auto label = [this](const char *objectName) {
        auto *l = new QLabel(groupBox1);
        l->setObjectName(QLatin1String(objectName));
        return l;
    };
    auto edit = [this](const char *objectName) {
        auto *e = new QLineEdit(groupBox1);
        e->setObjectName(QLatin1String(objectName));
        return e;
    };
    auto toolButton = [this](const char *objectName) {
        auto *b = new QToolButton(groupBox1);
        b->setObjectName(QLatin1String(objectName));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };

    textLabel2 = label("textLabel2");
    databaseNameEdit = edit("databaseNameEdit");
    createButton = toolButton("createButton");
    createButton->setEnabled(false);
    textLabel3 = label("textLabel3");
    userNameEdit = edit("userNameEdit");
    textLabel4 = label("textLabel4");
    passwordEdit = edit("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    hostNameLabel = label("hostNameLabel");
    hostNameEdit = edit("hostNameEdit");
    portLabel = label("portLabel");
    portEdit = edit("portEdit");
    portEdit->setMinimumWidth(120);
    testButton = toolButton("testButton");

    auto *grid = new QGridLayout(groupBox1);
    grid->addWidget(textLabel2, 0, 0);
    grid->addWidget(databaseNameEdit, 0, 1);
    grid->addWidget(createButton, 0, 2);
    grid->addWidget(textLabel3, 1, 0);
    grid->addWidget(userNameEdit, 1, 1, 1, 2);
    grid->addWidget(textLabel4, 2, 0);
    grid->addWidget(passwordEdit, 2, 1, 1, 2);
    grid->addWidget(hostNameLabel, 3, 0);
    grid->addWidget(hostNameEdit, 3, 1, 1, 2);
    grid->addWidget(portLabel, 4, 0);
    grid->addWidget(portEdit, 4, 1);
    grid->addWidget(testButton, 4, 2);
    grid->setColumnStretch(1, 1);

    auto *panel = new QGridLayout(frame5);
    panel->addWidget(textLabel1, 0, 0);
    panel->addWidget(driverComboBox, 0, 1);
    panel->addWidget(groupBox1, 1, 0, 1, 2);
    panel->setColumnStretch(1, 1);
    panel->setRowStretch(2, 1);

    line2 = new QFrame(this);
    line2->setObjectName(QStringLiteral("line2"));
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Plain);
    QPalette blue = line2->palette();
    blue.setColor(QPalette::WindowText, QColor(104, 147, 192));
    line2->setPalette(blue);

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter from OK. With OK as the only default, Enter does nothing while OK is
    // disabled.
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
    auto *buttonRow = new QWidget(this);
    buttonRow->setLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame5, 1);
    layout->addWidget(line2);
    layout->addWidget(buttonRow);

    // The texts have to be in place before the resize, since minimumSizeHint() is computed from
    // them.
    languageChange();
    resize(QSize(495, 304).expandedTo(minimumSizeHint()));

    connect(testButton, &QToolButton::clicked, this, &vxNewServerProjectBase::testConnectionClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // textChanged also fires for setText(), so values filled in by the caller count as untested
    // just as typed ones do.
    for (QLineEdit *field : { databaseNameEdit, userNameEdit, passwordEdit, hostNameEdit, portEdit })
        connect(field, &QLineEdit::textChanged, this, &vxNewServerProjectBase::dataChanged);
    // activated reports the user's choice even when the same entry is picked again, so that takes
    // OK back too.
    connect(driverComboBox, &QComboBox::activated, this, &vxNewServerProjectBase::driverChanged);
    connect(helpButton, &QPushButton::clicked, this, &vxNewServerProjectBase::helpClicked);
    connect(createButton, &QToolButton::clicked, this, &vxNewServerProjectBase::createDatabase);

    setTabOrder(driverComboBox, databaseNameEdit);
    setTabOrder(databaseNameEdit, userNameEdit);
    setTabOrder(userNameEdit, passwordEdit);
    setTabOrder(passwordEdit, hostNameEdit);
    setTabOrder(hostNameEdit, portEdit);
    setTabOrder(portEdit, helpButton);
    setTabOrder(helpButton, okButton);
    setTabOrder(okButton, cancelButton);

    textLabel1->setBuddy(driverComboBox);
    textLabel2->setBuddy(databaseNameEdit);
    textLabel3->setBuddy(userNameEdit);
    textLabel4->setBuddy(passwordEdit);
    hostNameLabel->setBuddy(hostNameEdit);
    portLabel->setBuddy(portEdit);

    init();
}

// An override cursor belongs to the application, not to the dialog, so one still set here would
// outlive it.
vxNewServerProjectBase::~vxNewServerProjectBase()
{
    setWaitCursor(false);
}

void vxNewServerProjectBase::init()
{
    // The combo box gets its entries in the order of _drivers, one for one. driverName() uses the
    // combo index to look up the id, so neither list may be sorted or filtered on its own.
    _drivers = vxProject::availableDrivers();
    for (const QString &driver : std::as_const(_drivers))
        driverComboBox->addItem(vxProject::driverLongName(driver));
    if (!_drivers.isEmpty())
        driverComboBox->setCurrentIndex(0);

    _creator = findProgram(kCreator);
    createButton->setEnabled(!_creator.isEmpty());

    _connectionTested = false;
    _busy = false;
    updateButtons();
}

// With no drivers the combo index is -1, and the range check returns a null string instead of
// reading outside the list.
QString vxNewServerProjectBase::driverName() const
{
    const int index = driverComboBox->currentIndex();
    return index >= 0 && index < _drivers.size() ? _drivers.at(index) : QString();
}

// Empty port and user fields are left out entirely, whereas Server and Driver are written even
// when empty. Host db1, port 3307, no user and driver QMYSQL3 give
// "Server=db1;Port=3307;Driver=QMYSQL3;".
QString vxNewServerProjectBase::creatorConnectionText() const
{
    QString text = connectionPart("Server", hostNameEdit->text());
    if (!portEdit->text().isEmpty())
        text += connectionPart("Port", portEdit->text());
    if (!userNameEdit->text().isEmpty())
        text += connectionPart("Username", userNameEdit->text());
    // Without it the creator could only guess the kind of server.
    text += connectionPart("Driver", driverName());
    return text;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The flag ensures
// this: two calls with true push one cursor, the first false afterwards pops it, and further ones
// do nothing. updateButtons() can thus be called at will without disturbing a cursor set
// elsewhere.
void vxNewServerProjectBase::setWaitCursor(bool on)
{
    if (on == _waitCursor)
        return;
    _waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Derives the whole button state from _busy, _connectionTested and _creator, so a caller sets the
// flags first and then calls this. Busy wins over the other two: even a tested connection leaves
// OK disabled while work is running.
void vxNewServerProjectBase::updateButtons()
{
    if (_busy) {
        setWaitCursor(true);
        for (QWidget *button :
            std::initializer_list<QWidget *> { helpButton, testButton, createButton, cancelButton, okButton })
            button->setEnabled(false);
    } else {
        setWaitCursor(false);
        helpButton->setEnabled(true);
        testButton->setEnabled(true);
        cancelButton->setEnabled(true);
        createButton->setEnabled(!_creator.isEmpty());
        okButton->setEnabled(_connectionTested);
    }
    // Show the change now: the work that follows blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void vxNewServerProjectBase::dataChanged()
{
    _connectionTested = false;
    updateButtons();
}

void vxNewServerProjectBase::driverChanged()
{
    // A null driver name, when nothing is selected, differs from QODBC3 too and so leaves the
    // server fields enabled.
    const bool serverFields = driverName() != kODBC;
    for (QWidget *widget :
        std::initializer_list<QWidget *> { hostNameLabel, hostNameEdit, portLabel, portEdit })
        widget->setEnabled(serverFields);
    _connectionTested = false;
    updateButtons();
}

void vxNewServerProjectBase::helpClicked()
{
    if (helpSystem)
        helpSystem->showContext(kHelpContext);
}

void vxNewServerProjectBase::testConnectionClicked()
{
    // Host and port go in even when their fields are disabled.
    vxProject project;
    project.setDriver(driverName());
    project.setDatabase(databaseNameEdit->text());
    project.setUser(userNameEdit->text());
    project.setPassword(passwordEdit->text());
    project.setHost(hostNameEdit->text());
    project.setPort(portEdit->text());

    bool opened = false;
    QString driverError;
    QString databaseError;
    {
        // db must be gone before removeDatabase() runs, because Qt warns about a connection that
        // is still in use. That is why it lives in this inner block and the error texts are copied
        // to variables outside it.
        QSqlDatabase db = vxDatabaseLock::addConnection(project, kTestConnection);
        _busy = true;
        updateButtons();
        QSqlError error;
        opened = vxDatabaseLock::openConnection(db, &error);
        if (opened) {
            db.close();
        } else {
            driverError = error.driverText();
            databaseError = error.databaseText();
        }
    }
    QSqlDatabase::removeDatabase(kTestConnection);

    _busy = false;
    _connectionTested = opened;
    updateButtons();
    if (opened) {
        vxMessageBox::information(
            this, tr("Test Connection"), tr("<nobr><b>Connection was successful!</b></nobr>"), tr("OK"));
    } else {
        // The server's texts are shown as text, never as markup.
        vxMessageBox::information(this, tr("Test Connection"),
            tr("<b>Connection Failed!</b><p><nobr><b>Driver Error:</b> %1</nobr><br><nobr><b>Database "
               "Error:</b> %2</nobr></p>")
                .arg(driverError.toHtmlEscaped(), databaseError.toHtmlEscaped()),
            tr("OK"));
    }
}

// Runs the creator to its end and judges it by its exit code; after a failure the message file in
// the cache folder supplies the reason. Its output streams are discarded.
void vxNewServerProjectBase::createDatabase()
{
    if (_creator.isEmpty())
        return;
    const QString messagePath = cacheFilePath(kCreatorMessage);
    // A message left behind by an earlier run must not be taken for this one's.
    if (!messagePath.isEmpty())
        QFile::remove(messagePath);

    QProcess process;
    // setProcessEnvironment() replaces the whole environment, so the password is added to a copy
    // of the current one and the creator keeps PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCreatorPassword, passwordEdit->text());
    process.setProcessEnvironment(environment);
    process.setProgram(_creator);
    process.setArguments({ databaseNameEdit->text(), creatorConnectionText() });
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    _busy = true;
    _connectionTested = false;
    updateButtons();

    // A process that cannot be started keeps the defaults of a normal exit with code 0, so the
    // success test further down has to look at error() as well.
    process.start();
    if (process.waitForStarted()) {
        // One second first, then every 250 ms; the window keeps painting.
        if (!process.waitForFinished(1000)) {
            // waitForFinished() also returns false for a process that has already ended, so the
            // loop asks for the state first. User input is held back while events are handled, so
            // the fields cannot be edited under the running creator.
            while (process.state() != QProcess::NotRunning && !process.waitForFinished(250))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    setWaitCursor(false);

    // Success only from a creator that ran to its end and said so; a crash or
    // a creator that never started is a failure too.
    const bool created = process.error() != QProcess::FailedToStart
        && process.exitStatus() == QProcess::NormalExit && process.state() == QProcess::NotRunning
        && process.exitCode() == 0;

    QString message;
    if (!created && !messagePath.isEmpty()) {
        QFile file(messagePath);
        // Its first line only, and never from something that would block the dialog.
        if (isRegularFile(messagePath) && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // Reads up to the line end or the limit, whichever comes first. trimmed() drops the
            // line end, and a line of blanks becomes empty and leads to the general failure text.
            message = QString::fromUtf8(file.readLine(kMessageLimit)).trimmed();
            file.close();
        }
        QFile::remove(messagePath);
    }

    // A database just created counts as tested, so OK becomes available without a separate Test
    // Connection.
    _connectionTested = created;
    _busy = false;
    updateButtons();

    if (created) {
        vxMessageBox::information(
            this, tr("Create Database"), tr("<nobr><b>Database created!</b></nobr>"), tr("OK"));
    } else if (!message.isEmpty()) {
        vxMessageBox::information(
            this, tr("Create Database"), tr("<nobr><b>%1</b></nobr>").arg(message.toHtmlEscaped()), tr("OK"));
    } else {
        vxMessageBox::information(
            this, tr("Create Database"), tr("<nobr><b>Failed to create database!</b></nobr>"), tr("OK"));
    }
}

void vxNewServerProjectBase::languageChange()
{
    setWindowTitle(tr("New Server-based Project"));
    textLabel1->setText(tr("&Database Driver:"));
    groupBox1->setTitle(tr("Connection Parameters"));
    textLabel2->setText(tr("Database &Name:"));
    createButton->setText(tr("C&reate Database"));
    // setText() replaces the shortcut with the one from the ampersand, so setShortcut() has to
    // come after it. The shortcut is translated on its own and must be changed together with the
    // marked letter.
    createButton->setShortcut(QKeySequence(tr("Alt+R")));
    createButton->setToolTip(tr("Creates the database if it doesn't already exist (.NET 2.0 required)"));
    textLabel3->setText(tr("&User Name:"));
    textLabel4->setText(tr("&Password:"));
    hostNameLabel->setText(tr("&Host/Server Name (or IP):"));
    portLabel->setText(tr("P&ort (if not 3306):"));
    testButton->setText(tr("Test &Connection"));
    testButton->setShortcut(QKeySequence(tr("Alt+C")));
    testButton->setToolTip(tr("Tests the connection parameters"));
    helpButton->setText(tr("&Help"));
    helpButton->setShortcut(QKeySequence(tr("Alt+H")));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

// The caption is tested here because languageChange() sets the form's own one during construction,
// and the caller's can only arrive later. Nothing here shows the button again once it has been
// hidden, even if the caption changes.
void vxNewServerProjectBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (windowTitle().startsWith(QLatin1String("Open"), Qt::CaseInsensitive))
        createButton->hide();
}
