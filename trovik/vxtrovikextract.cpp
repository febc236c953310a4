// The query driver's extraction: marker searches, tokens, page items and the
// result items of every result set.

#include "vxtrovik.h"

#include <QRegularExpression>

#include "researchengine.h"
#include "sesearchengine.h"
#include "troviklog.h"
#include "vxhtmlentities.h"

namespace {

// Bit 4 of a definition marker: its own text belongs to the cut.
constexpr int IncludeMarker = 4;
// End markers of a result-item scan have ids from here on.
constexpr int FirstEndId = 1000;

// A definition marker's option bits as the scanner's: 1 and 2 stay, 8
// (single quotes) and 16 (double quotes) swap places, 4 is not passed on.
int scannerOptions(int options)
{
    int result = options & (vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace);
    if (options & 8)
        result |= vxMarker::SkipSingleQuotes;
    if (options & 16)
        result |= vxMarker::SkipDoubleQuotes;
    return result;
}

bool isFound(const vxMarker &marker)
{
    return marker.start() != 0 || marker.length() != 0;
}

template <class Marker> bool isUsable(const Marker &marker)
{
    return marker._Disabled == 0 && !marker.isDefault();
}

// The definition marker a scanner marker was registered with. Start and end
// markers share their layout of options and extra text.
template <class Marker> const Marker &definitionOf(const vxMarker &marker)
{
    return *static_cast<const Marker *>(marker.data());
}

int optionsOf(const vxMarker &marker, bool isEnd)
{
    return isEnd ? definitionOf<seEndMarker>(marker)._Options : definitionOf<seStartMarker>(marker)._Options;
}

// Where the cut begins at a start marker, and ends at an end marker.
int cutStart(const vxMarker &start)
{
    return (definitionOf<seStartMarker>(start)._Options & IncludeMarker) ? start.start() : start.end();
}

int cutEnd(const vxMarker &end)
{
    return (definitionOf<seEndMarker>(end)._Options & IncludeMarker) ? end.end() : end.start();
}

// The registered domain of the URL's host in lower case; empty when it has none.
// Host names are case-insensitive: the host is lowered first, or "co" of a
// host written "CO.UK" would miss the second-level list.
QString registeredDomain(const QString &address)
{
    const vxUrl url(address);
    if (url.host().isEmpty())
        return QStringLiteral("");
    const QString domain
        = vxUrl(QStringLiteral("http://") + url.host().toLower() + QLatin1Char('/')).domain();
    return domain.isNull() ? QStringLiteral("") : domain.toLower();
}

} // namespace

int vxTrovik::startAfter(const seStartAfter &rule, const QString &text, int position) const
{
    if (rule._Disabled != 0 || rule._Marker.isEmpty())
        return position;

    vxDetector detector;
    detector.addMarker(-1, 1, replaceTokens(rule._Marker, false), scannerOptions(rule._Options));
    // An index of 1 or less means the first marker; counted down from at most INT_MAX.
    int remaining = qMax(1, rule._Index);
    int scanPosition = position;
    while (detector.scan(text, scanPosition)) {
        --remaining;
        if (remaining < 1)
            return detector.found().first().end();
    }
    trovikLog->write(QStringLiteral("startAfter needed to find %1 more markers").arg(remaining));
    return int(text.size());
}

template <class List>
int vxTrovik::initializeMarkers(
    vxDetector &detector, const List &markers, QMap<int, int> &hits, int firstId) const
{
    int id = firstId;
    for (const auto &marker : markers) {
        if (!isUsable(marker))
            continue;
        detector.addMarker(id, marker._Index, replaceTokens(marker._Marker, false),
            scannerOptions(marker._Options), &marker);
        hits[id] = 0;
        ++id;
    }
    return id - firstId;
}

int vxTrovik::initializeStartMarkers(
    vxDetector &detector, const seStartMarkers &markers, QMap<int, int> &hits, int firstId) const
{
    const int count = initializeMarkers(detector, markers, hits, firstId);
    if (count == 0)
        trovikLog->write(QStringLiteral("initializeStartMarkers passed no markers!"));
    return count;
}

int vxTrovik::initializeEndMarkers(
    vxDetector &detector, const seEndMarkers &markers, QMap<int, int> &hits, int firstId) const
{
    const int count = initializeMarkers(detector, markers, hits, firstId);
    if (count == 0)
        trovikLog->write(QStringLiteral("initializeEndMarkers passed no markers!"));
    return count;
}

template <class List>
vxMarker vxTrovik::findMarker(
    const List &markers, const QString &text, int position, const char *noMarkers) const
{
    vxDetector detector;
    QMap<int, int> hits;
    if (initializeMarkers(detector, markers, hits, 0) == 0) {
        trovikLog->write(QLatin1String(noMarkers));
        return vxMarker();
    }
    int scanPosition = position;
    while (detector.scan(text, scanPosition)) {
        const vxMarker &found = detector.found().first();
        const int count = ++hits[found.id()];
        if (found.group() == 0 || found.group() == count)
            return found;
    }
    return vxMarker();
}

