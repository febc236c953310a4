#include "vxdetector.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <QChar>
#include <QHash>
#include <QtDebug>

namespace {

constexpr int OptionMask = vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace | vxMarker::SkipDoubleQuotes
    | vxMarker::SkipSingleQuotes;

// Skip kinds: bit 0 white space, bit 1 double quotes, bit 2 single quotes.
int skipKindsOf(int options)
{
    return ((options & vxMarker::SkipWhiteSpace) ? 1 : 0) | ((options & vxMarker::SkipDoubleQuotes) ? 2 : 0)
        | ((options & vxMarker::SkipSingleQuotes) ? 4 : 0);
}

// The scan loop counts skippable characters in one word: 21 bits per kind,
// flushed at least every FlushEvery characters.
constexpr int KindShift = 21;
constexpr quint64 KindField = (quint64(1) << KindShift) - 1;
constexpr int FlushEvery = 1 << 20;

// Upper bound on a lazily filled transition table (words); beyond it the
// table starts afresh from the current state.
constexpr size_t ProductCap = size_t(1) << 21;

// Larger class automata keep their trie and failure links instead of a dense
// table (entries), and only small ones get a complete pointer table.
constexpr size_t DenseLimit = size_t(1) << 22;
constexpr size_t FlatLimit = size_t(1) << 20;

// Product rows hold this many symbols; rarer ones (a huge alphabet of stored
// characters) go through a hash.
constexpr int DirectSymbols = 256;

struct Tables
{
    std::array<quint64, 128> kindIncrement {};
    std::vector<quint64> wideSpace; // bit set over all UTF-16 units
    std::vector<char16_t> wideSpaces; // >= 128, skipped as white space
    std::vector<std::pair<char16_t, char16_t>> foldsFrom; // (lower case, unit >= 128), by lower case
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        t.wideSpace.assign(65536 / 64, 0);
        for (int u = 0; u < 65536; ++u) {
            const char16_t c = char16_t(u);
            if (c == 160 || QChar::isSpace(char32_t(c))) {
                t.wideSpace[size_t(u) / 64] |= quint64(1) << (u % 64);
                if (u >= 128)
                    t.wideSpaces.push_back(c);
                else
                    t.kindIncrement[size_t(u)] = 1;
            }
            if (u >= 128) {
                const char16_t lower = QChar(c).toLower().unicode();
                if (lower != c)
                    t.foldsFrom.emplace_back(lower, c);
            }
        }
        t.kindIncrement[u'"'] = quint64(1) << KindShift;
        t.kindIncrement[u'\''] = quint64(1) << (2 * KindShift);
        std::sort(t.foldsFrom.begin(), t.foldsFrom.end());
        return t;
    }();
    return t;
}

bool isSkippedSpace(char16_t c)
{
    return (tables().wideSpace[c / 64] >> (c % 64)) & 1;
}

int lookup(const std::vector<std::pair<char16_t, int>> &sorted, char16_t c, int missing)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), c,
        [](const std::pair<char16_t, int> &e, char16_t v) { return e.first < v; });
    return (it != sorted.end() && it->first == c) ? it->second : missing;
}

} // namespace

vxMarker::vxMarker()
    : _id(-1)
    , _data(nullptr)
    , _group(-1)
    , _options(0)
    , _skippedSpaces(0)
    , _skippedDoubleQuotes(0)
    , _skippedSingleQuotes(0)
    , _start(0)
    , _end(0)
    , _length(0)
{ }

vxMarker::vxMarker(int id, const QString &sequence, int group, const void *data, int options)
    : _id(id)
    , _data(data)
    , _group(group)
    , _options(options)
    , _skippedSpaces(0)
    , _skippedDoubleQuotes(0)
    , _skippedSingleQuotes(0)
    , _sequence((options & CaseInsensitive) ? sequence.toLower() : sequence)
    , _start(0)
    , _end(0)
    , _length(0)
{ }

// ---------------------------------------------------------------------------
// The engine. Why sharing the work changes nothing a caller can see: a
// marker's partial matches are exactly the prefixes of its sequence that end
// its class's symbol stream and began after its last match (or registration),
// so the class automaton, which reports every occurrence, plus the rule that an
// occurrence counts only when it starts after `Entry::reset`, completes the
// same markers at the same characters. Symbol counts follow from the
// detector's character and skip counters; start positions from where the
// characters sat in their texts (segments), or for classes that skip, from a
// short walk back over the text and the positions kept from earlier scans.
struct vxDetector::Engine
{
    // Option class: all markers with the same option bits see the same stream of
    // symbols, the characters they do not skip, folded when case-insensitive. A
    // marker's partial matches are exactly the prefixes of its sequence that end
    // that stream after its last match or registration; the Aho-Corasick automaton
    // over the class's sequences tracks all of them at once.
    struct Automaton
    {
        explicit Automaton(int options)
            : fold(options & vxMarker::CaseInsensitive)
            , skipKinds(skipKindsOf(options))
        { }

