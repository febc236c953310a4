#pragma once

#include <functional>
#include <memory>

#include <QFile>
#include <QMutex>
#include <QString>

class QTextStream;

// A program keeps each of its logs behind a vxLog pointer that starts as a
// vxNullLog, so callers write without testing whether logging is on.
class vxLog
{
public:
    virtual ~vxLog();

    // Writes the message unless the log's filter rejects the tag. The tag is
    // only used for filtering, never written.
    virtual void write(const QString &tag, const QString &message) = 0;
    virtual void write(const QString &message) = 0;
};

class vxNullLog : public vxLog
{
public:
    void write(const QString &tag, const QString &message) override;
    void write(const QString &message) override;
};

// Appends "yyyy-MM-ddThh:mm:ss : message" lines (UTF-8) to a file, flushed
// line by line. Safe to write from any thread. A file that cannot be opened
// makes every write a no-op. A log that cannot be opened or written (a full
// disk, /dev/full) cannot say so itself: the owner learns it once, through
// the failure callback, with the system's reason.
class vxEventLog : public vxLog
{
public:
    // Named: a file the user named, opened as named (links followed), never
    // waited for: a FIFO in its place is replaced by a regular file. Own: a
    // log the program keeps in its own folders, only ever a regular file
    // there (vxOwnFile).
    enum class File { Named, Own };

    // Called at most once, from the constructor or from the write that
    // failed (any thread, the log's lock held): keep it short.
    using Failure = std::function<void(const QString &why)>;

    // A null filter lets every tag through; otherwise a tagged message is
    // written only when the filter text contains the tag.
    explicit vxEventLog(const QString &fileName, const QString &filter = QString(), File file = File::Named,
        Failure failure = {});
    ~vxEventLog() override;

    void write(const QString &tag, const QString &message) override;
    void write(const QString &message) override;

private:
    void writeLine(const QString &message); // caller holds _mutex
    void fail(const QString &why); // caller holds _mutex, or constructs

    QFile _file;
    QMutex _mutex;
    std::unique_ptr<QTextStream> _stream; // guarded by _mutex; null when the file failed to open
    QString _filter;
    // Local time formatting is costly; it is redone only when the second changes.
    qint64 _stampSecs = -1; // guarded by _mutex
    QString _stamp;         // guarded by _mutex
    Failure _failure; // guarded by _mutex; emptied once called
};
