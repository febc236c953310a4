/*
 * Drives the real preferences dialog through its public widgets and checks both directions of its
 * link to the settings: what stored values make it show, and what its buttons write back. Most
 * checks read the settings file itself with a plain QSettings or as raw bytes, so they test what
 * reached the disk. Settings, recorded message boxes and the box responder are reset around every
 * test and data row, while the test server and the data folder are shared by the whole run. Tests
 * that open the dialog through its callers queue a timer first, because those calls block until
 * the dialog closes.
 */
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "cvtesthttpserver.h"
#include "cvwelcomecloser.h"
#include "vxbase64.h"
#include "vxemailsetup.h"
#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxpreferencesdialog.h"
#include "vxpreferenceskeys.h"
#include "vxprotect.h"
#include "vxsettings.h"

namespace {

// Takes the place of the global help system during help() and keeps the context numbers asked for,
// in order. Every display call reports success, so the dialog sees a help system that works.
class RecordingHelp : public vxHelp
{
public:
    QList<quint32> contexts;
    void setHelpFile(const QString &) override { }
    QString helpFile() const override { return QStringLiteral("qd.chm"); }
    bool displayContext(quint32 context) override
    {
        contexts << context;
        return true;
    }
    bool displayContents() override { return true; }
    bool displaySearch() override { return true; }
    bool displayIndex(const QString &) override { return true; }
};

// The settings file as another program would read it.
QVariant stored(const QString &key)
{
    // Keys are given here without outer slashes, as in "pref/app/threads". An absent key gives an
    // invalid QVariant whose toString() is also empty, so a test that must tell "absent" from
    // "stored empty" has to ask isValid() as well.
    QSettings file(vxSettings().fileName(), QSettings::IniFormat);
    return file.value(key);
}

// Raw content of the settings file, for checks that must catch any change or any leaked text. A
// file that cannot be opened gives an empty array, which is why a before-and-after comparison
// should first make sure the snapshot is not empty.
QByteArray settingsBytes()
{
    QFile file(vxSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes through the application's own settings class, with paths in the form
// "/pref//app/threads/"; stored() reads the same entry as "pref/app/threads". The sync puts the
// value on disk before the dialog under test is built.
void store(const QString &path, const QVariant &value)
{
    vxSettings settings;
    settings.setValue(path, value);
    settings.sync();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// CustomizeWindowHint turns off the default window decorations, so just the title bar asked for
// here remains and there is no system menu. mainWindowCommand() checks that same absence on the
// dialog the main window opens.
Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

} // namespace

class tst_PreferencesDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, but init() and cleanup() around every test function and
    // again around every data row.
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void storedValuesShown();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row.
    void clamped_data();
    void clamped();
    void cancelWritesNothing();
    void okWritesControls();
    void legacyPassword();
    void form();
    void help();
    void emptyNow_data();
    void emptyNow();
    void updateNow_data();
    void updateNow();
    void mainWindowCommand();
    void askedForMailServer();

private:
    // Lives as long as the test object; its dataFilePath() tells where the engine packs are that
    // updateNow() overwrites and compares.
    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _temp;
    // Started once and shared by the rows of updateNow(), so its request log carries over unless a
    // test clears it.
    cvTestHttpServer _server;
    // Message boxes raised since the last clear, oldest first, filled by the responder that init()
    // installs.
    QList<vxMessageRequest> _boxes;
};

void tst_PreferencesDialog::initTestCase()
{
    QVERIFY(_temp.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    // The main window's start needs an engine catalogue.
    const QString pack = _folders->dataFilePath(QStringLiteral("natural.epk"));
    // QFile::copy() refuses to overwrite and returns false when the target exists, so the
    // existence test comes first; without it a second run in the same data folder would fail here.
    QVERIFY(QFile::exists(pack) || QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), pack));
    QVERIFY(_server.start());
}

void tst_PreferencesDialog::init()
{
    // Each test starts from absent keys, so whatever it does not store itself shows the default.
    // The sync matters because stored() and settingsBytes() look at the file.
    vxSettings settings;
    settings.clear();
    settings.sync();
    _boxes.clear();
    // Answers each message box at once instead of letting a modal box block the run, and keeps the
    // request for later checks. The lambda holds this object's pointer, so cleanup() takes it out
    // again.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return 0;
    });
}

