#include "vxxmlbinding.h"

#include <initializer_list>
#include <optional>

#include <QDebug>
#include <QDomText>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

#include "vxxmlmarkup.h"

namespace {

using vxXml::colonStandIn;
using vxXml::isNameEnd;

constexpr qsizetype flushSize = 1 << 16;

bool isXmlChar(char16_t c)
{
    return c >= 0x20 ? (c < 0xFFFE) : (c == 0x9 || c == 0xA || c == 0xD);
}

// The first character of text that XML does not allow (a control, U+FFFE,
// U+FFFF, a surrogate without its pair), or -1. pending carries a high
// surrogate at the end of one piece over to the next (0: none).
int firstForbidden(QStringView text, char16_t &pending)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (pending) {
        if (n == 0)
            return -1;
        if (!QChar::isLowSurrogate(p[0]))
            return pending;
        pending = 0;
        i = 1;
    }
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (!QChar::isSurrogate(c)) {
            if (!isXmlChar(c))
                return c;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return c;
        if (i + 1 == n) {
            pending = c;
            break;
        }
        if (!QChar::isLowSurrogate(p[i + 1]))
            return c;
        ++i;
    }
    return -1;
}

QString forbiddenCharacter(int c)
{
    return QStringLiteral("The document holds U+%1, a character XML does not allow")
        .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}

// Appends text, escaped for an attribute value or for character data, with
// forbidden characters replaced by blanks. Carriage returns, tabs and line
// feeds in attributes are written as references so that they survive parsing.
void appendEscaped(QString &out, const QString &text, bool attribute)
{
    // constData(), not utf16(): utf16() of a null string allocates behind
    // the const and leaves the caller's text empty instead of null.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype run = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > run)
            out.append(QStringView(p + run, end - run));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        const char *replacement = nullptr;
        switch (c) {
        case u'&':
            replacement = "&amp;";
            break;
        case u'<':
            replacement = "&lt;";
            break;
        case u'>':
            replacement = "&gt;";
            break;
        case u'\r':
            replacement = "&#xd;";
            break;
        case u'"':
            replacement = attribute ? "&quot;" : nullptr;
            break;
        case u'\n':
            replacement = attribute ? "&#xa;" : nullptr;
            break;
        case u'\t':
            replacement = attribute ? "&#x9;" : nullptr;
            break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                ++i;
                continue;
            }
            if (!isXmlChar(c) || QChar::isSurrogate(c))
                replacement = " ";
            break;
        }
        if (!replacement)
            continue;
        flushRun(i);
        out.append(QLatin1String(replacement));
        run = i + 1;
    }
    flushRun(n);
}

// Whether some element name holds a colon. May answer true for text in
// comments; the re-spelling pass then just finds nothing to change.
template <class Ch> bool hasColonInElementName(const Ch *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '<')
            continue;
        qsizetype k = i + 1;
        if (k < n && p[k] == '/')
            ++k;
        if (k < n && (p[k] == '!' || p[k] == '?'))
            continue;
        for (; k < n && !isNameEnd(p[k]); ++k) {
            if (p[k] == ':')
                return true;
        }
    }
    return false;
}

void respellColonNames(QString &text)
{
    struct Respell
    {
        QChar *p;
        void markup(qsizetype) { }
        bool declaration(const vxXml::MarkupScanner::Declaration &) { return true; }
        bool tag(const vxXml::MarkupScanner::Tag &tag)
        {
            std::replace(p + tag.nameStart, p + tag.nameEnd, QChar(u':'), QChar(colonStandIn));
            return true;
        }
    } respell { text.data() };
    vxXml::MarkupScanner().scan(text, true, respell);
}

bool reportResult(bool ok, const QString &error, int line, int column, const char *className)
{
    if (!ok) {
        qDebug().noquote() << QStringLiteral("%1 in %2 at line=%3 and column=%4")
                                  .arg(error, QLatin1String(className), QString::number(line),
                                      QString::number(column));
    }
    return ok;
}

using vxXml::maxParseAttributes;
using vxXml::maxParseDepth;

