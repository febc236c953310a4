#pragma once

#include <QString>

// Secrets the program stores (project passwords, the SMTP password) are kept
// "protected": sealed with libsodium's crypto_secretbox under a random key of
// this user, $XDG_CONFIG_HOME/Bexmoor/protect.key (mode 0600, made on first
// use), and written as Base64 text without line breaks (so it never holds ";").
// Only this user on this machine can read them back. Nothing here ever writes
// a secret to a log or a message. Safe to call from any thread.
class vxProtect
{
public:
    // The protected form of clearText; empty for an empty text; null when no
    // key can be had (the caller then stores nothing rather than clear text).
    static QString protect(const QString &clearText);

    // True with the clear text when text is a protected value made with this
    // user's key. False, with clearText emptied, for anything else: not Base64,
    // too short, damaged, made with another key. An empty text gives true and
    // an empty clear text.
    static bool unprotect(const QString &text, QString *clearText);
    // The clear text, or an empty text when text does not unprotect.
    static QString unprotect(const QString &text);

    static QString keyFilePath();
};
