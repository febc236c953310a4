// Filling the report tree from the project's report tables, and the custom
// report files of the two reports folders.

#include "vxreportmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QThread>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include "crcustomreport.h"
#include "vxchartwidget.h"
#include "vxcustomreportitem.h"
#include "vxcustomreportoutline.h"
#include "vxcustomreportrows.h"
#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxreportbuilder.h"
#include "vxreportfileindex.h"
#include "vxreportingfactory.h"
#include "vxreportkeys.h"
#include "vxreportslistview.h"
#include "vxsqldialect.h"
#include "vxsqldigest.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"
#include "vxstandardreportitem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// One stock report row of a fill query, read while the lock is held.
struct TreeRow
{
    int groupId = 0;
    QString stockName;
    int stockId = 0;
};

// How many custom reports one statement names by id.
constexpr int kIdsPerStatement = 500;

// The digests (vxSqlDigest) of rs and of the start of rc the database
// computes, as two more columns of a statement over the custom report table;
// "NULL, NULL" where it cannot.
QString textDigestColumns(const QSqlDatabase &db)
{
    const QString rs = vxSqlDigest::expression(db, QStringLiteral("rs"));
    const QString rcStart
        = vxSqlDigest::expression(db, QStringLiteral("rc"), vxCustomReportOutline::columnsStartSize + 1);
    if (rs.isEmpty() || rcStart.isEmpty())
        return QStringLiteral("NULL, NULL");
    return rs + QStringLiteral(", ") + rcStart;
}

// The outlines of the custom reports ids as their texts tell them now, read
// from rs and the start of rc; made ones the ids of those that differ from
// what the project keeps. Those of many reports come from one pass over the
// table, in its own order: the texts of thousands of them are never held at
// once. A report in kept whose outline was made from the same texts keeps it:
// where the database cannot digest the texts, an open checks them here.
void readOutlines(QSqlDatabase &db, const QString &prefix, const QList<int> &ids, int rowCount,
    const QHash<int, vxCustomReportOutline> &kept, QHash<int, vxCustomReportOutline> &outlines,
    QSet<int> &made)
{
    const QString select = QStringLiteral("SELECT custom_report_id, rs, substr(rc, 1, ")
        + QString::number(vxCustomReportOutline::columnsStartSize + 1) + QStringLiteral("), ")
        + textDigestColumns(db) + QStringLiteral(" FROM ") + prefix + QStringLiteral("custom_reports");
    QStringList statements;
    if (ids.size() > rowCount / 2) {
        statements << select;
    } else {
        for (qsizetype at = 0; at < ids.size(); at += kIdsPerStatement) {
            QStringList named;
            for (const int id : ids.mid(at, kIdsPerStatement))
                named << QString::number(id);
            statements << select + QStringLiteral(" WHERE custom_report_id IN (") + named.join(u',')
                    + QLatin1Char(')');
        }
    }
    const QSet<int> wanted(ids.cbegin(), ids.cend());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (const QString &statement : std::as_const(statements)) {
        query.exec(statement);
        // Without them the rows are listed all the same, each built when asked.
        if (!checkSqlError(query, QString()) || !query.isActive())
            return;
        vxSqlRows read(query);
        while (read.next()) {
            const int id = query.value(0).toInt();
            if (!wanted.contains(id))
                continue;
            const QString rs = query.value(1).toString();
            const QString rcStart = query.value(2).toString();
            // The database's digests where it gives them, of the texts this
            // statement read.
            QByteArray digest = query.value(3).toString().toLatin1() + query.value(4).toString().toLatin1();
            if (digest.isEmpty())
                digest = vxCustomReportOutline::digestOf(db, rs, rcStart);
            const auto known = kept.constFind(id);
            if (known != kept.cend() && known->digest == digest) {
                outlines.insert(id, *known);
                continue;
            }
            vxCustomReportOutline outline = vxCustomReportOutline::ofStart(rs, rcStart);
            outline.digest = digest;
            outlines.insert(id, outline);
            made.insert(id);
        }
        // The outlines read before the failure are each whole; the others'
        // reports are built when asked.
        if (read.readFailed()) {
            checkSqlError(read.error(), QString());
            return;
        }
        query.finish();
    }
}

// Keeps the outlines read from the texts, for the next open: in one
// transaction, given up at the first failure (a read-only project, a user
// who may not write) without a word, as the tree has them all the same.
void storeOutlines(QSqlDatabase &db, const QString &prefix, const QHash<int, vxCustomReportOutline> &outlines)
{
    if (outlines.isEmpty())
        return;
    vxSqlTransaction transaction(db);
    if (!transaction.isActive())
        return;
    QSqlQuery update(db);
    bool stored = update.prepare(
        QStringLiteral("UPDATE %1custom_reports SET %2=? WHERE custom_report_id=?")
            .arg(prefix, vxCustomReportOutline::columnName()));
    for (auto it = outlines.cbegin(); stored && it != outlines.cend(); ++it) {
        update.addBindValue(it->toStored());
        update.addBindValue(it.key());
        stored = transaction.exec(update);
    }
    update.finish();
    if (!stored || !transaction.commit()) {
        const QString why = transaction.why().isEmpty() ? update.lastError().text() : transaction.why();
        qDebug("The custom reports' outlines were not kept: %s", qUtf8Printable(why));
        transaction.rollback();
    }
}

