#include "vxtextutils.h"

#include <QFileInfo>
#include "vxsavefile.h"

#include "vxboundedfile.h"

QString readTextFile(const QString &fileName, const QString &separator)
{
    // Template and similar files are small; a larger file is not one of ours.
    QByteArray bytes;
    QString why;
    if (!readBoundedFile(fileName, vxMaxDocumentFileSize, bytes, &why)) {
        if (QFileInfo::exists(fileName))
            qWarning("Text file %s cannot be read: it %s", qUtf8Printable(fileName), qUtf8Printable(why));
        return QString();
    }
    // Text mode on this system: carriage returns go, line feeds end lines.
    bytes.replace('\r', QByteArray());
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, or an empty file
    QString result = QStringLiteral("");
    bool lastEmpty = true; // the first line gets no separator
    for (const QByteArray &line : lines) {
        if (!separator.isEmpty() && !lastEmpty)
            result += separator;
        result += QString::fromLocal8Bit(line);
        lastEmpty = line.isEmpty();
    }
    return result;
}

bool writeTextFile(const QString &text, const QString &fileName)
{
    vxSaveFile file(fileName);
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
