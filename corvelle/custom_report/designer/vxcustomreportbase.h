#pragma once

#include <QDialog>
#include <QMargins>
#include <QRect>

class QFrame;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

// The "Custom Report" dialog: a frame around the tab widget `tabs`, into which
// a report's page factory puts its pages (see vxcustomreporttabs.h). The frame
// knows no report definition. It adds:
// - the page last looked at, remembered for the rest of the process (never
//   stored): every later dialog opens on that page when it has one;
// - Restore Defaults: after a Yes, restoreDefaults() reaches every page's
//   restoreDefaults() slot;
// - Help on the page that is showing.
// OK accepts only when every page that has an invokable "bool canAccept()"
// agrees (a page that refuses shows itself and why); Cancel rejects. The
// caller reads the pages.
// On a screen smaller than the dialog needs (a high scale factor), the tab
// widget goes into a scroll area when the dialog is shown, so that the
// buttons stay on screen; `tabs` stays the same widget.
class vxCustomReportBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxCustomReportBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxCustomReportBase() override;

    QFrame *backgroundFrame;
    QTabWidget *tabs;
    QToolButton *restoreDefaultsButton;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

    // The remembered page index; -1 until a page change is recorded.
    static int rememberedPage();
    // For tests: the state of a new process.
    static void forgetPage();

    // The help context of the page showing.
    int helpContext() const;

signals:
    void restoreDefaults();

public slots:
    void accept() override;
    virtual void restoreDefaultsClicked();
    virtual void pageChanged(QWidget *page);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitToScreen();
    void keepOnScreen();

    QScrollArea *_pagesScroll = nullptr; // only on a screen too small for the pages
    QRect _screenRoom; // the available part of that screen
    QMargins _frame; // the window manager's, as far as known
};
