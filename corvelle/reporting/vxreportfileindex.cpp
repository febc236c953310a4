#include "vxreportfileindex.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>
#include <time.h>

#include "crcustomreport.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"
#include "vxreportbuilder.h"

namespace {

constexpr char kMagic[] = "Corvelle report files";
constexpr quint32 kVersion = 2;
// Entries keyed by size and modification time alone, which a copy can give
// another file.
constexpr quint32 kKeyedByTimeAlone = 1;
constexpr int kIdentitySize = 32; // SHA-256

constexpr qint64 kSecond = 1000000000;
// How long after a change the same change time can still be given to another
// change: a tick of the coarse clock the system stamps files with (a few
// milliseconds), or two seconds where a file system keeps whole seconds only.
constexpr qint64 kFineTick = 20000000;
constexpr qint64 kCoarseTick = 2 * kSecond;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * kSecond + time.tv_nsec;
}

QByteArray identityOf(const crReportSettings &settings, int type, int style)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto addNumber = [&hash](qint64 number) {
        const qint64 little = qToLittleEndian(number);
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&little), sizeof little));
    };
    for (const QString *text : { &settings._Name, &settings._Title, &settings._SubTitle }) {
        const QByteArray bytes = text->toUtf8();
        addNumber(bytes.size());
        hash.addData(bytes);
    }
    addNumber(type);
    addNumber(style);
    return hash.result();
}

// Whether file is a clean path below one of folders: "/a/../" could leave it.
bool isBelow(const QString &file, const QStringList &folders)
{
    // Only a path with "//", "/." or a "/" at its end can be unclean: most
    // are looked at no further.
    if ((file.contains(QLatin1String("//")) || file.contains(QLatin1String("/.")) || file.endsWith(u'/'))
        && QDir::cleanPath(file) != file)
        return false;
    for (const QString &folder : folders) {
        if (file.size() > folder.size() && file.startsWith(folder))
            return true;
    }
    return false;
}

// Where a path's name starts: after its last "/"; 0 for a path without one.
qsizetype nameStart(QStringView path)
{
    return path.lastIndexOf(u'/') + 1;
}

// What QDataStream wrote (version Qt_6_0: big-endian, a string as its byte
// count and UTF-16 units), read in place: thousands of entries cost a
// fraction of what the stream's calls per value do.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray &bytes)
        : _at(bytes.constData())
        , _end(bytes.constData() + bytes.size())
    {
    }

    bool ok() const { return _ok; }
    bool atEnd() const { return _at == _end; }

    template <class T>
    T number()
    {
        if (!take(qsizetype(sizeof(T))))
            return T();
        return qFromBigEndian<T>(_at - sizeof(T));
    }

    // A byte array's bytes; a null one reads as empty.
    QByteArrayView bytes()
    {
        const quint32 size = number<quint32>();
        if (!_ok || size == 0xffffffffu)
            return {};
        if (!take(qsizetype(size)))
            return {};
        return QByteArrayView(_at - size, qsizetype(size));
    }

    // A string's units, still big-endian, and their count; a null string,
    // or one of an odd byte count, fails.
    const uchar *units(qsizetype &count)
    {
        const quint32 size = number<quint32>();
        count = 0;
        if (!_ok || size == 0xffffffffu || (size & 1u) != 0 || !take(qsizetype(size))) {
            _ok = false;
            return nullptr;
        }
        count = qsizetype(size / 2);
        return reinterpret_cast<const uchar *>(_at - size);
    }

private:
    bool take(qsizetype size)
    {
        if (!_ok || size > _end - _at) {
            _ok = false;
            return false;
        }
        _at += size;
        return true;
    }

    const char *_at;
    const char *_end;
    bool _ok = true;
};

char16_t unitAt(const uchar *units, qsizetype i)
{
    return qFromBigEndian<char16_t>(units + 2 * i);
}

QString fromUnits(const uchar *units, qsizetype from, qsizetype to)
{
    QString text(to - from, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = from; i < to; ++i)
        *out++ = unitAt(units, i);
    return text;
}

bool sameUnits(const QString &text, const uchar *units, qsizetype count)
{
    if (text.size() != count)
        return false;
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < count; ++i) {
        if (chars[i].unicode() != unitAt(units, i))
            return false;
    }
    return true;
}

} // namespace

