/*
 * Turns bytes into Base64 text and back. Encoding takes the input three bytes at a time and writes
 * four characters per group, counting input bytes to place the line feeds. Decoding pulls alphabet
 * indexes one by one from a Reader, which passes over white space, padding and stray characters,
 * and packs two to four of them into one to three bytes. Both directions share one alphabet
 * string, from which the decoding table is built.
 */
#include "vxbase64.h"

#include <algorithm>
#include <array>

#include <QChar>
#include <QtDebug>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 57 bytes are 19 whole groups, so the running count meets this value exactly and a full line
// holds 19 * 4 = 76 characters.
constexpr int BytesPerLine = 57;

// The inverse of Alphabet: character code to index, with -1 for codes outside it. Built on the
// first call.
const std::array<int, 128> &decodingTable()
{
    static const std::array<int, 128> table = [] {
        std::array<int, 128> t;
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[size_t(Alphabet[i])] = i;
        return t;
    }();
    return table;
}

// One pass over the text; "=" is counted, never ends a group.
class Reader
{
public:
    explicit Reader(const QString &text)
        : _text(text)
    { }

    bool atEnd() const { return _position >= _text.size(); }

    // The next alphabet index, or -1 at the end of the text.
    int read()
    {
        // Only a read that starts after a "=" warns. In "TQ==" the third read passes both signs
        // itself and returns -1, so regular padding stays silent.
        if (_padding != 0)
            qWarning("Padding characters in data stream.");
        const auto &table = decodingTable();
        while (_position < _text.size()) {
            const QChar c = _text.at(_position++);
            if (c.unicode() < 128 && table[c.unicode()] >= 0)
                return table[c.unicode()];
            if (c.isSpace())
                continue;
            if (c == u'=') {
                if (++_padding > 2)
                    qWarning("Invalid sequence of padding characters.");
                continue;
            }
            qWarning("Invalid charater in data stream.");
        }
        return -1;
    }

private:
    const QString &_text;
    qsizetype _position = 0;
    int _padding = 0;
};

} // namespace

QString base64Encode(const QByteArray &bytes, bool lineBreaks)
{
    if (bytes.isEmpty())
        return QString();

    const qsizetype size = bytes.size();
    QByteArray out;
    out.reserve((size + 2) / 3 * 4 + (lineBreaks ? size / BytesPerLine + 1 : 0));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    int counted = 0;
    qsizetype i = 0;
    // The line check runs before every attempt to read a group, the last
    // (empty) one included.
    for (;;) {
        if (lineBreaks && counted == BytesPerLine) {
            out.append('\n');
            counted = 0;
        }
        if (i >= size)
            break;
        const qsizetype n = std::min<qsizetype>(3, size - i);
        const unsigned b0 = data[i];
        const unsigned b1 = n > 1 ? data[i + 1] : 0;
        const unsigned b2 = n > 2 ? data[i + 2] : 0;
        // A lone "M" (77) gives 77 >> 2 = 19, "T", then (77 & 3) << 4 = 16, "Q", and two "=":
        // "TQ==".
        out.append(Alphabet[b0 >> 2]);
        out.append(Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
        out.append(n > 1 ? Alphabet[((b1 & 0x0f) << 2) | (b2 >> 6)] : '=');
        out.append(n > 2 ? Alphabet[b2 & 0x3f] : '=');
        i += n;
        counted += int(n);
    }
    return QString::fromLatin1(out);
}

QByteArray base64Decode(const QString &text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;

    out.reserve(text.size() / 4 * 3 + 3);
    Reader reader(text);
    while (!reader.atEnd()) {
        int v[4];
        int n = 0;
        while (n < 4 && (v[n] = reader.read()) >= 0)
            ++n;
        if (n == 0)
            break;
        // One index carries six bits, too few for a byte, so it is dropped. The reader is at its
        // end by then and the loop stops.
        if (n == 1) {
            qWarning("Invalid sequence read: Decode.");
            continue;
        }
        // "TWFu" reads as 19, 22, 5, 46: 76 + 1 = 77 "M", (352 + 1) & 0xff = 97 "a", (320 + 46) &
        // 0xff = 110 "n".
        out.append(char(((v[0] << 2) + (v[1] >> 4)) & 0xff));
        if (n > 2)
            out.append(char(((v[1] << 4) + (v[2] >> 2)) & 0xff));
        if (n > 3)
            out.append(char(((v[2] << 6) + v[3]) & 0xff));
    }
    return out;
}
