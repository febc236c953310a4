#pragma once

#include <QSaveFile>

// A file the user named (a save, an export, an answer), written whole: a
// new file beside it takes its name when complete, as with QSaveFile, which
// follows a link to the file it shows. A device under the name is refused:
// the rename would put a regular file in the place of /dev/null, say, for
// every program on the machine when run as root, and a disk's node would
// go the same way.
//
// Every write counts: once one has failed or stopped short (a full disk, a
// file size limit), the file takes no more and commit() removes it, the old
// file left as it was. QSaveFile alone misses three such writes: a large
// write that the disk takes only in part reports no error, only a short
// count (and QTextStream, seeing it, drops the rest of its text); a flush of
// the buffer called from outside a write (QTextStream flushes the device
// itself) sets an error the next write clears; and the last flush, in
// commit(), may fail without stopping the rename.
class vxSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    bool open(OpenMode mode) override;
    // Puts the new file in the name's place when every write went whole;
    // otherwise removes it and gives false, with why in errorString(). Hides
    // QSaveFile::commit(), which is not virtual: commit through this class.
    bool commit();

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    // Notes why the first failed write failed; the file takes nothing after
    // it.
    void fail();

    QString _failure; // why a write failed; empty while every one went whole
};
