// The query driver's page requests: placeholders, pauses, attempts, meta
// refreshes, cached pages and the two slots on the HTTP client.

#include "vxtrovik.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "browserprofile.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "trovikfiles.h"
#include "troviklog.h"
#include "trovikoptions.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"
#include "vxrand.h"

namespace {

QString cachedPagePath(const eoSearchEngine &options, int page)
{
    const QString name = jobFileName(
        QStringLiteral("%1.%2.%3.html").arg(options._EngineID).arg(options._RankingKeywordID).arg(page));
    return folders ? folders->cacheFilePath(name) : name;
}

// Text after the first "=" of text, trimmed, without surrounding quotes.
QString refreshTarget(const QString &text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    QString target = text.mid(equals + 1).trimmed();
    if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\'')))
        target.remove(0, 1);
    if (target.endsWith(QLatin1Char('"')) || target.endsWith(QLatin1Char('\'')))
        target.chop(1);
    return target.trimmed();
}

} // namespace

QString vxTrovik::replaceTokens(const QString &text, bool encodeKeywords) const
{
    // The definition's escapes belong to its own text: applied before anything
    // is put in, they never change a keyword ("back\slash") or a page item.
    QString definition = text;
    definition.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    definition.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    definition.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    definition.replace(QLatin1String("\\s"), QStringLiteral(" "));
    definition.replace(QChar(0x00B7), QLatin1Char(' '));

    // "^" parts a keyword in two only for a definition that asks for a second
    // keyword; anywhere else it is part of the keyword as typed ("a^b").
    QString first;
    QString second;
    if (_twoKeywords) {
        const QStringList parts = _options->_Keyword.split(QLatin1Char('^'), Qt::SkipEmptyParts);
        first = parts.isEmpty() ? QString() : parts.at(0).trimmed();
        second = parts.size() == 2 ? parts.at(1).trimmed() : QString();
    } else {
        first = _options->_Keyword.trimmed();
    }
    if (encodeKeywords) {
        first = encodeKeyword(first);
        second = encodeKeyword(second);
    }

    const auto header = _options->eoHeaders.find(QStringLiteral("accept-language"));
    const QString locale = header != _options->eoHeaders.end() ? header->second : QString();
    const auto entry = _results->rePages.find(int(_page));
    const rePageItems *items = entry != _results->rePages.end() ? &entry->second.rePageItems : nullptr;

    // The placeholder's value, or false to leave it in place.
    const auto valueOf = [&](const QString &name, QString &value) {
        if (name == QLatin1String("KEYWORDS"))
            value = first;
        else if (name == QLatin1String("KEYWORDS_2"))
            value = second;
        else if (name == QLatin1String("LOCALE"))
            value = locale;
        else if (name == QLatin1String("CURRENTPAGE"))
            value = QString::number(_page);
        else if (name == QLatin1String("NEXTPAGE"))
            value = QString::number(_page + 1);
        else if (name == QLatin1String("TOTALRESULTS"))
            value = QString::number(_naturalResults);
        else if (name == QLatin1String("CURRENTRESULT"))
            value = QString::number(_setResults);
        else if (name == QLatin1String("NEXTRESULT"))
            value = QString::number(_setResults + 1);
        else if (name.size() == 7 && name.startsWith(QLatin1String("TOKEN_"))
            && name.at(6) >= QLatin1Char('1') && name.at(6) <= QLatin1Char('5') && items) {
            const auto item = items->find(QStringLiteral("[[%1]]").arg(name));
            if (item == items->end())
                return false;
            value = item->second;
        } else {
            return false;
        }
        return true;
    };

    // One pass over the definition's text: what is put in is never searched
    // for placeholders again, so a keyword "[[NEXTPAGE]]" stays as typed.
    static const QRegularExpression placeholder(QStringLiteral("\\[\\[([A-Za-z0-9_]+)\\]\\]"));
    QString result;
    result.reserve(definition.size() + first.size());
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(definition);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString value;
        if (!valueOf(match.captured(1).toUpper(), value))
            continue;
        result += QStringView(definition).mid(done, match.capturedStart() - done);
        result += value;
        done = match.capturedEnd();
    }
    result += QStringView(definition).mid(done);
    return result;
}

