#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "vximportprogress.h"

// Runs rkpfixtures.py (python3) with the arguments; the reason when it failed.
inline QString runRkpFixtures(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList { QStringLiteral(CV_RKP_FIXTURES) } + arguments);
    if (!python.waitForFinished(300000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        return QStringLiteral("rkpfixtures.py %1 failed: %2")
            .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(python.readAllStandardError()));
    return QString();
}

// An import progress that says Cancel after a number of polls (never when
// negative) and notes the texts it was shown.
class tCancelAfter : public vxImportProgress
{
public:
    explicit tCancelAfter(int polls = -1)
        : _left(polls)
    { }

    QStringList texts;
    int polls = 0;

    void setText(const QString &text) override { texts << text; }
    bool cancelled() override
    {
        ++polls;
        if (_left < 0)
            return false;
        if (_left == 0)
            return true;
        --_left;
        return false;
    }

private:
    int _left;
};
