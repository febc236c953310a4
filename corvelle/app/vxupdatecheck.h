#pragma once

#include <QString>

#include "vxupdateserver.h"

class vxMainWindow;

// The program update check: asks the product site's version page for the
// latest release and offers to install it or to read what is new. The work
// of vxMainWindow::checkVersion. GUI thread only.
class vxUpdateCheck
{
public:
    // Runs the check with window as the boxes' parent and the request-header
    // slot. True only when the user chose "Install Now". A call made while a
    // check is waiting for its reply returns false at once.
    static bool run(vxMainWindow *window, bool interactive);
    static bool isRunning();

    // Whether the reply names a newer release of the running major version:
    // exactly three "."-separated parts (empty parts dropped), the same major,
    // and a greater minor, or the same minor and a greater release.
    static bool isUpdate(const QString &reply, int major, int minor, int release);
    // The reply as the boxes show it: trimmed, its first line, at most 64
    // characters, markup escaped.
    static QString shownVersion(const QString &reply);
    // An address on the product site ("/pref" "/app/productSite/"), plain
    // HTTP unless the setting names a scheme.
    static QString productAddress(const QString &path);

    // Reply wait limit, seconds: a server that never answers does not hold
    // up the start.
    static constexpr int timeout = vxUpdateServer::replyTimeLimit;
};
