/*
 * Sorts the arguments of main into named options and an optional project file, in one pass from
 * left to right inside the constructor. isOption judges each word; an option takes the following
 * word as its value unless that word is an option itself or, in the main program, a .cvl name in
 * last place. Bare words go through setProjectFile. The accessors only look things up in the
 * finished map.
 */
#include "vxcommandline.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

vxCommandLine *cmdLine = nullptr;

namespace {

// These names matter only for words that begin with "/"; a "-" word is an option whatever its
// name. The comparison is case-sensitive. A program without a case of its own would get sweeper's
// set.
const QSet<QString> &optionNames(vxCommandLine::Program program)
{
    static const QSet<QString> corvelle{
        QStringLiteral("debug"), QStringLiteral("auto"), QStringLiteral("service"),
        QStringLiteral("request"), QStringLiteral("answer"), QStringLiteral("queued"),
        QStringLiteral("logfile"), QStringLiteral("log"), QStringLiteral("hide_splash"),
        QStringLiteral("locale"), QStringLiteral("filter"), QStringLiteral("trovik")};
    static const QSet<QString> trovik{
        QStringLiteral("engine"), QStringLiteral("keywords"), QStringLiteral("id"),
        QStringLiteral("options"), QStringLiteral("results"), QStringLiteral("xml"),
        QStringLiteral("zlib"), QStringLiteral("parse"), QStringLiteral("html"),
        QStringLiteral("to_xml"), QStringLiteral("to_edf"), QStringLiteral("log"),
        QStringLiteral("help"), QStringLiteral("version")};
    static const QSet<QString> sweeper{
        QStringLiteral("help"), QStringLiteral("version"), QStringLiteral("verbose"),
        QStringLiteral("count"), QStringLiteral("list")};
    switch (program) {
    case vxCommandLine::Program::Corvelle:
        return corvelle;
    case vxCommandLine::Program::Trovik:
        return trovik;
    case vxCommandLine::Program::Sweeper:
        break;
    }
    return sweeper;
}

// Only the main program knows project files by their extension and checks
// that they exist; the others keep option values unquoted.
bool isMainProgram(vxCommandLine::Program program)
{
    return program == vxCommandLine::Program::Corvelle;
}

// "plan.CVL" gives "cvl"; a word without a dot gives a null string.
QString extensionOf(const QString &argument)
{
    const int dot = argument.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : argument.mid(dot + 1).toLower();
}

} // namespace

vxCommandLine::vxCommandLine(int argc, char *argv[], Program program)
    : _program(program)
{
    cmdLine = this;

    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    if (!args.isEmpty())
        _programPath = args.first();

    const bool mainProgram = isMainProgram(program);
    const int last = int(args.size()) - 1;
    for (int i = 1; i <= last; ++i) {
        const QString &arg = args.at(i);
        if (!isOption(arg, program)) {
            setProjectFile(arg);
            continue;
        }
        const QString name = arg.mid(1);
        // A lone "-" names nothing and is dropped; the word after it is then judged on its own.
        if (name.isEmpty())
            continue;
        if (i == last) {
            // Stored without a value, so that hasOption still finds it. An option given twice
            // keeps what its last occurrence sets.
            _options[name] = QString();
            continue;
        }
        const QString &next = args.at(i + 1);
        if (isOption(next, program)) {
            _options[name] = QString();
            continue;
        }
        // In "-debug plan.cvl" the file is the project, not the value of debug. Only the last word
        // is treated so: in "-logfile a.cvl -debug" the name a.cvl is the value of logfile.
        if (mainProgram && i + 1 == last && extensionOf(next) == QLatin1String("cvl")) {
            _options[name] = QString();
            if (QFile::exists(next)) {
                _projectFile = unquote(next);
                _mode = 2;
                ++i;
            } else {
                // Left for the bare-argument rule, which warns again.
                warnMissingProject(next);
            }
            continue;
        }
        // A keyword goes to the engine as typed: quotes ask for a phrase.
        const bool keepQuotes
            = mainProgram || (program == Program::Trovik && name == QLatin1String("keywords"));
        _options[name] = keepQuotes ? next : unquote(next);
        // The value is used up here; otherwise the loop would take it for a bare word next.
        ++i;
    }
}

vxCommandLine::~vxCommandLine()
{
    // Another instance may have taken over the pointer since; it must stay reachable.
    if (cmdLine == this)
        cmdLine = nullptr;
}

QString vxCommandLine::value(const QString &option) const
{
    // A plain lookup: operator[] would add the missing name, and hasOption would then report it as
    // given.
    const auto it = _options.find(option);
    return it == _options.end() ? QString() : it->second;
}

bool vxCommandLine::hasOption(const QString &option) const
{
    return _options.find(option) != _options.end();
}

bool vxCommandLine::isOption(const QString &argument, Program program)
{
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    // Absolute paths begin with "/" too, so only the program's own names count.
    return argument.startsWith(QLatin1Char('/')) && optionNames(program).contains(argument.mid(1));
}

QString vxCommandLine::unquote(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('"'));
    return result;
}

// The other programs accept a bare word without looking for the file. A later bare word replaces
// an earlier one, while a missing file leaves the earlier choice in place.
void vxCommandLine::setProjectFile(const QString &argument)
{
    if (isMainProgram(_program) && !QFile::exists(argument)) {
        warnMissingProject(argument);
        return;
    }
    _projectFile = unquote(argument);
    _mode = 2;
}

void vxCommandLine::warnMissingProject(const QString &argument)
{
    qWarning("Project file specified on commandline is missing: \"%s\"", qUtf8Printable(argument));
}
