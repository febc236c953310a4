#include "vxxmlbinding.h"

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

// Decoding of a document's bytes when they must be re-spelt before parsing:
// byte-order mark, else the declaration's encoding, else UTF-8.
QString decodeDocument(const QByteArray &bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes, u'<')) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1();
        if (const auto encoding = QStringConverter::encodingForName(name.constData())) {
            QStringDecoder decoder(*encoding);
            return decoder.decode(bytes);
        }
        if (QTextCodec *codec = QTextCodec::codecForName(name))
            return codec->toUnicode(bytes);
    }
    return QString::fromUtf8(bytes);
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

// Qt's parser takes time that grows with the square of how deep elements
// nest and of how many attributes one element has: a request or schedule of
// a few megabytes kept a run busy for hours. No document the programs read
// comes near these bounds.
constexpr int maxParseDepth = 256;
constexpr int maxParseAttributes = 1024;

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
    QString text = decodeDocument(bytes);
    if (!withinParseBounds(text, className))
        return false;
    if (!hasColonInElementName(bytes.constData(), bytes.size())) {
        QString error;
        int line = 0;
        int column = 0;
        const bool ok = document.setContent(bytes, &error, &line, &column);
        return reportResult(ok, error, line, column, className);
    }
    respellColonNames(text);
    return parseText(document, text, className);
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

QString uncompress(const QByteArray &bytes, bool terminated, quint32 maxSize, bool *tooLarge)
{
    QByteArray raw = uncompressBytes(bytes, maxSize, tooLarge);
    if (terminated) {
        if (raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        const qsizetype end = raw.indexOf('\0');
        if (end >= 0)
            raw.truncate(end);
    }
    return QString::fromUtf8(raw);
}

} // namespace vxXml
