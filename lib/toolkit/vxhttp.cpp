#include "vxhttp.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QScopeGuard>
#include <QtDebug>

#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxhttpbody.h"
#include "vxhttptransfer.h"
#include "vxownfile.h"

namespace {

QMutex caMutex;
QString caPath; // guarded by caMutex

bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u > 0x7E || u <= 0x20)
        return false;
    return QStringView(u"\"(),/:;<=>?@[\\]{}").indexOf(c) < 0;
}

// A name that is not an HTTP token, or a value with line breaks or other
// controls, would let page or profile text split the request.
QByteArray headerLine(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return QByteArray();
    for (const QChar c : name) {
        if (!isTokenChar(c))
            return QByteArray();
    }
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        if ((c.unicode() >= 0x20 && c.unicode() != 0x7F) || c == QLatin1Char('\t'))
            clean += c;
    }
    // libcurl sends "Name;" as an empty header; "Name:" would remove it.
    if (clean.trimmed().isEmpty())
        return name.toLatin1() + ';';
    return name.toLatin1() + ": " + clean.toLatin1();
}

// The page a request comes from, as a browser names it: scheme, host, port
// and the request target, never the user name and password of the address
// nor its fragment. Nothing for an address that is no http or https page
// with a host (one that did not parse may hold a secret anywhere).
QString refererOf(const vxUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.hasScheme() || !url.hasAuthority() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    QString text = scheme + QLatin1String("://") + url.host();
    if (!url.port().isEmpty())
        text += QLatin1Char(':') + url.port();
    return text + url.requestTarget();
}

bool usableFileName(const QString &host)
{
    return !host.isEmpty() && host != QLatin1String(".") && host != QLatin1String("..")
        && !host.contains(QLatin1Char('/')) && !host.contains(QChar(0));
}

} // namespace

// One thread per client, kept between exchanges: starting a thread for each
// exchange costs more than the exchange itself on a local network.
struct vxHttp::Worker
{
    Worker()
    {
        thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_one();
        thread.join();
    }

    void post(std::function<void()> next)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = std::move(next);
            running = true;
        }
        wake.notify_one();
    }

    // Returns once the posted job has returned.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !running; });
    }

    void run()
    {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return quit || job; });
                if (!job)
                    return;
                next = std::move(job);
                job = nullptr;
            }
            next();
            {
                std::lock_guard<std::mutex> lock(mutex);
                running = false;
            }
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::function<void()> job; // guarded by mutex
    bool running = false; // guarded by mutex
    bool quit = false; // guarded by mutex
    std::thread thread;
};

vxHttp::vxHttp(QObject *parent)
    : QObject(parent)
    , _headerOrder(QString::fromLatin1(defaultHeaderOrder))
    , _transfer(new vxHttpTransfer)
{ }

vxHttp::~vxHttp()
{
    writeCookies();
}

// Clamped to a day: counted in milliseconds, a larger value would overflow
// into a negative limit that ends every exchange at once.
void vxHttp::setIdleTimeout(int seconds)
{
    _idleTimeout = seconds < 1 ? defaultIdleTimeout : qMin(seconds, maxTimeout);
}

void vxHttp::setTotalTimeout(int seconds)
{
    _totalTimeout = qBound(0, seconds, maxTimeout);
}

void vxHttp::setCaFile(const QString &path)
{
    QMutexLocker lock(&caMutex);
    caPath = path;
}

QString vxHttp::caFile()
{
    QMutexLocker lock(&caMutex);
    return caPath;
}

void vxHttp::get(const vxUrl &url)
{
    request(QStringLiteral("GET"), url);
}

void vxHttp::head(const vxUrl &url)
{
    request(QStringLiteral("HEAD"), url);
}

void vxHttp::post(const vxUrl &url, const QByteArray &data)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    request(QStringLiteral("POST"), url, &buffer);
}

void vxHttp::abort()
{
    if (_busy) {
        _aborted = true;
        _transfer->abort();
    }
}

