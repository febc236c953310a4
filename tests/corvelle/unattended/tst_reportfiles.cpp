// Report files in the reports folder, end to end: the real corvelle opens a
// project (in the auto mode, which quits by itself).
// - Hostile definitions that nest elements 200,000 deep, hold 100,000
//   columns or expand to 60 MB of text, beside a good one: the open ends
//   promptly with the good report imported and each hostile file refused in
//   the log, saying why; the next open skips them unread.
// - Files a process read before are not read again by the next one unless
//   they changed or the project lacks their report; a damaged index of them
//   is ignored, and its entries for files elsewhere are dropped unread.
// - A report renamed by a plain UPDATE outside the program: the next open
//   imports the file of its old name and takes the file of its new name for
//   a duplicate, as the texts say.
// - A known file replaced by another definition of the same size and
//   modification time (rewritten in place, or another file renamed over it)
//   is read again, whichever module the old one was for; an index an earlier
//   build wrote is not trusted.
// - The index and the program's other own files of such a run (logs, event
//   log, locks) are never written through a link planted in their place.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include "aautooptions.h"
#include "cvopenwatch.h"
#include "crcustomreport.h"
#include "cvplantedlink.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxreportfileindex.h"
#include "vxxmlbinding.h"

namespace {

// A custom report of the first stock report, named name, written to path.
bool writeDefinition(const QString &path, const QString &name)
{
    crCustomReport report;
    report._ModuleID = 2000;
    report._StandardReportID = 1;
    report._GroupID = 1;
    report.crReportSettings._Name = name;
    return report.writeFile(path);
}

// A custom report of the first stock report for module, named name and a few
// characters, written to path exactly size bytes long (any size when
// negative): the name written, or an empty one when no name tried gives that
// size. A longer name makes a larger file, each length in a few variants.
QString writeDefinitionOfSize(const QString &path, int module, const QString &name, qint64 size)
{
    for (int length = 0; length <= 256; ++length) {
        for (int variant = 0; variant < 16; ++variant) {
            crCustomReport report;
            report._ModuleID = module;
            report._StandardReportID = 1;
            report._GroupID = 1;
            QByteArray extra;
            for (int part = 0; part < 2; ++part)
                extra += QCryptographicHash::hash(
                    QByteArray::number(variant * 2 + part), QCryptographicHash::Sha512)
                             .toHex();
            report.crReportSettings._Name = name + QString::fromLatin1(extra.left(length));
            if (!report.writeFile(path))
                return QString();
            if (size < 0 || QFileInfo(path).size() == size)
                return report.crReportSettings._Name;
        }
    }
    return QString();
}

// A whole ".cr" file of the text: compressed with its terminating zero.
QByteArray crFile(const QString &text)
{
    return vxXml::compress(text, true);
}

// The same for the text before, body repeated times, and after, compressed
// piece by piece: the test never holds the whole text, so that the memory a
// corvelle child shows is its own (a child starts from its parent's peak).
QByteArray crFileRepeated(
    const QByteArray &before, const QByteArray &body, int times, const QByteArray &after)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    const quint32 size = quint32(before.size() + qint64(body.size()) * times + after.size() + 1);
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(size, out.data());
    const auto feed = [&](const QByteArray &piece, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        char chunk[65536];
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(before, Z_NO_FLUSH);
    for (int i = 0; i < times; ++i)
        feed(body, Z_NO_FLUSH);
    feed(after + '\0', Z_FINISH);
    deflateEnd(&stream);
    return out;
}

QString definition(const QString &inside)
{
    return QStringLiteral("<!DOCTYPE crCustomReport>\n<crCustomReport _ModuleID=\"2000\" _StandardReportID=\"1\" "
                          "_GroupID=\"1\">%1</crCustomReport>\n")
        .arg(inside);
}

// An open remembers a definition file only once no later change could leave
// it the same stamp (vxReportFileIndex::isSettled); the tests change theirs
// just before an open, so they wait for that first.
void settleDefinitions(tUnattendedHome &home)
{
    const QDir folder(home.dataPath() + QStringLiteral("custom reports"));
    for (const QFileInfo &file : folder.entryInfoList({ QStringLiteral("*.cr") }, QDir::Files)) {
        QDeadlineTimer deadline(10000);
        while (!vxReportFileIndex::isSettled(
                   vxReportFileIndex::stampOf(file.absoluteFilePath()), vxReportFileIndex::now())
            && !deadline.hasExpired())
            QThread::msleep(5);
    }
}

// Opens project in a fresh corvelle -auto process: 1 when it opened watched,
// 0 when not, -1 when the run failed.
int openWatching(tUnattendedHome &home, const QString &project, const QString &watched)
{
    aTask task;
    task._Name = QStringLiteral("1200");
    if (tSaveOneTaskSchedule(home, task, project).isEmpty())
        return -1;
    cvOpenWatch watch(watched);
    if (!watch.isValid())
        return -1;
    settleDefinitions(home);
    // The limit only guards against a hang.
    const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    if (!result.finished || result.exitCode != 0)
        return -1;
    return watch.opened() ? 1 : 0;
}

bool makeProject(const QString &path)
{
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), QFileInfo(path).path())) {
        qWarning().noquote() << project.error();
        return false;
    }
    const QString file = currentProject.database();
    project.close();
    return QFile::rename(file, path);
}

