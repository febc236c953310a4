#include "vximages.h"

#include <mutex>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "vxfolders.h"

// The collection is drawn as SVG (resources/images, made by data/tools/make-images.py)
// and rasterised at the size each file names, once per name.

namespace {

const QString kPrefix = QStringLiteral(":/builtin/");

struct Collection
{
    QMutex mutex;
    QHash<QString, QImage> decoded; // guarded by mutex
};

Collection &collection()
{
    static Collection c;
    return c;
}

// "add_16x16.png" -> ":/builtin/add_16x16.svg"; empty for names the collection cannot hold.
QString resourcePath(const QString &name)
{
    if (!name.endsWith(QLatin1String(".png")) || name.contains(QLatin1Char('/')))
        return QString();
    return kPrefix + name.left(name.size() - 4) + QLatin1String(".svg");
}

QImage render(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QString folderKey(const QString &name)
{
    return name.toLower().startsWith(QLatin1String("se_")) ? QStringLiteral("icons")
                                                           : QStringLiteral("images");
}

QPixmap builtinPixmap(const QString &name)
{
    const QString key = QStringLiteral("cvbuiltin:") + name;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QImage image = findBuiltinImage(name);
    if (image.isNull())
        return QPixmap();
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap pixmapFrom(const QString &key, const QString &name)
{
    if (folders) {
        const QString file = folders->filePath(key, name);
        if (QFileInfo(file).isFile()) {
            QPixmap pixmap(file);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return builtinPixmap(name);
}

} // namespace

void registerImageCollection()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(cvimages); });
}

bool hasBuiltinImage(const QString &name)
{
    registerImageCollection();
    const QString path = resourcePath(name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QStringList builtinImageNames()
{
    registerImageCollection();
    QStringList names;
    QDirIterator it(kPrefix, { QStringLiteral("*.svg") }, QDir::Files);
    while (it.hasNext()) {
        const QString file = QFileInfo(it.next()).fileName();
        names << file.left(file.size() - 4) + QLatin1String(".png");
    }
    names.sort();
    return names;
}

QImage findBuiltinImage(const QString &name)
{
    if (!hasBuiltinImage(name))
        return QImage();
    Collection &c = collection();
    QMutexLocker locker(&c.mutex);
    const auto it = c.decoded.constFind(name);
    if (it != c.decoded.constEnd())
        return it.value();
    const QImage image = render(resourcePath(name));
    c.decoded.insert(name, image);
    return image;
}

QPixmap loadPixmap(const QString &name)
{
    if (name.isEmpty())
        return QPixmap();
    return pixmapFrom(folderKey(name), name);
}

QIcon loadIconSet(const QString &name)
{
    if (name.isEmpty())
        return QIcon();
    const QString key = folderKey(name);
    const QPixmap normal = pixmapFrom(key, name);
    if (normal.isNull())
        return QIcon();
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    const QPixmap disabled = pixmapFrom(key, QStringLiteral("d_") + name);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    const QPixmap active = pixmapFrom(key, QStringLiteral("a_") + name);
    if (!active.isNull())
        icon.addPixmap(active, QIcon::Active, QIcon::Off);
    return icon;
}