QString vxTrovik::encodeKeyword(const QString &text) const
{
    return vxUrl::encodeFormValue(text, _encoding);
}

bool vxTrovik::requestPage(vxPageRequest request)
{
    if (request._address.isEmpty()) {
        trovikLog->write(QStringLiteral("requestPage has an empty request!"));
        return false;
    }
    if (!_client._previousUrl.isEmpty() && _options->_DelayMin > 0)
        pause(sleepDuration(_options->_DelayMin, _options->_DelayMax));

    int refreshes = 0;
    for (;;) {
        if (!doPageRequest(request))
            return false;
        if (!followMetaRefresh(request))
            return true;
        if (refreshes >= _options->_MaxRedirectsHtml)
            return true;
        ++refreshes;
    }
}

int vxTrovik::sleepDuration(int minimum, int maximum)
{
    if (maximum < 1)
        return minimum;
    // In 64 bits: the difference of two 32-bit values may not fit in 32.
    const qint64 difference = qAbs(qint64(maximum) - qint64(minimum));
    int duration = qMin(minimum, maximum);
    if (difference > 0) {
        vxSrand(unsigned(QDateTime::currentSecsSinceEpoch()));
        duration = int(duration + qint64(vxRand()) % difference);
    }
    if (duration > 300) {
        trovikLog->write(QStringLiteral("sleepDuration has crazy value! min=%1, max=%2, dur=%3")
                             .arg(minimum)
                             .arg(maximum)
                             .arg(duration));
    }
    return duration;
}

void vxTrovik::pause(int seconds)
{
    // No pause of the run is longer than an option may make it.
    const int halves = 2 * qBound(0, seconds, trovikLimits::maxSeconds);
    for (int i = 0; i < halves; ++i)
        sleep(500);
}

bool vxTrovik::doPageRequest(vxPageRequest request)
{
    int attempts = qMax(1, _options->_MaxAttempts);
    while (attempts > 0) {
        if (doRequest(request))
            return true;
        --attempts;
        for (int i = 0; i < 6; ++i)
            sleep(500);
        trovikLog->write(QStringLiteral("doRequest failed: attempts_left=%1").arg(attempts));
    }
    _requestFailed = true;
    trovikLog->write(
        QStringLiteral("doPageRequest failed: url=\"%1\"").arg(loggableUrl(_client._currentUrl.toString())));
    return false;
}

bool vxTrovik::doRequest(vxPageRequest request)
{
    if (_parse) {
        _client._text = readCachedPage(int(_page) + 1);
    } else {
        _stepStart = clock();
        switch (request._method) {
        case 1:
            _client.post(request._address, request._address.postData().toUtf8());
            break;
        case 0:
            _client.get(request._address);
            break;
        default:
            _client.head(request._address);
            break;
        }
        _downloadSeconds = (clock() - _stepStart) / 1000.0;
        if (_html)
            writeCachedPage(int(_page) + 1, _client._text);
    }
    if (_client._text.isEmpty()) {
        // The client tells a time-out only by the reply it leaves: no status
        // and nothing to read, after at least the limit on a whole page.
        const int limit = fetchTimeLimit(*_options);
        if (!_parse && !_client.response().isValid() && _downloadSeconds >= limit)
            trovikLog->write(
                QStringLiteral("doRequest gave up: the page took too long (over %1 s)").arg(limit));
        else
            trovikLog->write(QStringLiteral("doRequest returned an empty page"));
        return false;
    }
    // A robot check (403, 429), a missing page (404) or a server error with a
    // body is no result page: parsed, it would pass for a ranking without
    // the site. It fails the attempt like a dead connection.
    if (!_parse && !isSuccess(_client.response().statusCode())) {
        trovikLog->write(QStringLiteral("doRequest returned an error page: status %1")
                             .arg(_client.response().statusCode()));
        return false;
    }
    return true;
}

