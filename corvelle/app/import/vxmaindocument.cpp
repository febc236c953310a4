#include "vxmaindocument.h"

#include <algorithm>

#include <QDebug>

namespace {

// The deepest element nesting of an XML text, counted without parsing:
// start tags open a level, end tags and empty-element tags close one;
// comments, CDATA sections, processing instructions and declarations are
// skipped. Stops counting once limit is passed.
int elementDepth(const QString &text, int limit)
{
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    int depth = 0;
    int deepest = 0;
    auto skipPast = [&](const char *terminator) {
        const QLatin1String t(terminator);
        const int at = QStringView(p, end).indexOf(t);
        p = at < 0 ? end : p + at + t.size();
    };
    while (p < end) {
        if (*p != u'<') {
            ++p;
            continue;
        }
        const QStringView rest(p, end);
        if (rest.startsWith(QLatin1String("<!--"))) {
            skipPast("-->");
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            skipPast("]]>");
        } else if (rest.startsWith(QLatin1String("<?"))) {
            skipPast("?>");
        } else if (rest.startsWith(QLatin1String("<!"))) {
            skipPast(">");
        } else if (rest.startsWith(QLatin1String("</"))) {
            --depth;
            skipPast(">");
        } else {
            // A start tag; attribute values may hold '>' only inside quotes.
            ++p;
            QChar quote;
            while (p < end) {
                if (!quote.isNull()) {
                    if (*p == quote)
                        quote = QChar();
                } else if (*p == u'"' || *p == u'\'') {
                    quote = *p;
                } else if (*p == u'>') {
                    break;
                }
                ++p;
            }
            const bool empty = p < end && p[-1] == u'/';
            if (!empty && ++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            if (p < end)
                ++p;
        }
    }
    return deepest;
}

} // namespace

bool VXMainDocument::fromString(const QString &text)
{
    if (elementDepth(text, maxDepth) > maxDepth) {
        qDebug().noquote()
            << QStringLiteral("elements nested deeper than %1 in VXMainDocument").arg(maxDepth);
        return false;
    }
    return vxXmlDocument<VXMainDocument>::fromString(text);
}

namespace {

const struct
{
    const char *from;
    const char *to;
} kRewrites[] = {
    { "<l>", "" },
    { "</l>", "" },
    { "<s>", "" },
    { "</s>", "" },
    { "<m>", "" },
    { "</m>", "" },
    { "<F", "<_F" },
    { "</F", "</_F" },
    { "<i ", "<std::list " },
    { "__v=", "value=" },
    { "<cp ", "<std::map " },
    { "</cp>", "</std::map>" },
    { "__f=", "first=" },
};

} // namespace

// Each rewrite replaces every occurrence left to right in what the rewrite
// before it gave, as if over the whole text: it holds back the last
// characters of a piece that could begin an occurrence.
struct wqReformatStream::Stage
{
    QString from;
    QString to;
    QString held;