// The stock report rows of the statement; false when it failed (no rows
// then).
bool readTreeRows(const QString &sql, QList<TreeRow> &rows)
{
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.exec(sql);
    if (!checkSqlError(query, QString()) || !query.isActive())
        return false;
    vxSqlRows read(query);
    while (read.next()) {
        TreeRow row;
        row.groupId = query.value(1).toInt();
        row.stockName = query.value(2).toString();
        row.stockId = query.value(3).toInt();
        rows.append(row);
    }
    if (!read.readFailed())
        return true;
    checkSqlError(read.error(), QString());
    rows.clear();
    return false;
}

// The custom reports, each stock report's in the tree's order, with their
// outlines: the stored ones where the project keeps them and they were made
// from the texts as they are (one statement over the custom report table,
// whose digests of the texts the database computes); the rows without such
// a one get theirs from their texts, and keep it. Empty when the statement
// failed.
vxCustomReportRows readCustomRows(const QString &prefix, bool outlinesStored)
{
    vxCustomReportRows custom;
    vxDatabaseLocker locker;
    if (!locker)
        return custom;
    QSqlDatabase &db = *locker.database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // With the kept outlines, the digests of the texts as they are now: a
    // statement of the user's own, or an older release that writes no
    // outline, may have changed them since.
    const QString digests = outlinesStored ? textDigestColumns(db) : QStringLiteral("NULL, NULL");
    const bool digested = digests != QLatin1String("NULL, NULL");
    query.exec(
        QStringLiteral("SELECT custom_report_id, standard_report_id, name, %1, %2 FROM %3custom_reports "
                       "ORDER BY standard_report_id, display_order, custom_report_id")
            .arg(outlinesStored ? vxCustomReportOutline::columnName() : QStringLiteral("NULL"), digests,
                prefix));
    if (!checkSqlError(query, QString()) || !query.isActive())
        return custom;
    QList<vxCustomReportRow> &rows = custom.rows;
    QList<qsizetype> unread; // rows without an outline of their texts as they are
    QHash<int, vxCustomReportOutline> kept; // outlines to check against the texts
    vxSqlRows read(query);
    while (read.next()) {
        vxCustomReportRow row;
        row.customId = query.value(0).toInt();
        if (row.customId <= 0)
            continue;
        row.stockId = query.value(1).toInt();
        row.name = query.value(2).toString();
        if (!outlinesStored || !vxCustomReportOutline::fromStored(query.value(3).toString(), row.outline)) {
            unread << rows.size();
        } else if (!digested) {
            unread << rows.size();
            kept.insert(row.customId, row.outline);
        } else if (row.outline.digest
            != query.value(4).toString().toLatin1() + query.value(5).toString().toLatin1()) {
            unread << rows.size();
        }
        rows.append(std::move(row));
    }
    // Some of the custom reports are no list of them.
    if (read.readFailed()) {
        checkSqlError(read.error(), QString());
        return vxCustomReportRows();
    }
    query.finish();
    // Sorted as the statement sorts them, which is by id for any id stored
    // as a number: anything else keeps each stock report's rows in their
    // order all the same.
    const auto byStockId
        = [](const vxCustomReportRow &a, const vxCustomReportRow &b) { return a.stockId < b.stockId; };
    if (!std::is_sorted(rows.cbegin(), rows.cend(), byStockId)) {
        QList<qsizetype> order(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [&rows](qsizetype a, qsizetype b) { return rows.at(a).stockId < rows.at(b).stockId; });
        QList<qsizetype> place(rows.size());
        QList<vxCustomReportRow> sorted;
        sorted.reserve(rows.size());
        for (const qsizetype i : std::as_const(order)) {
            place[i] = sorted.size();
            sorted.append(std::move(rows[i]));
        }
        rows = std::move(sorted);
        for (qsizetype &i : unread)
            i = place.at(i);
    }
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i + 1;
        while (end < rows.size() && rows.at(end).stockId == rows.at(i).stockId)
            ++end;
        custom.byStock.insert(rows.at(i).stockId, { i, end });
        i = end;
    }
    if (unread.isEmpty())
        return custom;
    QList<int> ids;
    ids.reserve(unread.size());
    for (const qsizetype i : std::as_const(unread))
        ids << rows.at(i).customId;
    QHash<int, vxCustomReportOutline> outlines;
    QSet<int> made;
    readOutlines(db, prefix, ids, int(rows.size()), kept, outlines, made);
    // A row whose texts could not be read tells nothing: its report is made
    // for what the outline would have told.
    for (const qsizetype i : std::as_const(unread))
        rows[i].outline = outlines.value(rows.at(i).customId);
    if (outlinesStored) {
        for (auto it = outlines.begin(); it != outlines.end();)
            it = made.contains(it.key()) ? std::next(it) : outlines.erase(it);
        storeOutlines(db, prefix, outlines);
    }
    return custom;
}

// A report's outline as its texts tell it now, kept when the stored one says
// otherwise (the texts were changed by a statement of the user's own).
void correctOutline(const QString &prefix, int customId, const vxCustomReportOutline &listed,
    const QString &rs, const QString &rc)
{
    vxCustomReportOutline now = vxCustomReportOutline::ofTexts(rs, rc);
    if (now == listed)
        return;
    vxDatabaseLocker locker;
    if (!locker || !vxCustomReportOutline::isStored(*locker.database(), prefix))
        return;
    // Of the texts read: were they changed again since, the next open sees it.
    now.digest
        = vxCustomReportOutline::digestOf(*locker.database(), rs, vxCustomReportOutline::columnsStart(rc));
    QSqlQuery update(*locker.database());
    update.prepare(QStringLiteral("UPDATE %1custom_reports SET %2=? WHERE custom_report_id=?")
                       .arg(prefix, vxCustomReportOutline::columnName()));
    update.addBindValue(now.toStored());
    update.addBindValue(customId);
    if (!update.exec())
        qDebug("The outline of custom report %d was not corrected: %s", customId,
            qUtf8Printable(update.lastError().text()));
}