bool vxTrovik::followMetaRefresh(vxPageRequest &request)
{
    const QString &text = _client._text;
    if (text.isEmpty())
        return false;

    constexpr int options = vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace;
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral("</head"), options);
    detector.addMarker(-1, 0, QStringLiteral("<body"), options);
    for (const char *refresh : { "http-equiv=\"refresh\"", "name=\"refresh\"", "http-equiv='refresh'",
             "name='refresh'", "http-equiv=refresh", "name=refresh" })
        detector.addMarker(-1, 1, QLatin1String(refresh), options);

    int position = 0;
    if (!detector.scan(text, position) || detector.found().first().group() == 0)
        return false;

    detector.removeGroup(1);
    detector.addMarker(-1, 1, QStringLiteral("content="), options);
    if (!detector.scan(text, position))
        return false;
    const vxMarker content = detector.found().first();

    detector.removeGroup(1);
    detector.addMarker(-1, 1, QStringLiteral(">"), options);
    detector.addMarker(-1, 1, QStringLiteral("/>"), options);
    if (!detector.scan(text, position))
        return false;
    const vxMarker end = detector.found().first();

    QString value = text.mid(content.end(), qMax(0, end.start() - content.end())).trimmed();
    if (value.isEmpty())
        return false;
    if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('"')) || value.endsWith(QLatin1Char('\'')))
        value.chop(1);

    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    bool number = false;
    const uint delay = value.left(semicolon < 0 ? value.size() : semicolon).trimmed().toUInt(&number);
    // Everything after the "=" is the target, so a query string with its own
    // "=" and "&" stays whole.
    const QString target = semicolon < 0 ? QString() : refreshTarget(value.mid(semicolon + 1));
    if (target.isEmpty())
        return false;

    if (number && delay > 0)
        pause(int(qMin<qint64>(delay, qMax(0, _options->_MaxWaitHtml))));

    request._method = 0;
    request._address = request._address.resolve(vxUrl(target));
    trovikLog->write(QStringLiteral("Has meta refresh: page=%1, url=\"%2\"")
                         .arg(QString::number(_page), loggableUrl(request._address.toString())));
    return true;
}

QString vxTrovik::readCachedPage(int page) const
{
    const QString path = cachedPagePath(*_options, page);
    // A page is at most 64 MiB inflated; as UTF-8 it may take up to twice that.
    constexpr qint64 maxCachedPageSize = 128 * 1024 * 1024;
    QByteArray bytes;
    if (!readBoundedFile(path, maxCachedPageSize, bytes)) {
        trovikLog->write(QStringLiteral("Unable to open cached html file: %1").arg(path));
        return QString();
    }
    return QString::fromUtf8(bytes);
}

void vxTrovik::writeCachedPage(int page, const QString &text) const
{
    // Read back within the same run: no wait for the disk.
    vxOwnFile::save(cachedPagePath(*_options, page), text.toUtf8(), nullptr, false);
}

void vxTrovik::modifyRequestHeader(vxHttpRequestHeader &header)
{
    for (const auto &value : currentBrowser.uaHeaders)
        header.setValue(value.first, value.second);
    if (_definition->_GzipOff != 0)
        header.removeValue(QStringLiteral("accept-encoding"));
    _results->_UserAgent = header.value(QStringLiteral("user-agent"));
    _results->_Locale = header.value(QStringLiteral("accept-language"));
}

void vxTrovik::modifyRedirectRequest(
    const QString &from, const QString &location, QString &to, int count, bool &allow)
{
    Q_UNUSED(to)
    // The client refuses a redirect beyond its own limit before asking.
    allow = allow && count <= _options->_MaxRedirectsHttp;
    if (_options->_SendRedirects != 0) {
        // The results file keeps no user name or password of an address.
        _results->rePages[int(_page)].rePageRedirects[loggableUrl(from)]
            = QStringLiteral("Count: %1, Allow: %2, ULR: %3")
                  .arg(QString::number(count), QString::number(allow ? 1 : 0), loggableUrl(location));
    }
}
