#include "vxprotect.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// "VXS1" ‖ nonce ‖ MAC ‖ ciphertext. The magic keeps other Base64 texts (the
// older stored forms) from being taken for a protected value.
const QByteArray kMagic = QByteArrayLiteral("VXS1");
constexpr int kKeySize = crypto_secretbox_KEYBYTES;
constexpr int kHeaderSize = 4 + crypto_secretbox_NONCEBYTES;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key, wiped when it goes out of scope.
struct Key
{
    unsigned char bytes[kKeySize];
    bool valid = false;
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool readKeyFile(const QByteArray &path, Key &key)
{
    // O_NONBLOCK: a FIFO in the key's place must not block the open; the
    // type is checked below.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeySize;
    if (ok) {
        if (st.st_mode & (S_IRWXG | S_IRWXO))
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        ok = ::read(fd, key.bytes, kKeySize) == kKeySize;
    }
    ::close(fd);
    key.valid = ok;
    return ok;
}

// Writes a fresh key to a temporary file and moves it into place: with
// replace false by link(), which fails when another process got there first
// (its key then wins), with replace true by rename().
bool writeKeyFile(const QByteArray &path, bool replace)
{
    QByteArray tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // mode 0600
    if (fd < 0)
        return false;
    unsigned char bytes[kKeySize];
    randombytes_buf(bytes, sizeof bytes);
    bool ok = ::write(fd, bytes, sizeof bytes) == kKeySize && ::fsync(fd) == 0;
    sodium_memzero(bytes, sizeof bytes);
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        if (replace)
            ok = ::rename(tmpl.constData(), path.constData()) == 0;
        else
            ok = ::link(tmpl.constData(), path.constData()) == 0 || errno == EEXIST;
    }
    ::unlink(tmpl.constData());
    return ok;
}

std::mutex keyMutex;

// This user's key, made on first use. A key file of the wrong size can no
// longer open anything; it is replaced so that new secrets can be stored.
bool loadKey(Key &key)
{
    if (!sodiumReady())
        return false;
    const std::lock_guard<std::mutex> guard(keyMutex);
    const QString filePath = vxProtect::keyFilePath();
    const QByteArray path = QFile::encodeName(filePath);
    if (readKeyFile(path, key))
        return true;

    const QFileInfo info(filePath);
    const QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath())) {
            qWarning("Cannot create the folder of the protection key: %s", qUtf8Printable(dir.absolutePath()));
            return false;
        }
        QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Anything under the key's name that is no key, a dangling link too,
    // is replaced (rename replaces a link itself, never its target).
    struct stat st;
    const bool damaged = ::lstat(path.constData(), &st) == 0;
    if (damaged)
        qWarning("The protection key %s is damaged; a new key is made", qUtf8Printable(filePath));
    if (!writeKeyFile(path, damaged) || !readKeyFile(path, key)) {
        qWarning("Cannot create the protection key: %s", qUtf8Printable(filePath));
        return false;
    }
    return true;
}

} // namespace

QString vxProtect::keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Bexmoor/protect.key");
}

QString vxProtect::protect(const QString &clearText)
{
    if (clearText.isEmpty())
        return QStringLiteral("");
    Key key;
    if (!loadKey(key))
        return QString();

    QByteArray clear = clearText.toUtf8();
    QByteArray blob(kHeaderSize + crypto_secretbox_MACBYTES + clear.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(blob.data());
    memcpy(out, kMagic.constData(), 4);
    unsigned char *nonce = out + 4;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + kHeaderSize, reinterpret_cast<const unsigned char *>(clear.constData()),
                          clear.size(), nonce, key.bytes);
    sodium_memzero(clear.data(), clear.size());
    return QString::fromLatin1(blob.toBase64());
}

bool vxProtect::unprotect(const QString &text, QString *clearText)
{
    if (clearText)
        clearText->clear();
    if (text.isEmpty())
        return true;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() % 4 != 0)
        return false;
    const QByteArray &blob = decoded.decoded;
    if (blob.size() < kHeaderSize + int(crypto_secretbox_MACBYTES) || !blob.startsWith(kMagic))
        return false;
    Key key;
    if (!loadKey(key))
        return false;

    const auto *in = reinterpret_cast<const unsigned char *>(blob.constData());
    const qsizetype sealedSize = blob.size() - kHeaderSize;
    QByteArray clear(sealedSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(clear.data()), in + kHeaderSize, sealedSize,
                                   in + 4, key.bytes)
        != 0)
        return false;
    if (clearText)
        *clearText = QString::fromUtf8(clear);
    sodium_memzero(clear.data(), clear.size());
    return true;
}

QString vxProtect::unprotect(const QString &text)
{
    QString clear;
    unprotect(text, &clear);
    return clear;
}