// The stored texts of a custom report; false, saying why, when its row could
// not be read.
bool readStoredTexts(const QString &prefix, int customId, QString &rs, QString &rf, QString &rc, QString &error)
{
    vxDatabaseLocker locker;
    if (!locker) {
        error = vxReportManager::tr("no project is open");
        return false;
    }
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT rs, rf, rc FROM %1custom_reports WHERE custom_report_id=?").arg(prefix));
    query.addBindValue(customId);
    query.exec();
    if (!checkSqlError(query, QString()) || !query.isActive()) {
        error = vxReportManager::tr("the project could not be read");
        return false;
    }
    if (!query.next()) {
        error = vxSqlRows::readFailed(query) ? vxReportManager::tr("the project could not be read")
                                             : vxReportManager::tr("it is no longer in the project");
        checkSqlError(query, QString());
        return false;
    }
    rs = query.value(0).toString();
    rf = query.value(1).toString();
    rc = query.value(2).toString();
    return true;
}

// A file's stamp is asked of the system: the time of a QFileInfo goes through
// the local time zone, which costs more than the look-up itself when a folder
// holds thousands of files.
using FileStamp = vxReportFileIndex::Stamp;

// The definition files of a reports folder as a listing of it by name
// (case aside) shows them: the files, and links to files, whose names end in
// ".cr" (in any case), not hidden ones; each with its stamp. One read of the
// folder and one look-up per file: a QFileInfo for each would cost more than
// the rest of a known file.
struct FolderFile
{
    QString name;
    FileStamp stamp;
};

// The names and stamps of the files among names[from, to) of folder dirFd,
// each at its place in files; an entry that is no file (or a link to none)
// is left without a name.
void stampFiles(int dirFd, const QList<QByteArray> &names, qsizetype from, qsizetype to, FolderFile *files)
{
    for (qsizetype i = from; i < to; ++i) {
        // Followed as the listing follows links; a broken one is no file.
        struct stat status {};
        if (::fstatat(dirFd, names.at(i).constData(), &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        FolderFile &file = files[i];
        file.name = QFile::decodeName(names.at(i));
        file.stamp = vxReportFileIndex::stampOf(status);
    }
}

// A job run on a thread of its own beside the caller's work, joined when this
// goes: a plain thread, so that the join is a happens-before the sanitizer sees
// (a pool's hand-over is inside Qt, which it cannot look into). Where no
// thread can be had, the job runs at once on the caller's.
class BesideThread
{
public:
    BesideThread() = default;
    BesideThread(const BesideThread &) = delete;
    BesideThread &operator=(const BesideThread &) = delete;
    ~BesideThread()
    {
        if (_thread.joinable())
            _thread.join();
    }

    template <class Job>
    void run(Job job)
    {
        try {
            _thread = std::thread(job);
        } catch (const std::system_error &) {
            job();
        }
    }

private:
    std::thread _thread;
};

// Below this many files for each, another thread for the look-ups costs more
// than it saves.
constexpr qsizetype kFilesStampedAlone = 512;
constexpr int kMostStampingThreads = 4;

// The files of the folder, in no order.
QList<FolderFile> definitionFiles(const QString &path)
{
    QList<FolderFile> files;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return files;
    const int dirFd = ::dirfd(dir);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        const size_t length = std::strlen(name);
        if (name[0] == '.' || length < 3 || name[length - 3] != '.' || (name[length - 2] | 0x20) != 'c'
            || (name[length - 1] | 0x20) != 'r')
            continue;
        names.append(QByteArray(name, qsizetype(length)));
    }
    // A look-up per file is mostly time in the system, which more threads
    // share for a folder of thousands.
    QList<FolderFile> stamped(names.size());
    FolderFile *out = stamped.data();
    const qsizetype count = names.size();
    const int threads = int(std::clamp<qsizetype>(
        count / kFilesStampedAlone, 1, std::clamp(QThread::idealThreadCount(), 1, kMostStampingThreads)));
    {
        std::array<BesideThread, kMostStampingThreads - 1> others;
        for (int t = 1; t < threads; ++t) {
            const qsizetype from = count * t / threads;
            const qsizetype to = count * (t + 1) / threads;
            others[t - 1].run([dirFd, &names, from, to, out] { stampFiles(dirFd, names, from, to, out); });
        }
        stampFiles(dirFd, names, 0, count / threads, out);
    }
    ::closedir(dir);
    files.reserve(stamped.size());
    for (FolderFile &file : stamped) {
        if (!file.name.isNull())
            files.append(std::move(file));
    }
    return files;
}

// Sorts indices of files as a listing of their folder by name (case aside)
// shows them; names that differ in case alone in a fixed order.
void sortByName(const QList<FolderFile> &files, QList<qsizetype> &indices)
{
    QList<QString> lowered(files.size()); // the sort keys, by file
    for (const qsizetype i : std::as_const(indices))
        lowered[i] = files.at(i).name.toLower();
    std::sort(indices.begin(), indices.end(), [&](qsizetype a, qsizetype b) {
        const int byLowered = lowered.at(a).compare(lowered.at(b));
        return byLowered != 0 ? byLowered < 0 : files.at(a).name < files.at(b).name;
    });
}

// How a report file of the reports folders (an absolute path) is remembered
// when it was refused: by its whole stamp, so that a file put in its place
// is read, whatever its size and times.
QString refusedEntry(const QString &path, const FileStamp &stamp)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(QString::number(stamp.size), QString::number(stamp.modified), QString::number(stamp.changed),
            QString::number(stamp.device), QString::number(stamp.inode), path);
}

