#pragma once

#include <QPointer>
#include <QString>

class vxHelpWindow;

// The program's help: a book of HTML pages opened at its contents, its index,
// its search page or a numbered topic. The display operations return true when
// the help window opened on what was asked; with no help file set they only
// write an assertion warning and return false.
class vxHelp
{
public:
    virtual ~vxHelp();

    virtual void setHelpFile(const QString &fileName) = 0;
    virtual QString helpFile() const = 0;
    virtual bool displayContext(quint32 context) = 0;
    virtual bool displayContents() = 0;
    virtual bool displaySearch() = 0;
    virtual bool displayIndex(const QString &keyword) = 0;

    // The same four under the names the dialogs use.
    bool showContext(quint32 context) { return displayContext(context); }
    bool showContents() { return displayContents(); }
    bool showSearch() { return displaySearch(); }
    bool showIndex(const QString &keyword) { return displayIndex(keyword); }
};

// The help book "qd.chm" is the folder "qd" beside it in the help folder: HTML
// pages, "index.html" as the contents and "context.map" with one
// "number=page" line per context number. Pages show in one help window, a
// top-level window owned by the main widget. GUI thread only.
class vxWinHelp : public vxHelp
{
public:
    explicit vxWinHelp(const QString &fileName);
    ~vxWinHelp() override;

    // helpFile becomes the path of fileName in the help folder.
    void setHelpFile(const QString &fileName) override;
    QString helpFile() const override;
    // False, and no window, for a number the map does not name or whose page is missing.
    bool displayContext(quint32 context) override;
    bool displayContents() override;
    // The search page with an empty query.
    bool displaySearch() override;
    // The index, at the first entry that starts with keyword when it is not empty.
    bool displayIndex(const QString &keyword) override;

    // The folder of the pages: helpFile without its ".chm".
    QString bookFolder() const;
    // The help window once a display operation has opened it, else null.
    vxHelpWindow *window() const;

private:
    bool checkHelpFile(int line) const;
    vxHelpWindow *ensureWindow();

    QString _helpFile;
    QPointer<vxHelpWindow> _window;
};

// The process-wide help object, created by initHelpSystem() and never replaced.
extern vxHelp *helpSystem;

// Help set-up of the main window's constructor: the splash message
// "Initializing help system..." and a vxWinHelp on "qd.chm" in helpSystem.
void initHelpSystem();
