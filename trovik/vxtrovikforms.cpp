// The query driver's ways to a result page: a URL of the definition, a form
// of the page submitted as a browser would, or a next-page link.

#include "vxtrovik.h"

#include <QtDebug>

#include "browserprofile.h"
#include "sesearchengine.h"
#include "troviklog.h"

namespace {

// Turns the current page text and the rules of a definition into one page request. The first-page
// and next-page methods each build an address, give up before any network traffic if it is empty,
// and otherwise hand it to requestPage, whose result they return. The form path walks the tags
// from the form's start to its end and collects fields into the request as they come; the link
// path walks backwards from a marker to the anchor around it. Both cut tags and attributes out of
// _client._text with short-lived vxDetector objects, passing a position by reference so that each
// step resumes where the last one stopped.
constexpr int TagOptions = vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace;

// Ids given to the detector in extractRequestFromForm and read back through id() to choose the
// handler. Detectors elsewhere pass -1 where the id plays no part.
enum FormTag
{
    FormStart,
    Input,
    Select,
    Textarea,
    FormEnd
};

// A marker with start and length both zero stands for no match. A match at the very start of the
// text still counts, because its length is not zero.
bool isFound(const vxMarker &marker)
{
    return marker.start() != 0 || marker.length() != 0;
}

// The value of an attribute whose "=" ends just before position: quoted by
// double or single quotes, or ended by a blank or ">". ended is false when
// the value has no end.
QString attributeValue(const QString &tag, int position, bool &ended)
{
    // For the tag text ` name="my q">` and position 6, the quote moves the start to 7, the closing
    // quote is found at 11, and mid(7, 4) gives "my q". For ` name=q>` the start stays 6, ">" is
    // found at 7, and the value is "q".
    vxDetector detector;
    // An "=" at the very end of the tag leaves position at tag.size(), where at() may not read;
    // the null character then takes the unquoted branch.
    const QChar c = position < tag.size() ? tag.at(position) : QChar();
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        ++position;
        // Just the quote that opened the value ends it, so the other kind, blanks and ">" may
        // stand inside.
        detector.addMarker(-1, 0, QString(c), TagOptions);
    } else {
        // Without skipping white space, so that the blank itself ends the value.
        detector.addMarker(-1, 0, QStringLiteral(" "), vxMarker::CaseInsensitive);
        detector.addMarker(-1, 0, QStringLiteral(">"), TagOptions);
    }
    // Kept because the scan moves position on, while the value is measured from here.
    const int start = position;
    ended = detector.scan(tag, position);
    if (!ended)
        return QString();
    return tag.mid(start, detector.found().first().start() - start);
}

} // namespace

bool vxTrovik::firstPageByUrl(const seFirstUrl &rule, bool usesFrameSet, const seFrameSet &frameSet)
{
    Q_UNUSED(usesFrameSet)
    Q_UNUSED(frameSet)
    const vxUrl url(replaceTokens(rule._Url, true));
    if (url.isEmpty()) {
        trovikLog->write(QStringLiteral("firstPageByUrl has an empty url"));
        return false;
    }
    return requestPage(vxPageRequest(url, rule._Method));
}

// The page that holds the form must already be in _client._text, because the form is read from
// there and not fetched here.
bool vxTrovik::firstPageByForm(const seForm &form, bool usesFrameSet, const seFrameSet &frameSet)
{
    Q_UNUSED(usesFrameSet)
    Q_UNUSED(frameSet)
    vxPageRequest request;
    if (!extractRequestFromForm(request, form))
        return false;
    return requestPage(request);
}

// Placeholders in the form's field values are resolved while the request is built, so they see the
// counters as they stand before the next page is fetched.
bool vxTrovik::nextPageByForm(const seForm &form)
{
    vxPageRequest request;
    if (!extractRequestFromForm(request, form)) {
        trovikLog->write(QStringLiteral("nextPageByForm failed!"));
        return false;
    }
    return requestPage(request);
}

