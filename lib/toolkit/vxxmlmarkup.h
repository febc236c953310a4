#pragma once

#include <algorithm>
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
//   bool declaration(bool subset)  a "<!...>" other than a comment or CDATA
//                                  section ended; subset: it held "[...]"
//   bool tag(const Tag &tag)       a start, end or empty-element tag ended
// A visitor that answers false stops the scan.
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

    // Past terminator when the text holds it; else as far as a terminator
    // cannot begin yet (to the end when the text is all there), and false.
    bool skipPast(const QString &text, QLatin1String terminator, bool last)
    {
        const qsizetype found = text.indexOf(terminator, _at);
        if (found >= 0) {
            _at = found + terminator.size();
            _state = State::Text;
            return true;
        }
        _at = last ? text.size() : std::max(_at, text.size() - (terminator.size() - 1));
        return false;
    }

    // Whether c belongs to a quoted value, its quotes included.
    bool quoted(char16_t c)
    {
        if (_quote) {
            if (c == _quote)
                _quote = 0;
            return true;
        }
        if (c != u'"' && c != u'\'')
            return false;
        _quote = c;
        return true;
    }

    qsizetype _at = 0;
    State _state = State::Text;
    int _brackets = 0;
    bool _subset = false;
    char16_t _quote = 0;
    Tag _tag;
};

template <class Visitor> bool MarkupScanner::scan(const QString &text, bool last, Visitor &visitor)
{
    const qsizetype n = text.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    while (_at < n) {
        switch (_state) {
        case State::Text: {
            const qsizetype open = text.indexOf(u'<', _at);
            if (open < 0) {
                _at = n;
                break;
            }
            _at = open;
            const QStringView rest(p + open, n - open);
            const QLatin1String comment("<!--");
            const QLatin1String cdata("<![CDATA[");
            // Not yet known which markup this is.
            if (!last && rest.size() < cdata.size() && (cdata.startsWith(rest) || comment.startsWith(rest)))
                return true;
            visitor.markup(open);
            if (rest.startsWith(comment)) {
                _state = State::Comment;
                _at = open + comment.size();
            } else if (rest.startsWith(cdata)) {
                _state = State::CData;
                _at = open + cdata.size();
            } else if (rest.startsWith(QLatin1String("<?"))) {
                _state = State::Instruction;
                _at = open + 2;
            } else if (rest.startsWith(QLatin1String("<!"))) {
                _state = State::Declaration;
                _brackets = 0;
                _subset = false;
                _quote = 0;
                _at = open + 1;
            } else {
                _state = State::TagStart;
                _at = open + 1;
            }
            break;
        }
        case State::Comment:
            if (!skipPast(text, QLatin1String("-->"), last))
                return true;
            break;
        case State::CData:
            if (!skipPast(text, QLatin1String("]]>"), last))
                return true;
            break;
        case State::Instruction:
            if (!skipPast(text, QLatin1String("?>"), last))
                return true;
            break;
        case State::Declaration:
            for (; _at < n && _state == State::Declaration; ++_at) {
                const char16_t c = p[_at];
                if (quoted(c))
                    continue;
                if (c == u'[') {
                    ++_brackets;
                    _subset = true;
                } else if (c == u']') {
                    --_brackets;
                } else if (c == u'>' && _brackets <= 0) {
                    _state = State::Text;
                }
            }
            if (_state == State::Text && !visitor.declaration(_subset))
                return false;
            break;
        case State::TagStart:
            _tag = Tag();
            _tag.closing = p[_at] == u'/';
            if (_tag.closing)
                ++_at;
            _tag.nameStart = _at;
            _quote = 0;
            _state = State::TagName;
            break;
        case State::TagName:
            while (_at < n && !isNameEnd(p[_at]))
                ++_at;
            if (_at < n) {
                _tag.nameEnd = _at;
                _state = State::TagRest;
            }
            break;
        case State::TagRest:
            for (; _at < n && _state == State::TagRest; ++_at) {
                const char16_t c = p[_at];
                if (quoted(c))
                    continue;
                if (c == u'=') {
                    ++_tag.attributes;
                } else if (c == u'>') {
                    _tag.empty = p[_at - 1] == u'/';
                    _state = State::Text;
                }
            }
            if (_state == State::Text && !visitor.tag(std::as_const(_tag)))
                return false;
            break;
        }
    }
    if (!last)
        return true;
    // The text ends inside a document type or a tag.
    const State state = std::exchange(_state, State::Text);
    switch (state) {
    case State::Declaration:
        return visitor.declaration(_subset);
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
