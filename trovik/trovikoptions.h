#pragma once

class eoSearchEngine;
class vxHttp;

// The valid ranges of the numbers in a job's options, as the engine options
// editor lets them be set: three digits of seconds, pages or refreshes, one
// digit of attempts, and no more HTTP redirects than the client follows.
namespace trovikLimits {
constexpr int maxSeconds = 999; // a timeout, a pause between pages, a wait before a refresh
constexpr int maxAttempts = 9;
constexpr int maxPages = 999;
constexpr int maxRefreshes = 999;
// A whole HTTP exchange of a job may take this many times its idle limit,
// within these bounds (seconds).
constexpr int fetchTimeFactor = 4;
constexpr int minFetchSeconds = 10;
constexpr int maxFetchSeconds = 10 * 60;
} // namespace trovikLimits

// Brings every number of the options that trovik computes with into its
// range, before anything is computed: no value near the integer limits may
// overflow, turn a pause into days or a timeout into none. Logs each value
// it changes. A timeout of 0 or less stays 0, the HTTP client's default.
void clampOptions(eoSearchEngine &options);

// Seconds a job's HTTP exchange (a result page, an engine definition) may
// take in all: four times the idle limit (the options' timeout, or the
// client's default when that is 0), at least 10 s and at most 10 minutes. A
// server that sends a byte now and then never trips the idle limit; this
// ends such a page, so that trovik ends without its caller's help.
int fetchTimeLimit(const eoSearchEngine &options);
// Gives client the options' idle limit and the limit above.
void setFetchLimits(vxHttp &client, const eoSearchEngine &options);