constexpr int kRememberedRefusals = 50;

// Preparing a stock report is most of what a tree costs, and a run needs one
// of them, if any: each is made when its item is first asked for it.
vxReportItem::Maker stockReportMaker(const vxReportingFactory *factory, int groupId, int stockId,
    const std::function<void(vxReportBuilder *)> &connect)
{
    return [factory, groupId, stockId, connect]() -> vxReportBuilder * {
        vxReportBuilder *report = factory->create(groupId, stockId);
        if (report)
            connect(report);
        return report;
    };
}

} // namespace

vxReportBuilder *vxMakeCustomReport(
    const vxCustomReportMaking &making, int groupId, const vxCustomReportRow &row)
{
    const QString &prefix = making.prefix;
    vxReportBuilder *report = making.factory->create(groupId, row.stockId);
    if (!report)
        return nullptr;
    making.connect(report);
    report->setCustomReportId(row.customId);
    QString rs, rf, rc;
    QString damage;
    crCustomReport::Check check;
    const bool textsRead = readStoredTexts(prefix, row.customId, rs, rf, rc, damage);
    if (textsRead)
        correctOutline(prefix, row.customId, row.outline, rs, rc);
    if (!textsRead) {
        // Said as it is.
    } else if (!check.add<crReportSettings>(rs) || !check.add<crReportFilters>(rf)
        || !check.add<crPositionSummary>(rc)) {
        damage = vxReportManager::tr("it holds %1").arg(check.refusal());
    } else {
        const bool settingsRead = report->setReportSettingsXml(rs);
        const bool filtersRead = report->setReportFiltersXml(rf);
        const bool columnsRead = report->setReportColumnsXml(rc);
        if (!settingsRead)
            damage = vxReportManager::tr("its settings do not parse");
        else if (!filtersRead)
            damage = vxReportManager::tr("its filters do not parse");
        else if (!columnsRead)
            damage = vxReportManager::tr("its columns do not parse");
    }
    if (!damage.isEmpty()) {
        qWarning("Damaged custom report %d: %s", row.customId, qUtf8Printable(damage));
        report->setDamaged(damage);
        // Messages name it as the table does.
        crReportSettings named = report->settings();
        named._Name = row.name;
        report->setSettings(named);
    }
    report->prepare();
    return report;
}

namespace {

bool hasStoredOutlines(const QString &prefix)
{
    vxDatabaseLocker locker;
    return locker && vxCustomReportOutline::isStored(*locker.database(), prefix);
}

// One reports folder of a scan: what the GUI thread knew of it before the
// scan started, then what the scan found.
struct ScannedFolder
{
    QString key;
    QString path; // as the folders give it
    bool exists = false;
    bool plain = true; // no locale subfolder: a file's path is filePrefix and its name
    QString filePrefix; // absolute and clean, ending in "/"
    QString indexFolder; // what the index knows the folder as
    // Whether the scan resolved the files' paths, looked them up in the
    // index and forgot its other files of the folder: only where no file of
    // the other folder can be below this one, so that what the other
    // folder's pass writes to the index cannot change what was looked up.
    bool resolvedByScan = false;

    // In no order. With resolvedByScan, only the files the GUI thread has to
    // look at: those the index does not know as they are, and the known ones
    // of the module that takes definitions.
    QList<FolderFile> files;
    QList<vxReportFileIndex::Entry> known; // with resolvedByScan, by files; stamp size -1: not known
};

// What the scan reads: only files and its own copies, never the folders,
// the settings, the project or a widget, so that it can run on a worker.
void scanFolders(vxReportFolderScan &scan, const std::function<bool()> &stopped);

} // namespace

// The reports folders and the index of their files, as one fill reads them.
struct vxReportFolderScan
{
    QList<ScannedFolder> folders;
    // The module whose definitions the tree takes; 0 for none. A known file
    // of any other one needs nothing of the GUI thread.
    int takenModule = 0;
    bool loadIndex = false; // a folder exists
    QString indexPath;
    QStringList indexFolders;
    vxReportFileIndex index; // loaded with loadIndex
    qint64 lookedAt = 0; // vxReportFileIndex::now() before any file's stamp
    QString indexWarning; // what loading it would have said
};

struct vxReportManager::FolderScanRun
{
    QFuture<vxReportFolderScan> future;

    // A fill that never takes the result lets the worker stop early; the
    // worker writes nothing but its own result.
    ~FolderScanRun() { future.cancel(); }
};

