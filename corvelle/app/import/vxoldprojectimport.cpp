/*
 * Imports an old project file into the new project's database inside one transaction. A first pass
 * over the file fills a small head document and counts the rankings; domains, keywords and the
 * engine category are stored from that. A second reading then brings one ranking at a time through
 * a temporary file into the ranking tables. The order of the steps matters, because a ranking's
 * rows are copied from the stored keywords and from the engine category whose id the selection
 * step keeps. Cancel and failure are kept as flags that the steps test as they go, and a run that
 * ends early leaves without a commit.
 */
#include "vxoldprojectimport.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include "vxdatabaselocker.h"
#include "vximportprogress.h"
#include "vximportstore.h"
#include "vxmaindocument.h"
#include "vxprocessfolder.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxurl.h"
#include "wqoldprojectreader.h"

namespace {

// Names the engine category that wqAddEngineSelection creates and is written again as the category
// name of each imported ranking, so both uses have to stay the same text. It also serves as the
// ranking's own name.
const QString kCategoryName = QStringLiteral("Corvelle");

// Looks the texts up under the context vxMainWindow, so a changed wording here needs its
// translation under that context, not under one named after this class.
QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// A whole number held by a text field of the old file ("12", " 3 "); the
// file's text never reaches the SQL itself.
bool wholeNumber(const QString &text, int &value)
{
    // toInt gives 0 when it fails, so value is 0 after a text that is empty, holds other
    // characters or does not fit an int. Callers that must tell a real 0 from a failure have to
    // use the returned flag: "0" gives true and 0, "1a" gives false and 0.
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok;
}

// For places where a bad number may count as nothing: "7" gives 7, "x" gives 0. The results' rank,
// page and position do not go through here, because for them a bad text has to be noticed.
int asNumber(const QString &text)
{
    int value = 0;
    return wholeNumber(text, value) ? value : 0;
}

// Values are bound by position from 0, so their order has to follow the question marks of the
// prepared statement. Passing the full list each time also replaces what an earlier run of the
// same prepared query had bound.
void bind(QSqlQuery &query, std::initializer_list<QVariant> values)
{
    int position = 0;
    for (const QVariant &value : values)
        query.bindValue(position++, value);
}

// "yyyymmdd" -> "yyyy-mm-ddT00:00:00": the first four characters, the two
// at position 4 and the last two.
QString startTime(const QString &date)
{
    // "20240315" becomes "2024", "03" and "15", so the result is "2024-03-15T00:00:00". The three
    // parts go into one arg call, which fills the places in a single step; a percent sign in the
    // file's date is therefore not taken for a further place.
    return QStringLiteral("%1-%2-%3T00:00:00").arg(date.left(4), date.mid(4, 2), date.right(2));
}

// Counts what the first pass sees, holding no ranking.
class OutlineSink : public wqOldProjectReader::RankingSink
{
public:
    // Asked at the end of each ranking; false is handed back to the reader, which is how a Cancel
    // gets from the import into the first pass.
    std::function<bool()> going;
    // The keys stay in file order and are not sorted here: addArchive uses the place of a key in
    // this list as the number of its ranking in the file.
    std::vector<int> keys;
    // Counts by the same rule as countRankingItems, one for each ranking, keyword, engine and
    // result, so the progress range is the same whether a ranking is streamed or held in memory.
    qint64 items = 0;
    std::set<QString> keywords;

