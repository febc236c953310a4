#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>

#include <limits>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "aautooptions.h"
#include "cvsandboxhome.h"
#include "cvversion.h"
#include "cvxmlforms.h"
#include "rrequest.h"
#include "vxcommandline.h"
#include "vxeventsource.h"
#include "vxfileversion.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxstartup.h"

namespace {

const QString kBinary = QStringLiteral(CORVELLE_BIN_DIR "/corvelle");

// The processor time of the children that ended so far, user and system.
qint64 childrenCpuMs()
{
    struct rusage usage;
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The main window was built and destroyed again: its destructor writes the
// recent-project lists.
bool mainWindowCameUp(const QString &settingsFile)
{
    return readText(settingsFile).contains(QLatin1String("[mru]"));
}

// A home of its own for each run of the program, whose normal start never
// looks for a newer version off this machine; with an empty request and an
// empty scheduling file to end a run at once.
class Sandbox : public cvSandboxHome
{
public:
    Sandbox()
        : cvSandboxHome(60000)
    {
        setSetting("app/checkVersion", false);
        setSetting("app/productSite", QStringLiteral("http://127.0.0.1:9"));

        // An empty request: the service mode then ends at once with 0.
        rRequest request;
        request._GUID = QStringLiteral("{guid}");
        QVERIFY(save(request, path("request.xml")));
        aAutoOptions schedule;
        schedule._LogFile = path("auto.log");
        QVERIFY(save(schedule, path("empty-schedule.xml")));
    }

    QString eventLog() const { return dataPath() + QStringLiteral("eventlog/Bexmoor.log"); }
    QStringList quickExit() const
    {
        return { QStringLiteral("-service"), QStringLiteral("-request"), path("request.xml"),
            QStringLiteral("-answer"), path("answer.xml") };
    }
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applicationInfo_data();
    void applicationInfo();
    void eventLogEntries();
    void unattendedDocuments_data();
    void unattendedDocuments();
    void autoModeBatches();
    void autoRunLeavesTheWindowPlace();
    void unreadableDocuments_data();
    void unreadableDocuments();
    void loneSurrogates_data();
    void loneSurrogates();
    void serviceRequest();
    void noSqlDrivers();
    void badInput_data();
    void badInput();
    void secondInstance_data();
    void secondInstance();
    void leftoverCacheFolders();
    void mailFolderSwappedDuringStart();
    void commandLineGetters_data();
    void commandLineGetters();
    void sqlDriverText();
    void messageHandlers_data();
    void messageHandlers();

private:
    QString _trovikVersion;
};

void tst_Startup::initTestCase()
{
    QVERIFY2(QFile::exists(kBinary), "corvelle must be built");
    // trovik beside corvelle gives its version; without it the line is empty.
    _trovikVersion = fileVersion(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), -1);
}

void tst_Startup::applicationInfo_data()
{
    QTest::addColumn<QStringList>("debugOption");
    QTest::addColumn<bool>("keepsOld");

    QTest::newRow("-debug") << QStringList { "-debug" } << false;
    QTest::newRow("-debug keep") << QStringList { "-debug", "keep" } << true;
    QTest::newRow("-debug other") << QStringList { "-debug", "other" } << false;
    QTest::newRow("/debug keep") << QStringList { "/debug", "keep" } << true;
}

void tst_Startup::applicationInfo()
{
    QFETCH(QStringList, debugOption);
    QFETCH(bool, keepsOld);

    Sandbox sandbox;
    writeText(sandbox.debugLog(), "2020-01-01T00:00:00 : Debug: an earlier run\n");
    // A missing scheduling file gives a later diagnostic; the service mode still ends the run.
    const QString missing = sandbox.path("no schedule.xml");
    const cvRunResult result
        = sandbox.run(debugOption + QStringList { "-auto", missing } + sandbox.quickExit());
    CV_VERIFY_EXIT(result, 0);

    QStringList lines = Sandbox::logMessages(sandbox.debugLog());
    QCOMPARE(!lines.isEmpty() && lines.first() == QLatin1String("Debug: an earlier run"), keepsOld);
    if (keepsOld)
        lines.removeFirst();
    QVERIFY(lines.size() >= 7);
    QCOMPARE(lines.mid(0, 5),
        (QStringList { "Debug: <!-- BEGIN APPLICATION INFO -->", "Debug: App Version: " CV_VERSION_FULL,
            "Debug: Trovik Version: " + _trovikVersion, "Debug: App Folder: " CORVELLE_BIN_DIR "/",
            "Debug: App Data: " + sandbox.dataPath() }));
    QVERIFY2(lines.at(5).startsWith(QLatin1String("Debug: Projects: "))
            && lines.at(5).endsWith(QLatin1String("/My Rankings/")),
        qPrintable(lines.at(5)));
    QCOMPARE(lines.at(6), QStringLiteral("Debug: <!-- END APPLICATION INFO -->"));
    // Later diagnostics follow with their prefixes, and the event log gets none of them.
    QVERIFY(lines.contains(QStringLiteral("Warning: Scheduling file is missing: ") + missing));
    QVERIFY(!readText(sandbox.eventLog()).contains(QLatin1String("Scheduling file")));
    QVERIFY(mainWindowCameUp(sandbox.settingsFile()));
}

void tst_Startup::eventLogEntries()
{
    Sandbox sandbox;
    writeText(sandbox.eventLog(), "stale entry of an earlier run\n");
    const QString missing = sandbox.path("no schedule.xml");
    const cvRunResult result = sandbox.run(QStringList { "-auto", missing } + sandbox.quickExit());
    CV_VERIFY_EXIT(result, 0);
    QVERIFY(!QFile::exists(sandbox.debugLog()));

    const QStringList lines = readText(sandbox.eventLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 4);
    QStringList entries;
    for (const QString &line : lines)
        entries << line.section(QLatin1Char('\t'), 1); // without the date-time
    const QString prefix = QStringLiteral("Information\t0x40000001\t%1\tCorvelle 6.0\t");
    QCOMPARE(entries.mid(0, 4),
        (QStringList { prefix.arg(2) + "Trovik Version: " + _trovikVersion,
            prefix.arg(1) + "Program Folder: " CORVELLE_BIN_DIR "/",
            prefix.arg(1) + "Project Folder: " + entries.at(2).section(QStringLiteral("Project Folder: "), 1),
            prefix.arg(1) + "Data Folder: " + sandbox.dataPath() }));
    QVERIFY(entries.at(2).endsWith(QLatin1String("/My Rankings/")));
    // Without -debug the diagnostics become events of category 1.
    QVERIFY2(entries.contains(QStringLiteral("Warning\t0x80000002\t1\tCorvelle 6.0\tScheduling file is missing: ")
                 + missing),
        qPrintable(entries.join(QLatin1Char('\n'))));
    QVERIFY(mainWindowCameUp(sandbox.settingsFile()));
    QVERIFY(readText(sandbox.dataPath() + QStringLiteral("eventlog/Bexmoor.sources"))
                .contains(QLatin1String("CategoryCount=3")));
}

void tst_Startup::unattendedDocuments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("warning");

