#pragma once

#include <QString>

// The update server that the query program fetches engine definitions from
// (the "/app/updateHost/" setting both programs read).
namespace vxUpdateServer {
// How messages name it: the host, with ":port" when the setting gives one.
QString name();
// An HTTP exchange with it gets an answer, whatever its status, within
// seconds (1..60). Waits in a local event loop: the window stays responsive.
bool reachable(int seconds = 15);
} // namespace vxUpdateServer