    bool begin(int key) override
    {
        keys.push_back(key);
        ++items;
        return true;
    }
    bool keyword(const QString &keyword) override
    {
        ++items;
        // Keywords are compared in trimmed form throughout the import, so " shoes" and "shoes"
        // become one entry here. A blank keyword still counts as an item but is not added to the
        // project.
        const QString trimmed = keyword.trimmed();
        if (!trimmed.isEmpty())
            keywords.insert(trimmed);
        return true;
    }
    bool engine(int) override
    {
        ++items;
        return true;
    }
    bool result(int, JTResult &) override
    {
        ++items;
        return true;
    }
    bool end(const QString &, const QString &) override { return going(); }
};

// A ranking's results, put aside in a file as they are read: the rows go in
// by engine, then keyword, then result, and the file holds them by keyword,
// then engine. What is held in memory is one entry per engine of a keyword.
// The file has no name, so nothing is left behind however the process ends.
class RankingSpill : public wqOldProjectReader::RankingSink
{
public:
    // The results of one engine of one keyword, in the file's order.
    struct Entry
    {
        // Kept as the file has it, untrimmed: storeOrder needs the original text to decide between
        // two keywords that differ only in their outer spaces.
        QString keyword;
        int engineId = 0;
        // Where the first record of this engine starts in the file. Records have varying lengths,
        // so this and count are the only way to find an engine's results again.
        qint64 offset = 0;
        int count = 0;
        // The greatest page number among the results, gathered while they are written, because the
        // engine's row is stored before its results are read back.
        int totalPages = 0;
        // Cleared by an equal key as well as by a smaller one: keys 1, 2, 5 leave it true, keys 1,
        // 5, 2 or 1, 2, 2 make it false. While it is true the results can be read back straight
        // through, without a sort.
        bool inOrder = true; // keys ascending
        int lastKey = 0;
    };

    // Both callbacks have to be set before the spill is given to a reader, since begin and end
    // call them without a test. The first decides whether the ranking is taken; the second gets
    // the complete spill and stores it, before the next begin overwrites the file.
    std::function<bool(int key)> begun;
    std::function<bool(RankingSpill &spill)> ended;

    bool failed() const { return _failed; }
    const std::vector<Entry> &entries() const { return _entries; }
    const QString &date() const { return _date; }

    bool open()
    {
        // In the process's folder: std::tmpfile() would always use /tmp.
        const int fd = vxProcessFolder::openUnnamedFile();
        if (fd >= 0 && _file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            _stream.setDevice(&_file);
            return true;
        }
        // The file object did not take over the descriptor, so it has to be closed here; after a
        // successful open AutoCloseHandle does that.
        if (fd >= 0)
            ::close(fd);
        return false;
    }

    // The file is reused from its start for each ranking and not cut. Old bytes may remain behind
    // the new ones, which does no harm because reading goes by the offsets and counts of the
    // entries, and these are cleared here.
    bool begin(int key) override
    {
        _entries.clear();
        _keyword.clear();
        _date.clear();
        if (!_file.seek(0))
            return fail();
        return begun(key);
    }
    bool keyword(const QString &keyword) override
    {
        _keyword = keyword;
        return true;
    }
    bool engine(int engine) override
    {
        Entry entry;
        entry.keyword = _keyword;
        entry.engineId = engine;
        // Taken before any result of this engine is written, so it is the start of its first
        // record. An engine without results gets an entry too, with count 0.
        entry.offset = _file.pos();
        _entries.push_back(std::move(entry));
        return true;
    }
    bool result(int key, JTResult &result) override
    {
        // Needs an engine call before it, as there is no entry to add to otherwise.
        Entry &entry = _entries.back();
        if (entry.count > 0 && key <= entry.lastKey)
            entry.inOrder = false;
        entry.lastKey = key;
        ++entry.count;
        entry.totalPages = std::max(entry.totalPages, asNumber(result._FPageNum));
        // The fields and their order must match read(), as the records carry no names.
        // _FResultText is left out because the import stores it nowhere; a field newly needed by
        // addRanking has to be added in both places.
        _stream << qint32(key) << result._FTitle << result._FHyperlink << result._FMatchingText
                << result._FPagePos << result._FRank << result._FPageNum;
        return _stream.status() == QDataStream::Ok || fail();
    }
    bool end(const QString &, const QString &date) override
    {
        _date = date;
        return ended(*this);
    }

