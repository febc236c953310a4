#include "vxfileversion.h"

#include <cstring>

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>

#include "vxboundedfile.h"
#include "vxprogram.h"
#include "vxversionmarker.h"

namespace {

// The four numbers after the marker prefix at pos, up to the zero byte; empty
// when what follows is not a version (the prefix text itself, in the code that
// searches for it, is followed by a zero byte at once).
QStringList versionAt(QByteArrayView data, qsizetype pos)
{
    constexpr qsizetype kMaxVersionLength = 64;
    const QByteArrayView rest = data.sliced(pos, std::min(kMaxVersionLength, data.size() - pos));
    const qsizetype end = rest.indexOf('\0');
    if (end <= 0)
        return {};
    static const QRegularExpression version(QStringLiteral("^(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})$"));
    const QRegularExpressionMatch match = version.match(QString::fromLatin1(rest.first(end)));
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
}

} // namespace

QString fileVersion(const QString &fileName, int part)
{
    const QString path = findProgram(fileName);
    if (path.isEmpty())
        return QString();
    // Mapped, not read; but opening a FIFO of that name would block.
    if (!isRegularFile(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return QString();
    const QByteArrayView data(reinterpret_cast<const char *>(mapped), size);
    const QByteArrayView prefix(VX_VERSION_MARKER_PREFIX);

    // Every start reads trovik's version. The marker's first byte is rare in
    // a program file, and memchr passes over the rest many times faster than
    // a substring search.
    const auto find = [&](qsizetype from) -> qsizetype {
        const char *const end = data.data() + data.size();
        for (const char *at = data.data() + from; end - at >= prefix.size(); ++at) {
            at = static_cast<const char *>(std::memchr(at, prefix.front(), size_t(end - at)));
            if (!at || end - at < prefix.size())
                return -1;
            if (std::memcmp(at, prefix.data(), size_t(prefix.size())) == 0)
                return at - data.data();
        }
        return -1;
    };
    // Stop at the first version: a further search would pass over the rest of
    // the file, most of a program built with debugging data.
    QStringList numbers;
    for (qsizetype at = find(0); at >= 0 && numbers.isEmpty();) {
        numbers = versionAt(data, at + prefix.size());
        if (numbers.isEmpty())
            at = find(at + 1);
    }
    file.unmap(mapped);
    if (numbers.isEmpty())
        return QString();
    if (part >= 0 && part <= 3)
        return QString::number(numbers.at(part).toULongLong());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(numbers.at(0).toULongLong())
        .arg(numbers.at(1).toULongLong())
        .arg(numbers.at(2).toULongLong())
        .arg(numbers.at(3).toULongLong());
}

QString mainProgramVersion(int part)
{
    return fileVersion(QStringLiteral("corvelle.exe"), part);
}

QString queryProgramVersion(int part)
{
    return fileVersion(QStringLiteral("trovik.exe"), part);
}