bool vxTrovik::nextPageByLink(const seLink &link)
{
    const QString &text = _client._text;
    const int position = startAfter(link.seStartAfter, text, 0);
    // The empty string covers each way of failing: no marker, no anchor before it, or an anchor
    // without a usable href.
    const QString address = extractLinkHref(link.seStartMarkers, text, position);
    if (address.isEmpty()) {
        trovikLog->write(QStringLiteral("nextPageByLink failed: link=\"%1\"").arg(loggableUrl(address)));
        return false;
    }
    // Method 0 makes doRequest use get.
    return requestPage(vxPageRequest(vxUrl(address), 0));
}

// A rule without start markers skips the test below and asks for a page on each call, so the
// caller has to decide when to stop. A missing marker returns false without a log entry, unlike an
// empty address.
bool vxTrovik::nextPageByUrl(const seNextUrl &rule)
{
    const QString &text = _client._text;
    const int position = startAfter(rule.seStartAfter, text, 0);
    // Without the marker the current page shows no next page.
    if (!rule.seStartMarkers.empty() && !isFound(findStartMarker(rule.seStartMarkers, text, position)))
        return false;
    const vxUrl url(replaceTokens(rule._Url, true));
    if (url.isEmpty()) {
        trovikLog->write(QStringLiteral("nextPageByUrl failed: url=\"%1\"").arg(loggableUrl(url.toString())));
        return false;
    }
    return requestPage(vxPageRequest(url, rule._Method));
}

bool vxTrovik::extractRequestFromForm(vxPageRequest &request, const seForm &form)
{
    // The text is copied: the handlers read it while the request is built.
    const QString text = _client._text;
    // Reading begins here and stops at the first "</form>", wherever the start marker lies.
    // seStartAfter therefore has to lead past any earlier form on the page, or that form is the
    // one submitted.
    int position = startAfter(form.seStartAfter, text, 0);
    // The marker only proves that the form is there; reading starts before it.
    if (!isFound(findStartMarker(form.seStartMarkers, text, position))) {
        trovikLog->write(QStringLiteral("extractRequestFromForm could not find a start marker!"));
        return !request._address.isEmpty();
    }

    vxDetector detector;
    detector.addMarker(FormStart, 0, QStringLiteral("<form"), TagOptions);
    detector.addMarker(Input, 0, QStringLiteral("<input"), TagOptions);
    detector.addMarker(Select, 0, QStringLiteral("<select"), TagOptions);
    detector.addMarker(Textarea, 0, QStringLiteral("<textarea"), TagOptions);
    detector.addMarker(FormEnd, 1, QStringLiteral("</form>"), TagOptions);
    // Without a "</form>" the loop runs until no more of these tags are found, so fields further
    // down the page are collected too.
    while (detector.scan(text, position)) {
        const vxMarker found = detector.found().first();
        if (found.id() == FormEnd)
            break;
        // Puts position just behind the tag's name, which is where the handlers expect it; they
        // move it on past what they have read.
        position = found.end();
        switch (found.id()) {
        case FormStart:
            extractFormAttributes(request, form, text, position);
            break;
        case Input:
            extractInputAttributes(request, form, text, position);
            break;
        case Select:
            extractSelectAttributes(request, form, text, position);
            break;
        case Textarea:
            extractTextareaAttributes(request, form, text, position);
            break;
        default:
            break;
        }
    }
    // An address is all that makes the request usable; a form without fields is still submitted.
    return !request._address.isEmpty();
}