    // The results of an entry in key order, until visit says stop; false
    // when the file cannot be read back.
    bool results(const Entry &entry, const std::function<bool(const JTResult &)> &visit)
    {
        // Moves away from the end of the written data, where the last record left the file. It
        // also lets the entries be visited in another order than they were written, which
        // storeOrder makes the usual case.
        if (!_file.seek(entry.offset))
            return fail();
        JTResult result;
        qint32 key = 0;
        if (entry.inOrder) {
            for (int i = 0; i < entry.count; ++i) {
                if (!read(key, result))
                    return fail();
                if (!visit(result))
                    break;
            }
            return true;
        }
        // The keys came out of order, so a first reading notes only each record's key and place,
        // and a second one visits the records in sorted order. Keys 5, 2 at places 0 and 80 become
        // (2, 80), (5, 0). The texts are not collected, which keeps the memory small for long
        // lists.
        std::vector<std::pair<qint32, qint64>> order;
        order.reserve(size_t(entry.count));
        for (int i = 0; i < entry.count; ++i) {
            const qint64 at = _file.pos();
            if (!read(key, result))
                return fail();
            order.emplace_back(key, at);
        }
        // Pairs compare by key first and by place second, so records with an equal key keep the
        // order of the file.
        std::sort(order.begin(), order.end());
        for (const auto &[ignored, at] : order) {
            if (!_file.seek(at) || !read(key, result))
                return fail();
            if (!visit(result))
                break;
        }
        return true;
    }

private:
    bool read(qint32 &key, JTResult &result)
    {
        _stream >> key >> result._FTitle >> result._FHyperlink >> result._FMatchingText >> result._FPagePos
            >> result._FRank >> result._FPageNum;
        return _stream.status() == QDataStream::Ok;
    }

    // Returns false so that callers can leave with one statement. The flag is not reset by begin:
    // a failed spill stays failed, and addArchive uses it to tell a storage error from a problem
    // with the project file.
    bool fail()
    {
        _failed = true;
        return false;
    }

    QFile _file;
    QDataStream _stream;
    std::vector<Entry> _entries;
    QString _keyword;
    QString _date;
    bool _failed = false;
};

} // namespace

vxOldProjectImport::vxOldProjectImport(vxImportProgress &progress)
    : _progress(progress)
{ }

bool vxOldProjectImport::isCancelled()
{
    // The answer is kept once it is yes, so all later steps of the same run agree on it even if
    // the progress object were to answer differently; run() resets it.
    if (!_cancelled && _progress.cancelled())
        _cancelled = true;
    return _cancelled;
}

qint64 vxOldProjectImport::countRankingItems(const JTTerms &ranking)
{
    // The ranking itself counts as one. With one keyword and two engines of ten results each the
    // sum is 1 + 1 + (1 + 10) + (1 + 10) = 24.
    qint64 count = 1;
    for (const auto &keyword : ranking) {
        ++count;
        for (const auto &engine : keyword.second)
            count += 1 + qint64(engine.second.size());
    }
    return count;
}

qint64 vxOldProjectImport::countArchiveItems(const JTArchive &archive)
{
    qint64 count = 0;
    for (const auto &ranking : archive)
        count += countRankingItems(ranking.second);
    return count;
}

