#include "wqprojectfile.h"

#include <algorithm>
#include <memory>
#include <new>

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include "vxboundedfile.h"
#include "vximportprogress.h"
#include "vxxmlbinding.h"

namespace {

constexpr char kMagic[] = "KQM10";
constexpr qint64 kMagicSize = 5;
// Inflated bytes are decoded through a window of this size, so no chunk
// length from the file decides an allocation.
constexpr uInt kWindow = 64 * 1024;

bool readExactly(QFile &file, char *to, qint64 size)
{
    return file.read(to, size) == size;
}

bool readLength(QFile &file, quint32 &value)
{
    uchar bytes[4];
    if (!readExactly(file, reinterpret_cast<char *>(bytes), 4))
        return false;
    value = qFromLittleEndian<quint32>(bytes);
    return true;
}

bool readMagic(QFile &file)
{
    char bytes[kMagicSize];
    return readExactly(file, bytes, kMagicSize) && std::equal(bytes, bytes + kMagicSize, kMagic);
}

// One chunk's stream, inflated as zlib's one-call uncompress would with a
// capacity of declared bytes: more output than that, a damaged or unfinished
// stream fail; bytes after the stream's end are ignored. The inflated bytes up
// to the first zero byte are decoded and handed to the sink piece by piece;
// bytes the decoder refuses end the read.
// The text never grows beyond the limit in total.
class ChunkInflater
{
public:
    ChunkInflater(vxXml::TextDecoder &decoder, const wqProjectFileReader::Sink &sink, qint64 limit)
        : _decoder(decoder)
        , _sink(sink)
        , _limit(limit)
    { }

    enum class Result
    {
        Inflated,
        Damaged,
        Stopped,
        NotText,
    };

    Result inflate(const char *input, quint32 size, quint32 declared)
    {
        z_stream stream {};
        if (inflateInit(&stream) != Z_OK)
            return Result::Damaged;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
        stream.avail_in = size;
        quint32 produced = 0;
        bool zeroSeen = false;
        bool stopped = false;
        bool notText = false;
        int result = Z_OK;
        while (result == Z_OK) {
            const uInt room = uInt(std::min<quint32>(kWindow, declared - produced));
            if (room == 0) {
                // Full capacity: the stream must end here without another byte.
                Bytef probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                result = ::inflate(&stream, Z_FINISH);
                if (result != Z_STREAM_END || stream.avail_out == 0)
                    result = Z_BUF_ERROR;
                break;
            }
            stream.next_out = _window;
            stream.avail_out = room;
            result = ::inflate(&stream, Z_NO_FLUSH);
            const uInt got = room - stream.avail_out;
            produced += got;
            if (result != Z_OK && result != Z_STREAM_END)
                break;
            if (!zeroSeen && got > 0) {
                const auto *end = std::find(_window, _window + got, Bytef(0));
                zeroSeen = end != _window + got;
                const qint64 bytes = end - _window;
                _textBytes += bytes;
                if (_textBytes > _limit) {
                    result = Z_MEM_ERROR;
                    break;
                }
                QString piece;
                if (!_decoder.decode(
                        QByteArrayView(reinterpret_cast<const char *>(_window), bytes), false, piece)) {
                    notText = true;
                    break;
                }
                if (!piece.isEmpty() && !_sink(std::move(piece))) {
                    stopped = true;
                    break;
                }
            }
            if (result == Z_OK && got == 0 && stream.avail_in == 0) {
                result = Z_BUF_ERROR; // the input ended before the stream did
                break;
            }
        }
        inflateEnd(&stream);
        if (notText)
            return Result::NotText;
        if (stopped)
            return Result::Stopped;
        return result == Z_STREAM_END ? Result::Inflated : Result::Damaged;
    }

private:
    vxXml::TextDecoder &_decoder;
    const wqProjectFileReader::Sink &_sink;
    const qint64 _limit;
    qint64 _textBytes = 0;
    Bytef _window[kWindow];
};

} // namespace

wqProjectFileReader::wqProjectFileReader(const QString &fileName)
    : _file(fileName)
{ }

wqProjectFileReader::~wqProjectFileReader() = default;