// The names of the project's custom reports.
QStringList customReports(const QString &path)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT name FROM rk_custom_reports ORDER BY custom_report_id"), db);
            while (query.next())
                names << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return names;
}

} // namespace

class tst_ReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFilesAtProjectOpen();
    void knownFilesAtProjectOpen();
    void replacedFilesAtProjectOpen_data();
    void replacedFilesAtProjectOpen();
    void indexOfAnEarlierBuild();
    void outsideEntriesOfTheIndex();
    void renamedOutsideTheProgram();
    void ownFilesOfAnAutoRun_data();
    void ownFilesOfAnAutoRun();
};

void tst_ReportFiles::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    QVERIFY2(tRkProject::prepareFolders(), "the sql folder must be beside the test");
}

void tst_ReportFiles::hostileFilesAtProjectOpen()
{
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("reports.cvl"));
    QVERIFY(makeProject(project));

    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    const QString nested = folder + QStringLiteral("nested.cr");
    const QString columns = folder + QStringLiteral("columns.cr");
    QVERIFY(tWriteFile(nested,
        crFile(definition(QStringLiteral("<a>").repeated(200000) + QStringLiteral("</a>").repeated(200000)))));
    QVERIFY(QFileInfo(nested).size() < 4096);
    QVERIFY(tWriteFile(columns,
        crFile(definition(QStringLiteral("<crPositionSummary><crColumns>%1</crColumns></crPositionSummary>")
                              .arg(QStringLiteral("<vector/>").repeated(100000))))));
    // About 60 MB of text in 128 KB.
    const QString expanding = folder + QStringLiteral("expanding.cr");
    const QStringList around
        = definition(QStringLiteral("<crReportSettings><_Title>%1</_Title></crReportSettings>"))
              .split(QLatin1String("%1"));
    QVERIFY(tWriteFile(expanding,
        crFileRepeated(
            around.at(0).toUtf8(), QByteArrayLiteral("&lt;a&gt;"), 6600000, around.at(1).toUtf8())));
    QVERIFY(QFileInfo(expanding).size() < 256 * 1024);
    crCustomReport good;
    good._ModuleID = 2000;
    good._StandardReportID = 1;
    good._GroupID = 1;
    good.crReportSettings._Name = QStringLiteral("Good one");
    QVERIFY(good.writeFile(folder + QStringLiteral("good.cr")));

    aTask task;
    task._Name = QStringLiteral("1200");
    QVERIFY(!tSaveOneTaskSchedule(home, task, project).isEmpty());

    // Twice: the second open finds the refusals remembered.
    for (const bool again : { false, true }) {
        settleDefinitions(home);
        // The limit only guards against a hang: the open takes seconds.
        const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
        CV_VERIFY_EXIT(result, 0);
#ifndef __SANITIZE_ADDRESS__
        // No file costs what it expands to (the 60 MB text took 450 MB); a
        // sanitizer's shadow memory alone takes more than this bound.
        rusage children {};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &children), 0);
        QVERIFY2(children.ru_maxrss < 256 * 1024, qPrintable(QString::number(children.ru_maxrss)));