// The old file is read as a stream, twice: once to check all of it and take
// what must be known before the first row (domains, keywords, engines, the
// rankings' keys and sizes), then once more for the rankings, each stored as
// soon as it has been read, from where its results were put aside while it
// was read (RankingSpill). Steps 1 to 3 happen together chunk by chunk; their
// texts name what the first pass does.
bool vxOldProjectImport::run(const QString &fileName)
{
    _cancelled = false;
    _failed = false;
    _failure.clear();
    if (isCancelled())
        return false;

    _progress.setText(tr("Reading Corvelle project... (Step 1 of 7)"));
    _progress.setProgress(0, 14);
    const wqOldProjectReader reader(fileName);
    if (!reader.isContainer(&_failure) || isCancelled())
        return false;

    _progress.setText(
        tr("Reformatting project data for import... (Step 2 of 7)<br>(<i>Cancel may not respond "
           "immediately</i>)"));
    _progress.setProgress(1, 0);
    VXMainDocument head;
    OutlineSink counted;
    counted.going = [this] { return !isCancelled(); };
    wqOldProjectReader::Pass outline;
    // The first pass fills head with what is small enough to hold and sends the rankings to the
    // sink, which takes no field of a result; that is why resultFields is off.
    outline.head = &head;
    outline.resultFields = false;
    outline.sink = &counted;
    outline.progress = [this](qint64 done, qint64 total) {
        // The reading takes the steps 1 to 13 of the 14: half of the file gives 1 + 6 = 7. The
        // lower bound of 1 for total keeps an empty size from dividing by zero.
        _progress.setProgress(1 + int(12 * done / std::max<qint64>(total, 1)), 0);
        return !isCancelled();
    };
    if (reader.read(outline, &_failure) != wqOldProjectReader::Result::Read)
        return false;
    Archive archive;
    archive.keys = std::move(counted.keys);
    archive.items = counted.items;

    _progress.setText(tr("Parsing project data for import... (Step 3 of 7)<br>(<i>Cancel may not respond "
                         "immediately</i>)"));
    _progress.setProgress(14, 0);
    // Either part is enough to go on: a head with content but no ranking is imported, and so is a
    // file with rankings beside an empty head.
    if (head.isDefault() && archive.keys.empty()) {
        _failure = tr("The file holds no Corvelle 1.0 project.");
        return false;
    }
    if (isCancelled())
        return false;

    // One transaction for all steps: a failure or Cancel takes back every row.
    vxImportTransaction transaction;
    if (!transaction.isActive()) {
        _failure = tr("The new project could not be written.");
        return false;
    }

    _progress.setText(tr("Adding domains to the project... (Step 4 of 7)"));
    wqAddDomain(head.JTUrls);
    if (isCancelled())
        return false;
    _progress.setText(tr("Adding keywords to the project... (Step 5 of 7)"));
    // The project's keywords are the search terms together with the keywords met in the rankings.
    // They must be in before step 7, where each ranking copies its keyword rows from them and
    // finds its results' keyword ids among these.
    addKeywords(searchTermKeywords(head.JTSearchTerms, std::move(counted.keywords)));
    if (isCancelled())
        return false;
    _progress.setText(tr("Adding engine selections to the project... (Step 6 of 7)"));
    // Sets _engineCategoryId, which the rankings of step 7 write into their own row and use to
    // select their engines.
    wqAddEngineSelection(head.JTEngineSelection);
    if (isCancelled())
        return false;
    _progress.setText(tr("Adding rankings to the project... (Step 7 of 7)"));
    addArchive(reader, archive);
    if (isCancelled() || _failed)
        return false;
    if (!transaction.commit()) {
        _failure = tr("The new project could not be written.");
        return false;
    }
    return true;
}

void vxOldProjectImport::wqAddDomain(const JTUrls &urls)
{
    // A set, because several addresses can share a domain: it gives one row per domain, in sorted
    // order.
    std::set<QString> domains;
    for (const QString &url : urls) {
        const QString trimmed = url.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString domain = vxUrl(trimmed).domain();
        // Without a registered domain there is nothing to name a domain row
        // with: an empty name would even rename the project's own domain.
        if (!domain.isEmpty())
            domains.insert(domain);
    }
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    store.addDomains(QStringList(domains.begin(), domains.end()), QStringLiteral("wqAddDomain"), _progress);
}

std::set<QString> vxOldProjectImport::searchTermKeywords(
    const JTSearchTerms &terms, std::set<QString> keywords)
{
    for (const QString &term : terms) {
        const QString trimmed = term.trimmed();
        if (!trimmed.isEmpty())
            keywords.insert(trimmed);
    }
    return keywords;
}

