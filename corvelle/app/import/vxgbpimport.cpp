/*
 * Lets an outside program export a project file to text files, then turns those files into rows of
 * the open project. run() keeps a fixed order: old exports deleted, the program run to its end, a
 * transaction opened, then domains, keywords and engines added, and the commit last. Each step
 * reads its file from the shared folder and tidies the entries before it takes the database lock,
 * then hands them to a vxImportStore. The steps return nothing, so an unreadable file only leaves
 * its own step without rows, while Cancel and the commit decide the result.
 */
#include "vxgbpimport.h"

#include <vector>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include "vxboundedfile.h"
#include "elenginefile.h"
#include "vxdatabaselocker.h"
#include "vxgbpenginenames.h"
#include "vximportprogress.h"
#include "vximportstore.h"
#include "vxurl.h"

namespace {

// Looks the text up under the main window's context, so a translation has to be filed there to be
// found.
QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// Waits for the tool to end in short slices, so that the progress dialog
// stays responsive and its Cancel can end the tool.
constexpr int kWaitSliceMs = 100;

} // namespace

// Bare names: run() joins them with the working folder to delete old files, readExport() to open
// the new ones.
const char *const vxGbpImport::domainsFile = "gbp_domains.txt";
const char *const vxGbpImport::keywordsFile = "gbp_keywords.txt";
const char *const vxGbpImport::enginesFile = "gbp_engines.txt";

vxGbpImport::vxGbpImport(vxImportProgress &progress)
    : _progress(progress)
{ }

// Once true the answer sticks until the next run(), so a Cancel seen by one check is seen by all
// the later ones.
bool vxGbpImport::isCancelled()
{
    if (!_cancelled && _progress.cancelled())
        _cancelled = true;
    return _cancelled;
}

vxGbpImport::Result vxGbpImport::run(const Params &params)
{
    _cancelled = false;
    _folder = params.workingFolder;

    // Another project's export must never be read as this one's.
    for (const char *name : { domainsFile, keywordsFile, enginesFile }) {
        const QString path = QDir(_folder).filePath(QLatin1String(name));
        // A file that is not there is fine; one that cannot be removed stops the import before the
        // tool starts.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qWarning().noquote()
                << QStringLiteral("gbpImportProject: cannot delete the old export file %1").arg(path);
            return Result::Failed;
        }
    }

    QProcess tool;
    tool.setWorkingDirectory(_folder);
    tool.setProgram(params.program);
    tool.setArguments({ QStringLiteral("-xml"), params.projectFile });
    // Both outputs are thrown away, so QProcess does not collect them in memory while the tool
    // runs.
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start();
    if (!tool.waitForStarted())
        return Result::NotStarted;
    // Waits at most five seconds after the kill, so a tool slow to go cannot block the Cancel for
    // long.
    auto endTool = [&tool] {
        tool.kill();
        tool.waitForFinished(5000);
    };
    if (isCancelled()) {
        endTool();
        return Result::Cancelled;
    }
    _progress.setText(tr("Extracting project from Gremble Pro... (Step 1 of 4)"));
    _progress.setProgress(0, 4);
    while (tool.state() != QProcess::NotRunning) {
        if (isCancelled()) {
            endTool();
            return Result::Cancelled;
        }
        // Returns early when the tool ends, so the slice only bounds how long a Cancel can go
        // unnoticed.
        tool.waitForFinished(kWaitSliceMs);
    }
    // Catches a Cancel made during the last slice, while there is still nothing to roll back.
    if (isCancelled())
        return Result::Cancelled;

    // From here on every early return destroys the transaction, which takes back the rows of the
    // steps already done.
    vxImportTransaction transaction;
    if (!transaction.isActive())
        return Result::Failed;
    _progress.setText(tr("Adding domains to the project... (Step 2 of 4)"));
    _progress.setProgress(1, 0);
    gbpAddDomain();
    if (isCancelled())
        return Result::Cancelled;
    _progress.setText(tr("Adding keywords to the project... (Step 3 of 4)"));
    _progress.setProgress(2, 0);
    gbpAddKeywords();
    if (isCancelled())
        return Result::Cancelled;
    _progress.setText(tr("Adding engines to the project... (Step 4 of 4)"));
    _progress.setProgress(3, 0);
    gbpAddEngineSelection();
    if (isCancelled())
        return Result::Cancelled;
    return transaction.commit() ? Result::Imported : Result::Failed;
}