#endif
        const QStringList log = tUnattendedHome::logMessages(home.debugLog());
        const QString shown = log.join(QLatin1Char('\n'));
        if (!again) {
            QVERIFY2(log.contains(QStringLiteral("Warning: Refused custom report %1: elements nested deeper than "
                                                 "%2 levels")
                                      .arg(nested)
                                      .arg(vxXml::depthOf<crCustomReport>())),
                qPrintable(shown));
            QVERIFY2(log.contains(QStringLiteral("Warning: Refused custom report %1: more than %2 columns")
                                      .arg(columns)
                                      .arg(crCustomReport::maxColumns)),
                qPrintable(shown));
            QVERIFY2(
                log.contains(QStringLiteral("Warning: Refused custom report %1: more than %2 bytes of text")
                                 .arg(expanding)
                                 .arg(crCustomReport::maxTextSize)),
                qPrintable(shown));
        } else {
            for (const QString &file : { nested, columns, expanding })
                QVERIFY2(log.contains(QStringLiteral("Debug: Custom report refused before, not read again: ") + file),
                    qPrintable(shown));
            QVERIFY2(log.filter(QStringLiteral("Refused custom report")).isEmpty(), qPrintable(shown));
        }
        QCOMPARE(customReports(project), QStringList { QStringLiteral("Good one") });
    }
}

