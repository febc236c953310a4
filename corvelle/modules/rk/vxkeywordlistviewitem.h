#pragma once

#include <QString>
#include <QTreeWidgetItem>

class vxEngineListViewItem;

// The row of one keyword of the shown query, under its engine's row: the
// keyword with the stored totals of its job (pages, results extracted, the
// engine's total results, seconds) and an icon for the job's state: none or
// failed (blank), stored (bullet), timed out (red bullet), or running (a
// turning spinner). GUI thread.
class vxKeywordListViewItem : public QTreeWidgetItem
{
public:
    enum { Type = QTreeWidgetItem::UserType + 2 };

    // Becomes the first row under parent.
    vxKeywordListViewItem(vxEngineListViewItem *parent, int rankingKeywordId, const QString &keyword,
        const QString &pages, const QString &results, const QString &total, double seconds);

    // Also clears a failure shown before.
    void setResults(const QString &pages, const QString &results, const QString &total, double seconds);
    // A failed job: the reason in the "Pages Downloaded" column (and as the
    // row's tool tip); the "Results Extracted" column stays empty, so the
    // row is still one to query again.
    void showFailure(const QString &reason);
    int engineId() const;

    // The job started: frame 0 here, and on the engine row when it is closed.
    void startSpinner();
    // The next spinner frame (1, 2, 3, 1, ...), on the engine row too when
    // it is closed while its job runs.
    void spin();
    // The job ended with stored results / failed or was stopped / ran out of
    // time; each hands the engine row its own icon back.
    void showDone();
    void showFailed();
    void showTimedOut();
    // The name of the image column 0 shows ("bullet_16.png", "spinner2.png" ...).
    QString iconName() const;

    // The texts of columns 3 and 4 for the current locale.
    static QString totalText(const QString &total, double seconds);
    static QString secondsText(double seconds);

    int _frame = 1;
    int _rankingKeywordId;
    vxEngineListViewItem *_engineItem;

private:
    void showState(int state);

    // Null while the spinner turns; "" before any state was shown.
    const char *_iconName = "";
};
