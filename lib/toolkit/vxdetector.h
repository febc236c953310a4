#pragma once

#include <array>
#include <map>
#include <memory>

#include <QList>
#include <QMap>
#include <QString>

// A literal character sequence that vxDetector looks for, with the caller's id,
// group and opaque value. After a match, start/end/length describe it: end is one
// past the last matched character, and end - start exceeds length when skipped
// characters lay inside the match.
class vxMarker
{
public:
    // Option bits.
    enum
    {
        CaseInsensitive = 1,
        SkipWhiteSpace = 2,
        SkipDoubleQuotes = 8,
        SkipSingleQuotes = 16
    };

    vxMarker();
    vxMarker(int id, const QString &sequence, int group, const void *data, int options);
    vxMarker(const vxMarker &) = default;
    vxMarker &operator=(const vxMarker &) = default;
    virtual ~vxMarker() = default;

    int id() const { return _id; }
    const void *data() const { return _data; }
    int group() const { return _group; }
    int options() const { return _options; }
    int skippedSpaces() const { return _skippedSpaces; }
    int skippedDoubleQuotes() const { return _skippedDoubleQuotes; }
    int skippedSingleQuotes() const { return _skippedSingleQuotes; }
    // Lower case when the marker is case-insensitive.
    const QString &sequence() const { return _sequence; }
    int start() const { return _start; }
    int end() const { return _end; }
    int length() const { return _length; }

private:
    friend class vxDetector;

    int _id;
    const void *_data;
    int _group;
    int _options;
    int _skippedSpaces;
    int _skippedDoubleQuotes;
    int _skippedSingleQuotes;
    QString _sequence;
    int _start;
    int _end;
    int _length;
};

// Finds several markers in a text in one left-to-right pass. scan() stops after
// the first character at which one or more markers complete; partial matches
// are kept between calls (and across texts), so a caller can act on what was
// found, add or remove markers, and scan on.
//
// Each marker behaves as if it were fed every scanned character on its own, but
// the work is shared: markers with the same option bits form a class with one
// Aho-Corasick automaton over its folded, skip-filtered character stream, and
// the classes run as one combined automaton, so a character costs one table
// step. A marker accepts an occurrence only when it starts after the marker's
// last match or registration, which is exactly when its own partial matches
// would have completed.
//
// found() holds copies: they stay valid whatever is added or removed, until
// the next scan. A detector belongs to the thread that uses it.
class vxDetector
{
public:
    vxDetector();
    vxDetector(vxDetector &&) noexcept;
    vxDetector &operator=(vxDetector &&) noexcept;
    virtual ~vxDetector();

    void addMarker(int id, int group, const QString &sequence, int options = 0, const void *data = nullptr);
    bool removeMarker(const QString &sequence);
    bool removeMarkerById(int id);
    bool removeGroup(int group);

    // Scans text from position; on true, position is just after the character
    // at which the markers in found() completed; on false, it is text.size().
    // A position outside the text gives false and stays unchanged.
    bool scan(const QString &text, int &position);

    // The markers that completed where the last scan stopped, in key order.
    const QList<vxMarker> &found() const { return _found; }

private:
    struct Entry
    {
        vxMarker marker;
        int cls = 0; // option bits that select the class
        qint64 reset = 0; // class symbol count at the last match or registration
        std::array<qint64, 3> skipBase {}; // skip counters at registration
    };
    using Node = std::map<QString, Entry>::value_type;
    struct Engine;

    Engine &engine();
    void setFound(qsizetype index, const Entry &entry);

    QList<vxMarker> _found;
    std::map<QString, Entry> _markers;
    QMap<int, QString> _ids;
    std::unique_ptr<Engine> _engine;
};
