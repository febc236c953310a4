#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The system event log, kept as a file log: events go to
// <data folder>eventlog/<log>.log, one line per event, and are mirrored to
// syslog; a registration is recorded in <data folder>eventlog/<log>.sources.
//
// Event line, tab-separated: date-time, type, id as 0xXXXXXXXX, category,
// source, message, and a seventh field with the attached data as hex bytes
// (UTF-16LE) when data is attached. Tabs, line breaks and backslashes inside
// the texts are written as \t, \n, \r and \\, so every event stays one line.

constexpr quint16 EVENTLOG_ERROR_TYPE = 0x0001;
constexpr quint16 EVENTLOG_WARNING_TYPE = 0x0002;
constexpr quint16 EVENTLOG_INFORMATION_TYPE = 0x0004;

constexpr quint32 EVENT_ID_INFORMATION = 0x40000001;
constexpr quint32 EVENT_ID_WARNING = 0x80000002;
constexpr quint32 EVENT_ID_ERROR = 0xC0000003;

// Remembers the log and source for every later call. False when the
// registration cannot be written, when "log\source" would not fit the
// registry's 260-character key buffer, or when the message file is null or
// 260 characters or longer (the names are remembered all the same).
bool registerEventSource(const QString &logName, const QString &sourceName,
                         const QString &messageFile, quint32 categories);
// Empties the remembered log; nothing happens before a registration.
void clearEventLog();
// Data that is not null and shorter than 260 characters is attached.
void reportEvent(quint16 type, quint16 category, quint32 id, const QString &message,
                 const QString &data = QString());
void reportEventInformation(quint16 category, const QString &message, const QString &data = QString());
void reportEventWarning(quint16 category, const QString &message, const QString &data = QString());
void reportEventError(quint16 category, const QString &message, const QString &data = QString());

// The bytes reportEvent attaches for a data text; null when none are.
QByteArray eventData(const QString &data);