vxMarker vxTrovik::findStartMarker(const seStartMarkers &markers, const QString &text, int position) const
{
    return findMarker(markers, text, position, "findStartMarker failed adding any start markers!");
}

vxMarker vxTrovik::findEndMarker(const seEndMarkers &markers, const QString &text, int position) const
{
    return findMarker(markers, text, position, "findEndMarker failed adding any end markers!");
}

QString vxTrovik::applyToken(const seToken &token, const QString &text, int position) const
{
    if (token._Disabled != 0 || token.isDefault())
        return QString();

    const int from = startAfter(token.seStartAfter, text, position);
    const vxMarker start = findStartMarker(token.seStartMarkers, text, from);
    if (!isFound(start))
        return QStringLiteral("");
    const int a = cutStart(start);
    const vxMarker end = findEndMarker(token.seEndMarkers, text, a);
    if (!isFound(end) || end.start() < start.end())
        return QStringLiteral("");
    const int b = cutEnd(end);

    QString result = text.mid(a, qMax(0, b - a));
    if (!result.isEmpty()) {
        if (token._Descape != 0)
            result = vxUrl::decodeForm(result);
        if (token._StripHTML != 0)
            result = stripHtml(result);
        if (token._ConvertEntities != 0)
            result = decodeEntities(result);
        if (token._SimplifyWhiteSpace != 0)
            result = result.simplified();
        if (token._StripWhiteSpace != 0) {
            result.remove(QChar(0x00A0));
            result.remove(QLatin1Char(' '));
        }
        const QString &prefix = definitionOf<seStartMarker>(start)._ExtraText;
        if (!prefix.isEmpty())
            result.prepend(prefix);
        const QString &suffix = definitionOf<seEndMarker>(end)._ExtraText;
        if (!suffix.isEmpty())
            result.append(suffix);
    }
    return result;
}

QString vxTrovik::stripHtml(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text.at(i) != QLatin1Char('<')) {
            result += text.at(i);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < size && text.at(j) != QLatin1Char('>') && text.at(j) != QLatin1Char('<'))
            ++j;
        if (j >= size)
            break; // an unfinished tag at the end is dropped
        if (text.at(j) == QLatin1Char('<')) {
            // Not a tag after all: keep it as text and start again at the second "<".
            result += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        if (QStringView(text).mid(i, j - i + 1).startsWith(QLatin1String("<br"), Qt::CaseInsensitive))
            result += QLatin1Char(' ');
        i = j + 1;
    }
    return result;
}

QString vxTrovik::decodeEntities(const QString &text)
{
    return vxHTMLEntities().decode(text);
}