void tst_PreferencesDialog::cleanup()
{
    vxMessageBox::setResponder(nullptr);
}

// With all keys absent, the dialog must show its defaults, and OK must write each of them out
// explicitly, even though nothing was edited.
void tst_PreferencesDialog::defaults()
{
    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    QVERIFY(dialog.versionCheckBox->isChecked());
    QVERIFY(dialog.enginePacksCheckBox->isChecked());
    QVERIFY(dialog.emptyCacheCheckBox->isChecked());
    QCOMPARE(dialog.enginesSpinBox->value(), 10);
    QCOMPARE(dialog.killSpinBox->value(), 60);
    QCOMPARE(dialog.retrySpinBox->value(), 3);
    QCOMPARE(dialog.serverEdit->text(), QString());
    QCOMPARE(dialog.portEdit->text(), QStringLiteral("25"));
    QVERIFY(!dialog.authenticationGroupBox->isChecked());
    QCOMPARE(dialog.userNameEdit->text(), QString());
    QCOMPARE(dialog.passwordEdit->text(), QString());

    // Runs allow 30 seconds while the key is absent; OK stores the 60 shown.
    QCOMPARE(vxPrefKeys::killTrovik.value(), 30);
    dialog.okButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored("pref/app/checkVersion").toString(), QStringLiteral("true"));
    QCOMPARE(stored("pref/app/checkEnginePacks").toString(), QStringLiteral("true"));
    QCOMPARE(stored("pref/app/emptyCache").toString(), QStringLiteral("true"));
    QCOMPARE(stored("pref/app/threads").toString(), QStringLiteral("10"));
    QCOMPARE(stored("pref/app/killTrovik").toString(), QStringLiteral("60"));
    QCOMPARE(stored("pref/app/retry").toString(), QStringLiteral("3"));
    QCOMPARE(stored("pref/email/server").toString(), QString());
    QCOMPARE(stored("pref/email/port").toString(), QStringLiteral("25"));
    QCOMPARE(stored("pref/email/authentication").toString(), QStringLiteral("false"));
    QCOMPARE(stored("pref/email/user").toString(), QString());
    // An absent key would pass the empty-text comparison too; this line proves the password entry
    // was really written, with empty text.
    QVERIFY(stored("pref/email/password").isValid());
    QCOMPARE(stored("pref/email/password").toString(), QString());
    // Once the key exists its stored value wins, so the limit goes from the 30 used for an absent
    // key to 60 merely because OK was clicked.
    QCOMPARE(vxPrefKeys::killTrovik.value(), 60);
}

