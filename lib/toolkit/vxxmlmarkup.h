#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include <QLatin1String>
#include <QString>
#include <QStringView>

namespace vxXml {

// Qt's reader refuses element names such as "std::map" (valid XML 1.0, but
// not namespace-well-formed). Colons in element names are re-spelt with this
// letter before parsing (one code unit for one, so error positions stay) and
// read back as colons by the item test; no class name holds either.
inline constexpr char16_t colonStandIn = u'\u0138';

template <class Ch> bool isNameEnd(Ch c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass over the markup of an XML text, without a parser: where comments,
// CDATA sections, processing instructions, document types (with an internal
// subset) and tags begin and end. Every look at a text before the parser
// sees it goes through here (the binding's re-spelling of colons and its
// bounds on a definition, the old-project reader's stream), so that they
// all read the markup alike.
//
// The text may come in pieces: scan() goes as far as the text allows and
// keeps its place for the next call, which gets the text with more appended
// (shift() when its front was taken away); last says the text is whole, and
// a document type or tag it ends inside is then reported as it stands. The
// visitor is told:
//   void markup(qsizetype at)      a piece of markup begins at at (a '<')
//   bool declaration(bool subset, int attributes)
//                                  a "<!...>" other than a comment or CDATA
//                                  section ended; subset: it held "[...]";
//                                  attributes: "=" outside quoted values
//                                  before any "["
//   bool tag(const Tag &tag)       a start, end or empty-element tag ended
// A visitor that answers false stops the scan.
//
// The callers run it over every character of large texts, many times over
// for a text that comes in small pieces: the place and state are kept in
// locals while it runs and markup is told by its characters, not by calls.
class MarkupScanner
{
public:
    struct Tag
    {
        qsizetype nameStart = 0; // indexes into the text
        qsizetype nameEnd = 0;
        bool closing = false; // "</..."
        bool empty = false; // ".../>"
        int attributes = 0; // "=" outside quoted values
    };

    // False when the visitor stopped the scan.
    template <class Visitor> bool scan(const QString &text, bool last, Visitor &visitor);
    // The first count characters of the text were taken away.
    void shift(qsizetype count)
    {
        _at -= count;
        _tag.nameStart -= count;
        _tag.nameEnd -= count;
    }

private:
    enum class State
    {
        Text,
        Comment,
        CData,
        Instruction,
        Declaration,
        TagStart,
        TagName,
        TagRest,
    };

    // Whether the size characters at s begin with literal.
    template <std::size_t N>
    static bool startsWith(const char16_t *s, qsizetype size, const char (&literal)[N])
    {
        if (size < qsizetype(N - 1))
            return false;
        for (std::size_t i = 0; i < N - 1; ++i) {
            if (s[i] != char16_t(literal[i]))
                return false;
        }
        return true;
    }

    // Past terminator from at when the text holds it; else as far as a
    // terminator cannot begin yet (to the end when the text is all there),
    // and false.
    static bool skipPast(const QString &text, qsizetype &at, QLatin1String terminator, bool last)
    {
        const qsizetype found = text.indexOf(terminator, at);
        if (found >= 0) {
            at = found + terminator.size();
            return true;
        }
        at = last ? text.size() : std::max(at, text.size() - (terminator.size() - 1));
        return false;
    }

    qsizetype _at = 0;
    State _state = State::Text;
    int _brackets = 0;
    bool _subset = false;
    int _declarationAttributes = 0;
    char16_t _quote = 0;
    Tag _tag;
};

template <class Visitor> bool MarkupScanner::scan(const QString &text, bool last, Visitor &visitor)
{
    const qsizetype n = text.size();
    const char16_t *const p = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype at = _at;
    State state = _state;
    char16_t quote = _quote;
    const auto keep = [&] {
        _at = at;
        _state = state;
        _quote = quote;
    };
    while (at < n) {
        switch (state) {
        case State::Text: {
            const qsizetype open = text.indexOf(u'<', at);
            if (open < 0) {
                at = n;
                break;
            }
            at = open;
            const char16_t *const rest = p + open;
            const qsizetype left = n - open;
            // Not yet known which markup this is.
            if (!last && left < 9
                && (QLatin1String("<![CDATA[").startsWith(QStringView(rest, left))
                    || QLatin1String("<!--").startsWith(QStringView(rest, left)))) {
                keep();
                return true;
            }
            visitor.markup(open);
            if (left > 1 && rest[1] == u'!') {
                if (startsWith(rest, left, "<!--")) {
                    state = State::Comment;
                    at = open + 4;
                } else if (startsWith(rest, left, "<![CDATA[")) {
                    state = State::CData;
                    at = open + 9;
                } else {
                    state = State::Declaration;
                    _brackets = 0;
                    _subset = false;
                    _declarationAttributes = 0;
                    quote = 0;
                    at = open + 1;
                }
            } else if (left > 1 && rest[1] == u'?') {
                state = State::Instruction;
                at = open + 2;
            } else {
                state = State::TagStart;
                at = open + 1;
            }
            break;
        }
        case State::Comment:
            if (!skipPast(text, at, QLatin1String("-->"), last)) {
                keep();
                return true;
            }
            state = State::Text;
            break;
        case State::CData:
            if (!skipPast(text, at, QLatin1String("]]>"), last)) {
                keep();
                return true;
            }
            state = State::Text;
            break;
        case State::Instruction:
            if (!skipPast(text, at, QLatin1String("?>"), last)) {
                keep();
                return true;
            }
            state = State::Text;
            break;
        case State::Declaration: {
            bool ended = false;
            for (; at < n; ++at) {
                const char16_t c = p[at];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'[') {
                    ++_brackets;
                    _subset = true;
                } else if (c == u']') {
                    --_brackets;
                } else if (c == u'=') {
                    _declarationAttributes += _subset ? 0 : 1;
                } else if (c == u'>' && _brackets <= 0) {
                    ended = true;
                    ++at;
                    break;
                }
            }
            if (!ended)
                break;
            state = State::Text;
            if (!visitor.declaration(_subset, _declarationAttributes)) {
                keep();
                return false;
            }
            break;
        }
        case State::TagStart:
            _tag = Tag();
            _tag.closing = p[at] == u'/';
            if (_tag.closing)
                ++at;
            _tag.nameStart = at;
            quote = 0;
            state = State::TagName;
            [[fallthrough]];
        case State::TagName:
            while (at < n && !isNameEnd(p[at]))
                ++at;
            if (at == n)
                break;
            _tag.nameEnd = at;
            state = State::TagRest;
            [[fallthrough]];
        case State::TagRest: {
            int attributes = _tag.attributes;
            bool ended = false;
            while (at < n) {
                if (quote) {
                    while (at < n && p[at] != quote)
                        ++at;
                    if (at == n)
                        break;
                    quote = 0;
                    ++at;
                    continue;
                }
                const char16_t c = p[at];
                if (c == u'>') {
                    ended = true;
                    break;
                }
                if (c == u'"' || c == u'\'')
                    quote = c;
                else if (c == u'=')
                    ++attributes;
                ++at;
            }
            _tag.attributes = attributes;
            if (!ended)
                break;
            _tag.empty = p[at - 1] == u'/';
            ++at;
            state = State::Text;
            if (!visitor.tag(std::as_const(_tag))) {
                keep();
                return false;
            }
            break;
        }
        }
    }
    keep();
    if (!last)
        return true;
    // The text ends inside a document type or a tag.
    _state = State::Text;
    switch (state) {
    case State::Declaration:
        return visitor.declaration(_subset, _declarationAttributes);
    case State::TagStart:
        _tag = Tag();
        _tag.nameStart = _tag.nameEnd = n;
        return visitor.tag(std::as_const(_tag));
    case State::TagName:
        _tag.nameEnd = n;
        return visitor.tag(std::as_const(_tag));
    case State::TagRest:
        return visitor.tag(std::as_const(_tag));
    default:
        return true;
    }
}

} // namespace vxXml