// The counterpart for a project held whole in memory: it gathers the rankings' keywords from the
// archive, where run() has them from the first pass, and both then join them with the search terms
// in searchTermKeywords.
void vxOldProjectImport::wqAddKeywords(const JTSearchTerms &terms, const JTArchive &archive)
{
    std::set<QString> keywords;
    for (const auto &ranking : archive) {
        for (const auto &keyword : ranking.second) {
            const QString trimmed = keyword.first.trimmed();
            if (!trimmed.isEmpty())
                keywords.insert(trimmed);
        }
    }
    addKeywords(searchTermKeywords(terms, std::move(keywords)));
}

void vxOldProjectImport::addKeywords(const std::set<QString> &keywords)
{
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    store.addKeywords(
        QStringList(keywords.begin(), keywords.end()), QStringLiteral("wqAddKeywords"), _progress);
}

void vxOldProjectImport::wqAddEngineSelection(JTEngineSelection selection)
{
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    _engineCategoryId
        = store.addEngineCategory(kCategoryName, std::vector<int>(selection.begin(), selection.end()),
            QStringLiteral("wqAddEngineSelection"), _progress);
}

void vxOldProjectImport::wqAddRankings(const JTArchive &archive)
{
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    // The count is 64 bits wide and the progress takes an int, so a greater count is held at
    // INT_MAX instead of wrapping to a negative range.
    _progress.setProgress(0, int(std::min<qint64>(countArchiveItems(archive), INT_MAX)));
    int step = 0;
    if (isCancelled())
        return;
    for (const auto &ranking : archive) {
        addRanking(store, ranking.second, step);
        if (isCancelled())
            break;
    }
    _progress.setProgress(step, 0);
}

// The rankings are stored in the order of their keys. The previous version
// wrote them in that order; a file that does not is read once more for each
// ranking that comes before a smaller key.
void vxOldProjectImport::addArchive(const wqOldProjectReader &reader, const Archive &archive)
{
    vxDatabaseLocker locker;
    if (!locker)
        return;
    vxImportStore store(*locker.database());
    _progress.setProgress(0, int(std::min<qint64>(archive.items, INT_MAX)));
    int step = 0;
    if (isCancelled())
        return;
    RankingSpill spill;
    if (!spill.open()) {
        _failed = true;
        _failure = tr("The new project could not be written.");
        return;
    }
    std::vector<int> order = archive.keys;
    std::sort(order.begin(), order.end());
    size_t next = 0;
    // Checks the key really read against the one expected next, in addition to the choice by
    // number in wanted, so a ranking that has moved in the file since the first pass is not stored
    // in the wrong place.
    spill.begun = [&](int key) { return key == order[next]; };
    spill.ended = [&](RankingSpill &ranking) {
        const std::vector<RankingSpill::Entry> &entries = ranking.entries();
        std::vector<std::pair<QString, int>> keys;
        keys.reserve(entries.size());
        for (const RankingSpill::Entry &entry : entries)
            keys.emplace_back(entry.keyword, entry.engineId);
        std::vector<Group> groups;
        for (const size_t index : storeOrder(keys)) {
            const RankingSpill::Entry &entry = entries[index];
            // The index kept as source leads back to the entry, and so to its place in the spill
            // file, after the groups have been put into store order.
            groups.push_back(
                { entry.engineId, entry.keyword.trimmed(), entry.count, entry.totalPages, index });
        }
        addRanking(
            store, ranking.date(), groups,
            [&](const Group &group, const std::function<bool(const JTResult &)> &visit) {
                return ranking.results(entries[group.source], visit);
            },
            step);
        // Moves on only after the ranking has been stored; wanted and begun read this same
        // variable, so from here on they look for the following key within the same pass.
        ++next;
        return !_failed && !isCancelled();
    };
    wqOldProjectReader::Pass pass;
    // With the keys 3, 1, 2 in the file the sorted order is 1, 2, 3. The first pass skips number
    // 0, takes numbers 1 and 2, and the second pass takes number 0. The size tests cover a
    // finished order and a file that has more rankings than the first pass saw.
    pass.wanted = [&](int number) {
        return next < order.size() && size_t(number) < archive.keys.size()
            && archive.keys[size_t(number)] == order[next];
    };
    pass.sink = &spill;
    pass.progress = [this](qint64, qint64) { return !isCancelled(); };
    while (next < order.size()) {
        const size_t before = next;
        const wqOldProjectReader::Result result = reader.read(pass);
        if (isCancelled() || _failed)
            return;
        // Tested before the reader's result, since a spill that fails also stops the reading and
        // would otherwise be reported as a changed file.
        if (spill.failed()) {
            _failed = true;
            _failure = tr("The new project could not be written.");
            return;
        }
        // The file changed since the first pass.
        if (result != wqOldProjectReader::Result::Read || next == before) {
            _failed = true;
            _failure = tr("The file changed while it was imported.");
            return;
        }
    }
    _progress.setProgress(step, 0);
}

