#pragma once

#include <QString>

// The update server that the query program fetches engine definitions from
// (the "/app/updateHost/" setting both programs read).
namespace vxUpdateServer {
// Seconds a whole exchange with the company's servers may take while the
// program waits on it (the program version check, an engine pack): one that
// never answers, or sends a byte now and then, does not hold up the start.
constexpr int replyTimeLimit = 20;

// Its address as set: a host, or scheme, host and port; plain HTTP without a
// scheme, as the query program reads it; no trailing "/".
QString address();
// How messages name it: the host, with ":port" when the setting gives one.
QString name();
// An HTTP exchange with it gets an answer, whatever its status, within
// seconds (1..60). Waits in a local event loop: the window stays responsive.
bool reachable(int seconds = 15);
} // namespace vxUpdateServer
