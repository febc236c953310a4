#pragma once

#include <QString>
#include <QStringList>

#include "aautooptions.h"

class QProcess;

// The batch action "notify": a mail through the outside mailer "sendemail"
// (found by findProgram, so a program of that name in the program folder
// wins). The action's keys: "from", "to", "cc", "subject", "message" (each
// with placeholders expanded), "smtpserver" and "port" (else the server of the
// preferences), "username" and "password" (both, else the login of the
// preferences when authentication is on).
//
// The mailer gets the SMTP password on its standard input (startMailer), never
// on its command line, which any local user can read while it runs; the
// password never goes to a log, a debug line or a message either.

// One mail as the mailer takes it.
struct vxMail
{
    QString from;
    QString to;
    QString cc;
    QString subject;
    QString messageFile; // UTF-8 text, or empty for none
    QStringList attachments;
    QString server; // "host:port"
    QString user; // the login goes only when both are set
    QString password; // never an argument: see startMailer
};

// A text for the mailer to put into a mail's header (a sender, recipients, a
// subject): a line break or other control character there would start a
// header line of its own (a Bcc: the text's author chose), so each is a
// blank; one that starts with "-" gets a blank before it, or the mailer
// would take it for an option.
QString mailerHeaderText(const QString &text);
// The mailer's arguments (the program not included): "-f" from, "-t" to,
// ["-cc" cc], ["-u" subject], ["-o" "message-file=<file>" "-o"
// "message-charset=utf-8"], ["-a" file] per attachment, "-s" server, ["-xu"
// user] when there is a login. The server and the user are outside text as
// the header's texts are, and go through mailerHeaderText as those do.
QStringList mailerArguments(const vxMail &mail);
// How the mailer of a mail runs: as the QProcess's child, which its caller
// waits for and reads, or on its own (startDetached), which nothing waits for.
enum class vxMailerRun
{
    Waited,
    Detached
};
// Starts mailerProgram() with mailerArguments(mail) in mailer, whose output
// channels and signals the caller sets. The login's password is the one line
// of the mailer's standard input, which ends after it; without a login the
// input is empty, so the mailer never waits for one. False, with why (never
// the password), when the mail cannot go: no mailer, a password holding a
// line break (the mailer reads one line for it, and the rest could become
// the mail's text), or a detached start that failed; a waited start's
// failure comes as QProcess reports it.
bool startMailer(QProcess &mailer, const vxMail &mail, vxMailerRun run, QString *why = nullptr);
// The server of the preferences ("host:port") and, when authentication is
// on, their login.
vxMail preferencesMail();
// A folder of its own in the cache for the files of one mail (so a mail that
// is still being sent keeps its files); folders of mails older than an hour
// go first. Empty, with a warning, when it cannot be made.
QString newMailFolder();
// Writes text as UTF-8 to name inside folder, replacing it only when the
// whole text was written; the path, or empty when it could not be written.
QString writeMailFile(const QString &folder, const QString &name, const QString &text);
// A name given for a mail's file as a name inside the mail's folder: what
// follows its last slash or backslash, white space simplified and control
// characters blanks (no line break reaches the mail's headers), a double
// quote, which would end the header's quoted name, a single one; fallback
// when that is empty or only dots.
QString mailFileName(const QString &name, const QString &fallback);
// The mailer program, null when it is missing.
QString mailerProgram();
// The mailer's command for a log line, any value after "-xp" replaced by
// "********".
QString mailerCommandLine(const QString &program, const QStringList &arguments);

// A scheduled mail's server and login: "smtpserver:port" (port 25 when it is
// no number) or the preferences' server; the login of "username" and
// "password" when both are set, else the preferences'.
void setScheduledServer(vxMail &mail, const aParams &params);

// The notice's mail: from, to, cc and subject expanded, the server and login
// as setScheduledServer gives them. messageFile is the mail's message file
// (none when empty).
vxMail notifyMail(const aParams &params, const QString &messageFile);

// Writes the expanded message (when there is one) as UTF-8 to "msg.txt" in a
// fresh folder of the cache, so a mail still being sent keeps its text, and
// starts the mailer without waiting for it; a message file that cannot be
// written leaves the mail without text and the line "Failed saving notice
// text: '<file>'" in the auto-run log. Shows nothing. Returns whether the
// mailer started (false, with the warning "The e-mail program could not be
// started." in the debug log, when it is missing or cannot be run, or the
// reason of startMailer when the mail cannot go).
bool notifyByEmail(const aOption &option);
