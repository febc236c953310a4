#pragma once

#include <QByteArray>
#include <QString>

// Standard Base64 (RFC 4648 alphabet, "=" padding). With lineBreaks, a line
// feed follows every 76 characters (57 input bytes), also at the very end when
// the input length is a multiple of 57. Empty input gives a null string.
QString base64Encode(const QByteArray &bytes, bool lineBreaks);

// Lenient: characters outside the alphabet are skipped, white space silently,
// anything else with a warning; irregular padding and a dangling character are
// reported as warnings (qWarning), never as a failure.
QByteArray base64Decode(const QString &text);
