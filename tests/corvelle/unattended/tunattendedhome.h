#pragma once

// A home of its own for runs of the real corvelle in the unattended modes:
// HOME and the XDG folders in a temporary folder, the offscreen platform,
// settings that keep the program off the network (no version or engine-pack
// checks, the update host on a closed local port), the demo engine pack, and
// the demo engine's definition pointed at a local cvhttpd.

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

struct tRunResult
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
};

#define T_VERIFY_EXIT(result, code)                                                                          \
    do {                                                                                                     \
        QVERIFY2((result).finished, qPrintable((result).standardError));                                     \
        QCOMPARE((result).exitStatus, QProcess::NormalExit);                                                 \
        QCOMPARE((result).exitCode, code);                                                                   \
    } while (false)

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

class tUnattendedHome
{
public:
    tUnattendedHome()
    {
        for (const char *sub : { "data", "config", "cache", "run" })
            QDir(_dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(
            path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(dataPath() + QStringLiteral("engines"));
        _environment = QProcessEnvironment::systemEnvironment();
        _environment.insert(QStringLiteral("HOME"), _dir.path());
        _environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        _environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        _environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        _environment.remove(QStringLiteral("BROWSER"));
        setSetting("app/checkVersion", false);
        setSetting("app/checkEnginePacks", false);
        setSetting("app/demoEnginePack", true);
        setSetting("app/updateHost", QStringLiteral("http://127.0.0.1:9"));
        setSetting("app/threads", 2);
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

    QString path(const QString &name) const { return _dir.filePath(name); }
    QString dataPath() const { return path("data") + QStringLiteral("/Bexmoor/Corvelle/6/"); }
    QString debugLog() const { return dataPath() + QStringLiteral("debug.log"); }
    QString settingsFile() const { return path("config") + QStringLiteral("/Bexmoor/Corvelle/6.ini"); }
    QProcessEnvironment &environment() { return _environment; }

    // A "/pref" preference, key as in the settings file ("app/threads").
    void setSetting(const char *key, const QVariant &value)
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("pref/") + QLatin1String(key), value);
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

    template <typename Document> static bool save(const Document &document, const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && document.save(&file);
    }

    tRunResult run(const QStringList &arguments,
        const QString &program = QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), int timeoutMs = 180000)
    {
        QProcess process;
        process.setProcessEnvironment(_environment);
        process.setWorkingDirectory(_dir.path());
        process.start(program, arguments);
        tRunResult result;
        if (!process.waitForStarted(timeoutMs))
            return result;
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.exitStatus = process.exitStatus();
        result.standardError = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // The messages of a log file, without their date-time stamps.
    static QStringList logMessages(const QString &fileName)
    {
        QStringList result;
        const QString text = QString::fromUtf8(tReadFile(fileName));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            result << line.section(QStringLiteral(" : "), 1);
        return result;
    }

private:
    QTemporaryDir _dir;
    QProcessEnvironment _environment;
};
