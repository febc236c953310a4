/*
 * Keeps the engine catalogue in a compressed list file and replaces engine packs once they are
 * checked. Loading runs from bounded file bytes through uncompressing to fromDataStream, and
 * saving takes the reverse path. Both remember the file name, set _errorCode and emit a signal on
 * failure.
 */
#include "elenginefile.h"

#include <QCoreApplication>
#include <QDataStream>

#include "vxboundedfile.h"
#include "vxownfile.h"

elEngineFile engineFile;

namespace {

// A list file this big is not a catalogue.
constexpr qint64 maxListFileSize = 64 * 1024 * 1024;

// The stream holds no field names, so this order is the format and readEngine must match it. The
// casts fix the width of the numbers at 32 bits.
void writeEngine(QDataStream &stream, const elEngine &engine)
{
    stream << engine._DateCreated << qint32(engine._EngineID) << qint32(engine._EngineType)
           << engine._EngineSet << engine._DateInactive << engine._Locale << engine._Name << engine._Notes
           << engine._ShortName << engine._AddUrl << engine._HomeUrl;
}

void readEngine(QDataStream &stream, elEngine &engine)
{
    qint32 id = 0;
    qint32 type = 0;
    stream >> engine._DateCreated >> id >> type >> engine._EngineSet >> engine._DateInactive >> engine._Locale
        >> engine._Name >> engine._Notes >> engine._ShortName >> engine._AddUrl >> engine._HomeUrl;
    engine._EngineID = id;
    engine._EngineType = type;
}

} // namespace

elEngineFile::elEngineFile(QObject *parent)
    : QObject(parent)
{ }

elEngineFile::~elEngineFile() = default;

// The application object is looked up at each call, because engineFile itself is built before main
// creates one. Without it the path is relative to the current folder: "engines" gives
// "./engines.dat".
QString elEngineFile::listFilePath(const QString &name)
{
    const QString folder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    return folder + QLatin1Char('/') + name + QStringLiteral(".dat");
}

bool elEngineFile::savePack(const QString &fileName, const QByteArray &bytes, QString *error)
{
    if (!isPack(bytes, error))
        return false;
    return vxOwnFile::save(fileName, bytes, error);
}

QByteArray elEngineFile::toDataStream(const elEngines &engines)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    stream << quint32(engines.size());
    for (const auto &[id, engine] : engines) {
        stream << qint32(id);
        writeEngine(stream, engine);
    }
    return bytes;
}

// Entries gather in a local map first, so a failure part way leaves engines untouched.
bool elEngineFile::fromDataStream(const QByteArray &bytes, elEngines &engines)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_3_3);
    quint32 count = 0;
    stream >> count;
    elEngines read;
    // The status test stops a count larger than the data: with a count of 3 and bytes for two
    // entries, the third read fails, the loop ends and the function returns false.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint32 id = 0;
        elEngine engine;
        stream >> id;
        readEngine(stream, engine);
        read.emplace(id, engine);
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    for (const auto &entry : read)
        engines.insert(entry); // an id already present keeps its entry
    return true;
}

bool elEngineFile::load()
{
    return load(_fileName);
}

// Entries are added to those already held, not put in their place. The name is kept even when
// loading fails.
bool elEngineFile::load(const QString &fileName)
{
    _fileName = fileName;
    const QString path = listFilePath(fileName);
    QByteArray compressed;
    bool ok = readBoundedFile(path, maxListFileSize, compressed);
    if (ok) {
        // Never more than the file declares, and that within bounds.
        const QByteArray raw = vxXml::uncompressBytes(compressed);
        // Even an empty catalogue has its four count bytes, so empty output can only mean that
        // uncompressing failed.
        ok = !raw.isEmpty() && fromDataStream(raw, *this);
    }
    _errorCode = ok ? 0 : 1;
    if (!ok)
        emit failedLoad(path);
    return ok;
}

bool elEngineFile::save()
{
    return save(_fileName);
}

bool elEngineFile::save(const QString &fileName)
{
    _fileName = fileName;
    const QString path = listFilePath(fileName);
    const QByteArray bytes = qCompress(toDataStream(*this));
    const bool ok = vxOwnFile::save(path, bytes);
    // Set before the signal, so a directly connected slot already sees the new code.
    _errorCode = ok ? 0 : 2;
    if (!ok)
        emit failedSave(path);
    return ok;
}
