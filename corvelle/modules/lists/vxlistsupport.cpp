/*
 * Runs the lists' SQL through the transaction open on the connection, puts failures into words for
 * the user and brings names into one form. Statements and savepoints look the transaction up once,
 * when they are constructed, so it has to be opened before them; without one they work on the
 * connection directly. A caller takes a query from prepared(), binds its values and hands it to
 * exec(), which keeps the error of a failure. That error can then go through whyNotStored() to the
 * message functions.
 */
#include "vxlistsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include "vxmessagebox.h"
#include "vxsqldialect.h"
#include "vxsqltransaction.h"

// The error text goes into rich text, so it is escaped, or a "<" in it would be read as markup. It
// is cut to 4096 characters before escaping, as a later cut could split an entity such as "&lt;".
void vxListSql::tellReadFailed(QWidget *parent, const QSqlError &error)
{
    vxMessageBox::warning(parent, QCoreApplication::translate("vxListSql", "Not Read"),
        QCoreApplication::translate("vxListSql",
            "<qt>The list could not be read from the project, so it shows none of its rows.<br><br>%1</qt>")
            .arg(error.text().left(4096).toHtmlEscaped()),
        QCoreApplication::translate("vxListSql", "OK"));
}

void vxListSql::tellNotRead(QWidget *parent, const QSqlError &error, bool count)
{
    vxMessageBox::warning(parent, QCoreApplication::translate("vxListSql", "Not Read"),
        (count ? QCoreApplication::translate("vxListSql",
             "<qt>The number of entries of the category could not be read from the project.<br><br>%1</qt>")
               : QCoreApplication::translate("vxListSql",
                   "<qt>The project could not be read, so the change was not made.<br><br>%1</qt>"))
            .arg(error.text().left(4096).toHtmlEscaped()),
        QCoreApplication::translate("vxListSql", "OK"));
}

void vxListSql::tellNotStored(QWidget *parent, const QString &why)
{
    vxMessageBox::warning(parent, QCoreApplication::translate("vxListSql", "Not Stored"),
        QCoreApplication::translate("vxListSql", "<qt>The project did not keep the change.<br><br>%1</qt>")
            .arg(why.left(4096).toHtmlEscaped()),
        QCoreApplication::translate("vxListSql", "OK"));
}

// The transaction's own reason comes first; the statement's error is used when the transaction has
// none. The result is not empty, so the message has something to show.
QString vxListSql::whyNotStored(const vxSqlTransaction &transaction, const QSqlError &failed)
{
    if (!transaction.why().isEmpty())
        return transaction.why();
    const QString text = failed.text().trimmed();
    return text.isEmpty() ? QCoreApplication::translate("vxListSql", "The project gave no reason.") : text;
}

// Qt keeps override cursors on a stack, so these objects can be nested as long as each one pops
// what it pushed.
vxWaitCursor::vxWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

vxWaitCursor::~vxWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

vxListStatements::vxListStatements(QSqlDatabase &db)
    : _db(db)
    , _transaction(vxSqlTransaction::on(db))
{ }

vxListStatements::~vxListStatements() = default;

// The exact SQL text is the key, so the same text gives the same query object, and running it
// again discards a result still being read. The map holds pointers, which keeps a returned
// reference valid while more statements are added. Results are forward only: rows are read with
// next().
QSqlQuery &vxListStatements::prepared(const QString &sql)
{
    auto found = _queries.find(sql);
    if (found != _queries.end())
        return *found->second;
    auto query = std::make_unique<QSqlQuery>(_db);
    query->setForwardOnly(true);
    // A statement that does not prepare is kept too: its exec() fails and
    // the caller reports that.
    query->prepare(sql);
    QSqlQuery &result = *query;
    _queries.emplace(sql, std::move(query));
    return result;
}

// A success does not clear _lastFailure, so it is worth reading only after a false.
bool vxListStatements::exec(QSqlQuery &query)
{
    if (_transaction ? _transaction->exec(query) : query.exec())
        return true;
    _lastFailure = query.lastError();
    return false;
}

bool vxListStatements::hasEnded() const
{
    return _transaction && !_transaction->isActive();
}

bool vxListStatements::abortsOnError() const
{
    return vxSqlIsNative(_db, vxSqlDialect::PostgreSql) || vxSqlDriverOf(_db) == vxSqlDriver::Odbc;
}

bool vxListStatements::comparesTextExactly() const
{
    return vxSqlDriverOf(_db) == vxSqlDriver::Native;
}

QString vxListStatements::nameColumn() const
{
    return vxListSql::nameColumn(_db);
}

int vxListStatements::insertedId(const QSqlQuery &query, const QString &table, const QString &column)
{
    if (_db.driver() && _db.driver()->hasFeature(QSqlDriver::LastInsertId)) {
        bool ok = false;
        const int id = query.lastInsertId().toInt(&ok);
        // A value that is no number or not above zero falls through to the query for the largest
        // key.
        if (ok && id > 0)
            return id;
    }
    QSqlQuery max(_db);
    if (max.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table)) && max.next())
        return max.value(0).toInt();
    return -1;
}

// The name goes into the SQL unquoted, so it must be a plain identifier. If the savepoint cannot
// be set, _open stays false and release() and rollback() do nothing.
vxSavepoint::vxSavepoint(QSqlDatabase &db, const char *name)
    : _db(db)
    , _transaction(vxSqlTransaction::on(db))
    , _name(QString::fromLatin1(name))
{
    if (_transaction) {
        _open = _transaction->savepoint(_name);
        return;
    }
    QSqlQuery query(_db);
    _open = query.exec(QStringLiteral("SAVEPOINT ") + _name);
}

vxSavepoint::~vxSavepoint()
{
    if (_open)
        rollback();
}

void vxSavepoint::release()
{
    if (!_open)
        return;
    _open = false;
    if (_transaction) {
        _transaction->releaseSavepoint(_name);
        return;
    }
    QSqlQuery query(_db);
    query.exec(QStringLiteral("RELEASE SAVEPOINT ") + _name);
}

void vxSavepoint::rollback()
{
    if (!_open)
        return;
    // Cleared first, so the destructor does not roll back a second time.
    _open = false;
    if (_transaction) {
        _transaction->rollbackToSavepoint(_name);
        return;
    }
    QSqlQuery query(_db);
    query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + _name);
    // Rolling back to a savepoint leaves it standing, so it is released as well.
    query.exec(QStringLiteral("RELEASE SAVEPOINT ") + _name);
}

namespace vxListSql {

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// A surrogate pair counts once and a lone half counts as one: "a" followed by U+1F600 is three
// QChars but two characters.
int characterCount(const QString &text)
{
    int count = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++count;
    }
    return count;
}

QString cleanName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool gap = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            // A gap is only noted here and written before the next visible character, so none
            // appears at either end. "  red \t\n shoes " becomes "red shoes", and a text of blanks
            // alone becomes empty.
            gap = !out.isEmpty();
            continue;
        }
        if (gap) {
            out += QLatin1Char(' ');
            gap = false;
        }
        out += c;
    }
    return out;
}

QString nameColumn(const QSqlDatabase &db)
{
    if (vxSqlIsNative(db, vxSqlDialect::MySql))
        return QStringLiteral("name COLLATE utf8mb4_nopad_bin");
    return QStringLiteral("name");
}

QString nameEquals(const QSqlDatabase &db)
{
    return nameColumn(db) + QStringLiteral("=?");
}

} // namespace vxListSql
