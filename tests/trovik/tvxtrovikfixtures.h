#pragma once

// Small builders for hand-made engine definitions in the trovik tests.

#include <initializer_list>

#include <QString>
#include <QStringList>

#include "sesearchengine.h"
#include "vxlog.h"

namespace tfix {

// Collects what the program logs.
class RecordingLog : public vxLog
{
public:
    void write(const QString &, const QString &message) override { lines << message; }
    void write(const QString &message) override { lines << message; }
    QStringList lines;
};

inline seStartMarker start(
    const QString &marker, int options = 0, int index = 0, const QString &extra = QString())
{
    seStartMarker m;
    m._Marker = marker;
    m._Options = options;
    m._Index = index;
    m._ExtraText = extra;
    return m;
}

inline seEndMarker end(
    const QString &marker, int options = 0, int index = 0, const QString &extra = QString())
{
    seEndMarker m;
    m._Marker = marker;
    m._Options = options;
    m._Index = index;
    m._ExtraText = extra;
    return m;
}

inline seStartMarkers starts(std::initializer_list<seStartMarker> markers)
{
    seStartMarkers list;
    for (const auto &m : markers)
        list.push_back(m);
    return list;
}

inline seEndMarkers ends(std::initializer_list<seEndMarker> markers)
{
    seEndMarkers list;
    for (const auto &m : markers)
        list.push_back(m);
    return list;
}

inline seStartAfter after(const QString &marker, int index = 0, int options = 0)
{
    seStartAfter rule;
    rule._Marker = marker;
    rule._Index = index;
    rule._Options = options;
    return rule;
}

// Clean-up flags of a token, as a bit set.
enum Flags
{
    Descape = 1,
    StripHtml = 2,
    Entities = 4,
    Simplify = 8,
    StripSpace = 16
};

inline seToken token(const QString &from, const QString &to, int flags = 0)
{
    seToken t;
    t.seStartMarkers = starts({ start(from) });
    t.seEndMarkers = ends({ end(to) });
    t._Descape = flags & Descape ? 1 : 0;
    t._StripHTML = flags & StripHtml ? 1 : 0;
    t._ConvertEntities = flags & Entities ? 1 : 0;
    t._SimplifyWhiteSpace = flags & Simplify ? 1 : 0;
    t._StripWhiteSpace = flags & StripSpace ? 1 : 0;
    return t;
}

inline seResultItem item(const seToken &t)
{
    seResultItem i;
    i.seToken = t;
    return i;
}

// A result set between two set markers, items between two item markers.
inline seResultSet resultSet(const QString &setStart, const QString &setEnd, const QString &itemStart,
    const QString &itemEnd, std::initializer_list<std::pair<QString, seToken>> fields)
{
    seResultSet set;
    if (!setStart.isEmpty())
        set.seSetMarkers.seStartMarkers = starts({ start(setStart) });
    if (!setEnd.isEmpty())
        set.seSetMarkers.seEndMarkers = ends({ end(setEnd) });
    set.seResultMarkers.seStartMarkers = starts({ start(itemStart) });
    if (!itemEnd.isEmpty())
        set.seResultMarkers.seEndMarkers = ends({ end(itemEnd) });
    for (const auto &field : fields)
        set.seResultItems[field.first] = item(field.second);
    return set;
}

// A next-page entry that follows the link whose text is marker.
inline sePage linkPage(const QString &marker)
{
    sePage page;
    page._Type = 0;
    page.seLink.seStartMarkers = starts({ start(marker) });
    return page;
}

inline sePage urlPage(const QString &url, const QString &requiredMarker = QString())
{
    sePage page;
    page._Type = 2;
    page.seNextUrl._Url = url;
    if (!requiredMarker.isEmpty())
        page.seNextUrl.seStartMarkers = starts({ start(requiredMarker) });
    return page;
}

// A definition whose first page is url, with one natural set of <li> items
// holding a link: fields "url" (href) and "title" (link text).
inline seSearchEngine listEngine(int id, const QString &url)
{
    seSearchEngine engine;
    engine._EngineID = id;
    engine.seRanking.seFirstPage.seFirstUrl._Url = url;
    engine.seRanking.seResultSets[QStringLiteral("natural")] = resultSet(QStringLiteral("<ol>"),
        QStringLiteral("</ol>"), QStringLiteral("<li>"), QStringLiteral("</li>"),
        { { QStringLiteral("url"), token(QStringLiteral("href=\""), QStringLiteral("\"")) },
            { QStringLiteral("title"), token(QStringLiteral("\">"), QStringLiteral("</a>"), Entities) } });
    return engine;
}

// A result page of listEngine with links named prefix + 1 ... count and optional extra markup.
inline QByteArray listPage(const QString &prefix, int count, const QByteArray &extra = QByteArray())
{
    QByteArray page = "<html><head><title>r</title></head><body><ol>";
    for (int i = 1; i <= count; ++i)
        page += QStringLiteral("<li><a href=\"http://www.%1%2.example.com/\">%1 %2</a></li>")
                    .arg(prefix)
                    .arg(i)
                    .toUtf8();
    return page + "</ol>" + extra + "</body></html>";
}

} // namespace tfix