void tst_ReportFiles::knownFilesAtProjectOpen()
{
    tUnattendedHome home;
    const QString first = home.path(QStringLiteral("first.cvl"));
    const QString second = home.path(QStringLiteral("second.cvl"));
    QVERIFY(makeProject(first));
    QVERIFY(makeProject(second));
    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    QVERIFY(QDir().mkpath(folder));
    const auto write = [&folder](const QString &file, const QString &name) {
        return writeDefinition(folder + file, name);
    };
    QVERIFY(write(QStringLiteral("kept.cr"), QStringLiteral("Kept")));
    QVERIFY(write(QStringLiteral("changed.cr"), QStringLiteral("Changed")));
    const QString index = home.dataPath() + QStringLiteral("reportfiles.idx");
    const auto open = [&home](const QString &project, const QString &watched) {
        return openWatching(home, project, watched);
    };
    const QString kept = folder + QStringLiteral("kept.cr");

    QCOMPARE(open(first, kept), 1);
    QCOMPARE(customReports(first), (QStringList { "Changed", "Kept" }));
    QVERIFY(QFileInfo::exists(index));
    // Known and held by the project: not read.
    QCOMPARE(open(first, kept), 0);
    QCOMPARE(open(first, folder + QStringLiteral("changed.cr")), 0);
    QCOMPARE(customReports(first), (QStringList { "Changed", "Kept" }));

    // A file with a new size is read again.
    QVERIFY(write(QStringLiteral("changed.cr"), QStringLiteral("Changed again")));
    QCOMPARE(open(first, folder + QStringLiteral("changed.cr")), 1);
    QCOMPARE(customReports(first), (QStringList { "Changed", "Kept", "Changed again" }));
    // And one with a new time alone.
    QFile touched(kept);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();
    QCOMPARE(open(first, kept), 1);
    QCOMPARE(open(first, kept), 0);

    // A project that lacks a known file's report reads the file and gets it.
    QCOMPARE(open(second, kept), 1);
    QCOMPARE(customReports(second), (QStringList { "Changed again", "Kept" }));
    QCOMPARE(open(second, kept), 0);

    // A damaged index is said, ignored and written anew.
    QVERIFY(tWriteFile(index, tReadFile(index).left(40) + QByteArray(20, '\xff')));
    QFile::remove(home.debugLog());
    QCOMPARE(open(first, kept), 1);
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    QVERIFY2(
        log.contains(QStringLiteral("Warning: The index of report files is ignored and written anew: %1: not "
                                    "an index of report files")
                         .arg(index)),
        qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(customReports(first), (QStringList { "Changed", "Kept", "Changed again" }));
    QCOMPARE(open(first, kept), 0);
}

void tst_ReportFiles::replacedFilesAtProjectOpen_data()
{
    // The module of the definition replaced; 0: a file refused for nesting
    // too deep.
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("renamed"); // another file renamed over it, else rewritten in place
    QTest::newRow("this module's, rewritten in place") << 2000 << false;
    QTest::newRow("this module's, renamed over") << 2000 << true;
    QTest::newRow("other module's, rewritten in place") << 1000 << false;
    QTest::newRow("other module's, renamed over") << 1000 << true;
    QTest::newRow("refused, rewritten in place") << 0 << false;
}

// A known definition, or a refused file, replaced by a definition of the
// same size whose modification time is set to the old one (as a copy keeping
// times or `touch -r` leaves it): the next open reads it and imports it, as
// it does any other new one.
void tst_ReportFiles::replacedFilesAtProjectOpen()
{
    QFETCH(int, module);
    QFETCH(bool, renamed);
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("replaced.cvl"));
    QVERIFY(makeProject(project));
    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("report.cr");
    QString first;
    if (module != 0) {
        first = writeDefinitionOfSize(file, module, QStringLiteral("The first one "), -1);
        QVERIFY(!first.isEmpty());
    } else {
        // A title that compresses badly makes it as large as a definition.
        QByteArray title;
        for (int part = 0; part < 8; ++part)
            title += QCryptographicHash::hash(QByteArray::number(part), QCryptographicHash::Sha512).toHex();
        QVERIFY(tWriteFile(file,
            crFile(definition(QStringLiteral("<crReportSettings><_Name>Refused</_Name><_Title>%1</_Title>"
                                             "</crReportSettings>")
                                  .arg(QString::fromLatin1(title))
                + QStringLiteral("<a>").repeated(1000) + QStringLiteral("</a>").repeated(1000)))));
    }
    const QStringList before = module == 2000 ? QStringList { first } : QStringList();

    QCOMPARE(openWatching(home, project, file), 1);
    QCOMPARE(customReports(project), before);
    // Known now: the next open does not read it.
    QCOMPARE(openWatching(home, project, file), 0);

    struct stat old = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &old), 0);
    const QString scratch = home.path(QStringLiteral("scratch/report.cr"));
    QVERIFY(QDir().mkpath(QFileInfo(scratch).path()));
    const QString second = writeDefinitionOfSize(scratch, 2000, QStringLiteral("Second "), old.st_size);
    QVERIFY2(!second.isEmpty(), "no definition of the same size");
    // The old modification time to the nanosecond, as `touch -r` sets it.
    const timespec times[2] = { old.st_atim, old.st_mtim };
    if (renamed) {
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(scratch).constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(file).constData()), 0);
    } else {
        QVERIFY(tWriteFile(file, tReadFile(scratch)));
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }
    struct stat now = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
    QCOMPARE(qint64(now.st_size), qint64(old.st_size));
    QCOMPARE(qint64(now.st_mtim.tv_sec), qint64(old.st_mtim.tv_sec));
    QCOMPARE(qint64(now.st_mtim.tv_nsec), qint64(old.st_mtim.tv_nsec));
    QCOMPARE(now.st_ino != old.st_ino, renamed);

    const int read = openWatching(home, project, file);
    QCOMPARE(customReports(project), before + QStringList { second });
    QCOMPARE(read, 1);
    QCOMPARE(openWatching(home, project, file), 0);
}

// The index as the build before this one wrote it (its version 1: a file's
// size and modification time in milliseconds), claiming that a definition
// of this module is another module's: its entries prove nothing, so the file
// is read and imported, and the index written anew is used from then on.
void tst_ReportFiles::indexOfAnEarlierBuild()
{
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("earlier.cvl"));
    QVERIFY(makeProject(project));
    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("kept.cr");
    QVERIFY(writeDefinition(file, QStringLiteral("Kept")));
    const QFileInfo info(file);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QByteArray("Corvelle report files") << quint32(1) << quint32(1);
        out << info.absoluteFilePath() << info.size() << info.lastModified().toMSecsSinceEpoch()
            << qint32(1000) << qint32(1) << qint32(1) << QByteArray(32, 'x');
    }
    const QString index = home.dataPath() + QStringLiteral("reportfiles.idx");
    QVERIFY(tWriteFile(index, bytes));

    const int read = openWatching(home, project, file);
    QCOMPARE(customReports(project), QStringList { QStringLiteral("Kept") });
    QCOMPARE(read, 1);
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    QVERIFY2(log.filter(QStringLiteral("index of report files")).isEmpty(), qPrintable(log.join(u'\n')));
    QCOMPARE(openWatching(home, project, file), 0);
    QCOMPARE(customReports(project), QStringList { QStringLiteral("Kept") });
}

