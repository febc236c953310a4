#pragma once

#include "vxbase64.h"
#include "vxprotect.h"
#include "vxsettingkey.h"

// The preferences the Preferences dialog edits. Each reader reads its key at
// the moment it needs it; the defaults here are the readers' defaults. The
// cache option "/app/emptyCache/" is vxMainWindowKeys::emptyCache.
namespace vxPrefKeys {
// Look for a newer program version before the Welcome dialog.
inline const vxSettingKey<bool> checkVersion { "/pref", "/app/checkVersion/", true };
// Refresh the engine packs at start-up.
inline const vxSettingKey<bool> checkEnginePacks { "/pref", "/app/checkEnginePacks/", true };
// Query programs a ranking run starts at once (the dialog allows 1 to 25).
inline const vxSettingKey<int> threads { "/pref", "/app/threads/", 10 };
// Seconds, the base of one query program's time budget (the dialog allows
// 15 to 480). Runs use 30 while the key is absent; the dialog shows
// killTrovikShown then, and its first OK stores that.
inline const vxSettingKey<int> killTrovik { "/pref", "/app/killTrovik/", 30 };
inline constexpr int killTrovikShown = 60;
// Automatic requery rounds after a run (the dialog allows 0 to 3).
inline const vxSettingKey<int> retry { "/pref", "/app/retry/", 3 };

// The SMTP account of the mail senders. An empty server means mail is not set up.
inline const vxSettingKey<QString> emailServer { "/pref", "/email/server/", QString() };
// Stored as text, not checked to be a number.
inline const vxSettingKey<QString> emailPort { "/pref", "/email/port/", QStringLiteral("25") };
// Only when set do the senders pass user name and password to the mailer.
inline const vxSettingKey<bool> emailAuthentication { "/pref", "/email/authentication/", false };
inline const vxSettingKey<QString> emailUser { "/pref", "/email/user/", QString() };
// Stored protected (vxProtect); read it through smtpPassword().
inline const vxSettingKey<QString> emailPassword { "/pref", "/email/password/", QString() };

// The clear SMTP password of a stored value. A value that does not unprotect
// was written by an earlier release as plain Base64 of the UTF-8 text, which
// that release ended with a zero byte: the text ends at the first one.
inline QString smtpPasswordFromStored(const QString &stored)
{
    QString clear;
    if (vxProtect::unprotect(stored, &clear))
        return clear;
    QByteArray bytes = base64Decode(stored);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

inline QString smtpPassword()
{
    return smtpPasswordFromStored(emailPassword.value());
}
} // namespace vxPrefKeys