void vxHttp::request(const QString &method, const vxUrl &url, QIODevice *body)
{
    if (_busy) {
        qDebug("vxHttp: request ignored, another one is running on this object");
        return;
    }
    _busy = true;
    const auto notBusy = qScopeGuard([this] { _busy = false; });
    _aborted = false;
    _redirectCount = 0;

    if (!_baseUrl.isEmpty())
        _currentUrl = _baseUrl.resolve(url);
    else if (!_previousUrl.isEmpty())
        _currentUrl = _previousUrl.resolve(url);
    else
        _currentUrl = url;

    if (!_cookiesLoaded) {
        _cookiesLoaded = true;
        readCookies();
    }

    _buffer.clear();
    _text = QString();
    _charset = QString();
    _response.clear();
    if (_currentUrl.isEmpty())
        return;

    vxHttpRequestHeader header;
    header.setHeaderOrder(_headerOrder);
    header.setValue(QStringLiteral("User-Agent"),
        QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)"));
    header.setValue(QStringLiteral("Accept"),
        QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                       "application/x-shockwave-flash, application/vnd.ms-powerpoint, "
                       "application/vnd.ms-excel, application/msword, */*"));
    header.setValue(QStringLiteral("Accept-Language"), QStringLiteral("en-us"));
    header.setValue(QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate"));
    header.setValue(QStringLiteral("Connection"), QStringLiteral("Keep-Alive"));

    QByteArray data;
    bool hasBody = false;
    QString sendMethod = method;
    if (method == QLatin1String("POSTFILE") || method == QLatin1String("POST")) {
        header.setContentType(method == QLatin1String("POST")
                ? QStringLiteral("application/x-www-form-urlencoded")
                : QString::fromLatin1(multipartType));
        if (body) {
            if (!body->isOpen())
                body->open(QIODevice::ReadOnly);
            if (!body->isSequential())
                body->seek(0);
            header.setContentLength(body->size());
            data = body->readAll();
            hasBody = true;
        }
        sendMethod = QStringLiteral("POST");
    }
    header.setRequest(sendMethod, QString());
    const QString referer = refererOf(_previousUrl);
    if (!referer.isEmpty())
        header.setValue(QStringLiteral("Referer"), referer);

    emit modifyRequestHeader(header);

    for (;;) {
        send(header, data, hasBody);
        const int status = _response.statusCode();
        // A 3xx without a Location is a final reply: following it would repeat the request.
        const QString location = _response.value(QStringLiteral("location"));
        if (status >= 300 && status <= 399 && !location.trimmed().isEmpty() && !_aborted) {
            ++_redirectCount;
            header.setRequest(QStringLiteral("GET"), header.path());
            _buffer.clear();
            _text = QString();
            header.removeValue(QStringLiteral("content-type"));
            header.removeValue(QStringLiteral("content-length"));
            data.clear();
            hasBody = false;

            const QString from = _currentUrl.toString();
            QString target = location;
            target.replace(QLatin1Char(' '), QLatin1String("%20"));
            QString to = _currentUrl.resolve(vxUrl(target)).toString();
            // Beyond the limit the receivers are told so: none may record the
            // redirect as followed, nor follow it.
            bool allow = _redirectCount <= maxRedirects;
            emit modifyRedirectRequest(from, target, to, _redirectCount, allow);
            if (_redirectCount > maxRedirects) {
                qDebug("vxHttp: more than %d redirects, stopped", maxRedirects);
                allow = false;
            }
            _currentUrl = vxUrl(to);
            if (!allow)
                return; // the redirect response stays in _response
            continue;
        }
        if (status >= 500 && status <= 599) {
            _buffer.clear();
            _text = QString();
            return;
        }
        postProcess();
        return;
    }
}

