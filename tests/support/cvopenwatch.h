#pragma once

// Tells whether anything opened or read a file since it was watched (Linux
// inotify): the proof that a rich text naming the file left it alone.
// cvFifo: a FIFO for such a text to name, which never holds its reader.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QByteArray>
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

// A FIFO nobody writes to: whoever opens it to read would wait for good. A
// thread of the test lets such a reader go at once (it opens the writing end
// and closes it again, so the reader finds the FIFO empty): a test that would
// hang on it fails instead, and the open still shows in a cvOpenWatch and in
// released(). Its writing end opens only while a reader holds the FIFO, so
// the thread itself opens nothing otherwise.
class cvFifo
{
public:
    explicit cvFifo(const QString &path)
        : _path(QFile::encodeName(path))
    {
        if (::mkfifo(_path.constData(), 0600) == 0)
            _thread = std::thread([this] { releaseReaders(); });
    }
    ~cvFifo()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
    }
    cvFifo(const cvFifo &) = delete;
    cvFifo &operator=(const cvFifo &) = delete;

    bool isValid() const { return _thread.joinable(); }
    // How often a reader had the FIFO open and was let go.
    int released() const { return _released; }

private:
    void releaseReaders()
    {
        while (!_stop) {
            const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                ++_released;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray _path;
    std::atomic<bool> _stop { false };
    std::atomic<int> _released { 0 };
    std::thread _thread;
};
