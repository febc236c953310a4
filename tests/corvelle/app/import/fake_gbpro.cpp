// Stands in for the outside ranking tool's program in the import tests. It
// does what the environment asks:
//   CV_FAKE_GBPRO_LOG       write its working folder, then each argument, one per line,
//                           then "pid <pid>" (written at start)
//   CV_FAKE_GBPRO_EXPORTS   a folder whose gbp_domains.txt, gbp_keywords.txt and
//                           gbp_engines.txt it copies into its working folder
//   CV_FAKE_GBPRO_SLEEP_MS  run this long first (a tool that hangs)
// Plain C++.

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char *argv[])
{
    std::error_code error;
    const fs::path here = fs::current_path(error);
    const std::string log = env("CV_FAKE_GBPRO_LOG");
    if (!log.empty()) {
        std::ofstream out(log, std::ios::trunc);
        out << here.string() << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << "pid " << ::getpid() << '\n';
    }

    const long long sleepMs = std::atoll(env("CV_FAKE_GBPRO_SLEEP_MS").c_str());
    if (sleepMs > 0) {
        timespec wait { static_cast<time_t>(sleepMs / 1000), static_cast<long>(sleepMs % 1000) * 1000000 };
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) { }
    }

    const std::string exports = env("CV_FAKE_GBPRO_EXPORTS");
    if (!exports.empty()) {
        for (const char *name : { "gbp_domains.txt", "gbp_keywords.txt", "gbp_engines.txt" }) {
            const fs::path from = fs::path(exports) / name;
            if (fs::exists(from, error))
                fs::copy_file(from, here / name, fs::copy_options::overwrite_existing, error);
        }
    }
    return 0;
}
