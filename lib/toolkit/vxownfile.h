#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// A file the programs keep for themselves in their data, cache, config or
// runtime folder: an index, a cache page, a job file, a cookie file, a log.
// Such a file is only ever a regular file of its folder. Whatever else
// stands under its name (a symbolic link, dangling or not, a FIFO, a device)
// is replaced, never opened or written through: a link planted there would
// otherwise have an unattended run overwrite the file it points to, create
// its target, or block on a FIFO for good. Files the user names (save-as
// paths, exports, a log file given on the command line) are not for this
// class: a user may well mean a link.
//
// A write goes to a new file beside the name, which then takes the name by
// rename(2); rename replaces a link or a FIFO itself instead of following
// it. Until commit() the old file stays as it was, as with QSaveFile.
//
// The new file is never more open than what it replaces: a regular file's
// permissions are kept, a link to a regular file passes on its target's
// (never more than a new file gets), anything else gives a new file's.
class vxOwnFile : public QFile
{
public:
    // Who may read a new file: Shared as the umask allows, Private the owner
    // alone (0600), for a file that can hold a secret (settings, cookies, a
    // mail's files).
    enum class Access
    {
        Shared,
        Private
    };

    // synced: commit() waits until the data are on the disk. A job file
    // handed to a child that reads it at once does without.
    explicit vxOwnFile(const QString &fileName, bool synced = true, Access access = Access::Shared);
    // A file that was not committed is removed.
    ~vxOwnFile() override;

    vxOwnFile(const vxOwnFile &) = delete;
    vxOwnFile &operator=(const vxOwnFile &) = delete;

    // Opens the new file for writing; mode is WriteOnly, optionally with
    // Unbuffered or Text.
    bool open(OpenMode mode) override;
    // Puts the written file in the name's place. False, with the old file
    // left as it was, when any write failed or it could not be moved.
    bool commit();
    void cancelWriting();

    const QString &targetName() const { return _target; }

    // The whole file at once. False, with why in error, when it could not be
    // written; the old file then stays.
    static bool save(const QString &fileName, const QByteArray &bytes, QString *error = nullptr,
        bool synced = true, Access access = Access::Shared);

    // Opens file on fileName for appending, creating it when missing. A
    // link, a FIFO or a device found there is removed first and a new file
    // made: appending never reaches another file. False (logged, with why
    // in error) when no regular file could be opened there.
    static bool openForAppend(
        QFile &file, const QString &fileName, OpenMode extra = {}, QString *error = nullptr);

    // For own files that a library opens by itself (Qt's lock files, the
    // settings file): removes whatever stands under fileName unless it is a
    // regular file, and says so. False when something else stays there.
    static bool removeUnlessRegular(const QString &fileName);

    // The one removal of a folder the program made (a process's own folder,
    // one a process left, a mail's folder, a private copy of the settings):
    // every entry is reached through its open folder, never by a path that a
    // link swapped in meanwhile could lead elsewhere, a folder inside is
    // opened without following a link, and nothing is done to a folder that
    // is not the user's.
    //
    // The folder open as fd, made or found as the entry name of the open
    // folder parentFd: emptied, then removed when that entry is still this
    // folder (not a link, nor another folder moved there). False when the
    // folder stays.
    static bool removeOpenFolder(int parentFd, const QByteArray &name, int fd);
    // The entry name of the open folder parentFd, when it is a folder (not a
    // link to one), as removeOpenFolder.
    static bool removeFolderAt(int parentFd, const QByteArray &name);

    // The names in the open folder fd, without "." and "..".
    static QList<QByteArray> namesIn(int fd);
    // Six letters and digits at random, the varying part of a new name.
    static QByteArray randomLetters();

private:
    void discard();

    QString _target;
    QByteArray _temporary; // encoded; empty when none is open or left
    bool _synced;
    Access _access;
};
