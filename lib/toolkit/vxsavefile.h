#pragma once

#include <QSaveFile>

// A file the user named (a save, an export, an answer), written whole: a
// new file beside it takes its name when complete, as with QSaveFile, which
// follows a link to the file it shows. A device under the name is refused:
// the rename would put a regular file in the place of /dev/null, say, for
// every program on the machine when run as root, and a disk's node would
// go the same way.
class vxSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    bool open(OpenMode mode) override;
};
