#pragma once

#include <QDateTime>
#include <QObject>

#include "vxurl.h"

class eoSearchEngine;
class seSearchEngine;
class vxHttpRequestHeader;

// Fetches one engine definition from the update server: for a missing engine
// file (no date) or as the daily refresh of a file last modified on another
// day. Writing the file is the caller's part. Lives only through the engine
// step of main; owns nothing.
class vxDownloadUpdate : public QObject
{
    Q_OBJECT

public:
    vxDownloadUpdate(eoSearchEngine &options, seSearchEngine &engine);

    // True when the server answered 200 with the compressed definition of the
    // options' engine id; only then is the engine definition replaced whole.
    // An empty reply, an "ERROR:" reply, another status, bytes that are no
    // definition, an empty one or one of another engine leave it as it was.
    bool download(const QDateTime &lastModified = QDateTime());
    // The last download got an HTTP reply of any kind (an "ERROR:" reply, a
    // definition that is up to date, an error page): the server is there.
    bool reachedServer() const { return _reached; }

    // The update script's URL on the host of the /pref setting.
    static vxUrl updateUrl();

public slots:
    void modifyRequestHeader(vxHttpRequestHeader &header);

private:
    eoSearchEngine &_options;
    seSearchEngine &_engine;
    bool _reached = false;
};