    QTest::newRow("scheduling file missing") << "schedule"
                                             << "Warning: Scheduling file is missing: %1";
    QTest::newRow("request file missing") << "request"
                                          << "Warning: Unable to open Request file: %1";
    QTest::newRow("auto with an empty value") << "empty auto"
                                              << "";
}

void tst_Startup::unattendedDocuments()
{
    QFETCH(QString, kind);
    QFETCH(QString, warning);

    Sandbox sandbox;
    const QString missing = sandbox.path("no such file.xml");
    QStringList arguments { "-debug" };
    if (kind == QLatin1String("schedule"))
        arguments << "-auto" << missing << sandbox.quickExit();
    else if (kind == QLatin1String("request"))
        arguments << "-auto" << sandbox.path("empty-schedule.xml") << "-service"
                  << "-request" << missing << "-answer" << sandbox.path("answer.xml");
    else
        arguments << "-auto"
                  << "" << sandbox.quickExit();

    const cvRunResult result = sandbox.run(arguments);
    CV_VERIFY_EXIT(result, 0);
    const QStringList lines = Sandbox::logMessages(sandbox.debugLog());
    if (!warning.isEmpty())
        QVERIFY2(lines.contains(warning.arg(missing)), qPrintable(lines.join(QLatin1Char('\n'))));
    else
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("Scheduling file")));
    // The program still came up and ended through the document that did load.
    QVERIFY(mainWindowCameUp(sandbox.settingsFile()));
    if (kind == QLatin1String("request"))
        QCOMPARE(
            Sandbox::logMessages(sandbox.path("auto.log")), (QStringList { "Batch Started", "Batch Ended" }));
}