namespace {

// What the folders of keys are, resolved here (on the GUI thread) for a scan.
vxReportFolderScan prepareScan(const QStringList &keys, int takenModule)
{
    vxReportFolderScan scan;
    scan.takenModule = takenModule;
    scan.lookedAt = vxReportFileIndex::now();
    for (const QString &key : keys) {
        ScannedFolder folder;
        folder.key = key;
        folder.path = folders ? folders->path(key, &folder.exists) : QString();
        folder.exists = folder.exists && !folder.path.isEmpty();
        if (folder.exists) {
            // Locale subfolders are looked for once, not for each of the files.
            folder.plain = !folders->hasLocaleFolder(key);
            // Made absolute and clean once.
            const QString marker = QStringLiteral("x");
            folder.filePrefix = QFileInfo(QDir(folder.path), marker).absoluteFilePath();
            folder.filePrefix.chop(marker.size());
            folder.indexFolder = vxFolders::addSeparator(QDir(folder.path).absolutePath());
            scan.loadIndex = true;
        }
        scan.folders << folder;
    }
    if (scan.loadIndex) {
        scan.indexPath = vxReportFileIndex::defaultPath();
        scan.indexFolders = vxReportFileIndex::reportFolders();
    }
    for (ScannedFolder &folder : scan.folders) {
        bool apart = true;
        for (const ScannedFolder &other : std::as_const(scan.folders)) {
            if (&other != &folder && other.exists
                && (other.indexFolder.startsWith(folder.indexFolder)
                    || folder.indexFolder.startsWith(other.indexFolder)))
                apart = false;
        }
        folder.resolvedByScan = folder.exists && folder.plain && apart;
    }
    return scan;
}

void scanFolders(vxReportFolderScan &scan, const std::function<bool()> &stopped)
{
    // The index loads beside the reading of the folders: either takes about
    // as long as the other for thousands of files.
    {
        BesideThread indexLoad;
        if (scan.loadIndex)
            indexLoad.run(
                [&scan] { scan.index.load(scan.indexPath, scan.indexFolders, &scan.indexWarning); });
        for (ScannedFolder &folder : scan.folders) {
            if (folder.exists && !stopped())
                folder.files = definitionFiles(folder.path);
        }
    }
    for (ScannedFolder &folder : scan.folders) {
        if (!folder.exists || stopped())
            continue;
        if (!folder.resolvedByScan)
            continue;
        // Looked up by name in the folder's own entries: no path is made
        // for any file.
        const vxReportFileIndex &index = scan.index;
        const qsizetype below = index.countBelow(folder.indexFolder);
        qsizetype named = 0; // files the index knows, as they are or not
        QList<FolderFile> handed;
        QList<vxReportFileIndex::Entry> known;
        handed.reserve(folder.files.size());
        known.reserve(folder.files.size());
        for (const FolderFile &file : std::as_const(folder.files)) {
            const vxReportFileIndex::Entry *entry = index.entryOf(folder.filePrefix, file.name);
            if (entry)
                ++named;
            const bool same = entry && entry->stamp == file.stamp;
            if (same && (scan.takenModule == 0 || entry->moduleId != scan.takenModule))
                continue;
            known.append(same ? *entry : vxReportFileIndex::Entry());
            handed.append(file);
        }
        // The pass only adds files of the folder. When the index knows as
        // many files below it as the folder holds, it knows no other.
        if (folder.filePrefix != folder.indexFolder || named != below) {
            QSet<QString> present;
            present.reserve(folder.files.size());
            for (const FolderFile &file : std::as_const(folder.files))
                present.insert(folder.filePrefix + file.name);
            scan.index.forgetOthers(folder.indexFolder, present);
        }
        folder.files = std::move(handed);
        folder.known = std::move(known);
    }
}

} // namespace

int vxReportManager::takenModule() const
{
    // Only the rankings module's custom reports are imported from files.
    return _moduleId == 2000 ? _moduleId : 0;
}

void vxReportManager::startFolderScan()
{
    vxReportFolderScan scan
        = prepareScan({ QStringLiteral("reports"), QStringLiteral("custom reports") }, takenModule());
    auto run = std::make_shared<FolderScanRun>();
    run->future = QtConcurrent::run(
        [scan = std::move(scan)](QPromise<vxReportFolderScan> &promise) mutable {
            scanFolders(scan, [&promise] { return promise.isCanceled(); });
            if (!promise.isCanceled())
                promise.addResult(std::move(scan));
        });
    // One of an earlier fill is dropped: its result is never looked at.
    _folderScan = std::move(run);
}

void vxReportManager::beginFill()
{
    // Read while the tree is made.
    startFolderScan();
    // Nobody looks at a hidden tree of an unattended run: its first item is
    // selected (and its first custom report made) once the tree shows.
    _fillDeferred = (isAutoMode() || isServiceRun()) && !_listView->isVisible();
    _displayedReport = nullptr;
    _displayedType = 0;
    _currentItem = nullptr;
    {
        // Clearing deletes every item and its report; no current item is
        // reported meanwhile.
        const QSignalBlocker blocker(_listView);
        _listView->clear();
    }
    _currentItem = nullptr;
    _reportView->clear();
    if (_chartWidget) {
        _chartWidget->setData(_emptyChartData);
        _chartWidget->setParams(_emptyChartParams);
    }
    if (_outputStack)
        _outputStack->setCurrentIndex(0);
}

void vxReportManager::endFill(vxStandardReportItem *first, const vxReportingFactory *factory)
{
    vxReportFolderScan scan;
    const std::shared_ptr<FolderScanRun> run = std::move(_folderScan);
    if (run) {
        run->future.waitForFinished();
        if (run->future.resultCount() > 0)
            scan = run->future.takeResult();
    }
    if (scan.folders.isEmpty()) {
        scan = prepareScan({ QStringLiteral("reports"), QStringLiteral("custom reports") }, takenModule());
        scanFolders(scan, [] { return false; });
    }
    // Both folders' passes share one index, written once.
    for (int at = 0; at < scan.folders.size(); ++at)
        importReportFiles(scan, at);
    if (scan.loadIndex)
        scan.index.save(scan.indexPath);
    // Thousands of names and entries are freed beside what follows rather
    // than before it.
    (void)QtConcurrent::run(
        [gone = std::move(scan)]() mutable { const vxReportFolderScan dropped = std::move(gone); });
    if (!_fillDeferred)
        selectFirst(first);
}

