#pragma once

class eoSearchEngine;

// The valid ranges of the numbers in a job's options, as the engine options
// editor lets them be set: three digits of seconds, pages or refreshes, one
// digit of attempts, and no more HTTP redirects than the client follows.
namespace trovikLimits {
constexpr int maxSeconds = 999; // a timeout, a pause between pages, a wait before a refresh
constexpr int maxAttempts = 9;
constexpr int maxPages = 999;
constexpr int maxRefreshes = 999;
} // namespace trovikLimits

// Brings every number of the options that trovik computes with into its
// range, before anything is computed: no value near the integer limits may
// overflow, turn a pause into days or a timeout into none. Logs each value
// it changes. A timeout of 0 or less stays 0, the HTTP client's default.
void clampOptions(eoSearchEngine &options);