void tst_Startup::autoModeBatches()
{
    Sandbox sandbox;
    aAutoOptions schedule;
    schedule._LogFile = sandbox.path("batches.log");
    schedule.aBatches._StartTime = QStringLiteral("00:00:00");
    aBatch quoted;
    quoted._ProjectName = QStringLiteral("\"/missing/folder/one.cvl\"");
    aBatch plain;
    plain._ProjectName = QStringLiteral("/missing/folder/two.cvl");
    aBatch server;
    server._DatabaseDriver = QStringLiteral("QPSQL7");
    server._DatabaseName = QStringLiteral("ranks");
    schedule.aBatches.push_back(quoted);
    schedule.aBatches.push_back(plain);
    schedule.aBatches.push_back(server);
    QVERIFY(Sandbox::save(schedule, sandbox.path("schedule.xml")));

    const cvRunResult result = sandbox.run({ "-auto", sandbox.path("schedule.xml") });
    // Batches that never ran fail the run.
    CV_VERIFY_EXIT(result, 1);
    // Each failed open of a file says why first, with the whole path; a
    // server driver other than MySQL is refused without a word of its own.
    const auto why = [](const QString &path) {
        return QStringLiteral("Failed opening project. The project file does not exist. (%1)").arg(path);
    };
    QCOMPARE(Sandbox::logMessages(sandbox.path("batches.log")),
        (QStringList { "Batch Started", why(sandbox.path("\"/missing/folder/one.cvl\"")),
            "Stripped Quotes from Project Name: /missing/folder/one.cvl", why("/missing/folder/one.cvl"),
            "Failed to Open Project: /missing/folder/one.cvl", why("/missing/folder/two.cvl"),
            "Failed to Open Project: /missing/folder/two.cvl", "Failed to Open Server-based Project: ranks",
            "Batch Ended" }));
    // Nothing was made where the projects were named.
    QVERIFY(!QFileInfo::exists(sandbox.path("\"")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/missing")));
}

void tst_Startup::autoRunLeavesTheWindowPlace()
{
    // The window of an unattended run is nobody's: the place the user's own
    // window was left at stays, even where this run's screen would move it.
    Sandbox sandbox;
    writeText(sandbox.path("screen.json"),
        R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1280, "height": 1024,
                               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    sandbox.environment().insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=") + sandbox.path("screen.json"));
    {
        QSettings settings(sandbox.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("geometry/app/x"), -50);
        settings.setValue(QStringLiteral("geometry/app/y"), 3000);
        settings.setValue(QStringLiteral("geometry/app/width"), 5000);
        settings.setValue(QStringLiteral("geometry/app/height"), 700);
    }
    const cvRunResult result = sandbox.run({ "-auto", sandbox.path("empty-schedule.xml") });
    CV_VERIFY_EXIT(result, 0);
    QCOMPARE(
        Sandbox::logMessages(sandbox.path("auto.log")), (QStringList { "Batch Started", "Batch Ended" }));

    QSettings settings(sandbox.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("geometry/app/x")).toInt(), -50);
    QCOMPARE(settings.value(QStringLiteral("geometry/app/y")).toInt(), 3000);
    QCOMPARE(settings.value(QStringLiteral("geometry/app/width")).toInt(), 5000);
    QCOMPARE(settings.value(QStringLiteral("geometry/app/height")).toInt(), 700);
    QVERIFY(!settings.contains(QStringLiteral("geometry/app/maximized")));
    QVERIFY(!settings.contains(QStringLiteral("geometry/app/dockWindows")));
}

void tst_Startup::unreadableDocuments_data()
{
    QTest::addColumn<QString>("kind"); // what stands where the document is named
    QTest::addColumn<bool>("service"); // the request file, else the scheduling file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("why"); // of the "cannot be read" line; empty: none

    // Without a display an auto run with nothing to run ends at once with 2,
    // instead of showing the Welcome dialog to nobody.
    QTest::newRow("schedule missing") << "missing" << false << 2 << "does not exist";
    QTest::newRow("schedule empty") << "empty" << false << 2 << "";
    QTest::newRow("schedule blank lines only") << "blank" << false << 2 << "";
    QTest::newRow("schedule is a FIFO") << "fifo" << false << 2 << "is not a regular file";
    QTest::newRow("schedule is /dev/zero") << "/dev/zero" << false << 2 << "is not a regular file";
    QTest::newRow("schedule is /dev/urandom") << "/dev/urandom" << false << 2 << "is not a regular file";
    QTest::newRow("schedule is a folder") << "folder" << false << 2 << "is not a regular file";
    QTest::newRow("schedule too large") << "large" << false << 2 << "is larger than 16777216 bytes";
    QTest::newRow("auto without a value") << "no value" << false << 2 << "";
    // One that cannot be parsed has nothing to run either; its debug line
    // says why.
    QTest::newRow("schedule of junk") << "junk" << false << 2 << "";
    QTest::newRow("schedule cut short") << "cut" << false << 2 << "";
    QTest::newRow("schedule 200,000 deep behind a subset comment") << "deep" << false << 2 << "";
    QTest::newRow("schedule of 2,000 references to a long entity") << "entity" << false << 2 << "";
    // The same in UTF-16 or UTF-32 behind an ASCII declaration that names
    // it: the bounds read one unclosed comment, the parser (read twice) the
    // whole schedule, which ran.
    for (const cvXmlForms::Wide wide : cvXmlForms::allWide()) {
        QTest::addRow("schedule 20,000 deep, declared %s in ASCII", cvXmlForms::label(wide))
            << QStringLiteral("deep %1").arg(QLatin1String(cvXmlForms::label(wide))) << false << 2 << "";
        QTest::addRow(
            "schedule of 2,000 references to a long entity, declared %s in ASCII", cvXmlForms::label(wide))
            << QStringLiteral("entity %1").arg(QLatin1String(cvXmlForms::label(wide))) << false << 2 << "";
    }
    // A request that cannot be read runs no job, promptly.
    QTest::newRow("request is a FIFO") << "fifo" << true << 0 << "is not a regular file";
    QTest::newRow("request is /dev/zero") << "/dev/zero" << true << 0 << "is not a regular file";
    QTest::newRow("request too large") << "large" << true << 0 << "is larger than 16777216 bytes";
}

void tst_Startup::unreadableDocuments()
{
    QFETCH(QString, kind);
    QFETCH(bool, service);
    QFETCH(int, exitCode);
    QFETCH(QString, why);

    Sandbox sandbox;
    QString document = sandbox.path("document.xml");
    if (kind == QLatin1String("empty")) {
        writeText(document, QByteArray());
    } else if (kind == QLatin1String("blank")) {
        writeText(document, "\n  \n\t\n");
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(document).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(document));
    } else if (kind == QLatin1String("large")) {
        // A valid document start, then more than the limit.
        writeText(document, service ? "<rRequest>" : "<aAutoOptions>");
        QFile file(document);
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    } else if (kind == QLatin1String("no value")) {
        document.clear();
    } else if (kind == QLatin1String("junk")) {
        writeText(document, "This is no scheduling file.\n");
    } else if (kind == QLatin1String("cut") || kind.startsWith(QLatin1String("deep"))
        || kind.startsWith(QLatin1String("entity"))) {
        aAutoOptions schedule;
        schedule._LogFile = sandbox.path("auto.log");
        schedule.aBatches.push_back(aBatch());
        schedule.aBatches.back()._ProjectName = sandbox.path("project.cvl");
        QByteArray text = schedule.toString().toUtf8();
        const QStringList words = kind.split(u' ');
        if (words.size() == 2) {
            const QString deeper = words.first() == QLatin1String("deep") ? cvXmlForms::deepened(text, 20000)
                                                                          : cvXmlForms::expanded(text, 2000);
            for (const cvXmlForms::Wide wide : cvXmlForms::allWide()) {
                if (words.last() == QLatin1String(cvXmlForms::label(wide)))
                    text = cvXmlForms::disguised(deeper, wide);
            }
        } else if (kind == QLatin1String("entity")) {
            text = cvXmlForms::expanded(text, 2000).toUtf8();
        } else if (kind == QLatin1String("cut")) {
            text.truncate(text.indexOf("<aBatch>") + 3);
        } else {
            // The quote in the comment once hid every tag after it from the
            // bounds: the parser took minutes, or crashed.
            text.replace("<!DOCTYPE aAutoOptions>", "<!DOCTYPE aAutoOptions [<!-- it's -->]>");
            const int depth = 200000;
            text.insert(text.indexOf("</aAutoOptions>"),
                QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
        }
        writeText(document, text);
    } else if (kind.startsWith(QLatin1Char('/'))) {
        document = kind;
    }
    const QStringList arguments = service
        ? QStringList { "-debug", "-service", "-request", document, "-answer", sandbox.path("answer.xml") }
        : QStringList { "-debug", "-auto", document };

    const cvRunResult result = sandbox.run(arguments, kBinary, 30000);
    CV_VERIFY_EXIT(result, exitCode);
    const QStringList lines = Sandbox::logMessages(sandbox.debugLog());
    const QString warning = service ? QStringLiteral("Warning: Unable to open Request file: %1")
                                    : QStringLiteral("Warning: Scheduling file is missing: %1");
    if (!why.isEmpty()) {
        QVERIFY2(lines.contains(warning.arg(document)), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.contains(QStringLiteral("Warning: %1 cannot be read: it %2.").arg(document, why)),
            qPrintable(lines.join(QLatin1Char('\n'))));
    }
    if (!service) {
        // Said where an unattended run's caller looks, and in the debug log.
        QVERIFY2(result.standardError.contains(QLatin1String("The auto run has nothing to run")),
            qPrintable(result.standardError));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QLatin1String("The auto run has nothing to run")));
        QVERIFY(!mainWindowCameUp(sandbox.settingsFile()));
        QVERIFY(!QFile::exists(sandbox.path("auto.log")));
        if (kind == QLatin1String("deep"))
            QVERIFY(lines.contains(
                QStringLiteral("Debug: Elements nested deeper than 256 levels in aAutoOptions")));
        else if (kind == QLatin1String("entity"))
            QVERIFY(lines.contains(
                QStringLiteral("Debug: Entities that would expand past 4194304 characters in aAutoOptions")));
        else if (kind.startsWith(QLatin1String("deep ")) || kind.startsWith(QLatin1String("entity ")))
            QVERIFY2(!lines
                          .filter(QRegularExpression(QStringLiteral(
                              "^Debug: The XML declaration names the encoding \"UTF-(16|32)(BE)?\", but the "
                              "document's first bytes are ASCII in aAutoOptions$")))
                          .isEmpty(),
                qPrintable(lines.join(QLatin1Char('\n'))));
        else if (kind == QLatin1String("junk") || kind == QLatin1String("cut"))
            QVERIFY2(!lines
                          .filter(QRegularExpression(
                              QStringLiteral("^Debug: .+ in aAutoOptions at line=\\d+ and column=\\d+$")))
                          .isEmpty(),
                qPrintable(lines.join(QLatin1Char('\n'))));
    } else {
        QVERIFY(!QFile::exists(sandbox.path("answer.xml")));
    }
}