void vxReportManager::selectFirst(vxStandardReportItem *first)
{
    if (first) {
        _listView->setCurrentItem(first);
        _listView->scrollToItem(first);
        first->makeCustomItems();
        first->setExpanded(true);
        if (first->childCount() > 0)
            _listView->setCurrentItem(first->child(0));
    } else {
        currentChanged(nullptr);
    }
}

void vxReportManager::finishDeferredFill()
{
    if (!_fillDeferred)
        return;
    _fillDeferred = false;
    selectFirst(dynamic_cast<vxStandardReportItem *>(_listView->topLevelItem(0)));
}

bool vxReportManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _listView && event->type() == QEvent::Show)
        finishDeferredFill();
    return QObject::eventFilter(watched, event);
}

void vxReportManager::fillReportTree(const QString &prefix, const vxReportingFactory *factory)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    beginFill();
    const auto connectMade = [this](vxReportBuilder *report) { connectReport(report); };
    QList<TreeRow> rows;
    // The lock covers the statement only: making the reports needs no
    // database, and query runs must not wait for it.
    readTreeRows(QStringLiteral("SELECT rg.name, rg.report_group_id, sr.name, sr.standard_report_id FROM "
                                "%1report_groups rg, %2standard_reports sr WHERE "
                                "rg.report_group_id=sr.report_group_id %3ORDER BY rg.display_order, "
                                "sr.display_order")
                     .arg(prefix, prefix, QString()),
        rows);

    vxStandardReportItem *first = nullptr;
    vxStandardReportItem *last = nullptr;
    int lastStockId = 0;
    bool haveLast = false;
    for (const TreeRow &row : std::as_const(rows)) {
        if (haveLast && row.stockId == lastStockId)
            continue;
        if (!factory || !factory->knows(row.groupId, row.stockId))
            continue;
        last = new vxStandardReportItem(_listView, last, row.stockName, row.groupId, row.stockId,
            stockReportMaker(factory, row.groupId, row.stockId, connectMade));
        last->setExpanded(true);
        lastStockId = row.stockId;
        haveLast = true;
        if (!first)
            first = last;
    }
    endFill(first, factory);
    QGuiApplication::restoreOverrideCursor();
}

void vxReportManager::fillReportTreeWithCustomReports(const QString &prefix, const vxReportingFactory *factory)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    beginFill();
    const auto connectMade = [this](vxReportBuilder *report) { connectReport(report); };
    // The stock reports by group and id, each followed by its custom
    // reports in their display order.
    QList<TreeRow> stockRows;
    readTreeRows(QStringLiteral("SELECT rg.name, rg.report_group_id, sr.name, sr.standard_report_id FROM "
                                "%1report_groups rg, %2standard_reports sr WHERE "
                                "rg.report_group_id=sr.report_group_id ORDER BY rg.report_group_id, "
                                "sr.standard_report_id")
                     .arg(prefix, prefix),
        stockRows);
    const auto custom
        = std::make_shared<const vxCustomReportRows>(readCustomRows(prefix, hasStoredOutlines(prefix)));
    // A custom report is made (its definition read) when it is first run,
    // edited, exported or shown; until then its item shows the outline. The
    // items themselves wait in their stock report's item until it is opened
    // or looked into: thousands of them cost more than the rest of the tree.
    const auto making
        = std::make_shared<const vxCustomReportMaking>(vxCustomReportMaking { factory, prefix, connectMade });

    vxStandardReportItem *first = nullptr;
    vxStandardReportItem *last = nullptr;
    int lastStockId = 0;
    bool haveLast = false;
    for (const TreeRow &stock : std::as_const(stockRows)) {
        if (haveLast && stock.stockId == lastStockId)
            continue;
        haveLast = true;
        lastStockId = stock.stockId;
        // Its custom reports; one without a name is listed all the same, to
        // be run, renamed or removed.
        const auto range = custom->byStock.constFind(stock.stockId);
        if (factory && factory->knows(stock.groupId, stock.stockId)) {
            last = new vxStandardReportItem(_listView, last, stock.stockName, stock.groupId, stock.stockId,
                stockReportMaker(factory, stock.groupId, stock.stockId, connectMade));
            if (!first)
                first = last;
            if (range != custom->byStock.cend())
                last->setPendingCustomItems(custom, making, range->first, range->second);
            last->updateText();
        } else if (range != custom->byStock.cend()) {
            for (qsizetype i = range->first; !last && i < range->second; ++i)
                qWarning("ASSERT: \"%s\" in %s (%d)", "lastStandardItem", __FILE__, __LINE__);
        }
    }
    endFill(first, factory);
    QGuiApplication::restoreOverrideCursor();
}

// The custom report files of the reports folders

void vxReportManager::loadCustomReportFiles(const QString &folderKey, const vxReportingFactory *)
{
    vxReportFolderScan scan = prepareScan({ folderKey }, takenModule());
    scanFolders(scan, [] { return false; });
    importReportFiles(scan, 0);
    if (scan.loadIndex)
        scan.index.save(scan.indexPath);
}

