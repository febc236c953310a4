#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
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
// bounds on a document, the old-project reader's stream), so that they all
// read the markup alike, and alike with the parser: a document type's
// internal subset is read as XML reads it (markup declarations with their
// quoted literals, comments, processing instructions, parameter-entity
// references, blanks), so no quote or bracket in a comment there hides
// the tags that follow.
//
// The text may come in pieces: scan() goes as far as the text allows and
// keeps its place for the next call, which gets the text with more appended
// (shift() when its front was taken away); last says the text is whole, and
// a document type or tag it ends inside is then reported as it stands. The
// visitor is told:
//   void markup(qsizetype at)      a piece of markup begins at at (a '<')
//   bool declaration(const Declaration &declaration)
//                                  a "<!...>" other than a comment or CDATA
//                                  section ended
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

    struct Declaration
    {
        bool subset = false; // it held "[...]"
        int attributes = 0; // "=" outside quoted literals before any "["
        // False: it is no document type, or it holds what XML does not
        // allow there (a quote where no literal begins, a '<' outside a
        // literal, text or a CDATA section in its subset); it was taken to
        // end where that begins, and the scan goes on from there as in
        // content. The parser refuses it there too.
        bool wellFormed = true;
        // It declares an entity whose text holds markup ('<', also as a
        // character reference): its references open elements that no tag
        // of the text shows.
        bool markupEntities = false;
        // It gives attributes default values: every element of the name
        // gets them, though no tag shows them.
        bool attributeDefaults = false;
        // The longest literal of its entity declarations, in characters,
        // and whether one holds a reference to an entity ('&' other than a
        // character reference, or one spelt as "&#38;"): each reference in
        // the text grows by that much, or by what the nested ones expand to.
        qsizetype longestEntity = 0;
        bool nestedEntities = false;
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
        // A document type: its name and external identifier, up to "[" or
        // ">".
        Declaration,
        // Its internal subset, between the declarations.
        Subset,
        SubsetReference, // "%name;"
        SubsetComment,
        SubsetInstruction,
        MarkupDeclaration, // "<!ELEMENT", "<!ATTLIST", "<!ENTITY", "<!NOTATION"
        SubsetEnd, // past "]", up to ">"
        TagStart,
        TagName,
        TagRest,
    };

    enum class Kind : unsigned char
    {
        Element,
        AttributeList,
        Entity,
        Notation,
    };

    // Where a character reference in an entity's literal stands: it may
    // spell a '<' ("&#60;", "&#x3C;").
    enum class Reference : unsigned char
    {
        None,
        Ampersand,
        Hash,
        Decimal,
        HexStart,
        Hex,
    };

    static bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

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

    // Whether the size characters at s could still grow into literal.
    static bool mayBecome(const char16_t *s, qsizetype size, const char *literal)
    {
        for (qsizetype i = 0; i < size; ++i) {
            if (!literal[i] || s[i] != char16_t(literal[i]))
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

    // Follows a character of an entity's literal.
    void entityCharacter(char16_t c)
    {
        ++_literalLength;
        if (c == u'<') {
            _declaration.markupEntities = true;
            return;
        }
        const bool digit = c >= u'0' && c <= u'9';
        const int hex = digit          ? c - u'0'
            : (c >= u'a' && c <= u'f') ? c - u'a' + 10
            : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                       : -1;
        // Beyond any character: no reference past it spells '<'.
        constexpr unsigned beyond = 0x110000;
        switch (_reference) {
        case Reference::Hash:
            if (c == u'x' || c == u'X') {
                _reference = Reference::HexStart;
                _referenceValue = 0;
                return;
            }
            if (digit) {
                _reference = Reference::Decimal;
                _referenceValue = unsigned(c - u'0');
                return;
            }
            break;
        case Reference::Decimal:
            if (digit) {
                _referenceValue = std::min(beyond, _referenceValue * 10 + unsigned(c - u'0'));
                return;
            }
            if (c == u';' && _referenceValue == u'<')
                _declaration.markupEntities = true;
            if (c == u';' && _referenceValue == u'&')
                _declaration.nestedEntities = true;
            break;
        case Reference::HexStart:
        case Reference::Hex:
            if (hex >= 0) {
                _reference = Reference::Hex;
                _referenceValue = std::min(beyond, _referenceValue * 16 + unsigned(hex));
                return;
            }
            if (c == u';' && _reference == Reference::Hex && _referenceValue == u'<')
                _declaration.markupEntities = true;
            if (c == u';' && _reference == Reference::Hex && _referenceValue == u'&')
                _declaration.nestedEntities = true;
            break;
        case Reference::Ampersand:
            if (c == u'#') {
                _reference = Reference::Hash;
                return;
            }
            _declaration.nestedEntities = true;
            break;
        case Reference::None:
            break;
        }
        _reference = c == u'&' ? Reference::Ampersand : Reference::None;
    }

    qsizetype _at = 0;
    State _state = State::Text;
    char16_t _quote = 0;
    // Of a document type's name and external identifier: the word being
    // read (its first letters), the words before it, the literals that may
    // still follow, whether a blank came last and whether an "=" came last
    // but for blanks.
    char16_t _word[7] = {};
    int _wordLength = 0;
    int _words = 0;
    int _literals = 0;
    bool _blank = true;
    bool _afterSign = false;
    Kind _kind = Kind::Element;
    Reference _reference = Reference::None;
    unsigned _referenceValue = 0;
    qsizetype _literalLength = 0;
    Declaration _declaration;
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
    // The declaration ends at at; false when the visitor stops the scan.
    const auto declared = [&](bool wellFormed) {
        state = State::Text;
        quote = 0;
        _declaration.wellFormed = wellFormed;
        if (visitor.declaration(std::as_const(_declaration)))
            return true;
        keep();
        return false;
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
            if (!last && left < 10
                && (mayBecome(rest, left, "<![CDATA[") || mayBecome(rest, left, "<!--")
                    || mayBecome(rest, left, "<!DOCTYPE "))) {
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
                    _declaration = Declaration();
                    quote = 0;
                    _blank = true;
                    _afterSign = false;
                    _words = 0;
                    _wordLength = 0;
                    _literals = 0;
                    if (left > 9 && startsWith(rest, left, "<!DOCTYPE") && isSpace(rest[9])) {
                        state = State::Declaration;
                        at = open + 10;
                    } else if (mayBecome(rest, left, "<!DOCTYPE ")) {
                        // The whole text ends inside it.
                        state = State::Declaration;
                        at = n;
                    } else if (mayBecome(rest, left, "<!--") || mayBecome(rest, left, "<![CDATA[")) {
                        state = State::Comment;
                        at = n;
                    } else {
                        // No markup XML knows: the parser stops here.
                        at = open + 2;
                        if (!declared(false))
                            return false;
                    }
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
            // The name and an external identifier, whose literals follow
            // "SYSTEM" or "PUBLIC" after a blank; "=" counted as in tags.
            int ended = 0; // 1 at '>', -1 at what cannot stand there
            for (; at < n; ++at) {
                const char16_t c = p[at];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                    _blank = false;
                    _afterSign = false;
                    continue;
                }
                const bool wordEnds = isSpace(c) || c == u'"' || c == u'\'' || c == u'=' || c == u'['
                    || c == u'>' || c == u'<' || c == u']';
                if (!wordEnds) {
                    if (_wordLength < int(sizeof(_word) / sizeof(_word[0])))
                        _word[_wordLength] = c;
                    ++_wordLength;
                    _blank = false;
                    _afterSign = false;
                    continue;
                }
                if (_wordLength > 0) {
                    const QStringView word(_word, std::min<qsizetype>(_wordLength, 7));
                    ++_words;
                    _literals = _words != 2 ? 0 : word == u"SYSTEM" ? 1 : word == u"PUBLIC" ? 2 : 0;
                    _wordLength = 0;
                }
                if (c == u'"' || c == u'\'') {
                    // A value after "=" is read as in a tag (the parser
                    // refuses the "=" already).
                    if (!_afterSign && (!_blank || _literals == 0)) {
                        ended = -1;
                        break;
                    }
                    _literals = std::max(_literals - 1, 0);
                    quote = c;
                } else if (c == u'=') {
                    ++_declaration.attributes;
                    _literals = 0;
                } else if (c == u'[') {
                    _declaration.subset = true;
                    state = State::Subset;
                    ++at;
                    break;
                } else if (c == u'>') {
                    ended = 1;
                    ++at;
                    break;
                } else if (c == u'<' || c == u']') {
                    ended = -1;
                    break;
                }
                _blank = isSpace(c);
                _afterSign = c == u'=' || (_afterSign && _blank);
            }
            if (ended != 0 && !declared(ended > 0))
                return false;
            break;
        }
        case State::Subset: {
            while (at < n && isSpace(p[at]))
                ++at;
            if (at == n)
                break;
            const char16_t c = p[at];
            if (c == u']') {
                state = State::SubsetEnd;
                ++at;
                break;
            }
            if (c == u'%') {
                state = State::SubsetReference;
                ++at;
                break;
            }
            if (c == u'<') {
                const char16_t *const rest = p + at;
                const qsizetype left = n - at;
                struct Opening
                {
                    const char *text;
                    State state;
                    Kind kind;
                };
                static constexpr Opening openings[] = {
                    { "<!--", State::SubsetComment, Kind::Element },
                    { "<?", State::SubsetInstruction, Kind::Element },
                    { "<!ELEMENT ", State::MarkupDeclaration, Kind::Element },
                    { "<!ATTLIST ", State::MarkupDeclaration, Kind::AttributeList },
                    { "<!ENTITY ", State::MarkupDeclaration, Kind::Entity },
                    { "<!NOTATION ", State::MarkupDeclaration, Kind::Notation },
                };
                const Opening *found = nullptr;
                bool pending = false;
                for (const Opening &opening : openings) {
                    const qsizetype size = qsizetype(std::char_traits<char>::length(opening.text));
                    const bool keyword = opening.text[size - 1] == ' ';
                    // A keyword is followed by any blank.
                    if (left >= size && mayBecome(rest, size - (keyword ? 1 : 0), opening.text)
                        && (!keyword || isSpace(rest[size - 1]))) {
                        found = &opening;
                        at += size;
                        break;
                    }
                    pending = pending || (left < size && mayBecome(rest, left, opening.text));
                }
                if (found) {
                    state = found->state;
                    _kind = found->kind;
                    _reference = Reference::None;
                    break;
                }
                if (pending) {
                    if (!last) {
                        keep();
                        return true;
                    }
                    // The whole text ends inside it.
                    at = n;
                    break;
                }
            }
            if (!declared(false))
                return false;
            break;
        }
        case State::SubsetReference: {
            int ended = 0;
            for (; at < n; ++at) {
                const char16_t c = p[at];
                if (c == u';') {
                    ended = 1;
                    ++at;
                    break;
                }
                if (isSpace(c) || c == u'<' || c == u'>' || c == u'%' || c == u'&' || c == u'[' || c == u']'
                    || c == u'"' || c == u'\'') {
                    ended = -1;
                    break;
                }
            }
            if (ended > 0)
                state = State::Subset;
            else if (ended < 0 && !declared(false))
                return false;
            break;
        }
        case State::SubsetComment:
        case State::SubsetInstruction:
            if (!skipPast(text, at, QLatin1String(state == State::SubsetComment ? "-->" : "?>"), last)) {
                if (!last) {
                    keep();
                    return true;
                }
                break;
            }
            state = State::Subset;
            break;
        case State::MarkupDeclaration: {
            int ended = 0;
            for (; at < n; ++at) {
                const char16_t c = p[at];
                if (quote) {
                    if (c != quote) {
                        if (_kind == Kind::Entity)
                            entityCharacter(c);
                        continue;
                    }
                    quote = 0;
                    if (_kind == Kind::Entity)
                        _declaration.longestEntity = std::max(_declaration.longestEntity, _literalLength);
                    continue;
                }
                if (c == u'"' || c == u'\'') {
                    quote = c;
                    _reference = Reference::None;
                    _literalLength = 0;
                    // Default values are all the literals an attribute
                    // list holds ("#FIXED" ones too).
                    _declaration.attributeDefaults
                        = _declaration.attributeDefaults || _kind == Kind::AttributeList;
                } else if (c == u'>') {
                    ended = 1;
                    ++at;
                    break;
                } else if (c == u'%') {
                    // A parameter entity's declaration ("<!ENTITY % "), never
                    // a reference: XML allows none inside declarations of the
                    // internal subset.
                    if (at + 1 == n && !last) {
                        keep();
                        return true;
                    }
                    if (_kind != Kind::Entity || at + 1 == n || !isSpace(p[at + 1])) {
                        ended = -1;
                        break;
                    }
                } else if (c == u'<') {
                    ended = -1;
                    break;
                }
            }
            if (ended > 0)
                state = State::Subset;
            else if (ended < 0 && !declared(false))
                return false;
            break;
        }
        case State::SubsetEnd:
            while (at < n && isSpace(p[at]))
                ++at;
            if (at == n)
                break;
            if (p[at] == u'>') {
                ++at;
                if (!declared(true))
                    return false;
            } else if (!declared(false)) {
                return false;
            }
            break;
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
    case State::Subset:
    case State::SubsetReference:
    case State::SubsetComment:
    case State::SubsetInstruction:
    case State::MarkupDeclaration:
    case State::SubsetEnd:
        return visitor.declaration(std::as_const(_declaration));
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

// What references to a document type's entities of text may add to a text
// as the parser expands them into the tree: a few hundred kilobytes of
// references to one long entity took a minute and gigabytes. Counted as the
// text goes by, after the declaration: each '&' other than a character
// reference or a predefined entity adds the longest entity declared, or what
// Qt's reader lets one with nested references grow to. An '&' in a comment or
// CDATA section counts too: a bound, never less than the parser adds.
class EntityExpansion
{
public:
    static constexpr qsizetype limit = 4 * 1024 * 1024; // characters
    // Qt's reader refuses an entity that expands past this.
    static constexpr qsizetype nestedLimit = 4096;

    void declared(const MarkupScanner::Declaration &declaration)
    {
        _perReference = std::max({ _perReference, declaration.longestEntity,
            declaration.nestedEntities ? nestedLimit : qsizetype(0) });
    }
    // Of a text whose references are whole; false once the limit is passed.
    bool count(QStringView text)
    {
        if (_perReference == 0 || exceeded())
            return !exceeded();
        static constexpr QStringView predefined[] = { u"amp;", u"lt;", u"gt;", u"quot;", u"apos;" };
        for (qsizetype at = text.indexOf(u'&'); at >= 0 && !exceeded(); at = text.indexOf(u'&', at + 1)) {
            const QStringView rest = text.mid(at + 1);
            if (!rest.startsWith(u'#')
                && std::none_of(std::begin(predefined), std::end(predefined),
                    [&rest](QStringView name) { return rest.startsWith(name); }))
                _added += _perReference;
        }
        return !exceeded();
    }
    bool exceeded() const { return _added > limit; }

private:
    qsizetype _perReference = 0;
    qsizetype _added = 0;
};

} // namespace vxXml
