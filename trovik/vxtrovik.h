#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include "vxdetector.h"
#include "vxhttp.h"
#include "vxpagerequest.h"

class eoSearchEngine;
class reSearchEngine;
class rePageItems;
class reResultSets;
class seFirstPage;
class seFirstUrl;
class seForm;
class seFrameSet;
class seLink;
class seNextPage;
class seNextUrl;
class sePageTokens;
class seResultItems;
class seResultMarkers;
class seResultSet;
class seResultSets;
class seSearchEngine;
class seStartAfter;
class seStartMarkers;
class seEndMarkers;
class seToken;
class seTokens;

// The query driver: fetches the result pages of one engine for one keyword
// and cuts them into page items and result items, filling the results
// document. One driver per run: construct, run() once, destroy. The three
// documents belong to the caller and outlive the driver.
//
// Every operation that reads "the page" reads the HTTP client's _text: the
// page fetched last, or with the option "parse" the cached page read in its
// place. Failures go to trovikLog, one line each; nothing is thrown.
//
// Positions are character indexes into the text they are given. A marker
// search that finds nothing returns a default vxMarker (start and length 0).
class vxTrovik : public QObject
{
    Q_OBJECT

public:
    vxTrovik(seSearchEngine *definition, eoSearchEngine *options, reSearchEngine *results);
    // Writes the HTTP client's cookie file; the documents are not touched.
    ~vxTrovik() override;

    // Always true: what was collected stays in the results.
    bool run();

    // A result page the run needed could not be fetched: every attempt at
    // it (or at the home page the first page's form comes from) gave no
    // page or an HTTP error page. The results then hold at most the pages
    // before it, which must not pass for the whole ranking. A page that was
    // fetched but held no results does not count.
    bool fetchFailed() const { return _fetchFailed; }

    // The page loop
    bool getFirstPage(const seFirstPage &description);
    bool getNextPage(const seNextPage &pages);
    void parsePage(const sePageTokens &pageTokens, const seResultSets &resultSets);
    bool pageLimitReached();

    // Page requests
    QString replaceTokens(const QString &text, bool encodeKeywords) const;
    QString encodeKeyword(const QString &text) const;
    bool requestPage(vxPageRequest request);
    bool doPageRequest(vxPageRequest request);
    bool doRequest(vxPageRequest request);
    bool followMetaRefresh(vxPageRequest &request);
    static int sleepDuration(int minimum, int maximum);
    static void pause(int seconds);
    QString readCachedPage(int page) const;
    void writeCachedPage(int page, const QString &text) const;

    // Extraction
    int startAfter(const seStartAfter &rule, const QString &text, int position) const;
    vxMarker findStartMarker(const seStartMarkers &markers, const QString &text, int position) const;
    vxMarker findEndMarker(const seEndMarkers &markers, const QString &text, int position) const;
    int initializeStartMarkers(
        vxDetector &detector, const seStartMarkers &markers, QMap<int, int> &hits, int firstId) const;
    int initializeEndMarkers(
        vxDetector &detector, const seEndMarkers &markers, QMap<int, int> &hits, int firstId) const;
    // Null when the token is disabled or default.
    QString applyToken(const seToken &token, const QString &text, int position) const;
    static QString stripHtml(const QString &text);
    static QString decodeEntities(const QString &text);
    static bool matchesExpression(const QString &expression, const QString &text);
    void parsePageItems(const sePageTokens &pageTokens, rePageItems &pageItems);
    int extractPageTokens(const seTokens &tokens, rePageItems &pageItems, const QString &text);
    void parseResultSets(const seResultSets &sets, reResultSets &resultSets);
    void parseResultSet(const QString &name, const seResultSet &set, reResultSets &resultSets);
    void parseResultItems(const seResultMarkers &markers, const seResultItems &items, const QString &name,
        reResultSets &resultSets, const QString &region);
    void extractResultItem(
        const seResultItems &items, const QString &name, reResultSets &resultSets, const QString &itemText);

    // Forms and links
    bool firstPageByUrl(const seFirstUrl &rule, bool usesFrameSet, const seFrameSet &frameSet);
    bool firstPageByForm(const seForm &form, bool usesFrameSet, const seFrameSet &frameSet);
    bool nextPageByLink(const seLink &link);
    bool nextPageByForm(const seForm &form);
    bool nextPageByUrl(const seNextUrl &rule);
    bool extractRequestFromForm(vxPageRequest &request, const seForm &form);
    void extractFormAttributes(
        vxPageRequest &request, const seForm &form, const QString &text, int &position);
    void extractInputAttributes(
        vxPageRequest &request, const seForm &form, const QString &text, int &position);
    void extractSelectAttributes(
        vxPageRequest &request, const seForm &form, const QString &text, int &position);
    void extractTextareaAttributes(
        vxPageRequest &request, const seForm &form, const QString &text, int &position);
    void addFormField(
        vxPageRequest &request, const seForm &form, const QString &name, const QString &value) const;
    static QString extractAttributeText(const QString &text, int &position);
    static QString getAttribute(const QString &name, const QString &tag);
    static bool containsMarker(const QString &sequence, const QString &text);
    QString extractLinkHref(const seStartMarkers &markers, const QString &text, int position) const;
    QString getPriorTag(int &position) const;
    static bool isAnchorTag(const QString &tag);
    static QString extractHrefFromAnchor(const QString &tag);

    vxHttp &client() { return _client; }
    const QString &pageText() const { return _client._text; }
    quint32 page() const { return _page; }

    // Milliseconds since the process started, on a monotonic clock.
    static qint32 clock();
    // Every wait of the driver goes through this; tests record instead of sleeping.
    using SleepFunction = void (*)(int milliseconds);
    static void setSleepFunction(SleepFunction function);

public slots:
    void modifyRequestHeader(vxHttpRequestHeader &header);
    void modifyRedirectRequest(
        const QString &from, const QString &location, QString &to, int count, bool &allow);

private:
    static void sleep(int milliseconds);
    // A final HTTP status that delivers the page asked for (2xx).
    static bool isSuccess(int status);
    template <class List>
    int initializeMarkers(vxDetector &detector, const List &markers, QMap<int, int> &hits, int firstId) const;
    template <class List>
    vxMarker findMarker(const List &markers, const QString &text, int position, const char *noMarkers) const;

    qint32 _stepStart = 0;
    qint32 _runStart = 0;
    double _downloadSeconds = 0;
    quint32 _page = 0;
    quint32 _setResults = 0;
    quint32 _naturalResults = 0;
    QString _encoding;
    vxHttp _client;
    seSearchEngine *_definition;
    eoSearchEngine *_options;
    reSearchEngine *_results;

    bool _twoKeywords = false; // the definition asks for [[KEYWORDS_2]]
    bool _parse = false; // command-line option "parse"
    bool _html = false; // command-line option "html"
    bool _requestFailed = false; // a page request ran out of attempts
    bool _homePageFailed = false; // the home page came back empty or as an error page
    bool _fetchFailed = false;
};
