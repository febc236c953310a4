/*
 * Turns the configured update host into a base address, derives a display name from it and probes
 * it with a HEAD request, where a response with an error status still counts as reachable.
 */
#include "vxupdateserver.h"

#include <algorithm>

#include <QUrl>

#include "../../trovik/trovikkeys.h"
#include "vxhttp.h"
#include "vxurl.h"

namespace vxUpdateServer {

QString address()
{
    QString host = trovikKeys::updateHost.value().trimmed();
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString name()
{
    const QUrl url(address());
    const QString host = url.host().isEmpty() ? trovikKeys::updateHost.value().trimmed() : url.host();
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(host).arg(url.port()) : host;
}

bool reachable(int seconds)
{
    seconds = std::clamp(seconds, 1, 60);
    vxHttp client;
    client.setIdleTimeout(seconds);
    client.setTotalTimeout(seconds);
    client.head(vxUrl(address() + QStringLiteral("/wq/engine_update.php")));
    return client.response().isValid();
}

} // namespace vxUpdateServer
