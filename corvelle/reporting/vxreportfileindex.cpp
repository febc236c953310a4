#include "vxreportfileindex.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include "crcustomreport.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"
#include "vxreportbuilder.h"

namespace {

constexpr char kMagic[] = "Corvelle report files";
constexpr quint32 kVersion = 1;
constexpr int kIdentitySize = 32; // SHA-256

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

} // namespace

bool vxReportFileIndex::Entry::operator==(const Entry &other) const
{
    return size == other.size && modified == other.modified && moduleId == other.moduleId
        && groupId == other.groupId && standardReportId == other.standardReportId
        && identity == other.identity;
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

vxReportFileIndex::Entry vxReportFileIndex::entry(
    const crCustomReport &document, qint64 size, qint64 modified)
{
    Entry entry;
    entry.size = size;
    entry.modified = modified;
    entry.moduleId = document._ModuleID;
    entry.groupId = document._GroupID;
    entry.standardReportId = document._StandardReportID;
    entry.identity = identity(document);
    return entry;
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
    _entries.clear();
    _changed = false;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QByteArray bytes;
    QString error;
    bool good = readBoundedFile(path, maxFileSize, bytes, &error);
    if (good) {
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        QByteArray magic;
        quint32 version = 0;
        quint32 count = 0;
        in >> magic >> version >> count;
        good = in.status() == QDataStream::Ok && magic == kMagic && version == kVersion
            && count <= quint32(maxEntries);
        if (good)
            _entries.reserve(qsizetype(count));
        for (quint32 i = 0; good && i < count; ++i) {
            QString file;
            Entry entry;
            qint32 moduleId = 0;
            qint32 groupId = 0;
            qint32 standardReportId = 0;
            in >> file >> entry.size >> entry.modified >> moduleId >> groupId >> standardReportId
                >> entry.identity;
            entry.moduleId = moduleId;
            entry.groupId = groupId;
            entry.standardReportId = standardReportId;
            good = in.status() == QDataStream::Ok && !file.isEmpty() && entry.size >= 0
                && entry.identity.size() == kIdentitySize;
            if (!good)
                break;
            // Only a file of the reports folders is ever looked up: any
            // other entry would be held, and written back, for nothing.
            if (isBelow(file, within))
                _entries.insert(file, entry);
            else
                _changed = true;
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
        _entries.clear();
        _changed = true;
    }
}

bool vxReportFileIndex::save(const QString &path)
{
    if (!_changed || path.isEmpty())
        return true;
    if (_entries.size() > maxEntries) {
        qWarning("The index of report files is not written: more than %d files", maxEntries);
        return false;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QByteArray(kMagic) << kVersion << quint32(_entries.size());
        for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
            const Entry &entry = it.value();
            out << it.key() << entry.size << entry.modified << qint32(entry.moduleId) << qint32(entry.groupId)
                << qint32(entry.standardReportId) << entry.identity;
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

const vxReportFileIndex::Entry *vxReportFileIndex::find(
    const QString &path, qint64 size, qint64 modified) const
{
    const auto it = _entries.constFind(path);
    if (it == _entries.cend() || it->size != size || it->modified != modified)
        return nullptr;
    return &it.value();
}

void vxReportFileIndex::insert(const QString &path, const Entry &entry)
{
    auto it = _entries.find(path);
    if (it != _entries.end() && *it == entry)
        return;
    _entries.insert(path, entry);
    _changed = true;
}

void vxReportFileIndex::forgetOthers(const QString &folder, const QSet<QString> &present)
{
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it.key().startsWith(folder) && !present.contains(it.key())) {
            it = _entries.erase(it);
            _changed = true;
        } else {
            ++it;
        }
    }
}