// Why the text is not for the parser, or empty when it is; one pass over its
// markup. What a document type declares is not expanded but refused where it
// would grow the tree past what the text shows: entities whose text holds
// markup (Qt's parser expands them into elements) and attribute defaults
// (each element of the name gets them, and the parser compares them as it
// compares the tag's own), and entities of text whose references would add
// more than the bound allows. So is an internal subset that holds what XML
// does not allow there, which the parser refuses too.
QString beyondParseBounds(const QString &text)
{
    struct Bounds
    {
        int depth = 0;
        vxXml::EntityExpansion expansion;
        QString why;

        bool tooMany(int attributes)
        {
            if (attributes <= maxParseAttributes)
                return false;
            why = QStringLiteral("More than %1 attributes in one element").arg(maxParseAttributes);
            return true;
        }
        void markup(qsizetype) { }
        bool declaration(const vxXml::MarkupScanner::Declaration &declaration)
        {
            if (tooMany(declaration.attributes))
                return false;
            // A declaration that is not well-formed elsewhere ended where it
            // broke, and its text is read on as content: the parser says why.
            if (declaration.subset && !declaration.wellFormed)
                why = QStringLiteral("A document type whose internal subset is not well-formed");
            else if (declaration.markupEntities)
                why = QStringLiteral("A document type declaring entities that hold markup");
            else if (declaration.attributeDefaults)
                why = QStringLiteral("A document type declaring attribute defaults");
            expansion.declared(declaration);
            return why.isEmpty();
        }
        bool tag(const vxXml::MarkupScanner::Tag &tag)
        {
            if (tooMany(tag.attributes))
                return false;
            if (tag.closing) {
                depth = std::max(depth - 1, 0);
                return true;
            }
            if (depth + 1 > maxParseDepth) {
                why = QStringLiteral("Elements nested deeper than %1 levels").arg(maxParseDepth);
                return false;
            }
            if (!tag.empty)
                ++depth;
            return true;
        }
    } bounds;
    // Texts that come from no decoder are held to the characters it lets
    // through: the scan below reads a lone surrogate as an ordinary
    // character, where the parser reads a "?".
    char16_t pending = 0;
    int forbidden = firstForbidden(text, pending);
    if (forbidden < 0 && pending)
        forbidden = pending;
    if (forbidden >= 0)
        return forbiddenCharacter(forbidden);
    vxXml::MarkupScanner().scan(text, true, bounds);
    if (bounds.why.isEmpty() && !bounds.expansion.count(text))
        return QStringLiteral("Entities that would expand past %1 characters")
            .arg(vxXml::EntityExpansion::limit);
    return bounds.why;
}

bool withinParseBounds(const QString &text, const char *className)
{
    const QString why = beyondParseBounds(text);
    if (!why.isEmpty())
        qDebug().noquote() << QStringLiteral("%1 in %2").arg(why, QLatin1String(className));
    return why.isEmpty();
}

bool parseText(QDomDocument &document, const QString &text, const char *className)
{
    QString error;
    int line = 0;
    int column = 0;
    const bool ok = document.setContent(text, &error, &line, &column);
    return reportResult(ok, error, line, column, className);
}

} // namespace

// ---------------------------------------------------------------- writers

vxXmlWriter::vxXmlWriter(QString *out)
    : _out(out)
{ }

vxXmlWriter::vxXmlWriter(QIODevice *device)
    : _out(&_buffer)
    , _device(device)
{
    _buffer.reserve(flushSize + 1024);
}

vxXmlWriter::~vxXmlWriter() = default;