// A request or a schedule saved with a lone surrogate ahead of what the
// bounds refuse (UTF-16 from a Windows editor, UTF-32, UTF-7, CESU-8): the
// check took the surrogate for a character and counted nothing after it,
// the parser read a "?" and everything behind it (6 to 12 s and 1.6 GB, a
// crash 200,000 levels deep). Refused in the decoder now, in about the
// time the plain UTF-8 copy takes to be refused.
void tst_Startup::loneSurrogates_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("shape");

    for (const bool service : { true, false }) {
        for (const Payload payload : allPayloads()) {
            for (const LoneShape shape : { LoneShape::Instruction, LoneShape::Name }) {
                for (const Lone form : allLone()) {
                    QTest::addRow("%s, %s, %s, %s", service ? "request" : "schedule", label(form),
                        label(shape), label(payload))
                        << service << int(form) << int(payload) << int(shape);
                }
            }
        }
    }
}

void tst_Startup::loneSurrogates()
{
    using namespace cvXmlForms;
    QFETCH(bool, service);
    QFETCH(int, form);
    QFETCH(int, payload);
    QFETCH(int, shape);

    Sandbox sandbox;
    const QString document = sandbox.path("document.xml");
    QString text;
    if (service) {
        rRequest request;
        request._GUID = QStringLiteral("{guid}");
        request.rPressRelease.rDocument._Title = QStringLiteral("A press release");
        request.rPressRelease.rEngines.push_back(12);
        text = request.toString();
    } else {
        aAutoOptions schedule;
        schedule._LogFile = sandbox.path("auto.log");
        schedule.aBatches.push_back(aBatch());
        schedule.aBatches.back()._ProjectName = sandbox.path("project.cvl");
        text = schedule.toString();
    }
    text = withPayload(text, Payload(payload));
    const QStringList arguments = service
        ? QStringList { "-debug", "-service", "-request", document, "-answer", sandbox.path("answer.xml") }
        : QStringList { "-debug", "-auto", document };
    const char *className = service ? "rRequest" : "aAutoOptions";

    // Each copy: refused, the run ends as one that has nothing to do.
    const auto refusedIn = [&](const QByteArray &bytes, qint64 &ms) {
        writeText(document, bytes);
        QFile::remove(sandbox.debugLog());
        const qint64 before = childrenCpuMs();
        const cvRunResult result = sandbox.run(arguments, kBinary, 60000);
        ms = childrenCpuMs() - before;
        CV_VERIFY_EXIT(result, service ? 0 : 2);
        QVERIFY(!QFile::exists(sandbox.path("answer.xml")));
        QVERIFY(!QFile::exists(sandbox.path("auto.log")));
    };
    // The processor time of the run (a loaded machine stretches the time
    // on the clock of either copy by several times), the least of three
    // runs each.
    const QByteArray plain = lonePlain(text, LoneShape(shape));
    const QByteArray hostile = lone(text, LoneShape(shape), Lone(form));
    qint64 plainMs = std::numeric_limits<qint64>::max();
    qint64 hostileMs = plainMs;
    for (int round = 0; round < 3; ++round) {
        qint64 ms = 0;
        refusedIn(plain, ms);
        if (QTest::currentTestFailed())
            return;
        plainMs = std::min(plainMs, ms);
        refusedIn(hostile, ms);
        if (QTest::currentTestFailed())
            return;
        hostileMs = std::min(hostileMs, ms);
    }
    const QStringList lines = Sandbox::logMessages(sandbox.debugLog());
    QVERIFY2(lines.contains(
                 QStringLiteral("Debug: The document holds U+D800, a character XML does not allow in %1")
                     .arg(QLatin1String(className))),
        qPrintable(lines.join(QLatin1Char('\n'))));
    qInfo("processor time: plain %lld ms, hostile %lld ms", plainMs, hostileMs);
    QVERIFY2(hostileMs <= 3 * plainMs,
        qPrintable(QStringLiteral("plain %1 ms, hostile %2 ms").arg(plainMs).arg(hostileMs)));
}

