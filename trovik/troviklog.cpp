/*
 * Holds the shared log object and masks credentials in URLs.
 */
#include "troviklog.h"

#include "vxurl.h"

vxLog *trovikLog = new vxNullLog;

QString loggableUrl(const QString &url)
{
    return vxUrl::withoutUserInfo(url, QStringLiteral("***@"));
}
