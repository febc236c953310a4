#include "trovikoptions.h"

#include <QString>

#include "eosearchengine.h"
#include "troviklog.h"
#include "vxhttp.h"

namespace {

void clamp(const char *name, int &value, int low, int high)
{
    const int clamped = qBound(low, value, high);
    if (clamped == value)
        return;
    trovikLog->write(QStringLiteral("Option %1 out of range: %2, using %3")
                         .arg(QLatin1String(name), QString::number(value), QString::number(clamped)));
    value = clamped;
}

} // namespace

void clampOptions(eoSearchEngine &options)
{
    using namespace trovikLimits;
    clamp("_Timeout", options._Timeout, 0, maxSeconds);
    clamp("_MaxAttempts", options._MaxAttempts, 1, maxAttempts);
    clamp("_PageLimit", options._PageLimit, 1, maxPages);
    clamp("_DelayMin", options._DelayMin, 0, maxSeconds);
    clamp("_DelayMax", options._DelayMax, 0, maxSeconds);
    clamp("_MaxWaitHtml", options._MaxWaitHtml, 0, maxSeconds);
    clamp("_MaxRedirectsHtml", options._MaxRedirectsHtml, 0, maxRefreshes);
    clamp("_MaxRedirectsHttp", options._MaxRedirectsHttp, 0, vxHttp::maxRedirects);
}

int fetchTimeLimit(const eoSearchEngine &options)
{
    using namespace trovikLimits;
    const int idle = options._Timeout >= 1 ? qMin(options._Timeout, maxSeconds) : vxHttp::defaultIdleTimeout;
    return qBound(minFetchSeconds, fetchTimeFactor * idle, maxFetchSeconds);
}

void setFetchLimits(vxHttp &client, const eoSearchEngine &options)
{
    // A server that accepts and then stays silent must not hold the run for ever.
    if (options._Timeout >= 1)
        client.setIdleTimeout(options._Timeout);
    client.setTotalTimeout(fetchTimeLimit(options));
}
