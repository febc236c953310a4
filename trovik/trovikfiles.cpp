/*
 * Moves a job's options, engine definitions and results between disk and memory. Reads go through
 * readBoundedFile, so an oversized file fails like an unreadable one, and the target is cleared
 * before its file is read. Writes go to a vxOwnFile that is committed only after the whole content
 * was accepted. The folders object must exist before a path is built. jobFolder is the one piece
 * of state kept here: setJobFolder sets it from the options file's name, and jobFileName then puts
 * it before other names.
 */
#include "trovikfiles.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "troviklog.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"

namespace {

// The shipped definitions are below 10 KB; a file hundreds of times that is
// no definition.
constexpr qint64 kMaxEngineFileSize = 4 * 1024 * 1024;

QString engineFile(int engineId, const char *extension)
{
    return folders->engineFilePath(QStringLiteral("%1.%2").arg(engineId).arg(QLatin1String(extension)));
}

// The message must hold "%1", which the path replaces.
void logPath(const char *message, const QString &path)
{
    trovikLog->write(QString::fromLatin1(message).arg(path));
}

// Unbuffered, so that a short write (disk full) shows in write()'s result
// at once, and a truncated file never takes the old one's place.
bool openForWriting(vxOwnFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

} // namespace

bool isCacheFileName(const QString &fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return false;
    const QStringList parts = fileName.split(u'/');
    // Compares whole components: "a/../b" is refused, while "a..b/c" passes.
    return !parts.contains(QStringLiteral(".."));
}

namespace {
QString jobFolder; // relative to the cache folder; empty for its top
}

void setJobFolder(const QString &optionsFileName)
{
    const qsizetype slash = optionsFileName.lastIndexOf(u'/');
    // The trailing slash is kept so that jobFileName can simply prepend the folder:
    // "job7/options.xml" gives "job7/". A refused name, or one without a folder, resets it to the
    // top of the cache folder.
    jobFolder = isCacheFileName(optionsFileName) && slash > 0 ? optionsFileName.left(slash + 1) : QString();
}

QString jobFileName(const QString &name)
{
    return jobFolder + name;
}

bool loadOptionsFile(const QString &fileName, eoSearchEngine &options, bool compressed)
{
    // Cleared before the first check, so a false return leaves no options of an earlier load.
    options.clear();
    if (!isCacheFileName(fileName))
        return false;
    const QString path = folders->cacheFilePath(fileName);
    QByteArray bytes;
    QString why;
    if (!readBoundedFile(path, vxMaxDocumentFileSize, bytes, &why)) {
        // A missing file is the caller's to tell; one that is there but
        // unreadable says why.
        if (QFileInfo::exists(path))
            trovikLog->write(QStringLiteral("Failed reading options file: %1 %2").arg(path, why));
        return false;
    }
    // The form is not detected from the bytes: the flag has to match how the file was written.
    // runTrovik passes the same flag for the results.
    if (compressed) {
        options.fromCompressed(bytes);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        options.load(&buffer);
    }
    // Reached whatever the parser made of the content, so an options file serves one run. A file
    // that could not be read returned earlier and stays.
    QFile::remove(path);
    return true;
}

// All checks come before fromXml, the first call that touches engine; that is how a failure leaves
// it unchanged.
bool engineFromCompressed(const QByteArray &bytes, seSearchEngine &engine)
{
    const QString text = vxXml::uncompress(bytes, false);
    if (text.isEmpty())
        return false;
    QDomDocument document;
    if (!vxXml::parse(document, text, seSearchEngine::xmlTag))
        return false;
    const QDomElement root = document.documentElement();
    // Well-formed XML of another kind gets through the parser, so the root's name decides.
    if (root.tagName() != QLatin1String(seSearchEngine::xmlTag))
        return false;
    engine.fromXml(root);
    return true;
}

namespace {

// Opens and reads a compressed definition; false when it could not be opened.
bool readEngineFile(const QString &path, seSearchEngine &engine, QDateTime &lastModified, bool &parsed)
{
    // engineFromCompressed leaves engine alone on failure, so without this an earlier definition
    // would pass for the one in this file.
    engine.clear();
    parsed = false;
    QByteArray bytes;
    if (!readBoundedFile(path, kMaxEngineFileSize, bytes))
        return false;
    parsed = engineFromCompressed(bytes, engine);
    // obtainEngine compares this date with today to decide on the daily refresh.
    lastModified = QFileInfo(path).lastModified();
    return true;
}

} // namespace

bool loadEngineFile(int engineId, seSearchEngine &engine, QDateTime &lastModified, bool *parsed)
{
    const QString path = engineFile(engineId, "edf");
    bool ok = false;
    const bool opened = readEngineFile(path, engine, lastModified, ok);
    // Only a failed open is logged here. loadEngine relies on that: it logs a file that opened but
    // did not parse itself, and so avoids a second line for the same failure.
    if (!opened)
        logPath("Failed opening engine definition file: %1", path);
    if (parsed)
        *parsed = ok;
    return opened;
}

QString shippedEngineFilePath(int engineId)
{
    return folders->filePath(QStringLiteral("app"), QStringLiteral("engines/%1.edf").arg(engineId));
}

bool loadShippedEngineFile(int engineId, seSearchEngine &engine, QDateTime &lastModified)
{
    bool parsed = false;
    // The order matters: readEngineFile fills parsed before it is tested. The id inside must match
    // the name, because saveEngineFile names its file by _EngineID: a "12.edf" holding id 15 would
    // later be saved as "15.edf".
    if (!readEngineFile(shippedEngineFilePath(engineId), engine, lastModified, parsed) || !parsed
        || engine.isDefault() || engine._EngineID != engineId) {
        // A definition that parsed but failed the id test is still in engine and must not reach
        // the caller.
        engine.clear();
        return false;
    }
    return true;
}

bool loadEngineXml(int engineId, seSearchEngine &engine)
{
    const QString path = engineFile(engineId, "xml");
    // Done before reading, so a file that cannot be read leaves an empty definition.
    engine.clear();
    QByteArray bytes;
    if (!readBoundedFile(path, kMaxEngineFileSize, bytes)) {
        logPath("Failed reading engine definition file: %1", path);
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return engine.load(&buffer);
}

bool saveEngineFile(const seSearchEngine &engine)
{
    // The name comes from the definition, not from the caller, so an empty definition must be kept
    // out beforehand; convertToEdf tests isDefault() for this.
    const QString path = engineFile(engine._EngineID, "edf");
    vxOwnFile file(path);
    if (!openForWriting(file)) {
        logPath("Failed creating engine definition file: %1", path);
        return false;
    }
    const QByteArray bytes = engine.toCompressed();
    // A short count skips commit(), and the old file stays in place.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        logPath("Failed creating engine definition file: %1", path);
        return false;
    }
    return true;
}

void saveEngineXml(const seSearchEngine &engine)
{
    const QString path = engineFile(engine._EngineID, "xml");
    vxOwnFile file(path);
    // The steps stop at the first failure, so commit() is reached only after a complete save, and
    // one log line covers all three.
    if (!openForWriting(file) || !engine.save(&file) || !file.commit())
        logPath("Failed convertins edf to xml: %1", path);
}

namespace {

// False, with why, when the file could not be written; an old one then stays.
bool writeResults(const QString &fileName, const reSearchEngine &results, bool compressed, QString &why)
{
    vxOwnFile file(folders->cacheFilePath(fileName));
    if (!isCacheFileName(fileName)) {
        why = QStringLiteral("the name leaves the cache folder");
        return false;
    }
    if (!openForWriting(file)) {
        why = file.errorString();
        return false;
    }
    bool written;
    if (compressed) {
        const QByteArray bytes = results.toCompressed();
        written = file.write(bytes) == bytes.size();
    } else {
        written = results.save(&file);
    }
    // As in saveEngineFile, commit() comes last and only after a full write.
    if (!written || !file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// runTrovik turns false into exit code 7.
bool saveResultsFile(const QString &fileName, const reSearchEngine &results, bool compressed)
{
    QString why;
    if (writeResults(fileName, results, compressed, why))
        return true;
    logPath("Failed opening results file for saving: %1", folders->cacheFilePath(fileName));
    return false;
}

// Returns nothing, so a failed copy leaves the run's exit code as it is. The copy is plain even
// when the results themselves are compressed.
void saveResultsCopy(const QString &fileName, const reSearchEngine &results)
{
    QString why;
    if (!writeResults(fileName, results, false, why))
        trovikLog->write(
            QStringLiteral("Results copy not written: %1 (%2)").arg(folders->cacheFilePath(fileName), why));
}
