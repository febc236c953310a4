#pragma once

// A home of its own for runs of the real corvelle in the unattended modes (a
// cvSandboxHome): settings that keep the program off the network (no version
// or engine-pack checks, the update host on a closed local port), the demo
// engine pack, and the demo engine's definition pointed at a local cvhttpd.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "cvsandboxhome.h"

inline QByteArray tReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool tWriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// cvhttpd serving the demo engine's pages, or routes of the test's own.
class tDemoServer
{
public:
    ~tDemoServer() { stop(); }

    // config: a cvhttpd configuration file; empty: the demo's.
    bool start(const QString &config = QString())
    {
        _process.start(QStringLiteral(CV_HTTPD_PATH),
            { QStringLiteral("--config"),
                config.isEmpty() ? QStringLiteral(CORVELLE_BIN_DIR "/demo/server.json") : config });
        if (!_process.waitForStarted(10000))
            return false;
        while (!_process.canReadLine()) {
            if (!_process.waitForReadyRead(30000))
                return false;
        }
        _port = QString::fromLatin1(_process.readLine()).trimmed();
        return _port.toInt() > 0;
    }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (!_process.waitForFinished(10000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }
    QString port() const { return _port; }

    // A configuration whose every search page holds no result at all.
    static QByteArray emptyResultsConfig()
    {
        QJsonObject route;
        route.insert(QStringLiteral("target"), QStringLiteral("/search"));
        route.insert(QStringLiteral("body"),
            QStringLiteral(
                "<html><body><div id=\"stats\">No results</div><ol id=\"results\"></ol></body></html>"));
        route.insert(QStringLiteral("headers"),
            QJsonArray {
                QJsonArray { QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8") } });
        QJsonObject config;
        config.insert(QStringLiteral("routes"), QJsonArray { route });
        return QJsonDocument(config).toJson();
    }

private:
    QProcess _process;
    QString _port;
};

class tUnattendedHome : public cvSandboxHome
{
public:
    tUnattendedHome()
    {
        QDir().mkpath(dataPath() + QStringLiteral("engines"));
        setSetting("app/checkVersion", false);
        setSetting("app/checkEnginePacks", false);
        setSetting("app/demoEnginePack", true);
        setSetting("app/updateHost", QStringLiteral("http://127.0.0.1:9"));
        setSetting("app/threads", 2);
    }

    // The task windows a run made, in order, from its debug log.
    static QStringList madeTaskWindows(const QString &debugLog)
    {
        QStringList made;
        const QString prefix = QStringLiteral("Debug: Task window ");
        for (const QString &line : logMessages(debugLog)) {
            if (line.startsWith(prefix) && line.endsWith(QLatin1String(" made")))
                made << line.mid(prefix.size()).chopped(5);
        }
        return made;
    }

    // Window places, column widths and splitters a user left, as an
    // unattended run must find and leave them.
    void setUserLayout()
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("geometry/app/x"), 37);
        settings.setValue(QStringLiteral("geometry/app/width"), 777);
        settings.setValue(QStringLiteral("geometry/rk/check_pos/detail/"), QStringLiteral("41,42,43,44,45,46"));
        settings.setValue(QStringLiteral("geometry/rk/engine_opt/splitter/"), QStringLiteral("[111,222]"));
        settings.setValue(QStringLiteral("geometry/ws/keywords/detail/"), QStringLiteral("51,52"));
        settings.setValue(QStringLiteral("geometry/spt/pb/splitter1/"), QStringLiteral("[61,62]"));
    }
    QMap<QString, QString> layout() const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("geometry"));
        QMap<QString, QString> map;
        for (const QString &key : settings.allKeys())
            map.insert(key, settings.value(key).toString());
        return map;
    }

    // The home's settings grown to 250 keys (about 10.6 KB, as a user's
    // settings grow over the years; each text longer by textLength, when
    // given), written by Qt, moved into the configuration folder config (on
    // a small disk, say), which the runs then use. The settings file there.
    QString moveLargeSettings(const QString &config, int textLength = 0)
    {
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            for (int i = settings.allKeys().size(); i < 250; ++i)
                settings.setValue(QStringLiteral("colors/saved/entry%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("%1,%2,%3 a colour kept").arg(QString::number(i), QString::number(i * 7 % 256), QString::number(i * 13 % 256))
                        + QString(textLength, QLatin1Char('.')));
        }
        const QString moved = config + QStringLiteral("/Bexmoor/Corvelle/6.ini");
        if (!tWriteFile(moved, tReadFile(settingsFile())))
            return QString();
        environment().insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        return moved;
    }

    // The demo engine (id 100) against a server on 127.0.0.1 at port, in its
    // compressed form as the query program reads it.
    bool installDemoEngine(const QString &port)
    {
        QString text = QString::fromUtf8(tReadFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/100.xml")));
        if (!text.contains(QLatin1String("127.0.0.1:18080")))
            return false;
        text.replace(QLatin1String("127.0.0.1:18080"), QStringLiteral("127.0.0.1:") + port);
        const QString edf = dataPath() + QStringLiteral("engines/100.edf");
        QFile::remove(edf);
        if (!tWriteFile(dataPath() + QStringLiteral("engines/100.xml"), text.toUtf8()))
            return false;
        // Converting alone ends with 1 (no results file named); the file is what counts.
        run({ QStringLiteral("-to_edf"), QStringLiteral("100") }, QStringLiteral(CORVELLE_BIN_DIR "/trovik"));
        return QFileInfo::exists(edf);
    }
};

// A test that needs a real small disk (mounting takes root): skipped without
// one, a failure where the test run must have it (CORVELLE_TEST_SERVERS).
#define T_REQUIRE_SMALL_DISK(disk)                                                                           \
    do {                                                                                                     \
        if (!(disk).isValid()) {                                                                             \
            if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))                                          \
                QFAIL(qPrintable(QStringLiteral("no small disk: ") + (disk).why()));                         \
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + (disk).why()));                             \
        }                                                                                                    \
    } while (false)

// The first key whose value differs between Qt's reading of a settings file
// and of the text before (empty when none does), and how many keys before
// held.
inline QString tFirstChangedSetting(const QString &settingsFile, const QByteArray &before, int &keys)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("before.ini"));
    if (!tWriteFile(copy, before))
        return QStringLiteral("(no copy)");
    const QSettings old(copy, QSettings::IniFormat);
    const QSettings now(settingsFile, QSettings::IniFormat);
    if (old.status() != QSettings::NoError || now.status() != QSettings::NoError)
        return QStringLiteral("(not read)");
    const QStringList all = old.allKeys();
    keys = int(all.size());
    for (const QString &key : all) {
        if (now.value(key) != old.value(key))
            return key;
    }
    return QString();
}
