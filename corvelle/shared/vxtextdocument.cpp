/*
 * Answers a rich text document's requests for pictures, style sheets and pages from compiled-in
 * resources, listed folders and built-in images. loadResource() collects the folders and calls
 * servedResource(), which tries programResource() and falls back to placeholder(), so the caller
 * gets a valid value either way. An invalid QVariant means "not found" throughout the lookup. The
 * remaining functions examine HTML or turn it into plain text.
 */
#include "vxtextdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QUrl>

#include "vxboundedfile.h"
#include "vximages.h"

namespace {

// The path a name stands for, or empty for a scheme that is never served
// (http, https, data, ftp, ...).
QString pathOf(const QUrl &name)
{
    const QString scheme = name.scheme().toLower();
    // "qrc:/a/b.png" becomes ":/a/b.png", the form programResource() takes as built in.
    if (scheme == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    if (scheme == QLatin1String("file"))
        return name.toLocalFile();
    if (scheme.isEmpty())
        return name.path();
    return QString();
}

bool isInside(const QString &canonicalFile, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps "/data/help2/x" from matching the folder "/data/help". A folder that
    // does not exist has an empty canonical path, and without the first test the prefix would be
    // just "/", which fits any absolute Unix path.
    return !root.isEmpty() && canonicalFile.startsWith(root + QLatin1Char('/'));
}

QVariant typed(int type, const QByteArray &bytes)
{
    if (type != QTextDocument::ImageResource)
        return bytes;
    const QImage image = QImage::fromData(bytes);
    // A null image wrapped in a QVariant would still be valid; bytes that cannot be decoded must
    // count as not found.
    return image.isNull() ? QVariant() : QVariant(image);
}

// Resources compiled into the program: in memory, never a device.
QVariant builtIn(int type, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > vxTextDocument::maxResourceSize)
        return QVariant();
    return typed(type, file.readAll());
}

QVariant fromFolder(int type, const QString &candidate, const QStringList &folders)
{
    // Resolves links and ".." first, so a name is judged by the file it really leads to. The path
    // is empty when that file does not exist.
    const QString canonical = QFileInfo(candidate).canonicalFilePath();
    if (canonical.isEmpty())
        return QVariant();
    for (const QString &folder : folders) {
        if (!isInside(canonical, folder))
            continue;
        QByteArray bytes;
        if (!readBoundedFile(canonical, vxTextDocument::maxResourceSize, bytes))
            return QVariant();
        return typed(type, bytes);
    }
    return QVariant();
}

} // namespace

vxTextDocument::vxTextDocument(QObject *parent)
    : QTextDocument(parent)
{ }

QVariant vxTextDocument::programResource(int type, const QUrl &name, const QStringList &folders)
{
    const QString path = pathOf(name);
    if (path.isEmpty())
        return QVariant();
    if (path.startsWith(QLatin1String(":/")))
        return builtIn(type, path);

    QVariant data;
    if (QDir::isAbsolutePath(path)) {
        data = fromFolder(type, path, folders);
    } else {
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            // The candidate is checked against the whole list, so a relative name may lead from
            // one listed folder into another. The first folder that gives valid data wins.
            data = fromFolder(type, QDir(folder).filePath(path), folders);
            if (data.isValid())
                break;
        }
    }
    // Only a bare name such as "icon.png" can mean a built-in image; "a/icon.png" cannot.
    if (!data.isValid() && type == ImageResource && !path.contains(QLatin1Char('/'))) {
        const QImage image = findBuiltinImage(path);
        if (!image.isNull())
            data = image;
    }
    return data;
}

QVariant vxTextDocument::placeholder(int type)
{
    // Even an empty byte array makes a valid QVariant, unlike the result of a failed lookup.
    if (type != ImageResource)
        return QByteArray();
    // A grey frame the size of a small icon; built once, shared by copies.
    static const QImage frame = [] {
        constexpr int side = 16;
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QRgb grey = qRgb(160, 160, 160);
        for (int i = 0; i < side; ++i) {
            image.setPixel(i, 0, grey);
            image.setPixel(i, side - 1, grey);
            image.setPixel(0, i, grey);
            image.setPixel(side - 1, i, grey);
        }
        return image;
    }();
    return frame;
}

QVariant vxTextDocument::servedResource(int type, const QUrl &name, const QStringList &folders)
{
    const QVariant data = programResource(type, name, folders);
    return data.isValid() ? data : placeholder(type);
}

bool vxTextDocument::asksForResources(const QString &html)
{
    struct Probe : vxTextDocument
    {
        int asked = 0;
        QVariant loadResource(int type, const QUrl &) override
        {
            ++asked;
            return placeholder(type);
        }
    } probe;
    probe.setHtml(html);
    if (probe.asked > 0)
        return true;
    // A format can name a picture that setHtml() did not ask for, so the count alone does not
    // settle the answer.
    const QList<QTextFormat> formats = probe.allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isImageFormat() || format.hasProperty(QTextFormat::BackgroundImageUrl))
            return true;
    }
    return false;
}

QString vxTextDocument::plainText(const QString &html)
{
    const vxTextDocument resources;
    // Resources asked for during the import go to this document's loadResource().
    return QTextDocumentFragment::fromHtml(html, &resources).toPlainText();
}

QString vxTextDocument::plainToolTip(const QString &text)
{
    // Text that looks like HTML is escaped, so its tags show as typed; other text needs no change.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

QVariant vxTextDocument::loadResource(int type, const QUrl &name)
{
    // Works on a copy, so the browser's paths do not pile up in _folders. They are read at each
    // request, which lets later changes take effect, and come after the document's own.
    QStringList folders = _folders;
    if (const auto *browser = qobject_cast<const QTextBrowser *>(parent()))
        folders += browser->searchPaths();
    return servedResource(type, name, folders);
}