// Sets method and address, and has to run before the fields: addFormField chooses body or query by
// the method and stores the items in the address. Assigning the address replaces it whole, so
// anything collected from tags ahead of "<form" is dropped with the old one.
void vxTrovik::extractFormAttributes(
    vxPageRequest &request, const seForm &form, const QString &text, int &position)
{
    const QString tag = extractAttributeText(text, position);
    if (tag.isEmpty()) {
        qWarning("extractFormAttributes has no attribute text!");
        request._method = form._Method == 1 ? 0 : 1;
        request._address = vxUrl(form._Action);
        return;
    }

    // 0 in the definition leaves the method to the page; 1 forces get (request method 0) and other
    // values force post (request method 1).
    if (form._Method == 0)
        request.setMethod(getAttribute(QStringLiteral("method"), tag));
    else
        request._method = form._Method == 1 ? 0 : 1;

    // An action in the definition wins over the page's own, which is then not even looked up.
    if (form._Action.isEmpty()) {
        const QString action = getAttribute(QStringLiteral("action"), tag);
        if (!action.isEmpty())
            request._address = vxUrl(action);
        else
            qWarning("extractFormAttributes failed extracting the 'action' attribute!");
    } else {
        request._address = vxUrl(form._Action);
    }
}

// Adds at most one field per input, or up to three for an image button. Types not named below,
// such as "button", "reset" or "file", add nothing.
void vxTrovik::extractInputAttributes(
    vxPageRequest &request, const seForm &form, const QString &text, int &position)
{
    const QString tag = extractAttributeText(text, position);
    if (tag.isEmpty())
        return;
    const QString name = getAttribute(QStringLiteral("name"), tag);
    if (name.isEmpty()) {
        qWarning("extractInputAttributes couldn't find the required 'name' attribute!");
        return;
    }
    const QString value = getAttribute(QStringLiteral("value"), tag);
    const QString type = getAttribute(QStringLiteral("type"), tag).toLower();
    if (type.isEmpty()) {
        qWarning("extractInputAttributes couldn't find the required 'type' attribute!");
        return;
    }

    // An unchecked box or radio button is left out altogether, as in a browser. It never reaches
    // addFormField, so a value for it in seFieldValues is not sent either. A checked box without a
    // value sends "on".
    if (type == QLatin1String("checkbox")) {
        if (containsMarker(QStringLiteral("checked"), tag))
            addFormField(request, form, name, value.isEmpty() ? QStringLiteral("on") : value);
    } else if (type == QLatin1String("radio")) {
        if (containsMarker(QStringLiteral("checked"), tag))
            addFormField(request, form, name, value);
    } else if (type == QLatin1String("hidden") || type == QLatin1String("text")
        || type == QLatin1String("password") || type == QLatin1String("submit")) {
        addFormField(request, form, name, value);
    } else if (type == QLatin1String("image")) {
        // Only a browser that sends the click position of an image button.
        const auto agent = currentBrowser.uaHeaders.find(QStringLiteral("user-agent"));
        // A button named "go" gives "go.x" and "go.y", both 0. Each is a field name of its own to
        // addFormField, so a skip or a replacement must name it with its suffix.
        if (agent != currentBrowser.uaHeaders.end() && agent->second.contains(QLatin1String("Firefox"))) {
            addFormField(request, form, name + QLatin1String(".x"), QStringLiteral("0"));
            addFormField(request, form, name + QLatin1String(".y"), QStringLiteral("0"));
            if (!value.isEmpty())
                addFormField(request, form, name, value);
        }
    }
}

