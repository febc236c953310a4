// An interactive run whose settings file cannot be written whole (a file
// size limit it would pass, as on a full disk), on real widgets (offscreen):
// the save that fails leaves the old file byte for byte, one box says why,
// and the program goes on with what it holds, the change that could not be
// saved included. (Where a private copy can be written, tst_vxsettings.)

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "cvdialogcloser.h"
#include "cvfilesizelimit.h"
#include "vxfolders.h"
#include "vxsettingkey.h"
#include "vxsettings.h"
#include "vxstartup.h"

class tst_SettingsNotWritten : public QObject
{
    Q_OBJECT

private slots:
    void saveThatFailsLeavesTheFile();

private:
    QTemporaryDir _config;
};

void tst_SettingsNotWritten::saveThatFailsLeavesTheFile()
{
    QVERIFY(_config.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _config.path());
    const QString ini = _config.filePath(QStringLiteral("Bexmoor/Corvelle/6.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    {
        // As a user's settings after a few years: 250 keys, written by Qt.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("pref/app/threads"), 7);
        for (int i = 1; i < 250; ++i)
            settings.setValue(QStringLiteral("colors/saved/entry%1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("%1,%2,%3 a colour kept").arg(QString::number(i), QString::number(i * 7 % 256), QString::number(i * 13 % 256)));
    }
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    QVERIFY(stored.size() > 10000);

    QWidget window;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.show();
    QStringList texts;
    cvDialogCloser closer([&texts](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            texts << box->text();
    });
    const vxFolders appFolders;
    watchSettingsSaving();
    sayIfSettingsAreNotSaved();
    const vxSettingKey<int> threads { "/pref", "/app/threads/", 10 };
    QCOMPARE(threads.value(), 7);

    {
        cvFileSizeLimit limit(8192);
        QVERIFY(limit.isValid());
        QVERIFY(!threads.setValue(3));
    }
    QTRY_COMPARE(closer.captions, QStringList { QStringLiteral("Settings Not Saved") });
    QCOMPARE(texts.size(), 1);
    const QString why
        = QStringLiteral("The settings file %1 could not be saved (File too large); it was left as it was.")
              .arg(ini);
    QVERIFY2(texts.first().contains(why), qPrintable(texts.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
    file.close();
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });

    // The process goes on from what it held, the change included; no copy
    // fits under the limit, so it keeps them in memory.
    QCOMPARE(threads.value(), 3);
    QCOMPARE(vxSettings::privateCopyFolder(), QString());
    QCOMPARE(vxSettingKey<QString>("/colors", "/saved/entry249/", QString()).value(),
        QStringLiteral("249,207,165 a colour kept"));
    // With room again, the file is still left alone, and nothing more is said.
    QVERIFY(!threads.setValue(4));
    QCOMPARE(threads.value(), 4);
    QTest::qWait(200);
    QCOMPARE(closer.captions.size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
}

QTEST_MAIN(tst_SettingsNotWritten)
#include "tst_settingsnotwritten.moc"
