#include "vxdownloadupdate.h"

#include <QElapsedTimer>

#include "eosearchengine.h"
#include "sesearchengine.h"
#include "trovikfiles.h"
#include "trovikkeys.h"
#include "troviklog.h"
#include "trovikoptions.h"
#include "vxhttp.h"

vxDownloadUpdate::vxDownloadUpdate(eoSearchEngine &options, seSearchEngine &engine)
    : QObject(nullptr)
    , _options(options)
    , _engine(engine)
{ }

vxUrl vxDownloadUpdate::updateUrl()
{
    QString host = trovikKeys::updateHost.value().trimmed();
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return vxUrl(host + QLatin1String("/wq/engine_update.php"));
}

bool vxDownloadUpdate::download(const QDateTime &lastModified)
{
    vxHttp client;
    connect(&client, &vxHttp::modifyRequestHeader, this, &vxDownloadUpdate::modifyRequestHeader);
    setFetchLimits(client, _options);

    vxUrl url = updateUrl();
    url.addPostItem(QStringLiteral("id"), QString::number(_options._EngineID));
    url.addPostItem(QStringLiteral("dir"), QStringLiteral("6"));
    if (lastModified.isValid())
        url.addPostItem(QStringLiteral("last_modified"), lastModified.toString(QStringLiteral("yyyy-MM-dd")));
    QElapsedTimer timer;
    timer.start();
    client.post(url, url.postData().toUtf8());
    _reached = client.response().isValid();
    // The client says nothing of a time-out but that nothing came.
    const int limit = fetchTimeLimit(_options);
    if (!_reached && timer.elapsed() >= qint64(limit) * 1000)
        trovikLog->write(
            QStringLiteral("Engine download gave up: the update server took too long (over %1 s)")
                .arg(limit));

    const QByteArray reply = client.body();
    if (reply.isEmpty() || reply.startsWith("ERROR:"))
        return false;
    // An error page, a damaged reply or another engine's definition must not
    // take the place of a good file.
    if (client.response().statusCode() != 200)
        return false;
    seSearchEngine downloaded;
    if (!engineFromCompressed(reply, downloaded) || downloaded.isDefault()
        || downloaded._EngineID != _options._EngineID)
        return false;
    _engine = downloaded;
    return true;
}

void vxDownloadUpdate::modifyRequestHeader(vxHttpRequestHeader &header)
{
    header.setValue(QStringLiteral("Accept"), QStringLiteral("*/*"));
    header.setValue(QStringLiteral("user-agent"), QStringLiteral("Trovik/6.0.1"));
}