bool vxTrovik::matchesExpression(const QString &expression, const QString &text)
{
    if (expression.isEmpty())
        return true;
    // Unicode classes, as the old expression classes had; a pattern that fails
    // to compile or hits the engine's match limit counts as no match.
    const QRegularExpression pattern(expression, QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid())
        return false;
    const QRegularExpressionMatch match = pattern.match(
        text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() && match.capturedStart() == 0;
}

void vxTrovik::parsePageItems(const sePageTokens &pageTokens, rePageItems &pageItems)
{
    const auto all = pageTokens.find(QStringLiteral("all"));
    if (all != pageTokens.end()) {
        extractPageTokens(all->second, pageItems, _client._text);
        if (pageItems.empty())
            trovikLog->write(QStringLiteral("No page items found on page %1 for 'all'").arg(_page));
    }
    const auto own = pageTokens.find(QString::number(_page));
    if (own != pageTokens.end()) {
        extractPageTokens(own->second, pageItems, _client._text);
        if (pageItems.empty())
            trovikLog->write(QStringLiteral("No page items found on page %1").arg(_page));
    }
}

int vxTrovik::extractPageTokens(const seTokens &tokens, rePageItems &pageItems, const QString &text)
{
    for (const auto &token : tokens) {
        if (token.second._Disabled != 0)
            continue;
        const QString value = applyToken(token.second, text, 0);
        if (!value.isEmpty() && matchesExpression(token.second._MatchExpression, value))
            pageItems[token.first] = value;
    }
    return int(pageItems.size());
}

void vxTrovik::parseResultSets(const seResultSets &sets, reResultSets &resultSets)
{
    for (const auto &set : sets) {
        _setResults = 0;
        parseResultSet(set.first, set.second, resultSets);
        if (set.first == QLatin1String("natural") && set.second._Disabled == 0) {
            const auto n = quint32(resultSets[set.first].size());
            _naturalResults += n;
            if (n % 10 != 0)
                trovikLog->write(QStringLiteral("ResultSet=%1, Page=%2, Results=%3")
                                     .arg(set.first, QString::number(_page), QString::number(n)));
        }
    }
}

void vxTrovik::parseResultSet(const QString &name, const seResultSet &set, reResultSets &resultSets)
{
    if (set._Disabled != 0)
        return;
    const QString &text = _client._text;

    int position = startAfter(set.seStartAfter, text, 0);
    if (!set.seSetMarkers.seStartMarkers.empty()) {
        const vxMarker start = findStartMarker(set.seSetMarkers.seStartMarkers, text, position);
        if (!isFound(start)) {
            trovikLog->write(
                QStringLiteral("Skipping result set '%1' because no start markers found!").arg(name));
            return;
        }
        position = cutStart(start);
    }

    int regionEnd = int(text.size());
    if (!set.seSetMarkers.seEndMarkers.empty()) {
        const vxMarker end = findEndMarker(set.seSetMarkers.seEndMarkers, text, position);
        if (!isFound(end)) {
            trovikLog->write(
                QStringLiteral("Skipping result set '%1' because no end markers found!").arg(name));
            return;
        }
        regionEnd = cutEnd(end);
    }

    const QString region = text.mid(position, qMax(0, regionEnd - position));
    if (region.isEmpty()) {
        trovikLog->write(QStringLiteral("parseResultSet found no text to parse! pos=%1, len=%2")
                             .arg(position)
                             .arg(text.size()));
        return;
    }
    parseResultItems(set.seResultMarkers, set.seResultItems, name, resultSets, region);
}

void vxTrovik::parseResultItems(const seResultMarkers &markers, const seResultItems &items,
    const QString &name, reResultSets &resultSets, const QString &region)
{
    vxDetector detector;
    QMap<int, int> hits;
    const int startCount = initializeStartMarkers(detector, markers.seStartMarkers, hits, 0);
    const int endCount = initializeEndMarkers(detector, markers.seEndMarkers, hits, FirstEndId);
    if (startCount == 0 || endCount == 0)
        trovikLog->write(QStringLiteral("parseResultItems is missing markers: sm=%1, em=%2")
                             .arg(startCount)
                             .arg(endCount));

    // Held by value: the scanner's markers are replaced below.
    bool pending = false;
    vxMarker pendingStart;
    int cut = 0;
    int position = 0;
    while (detector.scan(region, position)) {
        const vxMarker found = detector.found().first();
        const int count = ++hits[found.id()];
        if (found.group() != 0 && found.group() != count)
            continue;
        const bool isEnd = found.id() >= FirstEndId;

        if (!pending) {
            if (!isEnd) {
                pendingStart = found;
                pending = true;
            }
            continue;
        }

        const bool includeStart = optionsOf(pendingStart, false) & IncludeMarker;
        const int a = includeStart ? pendingStart.start() : pendingStart.end();
        int b;
        if (isEnd) {
            b = (optionsOf(found, true) & IncludeMarker) ? found.end() : found.start();
            pending = false;
        } else {
            b = includeStart ? found.end() : found.start();
            pendingStart = found;
        }

        if (a == 0 || b == 0) {
            trovikLog->write(QStringLiteral("rc or rend is 0! rc=%1, rend=%2").arg(a).arg(b));
        } else {
            extractResultItem(items, name, resultSets, region.mid(a, qMax(0, b - a)));
            ++cut;
        }

        // The start markers count their occurrences afresh for the next item.
        hits.clear();
        for (int id = 0; id < startCount; ++id)
            detector.removeMarkerById(id);
        initializeMarkers(detector, markers.seStartMarkers, hits, 0);
    }
    if (cut == 0)
        trovikLog->write(QStringLiteral("parseResultItems found no items to parse for '%1'").arg(name));
}

void vxTrovik::extractResultItem(
    const seResultItems &items, const QString &name, reResultSets &resultSets, const QString &itemText)
{
    reResultItems item;
    for (const auto &field : items) {
        const seToken &token = field.second.seToken;
        if (token._Disabled != 0 || token.isDefault())
            continue;
        const QString value = applyToken(token, itemText, 0);
        if (value.isEmpty()) {
            // All values at once: a "%2" in a name of the definition stays as it is.
            trovikLog->write(
                QStringLiteral("ResultSet=%1, Page=%2, Result=%3, '%4' is empty!")
                    .arg(name, QString::number(_page), QString::number(_setResults + 1), field.first));
            continue;
        }
        item[field.first] = value;
        if (field.first == QLatin1String("url"))
            item[QStringLiteral("host")] = registeredDomain(value);
    }
    ++_setResults;
    resultSets[name].push_back(item);
}
