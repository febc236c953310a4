#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class crCustomReport;
class vxReportBuilder;
struct stat;

// What the definition files of the reports folders held when they were last
// read, by path and stamp (size, modification and change time, inode), so
// that a project open parses only the files that are new or changed: the
// module and stock report a file belongs to, and its identity for the
// duplicate check (0 as the module: no custom report). A project that lacks a
// known file's report reads the file then, to import it.
//
// A file replaced by another of the same size and modification time (a copy
// keeping times, `touch -r`) has another inode or change time, which no copy
// sets: it never matches its old entry. A file changed so shortly before it
// was looked at that a change after that could still get the same change time
// is not remembered, so it is read again next time.
//
// The index is one file of the program's own in the data folder (not in the
// cache, which the cache cleaner empties), shared by every process: read
// whole with a size limit and ignored when damaged (it is written anew),
// written through a temporary file so that processes starting together never
// leave it half written, and never through a link. The last writer wins;
// what another process learnt meanwhile is read again at most once more.
// It only ever speaks of files of the reports folders: an entry for any
// other path is dropped as it is read. One an earlier build wrote, which
// knew only sizes and modification times, is read as empty.
class vxReportFileIndex
{
public:
    // A file as the system describes it; times in nanoseconds since the epoch.
    struct Stamp
    {
        qint64 size = -1; // -1: no such file
        qint64 modified = 0;
        qint64 changed = 0; // of the inode: a write, a rename, a new mode or time
        quint64 device = 0;
        quint64 inode = 0;

        bool operator==(const Stamp &other) const;
        bool operator!=(const Stamp &other) const { return !(*this == other); }
    };

    struct Entry
    {
        Stamp stamp;
        int moduleId = 0;
        int groupId = 0;
        int standardReportId = 0;
        QByteArray identity; // see identity()

        bool operator==(const Entry &other) const;
    };

    static constexpr qint64 maxFileSize = 32 * 1024 * 1024;
    static constexpr int maxEntries = 100000;

    // What isSameCustomReport compares, as a digest: name, title, sub-title,
    // layout type and style.
    static QByteArray identity(const crCustomReport &document);
    static QByteArray identity(const vxReportBuilder &report);
    // The entry of a definition read from a file of that stamp.
    static Entry entry(const crCustomReport &document, const Stamp &stamp);
    // The stamp of what stat() or fstat() said of a file.
    static Stamp stampOf(const struct stat &status);
    // The stamp of the file at path, links followed; size -1 when there is
    // none.
    static Stamp stampOf(const QString &path);
    // Now, as the stamps' times count: taken before a file's stamp, it tells
    // insert() whether the stamp was taken too soon after a change.
    static qint64 now();
    // Whether every change after lookedAt gives the file another stamp: its
    // change time lies more than a tick of the file system's clock before.
    static bool isSettled(const Stamp &stamp, qint64 lookedAt);

    // "reportfiles.idx" in the data folder.
    static QString defaultPath();
    // The reports folders whose files the index knows, each ending in "/".
    static QStringList reportFolders();

    // Reads the index, keeping only the entries of files below one of the
    // folders within (paths ending in "/"); a damaged or oversized one reads
    // as empty (and is said so), a missing one silently. With warning, what
    // would be said is put there instead, for the caller to say (a worker
    // leaves the log to the thread that owns it).
    void load(const QString &path, const QStringList &within, QString *warning = nullptr);
    // Writes it when anything changed since load(); false when that failed.
    bool save(const QString &path);

    // The entry of the file when it still has that stamp.
    const Entry *find(const QString &path, const Stamp &stamp) const;
    // The entry of file name of folder (a path ending in "/"), whatever its
    // stamp; null for a file the index does not know.
    const Entry *entryOf(const QString &folder, const QString &name) const;
    // Remembers the entry of the file, its stamp taken after lookedAt (now()
    // then); a stamp whose change time is not yet settled by then forgets
    // the file instead.
    void insert(const QString &path, const Entry &entry, qint64 lookedAt);
    // How many files the index knows below folder (a path ending in "/"),
    // in it or in a folder below it.
    qsizetype countBelow(const QString &folder) const;
    // Forgets the files below folder (a path ending in "/") not in present.
    void forgetOthers(const QString &folder, const QSet<QString> &present);

private:
    // The entries by folder (a path ending in "/") and by name in it: a
    // reports folder holds thousands of files, which are looked up by the
    // name its listing gives.
    using Files = QHash<QString, Entry>;
    QHash<QString, Files> _folders;
    bool _changed = false;
};
