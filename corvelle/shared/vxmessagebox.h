#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// One message box as the program asks it.
struct vxMessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString caption;
    QString text; // shown as rich text when it looks like HTML ("<nobr>", "<br>"), else as plain text
    QStringList buttons; // button texts, left to right, e.g. {"&Yes", "&No"}; none means one "OK"
    int defaultButton = 0; // index of the default button (Enter; the answer of unattended runs)
    int escapeButton = -1; // index that Escape and the close box answer; -1: none
    bool beep = false; // sound the system beep before the box shows
};

// Every message box of corvelle goes through this class, so that no box can
// wait for a user who is not there.
//
// Interactive (the default): a modal QMessageBox with the request's buttons in
// their order; the result is the index of the button chosen, or -1 when the box
// ended without one.
//
// Unattended (auto and service mode; start-up switches it on before the main
// window exists): nothing is shown. The box is written as one line to the
// unattended log writer and as a debug message (so it reaches the debug log),
// and answered with its default button. The beep is skipped.
//
// Tests may install a responder: every box that is not answered unattended is
// handed to it instead of being shown, and its result is returned.
//
// GUI thread only.
class vxMessageBox
{
public:
    static int ask(QWidget *parent, const vxMessageRequest &request);

    // Short forms: up to three button texts (an empty button0 gives "OK"),
    // the default and the escape button's index, and whether to beep first.
    static int information(QWidget *parent, const QString &caption, const QString &text,
        const QString &button0 = QString(), const QString &button1 = QString(),
        const QString &button2 = QString(), int defaultButton = 0, int escapeButton = -1, bool beep = false);
    static int question(QWidget *parent, const QString &caption, const QString &text,
        const QString &button0 = QString(), const QString &button1 = QString(),
        const QString &button2 = QString(), int defaultButton = 0, int escapeButton = -1, bool beep = false);
    static int warning(QWidget *parent, const QString &caption, const QString &text,
        const QString &button0 = QString(), const QString &button1 = QString(),
        const QString &button2 = QString(), int defaultButton = 0, int escapeButton = -1, bool beep = false);
    static int critical(QWidget *parent, const QString &caption, const QString &text,
        const QString &button0 = QString(), const QString &button1 = QString(),
        const QString &button2 = QString(), int defaultButton = 0, int escapeButton = -1, bool beep = false);

    // Process-wide switch; start-up sets it for the auto and the service mode.
    static void setUnattended(bool on);
    static bool isUnattended();

    // Receives the line written for each box answered unattended (for example
    // a write to the auto-run log). Empty: the debug message only.
    using LogWriter = std::function<void(const QString &line)>;
    static void setUnattendedLog(LogWriter writer);

    // The line logged for a box answered unattended:
    // Message box "<caption>" answered "<button>" (unattended): <text as plain text>
    static QString unattendedLine(const vxMessageRequest &request, int answer);

    using Responder = std::function<int(const vxMessageRequest &request)>;
    static void setResponder(Responder responder);
};
