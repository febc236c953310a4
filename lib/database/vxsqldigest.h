#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QSqlDatabase;

// A digest of a text that the database computes inside a statement, so that
// what was made from a text (a cache of it) can be checked against the text
// as it is now without carrying the text out: a digest of its UTF-8 bytes in
// lower-case hex, a null text taken as an empty one. A server computes MD5;
// on SQLite the program's own function computes XXH64, in the same process,
// where MD5 would cost more than reading the texts. A server that keeps its
// texts in another encoding gives other digests than of(): a cache checked
// against them is then made again once and keeps the server's digest.
namespace vxSqlDigest {

// The SQL expression of the digest of the first characters characters of
// operand (an SQL expression of text, put in parentheses here; all of it
// when characters is negative) on db; empty where the back-end cannot
// compute it (ODBC, other drivers): the caller reads the text and takes
// of(). On SQLite the function is registered on the connection when it
// lacks it. On the connection's thread, under the database lock.
QString expression(const QSqlDatabase &db, const QString &operand, int characters = -1);

// The digest expression() gives on db, of text (the characters wanted, and
// no more), computed here.
QByteArray of(const QSqlDatabase &db, QStringView text);

} // namespace vxSqlDigest
