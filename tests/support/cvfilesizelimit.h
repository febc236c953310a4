#pragma once

// A file size limit (RLIMIT_FSIZE) with SIGXFSZ ignored: a write past it
// fails with EFBIG ("File too large") as one on a full disk fails with
// ENOSPC, and it holds for root too. In this process while the object
// lives, or in a child from its start:
// process.setChildProcessModifier(cvFileSizeLimit::inChild(bytes)).

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>

class cvFileSizeLimit
{
public:
    explicit cvFileSizeLimit(rlim_t bytes)
    {
        _held = getrlimit(RLIMIT_FSIZE, &_saved) == 0 && ignoreSignal(&_savedAction) && apply(bytes);
    }
    ~cvFileSizeLimit() { lift(); }
    cvFileSizeLimit(const cvFileSizeLimit &) = delete;
    cvFileSizeLimit &operator=(const cvFileSizeLimit &) = delete;

    bool isValid() const { return _held; }
    // Back to what the process had, before the object ends.
    void lift()
    {
        if (!_held)
            return;
        setrlimit(RLIMIT_FSIZE, &_saved);
        sigaction(SIGXFSZ, &_savedAction, nullptr);
        _held = false;
    }

    // For QProcess::setChildProcessModifier: runs between fork and exec, so
    // only calls that are safe there.
    static std::function<void()> inChild(rlim_t bytes)
    {
        return [bytes] {
            ignoreSignal(nullptr);
            apply(bytes);
        };
    }

    // The limit alone, SIGXFSZ as a shell leaves it: at its default and not
    // blocked, whatever this process does with it. A program that does not
    // ignore the signal itself is ended by it on the write after the one the
    // limit cut short.
    static std::function<void()> inChildSignalAtDefault(rlim_t bytes)
    {
        return [bytes] {
            struct sigaction byDefault
            {
            };
            byDefault.sa_handler = SIG_DFL;
            sigemptyset(&byDefault.sa_mask);
            sigaction(SIGXFSZ, &byDefault, nullptr);
            sigset_t unblocked;
            sigemptyset(&unblocked);
            sigaddset(&unblocked, SIGXFSZ);
            sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
            apply(bytes);
        };
    }

private:
    static bool ignoreSignal(struct sigaction *previous)
    {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return sigaction(SIGXFSZ, &ignore, previous) == 0;
    }
    static bool apply(rlim_t bytes)
    {
        rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        limit.rlim_cur = std::min(bytes, limit.rlim_max);
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    rlimit _saved {};
    struct sigaction _savedAction
    {
    };
    bool _held = false;
};
