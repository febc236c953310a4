#pragma once

// A document's text in other encodings than UTF-8, as the readers meet them:
// - disguised(): an ASCII declaration naming UTF-16 or UTF-32, then "<!--"
//   and blanks, then the document, all in that encoding. Qt's reader, given
//   the bytes, takes up the encoding part way and skips the comment's start;
//   a check that decodes the whole file in the declared encoding sees only
//   an unclosed comment, so deep or expanding markup once reached the parser
//   unchecked.
// - marked(): what such a file should be, a byte-order mark and a
//   declaration naming its encoding, in that encoding.
// - latin1Declared(): a declaration naming ISO-8859-1 and the text in it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

namespace cvXmlForms {

enum class Wide
{
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
};

inline QList<Wide> allWide()
{
    return { Wide::Utf16LE, Wide::Utf16BE, Wide::Utf32LE, Wide::Utf32BE };
}

// For row names.
inline const char *label(Wide wide)
{
    switch (wide) {
    case Wide::Utf16LE:
        return "UTF-16LE";
    case Wide::Utf16BE:
        return "UTF-16BE";
    case Wide::Utf32LE:
        return "UTF-32LE";
    case Wide::Utf32BE:
        return "UTF-32BE";
    }
    return "";
}

// The name a declaration gives: the plain names are little-endian here, as
// Qt's reader takes them.
inline QByteArray declaredName(Wide wide)
{
    switch (wide) {
    case Wide::Utf16LE:
        return "UTF-16";
    case Wide::Utf16BE:
        return "UTF-16BE";
    case Wide::Utf32LE:
        return "UTF-32";
    case Wide::Utf32BE:
        return "UTF-32BE";
    }
    return QByteArray();
}

inline int unitSize(Wide wide)
{
    return wide == Wide::Utf32LE || wide == Wide::Utf32BE ? 4 : 2;
}

inline QByteArray encoded(const QString &text, Wide wide)
{
    const QStringConverter::Encoding encodings[] = { QStringConverter::Utf16LE, QStringConverter::Utf16BE,
        QStringConverter::Utf32LE, QStringConverter::Utf32BE };
    QStringEncoder encoder(encodings[int(wide)]);
    return encoder.encode(text);
}

inline QByteArray byteOrderMark(Wide wide)
{
    return encoded(QString(QChar(0xFEFF)), wide);
}

// The text without a leading XML declaration (and the line end after it).
inline QString body(const QString &text)
{
    if (!text.startsWith(QLatin1String("<?xml")))
        return text;
    qsizetype end = text.indexOf(QLatin1String("?>")) + 2;
    while (end < text.size() && (text.at(end) == u'\n' || text.at(end) == u'\r'))
        ++end;
    return text.mid(end);
}
inline QString body(const QByteArray &utf8)
{
    return body(QString::fromUtf8(utf8));
}

// The document text with elements nested depth levels deep before the
// root's end tag (the bounds refuse past 256).
inline QString deepened(const QString &text, int depth)
{
    QString out = body(text);
    out.insert(out.lastIndexOf(QLatin1String("</")),
        QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth));
    return out;
}
inline QString deepened(const QByteArray &utf8, int depth)
{
    return deepened(QString::fromUtf8(utf8), depth);
}

// The document text whose document type declares an entity of length
// characters, referenced count times before the root's end tag (the bounds
// refuse what would expand past 4 Mi characters). The text begins with its
// document type line, as the documents write it.
inline QString expanded(const QString &text, int count, int length = 4000)
{
    QString out = body(text);
    const qsizetype end = out.indexOf(u'>');
    out.insert(end, QStringLiteral(" [<!ENTITY e \"%1\">]").arg(QString(length, u'x')));
    out.insert(out.lastIndexOf(QLatin1String("</")), "<a>" + QStringLiteral("&e;").repeated(count) + "</a>");
    return out;
}
inline QString expanded(const QByteArray &utf8, int count, int length = 4000)
{
    return expanded(QString::fromUtf8(utf8), count, length);
}

inline QByteArray disguised(const QString &text, Wide wide)
{
    QByteArray declaration = "<?xml version=\"1.0\" encoding=\"" + declaredName(wide) + "\" ";
    // Qt's reader takes the rest up at a whole unit.
    while ((declaration.size() + 2) % unitSize(wide) != 0)
        declaration += ' ';
    declaration += "?>";
    return declaration + encoded(QStringLiteral("<!--") + QString(64, u' ') + body(text), wide);
}
inline QByteArray disguised(const QByteArray &utf8, Wide wide)
{
    return disguised(QString::fromUtf8(utf8), wide);
}

inline QByteArray marked(const QString &text, Wide wide)
{
    return byteOrderMark(wide)
        + encoded(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n")
                      .arg(QString::fromLatin1(declaredName(wide)))
                + body(text),
            wide);
}
inline QByteArray marked(const QByteArray &utf8, Wide wide)
{
    return marked(QString::fromUtf8(utf8), wide);
}

inline QByteArray utf8Marked(const QString &text)
{
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body(text).toUtf8();
}

inline QByteArray latin1Declared(const QString &text)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body(text).toLatin1();
}

// A lone surrogate in the forms that can spell one, each with a byte-order
// mark or a declaration naming it, as a Windows editor saves them. Qt's
// reader, given the text, reads the surrogate as "?": "<?x \uD800>" ends
// an instruction there, and "<\uD800x '?>" begins one, where a check that
// takes the surrogate for a character sees an instruction that never ends
// or a tag whose quoted value holds the rest.
enum class Lone
{
    Utf16LE,
    Utf16BE,
    Utf32,
    Utf7,
    Cesu8,
};

