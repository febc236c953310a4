/*
 * Records what a query run logs and which events it sends, and builds the result items a test
 * feeds in, so that outcomes can be compared as plain strings. The log may be written from several
 * threads and guards its lines with a mutex; the receiver has no lock, as Qt delivers posted
 * events in the receiver's own thread. Each run event is copied into a plain record, because Qt
 * deletes a posted event once it is delivered, and the record then renders itself as a short text.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include <QEvent>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include "researchengine.h"
#include "vxlog.h"
#include "vxtrovikevents.h"

// A log that keeps its lines (any thread), optionally calling back on each.
class tCaptureLog : public vxLog
{
public:
    void write(const QString &tag, const QString &message) override { add(tag + QLatin1Char(':') + message); }
    void write(const QString &message) override { add(message); }

    // Returns a copy taken under the lock, so a caller can walk it while other threads go on
    // writing.
    QStringList lines() const
    {
        QMutexLocker locker(&_mutex);
        return _lines;
    }
    void clear()
    {
        QMutexLocker locker(&_mutex);
        _lines.clear();
    }
    int count(const QString &part) const
    {
        // Counts matching lines, not matches within a line. lines() takes the lock itself, so it
        // must not be held here: the mutex is not recursive.
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    // Runs on the writing thread, after the line is kept.
    std::function<void(const QString &)> onWrite;

private:
    void add(const QString &line)
    {
        {
            QMutexLocker locker(&_mutex);
            _lines << line;
        }
        // Called after the lock is released, so the callback may use lines(), count() or clear()
        // without a deadlock. The callback itself is not guarded: set it before other threads
        // start to write.
        if (onWrite)
            onWrite(line);
    }

    mutable QMutex _mutex;
    QStringList _lines;
};

// One run event as the receiver got it.
struct tRunEvent
{
    int type = 0;
    int engineId = 0;
    int keywordId = 0;
    bool timedOut = false;
    int jobCount = 0;
    int exitCode = 0; // of a failed job
    QString updateServer; // of a failed job

    // A timeout of engine 2 on keyword 7 reads "1003(timeout,2,7)", and a start of the same job
    // "1001(2,7)". The exit code and update server are left out, so a test has to check those
    // fields directly.
    QString text() const
    {
        switch (type) {
        case 1010:
            return QStringLiteral("1010(%1)").arg(jobCount);
        case 1011:
            return QStringLiteral("1011");
        case 1003:
            return QStringLiteral("1003(%1,%2,%3)").arg(timedOut ? "timeout" : "failed").arg(engineId).arg(keywordId);
        default:
            return QStringLiteral("%1(%2,%3)").arg(type).arg(engineId).arg(keywordId);
        }
    }
};

// Stands in for the Query Engines window: records the run events in order.
class tRunReceiver : public QObject
{
public:
    QList<tRunEvent> events;

    QStringList texts() const
    {
        QStringList list;
        for (const tRunEvent &e : events)
            list << e.text();
        return list;
    }
    // Looks at the last event alone, so a run event arriving after 1011 makes it false again.
    bool ended() const { return !events.isEmpty() && events.last().type == 1011; }
    int count(int type) const
    {
        int n = 0;
        for (const tRunEvent &e : events)
            n += e.type == type ? 1 : 0;
        return n;
    }

protected:
    bool event(QEvent *e) override
    {
        tRunEvent got;
        got.type = int(e->type());
        // The casts below trust the type number alone: each number must come with its own event
        // class.
        switch (got.type) {
        case 1001: {
            const auto *start = static_cast<vxTrovikStartEvent *>(e);
            got.engineId = start->_engineID;
            got.keywordId = start->_rankingKeywordID;
            break;
        }
        case 1002: {
            const auto *end = static_cast<vxTrovikEndEvent *>(e);
            got.engineId = end->_engineID;
            got.keywordId = end->_rankingKeywordID;
            break;
        }
        case 1003: {
            const auto *failed = static_cast<vxTrovikFailedEvent *>(e);
            got.engineId = failed->_engineID;
            got.keywordId = failed->_rankingKeywordID;
            got.timedOut = failed->_timedOut;
            got.exitCode = failed->_exitCode;
            got.updateServer = failed->_updateServer;
            break;
        }
        case 1010:
            got.jobCount = static_cast<vxTrovikManagerStartEvent *>(e)->_jobCount;
            break;
        case 1011:
            break;
        default:
            // Qt's own events, such as a deferred delete, still need their normal handling and are
            // not recorded.
            return QObject::event(e);
        }
        events << got;
        return true;
    }
};

// A result item from field/text pairs.
inline reResultItems resultItem(std::initializer_list<std::pair<const char *, QString>> fields)
{
    reResultItems item;
    for (const auto &[name, text] : fields)
        item.emplace(QString::fromLatin1(name), text);
    return item;
}

// n natural results of one page, numbered from first: "https://site<i>.com/p", host "site<i>.com".
inline reResults naturalResults(int first, int n)
{
    reResults items;
    // With first 3 and n 2 this makes site3.com and site4.com; n of 0 gives an empty page.
    for (int i = first; i < first + n; ++i) {
        const QString host = QStringLiteral("site%1.com").arg(i);
        items.push_back(resultItem({ { "url", QStringLiteral("https://%1/p").arg(host) },
            { "title", QStringLiteral("Title %1").arg(i) }, { "body", QStringLiteral("Body %1").arg(i) },
            { "host", host } }));
    }
    return items;
}