bool vxReportFileIndex::Stamp::operator==(const Stamp &other) const
{
    return size == other.size && modified == other.modified && changed == other.changed
        && device == other.device && inode == other.inode;
}

bool vxReportFileIndex::Entry::operator==(const Entry &other) const
{
    return stamp == other.stamp && moduleId == other.moduleId && groupId == other.groupId
        && standardReportId == other.standardReportId && identity == other.identity;
}

QByteArray vxReportFileIndex::identity(const crCustomReport &document)
{
    return identityOf(
        document.crReportSettings, document.crPositionSummary._Type, document.crPositionSummary._Style);
}

QByteArray vxReportFileIndex::identity(const vxReportBuilder &report)
{
    return identityOf(report.settings(), report.type(), report.style());
}

vxReportFileIndex::Entry vxReportFileIndex::entry(const crCustomReport &document, const Stamp &stamp)
{
    Entry entry;
    entry.stamp = stamp;
    entry.moduleId = document._ModuleID;
    entry.groupId = document._GroupID;
    entry.standardReportId = document._StandardReportID;
    entry.identity = identity(document);
    return entry;
}

vxReportFileIndex::Stamp vxReportFileIndex::stampOf(const struct stat &status)
{
    Stamp stamp;
    stamp.size = status.st_size;
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    return stamp;
}

vxReportFileIndex::Stamp vxReportFileIndex::stampOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Stamp();
    return stampOf(status);
}

bool vxReportFileIndex::isSettled(const Stamp &stamp, qint64 lookedAt)
{
    const qint64 tick = stamp.changed % kSecond == 0 ? kCoarseTick : kFineTick;
    return stamp.changed < lookedAt - tick;
}

