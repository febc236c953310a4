#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "vxproject.h"

class QSettings;

class QAction;
class QMenu;
class QWidget;

// The two recent-project lists (file projects and server projects, most
// recent first), kept in the settings group "/mru", and their two menus.
//
// The parent is the main window: it parents the menus and the message boxes,
// and the constructor hands it the project used last through its slot
// lastOpenProject(vxProject*), when it has one. The lists reach the settings
// only when the manager is destroyed.
//
// The manager wires its own menus: each rebuilds itself before it shows and
// passes a chosen item on to fileItemActivated / serverItemActivated.
//
// Projects passed out (openRecentProject, lastOpenProject) stay owned by the
// manager and live until the next change of their list: copy them.
//
// Instances may run side by side. What one changes in the lists (a project
// recorded, an entry removed, a menu cleared) is saved as a change to the
// lists as the settings file holds them then, under the settings lock, so
// that what the others saved meanwhile stays; the lists shown are those
// saved.
//
// GUI thread only.
class vxMRUManager : public QObject
{
    Q_OBJECT

public:
    explicit vxMRUManager(QObject *parent = nullptr, const QString &name = QString());
    ~vxMRUManager() override;

    vxMRUManager(const vxMRUManager &) = delete;
    vxMRUManager &operator=(const vxMRUManager &) = delete;

    // "fileRecent" and "serverRecent", children of the parent widget; the
    // caller gives them their titles when it puts them into its menu.
    QMenu *fileMenu() const;
    QMenu *serverMenu() const;

    // Records a project just opened or created (a copy is kept). A temporary
    // project only sets the last kind to "memory". project may be one of the
    // manager's own entries.
    void addProject(const vxProject *project);
    // Saves the changes made since the last save now (they are saved as the
    // manager ends too): an unattended run learns before it ends whether
    // they could be saved.
    void writeSettings();

    // 0 when the list has an entry, else -1.
    int firstFileIndex() const;
    int firstServerIndex() const;
    // vxProject::displayText of the entry, empty outside the list.
    QString fileEntryText(int position) const;
    QString serverEntryText(int position) const;

    int fileCount() const;
    int serverCount() const;
    // The entry at position, null outside the list.
    const vxProject *fileProject(int position) const;
    const vxProject *serverProject(int position) const;
    // "file", "server", "memory" or empty.
    QString last() const;

    // Whether a connection with the project's settings opens (on its own
    // connection "test"; the project connection is not touched).
    bool testConnection(const vxProject *project);

    // "/max" of "/mru" (default 6), between 0 and 16. Of the stored entries
    // at most 16 are read.
    static int maxEntries();

public slots:
    void setupRecentFile();
    void setupRecentServer();
    // id: a list position; any other id (Clear Menu's) empties the list.
    void fileItemActivated(int id);
    void serverItemActivated(int id);

signals:
    void openRecentProject(vxProject *project);
    // The file (server) chosen is gone: let the user pick another.
    void openFileProject();
    void openServerProject();

private:
    using List = std::vector<std::unique_ptr<vxProject>>;
    // A change to the lists, replayed on the lists as the file holds them.
    struct Change
    {
        bool add = false; // else the entry is removed
        std::shared_ptr<const vxProject> project;
    };

    void readSettings();
    void apply(const Change &change, size_t max);
    void remember(bool add, const vxProject &project);
    void setupMenu(QMenu *menu, const List &list, bool files, QAction *clearAction);
    QWidget *parentWidget() const;

    QString _last;
    List _files;
    List _servers;
    std::vector<Change> _changes; // not saved yet, in order
    QPointer<QMenu> _fileMenu;
    QPointer<QMenu> _serverMenu;
    QAction *_fileClearAction = nullptr;
    QAction *_serverClearAction = nullptr;
};