// Adds one field for each option marked as selected, so a list with several choices can send the
// same name more than once.
void vxTrovik::extractSelectAttributes(
    vxPageRequest &request, const seForm &form, const QString &text, int &position)
{
    const QString tag = extractAttributeText(text, position);
    if (tag.isEmpty())
        return;
    const QString name = getAttribute(QStringLiteral("name"), tag);
    if (name.isEmpty()) {
        qWarning("extractSelectAttributes couldn't find the required 'name' attribute!");
        return;
    }
    // The definition's value takes the place of any choice on the page, so the options need not be
    // read. The empty value passed on is only a filler that addFormField replaces.
    if (form.seFieldValues.count(name) != 0) {
        addFormField(request, form, name, QString());
        return;
    }

    vxDetector options;
    options.addMarker(0, 0, QStringLiteral("<option"), TagOptions);
    options.addMarker(1, 1, QStringLiteral("</select>"), TagOptions);
    while (options.scan(text, position)) {
        if (options.found().first().id() == 1)
            break;
        // Reads the rest of the option's tag and leaves position behind its ">", at the start of
        // the option's text.
        const QString option = extractAttributeText(text, position);
        if (!containsMarker(QStringLiteral("selected"), option))
            continue;
        const QString value = getAttribute(QStringLiteral("value"), option);
        if (!value.isEmpty()) {
            addFormField(request, form, name, value);
            continue;
        }
        // No value: the option's own text, up to whatever follows it.
        vxDetector ends;
        ends.addMarker(-1, 0, QStringLiteral("<option>"), TagOptions);
        ends.addMarker(-1, 0, QStringLiteral("</option>"), TagOptions);
        ends.addMarker(-1, 0, QStringLiteral("</select>"), TagOptions);
        // The scan works on a copy. If position itself moved past "</select>", the outer loop
        // would miss the end of this list and run on into the next one. For "<option
        // selected>10</option>" the text between position and the marker is "10".
        int textEnd = position;
        if (ends.scan(text, textEnd)) {
            addFormField(request, form, name, text.mid(position, ends.found().first().start() - position));
        } else {
            qWarning("extractSelectAttributes found an option with no default value!");
            addFormField(request, form, name, QStringLiteral(""));
        }
    }
}

void vxTrovik::extractTextareaAttributes(
    vxPageRequest &request, const seForm &form, const QString &text, int &position)
{
    const QString tag = extractAttributeText(text, position);
    if (tag.isEmpty())
        return;
    const QString name = getAttribute(QStringLiteral("name"), tag);
    if (name.isEmpty()) {
        qWarning("extractTextareaAttributes couldn't find the required 'name' attribute!");
        return;
    }
    if (form.seFieldValues.count(name) != 0) {
        addFormField(request, form, name, QString());
        return;
    }

    vxDetector end;
    end.addMarker(-1, 0, QStringLiteral("</textarea>"), TagOptions);
    // The scan moves position behind "</textarea>", so that tags typed inside the text are not
    // taken for fields of the form. The start is kept to cut the content out.
    const int start = position;
    if (end.scan(text, position))
        addFormField(request, form, name, text.mid(start, end.found().first().start() - start));
    else
        addFormField(request, form, name, QStringLiteral(""));
}

// The one place where the definition's skips and replacements are applied to a field.
// request._method must be final by now, since items already stored are not moved between query and
// body.
void vxTrovik::addFormField(
    vxPageRequest &request, const seForm &form, const QString &name, const QString &value) const
{
    // Looked up in lower case, so entries of seSkipValues have to be lower case to match. A skip
    // is tested first and wins over a replacement for the same name.
    if (form.seSkipValues.count(name.toLower()) != 0)
        return;
    QString sent = value;
    const auto replacement = form.seFieldValues.find(name);
    // The replacement is looked up by the name as the page spells it, and is sent even when it is
    // empty. Keywords go in unencoded here, unlike in a URL rule: "[[KEYWORDS]]" with the keyword
    // "red shoes" gives "red shoes".
    if (replacement != form.seFieldValues.end())
        sent = replaceTokens(replacement->second, false);
    if (request._method != 0)
        request._address.addPostItem(name, sent);
    else
        request._address.addQueryItem(name, sent);
}

// Expects position behind the tag's name and returns the rest up to and including ">", so "<input
// name=q>" gives " name=q>". attributeValue needs that ">" to end a last unquoted value. Even a
// bare "<form>" yields ">", so an empty result means that the tag was not closed.
QString vxTrovik::extractAttributeText(const QString &text, int &position)
{
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral(">"), TagOptions);
    detector.addMarker(-1, 1, QStringLiteral("<"), TagOptions);
    const int start = position;
    if (!detector.scan(text, position))
        return QString();
    const vxMarker &found = detector.found().first();
    // Group 1 is the "<" of another tag, met before this one was closed.
    if (found.group() != 0) {
        qWarning("extractAttributeText couldn't find a '>' marker to end the tag!");
        return QString();
    }
    return text.mid(start, found.end() - start);
}

