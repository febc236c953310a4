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

} // namespace cvXmlForms
