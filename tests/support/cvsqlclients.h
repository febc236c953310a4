#pragma once

// The sqlite3 and mariadb command-line programs, run on an SQL export as a
// user would load it: the reference readers of the exports.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace cvSqlClients {

// Standard output of program run with arguments and input on its standard
// input; a warning with its errors when it does not start or end well.
inline QByteArray run(const QString &program, const QStringList &arguments,
    const QByteArray &input = QByteArray(), bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        if (ok)
            *ok = false;
        return QByteArray("not started");
    }
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(60000);
    const bool good = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!good)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    if (ok)
        *ok = good;
    return process.readAllStandardOutput();
}

// The mariadb client's arguments for the MariaDB test server (no option
// files, UTF-8, bare rows); empty when the server is not there.
inline QStringList mariadbArguments()
{
    const QString host = qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return {};
    return { QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
        QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-h"), host, QStringLiteral("-P"),
        qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT"), QStringLiteral("-u"),
        qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"),
        QStringLiteral("-p") + qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD") };
}

} // namespace cvSqlClients