void tst_PreferencesDialog::storedValuesShown()
{
    // Every key as the settings file holds it, none at its default.
    const QString password = QStringLiteral("s\u00e9cret");
    // The values double as the expected result after OK. The port is text, not a number, and the
    // password is in its protected form because that is how the file holds it.
    const QList<QPair<QString, QVariant>> file {
        { "pref/app/checkVersion", false },
        { "pref/app/checkEnginePacks", false },
        { "pref/app/emptyCache", false },
        { "pref/app/threads", 17 },
        { "pref/app/killTrovik", 240 },
        { "pref/app/retry", 1 },
        { "pref/email/server", "mail.example.net" },
        { "pref/email/port", "2525" },
        { "pref/email/authentication", true },
        { "pref/email/user", "ranker" },
        { "pref/email/password", vxProtect::protect(password) },
    };
    {
        // Plain QSettings is used here rather than store(), so the test also shows that the dialog
        // understands entries not written by vxSettings. The status is checked after the sync,
        // since that is when a failed write shows.
        QSettings settings(vxSettings().fileName(), QSettings::IniFormat);
        for (const auto &[key, value] : file)
            settings.setValue(key, value);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    QVERIFY(!dialog.versionCheckBox->isChecked());
    QVERIFY(!dialog.enginePacksCheckBox->isChecked());
    QVERIFY(!dialog.emptyCacheCheckBox->isChecked());
    QCOMPARE(dialog.enginesSpinBox->value(), 17);
    QCOMPARE(dialog.killSpinBox->value(), 240);
    QCOMPARE(dialog.retrySpinBox->value(), 1);
    QCOMPARE(dialog.serverEdit->text(), QStringLiteral("mail.example.net"));
    QCOMPARE(dialog.portEdit->text(), QStringLiteral("2525"));
    QVERIFY(dialog.authenticationGroupBox->isChecked());
    // A checkable group box disables its children while unchecked, so an enabled user name field
    // confirms that the stored "true" took effect.
    QVERIFY(dialog.userNameEdit->isEnabled());
    QCOMPARE(dialog.userNameEdit->text(), QStringLiteral("ranker"));
    QCOMPARE(dialog.passwordEdit->text(), password);

    // OK without a change writes back what was read.
    dialog.okButton->click();
    for (const auto &[key, value] : file) {
        // The password is compared in clear text, so the test does not rely on protect() giving
        // the same output twice for one input.
        if (key.endsWith(QLatin1String("password")))
            QCOMPARE(vxProtect::unprotect(stored(key).toString()), password);
        else
            QCOMPARE(stored(key).toString(), value.toString());
    }
}

void tst_PreferencesDialog::clamped_data()
{
    // The rows cover both ends of each range: threads 1 to 25, retry 0 to 3, kill 15 to 480.
    // Values are text, as a hand-edited settings file would hold them, and the keys keep a slash
    // at both ends because clamped() builds two path forms from them.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("shown");

    QTest::newRow("threads above") << "/app/threads/"
                                   << "40" << 25;
    QTest::newRow("threads below") << "/app/threads/"
                                   << "0" << 1;
    QTest::newRow("threads inside") << "/app/threads/"
                                    << "7" << 7;
    QTest::newRow("retry above") << "/app/retry/"
                                 << "5" << 3;
    QTest::newRow("retry below") << "/app/retry/"
                                 << "-2" << 0;
    QTest::newRow("kill below") << "/app/killTrovik/"
                                << "5" << 15;
    QTest::newRow("kill above") << "/app/killTrovik/"
                                << "1000" << 480;
    QTest::newRow("kill inside") << "/app/killTrovik/"
                                 << "90" << 90;
}

void tst_PreferencesDialog::clamped()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, shown);

    // For the key "/app/threads/" this gives "/pref//app/threads/", the form that vxSettings is
    // given throughout this test.
    store(QStringLiteral("/pref/") + key, value);
    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    // Picks the spin box that belongs to the key; whatever is neither threads nor retry is the
    // kill limit.
    QSpinBox *spin = key.contains(QLatin1String("threads")) ? dialog.enginesSpinBox
        : key.contains(QLatin1String("retry"))              ? dialog.retrySpinBox
                                                            : dialog.killSpinBox;
    QCOMPARE(spin->value(), shown);
    dialog.okButton->click();
    // Dropping the last slash turns "/app/threads/" into "pref/app/threads" for stored(). OK also
    // repairs the file: a stored 40 is shown as 25, and 25 is what is found here afterwards.
    QCOMPARE(stored(QStringLiteral("pref") + key.chopped(1)).toInt(), shown);
}

