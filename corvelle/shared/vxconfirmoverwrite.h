#pragma once

#include <QString>

// Asked before the program writes a file whose name the user chose. True: the
// caller may write now (no file was there, or the user agreed and the old file
// has been removed). False: the caller must not write and reports nothing more;
// every message has been shown already ("Access Denied" for a file the user
// may not both read and write, "File Already Exists" answered "&No", or
// "Overwrite Failed" when the removal failed). Boxes go through vxMessageBox
// with the main widget as parent. GUI thread.
bool confirmOverwrite(const QString &fileName);

// The same questions for a caller that replaces the file atomically (through
// QSaveFile): true when the caller may write; an existing file is left in
// place, so a write that fails keeps it.
bool confirmReplace(const QString &fileName);
