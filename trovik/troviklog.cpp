#include "troviklog.h"

#include "vxurl.h"

vxLog *trovikLog = new vxNullLog;

QString loggableUrl(const QString &url)
{
    const QString password = vxUrl(url).password();
    if (password.isEmpty())
        return url;
    QString masked = url;
    const QString secret = QLatin1Char(':') + password + QLatin1Char('@');
    const qsizetype at = masked.indexOf(secret);
    if (at >= 0)
        return masked.replace(at, secret.size(), QStringLiteral(":***@"));
    return masked.replace(password, QStringLiteral("***"));
}