void vxReportManager::importReportFiles(vxReportFolderScan &scan, int at)
{
    _loadingReportFiles = true;
    const ScannedFolder &folder = scan.folders.at(at);
    if (!folder.exists) {
        _loadingReportFiles = false;
        qWarning("Missing the 'reports' directory or no reports to load!");
        return;
    }
    const QList<FolderFile> &files = folder.files;
    if (!scan.indexWarning.isEmpty()) {
        qWarning("%s", qUtf8Printable(scan.indexWarning));
        scan.indexWarning.clear();
    }
    // What each file held when it was read last: an unchanged file is read
    // again only when the project lacks its report.
    vxReportFileIndex &index = scan.index;
    QSet<QString> present; // without resolvedByScan
    // The identities of the custom reports below a stock report item, the
    // folder's new reports among them, made when first asked.
    QHash<vxStandardReportItem *, QSet<QByteArray>> held;
    const auto holds = [&held](vxStandardReportItem *item) -> QSet<QByteArray> & {
        auto it = held.find(item);
        if (it == held.end()) {
            QSet<QByteArray> identities;
            // From the outlines: the folder's files make no report, nor item.
            item->anyCustomIdentity([&identities](const QByteArray &identity) {
                if (!identity.isEmpty())
                    identities.insert(identity);
                return false;
            });
            it = held.insert(item, identities);
        }
        return *it;
    };
    QHash<QPair<int, int>, vxStandardReportItem *> stockItems;
    // The item a definition would be stored below; null when it is not one
    // for this task or the item holds it already.
    const auto target = [&](const vxReportFileIndex::Entry &entry, const QString &file, bool say) {
        vxStandardReportItem *none = nullptr;
        if (entry.moduleId != _moduleId) {
            if (say)
                qDebug("The custom report is not for this module: %d, %s", _moduleId, qUtf8Printable(file));
            return none;
        }
        if (takenModule() == 0) {
            if (say)
                qDebug("No module available for the custom report: %s", qUtf8Printable(file));
            return none;
        }
        // Thousands of files name a dozen stock reports.
        const QPair<int, int> stock(entry.standardReportId, entry.groupId);
        auto found = stockItems.constFind(stock);
        if (found == stockItems.cend())
            found = stockItems.insert(stock, findStandardItem(entry.standardReportId, entry.groupId));
        vxStandardReportItem *item = *found;
        if (!item || holds(item).contains(entry.identity))
            return none;
        return item;
    };
    // The folder's new reports, each below its stock report's item, are
    // stored together: one transaction instead of one per file.
    QList<vxStandardReportItem *> items;
    QList<vxReportBuilder *> reports; // owned until stored
    QStringList refused = vxReportMruKeys::refusedFiles.value();
    bool refusedChanged = false;
    // False when the file could not be read or was refused.
    const auto readDefinition = [&](const QString &file, const FileStamp &stamp, crCustomReport &document) {
        if (!document.readFile(file)) {
            qWarning("Unable to open report for read: %s", qUtf8Printable(file));
            return false;
        }
        if (!document.refusal().isEmpty()) {
            qWarning(
                "Refused custom report %s: %s", qUtf8Printable(file), qUtf8Printable(document.refusal()));
            // One that may still change unseen is read again next time.
            if (vxReportFileIndex::isSettled(stamp, scan.lookedAt)) {
                refused.prepend(refusedEntry(file, stamp));
                refusedChanged = true;
            }
            return false;
        }
        if (document.isDefault())
            qWarning("Failed decompressing custom report: %s", qUtf8Printable(file));
        return true;
    };
    if (!folder.resolvedByScan)
        present.reserve(files.size());
    // The files worked on, in the order of a listing by name. A known file
    // whose report the tree holds, or that this task does not take, is done
    // with at once: not even its path is made, nor its name sorted.
    QList<qsizetype> order;
    order.reserve(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const vxReportFileIndex::Entry *known = folder.resolvedByScan ? &folder.known.at(i) : nullptr;
        if (!known || known->stamp.size < 0 || target(*known, QString(), false))
            order.append(i);
    }
    sortByName(files, order);
    for (const qsizetype i : std::as_const(order)) {
        const FolderFile &file = files.at(i);
        bool found = folder.plain;
        QString resolved;
        if (folder.plain) {
            resolved.reserve(folder.filePrefix.size() + file.name.size());
            resolved.append(folder.filePrefix).append(file.name);
        } else {
            resolved = folders->localePath(folder.key, file.name, &found);
        }
        if (!found) {
            qWarning("Missing custom report: %s", qUtf8Printable(resolved));
            continue;
        }
        if (!folder.resolvedByScan)
            present.insert(resolved);
        const FileStamp stamp = folder.plain ? file.stamp : vxReportFileIndex::stampOf(resolved);
        if (!refused.isEmpty() && refused.contains(refusedEntry(resolved, stamp))) {
            qDebug("Custom report refused before, not read again: %s", qUtf8Printable(resolved));
            continue;
        }
        crCustomReport document;
        vxReportFileIndex::Entry entry;
        const vxReportFileIndex::Entry *known = nullptr;
        if (!folder.resolvedByScan)
            known = index.find(resolved, stamp);
        else if (folder.known.at(i).stamp.size >= 0)
            known = &folder.known.at(i);
        if (known) {
            entry = *known;
        } else {
            if (!readDefinition(resolved, stamp, document))
                continue;
            entry = vxReportFileIndex::entry(document, stamp);
            index.insert(resolved, entry, scan.lookedAt);
        }
        vxStandardReportItem *item = target(entry, resolved, !known);
        if (!item)
            continue;
        if (known) {
            // Read only now that this project lacks it; what it reads as now
            // is what counts.
            if (!readDefinition(resolved, stamp, document))
                continue;
            const vxReportFileIndex::Entry read = vxReportFileIndex::entry(document, stamp);
            if (!(read == entry)) {
                index.insert(resolved, read, scan.lookedAt);
                item = target(read, resolved, true);
                if (!item)
                    continue;
                entry = read;
            }
        }
        holds(item).insert(entry.identity);
        items << item;
        reports << item->report()->makeImportedCustomReport(document.crReportSettings.toString(),
            document.crReportFilters.toString(), document.crPositionSummary.toString());
    }
    if (!folder.resolvedByScan)
        index.forgetOthers(folder.indexFolder, present);
    if (refusedChanged) {
        // Entries of files that were removed or changed fall off the end.
        vxReportMruKeys::refusedFiles.setValue(refused.mid(0, kRememberedRefusals));
    }
    // Stored first, the lock released, then shown: a message box never waits
    // inside the section.
    const QStringList errors = vxReportBuilder::insertCustomReports(reports);
    // A folder lost as a whole (its transaction could not begin, or the
    // database ended it) is told once, not once per file.
    const bool lostWhole
        = !errors.isEmpty() && !errors.first().isEmpty() && errors.count(errors.first()) == errors.size();
    for (int i = 0; i < reports.size(); ++i) {
        vxReportBuilder *report = reports.at(i);
        if (!errors.at(i).isEmpty()) {
            delete report;
            if (!lostWhole || i == 0)
                vxMessageBox::information(mainWidget(),
                    QCoreApplication::translate("vxReportBuilder", "Import Custom Report"), errors.at(i));
            continue;
        }
        report->setStale(true);
        _currentItem = items.at(i);
        _displayedType = 0;
        customReportAdded(report);
        items.at(i)->updateText();
    }
    setAllOpen(false);
    _loadingReportFiles = false;
}