// A forged index with entries for 100,000 files outside the reports folders
// (a FIFO and a watched file among them) beside the real ones: the outside
// files are never opened, the real entries stay in use, a new file's entry
// is written (the outside ones no longer crowd it out) and the outside
// entries are gone from the file.
void tst_ReportFiles::outsideEntriesOfTheIndex()
{
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("outside.cvl"));
    QVERIFY(makeProject(project));
    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    QVERIFY(QDir().mkpath(folder));
    const auto write = [&folder](const QString &file, const QString &name) {
        return writeDefinition(folder + file, name);
    };
    QVERIFY(write(QStringLiteral("kept.cr"), QStringLiteral("Kept")));
    const QString index = home.dataPath() + QStringLiteral("reportfiles.idx");
    aTask task;
    task._Name = QStringLiteral("1200");
    QVERIFY(!tSaveOneTaskSchedule(home, task, project).isEmpty());
    const auto open = [&home] {
        settleDefinitions(home);
        const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
        return result.finished && result.exitCode == 0;
    };
    QVERIFY(open());

    // The real entry, as the program makes it, and the forged ones.
    const QString outside = home.path(QStringLiteral("outside/"));
    QVERIFY(QDir().mkpath(outside));
    const QString watched = outside + QStringLiteral("watched.cr");
    QVERIFY(tWriteFile(watched, tReadFile(folder + QStringLiteral("kept.cr"))));
    const QString fifoPath = outside + QStringLiteral("fifo.cr");
    cvFifo fifo(fifoPath);
    QVERIFY(fifo.isValid());
    const QFileInfo kept(folder + QStringLiteral("kept.cr"));
    crCustomReport document;
    QVERIFY(document.readFile(kept.absoluteFilePath()));
    const vxReportFileIndex::Entry entry
        = vxReportFileIndex::entry(document, vxReportFileIndex::stampOf(kept.absoluteFilePath()));
    // Forged as looked at well after the real file's last change, which a
    // file system keeping whole seconds would otherwise not have settled.
    const qint64 now = vxReportFileIndex::now() + qint64(3) * 1000000000;
    vxReportFileIndex forged;
    forged.insert(kept.absoluteFilePath(), entry, now);
    const QStringList special { watched, fifoPath, folder + QStringLiteral("../escaped.cr") };
    for (const QString &path : special)
        forged.insert(path, entry, now);
    for (int i = 1 + int(special.size()); i < vxReportFileIndex::maxEntries; ++i)
        forged.insert(outside + QStringLiteral("f%1.cr").arg(i), entry, now);
    QVERIFY(forged.save(index));
    const qint64 forgedSize = QFileInfo(index).size();

    QVERIFY(write(QStringLiteral("new.cr"), QStringLiteral("New")));
    cvOpenWatch watch(watched);
    cvOpenWatch keptWatch(kept.absoluteFilePath());
    QVERIFY(watch.isValid() && keptWatch.isValid());
    QVERIFY(open());
    QVERIFY(!watch.opened());
    QCOMPARE(fifo.released(), 0);
    QVERIFY2(!keptWatch.opened(), "the real entries were not used");
    QCOMPARE(customReports(project), (QStringList { "Kept", "New" }));
    QVERIFY(QFileInfo(index).size() < forgedSize / 1000);

    // The new file's entry was kept: the next open reads no file at all.
    cvOpenWatch newWatch(folder + QStringLiteral("new.cr"));
    QVERIFY(newWatch.isValid());
    QVERIFY(open());
    QVERIFY(!newWatch.opened());
    QVERIFY(!keptWatch.opened());
}