void tst_PreferencesDialog::cancelWritesNothing()
{
    // Two entries are stored first so that the file exists with content; comparing two empty reads
    // would prove nothing.
    store(QStringLiteral("/pref//email/server/"), QStringLiteral("smtp.old.example"));
    store(QStringLiteral("/pref//app/threads/"), 12);
    const QByteArray before = settingsBytes();
    QVERIFY(!before.isEmpty());

    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every control gets a value that differs from the stored or default one, for example 20
    // threads against 12, so writing any single one of them would change the bytes compared below.
    dialog.versionCheckBox->setChecked(false);
    dialog.enginePacksCheckBox->setChecked(false);
    dialog.emptyCacheCheckBox->setChecked(false);
    dialog.enginesSpinBox->setValue(20);
    dialog.killSpinBox->setValue(100);
    dialog.retrySpinBox->setValue(1);
    dialog.serverEdit->setText(QStringLiteral("smtp.new.example"));
    dialog.portEdit->setText(QStringLiteral("587"));
    dialog.authenticationGroupBox->setChecked(true);
    dialog.userNameEdit->setText(QStringLiteral("someone"));
    dialog.passwordEdit->setText(QStringLiteral("secret"));
    // Escape is one way to reject the dialog; the second dialog below covers the Cancel button,
    // the other way.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settingsBytes(), before);

    vxPreferencesDialog again(nullptr, QString(), true, dialogFlags());
    again.serverEdit->setText(QStringLiteral("x"));
    again.cancelButton->click();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(settingsBytes(), before);
}

void tst_PreferencesDialog::okWritesControls()
{
    // Holds a non-ASCII letter, a space, a semicolon and an equals sign, all of which an INI file
    // has to quote or escape, so a round trip through the file is a real test.
    const QString password = QStringLiteral("p\u00e4ss w;rd=1");
    {
        vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
        dialog.versionCheckBox->setChecked(false);
        dialog.enginePacksCheckBox->setChecked(false);
        dialog.emptyCacheCheckBox->setChecked(false);
        dialog.enginesSpinBox->setValue(4);
        dialog.killSpinBox->setValue(120);
        dialog.retrySpinBox->setValue(0);
        // The outer spaces are deliberate: the text must reach the settings untrimmed, just as the
        // port below is stored without being checked for digits.
        dialog.serverEdit->setText(QStringLiteral(" smtp.example.org "));
        dialog.portEdit->setText(QStringLiteral("not a port"));
        // Unchecked authentication still stores what was typed.
        dialog.authenticationGroupBox->setChecked(true);
        // The fields are filled while the group is checked and it is unchecked afterwards, which
        // disables them but must not empty them.
        dialog.userNameEdit->setText(QStringLiteral("mailer"));
        dialog.passwordEdit->setText(password);
        dialog.authenticationGroupBox->setChecked(false);
        QVERIFY(!dialog.userNameEdit->isEnabled());
        QCOMPARE(dialog.userNameEdit->text(), QStringLiteral("mailer"));
        dialog.okButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The e-mail callers read the server after the dialog closed.
        QCOMPARE(dialog.serverEdit->text(), QStringLiteral(" smtp.example.org "));
    }

    QCOMPARE(stored("pref/app/checkVersion").toString(), QStringLiteral("false"));
    QCOMPARE(stored("pref/app/checkEnginePacks").toString(), QStringLiteral("false"));
    QCOMPARE(stored("pref/app/emptyCache").toString(), QStringLiteral("false"));
    QCOMPARE(stored("pref/app/threads").toInt(), 4);
    QCOMPARE(stored("pref/app/killTrovik").toInt(), 120);
    QCOMPARE(stored("pref/app/retry").toInt(), 0);
    QCOMPARE(stored("pref/email/server").toString(), QStringLiteral(" smtp.example.org "));
    QCOMPARE(stored("pref/email/port").toString(), QStringLiteral("not a port"));
    QCOMPARE(stored("pref/email/authentication").toString(), QStringLiteral("false"));
    QCOMPARE(stored("pref/email/user").toString(), QStringLiteral("mailer"));

    // The password is stored protected, never in clear text nor as plain Base64.
    const QString protectedText = stored("pref/email/password").toString();
    QVERIFY(!protectedText.isEmpty());
    QVERIFY(!protectedText.contains(password));
    QVERIFY(protectedText != base64Encode(password.toUtf8(), false));
    // This form of unprotect() reports success separately from the text, so a failed decoding
    // cannot be mistaken for an empty password.
    QString clear;
    QVERIFY(vxProtect::unprotect(protectedText, &clear));
    QCOMPARE(clear, password);
    // Searches the whole file, not just the password entry, for the UTF-8 text, its Base64 and its
    // percent encoding. The plain fragment "w;rd" is included because it would still be found if
    // just the non-ASCII letter had been escaped.
    const QByteArray file = settingsBytes();
    for (const QByteArray &form : { password.toUtf8(), QByteArray("w;rd"), password.toUtf8().toBase64(),
             password.toUtf8().toPercentEncoding() })
        QVERIFY2(!file.contains(form), form.constData());
    QCOMPARE(vxPrefKeys::smtpPassword(), password);

    // Shown again as typed.
    vxPreferencesDialog again(nullptr, QString(), true, dialogFlags());
    QCOMPARE(again.passwordEdit->text(), password);
    QVERIFY(!again.authenticationGroupBox->isChecked());
    QCOMPARE(again.passwordEdit->echoMode(), QLineEdit::Password);
}