// A missing file is passed over silently, one that exists but cannot be read is logged; entries is
// left as it was in both cases.
bool vxGbpImport::readExport(const char *fileName, QChar separator, QStringList &entries) const
{
    const QString path = QDir(_folder).filePath(QLatin1String(fileName));
    QByteArray bytes;
    QString error;
    if (!readBoundedFile(path, maxExportSize, bytes, &error)) {
        if (QFileInfo::exists(path))
            qWarning().noquote() << QStringLiteral("gbpImportProject: %1 %2; not read").arg(path, error);
        return false;
    }
    entries = QString::fromUtf8(bytes).split(separator, Qt::SkipEmptyParts);
    return true;
}

void vxGbpImport::gbpAddDomain()
{
    QStringList entries;
    if (!readExport(domainsFile, u' ', entries))
        return;
    QStringList domains;
    for (QString entry : std::as_const(entries)) {
        // Takes off a single leading dot: ".example.com" becomes "example.com".
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        // "." alone, or a name without a registered domain, would rename the
        // project's own domain to nothing.
        const QString domain = entry.isEmpty() ? QString() : vxUrl(entry).domain();
        // File order is kept because addDomains() gives the first domain of the list to the
        // project's own entry.
        if (!domain.isEmpty())
            domains << domain;
    }
    // Locked only now, so the database is not held while the file is read and its entries are
    // worked out.
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    store.addDomains(domains, QStringLiteral("gbpAddDomain"), _progress);
}

void vxGbpImport::gbpAddKeywords()
{
    QStringList entries;
    // With "\r\n" line ends each later entry starts with the "\n", which simplified() takes off:
    // "red\r\nblue\r\n" splits into "red", "\nblue" and "\n", and the last one is dropped as
    // empty.
    if (!readExport(keywordsFile, u'\r', entries))
        return;
    QStringList keywords;
    QSet<QString> seen;
    for (const QString &entry : std::as_const(entries)) {
        const QString keyword = entry.simplified();
        // Compared after simplifying, so "red  shoes" and "red shoes" are one keyword, placed
        // where the first stood; "Red shoes" stays a separate one.
        if (keyword.isEmpty() || seen.contains(keyword))
            continue;
        seen.insert(keyword);
        keywords << keyword;
    }
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    store.addKeywords(keywords, QStringLiteral("gbpAddKeywords"), _progress);
}

// Two names with the same id give one entry. A Cancel returns the ids found so far; without a
// progress object every line is looked up.
std::set<int> vxGbpImport::gbpEngineIds(const QStringList &lines, vxImportProgress *progress)
{
    std::set<int> ids;
    for (const QString &line : lines) {
        const int id = gbpEngineId(line.simplified());
        if (id >= 0)
            ids.insert(id);
        if (progress && progress->cancelled())
            break;
    }
    return ids;
}

void vxGbpImport::gbpAddEngineSelection()
{
    // Cleared before the read, so an unreadable file leaves an empty list and not the names of an
    // earlier import.
    _namesWithoutEngine.clear();
    QStringList lines;
    if (!readExport(enginesFile, u'\r', lines))
        return;
    const std::set<int> ids = gbpEngineIds(lines, &_progress);
    QSet<QString> seen;
    for (const QString &line : std::as_const(lines)) {
        const QString name = line.simplified();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        const int id = gbpEngineId(name);
        // A name is reported when the table has no id for it and also when its id is not in the
        // engine list; ids of the second kind stay in ids, and addEngineCategory() skips them.
        if (id < 0 || engineFile.count(id) == 0)
            _namesWithoutEngine << name;
    }
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    // Called even when ids is empty, so a readable file without a known engine still creates and
    // selects the category.
    store.addEngineCategory(QStringLiteral("Gremble Pro"), std::vector<int>(ids.begin(), ids.end()),
        QStringLiteral("gbpAddEngineSelection"), _progress);
}
