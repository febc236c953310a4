#include "vxsqldeadline.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include <QSqlDatabase>

#include "vxsqlclient.h"
#include "vxsqldialect.h"
#include "vxsqlnative.h"
#include "vxsqlsession.h"

using Clock = std::chrono::steady_clock;

struct vxSqlDeadline::Watch
{
    Clock::time_point deadline;
    // When the watchdog looks at it next: at the deadline, then every second
    // (a login may make its socket or reach the server only after it).
    Clock::time_point next;
    std::atomic<bool> expired { false };
    bool connect = false;
    // Statements: the connection's socket, known by its inode too.
    int fd = -1;
    ino_t inode = 0;
    // Connect: the sockets the process had before, and the server's port and
    // (given as a number) address.
    std::unordered_set<ino_t> before;
    in_port_t port = 0;
    int family = AF_UNSPEC;
    in_addr address4 {};
    in6_addr address6 {};
};

namespace {

using Watch = vxSqlDeadline::Watch;

// The sockets the process has open, by descriptor and inode.
std::vector<std::pair<int, ino_t>> openSockets()
{
    std::vector<std::pair<int, ino_t>> found;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    const int own = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == own)
            continue;
        char target[64];
        const ssize_t length = ::readlinkat(own, entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = 0;
        unsigned long long inode = 0;
        if (std::sscanf(target, "socket:[%llu]", &inode) == 1)
            found.emplace_back(int(fd), ino_t(inode));
    }
    ::closedir(folder);
    return found;
}

// Whether copy is a stream socket connected to the server watch logs in to.
bool reachesServer(int copy, const Watch &watch)
{
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (::getsockopt(copy, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer {};
    socklen_t length = sizeof peer;
    if (::getpeername(copy, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return false;
    if (peer.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(peer);
        return in.sin_port == watch.port
            && (watch.family != AF_INET || in.sin_addr.s_addr == watch.address4.s_addr)
            && watch.family != AF_INET6;
    }
    if (peer.ss_family == AF_INET6) {
        const auto &in = reinterpret_cast<const sockaddr_in6 &>(peer);
        if (in.sin6_port != watch.port)
            return false;
        if (watch.family == AF_INET6)
            return std::memcmp(&in.sin6_addr, &watch.address6, sizeof in.sin6_addr) == 0;
        if (watch.family == AF_INET)
            return IN6_IS_ADDR_V4MAPPED(&in.sin6_addr)
                && std::memcmp(in.sin6_addr.s6_addr + 12, &watch.address4, 4) == 0;
        return true;
    }
    return false;
}

// Shuts the socket at fd down if it still is the one of that inode (and, for
// a login, one to its server). Through a copy of the descriptor: the number
// cannot be given to another file meanwhile, and a number that already was
// shows another inode.
void shutDown(int fd, ino_t inode, const Watch &watch)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    struct stat status;
    if (::fstat(copy, &status) == 0 && S_ISSOCK(status.st_mode) && status.st_ino == inode
        && (!watch.connect || reachesServer(copy, watch)))
        ::shutdown(copy, SHUT_RDWR);
    ::close(copy);
}

void giveUp(const Watch &watch)
{
    if (!watch.connect) {
        shutDown(watch.fd, watch.inode, watch);
        return;
    }
    // Openings take turns: a socket to that server made since this one began
    // is its own.
    for (const auto &[fd, inode] : openSockets()) {
        if (!watch.before.count(inode))
            shutDown(fd, inode, watch);
    }
}

// Lives as long as the process: guards may end in static destructors (a
// stop's thread joined at exit).
class Watchdog
{
public:
    static Watchdog &instance()
    {
        static Watchdog *watchdog = new Watchdog;
        return *watchdog;
    }

    void add(Watch *watch)
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        if (!_started) {
            _started = true;
            std::thread(&Watchdog::run, this).detach();
        }
        _watches.push_back(watch);
        _changed.notify_one();
    }

    // Once this returns, the watchdog no longer touches watch.
    void remove(Watch *watch)
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        _watches.erase(std::remove(_watches.begin(), _watches.end(), watch), _watches.end());
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (Watch *watch : _watches) {
                if (watch->next <= now) {
                    // Before the socket goes: the blocked thread looks as soon as it is woken.
                    watch->expired = true;
                    giveUp(*watch);
                    watch->next = now + std::chrono::seconds(1);
                }
                next = std::min(next, watch->next);
            }
            if (next == Clock::time_point::max())
                _changed.wait(lock);
            else
                _changed.wait_until(lock, next);
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Watch *> _watches; // guarded by _mutex
    bool _started = false; // guarded by _mutex
};

// The turn of the logins.
class Turn
{
public:
    static Turn &instance()
    {
        static Turn *turn = new Turn;
        return *turn;
    }

    bool take(Clock::time_point until)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_free.wait_until(lock, until, [this] { return !_taken; }))
            return false;
        _taken = true;
        return true;
    }

    void give()
    {
        {
            const std::lock_guard<std::mutex> guard(_mutex);
            _taken = false;
        }
        _free.notify_one();
    }

private:
    std::mutex _mutex;
    std::condition_variable _free;
    bool _taken = false; // guarded by _mutex
};

QString seconds(qint64 ms)
{
    return QString::number((ms + 999) / 1000);
}

} // namespace

vxSqlDeadline::vxSqlDeadline(Kind kind, const QSqlDatabase &db, qint64 ms, const QString &what)
    : _what(what)
    , _ms(ms)
    , _kind(kind)
{
    if (ms <= 0 || !vxSqlIsNative(db, vxSqlDialect::MySql))
        return;
    _server = vxSqlSession::serverAddress(db);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    auto watch = std::make_unique<Watch>();
    watch->deadline = watch->next = deadline;
    if (kind == Kind::Connect) {
        // The client library is bound once Qt's driver has loaded it: a
        // driver of another library makes sockets this does not know.
        if (!vxSqlClient::loadMysql())
            return;
        _turn = Turn::instance().take(deadline);
        if (!_turn) {
            // Other logins held the turn all this time.
            watch->expired = true;
            _watch = watch.release();
            return;
        }
        watch->connect = true;
        for (const auto &[fd, inode] : openSockets())
            watch->before.insert(inode);
        watch->port = htons(in_port_t(db.port() > 0 ? db.port() : 3306));
        const QByteArray host = db.hostName().toLatin1();
        if (::inet_pton(AF_INET, host.constData(), &watch->address4) == 1)
            watch->family = AF_INET;
        else if (::inet_pton(AF_INET6, host.constData(), &watch->address6) == 1)
            watch->family = AF_INET6;
    } else {
        st_mysql *handle = vxSqlNative::mysql(db);
        const int fd = handle ? int(vxSqlClient::mysql().mysql_get_socket(handle)) : -1;
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            return;
        watch->fd = fd;
        watch->inode = status.st_ino;
    }
    _watch = watch.release();
    Watchdog::instance().add(_watch);
}

vxSqlDeadline::~vxSqlDeadline()
{
    if (!_watch)
        return;
    Watchdog::instance().remove(_watch);
    delete _watch;
    if (_turn)
        Turn::instance().give();
}

QString vxSqlDeadline::givenUp() const
{
    if (!_watch || !_watch->expired)
        return QString();
    if (_kind == Kind::Connect)
        return QStringLiteral("the server %1 did not complete the login within %2 s, which was given up")
            .arg(_server, seconds(_ms));
    return QStringLiteral(
        "the server %1 gave no whole answer within %2 s (%3), and the connection was given up")
        .arg(_server, seconds(_ms), _what);
}
