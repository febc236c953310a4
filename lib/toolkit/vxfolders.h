#pragma once

#include <map>

#include <QString>

// Windows shell folder ids the programs ask specialFolder for; each maps to
// its Linux counterpart.
enum vxShellFolder : int {
    CSIDL_PERSONAL = 0x0005,        // documents
    CSIDL_APPDATA = 0x001a,         // $XDG_CONFIG_HOME
    CSIDL_LOCAL_APPDATA = 0x001c,   // $XDG_CACHE_HOME
    CSIDL_COMMON_APPDATA = 0x0023,  // $XDG_DATA_HOME
    CSIDL_WINDOWS = 0x0024,         // "/"
    CSIDL_SYSTEM = 0x0025,          // /usr/bin/
    CSIDL_PROGRAM_FILES = 0x0026,   // /opt/
};

// Folder key -> absolute folder path, filled once at start-up; all other code
// asks it for paths. Building it creates the data folder
// <COMMOAN_APPDATA>Bexmoor/Corvelle/6/ with its working folders, mode 0700
// (the cache holds options files that may carry passwords). Reachable through
// `folders` while it lives. Needs the Qt application object for "app".
class vxFolders
{
public:
    // Main: the full table. Query: only "app" and "COMMOAN_APPDATA", and no
    // "custom reports" folder.
    enum class Variant { Main, Query };

    explicit vxFolders(Variant variant = Variant::Main);
    ~vxFolders();

    vxFolders(const vxFolders &) = delete;
    vxFolders &operator=(const vxFolders &) = delete;

    // Null for a key not in the table.
    QString path(const QString &key) const;
    QString path(const QString &key, bool *exists) const;
    QString filePath(const QString &key, const QString &fileName, bool *exists = nullptr) const;

    QString dataPath() const;
    QString enginesPath() const;
    QString cookiesPath() const;
    QString cachePath() const;
    QString dataFilePath(const QString &fileName) const;
    QString cacheFilePath(const QString &fileName) const;
    QString engineFilePath(const QString &fileName) const;

    // The variant of fileName for the default locale, e.g. for en_US and ws.sql:
    // ws.en_us.sql, ws_en_us.sql, ws.us.sql, ws_us.sql, ws.en.sql, ws_en.sql, ws.sql.
    QString localeFileName(const QString &key, const QString &fileName, bool *found = nullptr) const;
    // fileName in the folder's locale subfolder (en_us, then en), else in the folder.
    QString localePath(const QString &key, const QString &fileName, bool *found = nullptr) const;
    // Whether the folder has a locale subfolder that localePath looks in;
    // without one, a file of the folder is itself its locale path.
    bool hasLocaleFolder(const QString &key) const;

    static QString addSeparator(const QString &text);
    // The shell folder with a trailing separator, created when missing; null
    // for an unknown id or when the system gives no such folder.
    static QString specialFolder(int csidl);

private:
    void createDataFolder(bool customReports);

    std::map<QString, QString> _folders;
};

extern vxFolders *folders;
