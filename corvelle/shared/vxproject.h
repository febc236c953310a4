#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "ivxproject.h"

class QTextStream;

// One project connection: the driver id ("QSQLITE" for file and temporary
// projects; Qt 3 ids such as "QMYSQL3", "QPSQL7", "QODBC3" for server
// projects, mapped to Qt 6 plugins only when a connection is opened, see
// vxDatabaseLock::qtDriverName), the database (a file path, a server database
// name, or ":memory:" for a temporary project) and the login. The password is
// held masked in memory and written to the project text protected.
class vxProject : public ivxProject
{
public:
    vxProject();
    vxProject(const vxProject &other);
    vxProject &operator=(const vxProject &other);
    ~vxProject() override;

    bool operator==(const vxProject &other) const;
    bool operator!=(const vxProject &other) const { return !(*this == other); }

    QString database() const override;
    QString user() const override;
    QString password() const override;
    QString host() const override;
    QString port() const override;
    QString driver() const override;
    // Driver "QSQLITE" (a temporary project is a file project too).
    bool isFile() const override;
    // Driver "QSQLITE" and database ":memory:".
    bool isTemporary() const override;
    // Always "project".
    QString connectionName() const override;
    // Database, user, password, host and port all empty; the driver is not looked at.
    bool isEmpty() const override;
    // Driver back to "QSQLITE", the rest null.
    void clear() override;

    void setDatabase(const QString &database);
    void setUser(const QString &user);
    // Takes the password in clear.
    void setPassword(const QString &password);
    void setHost(const QString &host);
    void setPort(const QString &port);
    void setDriver(const QString &driver);
    void setFileDriver();
    void setTemporary();

    // File project: the file name up to its first "."; server project: the database.
    QString baseName() const;
    // File project: absolute path of the folder holding the file; server project: empty.
    QString dirPath() const;
    // As shown in the recent-project menus and "[[connection]]" (reads the /mru display keys).
    QString displayText() const;
    // For the window title, "[[project]]" and reports; never reads the settings.
    QString title() const;

    static int fileDisplayMode();
    static QString serverDisplayShort();
    static QString serverDisplayLong();

    // Installed SQL drivers offered for server projects, as driver ids
    // ("QMYSQL3", "QPSQL7", "QODBC3", ...), without "QSQLITE".
    static QStringList availableDrivers();
    static QString driverLongName(const QString &driver);
    static QString driverShortName(const QString &driver);

    // The in-memory mask: each UTF-16 unit XORed with a fixed constant; its
    // own inverse. Also the older stored form of the project text's password.
    static QString scramblePassword(const QString &text);
    static QString unscramblePassword(const QString &text);

private:
    struct Record;
    std::unique_ptr<Record> _d;
};

// The project text "database;user;password;host;port;driver" (no escaping, no
// line end). The password field is the protected form (vxProtect), empty for
// an empty password, never clear text.
QTextStream &operator<<(QTextStream &stream, const vxProject &project);
// Reads the rest of the stream; exactly six fields replace all six values, any
// other count leaves the project unchanged. The password field is read as the
// protected form and, failing that, as the older scrambled form.
QTextStream &operator>>(QTextStream &stream, vxProject &project);

// The absolute path of a new file project called name in folder: ".cvl"
// appended unless the trimmed name ends with it (case-sensitive); a relative
// folder counts from the working folder; an absolute name ignores the folder.
// Null for an empty name.
QString projectFilePath(const QString &folder, const QString &name);

// The open project; empty when none is open.
extern vxProject currentProject;
