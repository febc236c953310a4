#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reading a whole file that may come from outside (request and scheduling
// files, templates, packs). Only a regular file is read: a FIFO or a device
// such as /dev/zero could block the reader or never end, so the type is
// looked at before the file is opened, and again on the open file (it may
// have been replaced in between). A file above maxSize is refused, never cut.

// The largest request, scheduling or text file the programs read.
inline constexpr qint64 vxMaxDocumentFileSize = 16 * 1024 * 1024;

// True with the whole file in contents. Otherwise false, contents empty and,
// when error is given, why in a few words ("does not exist", "is not a
// regular file", "is larger than 16777216 bytes", or the system's reason).
bool readBoundedFile(const QString &fileName, qint64 maxSize, QByteArray &contents, QString *error = nullptr);

// The same for the entry name of the open folder folderFd (AT_FDCWD: name is
// a path), never through a link: a symbolic link there, in its own place,
// is refused ("is a symbolic link") like any other entry that is no regular
// file, also one that takes the name while the file is opened.
bool readBoundedFileAt(
    int folderFd, const QString &name, qint64 maxSize, QByteArray &contents, QString *error = nullptr);

// True when fileName names a regular file (links followed); a missing file,
// a folder, a FIFO, a socket or a device is false. For readers that open
// the file themselves (QFile, mapping) and must not block on opening it.
bool isRegularFile(const QString &fileName);