void tst_PreferencesDialog::legacyPassword()
{
    // Earlier releases stored the Base64 of the UTF-8 text.
    const QString password = QStringLiteral("old \u00e9 secret");
    // Puts the old form straight into the settings. The reader must accept both forms, and no
    // conversion happens until the dialog is accepted.
    store(QStringLiteral("/pref//email/password/"), base64Encode(password.toUtf8(), false));
    QCOMPARE(vxPrefKeys::smtpPassword(), password);

    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    QCOMPARE(dialog.passwordEdit->text(), password);
    // OK without touching the field is enough to replace the old form with the protected one,
    // while the password itself stays the same.
    dialog.okButton->click();
    const QString now = stored("pref/email/password").toString();
    QVERIFY(now != base64Encode(password.toUtf8(), false));
    QCOMPARE(vxProtect::unprotect(now), password);

    // An emptied field stores an empty text.
    vxPreferencesDialog cleared(nullptr, QString(), true, dialogFlags());
    // Emptying the field must overwrite the stored password, not leave the former one in place;
    // isValid() then shows that the key remains with empty text.
    cleared.passwordEdit->clear();
    cleared.okButton->click();
    QVERIFY(stored("pref/email/password").isValid());
    QCOMPARE(stored("pref/email/password").toString(), QString());
}

