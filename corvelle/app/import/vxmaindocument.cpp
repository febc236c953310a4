#include "vxmaindocument.h"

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

// Every occurrence of from, left to right, in one pass that copies the text
// once: QString::replace moves the tail of the text again for each block of
// matches, which costs seconds on the text of a large old project.
void replaceAll(QString &text, QLatin1String from, QLatin1String to)
{
    qsizetype at = text.indexOf(from);
    if (at < 0)
        return;
    QString out;
    out.reserve(text.size() + (to.size() > from.size() ? text.size() / 16 : 0));
    qsizetype done = 0;
    for (; at >= 0; at = text.indexOf(from, done)) {
        out.append(QStringView(text).mid(done, at - done));
        out.append(to);
        done = at + from.size();
    }
    out.append(QStringView(text).mid(done));
    text = std::move(out);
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

bool wqReformat(QString &text, const std::function<bool(int)> &afterEach)
{
    static const struct
    {
        const char *from;
        const char *to;
    } rewrites[] = {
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
    int number = 0;
    for (const auto &rewrite : rewrites) {
        replaceAll(text, QLatin1String(rewrite.from), QLatin1String(rewrite.to));
        if (afterEach && !afterEach(++number))
            return false;
    }
    return true;
}
