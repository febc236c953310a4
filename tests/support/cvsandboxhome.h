#pragma once

// A home of its own for runs of the real programs in child processes: HOME
// and the XDG folders in a temporary folder (the runtime folder private, as
// the instance lock wants it), the offscreen platform, a UTF-8 locale and no
// browser, so that a run never touches the user's settings, projects or
// screen.

#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "cvsanitizer.h"

struct cvRunResult
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
};

// A sanitizer's report (a sanitizer build) fails the check, whatever code
// was expected, and shows the report.
#define CV_VERIFY_EXIT(result, code)                                                                         \
    do {                                                                                                     \
        QVERIFY2((result).finished, qPrintable((result).standardError));                                     \
        QCOMPARE((result).exitStatus, QProcess::NormalExit);                                                 \
        QVERIFY2(!cvSanitizer::reported((result).exitCode),                                                  \
            qPrintable(QStringLiteral("The program's sanitizer reported:\n") + (result).standardError));     \
        QCOMPARE((result).exitCode, code);                                                                   \
    } while (false)

class cvSandboxHome
{
public:
    // runTimeoutMs: how long run() waits for a program by default.
    explicit cvSandboxHome(int runTimeoutMs = 180000)
        : _runTimeoutMs(runTimeoutMs)
    {
        for (const char *sub : { "data", "config", "cache", "run" })
            QDir(_dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(
            path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        _environment = QProcessEnvironment::systemEnvironment();
        _environment.insert(QStringLiteral("HOME"), _dir.path());
        _environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        _environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        _environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        _environment.remove(QStringLiteral("BROWSER"));
    }

    bool isValid() const { return _dir.isValid(); }
    // The folder stays when the home ends (to look at a run afterwards).
    void keep() { _dir.setAutoRemove(false); }
    QString path(const QString &name) const { return _dir.filePath(name); }
    QString dataPath() const { return path("data") + QStringLiteral("/Bexmoor/Corvelle/6/"); }
    QString debugLog() const { return dataPath() + QStringLiteral("debug.log"); }
    QString settingsFile() const { return path("config") + QStringLiteral("/Bexmoor/Corvelle/6.ini"); }
    QProcessEnvironment &environment() { return _environment; }
    // Runs in each child of run() before the program starts (a
    // QProcess::setChildProcessModifier, so only calls safe after fork).
    void setChildSetup(std::function<void()> setup) { _childSetup = std::move(setup); }

    // A "/pref" preference, key as in the settings file ("app/threads").
    void setSetting(const char *key, const QVariant &value)
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("pref/") + QLatin1String(key), value);
    }

    template <typename Document> static bool save(const Document &document, const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && document.save(&file);
    }

    // Runs program in the home (its working folder); a program still running
    // after timeoutMs (-1: the home's default) is killed.
    cvRunResult run(const QStringList &arguments,
        const QString &program = QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), int timeoutMs = -1)
    {
        if (timeoutMs < 0)
            timeoutMs = _runTimeoutMs;
        QProcess process;
        process.setProcessEnvironment(_environment);
        process.setWorkingDirectory(_dir.path());
        if (_childSetup)
            process.setChildProcessModifier(_childSetup);
        process.start(program, arguments);
        cvRunResult result;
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
        QFile file(fileName);
        QStringList result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            result << line.section(QStringLiteral(" : "), 1);
        return result;
    }

private:
    QTemporaryDir _dir;
    QProcessEnvironment _environment;
    std::function<void()> _childSetup;
    int _runTimeoutMs;
};