        bool skipsSpace() const { return skipKinds & 1; }

        // The symbol the straightforward matcher would compare for c >= 128.
        int wideSymbol(char16_t c) const
        {
            if (skipsSpace() && isSkippedSpace(c))
                return skipSymbol;
            if (fold)
                c = QChar(c).toLower().unicode();
            return alphabetSymbol(c);
        }

        int alphabetSymbol(char16_t c) const { return c < 128 ? alphaAscii[c] : lookup(wide, c, 0); }

        int symbolOf(char16_t c) const { return c < 128 ? ascii[c] : lookup(specials, c, 0); }

        bool hasOutput(int s) const { return own[size_t(s)] >= 0 || dictLink[size_t(s)] >= 0; }

        // (next state << 1) | 1 when a pattern ends there on a symbol that is
        // not skipped.
        int transition(int s, int symbol) const
        {
            if (!delta.empty())
                return delta[size_t(s) * size_t(stride) + size_t(symbol)];
            int t = s;
            if (symbol != skipSymbol) {
                for (;;) {
                    const int child = childOf(t, symbol);
                    if (child >= 0) {
                        t = child;
                        break;
                    }
                    if (t == 0)
                        break;
                    t = fail[size_t(t)];
                }
            }
            return (t << 1) | ((symbol != skipSymbol && hasOutput(t)) ? 1 : 0);
        }

        int childOf(int s, int symbol) const
        {
            const auto first = edges.begin() + edgeStart[size_t(s)];
            const auto last = edges.begin() + edgeStart[size_t(s) + 1];
            auto it = std::lower_bound(first, last, std::make_pair(symbol, 0));
            return (it != last && it->first == symbol) ? it->second : -1;
        }

        // Symbols fed to this class so far, from the detector's counters.
        qint64 count(qint64 characters, const std::array<qint64, 3> &skipped) const
        {
            for (int k = 0; k < 3; ++k) {
                if (skipKinds & (1 << k))
                    characters -= skipped[size_t(k)];
            }
            return characters;
        }

        // The automaton's state spells the longest tail of the stream that any
        // pattern can still extend; nothing before it matters.
        QString currentSuffix() const
        {
            QString suffix;
            if (own.empty())
                return suffix;
            for (int s = state; s > 0; s = parent[size_t(s)])
                suffix.prepend(QChar(inChar[size_t(s)]));
            return suffix;
        }

        void clearAutomaton()
        {
            patterns.clear();
            patternLength.clear();
            patternIndex.clear();
            patternMarkers.clear();
            delta.clear();
            edges.clear();
            edgeStart.clear();
            fail.clear();
            own.clear();
            dictLink.clear();
            depth.clear();
            parent.clear();
            inChar.clear();
            historyCount = 0;
            state = 0;
            stale = true;
        }

        void build();

        const bool fold;
        const int skipKinds;

        std::vector<QString> patterns; // distinct stored sequences
        std::vector<int> patternLength;
        QHash<QString, int> patternIndex;
        std::vector<std::vector<Node *>> patternMarkers; // live markers per pattern
        int livePatterns = 0;
        int longest = 0;
        bool stale = true;

        // Symbols: 0 (in no sequence), 1..A, and skipSymbol = A + 1, which loops
        // on every state.
        int stride = 2;
        int skipSymbol = 1;
        // A dense table of transitions when it stays small; otherwise the trie's
        // edges and failure links, followed as needed.
        std::vector<int> delta;
        std::vector<std::pair<int, int>> edges; // (symbol, child), by state
        std::vector<size_t> edgeStart;
        std::vector<int> fail;
        std::vector<int> own; // pattern ending at the state, or -1
        std::vector<int> dictLink; // nearest state on the failure chain where a pattern ends, or -1
        std::vector<int> depth;
        std::vector<int> parent;
        std::vector<char16_t> inChar;

        std::array<int, 128> ascii {}; // character -> symbol
        std::array<int, 128> alphaAscii {}; // stored character -> symbol
        std::vector<std::pair<char16_t, int>> wide; // stored characters >= 128
        std::vector<std::pair<char16_t, int>> specials; // characters >= 128 with a symbol other than 0

        int state = 0; // current state; the machine holds it during a scan

        // Skip classes: text positions of the latest symbols fed in earlier
        // scans, as many as a later occurrence may reach back (the state's
        // depth); a ring, newest at head - 1.
        std::vector<int> history;
        qint64 historyHead = 0;
        int historyCount = 0;

        int historyAt(int back) const // 1: newest
        {
            return history[size_t((historyHead - back) & qint64(history.size() - 1))];
        }
    };

