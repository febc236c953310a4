#pragma once

#include <functional>
#include <memory>

#include <QFile>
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
// stream, so a character split between two chunks stays whole (bytes whose
// first ones show another encoding read as a damaged chunk). The name is
// used as it is (UTF-8 on this platform).
bool wqReadProjectFile(const QString &fileName, QString &text, vxImportProgress *progress = nullptr);

// The same container read chunk by chunk: each chunk's text goes to the sink
// as it is inflated, in pieces of at most 64 KiB of bytes, so the text is
// never held whole. A reader reads its file once per read().
class wqProjectFileReader
{
public:
    enum class Status
    {
        Read, // every chunk
        Unreadable, // open() failed or was not called
        Damaged, // a chunk cut short, out of bounds or not inflating
        Stopped, // the sink or afterChunk said stop
        NotText, // the bytes are refused as UTF-8 text (textError() says why)
    };
    // One piece of text; false stops the read.
    using Sink = std::function<bool(QString &&piece)>;

    // Why open() failed.
    enum class OpenFault
    {
        None,
        CannotOpen, // not a regular file, or not readable
        NotProjectFile, // no header of the container
        CutShort, // a header, but no trailer at the end
        Damaged, // a trailer that declares sizes the file cannot hold
    };

    explicit wqProjectFileReader(const QString &fileName);
    ~wqProjectFileReader();

    // Opens the file and checks its header and trailer; false when it cannot
    // be opened, they are wrong, or the trailer declares sizes the file
    // cannot hold (openFault() says which).
    bool open();
    OpenFault openFault() const { return _openFault; }
    // From the trailer: the text's length (only a hint).
    quint32 declaredTextLength() const { return _t2; }
    qint64 fileSize() const { return _file.size(); }
    // Bytes of the chunk area, which read() reports its progress in.
    qint64 chunkAreaSize() const { return _chunkEnd - _chunkStart; }

    // Reads the chunks from the first, afterChunk (when given) after each
    // with the bytes of the chunk area read so far. The text's bytes are
    // counted against maxTextBytes: beyond it the chunk counts as damaged.
    Status read(const Sink &sink, const std::function<bool(qint64 done)> &afterChunk, qint64 maxTextBytes);
    // Why the last read() ended with NotText.
    const QString &textError() const { return _textError; }

private:
    QFile _file;
    OpenFault _openFault = OpenFault::None;
    qint64 _chunkStart = 0;
    qint64 _chunkEnd = 0;
    quint32 _t0 = 0;
    quint32 _t1 = 0;
    quint32 _t2 = 0;
    std::unique_ptr<char[]> _input;
    QString _textError;
};

namespace wqProjectFile {
// The trailer length and the bytes every file holds at least.
constexpr qint64 trailerSize = 17;
constexpr qint64 minimumSize = 6 + trailerSize;
// The text of one file is never more than this many bytes (a chunk that
// inflates beyond it counts as damaged) when it is read whole.
constexpr qint64 maxTextBytes = qint64(512) * 1024 * 1024;
// Read as a stream the text is never held whole; this only ends a file that
// would inflate for ever. The previous version held a project's whole text
// and its document in memory, so no real file comes near it.
constexpr qint64 maxStreamedTextBytes = qint64(8) * 1024 * 1024 * 1024;
} // namespace wqProjectFile