qint64 vxReportFileIndex::now()
{
    timespec time {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

QString vxReportFileIndex::defaultPath()
{
    return folders ? folders->dataFilePath(QStringLiteral("reportfiles.idx")) : QString();
}

QStringList vxReportFileIndex::reportFolders()
{
    QStringList result;
    if (!folders)
        return result;
    for (const char *key : { "reports", "custom reports" }) {
        const QString folder = folders->path(QLatin1String(key));
        if (!folder.isEmpty())
            result << vxFolders::addSeparator(QDir(folder).absolutePath());
    }
    return result;
}

void vxReportFileIndex::load(const QString &path, const QStringList &within, QString *warning)
{
    _folders.clear();
    _changed = false;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QByteArray bytes;
    QString error;
    bool good = readBoundedFile(path, maxFileSize, bytes, &error);
    if (good) {
        StreamReader in(bytes);
        const QByteArrayView magic = in.bytes();
        const quint32 version = in.number<quint32>();
        const quint32 count = in.number<quint32>();
        if (in.ok() && magic == QByteArrayView(kMagic) && version == kKeyedByTimeAlone) {
            // Nothing it says tells a file from a copy: every file is read
            // once more, and the index written anew.
            _changed = true;
            return;
        }
        good = in.ok() && magic == QByteArrayView(kMagic) && version == kVersion
            && count <= quint32(maxEntries);
        // The entries of one folder follow each other as they were written:
        // its name and whether it is one of the reports folders' are made
        // out once for all of them.
        QString folder;
        bool haveFolder = false;
        bool folderBelow = false;
        Files *files = nullptr;
        for (quint32 i = 0; good && i < count; ++i) {
            qsizetype length = 0;
            const uchar *file = in.units(length);
            Entry entry;
            entry.stamp.size = in.number<qint64>();
            entry.stamp.modified = in.number<qint64>();
            entry.stamp.changed = in.number<qint64>();
            entry.stamp.device = in.number<quint64>();
            entry.stamp.inode = in.number<quint64>();
            entry.moduleId = in.number<qint32>();
            entry.groupId = in.number<qint32>();
            entry.standardReportId = in.number<qint32>();
            const QByteArrayView identity = in.bytes();
            good = in.ok() && length > 0 && entry.stamp.size >= 0 && identity.size() == kIdentitySize;
            if (!good)
                break;
            qsizetype start = length;
            while (start > 0 && unitAt(file, start - 1) != u'/')
                --start;
            if (!haveFolder || !sameUnits(folder, file, start)) {
                haveFolder = true;
                folder = fromUnits(file, 0, start);
                // Only a file of the reports folders is ever looked up: any
                // other entry would be held, and written back, for nothing.
                // A folder holds such a file when a name in it would be one.
                folderBelow = start > 0 && isBelow(folder + u'x', within);
                files = folderBelow ? &_folders[folder] : nullptr;
            }
            QString name = fromUnits(file, start, length);
            // A name of its own: "a/.." or "a/." would be another folder.
            if (!folderBelow || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
                _changed = true;
                continue;
            }
            entry.identity = identity.toByteArray();
            files->insert(std::move(name), entry);
        }
        good = good && in.atEnd();
        if (!good)
            error = QStringLiteral("not an index of report files");
    }
    if (!good) {
        const QString said = QStringLiteral("The index of report files is ignored and written anew: %1: %2")
                                 .arg(path, error);
        if (warning)
            *warning = said;
        else
            qWarning("%s", qUtf8Printable(said));
        _folders.clear();
        _changed = true;
    }
}

bool vxReportFileIndex::save(const QString &path)
{
    if (!_changed || path.isEmpty())
        return true;
    qsizetype count = 0;
    for (const Files &files : std::as_const(_folders))
        count += files.size();
    if (count > maxEntries) {
        qWarning("The index of report files is not written: more than %d files", maxEntries);
        return false;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QByteArray(kMagic) << kVersion << quint32(count);
        for (auto folder = _folders.cbegin(); folder != _folders.cend(); ++folder) {
            for (auto it = folder->cbegin(); it != folder->cend(); ++it) {
                const Entry &entry = it.value();
                const Stamp &stamp = entry.stamp;
                out << QString(folder.key() + it.key()) << stamp.size << stamp.modified << stamp.changed
                    << stamp.device << stamp.inode << qint32(entry.moduleId) << qint32(entry.groupId)
                    << qint32(entry.standardReportId) << entry.identity;
            }
        }
    }
    // One that could not be read back is not written.
    if (bytes.size() > maxFileSize) {
        qWarning("The index of report files is not written: larger than %lld bytes", maxFileSize);
        return false;
    }
    QString error;
    if (!vxOwnFile::save(path, bytes, &error)) {
        qWarning("The index of report files could not be written: %s: %s", qUtf8Printable(path),
            qUtf8Printable(error));
        return false;
    }
    _changed = false;
    return true;
}

const vxReportFileIndex::Entry *vxReportFileIndex::find(const QString &path, const Stamp &stamp) const
{
    const qsizetype start = nameStart(path);
    const Entry *entry = entryOf(path.left(start), path.mid(start));
    if (!entry || entry->stamp != stamp)
        return nullptr;
    return entry;
}

const vxReportFileIndex::Entry *vxReportFileIndex::entryOf(const QString &folder, const QString &name) const
{
    const auto files = _folders.constFind(folder);
    if (files == _folders.cend())
        return nullptr;
    const auto it = files->constFind(name);
    return it == files->cend() ? nullptr : &it.value();
}

void vxReportFileIndex::insert(const QString &path, const Entry &entry, qint64 lookedAt)
{
    const qsizetype start = nameStart(path);
    if (!isSettled(entry.stamp, lookedAt)) {
        const auto files = _folders.find(path.left(start));
        if (files != _folders.end() && files->remove(path.mid(start))) {
            if (files->isEmpty())
                _folders.erase(files);
            _changed = true;
        }
        return;
    }
    Files &files = _folders[path.left(start)];
    auto it = files.find(path.mid(start));
    if (it != files.end() && *it == entry)
        return;
    files.insert(path.mid(start), entry);
    _changed = true;
}

qsizetype vxReportFileIndex::countBelow(const QString &folder) const
{
    qsizetype count = 0;
    for (auto it = _folders.cbegin(); it != _folders.cend(); ++it) {
        if (it.key().startsWith(folder))
            count += it->size();
    }
    return count;
}

void vxReportFileIndex::forgetOthers(const QString &folder, const QSet<QString> &present)
{
    for (auto files = _folders.begin(); files != _folders.end();) {
        if (!files.key().startsWith(folder)) {
            ++files;
            continue;
        }
        for (auto it = files->begin(); it != files->end();) {
            if (!present.contains(files.key() + it.key())) {
                it = files->erase(it);
                _changed = true;
            } else {
                ++it;
            }
        }
        files = files->isEmpty() ? _folders.erase(files) : std::next(files);
    }
}
