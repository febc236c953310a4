#pragma once

#include <QString>

class vxImportProgress;

// The container of a previous version's project file (".rkp"): the magic
// "KQM10", a version byte '1', zlib chunks (each: uncompressed length,
// compressed length, stream; little-endian 32-bit), and a 17-byte trailer
// holding the largest compressed and uncompressed chunk lengths, the text's
// length and the magic again.
//
// wqReadProjectFile appends the text of the chunks to text (passed empty).
// False when the file cannot be opened, its header or trailer is wrong, or its
// trailer declares sizes the file cannot hold. True otherwise: also after
// Cancel (the chunks read so far) and after a damaged chunk (the text is then
// empty). Every size from the file is checked against the file's own size
// before anything is allocated; the chunks' bytes are decoded as one UTF-8
// stream, so a character split between two chunks stays whole. The name is
// used as it is (UTF-8 on this platform).
bool wqReadProjectFile(const QString &fileName, QString &text, vxImportProgress *progress = nullptr);

namespace wqProjectFile {
// The trailer length and the bytes every file holds at least.
constexpr qint64 trailerSize = 17;
constexpr qint64 minimumSize = 6 + trailerSize;
// The text of one file is never more than this many bytes (a chunk that
// inflates beyond it counts as damaged).
constexpr qint64 maxTextBytes = qint64(512) * 1024 * 1024;
} // namespace wqProjectFile