void tst_Startup::serviceRequest()
{
    Sandbox sandbox;
    rRequest request;
    request._GUID = QStringLiteral("{guid}");
    request.rPressRelease.rDocument._Title = QStringLiteral("A press release");
    request.rPressRelease.rEngines.push_back(12);
    QVERIFY(Sandbox::save(request, sandbox.path("job.xml")));

    const cvRunResult result = sandbox.run({ "-debug", "-service", "-request", sandbox.path("job.xml"),
        "-answer", sandbox.path("answer.xml"), "-queued", "2024-01-01T10:00:00" });
    // The request names no keyword: the run ends with the service code for
    // keywords that could not be stored, before any engine is stored or any
    // answer written.
    CV_VERIFY_EXIT(result, 3);
    QVERIFY(Sandbox::logMessages(sandbox.debugLog()).contains(QStringLiteral("Debug: doPressRelease()")));
    QVERIFY(!QFile::exists(sandbox.path("answer.xml")));
}

void tst_Startup::noSqlDrivers()
{
    Sandbox sandbox;
    // A copy of the program whose Qt finds no plugins at all (qt.conf beside
    // it), except the platform plugin, named separately.
    const QString app = sandbox.path("app");
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QDir().mkpath(sandbox.path("no-plugins")));
    QVERIFY(QFile::copy(kBinary, app + QStringLiteral("/corvelle")));
    writeText(app + QStringLiteral("/qt.conf"),
        "[Paths]\nPlugins=" + QFile::encodeName(sandbox.path("no-plugins")) + "\n");
    sandbox.environment().insert(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    sandbox.environment().remove(QStringLiteral("QT_PLUGIN_PATH"));

    const cvRunResult result
        = sandbox.run(QStringList { "-debug" } + sandbox.quickExit(), app + QStringLiteral("/corvelle"));
    CV_VERIFY_EXIT(result, 0);
    const QString log = readText(sandbox.debugLog());
    // Unattended, the box is written down and answered instead of waiting.
    QVERIFY2(log.contains(QLatin1String("\"SQL Driver Problem\" answered \"Terminate Application\"")),
        qPrintable(log));
    QVERIFY(log.contains(
        QLatin1String("Corvelle was unable to load the SQL Database Drivers and cannot continue.")));
    QVERIFY(log.contains(QStringLiteral("Driver Path: \"%1/sqldrivers/\"").arg(app)));
    // No main window was built.
    QVERIFY(!mainWindowCameUp(sandbox.settingsFile()));
}

void tst_Startup::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("onStandardError"); // else in the debug log
    QTest::addColumn<int>("exitCode");

    QTest::newRow("corrupt settings file") << "settings"
                                           << "is damaged" << false << 0;
    QTest::newRow("damaged dock layout")
        << "layout"
        << "stored layout of the tool bars and docks cannot be read" << false << 0;
    // The engine packs live in the data folder: without one the program has no
    // engines and ends with its "no engine packs" failure (code 1).
    QTest::newRow("data folder cannot be made") << "data"
                                                << "cannot be created or written" << true << 1;
    // Said before any log is open, so it goes to standard error.
    QTest::newRow("project in a missing folder") << "project"
                                                 << "Project file specified on commandline is missing: "
                                                    "\"/missing/folder/p.cvl\""
                                                 << true << 0;
}

