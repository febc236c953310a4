#pragma once

// Tells whether anything opened or read a file since it was watched (Linux
// inotify): the proof that a rich text naming the file left it alone.

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>

class cvOpenWatch
{
public:
    explicit cvOpenWatch(const QString &path)
    {
        _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (_fd >= 0)
            _watch = inotify_add_watch(_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~cvOpenWatch()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    cvOpenWatch(const cvOpenWatch &) = delete;
    cvOpenWatch &operator=(const cvOpenWatch &) = delete;

    bool isValid() const { return _fd >= 0 && _watch >= 0; }
    // True once an open or read happened; later calls see only newer ones.
    bool opened() const
    {
        char events[4096];
        return ::read(_fd, events, sizeof events) > 0;
    }

private:
    int _fd = -1;
    int _watch = -1;
};
