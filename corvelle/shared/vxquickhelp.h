#pragma once

#include <QUrl>
#include <QWidget>

class QFrame;
class QPrinter;
class QTextBrowser;
class QToolButton;

// The Quick Help panel of the "Quick Start" dock: short HTML pages of the help
// folder in a browser below a row of tool buttons (backward, forward, home,
// find, print). It opens on "index.html", its home page; the main window hands
// it the help file of each task the user picks (setSource). A page whose file
// is missing is replaced by "Unable to locate help file: %1"; its history entry
// stays. GUI thread.
class vxQuickHelp : public QWidget
{
    Q_OBJECT

public:
    explicit vxQuickHelp(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxQuickHelp() override;

    QFrame *frame4;
    QFrame *frame3;
    QToolButton *backwardButton;
    QToolButton *forwardButton;
    QToolButton *homeButton;
    QFrame *line1;
    QToolButton *searchButton;
    QToolButton *printButton;
    QTextBrowser *browser;

public slots:
    // A plain name is looked up in the help folder (or beside the page shown);
    // an absolute path is taken as it is.
    void setSource(const QString &name);
    void sourceChanged(const QUrl &source);
    // Runs the Find Text dialog on the page shown.
    void findClicked();
    // Asks for the printer's setup, then prints the page shown on sharedPrinter.
    void printClicked();
    virtual void languageChange();

public:
    // The printing half of printClicked, without the setup dialog and the cursor.
    bool printPage(QPrinter *printer);

private:
    void init();
};
