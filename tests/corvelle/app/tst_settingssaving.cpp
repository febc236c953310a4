// An interactive run whose settings lock cannot be taken, on real widgets
// (offscreen): one box says so when the start comes to it, however many
// settings are saved before and after, and the program goes on with what it
// changed while the settings file stays as it was.

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "cvdialogcloser.h"
#include "vxfolders.h"
#include "vxsettingkey.h"
#include "vxsettings.h"
#include "vxstartup.h"

class tst_SettingsSaving : public QObject
{
    Q_OBJECT

private slots:
    void oneBoxThenTheProgramGoesOn();

private:
    QTemporaryDir _config;
};

void tst_SettingsSaving::oneBoxThenTheProgramGoesOn()
{
    QVERIFY(_config.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _config.path());
    const QString ini = _config.filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
    const QByteArray stored = "[pref]\napp\\threads=7\n";
    QVERIFY(QDir().mkpath(ini + QStringLiteral(".lock")));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(stored), stored.size());
    }
    QWidget window;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.show();
    QStringList texts;
    cvDialogCloser closer([&texts](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            texts << box->text();
    });

    // As the program starts: its folders are known before any settings.
    const vxFolders appFolders;
    watchSettingsSaving();
    const vxSettingKey<int> threads { "/pref", "/app/threads/", 10 };
    QCOMPARE(threads.value(), 7);
    // The copy it goes on with is in its own folder of the cache.
    QVERIFY2(vxSettings::privateCopyFolder().startsWith(appFolders.cachePath() + QStringLiteral("corvelle-")),
        qPrintable(vxSettings::privateCopyFolder()));
    // Kept for the rest of the run only, which the caller learns.
    QVERIFY(!threads.setValue(1));
    // Found before the start is done: the start says it, ahead of its own
    // dialogs, and only once however often settings are saved.
    QTest::qWait(100);
    QVERIFY(closer.captions.isEmpty());
    sayIfSettingsAreNotSaved();
    QCOMPARE(closer.captions, QStringList { QStringLiteral("Settings Not Saved") });
    for (int n = 2; n <= 4; ++n) {
        QVERIFY(!threads.setValue(n));
        QTest::qWait(50);
    }
    sayIfSettingsAreNotSaved();
    QTest::qWait(200);
    QCOMPARE(closer.captions.size(), 1);
    QCOMPARE(texts.size(), 1);
    const QString why
        = QStringLiteral("The settings file %1 cannot be saved: its lock %1.lock could not be taken")
              .arg(ini);
    QVERIFY2(texts.first().contains(why), qPrintable(texts.first()));
    QCOMPARE(threads.value(), 4);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
}

QTEST_MAIN(tst_SettingsSaving)
#include "tst_settingssaving.moc"