void vxXmlWriter::writeDeclaration()
{
    _out->append(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
}

void vxXmlWriter::writeDocType(const char *name)
{
    _out->append(QLatin1String("<!DOCTYPE ")).append(QLatin1String(name)).append(QLatin1String(">\n"));
}

void vxXmlWriter::startElement(const char *tag)
{
    closeStartTag();
    indent();
    _out->append(u'<').append(QLatin1String(tag));
    _open.push_back(tag);
    _startOpen = true;
}

void vxXmlWriter::attribute(const char *name, const QString &value)
{
    _out->append(u' ').append(QLatin1String(name)).append(QLatin1String("=\""));
    appendEscaped(*_out, value, true);
    _out->append(u'"');
}

void vxXmlWriter::textElement(const char *name, const QString &value)
{
    closeStartTag();
    indent();
    const QLatin1String tag(name);
    if (value.isEmpty()) {
        _out->append(u'<').append(tag).append(QLatin1String("/>\n"));
    } else {
        _out->append(u'<').append(tag).append(u'>');
        appendEscaped(*_out, value, false);
        _out->append(QLatin1String("</")).append(tag).append(QLatin1String(">\n"));
    }
    flushIfFull();
}

void vxXmlWriter::endElement()
{
    const char *tag = _open.back();
    _open.pop_back();
    if (_startOpen) {
        _out->append(QLatin1String("/>\n"));
        _startOpen = false;
    } else {
        indent();
        _out->append(QLatin1String("</")).append(QLatin1String(tag)).append(QLatin1String(">\n"));
    }
    flushIfFull();
}

bool vxXmlWriter::finish()
{
    closeStartTag();
    if (_device && !_buffer.isEmpty()) {
        const QByteArray bytes = _buffer.toUtf8();
        if (_device->write(bytes) != bytes.size())
            _failed = true;
        _buffer.resize(0);
    }
    return !_failed;
}

void vxXmlWriter::closeStartTag()
{
    if (_startOpen) {
        _out->append(QLatin1String(">\n"));
        _startOpen = false;
    }
}

void vxXmlWriter::indent()
{
    static const QString blanks(64, u' ');
    for (qsizetype left = qsizetype(_open.size()); left > 0; left -= blanks.size())
        _out->append(QStringView(blanks).left(left));
}

void vxXmlWriter::flushIfFull()
{
    if (_device && _buffer.size() >= flushSize) {
        const QByteArray bytes = _buffer.toUtf8();
        if (_device->write(bytes) != bytes.size())
            _failed = true;
        _buffer.resize(0);
    }
}

vxXmlDomWriter::vxXmlDomWriter(QDomDocument &document, const QDomElement &parent)
    : _document(document)
    , _parent(parent)
{ }

void vxXmlDomWriter::startElement(const char *tag)
{
    QDomElement element = _document.createElement(QLatin1String(tag));
    if (!_open.empty())
        _open.back().appendChild(element);
    else if (!_parent.isNull())
        _parent.appendChild(element);
    else if (_document.documentElement().isNull())
        _document.appendChild(element);
    _open.push_back(element);
}

void vxXmlDomWriter::attribute(const char *name, const QString &value)
{
    _open.back().setAttribute(QLatin1String(name), vxXml::cleanText(value));
}

void vxXmlDomWriter::textElement(const char *name, const QString &value)
{
    QDomElement element = _document.createElement(QLatin1String(name));
    element.appendChild(_document.createTextNode(vxXml::cleanText(value)));
    _open.back().appendChild(element);
}

void vxXmlDomWriter::endElement()
{
    _open.pop_back();
}

// ---------------------------------------------------------------- decoding

namespace {

// What the first bytes of a document show (XML 1.0, Appendix F), before any
// declaration is read.
struct Family
{
    enum Kind
    {
        Ascii, // or any encoding that keeps ASCII as it is
        Utf8Mark,
        Utf16LE,
        Utf16BE,
        Utf32LE,
        Utf32BE,
    };
    Kind kind = Ascii;
    int mark = 0; // bytes of the byte-order mark

    bool wide() const { return kind != Ascii && kind != Utf8Mark; }
    int unit() const { return kind == Utf32LE || kind == Utf32BE ? 4 : kind == Ascii ? 1 : 2; }
    QStringConverter::Encoding encoding() const
    {
        switch (kind) {
        case Utf16LE:
            return QStringConverter::Utf16LE;
        case Utf16BE:
            return QStringConverter::Utf16BE;
        case Utf32LE:
            return QStringConverter::Utf32LE;
        case Utf32BE:
            return QStringConverter::Utf32BE;
        default:
            return QStringConverter::Utf8;
        }
    }
    QString name() const
    {
        switch (kind) {
        case Ascii:
            return QStringLiteral("ASCII");
        case Utf8Mark:
            return QStringLiteral("UTF-8 with a byte-order mark");
        default:
            return QString::fromLatin1(QStringConverter::nameForEncoding(encoding()));
        }
    }
};

// False while too few bytes have come to tell. The four-byte forms go first:
// FF FE 00 00 is UTF-32LE's mark, not UTF-16LE's before a NUL (which no
// XML text holds). A "<" in UTF-16 or UTF-32 without a mark is read as Qt's
// reader read it.
bool detectFamily(QByteArrayView bytes, bool last, Family &family)
{
    if (bytes.size() < 4 && !last)
        return false;
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? int(uchar(bytes[i])) : -1; };
    const auto is = [&at](std::initializer_list<int> pattern) {
        qsizetype i = 0;
        for (const int byte : pattern) {
            if (at(i++) != byte)
                return false;
        }
        return true;
    };
    if (is({ 0x00, 0x00, 0xFE, 0xFF }))
        family = { Family::Utf32BE, 4 };
    else if (is({ 0xFF, 0xFE, 0x00, 0x00 }))
        family = { Family::Utf32LE, 4 };
    else if (is({ 0x00, 0x00, 0x00, '<' }))
        family = { Family::Utf32BE, 0 };
    else if (is({ '<', 0x00, 0x00, 0x00 }))
        family = { Family::Utf32LE, 0 };
    else if (is({ 0xEF, 0xBB, 0xBF }))
        family = { Family::Utf8Mark, 3 };
    else if (is({ 0xFE, 0xFF }))
        family = { Family::Utf16BE, 2 };
    else if (is({ 0xFF, 0xFE }))
        family = { Family::Utf16LE, 2 };
    else if (is({ 0x00, '<' }))
        family = { Family::Utf16BE, 0 };
    else if (is({ '<', 0x00 }))
        family = { Family::Utf16LE, 0 };
    else
        family = { Family::Ascii, 0 };
    return true;
}

// The first bytes read in their family: enough for the declaration.
QString familyText(QByteArrayView bytes, const Family &family)
{
    if (!family.wide())
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(family.encoding(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes.first(bytes.size() - bytes.size() % family.unit()));
}

// What an encoding's name stands for, as far as telling it from the family
// of the first bytes goes.
enum class Named
{
    Nothing, // no declaration, or one without an encoding
    Unknown,
    Utf8,
    Utf16,
    Utf16LE,
    Utf16BE,
    Utf32,
    Utf32LE,
    Utf32BE,
    Other,
};

Named classify(const QString &name, QTextCodec **codec)
{
    *codec = nullptr;
    if (name.isNull())
        return Named::Nothing;
    QTextCodec *found = QTextCodec::codecForName(name.toLatin1());
    if (!found)
        return Named::Unknown;
    // By number, so that every alias ("UCS-2", "unicode", "utf16le") counts.
    switch (found->mibEnum()) {
    case 106:
        return Named::Utf8;
    case 1000: // ISO-10646-UCS-2
    case 1015:
        return Named::Utf16;
    case 1014:
        return Named::Utf16LE;
    case 1013:
        return Named::Utf16BE;
    case 1001: // ISO-10646-UCS-4
    case 1017:
        return Named::Utf32;
    case 1019:
        return Named::Utf32LE;
    case 1018:
        return Named::Utf32BE;
    default:
        *codec = found;
        return Named::Other;
    }
}

bool isWide(Named named)
{
    return named >= Named::Utf16 && named <= Named::Utf32BE;
}

// Whether a name fits what the first bytes show.
bool fits(Named named, const Family &family)
{
    if (named == Named::Nothing)
        return true;
    switch (family.kind) {
    case Family::Ascii:
        return !isWide(named);
    case Family::Utf8Mark:
        return named == Named::Utf8;
    case Family::Utf16LE:
        return named == Named::Utf16 || named == Named::Utf16LE;
    case Family::Utf16BE:
        return named == Named::Utf16 || named == Named::Utf16BE;
    case Family::Utf32LE:
        return named == Named::Utf32 || named == Named::Utf32LE;
    case Family::Utf32BE:
        return named == Named::Utf32 || named == Named::Utf32BE;
    }
    return false;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

namespace vxXml {

struct TextDecoder::Converter
{
    QStringDecoder decoder;
    // An encoding of ICU's, built in place: a decoder of its moved into
    // another no longer reports bytes it could not convert.
    std::optional<QStringDecoder> named;
    // Only for a codec the string decoder does not know by name: it reports
    // no bytes it could not convert.
    std::unique_ptr<QTextDecoder> codecDecoder;
    QString name;
    // The Windows code pages leave some bytes of 0x80-0x9F undefined, and
    // ICU hands each of them on as the C1 control of the same number, with
    // no error; no byte the page defines becomes one.
    bool c1Undefined = false;
    bool c1Seen = false;
    // A high surrogate that ended the last piece, until its pair comes.
    char16_t pendingSurrogate = 0;

    QString decode(QByteArrayView bytes)
    {
        QString text;
        if (named) {
            text = named->decode(bytes);
        } else if (!codecDecoder) {
            text = decoder.decode(bytes);
        } else {
            constexpr qsizetype step = 1 << 30;
            for (qsizetype at = 0; at < bytes.size(); at += step) {
                const QByteArrayView part = bytes.sliced(at, std::min(step, bytes.size() - at));
                text += codecDecoder->toUnicode(part.data(), int(part.size()));
            }
        }
        if (c1Undefined && !c1Seen) {
            c1Seen = std::any_of(text.cbegin(), text.cend(),
                [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
        }
        return text;
    }
    bool failed() const
    {
        return c1Seen
            || (named              ? named->hasError()
                    : codecDecoder ? codecDecoder->hasFailure()
                                   : decoder.hasError());
    }
};

TextDecoder::TextDecoder(Form form)
    : _form(form)
    , _strict(form == Form::Declared)
{ }

TextDecoder::~TextDecoder() = default;

bool TextDecoder::refuse(const QString &why)
{
    _error = why;
    _held.clear();
    _converter.reset();
    return false;
}

void TextDecoder::append(QString &text, QString &&piece)
{
    if (text.isEmpty())
        text = std::move(piece);
    else
        text += piece;
}

bool TextDecoder::choose(QByteArrayView bytes, bool last)
{
    Family family;
    if (!detectFamily(bytes, last, family))
        return false;
    // A UTF-8 mark is one more sequence of bytes to a text read as Latin-1,
    // as it always was.
    if (_form == Form::Latin1 && family.kind == Family::Utf8Mark)
        family = Family();
    const QByteArrayView body = bytes.sliced(family.mark);
    const bool whole = last || bytes.size() >= declarationWindow;
    const QString head = familyText(body.first(std::min(body.size(), declarationWindow)), family);

    // The declaration: "<?xml" and a blank ("<?xml-stylesheet" is an
    // instruction) up to "?>".
    static const QString opening = QStringLiteral("<?xml");
    qsizetype end = -1;
    if (head.size() <= opening.size()) {
        if (!whole && opening.startsWith(head))
            return false;
    } else if (head.startsWith(opening) && isBlank(head.at(opening.size()))) {
        end = head.indexOf(QLatin1String("?>"));
        if (end < 0 && body.size() >= declarationWindow)
            return refuse(
                QStringLiteral("The XML declaration does not end within the document's first %1 bytes")
                    .arg(declarationWindow));
        if (end < 0 && !last)
            return false;
        // Cut short: no declaration to go by, and the parser says why.
    }
    QString name;
    if (end >= 0) {
        static const QRegularExpression encoding(
            QStringLiteral(R"re(\sencoding\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
        const QRegularExpressionMatch match = encoding.match(head.left(end));
        if (match.hasMatch())
            name = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
    }
    QTextCodec *codec = nullptr;
    const Named named = classify(name, &codec);
    if (!fits(named, family))
        return refuse(
            QStringLiteral("The XML declaration names the encoding \"%1\", but the document's first "
                           "bytes are %2")
                .arg(name, family.name()));

    auto converter = std::make_unique<Converter>();
    // Given all the bytes at once, a character cut short at their end is an
    // error too.
    const QStringConverter::Flags flags
        = last ? QStringConverter::Flag::Stateless : QStringConverter::Flag::Default;
    const auto use = [&](QStringConverter::Encoding encoding) {
        converter->decoder = QStringDecoder(encoding, flags);
        converter->name = QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
    };
    if (family.wide() || family.kind == Family::Utf8Mark) {
        if (_form != Form::Declared && family.wide())
            return refuse(QStringLiteral("The document's first bytes are %1, but it is read as %2 only")
                              .arg(family.name(), QLatin1String(_form == Form::Utf8 ? "UTF-8" : "Latin-1")));
        use(family.encoding());
        _skip = family.mark;
    } else if (_form == Form::Latin1) {
        use(QStringConverter::Latin1);
    } else if (_form == Form::Utf8 || named == Named::Nothing || named == Named::Utf8) {
        use(QStringConverter::Utf8);
    } else if (named == Named::Unknown) {
        return refuse(
            QStringLiteral("The XML declaration names the encoding \"%1\", which is not known").arg(name));
    } else if (codec->mibEnum() == 4) {
        use(QStringConverter::Latin1);
    } else {
        // The declaration must read the same in the encoding it names.
        if (codec->toUnicode(body.first(end + 2).data(), int(end + 2)) != QStringView(head).left(end + 2))
            return refuse(QStringLiteral("The XML declaration names the encoding \"%1\", but the document's "
                                         "first bytes are %2")
                              .arg(name, family.name()));
        // The string decoder takes the same converters by name and, unlike
        // the codec's, reports bytes that are not valid in them.
        converter->named.emplace(codec->name().constData(), flags);
        if (converter->named->isValid()) {
            converter->c1Undefined = codec->name().startsWith("windows-125");
        } else {
            converter->named.reset();
            converter->codecDecoder.reset(codec->makeDecoder());
        }
        converter->name = QString::fromLatin1(codec->name());
    }
    _converter = std::move(converter);
    _chosen = true;
    return true;
}

bool TextDecoder::decode(QByteArrayView bytes, bool last, QString &text)
{
    if (!_error.isEmpty())
        return false;
    QString piece;
    if (!_chosen) {
        QByteArrayView all = bytes;
        if (!_held.isEmpty()) {
            _held.append(bytes.data(), bytes.size());
            all = _held;
        }
        if (!choose(all, last)) {
            if (!_error.isEmpty())
                return false;
            if (_held.isEmpty())
                _held = bytes.toByteArray();
            return true;
        }
        piece = _converter->decode(all.sliced(_skip));
        _held.clear();
    } else if (!bytes.isEmpty()) {
        piece = _converter->decode(bytes);
    }
    if (_strict && _converter->failed())
        return refuse(QStringLiteral("The document holds bytes that are not valid %1").arg(_converter->name));
    // In every form, a character XML does not allow (a control but tab,
    // line feed and carriage return, U+FFFE, U+FFFF, a surrogate without its
    // pair, as UTF-16, UTF-32, UTF-7 or CESU-8 can spell one) never reaches
    // the checks or the parser. The parser, given the text, would read a
    // lone surrogate as "?" and so markup ("<?x \uD800>" ends an
    // instruction) where the checks saw none.
    char16_t &pending = _converter->pendingSurrogate;
    int forbidden = firstForbidden(piece, pending);
    if (forbidden < 0 && last && pending)
        forbidden = pending;
    if (forbidden >= 0)
        return refuse(forbiddenCharacter(forbidden));
    append(text, std::move(piece));
    return true;
}

bool decode(const QByteArray &bytes, QString &text, QString *why, TextDecoder::Form form)
{
    TextDecoder decoder(form);
    text = QString();
    if (decoder.decode(bytes, true, text))
        return true;
    text = QString();
    if (why)
        *why = decoder.error();
    return false;
}

} // namespace vxXml

// ---------------------------------------------------------------- helpers

namespace vxXml {

QString childText(const QDomElement &parent, const QString &tag)
{
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag)) {
        const QDomNode first = child.firstChild();
        if (first.isText())
            return first.toText().data();
    }
    return QString();
}

QDomElement childElement(const QDomElement &parent, const QString &tag)
{
    return parent.firstChildElement(tag);
}

QString containerTag(const QString &typeName)
{
    return typeName.startsWith(QLatin1String("std::")) ? typeName.mid(5) : typeName;
}

bool isItemTag(const QString &tag, QLatin1String typeName)
{
    if (tag.contains(QChar(colonStandIn))) {
        QString spelt = tag;
        spelt.replace(QChar(colonStandIn), u':');
        return typeName.contains(spelt, Qt::CaseInsensitive);
    }
    return typeName.contains(tag, Qt::CaseInsensitive);
}

QString cleanText(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    QString cleaned;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i;
            continue;
        }
        if (isXmlChar(c) && !QChar::isSurrogate(c))
            continue;
        if (cleaned.isNull())
            cleaned = text;
        cleaned[i] = u' ';
    }
    return cleaned.isNull() ? text : cleaned;
}

bool parse(QDomDocument &document, const QString &text, const char *className)
{
    if (!withinParseBounds(text, className))
        return false;
    if (!hasColonInElementName(reinterpret_cast<const char16_t *>(text.constData()), text.size()))
        return parseText(document, text, className);
    QString spelt = text;
    respellColonNames(spelt);
    return parseText(document, spelt, className);
}

bool parses(const QString &text, QString *rootName)
{
    if (!beyondParseBounds(text).isEmpty())
        return false;
    // The reader the document's own parse runs on, set as it sets it, over
    // the same text.
    QString spelt;
    const bool respelt
        = hasColonInElementName(reinterpret_cast<const char16_t *>(text.constData()), text.size());
    if (respelt) {
        spelt = text;
        respellColonNames(spelt);
    }
    QXmlStreamReader reader(respelt ? spelt : text);
    reader.setNamespaceProcessing(false);
    // Besides what the reader refuses, the document's own parse takes one
    // document type, only before anything but comments and instructions.
    bool prolog = true;
    bool typeSeen = false;
    QString root;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            return false;
        if (prolog) {
            if (token == QXmlStreamReader::DTD) {
                if (typeSeen)
                    return false;
                typeSeen = true;
                continue;
            }
            if (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::Comment
                || token == QXmlStreamReader::ProcessingInstruction)
                continue;
            prolog = false;
        }
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (root.isNull())
                root = reader.qualifiedName().toString();
            break;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::EndDocument:
            break;
        default:
            return false;
        }
    }
    if (reader.hasError())
        return false;
    if (rootName)
        *rootName = root.replace(QChar(colonStandIn), u':');
    return true;
}

bool parse(QDomDocument &document, const QByteArray &bytes, const char *className)
{
    QString text;
    QString why;
    if (!decode(bytes, text, &why)) {
        qDebug().noquote() << QStringLiteral("%1 in %2").arg(why, QLatin1String(className));
        return false;
    }
    return parse(document, text, className);
}

BoundsCounter::BoundsCounter(
    qsizetype maxElements, std::vector<ItemBound> bounds, std::vector<qsizetype> kindMax, int maxAttributes)
    : _maxElements(maxElements)
    , _maxAttributes(maxAttributes)
    , _bounds(std::move(bounds))
    , _kindMax(std::move(kindMax))
    , _kindCount(_kindMax.size(), 0)
{ }

bool BoundsCounter::scan(const QString &text, int maxDepth)
{
    if (_exceeded != Nothing)
        return false;
    // One pass over the tags, without a parser: the parser compares each
    // attribute of a tag with those before it (hours for a tag of millions),
    // and a document type may declare entities and attribute defaults that
    // grow the tree past what the text shows. Without declarations the tags
    // of a well-formed text are its elements; a text that is not well-formed
    // is the parser's to refuse.
    struct Count
    {
        BoundsCounter &counter;
        const char16_t *p;
        int maxDepth;
        // Per open element: the bound of its items, or -1.
        std::vector<int> open;

        bool fail(Exceeded exceeded)
        {
            counter._exceeded = exceeded;
            return false;
        }
        void markup(qsizetype) { }
        // As the tags, "=" counts as an attribute, up to the first "[".
        bool declaration(const MarkupScanner::Declaration &declaration)
        {
            if (declaration.attributes > counter._maxAttributes)
                return fail(Attributes);
            return !declaration.subset || fail(Declarations);
        }
        bool tag(const MarkupScanner::Tag &tag)
        {
            if (tag.attributes > counter._maxAttributes)
                return fail(Attributes);
            if (tag.closing) {
                if (!open.empty())
                    open.pop_back();
                return true;
            }
            if (qsizetype(open.size()) >= maxDepth)
                return fail(Depth);
            if (++counter._elements > counter._maxElements)
                return fail(Elements);
            const QStringView name(p + tag.nameStart, tag.nameEnd - tag.nameStart);
            if (!open.empty() && open.back() >= 0) {
                const ItemBound &bound = counter._bounds[std::size_t(open.back())];
                // Items as the readers take them: tags that occur in the type name.
                if (bound.typeName.contains(name, Qt::CaseInsensitive)) {
                    const std::size_t kind = std::size_t(bound.kind);
                    if (++counter._kindCount[kind] > counter._kindMax[kind]) {
                        counter._exceededKind = bound.kind;
                        return fail(Items);
                    }
                }
            }
            if (tag.empty)
                return true;
            int container = -1;
            for (std::size_t b = 0; b < counter._bounds.size(); ++b) {
                if (name == counter._bounds[b].container) {
                    container = int(b);
                    break;
                }
            }
            open.push_back(container);
            return true;
        }
    } count { *this, reinterpret_cast<const char16_t *>(text.constData()), maxDepth, {} };
    return MarkupScanner().scan(text, true, count);
}

QByteArray compress(const QString &text, bool terminated)
{
    QByteArray bytes = text.toUtf8();
    if (terminated)
        bytes.append('\0');
    return qCompress(bytes);
}

QByteArray uncompressBytes(const QByteArray &bytes, quint32 maxSize, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // qUncompress trusts neither way: it allocates what the header declares,
    // and keeps doubling when the stream holds more. Inflate into exactly the
    // declared size instead; a stream that does not end there is corrupt.
    if (bytes.size() <= 4)
        return QByteArray();
    const quint32 declared = qFromBigEndian<quint32>(bytes.constData());
    maxSize = qMin(maxSize, maxUncompressedSize);
    // Past the limit, inflating one byte more than it allows tells a stream
    // that holds too much from a damaged one.
    const bool over = declared > maxSize;
    if (over && !tooLarge)
        return QByteArray();
    QByteArray out(qsizetype(over ? maxSize + 1 : qMax<quint32>(declared, 1)), Qt::Uninitialized);
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + 4));
    stream.avail_in = uInt(bytes.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (over) {
        *tooLarge = produced > maxSize && (result == Z_OK || result == Z_BUF_ERROR || result == Z_STREAM_END);
        return QByteArray();
    }
    if (result != Z_STREAM_END)
        return QByteArray();
    out.truncate(qsizetype(produced));
    return out;
}

QString uncompress(const QByteArray &bytes, bool terminated, quint32 maxSize, bool *tooLarge, QString *why)
{
    QByteArray raw = uncompressBytes(bytes, maxSize, tooLarge);
    if (terminated) {
        if (raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        const qsizetype end = raw.indexOf('\0');
        if (end >= 0)
            raw.truncate(end);
    }
    QString text;
    QString refusal;
    if (!decode(raw, text, &refusal, TextDecoder::Form::Utf8))
        qDebug().noquote() << refusal;
    if (why)
        *why = refusal;
    return text;
}

} // namespace vxXml