// Returns indexes into keys, sorted by engine and then by trimmed keyword. For (" b", 1), ("a",
// 2), ("a", 1), ("b", 1) engine 1 gets "a" from index 2 and "b" from index 3, which replaces index
// 0 because " b" sorts before "b"; the result is 2, 3, 1.
std::vector<size_t> vxOldProjectImport::storeOrder(const std::vector<std::pair<QString, int>> &keys)
{
    // engine -> trimmed keyword -> entry; of keywords that trim alike the
    // greater one wins, the later one in the ranking's map.
    std::map<int, std::map<QString, size_t>> byEngine;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto [slot, added] = byEngine[keys[i].second].emplace(keys[i].first.trimmed(), i);
        if (!added && keys[slot->second].first < keys[i].first)
            slot->second = i;
    }
    std::vector<size_t> order;
    for (const auto &engine : byEngine) {
        for (const auto &keyword : engine.second)
            order.push_back(keyword.second);
    }
    return order;
}

void vxOldProjectImport::addRanking(vxImportStore &store, const JTTerms &terms, int &step)
{
    std::vector<std::pair<QString, int>> keys;
    // Runs parallel to keys, so one index from storeOrder serves both. The pointers refer into
    // terms, which has to outlive the call below.
    std::vector<const JTResults *> results;
    for (const auto &keyword : terms) {
        if (isCancelled())
            break;
        for (const auto &engine : keyword.second) {
            keys.emplace_back(keyword.first, engine.first);
            results.push_back(&engine.second);
        }
    }
    std::vector<Group> groups;
    for (const size_t index : storeOrder(keys)) {
        const JTResults &of = *results[index];
        int totalPages = 0;
        for (const auto &result : of)
            totalPages = std::max(totalPages, asNumber(result.second._FPageNum));
        groups.push_back(
            { keys[index].second, keys[index].first.trimmed(), int(of.size()), totalPages, index });
    }
    addRanking(
        store, terms._FDate, groups,
        [&](const Group &group, const std::function<bool(const JTResult &)> &visit) {
            for (const auto &result : *results[group.source]) {
                if (!visit(result.second))
                    break;
            }
            return true;
        },
        step);
}

