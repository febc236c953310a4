#pragma once

// A sanitizer build (CORVELLE_SANITIZE, or -fsanitize= in the compiler
// flags) as a test that runs the real programs sees it. A report of the
// sanitizer ends a program with an exit code of its own (built into every
// program: cmake/cvsanitizerdefaults.cpp.in), which a check of a child's
// exit code tells from the program's own failure. An address-sanitized
// program cannot start under an address-space limit (RLIMIT_AS): its
// shadow memory alone takes terabytes of addresses; limitMemory() bounds
// such a child through the sanitizer's own limits instead.

#include <QProcessEnvironment>
#include <QString>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_ADDRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CV_ADDRESS_SANITIZED)
#define CV_ADDRESS_SANITIZED 1
#endif

namespace cvSanitizer {

#ifdef CORVELLE_SANITIZER_EXITCODE
constexpr bool built = true;
constexpr int reportExitCode = CORVELLE_SANITIZER_EXITCODE;
#else
constexpr bool built = false;
constexpr int reportExitCode = -1; // never an exit code
#endif

#ifdef CV_ADDRESS_SANITIZED
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif

// Whether a child that ended with exitCode was ended by a sanitizer's report.
inline bool reported(int exitCode)
{
    return built && exitCode == reportExitCode;
}

// For a child of an address-sanitized build, in place of an address-space
// limit of megabytes: a single block larger than that is refused (the
// allocation fails, as it would under the limit), and the program ends
// with a report once it holds more than that.
inline void limitMemory(QProcessEnvironment &environment, int megabytes)
{
    QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty())
        options += QLatin1Char(':');
    options += QStringLiteral("max_allocation_size_mb=%1:allocator_may_return_null=1:hard_rss_limit_mb=%1")
                   .arg(megabytes);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options);
}

} // namespace cvSanitizer