void tst_Startup::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, onStandardError);
    QFETCH(int, exitCode);

    Sandbox sandbox;
    QStringList arguments { "-debug", "-auto", sandbox.path("empty-schedule.xml") };
    if (kind == QLatin1String("settings")) {
        static const char junk[] = "[geometry]\napp\\x=\xff\xfe\x01\n[[[\n=\n\0\x01\x02 garbage";
        writeText(sandbox.settingsFile(), QByteArray(junk, sizeof(junk) - 1));
    } else if (kind == QLatin1String("layout")) {
        writeText(sandbox.settingsFile(), "[geometry]\napp\\dockWindows=Quick Start [[[ garbage\n");
    } else if (kind == QLatin1String("data")) {
        // A plain file where the data folder should begin: nothing can be made there.
        writeText(sandbox.path("blocked"), "not a folder");
        sandbox.environment().insert(QStringLiteral("XDG_DATA_HOME"), sandbox.path("blocked/data"));
    } else {
        arguments << QStringLiteral("/missing/folder/p.cvl");
    }

    const cvRunResult result = sandbox.run(arguments);
    CV_VERIFY_EXIT(result, exitCode);
    if (exitCode == 0) {
        QCOMPARE(
            Sandbox::logMessages(sandbox.path("auto.log")), (QStringList { "Batch Started", "Batch Ended" }));
    } else {
        // Unattended, the failure box is written down and answered; the
        // program ends before its start runs any batch.
        const QStringList lines = Sandbox::logMessages(sandbox.path("auto.log"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).startsWith(QLatin1String("Message box \"Corvelle\" answered \"Terminate Application\" "
                                                      "(unattended): Failed loading the search engine packs!")),
            qPrintable(lines.at(0)));
    }
    if (onStandardError)
        QVERIFY2(result.standardError.contains(message), qPrintable(result.standardError));
    else
        QVERIFY2(readText(sandbox.debugLog()).contains(message), qPrintable(readText(sandbox.debugLog())));
    if (kind == QLatin1String("settings")) {
        // The program went on with defaults and wrote a readable file again.
        QSettings settings(sandbox.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        QVERIFY(settings.contains(QStringLiteral("mru/file/projects")));
    }
}

void tst_Startup::secondInstance_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("runtime folder") << true;
    // Qt has none when XDG_RUNTIME_DIR is unset and the folder it would make
    // in the temporary folder is taken (another user's, say).
    QTest::newRow("no runtime folder") << false;
}

// The instance lock is held for the run, in a folder of the user's own:
// never under a fixed name in the shared temporary folder, where another
// user could have put a link to a FIFO that the program cannot remove.
void tst_Startup::secondInstance()
{
    QFETCH(bool, runtimeFolder);
    Sandbox sandbox;
    QString lockFolder = sandbox.path("run");
    const QString temporary = sandbox.path("tmp");
    const QString taken
        = temporary + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    if (!runtimeFolder) {
        sandbox.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        sandbox.environment().insert(QStringLiteral("TMPDIR"), temporary);
        writeText(taken, "not a folder");
        lockFolder = sandbox.path("cache");
    }
    QProcess first;
    first.setProcessEnvironment(sandbox.environment());
    first.start(kBinary, { "-hide_splash", "-debug" });
    QVERIFY(first.waitForStarted());
    auto stop = qScopeGuard([&] {
        first.kill();
        first.waitForFinished();
    });
    // Up once it holds the instance lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFolder + QStringLiteral("/bexmoor.corvelle.6.lock")), 60000);

    const cvRunResult second = sandbox.run({ "-auto", sandbox.path("empty-schedule.xml") });
    CV_VERIFY_EXIT(second, 0);
    QCOMPARE(
        Sandbox::logMessages(sandbox.path("auto.log")), (QStringList { "Batch Started", "Batch Ended" }));
    QCOMPARE(first.state(), QProcess::Running);
    if (!runtimeFolder) {
        QCOMPARE(
            QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList { QFileInfo(taken).fileName() });
    }
}

