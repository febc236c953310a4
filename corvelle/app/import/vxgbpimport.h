#pragma once

#include <set>

#include <QString>
#include <QStringList>

class vxImportProgress;

// The import of an outside ranking tool's project (".gml") through the tool's
// own export: the tool's program is started with "-xml" and the project file
// in a working folder (the cache folder), writes "gbp_domains.txt",
// "gbp_keywords.txt" and "gbp_engines.txt" there and ends; their domains,
// keywords and engines (a new engine category "Gremble Pro") go into the open
// project. Rankings are not taken over.
//
// Export files an earlier import left are deleted before the tool starts, so
// a tool that writes nothing never brings another project's rows. Cancel
// works while the tool runs and ends it. The rows are written in one
// transaction: a failure or Cancel leaves the project as it was. No message is
// shown here; the caller shows them by the result. GUI thread.
class vxGbpImport
{
public:
    enum class Result
    {
        Imported,
        NotStarted, // the program could not be started
        Cancelled,
        Failed, // an old export file could not be deleted, or the rows not committed
    };

    struct Params
    {
        QString program;
        QString workingFolder;
        QString projectFile;
    };

    explicit vxGbpImport(vxImportProgress &progress);

    Result run(const Params &params);

    // The steps after the export, reading the export files of the working
    // folder; for a caller that holds the transaction. Each does nothing when
    // its file cannot be read.
    void gbpAddDomain();
    void gbpAddKeywords();
    void gbpAddEngineSelection();

    void setWorkingFolder(const QString &folder) { _folder = folder; }

    // The export's engine names (simplified, each once, in file order) that
    // stand for no engine of the engine list, after gbpAddEngineSelection.
    const QStringList &namesWithoutEngine() const { return _namesWithoutEngine; }

    // The engine ids of the export's engine lines (simplified and trimmed,
    // looked up exactly in the engine-name table), in ascending order.
    static std::set<int> gbpEngineIds(const QStringList &lines, vxImportProgress *progress = nullptr);

    static const char *const domainsFile;
    static const char *const keywordsFile;
    static const char *const enginesFile;
    // An export file larger than this is not read.
    static constexpr qint64 maxExportSize = 16 * 1024 * 1024;

private:
    // The entries of an export file split at separator, empty ones dropped;
    // false when the file cannot be read.
    bool readExport(const char *fileName, QChar separator, QStringList &entries) const;
    bool isCancelled();

    vxImportProgress &_progress;
    QString _folder;
    bool _cancelled = false;
    QStringList _namesWithoutEngine;
};