bool wqProjectFileReader::open()
{
    // Opening a FIFO or a device would block or never end.
    _openFault = OpenFault::CannotOpen;
    if (!isRegularFile(_file.fileName()) || !_file.open(QIODevice::ReadOnly))
        return false;
    _openFault = OpenFault::NotProjectFile;
    const qint64 fileSize = _file.size();
    if (!readMagic(_file))
        return false;
    char version = 0;
    if (!_file.getChar(&version)) {
        _openFault = OpenFault::CutShort;
        return false;
    }
    if (version != '1')
        return false;
    _chunkStart = _file.pos();

    // The trailer must follow the header; a shorter file has none. A file
    // whose end is not a trailer was cut short (or written only in part).
    _openFault = OpenFault::CutShort;
    if (fileSize < wqProjectFile::minimumSize)
        return false;
    _chunkEnd = fileSize - wqProjectFile::trailerSize;
    if (!_file.seek(_chunkEnd) || !readLength(_file, _t0) || !readLength(_file, _t1)
        || !readLength(_file, _t2) || !readMagic(_file))
        return false;
    // No chunk can be longer than the chunk area: a larger T0 is not a
    // buffer size to honour but a damaged or forged trailer.
    _openFault = OpenFault::Damaged;
    if (qint64(_t0) > _chunkEnd - _chunkStart)
        return false;
    _input.reset(new (std::nothrow) char[size_t(_t0) + 1]);
    if (!_input)
        return false;
    _openFault = OpenFault::None;
    return true;
}

wqProjectFileReader::Status wqProjectFileReader::read(
    const Sink &sink, const std::function<bool(qint64 done)> &afterChunk, qint64 maxTextBytes)
{
    if (!_input || !_file.seek(_chunkStart))
        return Status::Unreadable;
    // One decoder over all chunks: a character may be split between two.
    vxXml::TextDecoder decoder(vxXml::TextDecoder::Form::Utf8);
    _textError.clear();
    std::unique_ptr<ChunkInflater> inflater(new (std::nothrow) ChunkInflater(decoder, sink, maxTextBytes));
    if (!inflater)
        return Status::Unreadable;
    for (;;) {
        if (_file.atEnd() || _file.pos() >= _chunkEnd) {
            // What the decoder held back to choose its encoding.
            QString rest;
            if (!decoder.decode(QByteArrayView(), true, rest)) {
                _textError = decoder.error();
                return Status::NotText;
            }
            if (!rest.isEmpty() && !sink(std::move(rest)))
                return Status::Stopped;
            return Status::Read;
        }
        quint32 a = 0;
        quint32 b = 0;
        if (!readLength(_file, a) || !readLength(_file, b) || b > _t0 || a > _t1
            || !readExactly(_file, _input.get(), b))
            return Status::Damaged;
        switch (inflater->inflate(_input.get(), b, a)) {
        case ChunkInflater::Result::Damaged:
            return Status::Damaged;
        case ChunkInflater::Result::Stopped:
            return Status::Stopped;
        case ChunkInflater::Result::NotText:
            _textError = decoder.error();
            return Status::NotText;
        case ChunkInflater::Result::Inflated:
            break;
        }
        if (afterChunk && !afterChunk(std::min(_file.pos(), _chunkEnd) - _chunkStart))
            return Status::Stopped;
    }
}

bool wqReadProjectFile(const QString &fileName, QString &text, vxImportProgress *progress)
{
    vxImportProgress none;
    if (!progress)
        progress = &none;

    wqProjectFileReader reader(fileName);
    if (!reader.open())
        return false;
    // T2 only sizes the reserve; a file cannot hold more text than a few
    // dozen times its own size in practice, so no more is reserved.
    text.reserve(int(std::min<qint64>(
        { qint64(reader.declaredTextLength()), reader.fileSize() * 32, qint64(64) * 1024 * 1024 })));

    if (progress->cancelled())
        return true;
    const wqProjectFileReader::Status status = reader.read(
        [&text](QString &&piece) {
            text.append(piece);
            return true;
        },
        [progress](qint64) { return !progress->cancelled(); }, wqProjectFile::maxTextBytes);
    if (status == wqProjectFileReader::Status::Damaged || status == wqProjectFileReader::Status::NotText) {
        text.clear();
        text.squeeze();
    }
    return true;
}
