// The query driver: construction, the page loop and its timings.
// Page requests, extraction and forms are in vxtrovik*.cpp beside this file.

#include "vxtrovik.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include "browserprofile.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "troviklog.h"
#include "trovikoptions.h"
#include "vxcommandline.h"

namespace {

// Started when the program is loaded, so clock() counts from the process start.
const QElapsedTimer processClock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

void threadSleep(int milliseconds)
{
    QThread::msleep(ulong(milliseconds));
}

vxTrovik::SleepFunction sleepFunction = threadSleep;

} // namespace

qint32 vxTrovik::clock()
{
    return qint32(processClock.elapsed());
}

void vxTrovik::setSleepFunction(SleepFunction function)
{
    sleepFunction = function ? function : threadSleep;
}

void vxTrovik::sleep(int milliseconds)
{
    sleepFunction(milliseconds);
}

vxTrovik::vxTrovik(seSearchEngine *definition, eoSearchEngine *options, reSearchEngine *results)
    : QObject(nullptr)
    , _definition(definition)
    , _options(options)
    , _results(results)
{
    if (cmdLine) {
        _parse = cmdLine->hasOption(QStringLiteral("parse"));
        _html = cmdLine->hasOption(QStringLiteral("html"));
    }

    _twoKeywords = _definition->toString().contains(QLatin1String("[[KEYWORDS_2]]"), Qt::CaseInsensitive);

    _results->_EngineID = _options->_EngineID;
    _results->_Keyword = _options->_Keyword;
    _results->_TrovikVersion = QStringLiteral("6.0.1");
    _results->_StartTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));

    _client._headerOrder = currentBrowser._HeaderOrder;
    setFetchLimits(_client, *_options);

    // The cookie file is written when the client goes, after the run.
    _client.setFileProblemLog([](const QString &line) { trovikLog->write(line); });
    connect(&_client, &vxHttp::modifyRequestHeader, this, &vxTrovik::modifyRequestHeader);
    connect(&_client, &vxHttp::modifyRedirectRequest, this, &vxTrovik::modifyRedirectRequest);
}

vxTrovik::~vxTrovik() = default;

bool vxTrovik::isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool vxTrovik::run()
{
    _runStart = clock();
    _page = 0;
    _naturalResults = 0;
    _requestFailed = false;
    _homePageFailed = false;
    _fetchFailed = false;

    const seRanking &ranking = _definition->seRanking;
    if (getFirstPage(ranking.seFirstPage)) {
        for (;;) {
            ++_page;
            parsePage(ranking.sePageTokens, ranking.seResultSets);
            if (pageLimitReached())
                break;
            if (!getNextPage(ranking.seNextPage)) {
                trovikLog->write(QStringLiteral("Failed moving from page %1 to page %2!")
                                     .arg(QString::number(_page), QString::number(_page + 1)));
                break;
            }
        }
    } else {
        // A form of the home page cannot be read from a home page that never came.
        const bool homePageNeeded = ranking.seFirstPage._Type == 1;
        _fetchFailed = homePageNeeded && _homePageFailed;
    }
    // A next page that could not be fetched is as much a failure as the first:
    // the earlier pages alone would report every later position as not found.
    // A page without a next-page link simply ends the ranking.
    _fetchFailed = _fetchFailed || _requestFailed;

    _results->_TotalSeconds = (clock() - _runStart) / 1000.0;
    return true;
}

bool vxTrovik::getFirstPage(const seFirstPage &description)
{
    if (description.seFirstUrl._DownloadHomePage != 0 || description._Type == 1) {
        _stepStart = clock();
        if (_parse)
            _client._text = readCachedPage(int(_page));
        else
            _client.get(vxUrl(_definition->_HomePage));
        _encoding = _client._charset;
        _results->_Encoding = _encoding;

        rePageResults &entry = _results->rePages[0];
        entry._DownloadSeconds = (clock() - _stepStart) / 1000.0;
        if (_options->_SendPages != 0)
            entry._PageData = _client._text;
        if (_html && !_parse)
            writeCachedPage(0, _client._text);
        if (!_parse && !isSuccess(_client.response().statusCode()) && !_client._text.isEmpty()) {
            // A robot check or an error page holds no form to search with.
            trovikLog->write(
                QStringLiteral("HomePage is an error page: status %1").arg(_client.response().statusCode()));
            _client._text = QString();
        }
        if (_client._text.isEmpty()) {
            _homePageFailed = true;
            trovikLog->write(QStringLiteral("HomePage is empty!"));
        }
    }

    switch (description._Type) {
    case 0:
        return firstPageByUrl(description.seFirstUrl, description._UsesFrameSet != 0, description.seFrameSet);
    case 1:
        return firstPageByForm(description.seForm, description._UsesFrameSet != 0, description.seFrameSet);
    default:
        trovikLog->write(QStringLiteral("getFirstPage failed!"));
        return false;
    }
}

bool vxTrovik::getNextPage(const seNextPage &pages)
{
    const sePage *entry = nullptr;
    const auto own = pages.find(QString::number(_page));
    if (own != pages.end() && own->second._Disabled == 0) {
        entry = &own->second;
    } else {
        const auto all = pages.find(QStringLiteral("all"));
        if (all != pages.end() && all->second._Disabled == 0)
            entry = &all->second;
    }
    if (!entry) {
        trovikLog->write(QStringLiteral("Next page 'all' is disabled!"));
        trovikLog->write(QStringLiteral("getNextPage failed!"));
        return false;
    }

    switch (entry->_Type) {
    case 0:
        return nextPageByLink(entry->seLink);
    case 1:
        return nextPageByForm(entry->seForm);
    case 2:
        return nextPageByUrl(entry->seNextUrl);
    default:
        trovikLog->write(QStringLiteral("Next page has unknown page type: %1").arg(entry->_Type));
        trovikLog->write(QStringLiteral("getNextPage failed!"));
        return false;
    }
}

void vxTrovik::parsePage(const sePageTokens &pageTokens, const seResultSets &resultSets)
{
    rePageResults &entry = _results->rePages[int(_page)];
    entry._DownloadSeconds = _downloadSeconds;
    if (_options->_SendPages != 0)
        entry._PageData = _client._text;

    _stepStart = clock();
    parsePageItems(pageTokens, entry.rePageItems);
    parseResultSets(resultSets, entry.reResultSets);
    entry._ProcessSeconds = (clock() - _stepStart) / 1000.0;
}

bool vxTrovik::pageLimitReached()
{
    const int limit = _options->_PageLimit;
    if (limit < 1) {
        trovikLog->write(QStringLiteral("pageLimit has an invalid value: %1").arg(limit));
        // A negative limit compared as unsigned would never be reached: the run
        // could go on for ever. Any invalid limit ends it after the first page.
        return true;
    }
    return _page >= quint32(limit);
}
