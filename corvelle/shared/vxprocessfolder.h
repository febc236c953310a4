#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// This process's own folder in the cache ("corvelle-<pid>-XXXXXX/") and the
// removal, at the next start, of what a process left because it never got to
// remove it (killed, crashed, power cut): its folder and the files it noted
// as being built elsewhere.
//
// Whether the process that made such a folder still runs is told by an
// flock: the process holds one on its folder for its whole life and the
// kernel drops it when the process ends, however it ends, whatever process
// later gets the same id. A free lock is not enough on its own, since a
// process takes it just after making the folder; so the process id in the
// name must be gone too, or belong to a process that started after the
// folder last changed: the folder's maker started before it made the folder,
// and an id is only reused by a process started later. When that cannot be
// told, the folder stays.
class vxProcessFolder
{
public:
    // This process's folder in the cache folder, ending in "/". Made (mode
    // 0700), opened and locked on the first call; removed with its files
    // when the process ends normally, through the folder opened then: should
    // its name lead elsewhere by then (a link put in its place), nothing
    // there is touched. Empty when it cannot be made. Thread-safe.
    static QString path();

    // A new file without a name, open for reading and writing, for scratch
    // data: in this process's folder, or in the temporary folder (TMPDIR)
    // when that cannot be made. It is gone with its last descriptor, also
    // when the process is killed. -1 when it cannot be made.
    static int openUnnamedFile();

    // The name of the new project an import builds beside its target
    // "<baseName>.cvl": "<baseName>.import-XXXXXX.cvl", XXXXXX letters and
    // digits at random.
    static QString importBuildName(const QString &baseName);
    // Whether name is of that form, or that of its journal.
    static bool isImportBuildName(const QString &name);

    // Notes files that this process builds outside the cache folder, such as
    // an import's new project beside its target, for as long as the note
    // lives. Should the process end first, the next start removes them: only
    // the user's own entries that bear the names the program gives them (an
    // import's build file and its journal), reached through no link, neither
    // in their place nor in a folder on their way; whatever else a note
    // names stays. The note is a file "note-XXXXXX" of this process's
    // folder; the next start reads only such regular files there.
    class Note
    {
    public:
        explicit Note(const QStringList &files);
        ~Note();

        Note(const Note &) = delete;
        Note &operator=(const Note &) = delete;

    private:
        QByteArray _name; // in this process's folder
    };

    // The one removal of what earlier processes left in cacheFolder, at
    // start-up and before each new mail folder: every "corvelle-<pid>-XXXXXX"
    // folder of the user's whose process no longer runs, first the files its
    // notes name; and every mail folder of the user's ("notify-XXXXXX") an
    // hour old. A mail's mailer runs on its own and may outlive the process
    // that wrote its files, so only their age tells when they are done with.
    // Only entries of those names are looked at, each opened without
    // following a link and removed through its open folder
    // (vxOwnFile::removeOpenFolder). Returns the number of process folders
    // removed. Never touches the folder of a running process.
    static int removeLeftovers(const QString &cacheFolder);

    // The prefix of the folders' names.
    static const char *const prefix;
    // The prefix of the names of mail folders (one folder per mail).
    static const char *const mailPrefix;
};