    struct Segment
    {
        qint64 first; // stream index of its first character
        int position; // that character's text position; positions run on from it
    };

    // What the scan loop runs on: rows of words, the first word (the header)
    // holding (key << 1) | output, the others pointing at the next row's
    // first symbol word, 0 when not known yet. Following a pointer is the one
    // dependent load per character. The output bit tells that a pattern ended
    // on a character that some class did not skip; the key is the class's
    // state when one small class has the complete table (flat), else the
    // product state.
    struct Machine
    {
        std::array<int, 128> ascii {};
        std::vector<std::pair<char16_t, int>> specials;
        std::array<quint64, 16> filter {}; // specials by (unit & 1023)
        int symbols = 0;
        int width = 0; // symbols with a word in every row
        const quintptr *cur = nullptr;

        std::vector<quintptr> flat; // one class: every row, built at once

        // Several classes: the product, built as states are reached.
        std::vector<std::unique_ptr<quintptr[]>> blocks;
        quintptr *blockNext = nullptr;
        size_t blockLeft = 0; // words
        size_t words = 0; // allocated so far
        std::vector<int> symbolTuples; // per combined symbol, each class's symbol
        std::vector<int> stateTuples; // per product state, each class's state
        std::unordered_map<std::string, const quintptr *> stateRows;
        std::unordered_map<quint64, const quintptr *> farRows; // (state << 32 | symbol) -> row

        static int key(const quintptr *row) { return int(row[-1] >> 1); }

        int wideSymbol(char16_t c) const
        {
            if (!((filter[(c & 1023) / 64] >> (c % 64)) & 1))
                return 0; // combined symbol 0: no class holds or skips c
            return lookup(specials, c, 0);
        }
    };

    Automaton &automaton(int cls)
    {
        auto &slot = classes[size_t(cls)];
        if (!slot)
            slot = std::make_unique<Automaton>(cls);
        return *slot;
    }

    void prepare(std::map<QString, Entry> &markers);
    void buildMachine();
    void syncStates();
    const quintptr *step(const quintptr *row, int symbol);
    const quintptr *productState(const std::vector<int> &tuple, int output, bool *flushed);
    bool scan(vxDetector &detector, const QString &text, int &position);
    template <bool Counting> bool run(vxDetector &detector, const QString &text, int &position);
    bool collect(const QString &text, int from, int i, qint64 index, quint64 pending);
    int startOf(const Automaton &cls, const QString &text, int from, int i, qint64 index, int length) const;
    void endCall(const QString &text, int from, int to, quint64 pending);

    std::array<std::unique_ptr<Automaton>, 32> classes;
    std::vector<Automaton *> active;
    Machine machine;
    bool counting = false; // an active class skips something
    bool dirty = false;
    int longest = 1;

    qint64 fed = 0; // characters fed so far
    std::array<qint64, 3> skipped {}; // white space, double and single quotes among them
    std::vector<Segment> segments; // where the latest characters sat in their texts
    int lastEnd = -1; // position after the last character fed
    std::vector<Node *> hits;
    std::vector<int> latest; // scratch for endCall
    const Tables &staticTables = tables();
};