void vxHttp::send(vxHttpRequestHeader &header, const QByteArray &body, bool hasBody)
{
    header.setRequest(header.method(), _currentUrl.requestTarget());

    QString cookies = _cookieJar.cookieHeader(_currentUrl);
    emit modifyCookies(cookies);
    if (!cookies.isEmpty())
        header.setValue(QStringLiteral("Cookie"), cookies);
    else
        header.removeValue(QStringLiteral("Cookie"));

    // The URL's own scheme and port; a URL without a scheme is plain HTTP.
    const QString scheme = _currentUrl.scheme().isEmpty() || !_currentUrl.hasScheme()
        ? QStringLiteral("http")
        : _currentUrl.scheme().toLower();
    const QString host = _currentUrl.host();
    const QString defaultPort
        = scheme == QLatin1String("https") ? QStringLiteral("443") : QStringLiteral("80");
    const QString port
        = _currentUrl.port().isEmpty() ? defaultPort : QString::number(_currentUrl.port().toUInt());
    header.setValue(QStringLiteral("Host"), port == defaultPort ? host : host + QLatin1Char(':') + port);

    _previousUrl = _currentUrl;
    _response.clear();
    _buffer.clear();

    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || host.isEmpty()) {
        qDebug("vxHttp: not fetched (only http and https with a host): %s",
            qPrintable(vxUrl::withoutUserInfo(_currentUrl.toString(), QStringLiteral("***@"))));
        return;
    }

    vxHttpTransfer::Request request;
    request.url
        = (scheme + QStringLiteral("://") + host + QLatin1Char(':') + port + QLatin1Char('/')).toLatin1();
    request.target = header.path().toLatin1();
    request.method = header.method().toLatin1();
    // libcurl adds headers of its own unless told "Name:"; the empty Host comes first so ours
    // goes out in its place in the order.
    request.headers.append("Host:");
    request.headers.append("Expect:");
    if (!header.hasKey(QStringLiteral("accept")))
        request.headers.append("Accept:");
    if (request.method == "POST" || hasBody) {
        if (!header.hasContentType())
            request.headers.append("Content-Type:");
        if (!header.hasContentLength())
            request.headers.append("Content-Length:");
    }
    for (const vxHttpHeader::Field &field : header.orderedValues()) {
        const QByteArray line = headerLine(field.first, field.second);
        if (!line.isEmpty())
            request.headers.append(line);
    }
    request.body = body;
    request.hasBody = hasBody;
    request.caFile = caFile();
    request.connectTimeoutMs = connectTimeout * 1000;
    request.idleTimeoutMs = _idleTimeout * 1000;
    request.totalTimeoutMs = _totalTimeout * 1000;
    request.bodyLimit = rawBodyLimit;

    _transfer->clearAbort();
    if (_aborted)
        _transfer->abort();
    vxHttpTransfer::Result result;
    if (QCoreApplication::instance()) {
        if (!_worker)
            _worker.reset(new Worker);
        std::atomic<bool> finished { false };
        QEventLoop loop;
        _worker->post([&] {
            result = _transfer->perform(request);
            finished = true;
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        if (!finished)
            _transfer->abort(); // the loop was ended from outside: the application is quitting
        _worker->waitIdle();
    } else {
        result = _transfer->perform(request);
    }

    switch (result.outcome) {
    case vxHttpTransfer::Outcome::TimedOut:
    case vxHttpTransfer::Outcome::TooLarge:
    // A connection closed or reset before the body was whole, or a chunked
    // body without its last chunk: what came would pass for the whole page
    // (a result page cut after its list reads as the last page).
    case vxHttpTransfer::Outcome::Failed:
        qDebug("vxHttp: %s: %s",
            qPrintable(vxUrl::withoutUserInfo(_currentUrl.toString(), QStringLiteral("***@"))),
            qPrintable(result.error));
        return; // status 0, empty body
    case vxHttpTransfer::Outcome::Complete:
    case vxHttpTransfer::Outcome::Aborted:
        break;
    }
    _response = vxHttpResponseHeader::fromBytes(result.head);
    _buffer = std::move(result.body);
    if (_response.isValid())
        _cookieJar.setCookies(_response, _currentUrl);
}

void vxHttp::postProcess()
{
    QString text;
    QString charset;
    switch (vxHttpBody::process(_response, _buffer, text, charset, _baseUrl)) {
    case vxHttpBody::Result::Raw:
        break;
    case vxHttpBody::Result::Text:
        _text = text;
        _charset = charset;
        break;
    case vxHttpBody::Result::TooLarge:
    case vxHttpBody::Result::NotInflated:
        _response.clear();
        _buffer.clear();
        break;
    }
}

QString vxHttp::cookieFile(const QString &host) const
{
    if (!folders || !usableFileName(host))
        return QString();
    return folders->cookiesPath() + host;
}

void vxHttp::readCookies()
{
    const QString path = cookieFile(_currentUrl.host());
    if (path.isEmpty())
        return;
    // The jar's own caps keep what it writes far below this (2000 cookies of
    // a few KB); a FIFO or a device in the file's place is never opened.
    constexpr qint64 maxCookieFileSize = 64 * 1024 * 1024;
    QByteArray bytes;
    if (!readBoundedFile(path, maxCookieFileSize, bytes))
        return;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_3_3);
    stream >> _cookieJar;
}

void vxHttp::writeCookies()
{
    if (!_cookiesLoaded)
        return;
    const QString path = cookieFile(_currentUrl.host());
    if (path.isEmpty())
        return;
    // Cookies can open a session: the file is the user's alone.
    vxOwnFile file(path, true, vxOwnFile::Access::Private);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_3_3);
        stream << _cookieJar;
        written = stream.status() == QDataStream::Ok && file.commit();
    }
    if (written)
        return;
    const QString line = QStringLiteral("Cookie file not written: %1 (%2)").arg(path, file.errorString());
    if (_fileProblemLog)
        _fileProblemLog(line);
    else
        qWarning().noquote() << line;
}