// An absent attribute, an empty one and one without an end all come back empty; callers can't tell
// them apart.
QString vxTrovik::getAttribute(const QString &name, const QString &tag)
{
    vxDetector detector;
    detector.addMarker(-1, 0, name + QLatin1Char('='), TagOptions);
    int position = 0;
    if (!detector.scan(tag, position)) {
        qDebug("Attribute '%s' not found", qPrintable(name.left(4096)));
        return QString();
    }
    bool ended = false;
    const QString value = attributeValue(tag, position, ended);
    if (!ended)
        qDebug("No value for '%s'", qPrintable(name.left(4096)));
    return value;
}

// Finds the sequence anywhere in the text, ignoring case, which serves attributes that need no
// value: "checked" matches both a bare "checked" and checked="checked".
bool vxTrovik::containsMarker(const QString &sequence, const QString &text)
{
    vxDetector detector;
    detector.addMarker(-1, 0, sequence, TagOptions);
    int position = 0;
    return detector.scan(text, position);
}

// The text has to be _client._text, because getPriorTag searches that page with offsets found in
// this one. In `<a href="/p2"><b>Next</b></a>` with the marker "Next", the walk meets "<b>", then
// the anchor, and returns "/p2". A marker that ends inside the anchor's tag, well short of its
// ">", makes the walk start at the tag before it.
QString vxTrovik::extractLinkHref(const seStartMarkers &markers, const QString &text, int position) const
{
    const vxMarker marker = findStartMarker(markers, text, position);
    if (!isFound(marker))
        return QString();
    int q = marker.end();
    QString tag = getPriorTag(q);
    while (!tag.isEmpty() && !isAnchorTag(tag))
        tag = getPriorTag(q);
    if (tag.isEmpty()) {
        trovikLog->write(QStringLiteral("extractLinkHref found no anchor tag!"));
        return QString();
    }
    return extractHrefFromAnchor(tag);
}

// Returns the last tag closed at or before position and moves position in front of its ">", so
// repeated calls step back through the page. Each call finds an earlier ">" or returns an empty
// string, which is what ends the loop in extractLinkHref.
QString vxTrovik::getPriorTag(int &position) const
{
    const QString &text = _client._text;
    if (text.isEmpty()) {
        position = 0;
        trovikLog->write(QStringLiteral("getPriorTag No closing '>' found in next page link!"));
        return QString();
    }
    // A marker at the end of the page gives a position equal to the size, one past the last
    // character. The lower bound matters too: lastIndexOf counts a negative start from the end of
    // the text. The empty page is handled above because its upper bound would be -1.
    position = qBound(0, position, int(text.size()) - 1);
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'), position);
    if (close < 0) {
        position = 0;
        trovikLog->write(QStringLiteral("getPriorTag No closing '>' found in next page link!"));
        return QString();
    }
    position = int(close);
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'), close);
    if (open < 0) {
        trovikLog->write(QStringLiteral("getPriorTag No opening '<' found in next page link!"));
        return QString();
    }
    position = qMax(0, int(close) - 1);
    return text.mid(open, close - open + 1);
}

bool vxTrovik::isAnchorTag(const QString &tag)
{
    if (tag.size() < 2)
        return false;
    // Skips the "<" and looks at what follows. "</a>" fails because it goes on with "/", so the
    // ends of earlier links are passed over.
    return tag.mid(1).trimmed().toLower().startsWith(QLatin1Char('a'));
}

QString vxTrovik::extractHrefFromAnchor(const QString &tag)
{
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral("href="), TagOptions);
    int position = 0;
    if (!detector.scan(tag, position)) {
        trovikLog->write(QStringLiteral("extractHrefFromAnchor couldn't find href text"));
        return QString();
    }
    bool ended = false;
    const QString value = attributeValue(tag, position, ended);
    // Unlike getAttribute, this logs an href without an end to the driver's own log, where a
    // failed next page is also reported.
    if (!ended) {
        trovikLog->write(QStringLiteral("extractHrefFromAnchor couldn't find href"));
        return QString();
    }
    return value;
}
