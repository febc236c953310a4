#include "wqprojectfile.h"

#include <algorithm>
#include <memory>
#include <new>

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

#include "vxboundedfile.h"
#include "vximportprogress.h"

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
// to the first zero byte go to the decoder. The text never grows beyond
// maxTextBytes in total.
class ChunkInflater
{
public:
    ChunkInflater(QStringDecoder &decoder, QString &text, qint64 &textBytes)
        : _decoder(decoder)
        , _text(text)
        , _textBytes(textBytes)
    { }

    bool inflate(const char *input, quint32 size, quint32 declared)
    {
        z_stream stream {};
        if (inflateInit(&stream) != Z_OK)
            return false;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
        stream.avail_in = size;
        quint32 produced = 0;
        bool zeroSeen = false;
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
                if (_textBytes > wqProjectFile::maxTextBytes) {
                    result = Z_MEM_ERROR;
                    break;
                }
                _text.append(_decoder(QByteArrayView(reinterpret_cast<const char *>(_window), bytes)));
            }
            if (result == Z_OK && got == 0 && stream.avail_in == 0) {
                result = Z_BUF_ERROR; // the input ended before the stream did
                break;
            }
        }
        inflateEnd(&stream);
        return result == Z_STREAM_END;
    }

private:
    QStringDecoder &_decoder;
    QString &_text;
    qint64 &_textBytes;
    Bytef _window[kWindow];
};

} // namespace

bool wqReadProjectFile(const QString &fileName, QString &text, vxImportProgress *progress)
{
    vxImportProgress none;
    if (!progress)
        progress = &none;

    // Opening a FIFO or a device would block or never end.
    QFile file(fileName);
    if (!isRegularFile(fileName) || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    if (!readMagic(file))
        return false;
    char version = 0;
    if (!file.getChar(&version) || version != '1')
        return false;
    const qint64 chunkStart = file.pos();

    // The trailer must follow the header; a shorter file has none.
    if (fileSize < wqProjectFile::minimumSize)
        return false;
    const qint64 chunkEnd = fileSize - wqProjectFile::trailerSize;
    quint32 t0 = 0;
    quint32 t1 = 0;
    quint32 t2 = 0;
    if (!file.seek(chunkEnd) || !readLength(file, t0) || !readLength(file, t1) || !readLength(file, t2)
        || !readMagic(file))
        return false;
    // No chunk can be longer than the chunk area: a larger T0 is not a
    // buffer size to honour but a damaged or forged trailer.
    if (qint64(t0) > chunkEnd - chunkStart)
        return false;
    if (!file.seek(chunkStart))
        return false;

    std::unique_ptr<char[]> input(new (std::nothrow) char[size_t(t0) + 1]);
    std::unique_ptr<ChunkInflater> inflater;
    QStringDecoder decoder(QStringDecoder::Utf8);
    qint64 textBytes = 0;
    if (input)
        inflater.reset(new (std::nothrow) ChunkInflater(decoder, text, textBytes));
    if (!input || !inflater)
        return false;
    // T2 only sizes the reserve; a file cannot hold more text than a few
    // dozen times its own size in practice, so no more is reserved.
    text.reserve(int(std::min<qint64>({ qint64(t2), fileSize * 32, qint64(64) * 1024 * 1024 })));

    if (progress->cancelled())
        return true;
    for (;;) {
        if (file.atEnd() || file.pos() >= chunkEnd)
            break;
        quint32 a = 0;
        quint32 b = 0;
        const bool whole = readLength(file, a) && readLength(file, b) && b <= t0 && a <= t1
            && readExactly(file, input.get(), b) && inflater->inflate(input.get(), b, a);
        if (!whole) {
            text.clear();
            text.squeeze();
            break;
        }
        if (progress->cancelled())
            break;
    }
    return true;
}