void tst_PreferencesDialog::form()
{
    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    QCOMPARE(dialog.objectName(), QStringLiteral("vxPreferencesBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    // Lower bounds rather than exact sizes, so a layout that needs more room still passes.
    QVERIFY(dialog.width() >= 602 && dialog.height() >= 368);
    QCOMPARE(dialog.tabWidget->count(), 3);
    QCOMPARE(dialog.tabWidget->widget(0), dialog.tab);
    QCOMPARE(dialog.tabWidget->widget(1), dialog.tab_2);
    QCOMPARE(dialog.tabWidget->widget(2), dialog.TabPage);
    QCOMPARE(dialog.tabWidget->tabText(0), QStringLiteral("General"));
    QCOMPARE(dialog.tabWidget->tabText(1), QStringLiteral("Query Engines"));
    QCOMPARE(dialog.tabWidget->tabText(2), QStringLiteral("Email"));
    QCOMPARE(dialog.checkNowButton->text(), QStringLiteral("Update Now"));
    QCOMPARE(dialog.emptyNowButton->text(), QStringLiteral("Empty Now"));
    // A check box takes its shortcut from the ampersand in its text, so these two lines fix which
    // letter is marked in each caption.
    QCOMPARE(dialog.versionCheckBox->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    QCOMPARE(dialog.enginePacksCheckBox->shortcut(), QKeySequence(QStringLiteral("Alt+D")));
    QVERIFY(dialog.okButton->isDefault());
    QVERIFY(dialog.portEdit->maximumWidth() <= 50);
    QVERIFY(dialog.authenticationGroupBox->isCheckable());
    // The clamping expected in clamped_data() rests on these limits; a changed range has to be
    // changed in both places.
    QCOMPARE(dialog.enginesSpinBox->minimum(), 1);
    QCOMPARE(dialog.enginesSpinBox->maximum(), 25);
    QCOMPARE(dialog.killSpinBox->minimum(), 15);
    QCOMPARE(dialog.killSpinBox->maximum(), 480);
    QCOMPARE(dialog.retrySpinBox->minimum(), 0);
    QCOMPARE(dialog.retrySpinBox->maximum(), 3);

    // Every label's accelerator moves the focus to the control beside it.
    dialog.show();
    // Shortcuts and QApplication::focusWidget() depend on an active window, so the test waits for
    // activation before sending keys.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The page must be the current one, because the accelerators of labels on a hidden page do not
    // fire.
    dialog.tabWidget->setCurrentIndex(2);
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.serverEdit);
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.portEdit);
}

void tst_PreferencesDialog::help()
{
    RecordingHelp recorder;
    // The help system is a global pointer, so the old one is put back by a scope guard, which also
    // runs when a failing check returns early. The guard is declared after the recorder and so
    // runs before the recorder is destroyed.
    vxHelp *saved = helpSystem;
    helpSystem = &recorder;
    const auto restore = qScopeGuard([saved] { helpSystem = saved; });

    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    // Each page has its own help context, 2000 plus ten times the page index: page 1 asks for
    // 2010.
    for (int page : { 0, 1, 2 }) {
        dialog.tabWidget->setCurrentIndex(page);
        dialog.helpButton->click();
    }
    QCOMPARE(recorder.contexts, (QList<quint32> { 2000, 2010, 2020 }));
    // Still the initial result, so clicking Help did not accept the dialog.
    QCOMPARE(dialog.result(), 0);
}

void tst_PreferencesDialog::emptyNow_data()
{
    QTest::addColumn<bool>("cleanerPresent");
    QTest::newRow("cleaner found") << true;
    QTest::newRow("no cleaner") << false;
}

void tst_PreferencesDialog::emptyNow()
{
    QFETCH(bool, cleanerPresent);

    QTemporaryDir bin;
    // The fake cleaner creates this file, which makes its run visible to the test.
    const QString marker = bin.filePath(QStringLiteral("ran"));
    if (cleanerPresent) {
        // The dialog finds the cleaner by the name "sweeper" on the search path, so a shell script
        // of that name can stand in for it.
        QFile script(bin.filePath(QStringLiteral("sweeper")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes the number of arguments it was given; "args:0" below therefore shows that the
        // cleaner is started without any.
        script.write(QStringLiteral("#!/bin/sh\necho \"args:$#\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The temporary directory comes first so the script is the one found, and the system
    // directories stay so that the shell can run. The variable belongs to the whole process, hence
    // the guard that restores it.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

    vxPreferencesDialog dialog(nullptr, QString(), true, dialogFlags());
    dialog.emptyNowButton->click();
    if (cleanerPresent) {
        // The cleaner runs as a separate process, so the test polls. It waits for content rather
        // than existence, because the shell creates the file by redirection before echo has
        // written to it.
        QTRY_VERIFY(QFileInfo(marker).size() > 0);
        QCOMPARE(readFile(marker).trimmed(), QByteArray("args:0"));
    } else {
        // Nothing is expected to happen, so there is no event to wait for; the pause gives a late
        // message box time to show up.
        QTest::qWait(200);
    }
    // No message either way, and the dialog stays open.
    QVERIFY(_boxes.isEmpty());
    QCOMPARE(dialog.result(), 0);
}

void tst_PreferencesDialog::updateNow_data()
{
    QTest::addColumn<bool>("naturalOk");
    QTest::addColumn<bool>("newsOk");
    QTest::addColumn<QStringList>("packages"); // requested, in order
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textPart");

    QTest::newRow("both written") << true << true << QStringList { "natural", "news" } << "Update Now"
                                  << "Successfully downloaded the latest engine pack updates.";
    // The packs are fetched in the order natural, news, and the first failure ends the run: here
    // news is not requested at all, while in the row below both are.
    QTest::newRow("natural fails") << false << true << QStringList { "natural" }
                                   << "Failed Updating Engine Pack"
                                   << "unable to download the latest 'Natural' engine pack.";
    QTest::newRow("news fails") << true << false << QStringList { "natural", "news" }
                                << "Failed Updating Engine Pack"
                                << "unable to download the latest 'News' engine pack.";
}

void tst_PreferencesDialog::updateNow()
{
    QFETCH(bool, naturalOk);
    QFETCH(bool, newsOk);
    QFETCH(QStringList, packages);
    QFETCH(QString, caption);
    QFETCH(QString, textPart);

    const QByteArray pack = readFile(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"));
    QVERIFY(!pack.isEmpty());
    // The files start out as a different pack, so that replaced and untouched can be told apart by
    // content afterwards.
    const QByteArray oldPack = readFile(QStringLiteral(CORVELLE_BIN_DIR "/demo.epk"));
    QVERIFY(!oldPack.isEmpty() && oldPack != pack);
    const QString naturalFile = _folders->dataFilePath(QStringLiteral("natural.epk"));
    const QString newsFile = _folders->dataFilePath(QStringLiteral("news.epk"));
    for (const QString &file : { naturalFile, newsFile }) {
        QFile::remove(file);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(oldPack);
    }

    // With both automatic checks off, starting the main window sends no update requests of its
    // own, and the log holds just what the button caused.
    store(QStringLiteral("/pref//app/checkVersion/"), false);
    store(QStringLiteral("/pref//app/checkEnginePacks/"), false);
    // Points the update service at the local test server; the host and port given here also turn
    // up in the warning text checked below.
    store(QStringLiteral("/pref//app/updateHost/"), _server.url(QString()));
    _server.clearRequests();
    // Captures by value because the server keeps this handler after the function has returned;
    // references to the row's flags or the pack would dangle.
    _server.route("/wq/engine_pack_update.php", [=](const cvTestHttpServer::Request &request) {
        // The form body names the wanted pack first; anything other than natural is treated as the
        // news request.
        const bool natural = request.body.startsWith("package=natural&");
        if (natural ? naturalOk : newsOk) {
            cvTestHttpServer::Reply reply;
            reply.body = pack;
            reply.header("Content-Type", "bexmoor/binary");
            return reply;
        }
        return cvTestHttpServer::Reply::html("<html>Internal Server Error</html>", 500);
    });

    // Must exist before the window, since the welcome dialog appears during start-up. Waiting for
    // its count to reach 1 ensures that dialog is gone before the test goes on.
    cvWelcomeCloser closer;
    vxMainWindow window;
    QTRY_COMPARE(closer.closed, 1);
    // Drops whatever start-up may have reported, so the single box counted below comes from the
    // update.
    _boxes.clear();

    vxPreferencesDialog dialog(&window, QString(), true, dialogFlags());
    // The checks that follow do not wait, so the click has to return only when the downloads and
    // the message are finished.
    dialog.checkNowButton->click();

    // Pulls the pack name out of each body: "package=natural&..." is cut at the first ampersand to
    // "package=natural", then at the equals sign to "natural".
    QStringList requested;
    for (const cvTestHttpServer::Request &request : _server.requests())
        requested
            << QString::fromUtf8(request.body).section(QLatin1Char('&'), 0, 0).section(QLatin1Char('='), 1);
    QCOMPARE(requested, packages);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().caption, caption);
    QVERIFY2(_boxes.first().text.contains(textPart), qPrintable(_boxes.first().text));
    if (!(naturalOk && newsOk)) {
        // The warning names both sites of the update service.
        QVERIFY2(
            _boxes.first().text.contains(
                QStringLiteral("'www.corvelle.com' and '127.0.0.1:%1' on port 80.</qt>").arg(_server.port())),
            qPrintable(_boxes.first().text));
        // This system's programs, not Windows file names.
        QVERIFY2(_boxes.first().text.contains(QLatin1String("allow the programs 'corvelle' and 'trovik' in /")),
            qPrintable(_boxes.first().text));
        QVERIFY(!_boxes.first().text.contains(QLatin1String(".exe")));
    }
    QCOMPARE(_boxes.first().buttons, QStringList { "OK" });
    // A pack is replaced only by a good download; the dialog stays open and usable.
    QCOMPARE(readFile(naturalFile), naturalOk ? pack : oldPack);
    // News changes only if both downloads succeed, because a failed natural download ends the run
    // before news is asked for.
    QCOMPARE(readFile(newsFile), naturalOk && newsOk ? pack : oldPack);
    // The button and the wait cursor must be back to normal after a failure as well as after a
    // success.
    QVERIFY(dialog.checkNowButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(dialog.result(), 0);
}

void tst_PreferencesDialog::mainWindowCommand()
{
    store(QStringLiteral("/pref//app/checkVersion/"), false);
    store(QStringLiteral("/pref//app/checkEnginePacks/"), false);
    cvWelcomeCloser closer;
    vxMainWindow window;
    QTRY_COMPARE(closer.closed, 1);

    bool seen = false;
    // Queued before editPreferences(), which blocks in the dialog's own event loop; the timer
    // fires inside that loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<vxPreferencesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = dialog->parentWidget() == &window && dialog->isModal()
            && !(dialog->windowFlags() & Qt::WindowSystemMenuHint);
        dialog->enginesSpinBox->setValue(21);
        dialog->okButton->click();
    });
    window.editPreferences();
    // Stays false if the timer found no dialog, since a failed check inside the lambda leaves just
    // the lambda, not the test.
    QVERIFY(seen);
    // The window must not keep closed dialogs as children, or each use of the command would add
    // one.
    QVERIFY(!window.findChild<vxPreferencesDialog *>());
    QCOMPARE(vxPrefKeys::threads.value(), 21);
}

// A mail without a server opens the e-mail page saying so, the server field
// ready; accepted with a server, the mail goes on. From the Edit menu the
// dialog has no such note.
void tst_PreferencesDialog::askedForMailServer()
{
    store(QStringLiteral("/pref//app/checkVersion/"), false);
    store(QStringLiteral("/pref//app/checkEnginePacks/"), false);
    cvWelcomeCloser closer;
    vxMainWindow window;
    QTRY_COMPARE(closer.closed, 1);

    // These start at values that cannot pass, so the checks fail if the lambda never reaches the
    // dialog.
    int page = -1;
    QString note;
    bool serverFocused = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<vxPreferencesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        page = dialog->tabWidget->currentIndex();
        // The text is taken only from a visible note, so a label that has its text but is hidden
        // leaves the string empty and fails the check.
        if (dialog->mailServerNote->isVisible())
            note = dialog->mailServerNote->text();
        // Asks the dialog for its own focus widget, which works even when the window is not the
        // active one.
        serverFocused = dialog->focusWidget() == dialog->serverEdit;
        dialog->serverEdit->setText(QStringLiteral("smtp.example.org"));
        dialog->okButton->click();
    });
    // The quick reports' and the reports' mail ask through the same opener.
    QVERIFY(runEmailSetup(&window));
    QCOMPARE(page, 2);
    QVERIFY(serverFocused);
    QVERIFY2(note.contains(QLatin1String("No outgoing mail server is set.")), qPrintable(note));
    QCOMPARE(vxPrefKeys::emailServer.value(), QStringLiteral("smtp.example.org"));

    // Starts as true for the same reason: only a dialog that was really looked at can turn it
    // false.
    bool noteShown = true;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<vxPreferencesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // A widget on a hidden page is never visible, so the e-mail page is brought up first;
        // otherwise the check would pass even with the note switched on.
        dialog->tabWidget->setCurrentIndex(2);
        noteShown = dialog->mailServerNote->isVisible();
        dialog->cancelButton->click();
    });
    window.editPreferences();
    QVERIFY(!noteShown);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_PreferencesDialog)
#include "tst_preferencesdialog.moc"
