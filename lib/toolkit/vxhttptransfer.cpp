/*
 * Runs HTTP exchanges on a reusable libcurl handle and sorts the end of each into an Outcome.
 * perform sets the options, then blocks in easyPerform while libcurl calls onHeader, onBody and
 * onProgress on the same thread. Those three share an Exchange on perform's stack: through it they
 * fill the Result, note when bytes last moved and record which limit was hit. Options stay on the
 * handle between calls, so perform sets the method afresh each time.
 */
#include "vxhttptransfer.h"

#include <chrono>
#include <type_traits>

#include <dlfcn.h>

#include <curl/curl.h>

namespace {

// libcurl is loaded on the first exchange, not linked: binding it and what
// it pulls in (TLS, Kerberos, LDAP, SSH ...) at start cost corvelle some 25
// million instructions, also in a run that never fetches a page (the SQL
// client libraries pull in the same; lib/database loads them on use too).
struct CurlApi
{
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Null when the library cannot be loaded or lacks a function. Stays loaded.
const CurlApi *curlApi()
{
    // The initialiser runs once, and threads arriving meanwhile wait for it. A failed load is
    // remembered too: later calls return null without a new attempt.
    static const CurlApi *const api = []() -> const CurlApi * {
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static CurlApi bound;
        const auto bind = [library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        if (!bind(bound.globalInit, "curl_global_init") || !bind(bound.easyInit, "curl_easy_init")
            || !bind(bound.easyCleanup, "curl_easy_cleanup") || !bind(bound.easySetopt, "curl_easy_setopt")
            || !bind(bound.easyPerform, "curl_easy_perform") || !bind(bound.easyStrerror, "curl_easy_strerror")
            || !bind(bound.slistAppend, "curl_slist_append") || !bind(bound.slistFreeAll, "curl_slist_free_all"))
            return nullptr;
        bound.globalInit(CURL_GLOBAL_DEFAULT);
        return &bound;
    }();
    return api;
}

using Clock = std::chrono::steady_clock;

// One perform call as the callbacks see it, passed to them as user; it must live until easyPerform
// returns.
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

// libcurl passes one header line per call without a terminating null, so the code goes by n.
// Returning anything but n ends the transfer; an oversized head sets no flag, so perform reports
// Failed.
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
    // sizeof(name) is 16, the 15 characters and the null. For "Content-Length: 42" with its CRLF,
    // n is 20, so the last 5 bytes are taken and trim to 42.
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
    // Checked before appending, so the body never exceeds the limit: with 90 bytes held and a
    // limit of 100, a chunk of 20 is refused whole. This also covers a body whose size was not
    // announced.
    if (x->result->body.size() + qint64(n) > x->request->bodyLimit) {
        x->tooLarge = true;
        return 0;
    }
    x->result->body.append(data, qsizetype(n));
    return n;
}

// libcurl calls this regularly even while nothing moves, which lets a silent connection be
// noticed. Both stops reach perform as CURLE_ABORTED_BY_CALLBACK; idle tells them apart.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *x = static_cast<Exchange *>(user);
    if (*x->abort)
        return 1;
    const Clock::time_point now = Clock::now();
    // Received bytes are noted in onHeader and onBody; sent ones show only here.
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

vxHttpTransfer::vxHttpTransfer() = default;

vxHttpTransfer::~vxHttpTransfer()
{
    if (_curl)
        curlApi()->easyCleanup(static_cast<CURL *>(_curl));
}

vxHttpTransfer::Result vxHttpTransfer::perform(const Request &request)
{
    Result result;
    const CurlApi *api = curlApi();
    if (api && !_curl)
        _curl = api->easyInit();
    CURL *curl = static_cast<CURL *>(_curl);
    if (!curl) {
        result.error = api ? QStringLiteral("libcurl could not start")
                           : QStringLiteral("libcurl (libcurl.so.4) could not be loaded");
        return result;
    }

    Exchange x;
    x.request = &request;
    x.result = &result;
    // The flag is not reset here: an abort() made before this call also counts, until
    // clearAbort().
    x.abort = &_abort;
    x.lastActivity = Clock::now();

    curl_slist *headers = nullptr;
    for (const QByteArray &line : request.headers)
        headers = api->slistAppend(headers, line.constData());

    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easySetopt(curl, CURLOPT_PROXY, ""); // never a proxy from the environment
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api->easySetopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    api->easySetopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L); // bodies stay as sent; vxHttpBody inflates
    api->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = request.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        api->easySetopt(curl, CURLOPT_CAINFO, caFile.constData());
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    api->easySetopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.bodyLimit));

    api->easySetopt(curl, CURLOPT_URL, request.url.constData());
    api->easySetopt(curl, CURLOPT_REQUEST_TARGET, request.target.constData());
    api->easySetopt(curl, CURLOPT_HTTPHEADER, headers);

    // HTTPGET also switches off the NOBODY a previous HEAD left on the handle; a leftover method
    // word is cleared beside it.
    api->easySetopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<const char *>(nullptr));
    api->easySetopt(curl, CURLOPT_HTTPGET, 1L);
    if (request.method == "HEAD") {
        api->easySetopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" || request.hasBody) {
        // Another method with a body also goes this way: a PUT is a POST with its word replaced.
        // POSTFIELDS is not copied, so request.body must stay unchanged until easyPerform returns.
        api->easySetopt(curl, CURLOPT_POST, 1L);
        api->easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        api->easySetopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        if (request.method != "POST")
            api->easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method != "GET") {
        api->easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    api->easySetopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api->easySetopt(curl, CURLOPT_HEADERDATA, &x);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &x);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &x);
    // Without this libcurl never calls onProgress, and neither abort() nor the idle limit would
    // work.
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);

    char errorText[CURL_ERROR_SIZE] = {};
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = api->easyPerform(curl);

    // The handle outlives these objects, so its pointers are dropped before the list is freed and
    // errorText goes out of scope.
    api->easySetopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    api->easySetopt(curl, CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    api->slistFreeAll(headers);

    // An HTTP error status such as 404 is Complete as well; only the transfer itself is judged.
    if (code == CURLE_OK) {
        result.outcome = Outcome::Complete;
        return result;
    }
    result.error = QString::fromLocal8Bit(*errorText ? errorText : api->easyStrerror(code));
    // The flags come before the general codes: a refusal by onBody arrives as a write error, which
    // would otherwise end as Failed, and an idle stop would pass for Aborted.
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
