/*
 * Holds the driver, database and login of one database connection and turns them into display
 * strings, and into a semicolon-separated text and back. The values sit in a private Record behind
 * the accessors. Only the password changes on the way: setPassword() masks it and password()
 * unmasks it, so callers of these two deal in clear text. The stream operators work through the
 * same accessors and swap the mask for the vxProtect form. Whether the driver is QSQLITE decides
 * if the database is taken as a file path (or ":memory:") or as a name on a server.
 */
#include "vxproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>

#include "vxdatabaselock.h"
#include "vxprojectkeys.h"
#include "vxprotect.h"

vxProject currentProject;

namespace {

const QString kSqlite = QStringLiteral("QSQLITE");
const QString kMemory = QStringLiteral(":memory:");
// Only hides the password from a casual look at memory; the stored form is protected.
constexpr char16_t kMask = 0x5A3C;

struct DriverNames
{
    const char *driver;
    const char *longName;
    const char *shortName;
};

// The texts are only marked for translation here; tr() translates them at each lookup, so they
// follow the language in force at that moment.
const DriverNames kDriverNames[] = {
    {"QSQLITE", QT_TRANSLATE_NOOP("vxMainWindow", "SQLite Driver"), QT_TRANSLATE_NOOP("vxMainWindow", "SQLite")},
    {"QODBC3", QT_TRANSLATE_NOOP("vxMainWindow", "ODBC Driver"), QT_TRANSLATE_NOOP("vxMainWindow", "ODBC")},
    {"QMYSQL3", QT_TRANSLATE_NOOP("vxMainWindow", "MySQL Driver"), QT_TRANSLATE_NOOP("vxMainWindow", "MySQL")},
    {"QPSQL7", QT_TRANSLATE_NOOP("vxMainWindow", "PostgreSQL Driver (v6.x and v7.x)"),
     QT_TRANSLATE_NOOP("vxMainWindow", "PostgreSQL")},
    {"QDB2", QT_TRANSLATE_NOOP("vxMainWindow", "IBM DB2 Driver (v7.1 and higher)"),
     QT_TRANSLATE_NOOP("vxMainWindow", "DB2")},
    {"QIBASE", QT_TRANSLATE_NOOP("vxMainWindow", "Borland Interbase Driver"),
     QT_TRANSLATE_NOOP("vxMainWindow", "Interbase")},
    {"QOCI8", QT_TRANSLATE_NOOP("vxMainWindow", "Oracle Call Interface Driver (v8 and v9)"),
     QT_TRANSLATE_NOOP("vxMainWindow", "Oracle")},
    {"QTDS7", QT_TRANSLATE_NOOP("vxMainWindow", "Microsoft SQL Server and Sybase Adaptive Server Driver"),
     QT_TRANSLATE_NOOP("vxMainWindow", "MS SQL Server/Sybase")},
};

// Exact, case-sensitive match on the driver id. The result points into the static table, so nobody
// frees it; null means an unknown id, which the two name functions turn into an "Unknown" text.
const DriverNames *driverNames(const QString &driver)
{
    for (const DriverNames &names : kDriverNames)
        if (driver == QLatin1String(names.driver))
            return &names;
    return nullptr;
}

// The context must equal the one in the QT_TRANSLATE_NOOP marks above, otherwise no translation is
// found and the English text comes back.
QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

} // namespace

struct vxProject::Record
{
    QString driver = kSqlite;
    QString database;
    QString user;
    QString password; // masked
    QString host;
    QString port;

    // Comparing masked passwords is enough: the mask maps each text to exactly one other, so the
    // masked forms are equal just when the clear ones are.
    bool operator==(const Record &other) const
    {
        return driver == other.driver && database == other.database && user == other.user
            && password == other.password && host == other.host && port == other.port;
    }
};

vxProject::vxProject() : _d(std::make_unique<Record>()) {}

// Copies the Record itself, so two projects never share one. The declared copy operations also
// suppress implicit moves, so _d is not left null by a moved-from project.
vxProject::vxProject(const vxProject &other) : _d(std::make_unique<Record>(*other._d)) {}

vxProject &vxProject::operator=(const vxProject &other)
{
    if (this != &other)
        *_d = *other._d;
    return *this;
}

vxProject::~vxProject() = default;

bool vxProject::operator==(const vxProject &other) const
{
    return *_d == *other._d;
}

QString vxProject::database() const
{
    return _d->database;
}

QString vxProject::user() const
{
    return _d->user;
}

QString vxProject::password() const
{
    return unscramblePassword(_d->password);
}

QString vxProject::host() const
{
    return _d->host;
}

QString vxProject::port() const
{
    return _d->port;
}

QString vxProject::driver() const
{
    return _d->driver;
}

bool vxProject::isFile() const
{
    return _d->driver == kSqlite;
}

bool vxProject::isTemporary() const
{
    return isFile() && _d->database == kMemory;
}

QString vxProject::connectionName() const
{
    return QStringLiteral("project");
}

// A temporary project is not empty, because its database holds ":memory:".
bool vxProject::isEmpty() const
{
    return _d->database.isEmpty() && _d->user.isEmpty() && _d->password.isEmpty() && _d->host.isEmpty()
        && _d->port.isEmpty();
}

void vxProject::clear()
{
    *_d = Record();
}

void vxProject::setDatabase(const QString &database)
{
    _d->database = database;
}

void vxProject::setUser(const QString &user)
{
    _d->user = user;
}

void vxProject::setPassword(const QString &password)
{
    _d->password = scramblePassword(password);
}

void vxProject::setHost(const QString &host)
{
    _d->host = host;
}

void vxProject::setPort(const QString &port)
{
    _d->port = port;
}