void vxReportManager::addCustomReportDocument(const crCustomReport &document)
{
    if (document._ModuleID != _moduleId) {
        vxMessageBox::information(_listView, tr("Import Custom Report"),
            tr("The custom report you are attempting to import is for the '%1' module.")
                .arg(moduleName(document._ModuleID)),
            tr("OK"), QString(), QString(), 0, -1, true);
        return;
    }
    vxStandardReportItem *item = findStandardItem(document._StandardReportID, document._GroupID);
    if (!item || isDuplicateCustomReport(item, document)) {
        if (_loadingReportFiles)
            return;
        // The report's name, title and sub-title tell the user which one it
        // was; its layout codes would tell them nothing.
        const crReportSettings &settings = document.crReportSettings;
        QStringList names;
        for (const QString &text : { settings._Name, settings._Title, settings._SubTitle }) {
            if (!text.trimmed().isEmpty())
                names << text;
        }
        vxMessageBox::information(_listView, tr("Import Custom Report"),
            tr("Failed importing the custom report. The custom report is either corrupt, not for this "
               "program, or already imported.\r\n\r\n%1")
                .arg(names.join(QStringLiteral("\r\n"))),
            tr("OK"), QString(), QString(), 0, -1, true);
        return;
    }
    _currentItem = item;
    _displayedType = 0;
    item->report()->addImportedCustomReport(document.crReportSettings.toString(),
        document.crReportFilters.toString(), document.crPositionSummary.toString());
    item->updateText();
}

bool vxReportManager::isDuplicateCustomReport(vxStandardReportItem *item, const crCustomReport &document) const
{
    if (!item)
        return false;
    const QByteArray identity = vxReportFileIndex::identity(document);
    // The outlines only name the candidates: a statement of the user's own
    // may have changed the texts since the tree was filled. The file is
    // turned away only for a report whose stored texts say the same, read
    // for it (their outline, else the report made from them).
    QString prefix;
    const auto stored = [item, &prefix](int customId) {
        if (prefix.isNull()) {
            const vxReportBuilder *stock = item->report();
            prefix = stock ? stock->tablePrefix() : QString();
        }
        QString rs, rf, rc, error;
        if (prefix.isNull() || !readStoredTexts(prefix, customId, rs, rf, rc, error))
            return QByteArray();
        return vxCustomReportOutline::ofTexts(rs, rc).identity;
    };
    // Pending rows whose outlines cannot tell are made into items, which can.
    bool makeItems = false;
    for (const vxCustomReportRow *row = item->pendingBegin(); !makeItems && row != item->pendingEnd();
         ++row) {
        if (row->outline.identity.isEmpty()) {
            makeItems = true;
        } else if (row->outline.identity == identity) {
            const QByteArray now = stored(row->customId);
            if (now == identity)
                return true;
            makeItems = now.isEmpty();
        }
    }
    if (makeItems)
        item->makeCustomItems();
    for (int i = 0; i < item->childCount(); ++i) {
        const auto *custom = dynamic_cast<const vxCustomReportItem *>(item->child(i));
        if (!custom || custom->identity() != identity)
            continue;
        const QByteArray now = stored(custom->customReportId());
        const vxReportBuilder *report = now.isEmpty() ? custom->report() : nullptr;
        if (now == identity || (report && vxReportFileIndex::identity(*report) == identity))
            return true;
    }
    return false;
}

bool vxReportManager::isSameCustomReport(const vxReportBuilder *report, const crCustomReport &document)
{
    return report && vxReportFileIndex::identity(*report) == vxReportFileIndex::identity(document);
}