// The project's kept outline of the report still names it as it was; its
// texts do not.
void tst_ReportFiles::renamedOutsideTheProgram()
{
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("renamed.cvl"));
    QVERIFY(makeProject(project));
    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeDefinition(folder + QStringLiteral("old.cr"), QStringLiteral("Old name")));
    aTask task;
    task._Name = QStringLiteral("1200");
    QVERIFY(!tSaveOneTaskSchedule(home, task, project).isEmpty());
    const auto open = [&home] {
        const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
        return result.finished && result.exitCode == 0;
    };
    QVERIFY(open());
    QCOMPARE(customReports(project), QStringList { QStringLiteral("Old name") });

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rename"));
        db.setDatabaseName(project);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            QStringLiteral("UPDATE rk_custom_reports SET name='New name', "
                           "rs=replace(rs, '<_Name>Old name</_Name>', '<_Name>New name</_Name>')")));
        QCOMPARE(query.numRowsAffected(), 1);
        QVERIFY(
            query.exec(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports WHERE rs LIKE '%New name%'")));
        QVERIFY(query.next() && query.value(0).toInt() == 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rename"));
    QVERIFY(writeDefinition(folder + QStringLiteral("new.cr"), QStringLiteral("New name")));
    QVERIFY(open());
    QCOMPARE(customReports(project), (QStringList { "New name", "Old name" }));
}

void tst_ReportFiles::ownFilesOfAnAutoRun_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < cvPlantedLink::kinds; ++kind)
        QTest::newRow(qPrintable(cvPlantedLink::kindName(kind))) << kind;
}

// A link in the place of each file that a real auto run writes for itself:
// the run ends as usual, no link's target is written, made or opened, and
// each file is a regular file of its folder afterwards (or gone, for the
// locks a process removes as it ends).
void tst_ReportFiles::ownFilesOfAnAutoRun()
{
    QFETCH(int, kind);
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("own.cvl"));
    QVERIFY(makeProject(project));
    crCustomReport report;
    report._ModuleID = 2000;
    report._StandardReportID = 1;
    report._GroupID = 1;
    report.crReportSettings._Name = QStringLiteral("Own");
    QVERIFY(QDir().mkpath(home.dataPath() + QStringLiteral("custom reports")));
    QVERIFY(report.writeFile(home.dataPath() + QStringLiteral("custom reports/own.cr")));
    aTask task;
    task._Name = QStringLiteral("1200");
    QVERIFY(!tSaveOneTaskSchedule(home, task, project).isEmpty());

    const QString data = home.dataPath();
    const QString index = data + QStringLiteral("reportfiles.idx");
    const QString debugLog = home.debugLog();
    const QString eventLog = data + QStringLiteral("eventlog/Bexmoor.log");
    const QString sources = data + QStringLiteral("eventlog/Bexmoor.sources");
    const QString settingsLock = home.settingsFile() + QStringLiteral(".lock");
    const QString instanceLock = home.path(QStringLiteral("run/bexmoor.corvelle.6.lock"));
    const QStringList names { index, debugLog, eventLog, sources, settingsLock, instanceLock };
    std::vector<std::unique_ptr<cvPlantedLink>> links;
    for (const QString &name : names) {
        links.push_back(std::make_unique<cvPlantedLink>(name, kind, home.path(QStringLiteral("elsewhere"))));
        QVERIFY2(links.back()->isValid(), qPrintable(name));
    }

    settleDefinitions(home);
    // "keep": the debug log is appended to, not made anew.
    const cvRunResult result
        = home.run({ "-debug", "keep", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, 0);
    for (const auto &link : links) {
        QVERIFY2(
            link->untouched().isEmpty(), qPrintable(link->name() + QStringLiteral(": ") + link->untouched()));
        QVERIFY2(cvPlantedLink::entryKind(link->name()) != QLatin1String("link"), qPrintable(link->name()));
    }
    for (const QString &name : { index, debugLog, eventLog, sources })
        QCOMPARE(cvPlantedLink::entryKind(name), QStringLiteral("file"));
    QCOMPARE(customReports(project), QStringList { QStringLiteral("Own") });
    const QStringList log = tUnattendedHome::logMessages(debugLog);
    QVERIFY2(!log.filter(QStringLiteral("App Version")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(!log.filter(index + QStringLiteral(" was a symbolic link")).isEmpty(),
        qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(tReadFile(sources).contains("[Corvelle 6.0]"));
    QVERIFY(tReadFile(eventLog).contains("Data Folder"));
    // The index names the file (as UTF-16, big-endian).
    QByteArray name;
    for (const QChar c : QStringLiteral("/own.cr"))
        name.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    QVERIFY(tReadFile(index).contains(name));
}

QTEST_GUILESS_MAIN(tst_ReportFiles)
#include "tst_reportfiles.moc"