void vxOldProjectImport::addRanking(vxImportStore &store, const QString &date,
    const std::vector<Group> &groups, const GroupResults &results, int &step)
{
    QSqlDatabase &db = store.database();
    _progress.setProgress(++step, 0);
    const QString started = startTime(date);
    // Once the database has ended the import's transaction by itself (a full
    // disk) nothing of the import is kept: no further row is tried.
    const auto ended = [this, &store] {
        // Setting the failure here as well makes every place that tests for the end also report
        // it, so run() does not go on to commit.
        if (!store.ended())
            return false;
        _failed = true;
        _failure = tr("The new project could not be written.");
        return true;
    };

    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO rankings (name,started,imported_from,keywords_category_id,"
                                 "keywords_category_name,se_category_id,se_category_name,total_time) VALUES "
                                 "(?,?,2,?,?,?,?,?)"));
    // The 1 is the keyword category, the same one the ranking's keywords are copied from below;
    // the two have to be changed together.
    bind(query,
        { kCategoryName, started, 1, QCoreApplication::translate("vxKeywordSourceListView", "Library"),
            _engineCategoryId, kCategoryName, 0.0 });
    if (!store.exec(query, QStringLiteral("wqAddRankings::1"))) {
        ended();
        return;
    }
    int rankingId = 0;
    // Reads back the id of the row just inserted, which relies on that row having the greatest id
    // in the table. The engine rankings and pages below get their ids the same way, each directly
    // after its own insert.
    query.prepare(QStringLiteral("SELECT MAX(ranking_id) FROM rankings"));
    if (!store.selectValue(query, QStringLiteral("wqAddRankings::2"), rankingId))
        return;

    // Every keyword of the project becomes a keyword of the ranking, every
    // engine of the import category an engine of it.
    query.prepare(
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) SELECT ?, "
                       "k.name, kl.display_order FROM keywords_link kl, keywords k WHERE "
                       "kl.category_id=? AND k.keyword_id=kl.keyword_id"));
    bind(query, { rankingId, 1 });
    store.exec(query, QStringLiteral("wqAddRankings::3"));

    QHash<QString, int> keywordIds;
    query.prepare(
        QStringLiteral("SELECT ranking_keyword_id, keyword FROM ranking_keywords WHERE ranking_id=?"));
    bind(query, { rankingId });
    // The results of a keyword not read would be stored under no keyword:
    // a statement or read that failed fails the import.
    store.exec(query);
    vxSqlRows rows(query);
    while (rows.next() && !isCancelled())
        keywordIds.insert(query.value(1).toString().trimmed(), query.value(0).toInt());
    if (rows.readFailed()) {
        checkSqlError(rows.error(), QStringLiteral("wqAddRankings::4"));
        _failed = true;
        _failure = tr("The new project could not be written.");
        return;
    }
    // Ends the reading before the statement is prepared anew and the inserts follow.
    query.finish();

    query.prepare(
        QStringLiteral("INSERT INTO ranking_engines (ranking_id, engine_id, display_order) SELECT ?, "
                       "se.engine_id, sl.display_order FROM se_link sl, se WHERE sl.category_id=? AND "
                       "se.engine_id=sl.engine_id"));
    bind(query, { rankingId, _engineCategoryId });
    store.exec(query, QStringLiteral("wqAddRankings::5"));

    // These five statements are prepared once for the ranking and only bound again for each
    // engine, page or result, as the result insert may run very many times.
    QSqlQuery engineRanking(db);
    engineRanking.prepare(
        QStringLiteral("INSERT INTO engine_rankings (ranking_id,ranking_keyword_id,engine_id,"
                       "total_pages,total_natural,total_engine,total_time,started) VALUES "
                       "(?,?,?,?,?,?,?,?)"));
    QSqlQuery maxEngineRanking(db);
    maxEngineRanking.prepare(QStringLiteral("SELECT MAX(engine_ranking_id) FROM engine_rankings"));
    QSqlQuery page(db);
    page.prepare(QStringLiteral("INSERT INTO pages (engine_ranking_id,ranking_id,page_num) VALUES (?,?,?)"));
    QSqlQuery maxPage(db);
    maxPage.prepare(QStringLiteral("SELECT MAX(page_id) FROM pages"));
    QSqlQuery item(db);
    item.prepare(QStringLiteral("INSERT INTO result_items (ranking_id,page_id,engine_id,ranking_keyword_id,"
                                "set_type,item_rank,item_page,item_position,item_title,item_url,item_href,"
                                "item_host) VALUES (?,?,?,?,0,?,?,?,?,?,?,?)"));

    for (size_t g = 0; g < groups.size(); ++g) {
        if (ended())
            break;
        const Group &group = groups[g];
        const int engineId = group.engineId;
        // The groups are sorted by engine, so comparing with the previous group is enough to count
        // each engine once.
        if (g == 0 || groups[g - 1].engineId != engineId)
            _progress.setProgress(++step, 0);
        _progress.setProgress(++step, 0);
        const QString &name = group.keyword;
        const int keywordId = keywordIds.value(name, 0);
        const int count = group.count;
        bind(engineRanking,
            { rankingId, keywordId, engineId, group.totalPages, count, QString::number(count), 0.0,
                started });
        if (!store.exec(engineRanking)) {
            checkSqlError(engineRanking,
                QStringLiteral("wqAddRankings::6 - %1, \"%2\"")
                    .arg(name, store.executedText(engineRanking)));
            if (isCancelled())
                break;
            // A refused engine row costs only its own results: without its id there is nothing to
            // attach pages to, so the next group is tried.
            continue;
        }
        int engineRankingId = 0;
        if (!store.selectValue(maxEngineRanking, QStringLiteral("wqAddRankings::7"), engineRankingId)) {
            if (isCancelled())
                break;
            continue;
        }

        // Both start anew for each group. Page numbers 1, 1, 2 make two pages, with the second
        // result joining the first page; 1, 2, 1 make three, because only the previous page is
        // remembered. Results before the first page are stored with page id 0.
        int pageNumber = 0;
        int pageId = 0;
        const bool read = results(group, [&](const JTResult &result) {
            int resultPage = 0;
            const bool pageIsNumber = wholeNumber(result._FPageNum, resultPage);
            // A new page starts where a result's page number changes;
            // page 0 and a page that is no number start none.
            if (pageIsNumber && resultPage != 0 && resultPage != pageNumber) {
                bind(page, { engineRankingId, rankingId, resultPage });
                int newPageId = 0;
                if (store.exec(page, QStringLiteral("wqAddRankings::8"))
                    && store.selectValue(maxPage, QStringLiteral("wqAddRankings::9"), newPageId)) {
                    // Changed only when both the insert and the id lookup worked. After a failure
                    // the result is left out, and since pageNumber is still the old one, the next
                    // result of that page tries to create it again.
                    pageId = newPageId;
                    pageNumber = resultPage;
                } else {
                    _progress.setProgress(++step, 0);
                    return !isCancelled() && !store.ended();
                }
            }
            int rank = 0;
            int position = 0;
            const bool numbers
                = wholeNumber(result._FRank, rank) && pageIsNumber && wholeNumber(result._FPagePos, position);
            bind(item,
                { rankingId, pageId, engineId, keywordId,
                    numbers ? QVariant(rank) : QVariant(vxImportStore::text(result._FRank)),
                    numbers ? QVariant(resultPage) : QVariant(vxImportStore::text(result._FPageNum)),
                    numbers ? QVariant(position) : QVariant(vxImportStore::text(result._FPagePos)),
                    vxImportStore::text(result._FTitle), vxImportStore::text(result._FMatchingText),
                    vxImportStore::text(result._FHyperlink),
                    vxImportStore::text(vxUrl(result._FMatchingText).domain()) });
            if (!numbers) {
                // The old program pasted these fields into the statement
                // as numbers, where a text made it fail: the row is left
                // out with the same log line, and nothing from the file
                // ever becomes SQL.
                qWarning().noquote() << QStringLiteral("SQLError(%1) rank, page and position must be whole "
                                                       "numbers")
                                            .arg(QStringLiteral("wqAddRankings::10 - %1, \"%2\"")
                                                     .arg(name, store.executedText(item)));
            } else if (!store.exec(item)) {
                checkSqlError(item,
                    QStringLiteral("wqAddRankings::10 - %1, \"%2\"")
                        .arg(name, store.executedText(item)));
            }
            _progress.setProgress(++step, 0);
            // False ends the visit early, but results() still returns true for it; only a spill
            // that cannot be read back makes it false and fails the import below.
            return !isCancelled() && !store.ended();
        });
        if (!read) {
            _failed = true;
            _failure = tr("The new project could not be written.");
            break;
        }
        if (isCancelled())
            break;
    }
}
