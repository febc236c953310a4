/*
 * Finds pictures by name and turns them into images, pixmaps and icons. A lookup tries a file in
 * the folder the name selects, then an SVG resource with the same base name. Built-in pictures are
 * drawn into a mutex-guarded hash of QImage, which any thread may read through findBuiltinImage,
 * and the GUI side keeps pixmaps made from them in QPixmapCache. Icons go through deferredIcon,
 * which may hold back the drawing until Qt first asks the icon for something.
 */
#include "vximages.h"

#include <mutex>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "vxfolders.h"

// The collection is drawn as SVG (resources/images, made by data/tools/make-images.py)
// and rasterised at the size each file names, once per name.

namespace {

const QString kPrefix = QStringLiteral(":/builtin/");

// Null images are stored too, so an SVG that fails to load is tried once per process.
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
    // A slash is refused so that a name cannot reach outside the one resource directory.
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
    // QImage allocates uninitialised pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The test ignores case, so "SE_open.png" is looked for in the icons folder and "open.png" in the
// images folder.
QString folderKey(const QString &name)
{
    return name.toLower().startsWith(QLatin1String("se_")) ? QStringLiteral("icons")
                                                           : QStringLiteral("images");
}

QPixmap builtinPixmap(const QString &name)
{
    // QPixmapCache is shared by the whole program; the prefix keeps these entries apart from other
    // keys. An entry it drops is made again from the decoded image, without drawing the SVG anew.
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

// Where a picture comes from: a file, read when it was looked up, or the
// collection, drawn only when wanted.
struct PictureSource
{
    QPixmap file;
    QString builtin;

    bool isNull() const { return file.isNull() && builtin.isEmpty(); }
    QPixmap pixmap() const { return file.isNull() && !builtin.isEmpty() ? builtinPixmap(builtin) : file; }
};

PictureSource pictureSource(const QString &key, const QString &name)
{
    PictureSource source;
    if (folders) {
        const QString file = folders->filePath(key, name);
        if (QFileInfo(file).isFile())
            source.file = QPixmap(file);
    }
    // Also reached when the file exists but cannot be decoded, as its pixmap is then null.
    if (source.file.isNull() && hasBuiltinImage(name))
        source.builtin = name;
    return source;
}

// Holds the recipe of an icon until Qt first needs its pictures, then the
// icon itself, through which every request passes.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> build)
        : _build(std::move(build))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // rect is already the aligned rectangle of the icon's actual size.
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // QIcon expects a size in device-independent pixels: 32x32 at scale 2.0 is asked for as 16x16
    // with ratio 2.0.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is in device pixels.
        return scale > 1.0 ? icon().pixmap(size / scale, scale, mode, state) : pixmap(size, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        // Built first, because a later build would assign _icon and discard the added pixmap.
        icon();
        _icon.addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        _icon.addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Does not trigger the build; until then the icon counts as non-null, since deferredIcon has
    // already turned away what its caller knew to be null.
    bool isNull() override { return _built && _icon.isNull(); }
    QString key() const override { return QStringLiteral("vxDeferredIconEngine"); }
    // A copy taken before the build carries its own recipe and builds separately; one taken later
    // shares the finished icon's data.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!_built) {
            _icon = _build();
            _built = true;
            // Releases what the recipe captured, such as pixmaps read from files.
            _build = nullptr;
        }
        return _icon;
    }

    std::function<QIcon()> _build;
    QIcon _icon;
    bool _built = false;
};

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
    // Q_INIT_RESOURCE declares a function at its place of use, so this code must stay outside
    // every namespace. call_once makes threads that arrive together wait until the resources are
    // registered.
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
    // Held while drawing too, so that two threads wanting the same name draw it once; requests for
    // other names wait meanwhile.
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

QIcon deferredIcon(bool isNull, std::function<QIcon()> build)
{
    if (isNull)
        return QIcon();
    // Qt scales what an icon engine is asked for on high-resolution screens;
    // there the icon is made at once, as Qt's own engine answers that best.
    if (!qGuiApp || qGuiApp->devicePixelRatio() > 1.0)
        return build();
    return QIcon(new DeferredIconEngine(std::move(build)));
}

QIcon loadIconSet(const QString &name)
{
    if (name.isEmpty())
        return QIcon();
    const QString key = folderKey(name);
    const PictureSource normal = pictureSource(key, name);
    // The folder comes from the plain name: for "se_open.png" the disabled image is
    // "d_se_open.png" in the icons folder, although that name by itself would select the images
    // folder.
    const PictureSource disabled = pictureSource(key, QStringLiteral("d_") + name);
    const PictureSource active = pictureSource(key, QStringLiteral("a_") + name);
    return deferredIcon(normal.isNull(), [normal, disabled, active] {
        const QPixmap normalPixmap = normal.pixmap();
        if (normalPixmap.isNull())
            return QIcon();
        QIcon icon;
        icon.addPixmap(normalPixmap, QIcon::Normal, QIcon::Off);
        // A null pixmap adds nothing.
        icon.addPixmap(disabled.pixmap(), QIcon::Disabled, QIcon::Off);
        icon.addPixmap(active.pixmap(), QIcon::Active, QIcon::Off);
        return icon;
    });
}