inline QList<Lone> allLone()
{
    return { Lone::Utf16LE, Lone::Utf16BE, Lone::Utf32, Lone::Utf7, Lone::Cesu8 };
}

inline const char *label(Lone lone)
{
    switch (lone) {
    case Lone::Utf16LE:
        return "UTF-16LE";
    case Lone::Utf16BE:
        return "UTF-16BE";
    case Lone::Utf32:
        return "UTF-32";
    case Lone::Utf7:
        return "UTF-7";
    case Lone::Cesu8:
        return "CESU-8";
    }
    return "";
}

// Code unit by code unit, so that a surrogate without its pair is written
// as it stands (the encoders of the library replace it).
inline QByteArray encodedUnits(const QString &text, Lone lone)
{
    QByteArray out;
    const auto put16 = [&out](char16_t u, bool little) {
        const char high = char(u >> 8);
        const char low = char(u & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    };
    static const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        switch (lone) {
        case Lone::Utf16LE:
        case Lone::Utf16BE:
            put16(u, lone == Lone::Utf16LE);
            break;
        case Lone::Utf32: {
            char32_t c = u;
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(u, text.at(++i).unicode());
            for (int shift = 0; shift < 32; shift += 8)
                out += char((c >> shift) & 0xFF);
            break;
        }
        case Lone::Utf7:
            // Each unit that is not plain ASCII alone in a base64 run.
            if (u == u'+') {
                out += "+-";
            } else if (u < 0x80 && u != u'\\' && u != u'~'
                && (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r')) {
                out += char(u);
            } else {
                out += '+';
                out += base64[u >> 10];
                out += base64[(u >> 4) & 0x3F];
                out += base64[(u << 2) & 0x3F];
                out += '-';
            }
            break;
        case Lone::Cesu8:
            if (u < 0x80) {
                out += char(u);
            } else if (u < 0x800) {
                out += char(0xC0 | (u >> 6));
                out += char(0x80 | (u & 0x3F));
            } else {
                out += char(0xE0 | (u >> 12));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
            break;
        }
    }
    return out;
}

enum class LoneShape
{
    Instruction, // <?x \uD800> before the document
    Name, // <\uD800x '?> before it, '> in a comment after it
};

// The document text (its declaration left off), behind one of the shapes,
// in the form with its mark and declaration. surrogate: the lone surrogate,
// or what the parser reads in its place ("?") for the plain copy.
inline QString loneText(const QString &text, LoneShape shape, QChar surrogate, const QString &encodingName)
{
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encodingName);
    if (shape == LoneShape::Instruction)
        return declaration + QStringLiteral("<?x ") + surrogate + QStringLiteral(">\n") + body(text);
    return declaration + QStringLiteral("<") + surrogate + QStringLiteral("x '?>\n") + body(text)
        + QStringLiteral("<!--'>-->\n");
}

inline QByteArray lone(const QString &text, LoneShape shape, Lone form)
{
    static const char *const names[] = { "UTF-16", "UTF-16", "UTF-32", "UTF-7", "CESU-8" };
    const QString hostile = loneText(text, shape, QChar(0xD800), QLatin1String(names[int(form)]));
    QByteArray mark;
    if (form == Lone::Utf16LE)
        mark = "\xFF\xFE";
    else if (form == Lone::Utf16BE)
        mark = "\xFE\xFF";
    else if (form == Lone::Utf32)
        mark = QByteArray("\xFF\xFE\0\0", 4);
    return mark + encodedUnits(hostile, form);
}

// The copy in plain UTF-8, as the parser would read the lone form.
inline QByteArray lonePlain(const QString &text, LoneShape shape)
{
    return loneText(text, shape, u'?', QStringLiteral("UTF-8")).toUtf8();
}

// The document text with one element of count attributes before the root's
// end tag (the bounds refuse past 1024).
inline QString attributed(const QString &text, int count)
{
    QString out = body(text);
    QString tag = QStringLiteral("<a");
    tag.reserve(count * 10);
    for (int i = 0; i < count; ++i)
        tag += QStringLiteral(" a%1=\"\"").arg(i);
    out.insert(out.lastIndexOf(QLatin1String("</")), tag + QStringLiteral("/>"));
    return out;
}

// The payloads of the hostile forms, each refused in plain UTF-8.
enum class Payload
{
    Entity, // an entity of 4,000 characters referenced 100,000 times
    Deep, // 200,000 nested elements
    Attributes, // one tag of 150,000 attributes
};

inline QList<Payload> allPayloads()
{
    return { Payload::Entity, Payload::Deep, Payload::Attributes };
}

inline const char *label(Payload payload)
{
    switch (payload) {
    case Payload::Entity:
        return "100,000 references to an entity of 4,000";
    case Payload::Deep:
        return "200,000 deep";
    case Payload::Attributes:
        return "150,000 attributes";
    }
    return "";
}

inline QString withPayload(const QString &text, Payload payload)
{
    switch (payload) {
    case Payload::Entity:
        return expanded(text, 100000, 4000);
    case Payload::Deep:
        return deepened(text, 200000);
    case Payload::Attributes:
        return attributed(text, 150000);
    }
    return text;
}
inline QString withPayload(const QByteArray &utf8, Payload payload)
{
    return withPayload(QString::fromUtf8(utf8), payload);
}

inline const char *label(LoneShape shape)
{
    return shape == LoneShape::Instruction ? "<?x \\uD800>" : "<\\uD800x '?>";
}

// A declaration naming encodingName and the text in it.
inline QByteArray declaredIn(const QString &text, const char *encodingName)
{
    QStringEncoder encoder(encodingName);
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encodingName) + "\"?>\n"
        + encoder.encode(body(text));
}

} // namespace cvXmlForms
