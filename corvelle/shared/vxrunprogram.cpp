/*
 * Starts an outside program from a map of text parameters and reports whether it got going. The
 * parameters become an argument list and a wait time first, then findProgram() settles the path,
 * and only after that is a process set up. A negative wait time picks the detached start; any
 * other value picks a start watched by a loop until the process ends or the time is used up. Both
 * ways go through prepare(), so the program gets the same arguments, folder and null streams in
 * either.
 */
#include "vxrunprogram.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QProcess>

#include "vxplaceholders.h"
#include "vxprogram.h"

namespace {

// Inclusive, and index 0 stands for the plain "arg", so up to 21 values are read.
constexpr int kLastArgument = 20;
constexpr int kDefaultWaitSeconds = 3600;

QString param(const aParams &params, const QString &key)
{
    const auto it = params.find(key);
    return it == params.end() ? QString() : it->second;
}

// Hidden, as a batch program runs: no terminal input or output.
void prepare(QProcess &process, const QString &program, const QStringList &arguments, const QString &folder)
{
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
}

} // namespace

QStringList runProgramArguments(const aParams &params)
{
    QStringList arguments;
    for (int i = 0; i <= kLastArgument; ++i) {
        const QString key = i == 0 ? QStringLiteral("arg") : QStringLiteral("arg%1").arg(i);
        const QString value = param(params, key);
        // A gap does not end the list: with only "arg" and "arg3" set, the result has two entries.
        if (!value.isEmpty())
            arguments << expandPlaceholders(value);
    }
    return arguments;
}

int runProgramWaitSeconds(const aParams &params)
{
    const auto it = params.find(QStringLiteral("wait"));
    if (it == params.end())
        return -1;
    bool ok = false;
    const int seconds = it->second.trimmed().toInt(&ok);
    // " 90 " gives 90, while "0", "-3", "" and "abc" give 3600. The result is never negative here,
    // which keeps -1 free to mean that there is no wait.
    return ok && seconds >= 1 ? seconds : kDefaultWaitSeconds;
}

bool runProgram(const aOption &option)
{
    const aParams params = option.aParams;
    const QString run = param(params, QStringLiteral("run"));
    const QStringList arguments = runProgramArguments(params);
    const QString folder = param(params, QStringLiteral("working_directory"));
    const int waitSeconds = runProgramWaitSeconds(params);

    const QString program = findProgram(run);
    if (program.isEmpty()) {
        qWarning("The program could not be started: %s", qUtf8Printable(run));
        return false;
    }

    if (waitSeconds < 0) {
        QProcess process;
        prepare(process, program, arguments, folder);
        if (!process.startDetached()) {
            qWarning("The program could not be started: %s", qUtf8Printable(run));
            return false;
        }
        return true;
    }

    // No parent: when the wait ends first, the process object must outlive
    // this call (and the application), or destroying it would kill the program.
    auto *process = new QProcess;
    prepare(*process, program, arguments, folder);
    QElapsedTimer clock;
    clock.start();
    process->start();
    if (!process->waitForStarted()) {
        qWarning("The program could not be started: %s", qUtf8Printable(run));
        delete process;
        return false;
    }
    // Widened before multiplying: from 2147484 seconds on, the milliseconds would overflow an int.
    const qint64 limit = qint64(waitSeconds) * 1000;
    while (process->state() != QProcess::NotRunning) {
        const qint64 left = limit - clock.elapsed();
        if (left <= 0)
            break;
        // Waits in slices of at most one second, so the value fits an int whatever the limit. With
        // 2500 ms left the slices are about 1000, 1000 and 500.
        process->waitForFinished(int(std::min<qint64>(left, 1000)));
    }
    if (process->state() == QProcess::NotRunning) {
        delete process;
    } else {
        qDebug("Stopped waiting for %s after %d s; it goes on.", qUtf8Printable(run), waitSeconds);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    // The exit code is not looked at: a program that started and then failed still counts as
    // started.
    return true;
}