    QString feed(QString &&piece, bool last)
    {
        QString text = held.isEmpty() ? std::move(piece) : held + piece;
        held.clear();
        const qsizetype keep = last ? 0 : from.size() - 1;
        qsizetype at = text.indexOf(from);
        if (at < 0) {
            if (keep > 0) {
                const qsizetype cut = std::max<qsizetype>(0, text.size() - keep);
                held = text.mid(cut);
                text.truncate(cut);
            }
            return text;
        }
        QString out;
        out.reserve(text.size() + (to.size() > from.size() ? text.size() / 8 : 0));
        qsizetype done = 0;
        for (; at >= 0; at = text.indexOf(from, done)) {
            out.append(QStringView(text).mid(done, at - done));
            out.append(to);
            done = at + from.size();
        }
        const qsizetype cut = std::max(done, text.size() - keep);
        out.append(QStringView(text).mid(done, cut - done));
        held = text.mid(cut);
        return out;
    }
};

namespace {

// Wrappers: the first six rewrites, which remove them.
bool isWrapperAt(QStringView text, qsizetype at, qsizetype &length)
{
    for (const auto &rewrite : kRewrites) {
        if (*rewrite.to)
            break;
        const QLatin1String wrapper(rewrite.from);
        if (text.mid(at).startsWith(wrapper)) {
            length = wrapper.size();
            return true;
        }
    }
    return false;
}

// Where a text can be cut so that no rewrite ever sees an occurrence across
// the cut, in the text as each rewrite before it left it: right after a '>'
// that ends no wrapper. Every rewrite's text ends in '>' only where it ends
// whole, and that '>' stays in every later text. 0 when there is none.
qsizetype lastSafeCut(const QString &text)
{
    for (qsizetype at = text.lastIndexOf(u'>'); at >= 0; at = at > 0 ? text.lastIndexOf(u'>', at - 1) : -1) {
        qsizetype length = 0;
        bool endsWrapper = false;
        for (qsizetype from = std::max<qsizetype>(0, at - 3); from < at && !endsWrapper; ++from)
            endsWrapper = isWrapperAt(text, from, length) && from + length == at + 1;
        if (!endsWrapper)
            return at + 1;
    }
    return 0;
}

// Which pattern begins at p, told by its characters rather than by thirteen
// comparisons: 0 for none, else its length, with to its replacement (empty
// for a wrapper).
int patternAt(const QChar *p, const QChar *end, const char *&to)
{
    const qsizetype left = end - p;
    auto is = [&](qsizetype at, char16_t c) { return at < left && p[at] == c; };
    if (*p == u'_') {
        if (!is(1, u'_') || !is(3, u'='))
            return 0;
        to = is(2, u'v') ? "value=" : is(2, u'f') ? "first=" : nullptr;
        return to ? 4 : 0;
    }
    const bool close = is(1, u'/');
    const qsizetype at = close ? 2 : 1;
    if (!(at < left))
        return 0;
    switch (p[at].unicode()) {
    case u'l':
    case u's':
    case u'm':
        to = "";
        return is(at + 1, u'>') ? int(at) + 2 : 0;
    case u'F':
        to = close ? "</_F" : "<_F";
        return int(at) + 1;
    case u'i':
        to = "<std::list ";
        return !close && is(2, u' ') ? 3 : 0;
    case u'c':
        if (!is(at + 1, u'p'))
            return 0;
        to = close ? "</std::map>" : "<std::map ";
        return is(at + 2, close ? u'>' : u' ') ? int(at) + 3 : 0;
    default:
        return 0;
    }
}

// The thirteen rewrites in one pass over a text that begins and ends at safe
// cuts. That gives what the rewrites one after the other give unless a
// removed wrapper joins the text around it into an occurrence for a later
// rewrite ("<<l>F" into "<F"), which needs text other than '>' right before
// the run of wrappers: then false, and out is of no use. (No two patterns
// can overlap, and no replacement can make an occurrence of a later one.)
bool rewriteInOnePass(QStringView text, QString &out)
{
    out.clear();
    out.reserve(text.size() + text.size() / 8);
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    const QChar *p = begin;
    QChar before = u'>'; // the original text's character before p
    bool inWrappers = false;
    const QChar *run = p; // not written out yet
    while (p < end) {
        while (p < end && *p != u'<' && *p != u'_')
            ++p;
        if (p == end)
            break;
        const char *to = nullptr;
        const int length = patternAt(p, end, to);
        if (length == 0) {
            inWrappers = false;
            before = *p++;
            continue;
        }
        if (p > run) {
            out.append(run, p - run);
            before = p[-1];
            inWrappers = false;
        }
        if (!*to) {
            if (!inWrappers && before != u'>')
                return false;
            inWrappers = true;
        } else {
            inWrappers = false;
            out.append(QLatin1String(to));
            before = p[length - 1];
        }
        p += length;
        run = p;
    }
    out.append(run, end - run);
    return true;
}

} // namespace

wqReformatStream::wqReformatStream() = default;

wqReformatStream::~wqReformatStream() = default;

// The rewrites one after the other, for the rest of the stream from a safe
// cut on.
QString wqReformatStream::stagesFeed(QString &&piece, bool last)
{
    if (_stages.empty()) {
        for (const auto &rewrite : kRewrites)
            _stages.push_back(
                { QString::fromLatin1(rewrite.from), QString::fromLatin1(rewrite.to), QString() });
    }
    QString text = std::move(piece);
    for (Stage &stage : _stages)
        text = stage.feed(std::move(text), last);
    return text;
}

QString wqReformatStream::feed(QString &&piece)
{
    if (!_stages.empty())
        return stagesFeed(std::move(piece), false);
    if (_held.isEmpty())
        _held = std::move(piece);
    else
        _held.append(piece);
    const qsizetype cut = lastSafeCut(_held);
    if (cut == 0) {
        // A text without a safe cut for long: the rewrites one after the
        // other need no cut.
        if (_held.size() > kMaxHeld)
            return stagesFeed(std::exchange(_held, QString()), false);
        return QString();
    }
    QString out;
    if (!rewriteInOnePass(QStringView(_held).left(cut), out))
        return stagesFeed(std::exchange(_held, QString()), false);
    _held.remove(0, cut);
    return out;
}

QString wqReformatStream::finish()
{
    if (_stages.empty()) {
        QString out;
        if (rewriteInOnePass(_held, out)) {
            _held.clear();
            return out;
        }
        out = stagesFeed(std::exchange(_held, QString()), false);
        return out + stagesFeed(QString(), true);
    }
    return stagesFeed(QString(), true);
}

void wqReformat(QString &text)
{
    wqReformatStream stream;
    text = stream.feed(std::move(text));
    text += stream.finish();
}
