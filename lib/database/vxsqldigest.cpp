#include "vxsqldigest.h"

#include <cstring>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QtEndian>

#include <sqlite3.h>

#include "vxsqldialect.h"
#include "vxsqlnative.h"

namespace {

constexpr char kSqliteFunction[] = "vx_text_digest";

// Whether the server computes the digest (MD5) rather than the program.
bool serverDigests(const QSqlDatabase &db)
{
    return vxSqlDriverOf(db) == vxSqlDriver::Native && vxSqlDialectOf(db) != vxSqlDialect::SQLite;
}

QByteArray md5Digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// XXH64 (seed 0) of the bytes: read at several bytes a cycle, where MD5
// would take longer than reading the texts from the file.
constexpr quint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr quint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 kPrime3 = 0x165667B19E3779F9ull;
constexpr quint64 kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr quint64 kPrime5 = 0x27D4EB2F165667C5ull;

quint64 rotate(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

quint64 read64(const uchar *at)
{
    quint64 value;
    std::memcpy(&value, at, 8);
    return qFromLittleEndian(value);
}

quint32 read32(const uchar *at)
{
    quint32 value;
    std::memcpy(&value, at, 4);
    return qFromLittleEndian(value);
}

quint64 mix(quint64 accumulated, quint64 input)
{
    return rotate(accumulated + input * kPrime2, 31) * kPrime1;
}

quint64 merge(quint64 hash, quint64 lane)
{
    return (hash ^ mix(0, lane)) * kPrime1 + kPrime4;
}

quint64 xxh64(QByteArrayView bytes)
{
    const auto *at = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = at + bytes.size();
    quint64 hash = kPrime5;
    if (bytes.size() >= 32) {
        quint64 lanes[4] = { kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1 };
        for (; end - at >= 32; at += 32) {
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = mix(lanes[lane], read64(at + 8 * lane));
        }
        hash = rotate(lanes[0], 1) + rotate(lanes[1], 7) + rotate(lanes[2], 12) + rotate(lanes[3], 18);
        for (const quint64 lane : lanes)
            hash = merge(hash, lane);
    }
    hash += quint64(bytes.size());
    for (; end - at >= 8; at += 8)
        hash = rotate(hash ^ mix(0, read64(at)), 27) * kPrime1 + kPrime4;
    if (end - at >= 4) {
        hash = rotate(hash ^ (quint64(read32(at)) * kPrime1), 23) * kPrime2 + kPrime3;
        at += 4;
    }
    for (; at < end; ++at)
        hash = rotate(hash ^ (*at * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    return hash ^ (hash >> 32);
}

QByteArray ownDigest(QByteArrayView bytes)
{
    return QByteArray::number(xxh64(bytes), 16).rightJustified(16, '0');
}

// The bytes of the first characters characters of UTF-8 text (all when
// negative).
qsizetype utf8Prefix(const unsigned char *text, qsizetype size, qint64 characters)
{
    if (characters < 0 || size <= characters)
        return size;
    // Mostly plain ASCII, where a character is a byte: looked at eight bytes
    // at a time.
    qsizetype at = 0;
    for (quint64 word = 0; at + 8 <= characters; at += 8) {
        std::memcpy(&word, text + at, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    for (qint64 seen = at; at < size; ++at) {
        // A character starts at every byte that does not continue one.
        if ((text[at] & 0xc0) != 0x80 && seen++ == characters)
            break;
    }
    return at;
}

void sqliteDigest(sqlite3_context *context, int count, sqlite3_value **values)
{
    // The text as UTF-8, whatever the database's encoding; null for NULL.
    const unsigned char *text = sqlite3_value_text(values[0]);
    const int size = text ? sqlite3_value_bytes(values[0]) : 0;
    const qint64 characters = count > 1 ? sqlite3_value_int64(values[1]) : -1;
    const QByteArray digest
        = ownDigest(QByteArrayView(reinterpret_cast<const char *>(text), utf8Prefix(text, size, characters)));
    sqlite3_result_text(context, digest.constData(), int(digest.size()), SQLITE_TRANSIENT);
}

// Registered once per connection: redefining a function while a statement of
// the connection is running fails, so it is looked for first.
bool sqliteHasDigest(sqlite3 *handle)
{
    const QByteArray probe = QByteArrayLiteral("SELECT ") + kSqliteFunction + QByteArrayLiteral("('', 1)");
    sqlite3_stmt *statement = nullptr;
    const int status = sqlite3_prepare_v2(handle, probe.constData(), int(probe.size()), &statement, nullptr);
    sqlite3_finalize(statement);
    if (status == SQLITE_OK)
        return true;
    return sqlite3_create_function_v2(handle, kSqliteFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
               nullptr, sqliteDigest, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace

namespace vxSqlDigest {

QString expression(const QSqlDatabase &db, const QString &operand, int characters)
{
    if (vxSqlDriverOf(db) != vxSqlDriver::Native)
        return QString();
    const QString text = QStringLiteral("COALESCE((%1), '')").arg(operand);
    const QString count = QString::number(characters);
    switch (vxSqlDialectOf(db)) {
    case vxSqlDialect::SQLite: {
        // The function reads the characters wanted from the text in place:
        // substr() would copy them first.
        sqlite3 *handle = vxSqlNative::sqlite(db);
        if (!handle || !sqliteHasDigest(handle))
            return QString();
        return QStringLiteral("%1((%2), %3)").arg(QLatin1String(kSqliteFunction), operand, count);
    }
    case vxSqlDialect::PostgreSql:
        return characters < 0 ? QStringLiteral("md5(%1)").arg(text)
                              : QStringLiteral("md5(substr(%1, 1, %2))").arg(text, count);
    case vxSqlDialect::MySql:
        return characters < 0 ? QStringLiteral("MD5(%1)").arg(text)
                              : QStringLiteral("MD5(SUBSTRING(%1, 1, %2))").arg(text, count);
    }
    return QString();
}

QByteArray of(const QSqlDatabase &db, QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    return serverDigests(db) ? md5Digest(bytes) : ownDigest(bytes);
}

} // namespace vxSqlDigest
