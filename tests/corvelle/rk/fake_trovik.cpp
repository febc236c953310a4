// Stands in for trovik in the query-run tests and benchmarks: it takes the
// same command line, so the worker cannot tell it from the real program, and
// does what the environment asks:
//   CV_FAKE_TROVIK_LOG       append "start <pid> <ms> <cwd> <args...>" and "end <pid> <ms>" lines
//                            (ms on the monotonic clock, as QElapsedTimer::msecsSinceReference)
//   CV_FAKE_TROVIK_SLEEP_MS  run this long before ending
//   CV_FAKE_TROVIK_EXIT      the exit code (default 0)
//   CV_FAKE_TROVIK_EXIT_ENGINE  when set, CV_FAKE_TROVIK_EXIT holds only for this engine's jobs
//                            (by the options file's name "E.K.o"); the others end with 0
//   CV_FAKE_TROVIK_RESULTS   a file copied as the results file
//   CV_FAKE_TROVIK_RESULTS_SIZE  the results file is then extended (sparse) to this many bytes
//   CV_FAKE_TROVIK_RESULTS_FIFO  when set, a FIFO is made in the results file's place
//   CV_FAKE_TROVIK_OPTIONS   a folder the options file is copied into (by its bare name) before it
//                            is removed
//   CV_FAKE_TROVIK_STDERR    a line written to standard error before the end
// The cache folder is trovik's: $XDG_DATA_HOME/Bexmoor/Corvelle/6/cache/.
// Plain C++, so that starting it costs next to nothing.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long long monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void logLine(const std::string &line)
{
    const std::string path = env("CV_FAKE_TROVIK_LOG");
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // One write per line, so lines of parallel children never mix.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

fs::path cacheFolder()
{
    std::string data = env("XDG_DATA_HOME");
    if (data.empty())
        data = env("HOME") + "/.local/share";
    return fs::path(data) / "Bexmoor" / "Corvelle" / "6" / "cache";
}

std::string option(int argc, char *argv[], const char *name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    std::string start = "start " + std::to_string(::getpid()) + " " + std::to_string(monotonicMs()) + " ";
    std::error_code error;
    start += fs::current_path(error).string();
    for (int i = 1; i < argc; ++i)
        start += std::string(" ") + argv[i];
    logLine(start);

    const fs::path cache = cacheFolder();
    const std::string options = option(argc, argv, "-options");
    if (!options.empty()) {
        const std::string keep = env("CV_FAKE_TROVIK_OPTIONS");
        if (!keep.empty())
            fs::copy_file(cache / options, fs::path(keep) / fs::path(options).filename(),
                fs::copy_options::overwrite_existing, error);
        fs::remove(cache / options, error);
    }

    const long long sleepMs = std::atoll(env("CV_FAKE_TROVIK_SLEEP_MS").c_str());
    if (sleepMs > 0) {
        timespec wait { static_cast<time_t>(sleepMs / 1000), static_cast<long>(sleepMs % 1000) * 1000000 };
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }

    const std::string results = option(argc, argv, "-results");
    const std::string source = env("CV_FAKE_TROVIK_RESULTS");
    if (!results.empty() && !source.empty())
        fs::copy_file(source, cache / results, fs::copy_options::overwrite_existing, error);
    const long long size = std::atoll(env("CV_FAKE_TROVIK_RESULTS_SIZE").c_str());
    if (!results.empty() && size > 0)
        fs::resize_file(cache / results, static_cast<std::uintmax_t>(size), error);
    if (!results.empty() && !env("CV_FAKE_TROVIK_RESULTS_FIFO").empty()) {
        fs::remove(cache / results, error);
        ::mkfifo((cache / results).c_str(), 0600);
    }

    const std::string said = env("CV_FAKE_TROVIK_STDERR");
    if (!said.empty()) {
        const std::string line = said + "\n";
        [[maybe_unused]] const ssize_t written = ::write(2, line.data(), line.size());
    }
    logLine("end " + std::to_string(::getpid()) + " " + std::to_string(monotonicMs()));
    const std::string engine = env("CV_FAKE_TROVIK_EXIT_ENGINE");
    if (!engine.empty() && fs::path(options).filename().string().rfind(engine + ".", 0) != 0)
        return 0;
    return std::atoi(env("CV_FAKE_TROVIK_EXIT").c_str());
}
