// Keywords taken from a web page: its meta keywords or its title.
#include "vxdetaillistview.h"

#include <QInputDialog>
#include <QPointer>
#include <QSqlQuery>

#include "vxdatabaselocker.h"
#include "vxdetector.h"
#include "vxhtmlentities.h"
#include "vxhttp.h"
#include "vxlistsupport.h"
#include "vxurl.h"

namespace {

constexpr int kCaseInsensitiveSkipBlanks = vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace;
constexpr int kSkipBlanksAndQuotes
    = kCaseInsensitiveSkipBlanks | vxMarker::SkipDoubleQuotes | vxMarker::SkipSingleQuotes;

// A comma anywhere makes the comma the separator, so "red shoes, blue" gives "red shoes" and "
// blue", with the blank kept. Without one, blanks separate. If that yields fewer than two parts,
// no-break spaces are tried, which decoded HTML may hold in place of blanks; a single word still
// comes back as one part.
QStringList splitKeywords(const QString &value)
{
    if (value.contains(QLatin1Char(',')))
        return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        parts = value.split(QChar(0x00A0), Qt::SkipEmptyParts);
    return parts;
}

} // namespace

// Works in two passes over one detector. The first remembers the latest meta tag until a keywords
// name turns up, the second goes back to that tag for its content. For <meta content="a,b"
// name="keywords"> the name is found last, the search restarts at the tag, and the list becomes
// "a" and "b". Where no value is found, keywords keeps what the caller passed in.
void vxDetailListView::metaKeywords(const QString &page, QStringList &keywords)
{
    if (page.isEmpty())
        return;
    vxDetector detector;
    // Group 0 marks the end of the head, group 1 the opening of a tag and group 2 the name looked
    // for. The loop acts on the group, so both spellings of the name share one branch.
    detector.addMarker(-1, 0, QStringLiteral("</head"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 0, QStringLiteral("<body"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 1, QStringLiteral("<meta"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 2, QStringLiteral("name=keywords"), kSkipBlanksAndQuotes);
    detector.addMarker(-1, 2, QStringLiteral("http-equiv=keywords"), kSkipBlanksAndQuotes);
    vxMarker meta;
    bool haveMeta = false;
    int position = 0;
    while (detector.scan(page, position)) {
        const vxMarker found = detector.found().first();
        if (found.group() == 0)
            return; // the head ended
        if (found.group() == 1) {
            meta = found;
            haveMeta = true;
            continue;
        }
        if (found.group() != 2 || !haveMeta)
            continue;
        // The content attribute may stand before or after the name.
        detector.removeGroup(1);
        // Both groups must go before the second pass, or the search would stop again at the same
        // tag or name instead of at the content attribute. The group 0 markers stay and still end
        // the search.
        detector.removeGroup(2);
        detector.addMarker(-1, 1, QStringLiteral("content="), kCaseInsensitiveSkipBlanks);
        position = meta.start();
        if (!detector.scan(page, position) || detector.found().first().group() == 0)
            return;
        detector.removeMarker(QStringLiteral("content="));
        // scan() has moved position past "content=", so the value, or its opening quote, begins
        // here. A quoted value ends at the same kind of quote, so an apostrophe inside double
        // quotes does not cut it; an unquoted one runs to the closing bracket.
        int start = position;
        QString closing = QStringLiteral(">");
        if (start < page.size()
            && (page.at(start) == QLatin1Char('"') || page.at(start) == QLatin1Char('\''))) {
            closing = page.at(start);
            ++start;
        }
        detector.addMarker(-1, 1, closing, kCaseInsensitiveSkipBlanks);
        position = start;
        // Without a closing marker the value runs to the end of the page. The end is kept from
        // falling before start, because a negative length would make mid() return the whole rest
        // of the page.
        int end = int(page.size());
        if (detector.scan(page, position))
            end = std::max(start, detector.found().first().start());
        const QString value = vxHTMLEntities().decode(page.mid(start, end - start));
        keywords = splitKeywords(value);
        return;
    }
}

// Gives the decoded text between the title tags, or an empty string when the head ends first or a
// tag is lacking. In <title>Shop</title> the opening tag ends at 7 and the closing one starts at
// 11, so four characters are taken. Blanks are not trimmed here; extract() does that with
// cleanName().
QString vxDetailListView::pageTitle(const QString &page)
{
    if (page.isEmpty())
        return QString();
    vxDetector detector;
    detector.addMarker(-1, 0, QStringLiteral("</head"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 0, QStringLiteral("<body"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 1, QStringLiteral("<title>"), kCaseInsensitiveSkipBlanks);
    detector.addMarker(-1, 2, QStringLiteral("</title>"), kCaseInsensitiveSkipBlanks);
    vxMarker title;
    bool haveTitle = false;
    int position = 0;
    while (detector.scan(page, position)) {
        const vxMarker found = detector.found().first();
        if (found.group() == 0)
            return QString();
        if (found.group() == 1) {
            title = found;
            haveTitle = true;
        } else if (found.group() == 2 && haveTitle) {
            return vxHTMLEntities().decode(page.mid(title.end(), found.start() - title.end()));
        }
    }
    return QString();
}

// Values outside the range are pulled to its nearer end: 0 becomes 1 and 900 becomes 300.
// extract() uses the result for both the idle and the total limit.
void vxDetailListView::setPageTimeout(int seconds)
{
    _pageTimeout = std::clamp(seconds, 1, 300);
}

void vxDetailListView::extractDetails()
{
    extract(false);
}

void vxDetailListView::extractDetailsTitle()
{
    extract(true);
}

void vxDetailListView::extract(bool title)
{
    // Events are handled while a page loads, so the command can come in again; _fetching turns the
    // second call away.
    if (_fetching || !acceptsNewDetails())
        return;
    const int categoryId = targetCategoryId();
    if (categoryId == -1)
        return;
    QString address = QStringLiteral("http://");
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.exec(QStringLiteral("SELECT name FROM urls WHERE url_id=1"));
            checkSqlError(&query, QStringLiteral("extractDetails"));
            if (query.next())
                address += QStringLiteral("www.") + query.value(0).toString();
        }
    }
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Import Keywords from Web page"));
    dialog.setLabelText(tr("Enter the Web page URL:"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(address);
    if (dialog.exec() != QDialog::Accepted)
        return;
    address = dialog.textValue();
    if (address.isEmpty())
        return;

    // The list may be destroyed during get(). After that no member may be touched, so self is
    // tested before _fetching is cleared.
    QPointer<vxDetailListView> self(this);
    QString page;
    {
        vxWaitCursor wait;
        _fetching = true;
        vxHttp http;
        http.setIdleTimeout(_pageTimeout);
        http.setTotalTimeout(_pageTimeout);
        // The window stays responsive while the page loads; it may even close.
        http.get(vxUrl(address));
        if (!self)
            return;
        // Cleared ahead of the returns below, or a failed load would block every later extraction.
        _fetching = false;
        const int status = http.response().statusCode();
        // An error page is no page.
        if (http.isReplyEmpty() || status < 200 || status > 299)
            return;
        page = http._text;
    }
    if (page.isEmpty())
        return;
    if (title) {
        QString name = vxListSql::cleanName(pageTitle(page));
        // The check takes the name by reference and can change it, so the text appended is the one
        // it leaves. -1 as the id means no existing detail. An answer of 1 accepts the name, while
        // -2 means the project could not be read, which the user is told.
        const int answer = name.isEmpty() ? -1 : validDetailItemText(name, -1);
        if (answer == -2)
            vxListSql::tellNotRead(this, checkFailure());
        if (answer != 1)
            return;
        // A title goes in as one entry, commas included, while keywords are split.
        appendDetails(categoryId, { QStringLiteral("\"%1\"").arg(name) });
        return;
    }
    QStringList keywords;
    metaKeywords(page, keywords);
    appendDetails(categoryId, keywords);
}
