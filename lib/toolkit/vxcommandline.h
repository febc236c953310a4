#pragma once

#include <map>

#include <QLocale>
#include <QString>

// The command line of one of the three programs: option name -> value, and in
// the main program the project file. Each program builds exactly one instance
// from main's arguments; it is reachable through cmdLine while it lives.
//
// An argument starting with "-" is an option (its name is the rest, case kept,
// so "--debug" is the option "-debug"). An argument starting with "/" is an
// option only when the rest is one of the program's own option names; any
// other such word (an absolute path) is a plain word. Arguments are UTF-8.
// Option values of trovik and sweeper lose their double quotes, except
// trovik's keywords.
class vxCommandLine
{
public:
    enum class Program { Corvelle, Trovik, Sweeper };

    vxCommandLine(int argc, char *argv[], Program program);
    ~vxCommandLine();

    vxCommandLine(const vxCommandLine &) = delete;
    vxCommandLine &operator=(const vxCommandLine &) = delete;

    // Null when the option is absent or has no value; test flags with hasOption.
    QString value(const QString &option) const;
    bool hasOption(const QString &option) const;
    QString projectFile() const { return _projectFile; }
    // -1, or 2 when a project file was recognised.
    int mode() const { return _mode; }

    // corvelle's options
    bool isDebug() const { return hasOption(QStringLiteral("debug")); }
    // All three options given; their values are not looked at.
    bool isServiceMode() const
    {
        return hasOption(QStringLiteral("service")) && hasOption(QStringLiteral("request"))
            && hasOption(QStringLiteral("answer"));
    }
    QString requestFile() const { return isServiceMode() ? value(QStringLiteral("request")) : QString(); }
    QString answerFile() const { return isServiceMode() ? value(QStringLiteral("answer")) : QString(); }
    QString queued() const { return value(QStringLiteral("queued")); }
    bool hasLogFile() const { return hasOption(QStringLiteral("logfile")); }
    QString logFile() const { return value(QStringLiteral("logfile")); }
    bool hasLogFilter() const { return hasOption(QStringLiteral("log")); }
    QString logFilter() const { return value(QStringLiteral("log")); }
    bool hideSplash() const { return hasOption(QStringLiteral("hide_splash")); }
    // The event tracer's class names (vxEventFilter).
    bool hasFilter() const { return hasOption(QStringLiteral("filter")); }
    QString filter() const { return value(QStringLiteral("filter")); }
    // The named locale; C for an empty value; the system's without the option.
    QLocale locale() const
    {
        if (!hasOption(QStringLiteral("locale")))
            return QLocale::system();
        const QString name = value(QStringLiteral("locale"));
        return name.isEmpty() ? QLocale::c() : QLocale(name);
    }

    // sweeper's options
    bool hasVersion() const { return hasOption(QStringLiteral("version")); }
    bool hasHelp() const { return hasOption(QStringLiteral("help")); }
    bool hasList() const { return hasOption(QStringLiteral("list")); }
    bool hasCount() const { return hasOption(QStringLiteral("count")); }
    bool hasVerbose() const { return hasOption(QStringLiteral("verbose")); }

    static bool isOption(const QString &argument, Program program);
    static QString unquote(const QString &text);

private:
    void setProjectFile(const QString &argument);
    static void warnMissingProject(const QString &argument);

    Program _program;
    int _mode = -1;
    std::map<QString, QString> _options;
    QString _projectFile;
    QString _programPath;
};

extern vxCommandLine *cmdLine;