void vxDetector::Engine::Automaton::build()
{
    const Tables &t = tables();

    // Alphabet.
    alphaAscii.fill(0);
    wide.clear();
    int symbols = 0;
    std::vector<char16_t> wideChars;
    size_t total = 0;
    longest = 1;
    for (const QString &p : patterns) {
        total += size_t(p.size());
        longest = std::max(longest, int(p.size()));
        for (QChar ch : p) {
            const char16_t c = ch.unicode();
            if (c < 128) {
                if (!alphaAscii[c])
                    alphaAscii[c] = ++symbols;
            } else {
                wideChars.push_back(c);
            }
        }
    }
    std::sort(wideChars.begin(), wideChars.end());
    wideChars.erase(std::unique(wideChars.begin(), wideChars.end()), wideChars.end());
    for (char16_t c : wideChars)
        wide.emplace_back(c, ++symbols);
    skipSymbol = symbols + 1;
    stride = symbols + 2;

    for (char16_t c = 0; c < 128; ++c) {
        if ((skipsSpace() && isSkippedSpace(c)) || ((skipKinds & 2) && c == u'"')
            || ((skipKinds & 4) && c == u'\''))
            ascii[c] = skipSymbol;
        else
            ascii[c] = alphaAscii[fold ? QChar(c).toLower().unicode() : c];
    }

    // Characters >= 128 that are not symbol 0: skipped spaces, stored
    // characters, and what folds onto a stored character.
    std::vector<char16_t> candidates = wideChars;
    if (skipsSpace())
        candidates.insert(candidates.end(), t.wideSpaces.begin(), t.wideSpaces.end());
    if (fold) {
        auto addFolding = [&](char16_t lower) {
            auto it = std::lower_bound(
                t.foldsFrom.begin(), t.foldsFrom.end(), std::make_pair(lower, char16_t(0)));
            for (; it != t.foldsFrom.end() && it->first == lower; ++it)
                candidates.push_back(it->second);
        };
        for (char16_t c = 0; c < 128; ++c) {
            if (alphaAscii[c])
                addFolding(c);
        }
        for (char16_t c : wideChars)
            addFolding(c);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    specials.clear();
    for (char16_t c : candidates) {
        const int symbol = wideSymbol(c);
        if (symbol != 0)
            specials.emplace_back(c, symbol);
    }

    // History ring: at least `longest` entries, keeping what it holds.
    size_t capacity = 16;
    while (capacity < size_t(longest))
        capacity *= 2;
    if (capacity > history.size()) {
        std::vector<int> grown(capacity, 0);
        for (int back = 1; back <= historyCount; ++back)
            grown[size_t((historyHead - back) & qint64(capacity - 1))] = historyAt(back);
        history.swap(grown);
    }

    // Trie, with its edges in a hash while it grows.
    std::unordered_map<quint64, int> go;
    go.reserve(total);
    own.assign(1, -1);
    parent.assign(1, -1);
    inChar.assign(1, 0);
    depth.assign(1, 0);
    patternLength.assign(patterns.size(), 0);
    for (size_t p = 0; p < patterns.size(); ++p) {
        int s = 0;
        for (QChar ch : patterns[p]) {
            const quint64 key = quint64(s) * quint64(stride) + quint64(alphabetSymbol(ch.unicode()));
            auto [it, added] = go.emplace(key, int(own.size()));
            if (added) {
                own.push_back(-1);
                parent.push_back(s);
                inChar.push_back(ch.unicode());
                depth.push_back(depth[size_t(s)] + 1);
            }
            s = it->second;
        }
        own[size_t(s)] = int(p);
        patternLength[p] = int(patterns[p].size());
    }
    const size_t states = own.size();

    // Edges by state, sorted by symbol.
    edgeStart.assign(states + 1, 0);
    for (const auto &e : go)
        ++edgeStart[size_t(e.first / quint64(stride)) + 1];
    for (size_t s = 0; s < states; ++s)
        edgeStart[s + 1] += edgeStart[s];
    edges.assign(go.size(), { 0, 0 });
    {
        std::vector<size_t> fill(edgeStart.begin(), edgeStart.end() - 1);
        for (const auto &e : go) {
            const size_t s = size_t(e.first / quint64(stride));
            edges[fill[s]++] = { int(e.first % quint64(stride)), e.second };
        }
        for (size_t s = 0; s < states; ++s)
            std::sort(edges.begin() + qsizetype(edgeStart[s]), edges.begin() + qsizetype(edgeStart[s + 1]));
    }

    // Failure and dictionary links, breadth first.
    fail.assign(states, 0);
    dictLink.assign(states, -1);
    delta.clear();
    std::vector<int> order { 0 };
    order.reserve(states);
    for (size_t q = 0; q < order.size(); ++q) {
        const int u = order[q];
        for (size_t e = edgeStart[size_t(u)]; e < edgeStart[size_t(u) + 1]; ++e) {
            const auto [symbol, v] = edges[e];
            int f = 0;
            if (u != 0) {
                // The longest proper suffix of v's string that is in the trie.
                f = transition(fail[size_t(u)], symbol) >> 1;
            }
            fail[size_t(v)] = f;
            dictLink[size_t(v)] = own[size_t(f)] >= 0 ? f : dictLink[size_t(f)];
            order.push_back(v);
        }
    }

    // Dense table when small enough: a row per state, filled breadth first so
    // that a failure target's row is complete before it is copied from.
    if (states * size_t(stride) <= DenseLimit) {
        std::vector<int> table(states * size_t(stride), 0);
        for (const int u : order) {
            const size_t row = size_t(u) * size_t(stride);
            const size_t fRow = size_t(fail[size_t(u)]) * size_t(stride);
            for (int symbol = 0; symbol < stride; ++symbol) {
                int t;
                if (symbol == skipSymbol)
                    t = u;
                else if (const int child = childOf(u, symbol); child >= 0)
                    t = child;
                else
                    t = u == 0 ? 0 : table[fRow + size_t(symbol)] >> 1;
                table[row + size_t(symbol)] = (t << 1) | ((symbol != skipSymbol && hasOutput(t)) ? 1 : 0);
            }
        }
        delta.swap(table);
    }
}

// Brings the classes in line with the markers after adds and removes. Putting
// back sequences the automaton already holds (as result extraction does after
// every item) needs no rebuild.
void vxDetector::Engine::prepare(std::map<QString, Entry> &markers)
{
    if (!dirty)
        return;
    dirty = false;
    syncStates();

    for (auto &cls : classes) {
        if (!cls)
            continue;
        for (auto &list : cls->patternMarkers)
            list.clear();
        cls->livePatterns = 0;
    }
    for (Node &node : markers) {
        Automaton &cls = automaton(node.second.cls);
        const QString &sequence = node.second.marker._sequence;
        auto it = cls.patternIndex.constFind(sequence);
        int p;
        if (it == cls.patternIndex.constEnd()) {
            p = int(cls.patterns.size());
            cls.patterns.push_back(sequence);
            cls.patternIndex.insert(sequence, p);
            cls.patternMarkers.emplace_back();
            cls.stale = true;
        } else {
            p = it.value();
        }
        if (cls.patternMarkers[size_t(p)].empty())
            ++cls.livePatterns;
        cls.patternMarkers[size_t(p)].push_back(&node);
    }

    bool rebuilt = false;
    std::vector<Automaton *> now;
    for (auto &owned : classes) {
        if (!owned)
            continue;
        Automaton &cls = *owned;
        if (cls.livePatterns == 0) {
            // Markers registered here later start afresh: nothing to keep.
            if (!cls.own.empty() || !cls.patterns.empty())
                cls.clearAutomaton();
            continue;
        }
        if (cls.stale || cls.patterns.size() > 2 * size_t(cls.livePatterns) + 16) {
            const QString suffix = cls.currentSuffix();
            std::vector<QString> patterns;
            std::vector<std::vector<Node *>> lists;
            for (size_t p = 0; p < cls.patterns.size(); ++p) {
                if (cls.patternMarkers[p].empty())
                    continue;
                patterns.push_back(std::move(cls.patterns[p]));
                lists.push_back(std::move(cls.patternMarkers[p]));
            }
            cls.patterns.swap(patterns);
            cls.patternMarkers.swap(lists);
            cls.patternIndex.clear();
            for (size_t p = 0; p < cls.patterns.size(); ++p)
                cls.patternIndex.insert(cls.patterns[p], int(p));
            cls.build();
            // Resume from what the stream's tail spells in the new automaton.
            cls.state = 0;
            for (QChar ch : suffix)
                cls.state = cls.transition(cls.state, cls.alphabetSymbol(ch.unicode())) >> 1;
            cls.stale = false;
            rebuilt = true;
        }
        now.push_back(&cls);
    }
    if (rebuilt || now != active) {
        active.swap(now);
        buildMachine();
    }
}

void vxDetector::Engine::buildMachine()
{
    Machine &m = machine;
    m = Machine();
    counting = false;
    longest = 1;
    for (Automaton *cls : active) {
        counting |= cls->skipKinds != 0;
        longest = std::max(longest, cls->longest);
    }
    if (active.empty())
        return;

    const Automaton &first = *active.front();
    m.flat.clear();
    if (active.size() == 1 && !first.delta.empty()
        && first.own.size() * size_t(first.stride + 1) <= FlatLimit) {
        const Automaton &cls = first;
        m.ascii = cls.ascii;
        m.specials = cls.specials;
        m.symbols = cls.stride;
        m.width = cls.stride;
        // Rows: every state unflagged, then a flagged twin of each state where a
        // pattern ends, reached when it ends on the character just read.
        const size_t width = size_t(cls.stride) + 1;
        const int states = int(cls.own.size());
        std::vector<int> twin(size_t(states), -1);
        int rows = states;
        for (int s = 0; s < states; ++s) {
            if (cls.hasOutput(s))
                twin[size_t(s)] = rows++;
        }
        m.flat.assign(size_t(rows) * width, 0);
        auto rowOf = [&](int id) { return &m.flat[size_t(id) * width + 1]; };
        for (int s = 0; s < states; ++s) {
            for (int flag = 0; flag < 2; ++flag) {
                const int id = flag ? twin[size_t(s)] : s;
                if (id < 0)
                    continue;
                quintptr *row = rowOf(id);
                row[-1] = (quintptr(s) << 1) | quintptr(flag);
                for (int sym = 0; sym < cls.stride; ++sym) {
                    const int v = cls.transition(s, sym);
                    const int target = v >> 1;
                    row[sym] = quintptr(rowOf((v & 1) ? twin[size_t(target)] : target));
                }
            }
        }
        m.cur = rowOf(cls.state);
    } else {
        const size_t k = active.size();
        std::unordered_map<std::string, int> ids;
        std::vector<int> tuple(k);
        auto intern = [&]() {
            std::string key(reinterpret_cast<const char *>(tuple.data()), k * sizeof(int));
            auto [it, added] = ids.emplace(std::move(key), int(ids.size()));
            if (added)
                m.symbolTuples.insert(m.symbolTuples.end(), tuple.begin(), tuple.end());
            return it->second;
        };
        std::fill(tuple.begin(), tuple.end(), 0);
        intern(); // 0: every class reads symbol 0
        for (char16_t c = 0; c < 128; ++c) {
            for (size_t j = 0; j < k; ++j)
                tuple[j] = active[j]->ascii[c];
            m.ascii[c] = intern();
        }
        std::vector<char16_t> wide;
        for (Automaton *cls : active) {
            for (const auto &e : cls->specials)
                wide.push_back(e.first);
        }
        std::sort(wide.begin(), wide.end());
        wide.erase(std::unique(wide.begin(), wide.end()), wide.end());
        for (char16_t c : wide) {
            for (size_t j = 0; j < k; ++j)
                tuple[j] = active[j]->symbolOf(c);
            m.specials.emplace_back(c, intern());
        }
        m.symbols = int(ids.size());
        m.width = std::min(m.symbols, DirectSymbols);

        for (size_t j = 0; j < k; ++j)
            tuple[j] = active[j]->state;
        m.cur = productState(tuple, 0, nullptr);
    }
    for (const auto &e : m.specials)
        m.filter[(e.first & 1023) / 64] |= quint64(1) << (e.first % 64);
}

// Writes the classes' states back from the machine.
void vxDetector::Engine::syncStates()
{
    if (active.empty())
        return;
    if (!machine.flat.empty()) {
        active.front()->state = Machine::key(machine.cur);
    } else {
        const size_t k = active.size();
        const size_t state = size_t(Machine::key(machine.cur));
        for (size_t j = 0; j < k; ++j)
            active[j]->state = machine.stateTuples[state * k + j];
    }
}

// The product row for the classes' rows in `tuple`, reached with or without a
// pattern ending; made when new. A table grown past its cap starts afresh
// (*flushed is then set: no row made earlier is valid any more).
const quintptr *vxDetector::Engine::productState(const std::vector<int> &tuple, int output, bool *flushed)
{
    Machine &m = machine;
    const size_t k = active.size();
    std::string key(reinterpret_cast<const char *>(tuple.data()), k * sizeof(int));
    key.push_back(char(output));
    auto it = m.stateRows.find(key);
    if (it != m.stateRows.end())
        return it->second;

    const size_t width = size_t(m.width) + 1;
    if (m.words + width > ProductCap && !m.stateRows.empty()) {
        m.farRows.clear();
        m.blocks.clear();
        m.blockNext = nullptr;
        m.blockLeft = 0;
        m.words = 0;
        m.stateTuples.clear();
        m.stateRows.clear();
        if (flushed)
            *flushed = true;
    }
    if (m.blockLeft < width) {
        const size_t rows = std::max<size_t>(4, m.words / width);
        m.blocks.push_back(std::make_unique<quintptr[]>(rows * width)); // zeroed
        m.blockNext = m.blocks.back().get();
        m.blockLeft = rows * width;
    }
    quintptr *row = m.blockNext + 1;
    m.blockNext += width;
    m.blockLeft -= width;
    m.words += width;
    const int id = int(m.stateTuples.size() / k);
    row[-1] = (quintptr(id) << 1) | quintptr(output);
    m.stateTuples.insert(m.stateTuples.end(), tuple.begin(), tuple.end());
    m.stateRows.emplace(std::move(key), row);
    return row;
}

// A product transition not known yet, or one of a symbol without a word in
// the rows.
const quintptr *vxDetector::Engine::step(const quintptr *row, int symbol)
{
    Machine &m = machine;
    const size_t k = active.size();
    const int state = Machine::key(row);
    const bool far = symbol >= m.width;
    const quint64 farKey = (quint64(quint32(state)) << 32) | quint32(symbol);
    if (far) {
        auto it = m.farRows.find(farKey);
        if (it != m.farRows.end())
            return it->second;
    }
    std::vector<int> next(k);
    int output = 0;
    for (size_t j = 0; j < k; ++j) {
        const int v = active[j]->transition(
            m.stateTuples[size_t(state) * k + j], m.symbolTuples[size_t(symbol) * k + j]);
        next[j] = v >> 1;
        output |= v & 1;
    }
    bool flushed = false;
    const quintptr *target = productState(next, output, &flushed);
    if (!flushed) {
        if (far) {
            m.farRows.emplace(farKey, target);
            m.words += 4; // about what a hash node costs
        } else {
            const_cast<quintptr *>(row)[symbol] = quintptr(target);
        }
    }
    return target;
}

bool vxDetector::Engine::scan(vxDetector &detector, const QString &text, int &position)
{
    prepare(detector._markers);
    if (active.empty()) {
        position = int(text.size());
        return false;
    }
    // Positions run on from the last call, or a new segment starts.
    if (segments.empty() || position != lastEnd)
        segments.push_back({ fed + 1, position });
    // Occurrences still to come start at stream index fed + 2 - longest or later.
    while (segments.size() > 1 && segments[1].first <= fed + 2 - longest)
        segments.erase(segments.begin());
    return counting ? run<true>(detector, text, position) : run<false>(detector, text, position);
}

template <bool Counting>
bool vxDetector::Engine::run(vxDetector &detector, const QString &text, int &position)
{
    const Tables &t = staticTables;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const int size = int(text.size());
    const int from = position;
    Machine &m = machine;
    const quintptr *cur = m.cur;
    quint64 pending = 0; // skip counts not yet added to `skipped`

    for (int block = from; block < size; block += FlushEvery) {
        const int blockEnd = size - block > FlushEvery ? block + FlushEvery : size;
        for (int i = block; i < blockEnd; ++i) {
            const char16_t c = chars[i];
            int symbol;
            if (c < 128) {
                symbol = m.ascii[c];
                if constexpr (Counting)
                    pending += t.kindIncrement[c];
            } else {
                symbol = m.wideSymbol(c);
                if constexpr (Counting)
                    pending += (t.wideSpace[c / 64] >> (c % 64)) & 1;
            }
            const quintptr *next
                = Q_LIKELY(symbol < m.width) ? reinterpret_cast<const quintptr *>(cur[symbol]) : nullptr;
            if (Q_UNLIKELY(!next))
                next = step(cur, symbol);
            cur = next;
            if (Q_UNLIKELY(cur[-1] & 1)) {
                m.cur = cur;
                if (collect(text, from, i, fed + (i - from) + 1, pending)) {
                    endCall(text, from, i + 1, pending);
                    position = i + 1;
                    if (hits.size() > 1) {
                        std::sort(hits.begin(), hits.end(),
                            [](const Node *a, const Node *b) { return a->first < b->first; });
                    }
                    detector._found.resize(qsizetype(hits.size()));
                    for (size_t h = 0; h < hits.size(); ++h)
                        detector.setFound(qsizetype(h), hits[h]->second);
                    hits.clear();
                    return true;
                }
            }
        }
        if constexpr (Counting) {
            for (int k = 0; k < 3; ++k)
                skipped[size_t(k)] += qint64((pending >> (k * KindShift)) & KindField);
            pending = 0;
        }
    }
    m.cur = cur;
    endCall(text, from, size, 0);
    position = size;
    return false;
}

// A pattern ends at character i for some class: the markers whose own partial
// matches would complete here are those whose occurrence starts after their
// last match or registration.
bool vxDetector::Engine::collect(const QString &text, int from, int i, qint64 index, quint64 pending)
{
    std::array<qint64, 3> skippedNow = skipped;
    if (pending) {
        for (int k = 0; k < 3; ++k)
            skippedNow[size_t(k)] += qint64((pending >> (k * KindShift)) & KindField);
    }
    const char16_t c = text.constData()[i].unicode();
    const size_t k = active.size();
    const size_t state = size_t(Machine::key(machine.cur));
    bool hit = false;
    for (size_t j = 0; j < k; ++j) {
        Automaton &cls = *active[j];
        if (cls.symbolOf(c) == cls.skipSymbol)
            continue;
        const int s = machine.flat.empty() ? machine.stateTuples[state * k + j] : int(state);
        const qint64 count = cls.count(index, skippedNow);
        for (int e = cls.own[size_t(s)] >= 0 ? s : cls.dictLink[size_t(s)]; e >= 0;
             e = cls.dictLink[size_t(e)]) {
            const int p = cls.own[size_t(e)];
            const int length = cls.patternLength[size_t(p)];
            int start = -1;
            for (Node *node : cls.patternMarkers[size_t(p)]) {
                Entry &entry = node->second;
                if (count - length < entry.reset)
                    continue; // overlaps its last match, or began before it was added
                if (start < 0)
                    start = startOf(cls, text, from, i, index, length);
                entry.reset = count;
                entry.marker._start = start;
                entry.marker._end = i + 1;
                entry.marker._length = length;
                hits.push_back(node);
                hit = true;
            }
        }
    }
    return hit;
}

// Position of the first character of the occurrence of `length` symbols that
// ends at character i (stream index `index`).
int vxDetector::Engine::startOf(
    const Automaton &cls, const QString &text, int from, int i, qint64 index, int length) const
{
    if (cls.skipKinds == 0) {
        const qint64 first = index - length + 1;
        auto seg = segments.end() - 1;
        while (seg != segments.begin() && seg->first > first)
            --seg;
        return seg->position + int(first - seg->first);
    }
    int need = length;
    for (int j = i; j >= from; --j) {
        if (cls.symbolOf(text.at(j).unicode()) != cls.skipSymbol && --need == 0)
            return j;
    }
    Q_ASSERT(need <= cls.historyCount);
    return need <= cls.historyCount ? cls.historyAt(need) : 0;
}

// Bookkeeping after characters from..to-1 were fed: counters, class states,
// and for skip classes the positions a later occurrence may start at.
void vxDetector::Engine::endCall(const QString &text, int from, int to, quint64 pending)
{
    for (int k = 0; k < 3; ++k)
        skipped[size_t(k)] += qint64((pending >> (k * KindShift)) & KindField);
    fed += to - from;
    lastEnd = to;
    syncStates();
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    if (latest.size() < size_t(longest))
        latest.resize(size_t(longest));
    for (Automaton *cls : active) {
        if (cls->skipKinds == 0)
            continue;
        const int want = cls->depth[size_t(cls->state)];
        int got = 0;
        for (int j = to - 1; j >= from && got < want; --j) {
            if (cls->symbolOf(chars[j]) != cls->skipSymbol)
                latest[size_t(got++)] = j;
        }
        const qint64 mask = qint64(cls->history.size() - 1);
        for (int n = 0; n < got; ++n)
            cls->history[size_t((cls->historyHead + got - 1 - n) & mask)] = latest[size_t(n)];
        cls->historyHead += got;
        cls->historyCount = std::min(want, cls->historyCount + got);
    }
}

// ---------------------------------------------------------------------------

vxDetector::vxDetector() = default;
vxDetector::vxDetector(vxDetector &&) noexcept = default;
vxDetector &vxDetector::operator=(vxDetector &&) noexcept = default;
vxDetector::~vxDetector() = default;

vxDetector::Engine &vxDetector::engine()
{
    if (!_engine)
        _engine = std::make_unique<Engine>();
    return *_engine;
}

void vxDetector::addMarker(int id, int group, const QString &sequence, int options, const void *data)
{
    if (sequence.isEmpty()) {
        qDebug("Attempt to add an empty sequence");
        return;
    }
    Engine &e = engine();
    const int cls = options & OptionMask;
    Entry &entry = _markers[sequence];
    entry.marker = vxMarker(id, sequence, group, data, options);
    entry.cls = cls;
    entry.reset = e.automaton(cls).count(e.fed, e.skipped);
    entry.skipBase = e.skipped;
    if (id != -1)
        _ids[id] = sequence;
    e.dirty = true;
}

bool vxDetector::removeMarker(const QString &sequence)
{
    const auto it = _markers.find(sequence);
    if (it == _markers.end()) {
        qDebug().noquote().nospace() << "Attempt to remove non-existant vxMarker: " << sequence;
        return false;
    }
    if (it->second.marker._id != -1)
        _ids.remove(it->second.marker._id);
    _markers.erase(it);
    engine().dirty = true;
    return true;
}

bool vxDetector::removeMarkerById(int id)
{
    const auto it = _ids.constFind(id);
    if (it == _ids.constEnd())
        return false;
    const QString sequence = it.value();
    return removeMarker(sequence);
}

bool vxDetector::removeGroup(int group)
{
    bool removed = false;
    for (auto it = _markers.begin(); it != _markers.end();) {
        if (it->second.marker._group == group) {
            if (it->second.marker._id != -1)
                _ids.remove(it->second.marker._id);
            it = _markers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed) {
        qDebug().nospace() << "Attempt to remove non-existant vxMarker group: " << group;
        return false;
    }
    engine().dirty = true;
    return true;
}

// Found markers are copies; the element is reused, and the sequence is not
// touched when it is already the same string (markers tend to recur).
void vxDetector::setFound(qsizetype index, const Entry &entry)
{
    vxMarker &to = _found[index];
    const vxMarker &from = entry.marker;
    const auto &skipped = _engine->skipped;
    to._id = from._id;
    to._data = from._data;
    to._group = from._group;
    to._options = from._options;
    to._skippedSpaces = (from._options & vxMarker::SkipWhiteSpace) ? int(skipped[0] - entry.skipBase[0]) : 0;
    to._skippedDoubleQuotes
        = (from._options & vxMarker::SkipDoubleQuotes) ? int(skipped[1] - entry.skipBase[1]) : 0;
    to._skippedSingleQuotes
        = (from._options & vxMarker::SkipSingleQuotes) ? int(skipped[2] - entry.skipBase[2]) : 0;
    if (!to._sequence.isSharedWith(from._sequence))
        to._sequence = from._sequence;
    to._start = from._start;
    to._end = from._end;
    to._length = from._length;
}

bool vxDetector::scan(const QString &text, int &position)
{
    // The found list is replaced in place on success, so it only needs
    // emptying here.
    if (position >= 0 && position < text.size() && engine().scan(*this, text, position))
        return true;
    _found.clear();
    return false;
}
