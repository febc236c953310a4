#include "vxhttptransfer.h"

#include <chrono>
#include <mutex>

#include <curl/curl.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Exchange
{
    const vxHttpTransfer::Request *request = nullptr;
    vxHttpTransfer::Result *result = nullptr;
    std::atomic<bool> *abort = nullptr;
    Clock::time_point lastActivity;
    curl_off_t lastUp = 0;
    bool idle = false;
    bool tooLarge = false;
};

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    const size_t n = size * count;
    x->lastActivity = Clock::now();
    // A new status line (after "100 Continue") starts a new head.
    if (n >= 5 && std::char_traits<char>::compare(data, "HTTP/", 5) == 0)
        x->result->head.clear();
    if (x->result->head.size() + qsizetype(n) > 1024 * 1024)
        return 0; // a head that never ends
    x->result->head.append(data, qsizetype(n));
    // Room for the announced body at once (within the limit) instead of growing step by step.
    static constexpr char name[] = "content-length:";
    if (n > sizeof(name) && qstrnicmp(data, name, sizeof(name) - 1) == 0) {
        const qint64 length
            = QByteArray(data + sizeof(name) - 1, qsizetype(n - sizeof(name) + 1)).trimmed().toLongLong();
        if (length > 0 && length <= x->request->bodyLimit)
            x->result->body.reserve(qsizetype(length));
    }
    return n;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    const size_t n = size * count;
    x->lastActivity = Clock::now();
    if (x->result->body.size() + qint64(n) > x->request->bodyLimit) {
        x->tooLarge = true;
        return 0;
    }
    x->result->body.append(data, qsizetype(n));
    return n;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *x = static_cast<Exchange *>(user);
    if (*x->abort)
        return 1;
    const Clock::time_point now = Clock::now();
    if (ulnow != x->lastUp) {
        x->lastUp = ulnow;
        x->lastActivity = now;
    }
    if (now - x->lastActivity > std::chrono::milliseconds(x->request->idleTimeoutMs)) {
        x->idle = true;
        return 1;
    }
    return 0;
}

} // namespace

vxHttpTransfer::vxHttpTransfer()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _curl = curl_easy_init();
}

vxHttpTransfer::~vxHttpTransfer()
{
    if (_curl)
        curl_easy_cleanup(static_cast<CURL *>(_curl));
}

vxHttpTransfer::Result vxHttpTransfer::perform(const Request &request)
{
    Result result;
    CURL *curl = static_cast<CURL *>(_curl);
    if (!curl) {
        result.error = QStringLiteral("libcurl could not start");
        return result;
    }

    Exchange x;
    x.request = &request;
    x.result = &result;
    x.abort = &_abort;
    x.lastActivity = Clock::now();

    curl_slist *headers = nullptr;
    for (const QByteArray &line : request.headers)
        headers = curl_slist_append(headers, line.constData());

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // never a proxy from the environment
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L); // bodies stay as sent; vxHttpBody inflates
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = request.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.bodyLimit));

    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, request.target.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<const char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" || request.hasBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        if (request.method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    curl_slist_free_all(headers);

    if (code == CURLE_OK) {
        result.outcome = Outcome::Complete;
        return result;
    }
    result.error = QString::fromLocal8Bit(*errorText ? errorText : curl_easy_strerror(code));
    if (x.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.outcome = Outcome::TooLarge;
    else if (x.idle || code == CURLE_OPERATION_TIMEDOUT)
        result.outcome = Outcome::TimedOut;
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        result.outcome = Outcome::Aborted;
    else
        result.outcome = Outcome::Failed;
    return result;
}