// Folders that processes which no longer run left in the cache go at the
// next start; those of running processes stay, whatever their names say, and
// mail folders stay for an hour. Nothing goes that the user did not make, or
// that is reached through a link.
void tst_Startup::leftoverCacheFolders()
{
    Sandbox sandbox;
    const QString cache = sandbox.dataPath() + QStringLiteral("cache/");
    auto folder = [&cache](qint64 pid, const char *suffix) {
        const QString path = cache + QStringLiteral("corvelle-%1-%2").arg(pid).arg(QLatin1String(suffix));
        writeText(path + QStringLiteral("/1.2.r"), "results");
        return path;
    };
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("sleep"), { QStringLiteral("120") });
    QVERIFY(running.waitForStarted());
    auto stop = qScopeGuard([&running] {
        running.kill();
        running.waitForFinished();
    });
    const qint64 alive = running.processId();

    const QString ofEnded = folder(gone, "aaaaaa");
    const QString ofRunning = folder(alive, "bbbbbb");
    // The id of a running process that started after the folder last
    // changed: the process that made it is gone and its id was reused.
    const QString idReused = folder(alive, "cccccc");
    const timespec hourAgo[2] = { { 0, UTIME_OMIT }, { time(nullptr) - 3600, 0 } };
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(idReused).constData(), hourAgo, 0) == 0);
    // Locked by a running process: its id does not matter.
    const QString locked = folder(gone, "dddddd");
    QProcess holder;
    holder.start(QStringLiteral("flock"), { locked, QStringLiteral("sleep"), QStringLiteral("120") });
    QVERIFY(holder.waitForStarted());
    auto release = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    QTRY_VERIFY(
        QProcess::execute(QStringLiteral("flock"), { QStringLiteral("-n"), locked, QStringLiteral("true") }) != 0);
    // Not of this kind: no process id, or a link.
    const QString noId = cache + QStringLiteral("corvelle-x-eeeeee");
    writeText(noId + QStringLiteral("/1.2.r"), "results");
    writeText(sandbox.path("elsewhere/keep.r"), "kept");
    QVERIFY(QFile::link(sandbox.path("elsewhere"), cache + QStringLiteral("corvelle-%1-ffffff").arg(gone)));
    // Mail folders go by their age: their mailer may outlive the process.
    // Only the user's own, of the name the program gives them.
    const QString oldMail = cache + QStringLiteral("notify-OldAbc");
    const QString recentMail = cache + QStringLiteral("notify-NewAbc");
    const QString otherName = cache + QStringLiteral("notify-old");
    const QString othersMail = cache + QStringLiteral("notify-Others");
    const timespec twoHoursAgo[2] = { { 0, UTIME_OMIT }, { time(nullptr) - 7200, 0 } };
    for (const QString &mail : { oldMail, recentMail, otherName, othersMail }) {
        writeText(mail + QStringLiteral("/msg.txt"), "mail");
        if (mail != recentMail)
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(mail).constData(), twoHoursAgo, 0) == 0);
    }
    // Another user's, where only the superuser can make one.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QVERIFY(::chown(QFile::encodeName(othersMail).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }

    // A killed run's notes: only its own regular notes are read, and they
    // remove only what the program makes (an import's build file, a
    // settings copy of an earlier version), reached without links.
    const QString noted = cache + QStringLiteral("corvelle-%1-gggggg").arg(gone);
    const QString projects = sandbox.path("projects/");
    const QString linked = sandbox.path("linked");
    QVERIFY(QDir().mkpath(projects));
    QVERIFY(QFile::link(projects, linked));
    for (const char *name : { "p.import-Ab12Cd.cvl", "p.import-Ab12Cd.cvl-journal", "sales.backup.cvl",
             "corvelle-settings-Bylink/6.ini", "corvelle-settings-Inlink/6.ini" })
        writeText(projects + QLatin1String(name), "project");
    writeText(noted + QStringLiteral("/note-Ab12Cd"),
        (QStringList { projects + "p.import-Ab12Cd.cvl", projects + "p.import-Ab12Cd.cvl-journal",
             linked + "/corvelle-settings-Inlink", projects + "sales.backup.cvl" })
            .join(QLatin1Char('\n'))
            .toUtf8());
    writeText(
        sandbox.path("elsewhere/note"), (projects + QStringLiteral("corvelle-settings-Bylink")).toUtf8());
    QVERIFY(QFile::link(sandbox.path("elsewhere/note"), noted + QStringLiteral("/note-Cd34Ef")));

    CV_VERIFY_EXIT(sandbox.run(sandbox.quickExit()), 0);
    // Each entry that went or stayed wrongly, all told at once.
    const QList<std::pair<QString, bool>> stays { { oldMail, false }, { recentMail + "/msg.txt", true },
        { otherName + "/msg.txt", true }, { othersMail + "/msg.txt", superuser }, { ofEnded, false },
        { idReused, false }, { ofRunning + "/1.2.r", true }, { locked + "/1.2.r", true },
        { noId + "/1.2.r", true }, { sandbox.path("elsewhere/keep.r"), true }, { noted, false },
        { projects + "p.import-Ab12Cd.cvl", false }, { projects + "p.import-Ab12Cd.cvl-journal", false },
        { projects + "corvelle-settings-Bylink/6.ini", true },
        { projects + "corvelle-settings-Inlink/6.ini", true }, { projects + "sales.backup.cvl", true },
        { sandbox.path("elsewhere/note"), true } };
    QStringList wrong;
    for (const auto &[path, kept] : stays) {
        if (QFileInfo::exists(path) != kept)
            wrong << (kept ? QStringLiteral("gone: ") : QStringLiteral("left: ")) + path;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo(cache + QStringLiteral("corvelle-%1-ffffff").arg(gone)).isSymLink());
}

// While corvelle starts, an old mail folder is swapped, again and again,
// for a link to a folder of someone's: that folder keeps its files.
void tst_Startup::mailFolderSwappedDuringStart()
{
    Sandbox sandbox;
    const QString cache = sandbox.dataPath() + QStringLiteral("cache/");
    const QString mail = cache + QStringLiteral("notify-OldAbc");
    const QString link = cache + QStringLiteral("link");
    const QString victim = sandbox.path("victim");
    const timespec twoHoursAgo[2] = { { 0, UTIME_OMIT }, { time(nullptr) - 7200, 0 } };
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
    const QByteArray from = QFile::encodeName(mail);
    const QByteArray to = QFile::encodeName(link);

    // Whichever of the two names holds the link now.
    const auto clear = [](const QString &path) {
        return QFileInfo(path).isSymLink() ? QFile::remove(path) : QDir(path).removeRecursively();
    };
    for (int start = 1; start <= 20; ++start) {
        // Both of the same names, the victim's as old as a mail's.
        QVERIFY(clear(mail) && clear(link) && QDir(victim).removeRecursively());
        for (const QString &name : std::as_const(names)) {
            writeText(mail + QLatin1Char('/') + name, "mail");
            writeText(victim + QLatin1Char('/') + name, "victim's");
        }
        for (const QString &folder : { mail, victim })
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), twoHoursAgo, 0) == 0);
        QVERIFY(QFile::link(victim, link));

        std::atomic<bool> stop { false };
        std::thread swapper([&] {
            while (!stop)
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        });
        const cvRunResult result = sandbox.run(sandbox.quickExit());
        stop = true;
        swapper.join();
        CV_VERIFY_EXIT(result, 0);
        const QStringList kept = QDir(victim).entryList(QDir::Files, QDir::Name);
        QVERIFY2(kept == names,
            qPrintable(QStringLiteral("start %1: %2 of the victim's %3 files stayed")
                           .arg(QString::number(start), QString::number(kept.size()),
                               QString::number(names.size()))));
    }
}

