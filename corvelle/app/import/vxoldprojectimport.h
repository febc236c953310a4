#pragma once

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

class JTArchive;
class JTEngineSelection;
class JTResult;
class JTSearchTerms;
class JTTerms;
class JTUrls;
class vxImportProgress;
class vxImportStore;
class wqOldProjectReader;

// The import of a previous version's project file into the open project (a
// new one, with its tables): its domains, keywords, engine selection (a new
// engine category "Corvelle") and archived rankings with their pages and
// result items, in seven steps that the progress names.
//
// The old file is read as a stream (wqOldProjectReader): what is held at a
// time is a piece of the file and one entry per engine of each keyword of
// the ranking under way, never a whole ranking, the file's text or its whole
// document; the ranking's results wait in a file of their own until the
// ranking has been read.
// The whole import is one transaction: a failure or Cancel leaves the project
// as it was before. Each step holds the database lock while it runs; the
// progress polls between and inside the steps. GUI thread (or any one thread
// that owns the project connection). No message is shown here.
class vxOldProjectImport
{
public:
    explicit vxOldProjectImport(vxImportProgress &progress);

    // True when every step ran and the rows are committed; false when the
    // file cannot be read, holds no old project, the user cancelled (see
    // cancelled()) or the rows could not be committed.
    bool run(const QString &fileName);
    bool cancelled() const { return _cancelled; }
    // After a failed run that was not cancelled: why, in a sentence for the user.
    QString failure() const { return _failure; }

    // The steps, for a caller that holds the transaction. Each takes the
    // database lock and leaves early when cancelled.
    void wqAddDomain(const JTUrls &urls);
    void wqAddKeywords(const JTSearchTerms &terms, const JTArchive &archive);
    void wqAddEngineSelection(JTEngineSelection selection);
    void wqAddRankings(const JTArchive &archive);

    // The import engine category of the last wqAddEngineSelection.
    int engineCategoryId() const { return _engineCategoryId; }

    // Rankings + keyword entries + engine entries + results of the archive.
    static qint64 countArchiveItems(const JTArchive &archive);
    // The same for one ranking (1 + its entries).
    static qint64 countRankingItems(const JTTerms &ranking);

private:
    // The archive as the first pass over the file saw it.
    struct Archive
    {
        std::vector<int> keys; // of each ranking, in the file's order
        qint64 items = 0;
    };

    // One engine's results for one keyword, as a ranking stores them.
    struct Group
    {
        int engineId = 0;
        QString keyword; // trimmed
        int count = 0;
        int totalPages = 0;
        size_t source = 0; // where the caller keeps its results
    };
    // A group's results in key order, until visit says stop; false when
    // they cannot be read.
    using GroupResults
        = std::function<bool(const Group &group, const std::function<bool(const JTResult &)> &visit)>;

    bool isCancelled();
    // The order a ranking's groups are stored in, of (keyword, engine) pairs:
    // by engine, then trimmed keyword, where of keywords that trim alike the
    // greatest wins.
    static std::vector<size_t> storeOrder(const std::vector<std::pair<QString, int>> &keys);
    static std::set<QString> searchTermKeywords(const JTSearchTerms &terms, std::set<QString> keywords);
    void addKeywords(const std::set<QString> &keywords);
    void addArchive(const wqOldProjectReader &reader, const Archive &archive);
    void addRanking(vxImportStore &store, const JTTerms &terms, int &step);
    void addRanking(vxImportStore &store, const QString &date, const std::vector<Group> &groups,
        const GroupResults &results, int &step);

    vxImportProgress &_progress;
    bool _cancelled = false;
    bool _failed = false;
    QString _failure;
    int _engineCategoryId = 1;
};