void vxProject::setDriver(const QString &driver)
{
    _d->driver = driver;
}

// Changes the driver alone; a database of ":memory:" stays and still makes the project temporary.
void vxProject::setFileDriver()
{
    _d->driver = kSqlite;
}

// User, password, host and port keep their former values; call clear() first if they must go.
void vxProject::setTemporary()
{
    _d->driver = kSqlite;
    _d->database = kMemory;
}

// For "/data/shop.v2.cvl" this gives "shop".
QString vxProject::baseName() const
{
    if (!isFile())
        return _d->database;
    return QFileInfo(_d->database).baseName();
}

QString vxProject::dirPath() const
{
    if (!isFile())
        return QStringLiteral("");
    return QFileInfo(_d->database).absolutePath();
}

QString vxProject::displayText() const
{
    if (isFile()) {
        switch (fileDisplayMode()) {
        case 0:
            return baseName();
        case 1:
            return _d->database;
        case 2:
            return QFileInfo(_d->database).absoluteFilePath();
        default:
            return QStringLiteral("");
        }
    }
    // The arg() overload with several strings fills all places in one pass, so a database name
    // that itself contains "%2" is not expanded again.
    if (_d->host.isEmpty())
        return serverDisplayShort().arg(_d->database, driverShortName(_d->driver));
    return serverDisplayLong().arg(_d->database, _d->host, driverShortName(_d->driver));
}

QString vxProject::title() const
{
    // Must come before the isFile() test, which is true for a temporary project as well and would
    // show the base name.
    if (isTemporary())
        return QCoreApplication::translate("vxMainFrame", "temporary (memory)");
    if (isFile())
        return baseName();
    if (_d->host.isEmpty())
        return QStringLiteral("%1 (%2)").arg(_d->database, driverShortName(_d->driver));
    return QStringLiteral("%1 (%2 - %3)").arg(_d->database, _d->host, driverShortName(_d->driver));
}

int vxProject::fileDisplayMode()
{
    return vxProjectKeys::fileDisplay.value();
}

QString vxProject::serverDisplayShort()
{
    return vxProjectKeys::serverDisplayShort.value();
}

QString vxProject::serverDisplayLong()
{
    return vxProjectKeys::serverDisplayLong.value();
}

QStringList vxProject::availableDrivers()
{
    QStringList drivers;
    const QStringList installed = QSqlDatabase::drivers();
    for (const QString &qtDriver : installed) {
        // Different Qt plugin names can map to the same id, so the id is checked against the list
        // and offered once, at the place where it first turned up.
        const QString id = vxDatabaseLock::driverId(qtDriver);
        if (id != kSqlite && !drivers.contains(id))
            drivers.append(id);
    }
    return drivers;
}

QString vxProject::driverLongName(const QString &driver)
{
    const DriverNames *names = driverNames(driver);
    return tr(names ? names->longName : QT_TRANSLATE_NOOP("vxMainWindow", "Unknown Database Driver"));
}

QString vxProject::driverShortName(const QString &driver)
{
    const DriverNames *names = driverNames(driver);
    return tr(names ? names->shortName : QT_TRANSLATE_NOOP("vxMainWindow", "Unknown"));
}

// Works on each UTF-16 unit, so the length stays the same: "A" (0x0041) becomes 0x5A7D, and a
// second pass gives 0x0041 again. An empty text comes back null.
QString vxProject::scramblePassword(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString result = text;
    for (QChar &c : result)
        c = QChar(char16_t(c.unicode() ^ kMask));
    return result;
}

QString vxProject::unscramblePassword(const QString &text)
{
    return scramblePassword(text);
}

// Takes the password in clear through password(), since the in-memory mask is not the stored form.
QTextStream &operator<<(QTextStream &stream, const vxProject &project)
{
    const QString password = project.password();
    QString field;
    if (!password.isEmpty()) {
        // Null means that no key could be had. It is written as an empty field, which reads back
        // as an empty password, so the other five values are still stored.
        field = vxProtect::protect(password);
        if (field.isNull())
            qWarning("The project password could not be protected and is not stored");
    }
    stream << project.database() << ';' << project.user() << ';' << field << ';' << project.host() << ';'
           << project.port() << ';' << project.driver();
    return stream;
}

QTextStream &operator>>(QTextStream &stream, vxProject &project)
{
    // Empty parts must be kept for the count to work: a cleared project is written as
    // ";;;;;QSQLITE", five empty fields and the driver.
    const QStringList fields = stream.readAll().split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() != 6)
        return stream;
    QString password;
    // The protected form has to be tried first, because unscrambling accepts any text and could
    // not tell the two forms apart. An empty field counts as protected and gives an empty
    // password.
    if (!vxProtect::unprotect(fields.at(2), &password))
        password = vxProject::unscramblePassword(fields.at(2));
    project.setDatabase(fields.at(0));
    project.setUser(fields.at(1));
    // The password is in clear at this point whichever form was read; setPassword() masks it
    // again.
    project.setPassword(password);
    project.setHost(fields.at(3));
    project.setPort(fields.at(4));
    project.setDriver(fields.at(5));
    return stream;
}

// With the working folder "/home/u", folder "work" and name " shop " give "/home/u/work/shop.cvl";
// the name "shop.CVL" would become "shop.CVL.cvl".
QString projectFilePath(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    QString file = name.trimmed();
    if (!file.endsWith(QLatin1String(".cvl")))
        file += QLatin1String(".cvl");
    // absoluteFilePath() returns an absolute argument unchanged, which is how an absolute folder
    // here, or an absolute name in the next step, overrides what stands before it.
    const QDir dir(QDir::current().absoluteFilePath(folder.trimmed()));
    return QDir::cleanPath(dir.absoluteFilePath(file));
}