void tst_Startup::commandLineGetters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("serviceMode");
    QTest::addColumn<QString>("requestFile");
    QTest::addColumn<QString>("answerFile");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("logFile");

    const QString system = QLocale::system().name();
    QTest::newRow("service mode") << QStringList { "-service", "-request", "r.xml", "-answer", "a.xml" }
                                  << true << "r.xml"
                                  << "a.xml" << system << "";
    QTest::newRow("service without answer") << QStringList { "-service", "-request", "r.xml" } << false << ""
                                            << "" << system << "";
    QTest::newRow("answer without service")
        << QStringList { "-request", "r.xml", "-answer", "a.xml" } << false << ""
        << "" << system << "";
    QTest::newRow("empty locale is C") << QStringList { "-locale" } << false << ""
                                       << ""
                                       << "C"
                                       << "";
    QTest::newRow("named locale") << QStringList { "-locale", "de_DE" } << false << ""
                                  << ""
                                  << "de_DE"
                                  << "";
    QTest::newRow("log file") << QStringList { "-logfile", "/tmp/main.log" } << false << ""
                              << "" << system << "/tmp/main.log";
}

void tst_Startup::commandLineGetters()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, serviceMode);
    QFETCH(QString, requestFile);
    QFETCH(QString, answerFile);
    QFETCH(QString, locale);
    QFETCH(QString, logFile);

    std::vector<QByteArray> storage { QByteArrayLiteral("corvelle") };
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    const vxCommandLine commandLine(int(argv.size()), argv.data(), vxCommandLine::Program::Corvelle);

    QCOMPARE(commandLine.isServiceMode(), serviceMode);
    QCOMPARE(commandLine.requestFile(), requestFile);
    QCOMPARE(commandLine.answerFile(), answerFile);
    QCOMPARE(commandLine.locale().name(), locale);
    QCOMPARE(commandLine.hasLogFile(), !logFile.isEmpty());
    QCOMPARE(commandLine.logFile(), logFile);
    QVERIFY(commandLine.logFilter().isNull());
}

void tst_Startup::sqlDriverText()
{
    QCOMPARE(sqlDriverProblemText(QStringLiteral("/opt/corvelle/sqldrivers/")),
        QStringLiteral(
            "Corvelle was unable to load the SQL Database Drivers and cannot continue.\r\n\r\n"
            "Driver Path: \"/opt/corvelle/sqldrivers/\"\r\n\r\nPlease reinstall the application. If "
            "the problem persists, please contact support at 'support@bexmoor.com'."));
}

void tst_Startup::messageHandlers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("debugLine"); // empty: dropped
    QTest::addColumn<QString>("eventEntry"); // type, id, category and message

    QTest::newRow("debug") << int(QtDebugMsg) << "a debug line"
                           << "Debug: a debug line"
                           << "Information\t0x40000001\t1\tCorvelle 6.0\ta debug line";
    QTest::newRow("info") << int(QtInfoMsg) << "an info line"
                          << "Debug: an info line"
                          << "Information\t0x40000001\t1\tCorvelle 6.0\tan info line";
    QTest::newRow("warning") << int(QtWarningMsg) << "a warning"
                             << "Warning: a warning"
                             << "Warning\t0x80000002\t1\tCorvelle 6.0\ta warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "a critical one"
                              << "Warning: a critical one"
                              << "Warning\t0x80000002\t1\tCorvelle 6.0\ta critical one";
    QTest::newRow("QPixmap dropped") << int(QtWarningMsg) << "QPixmap::scaled: Pixmap is a null pixmap"
                                     << ""
                                     << "";
    QTest::newRow("QDate dropped") << int(QtDebugMsg) << "QDate::fromString: bad format"
                                   << ""
                                   << "";
    QTest::newRow("qpixmap in lower case kept") << int(QtDebugMsg) << "qpixmap note"
                                                << "Debug: qpixmap note"
                                                << "Information\t0x40000001\t1\tCorvelle 6.0\tqpixmap note";
}

void tst_Startup::messageHandlers()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, debugLine);
    QFETCH(QString, eventEntry);

    QTemporaryDir dir;
    const QString debugFile = dir.filePath(QStringLiteral("debug.log"));
    vxLog *previous = debugLog;
    {
        vxEventLog log(debugFile);
        debugLog = &log;
        debugMessageHandler(QtMsgType(type), QMessageLogContext(), message);
        debugLog = previous;
    }
    QCOMPARE(
        Sandbox::logMessages(debugFile), debugLine.isEmpty() ? QStringList() : QStringList { debugLine });

    vxFolders appFolders(vxFolders::Variant::Main);
    QVERIFY(registerEventSource(
        QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"), QStringLiteral("x"), 3));
    clearEventLog();
    eventLogMessageHandler(QtMsgType(type), QMessageLogContext(), message);
    QStringList entries;
    for (const QString &line : readText(appFolders.dataPath() + QStringLiteral("eventlog/Bexmoor.log"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries << line.section(QLatin1Char('\t'), 1);
    QCOMPARE(entries, eventEntry.isEmpty() ? QStringList() : QStringList { eventEntry });
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
