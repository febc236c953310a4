#include "vxtextutils.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Template and similar files are small; a larger file is not one of ours.
constexpr qint64 kMaxTextFileSize = 16 * 1024 * 1024;

} // namespace

QString readTextFile(const QString &fileName, const QString &separator)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    if (file.size() > kMaxTextFileSize) {
        qWarning("Text file too large: %s", qUtf8Printable(fileName));
        return QString();
    }
    QString result = QStringLiteral("");
    bool lastEmpty = true; // the first line gets no separator
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine(kMaxTextFileSize);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (!separator.isEmpty() && !lastEmpty)
            result += separator;
        result += QString::fromLocal8Bit(bytes);
        lastEmpty = bytes.isEmpty();
    }
    if (file.error() != QFileDevice::NoError)
        return QString();
    return result;
}

bool writeTextFile(const QString &text, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toLocal8Bit();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString stripHtmlTags(const QString &text)
{
    QString result;
    QString tag;
    bool inTag = false;
    for (const QChar c : text) {
        if (!inTag) {
            if (c == QLatin1Char('<')) {
                inTag = true;
                tag = c;
            } else {
                result += c;
            }
            continue;
        }
        if (c == QLatin1Char('>')) {
            if (tag.startsWith(QLatin1String("<br"), Qt::CaseInsensitive))
                result += QLatin1Char(' ');
            inTag = false;
            tag.clear();
        } else if (c == QLatin1Char('<')) {
            result += tag; // not a tag after all
            tag = c;
        } else {
            tag += c;
        }
    }
    // An unfinished tag at the end is dropped.
    return result.trimmed();
}
