/*
 * Reads a PDF in two stages: the constructor scans the raw bytes for numbered objects and files
 * each one's dictionary and inflated stream in _objects, and after that the const methods only
 * look things up there. pages() drives it, taking the page numbers from pageObjects() and handing
 * each to pageRuns(), which follows the page's references to its content stream and fonts and gets
 * each font's glyph table from unicodeMap() before decoding. Links between objects go through
 * reference(), whose -1 for "none" is never a key in _objects, so a missing link becomes a failed
 * lookup. Matching is textual and relies on spellings such as "/Type /Pages" with one space.
 */
#pragma once

// The text a PDF written by Qt shows on each page, read back without a PDF
// library: the page objects in order, their content streams (deflated), the
// fonts' ToUnicode maps and the "Tj" strings of glyph ids. Enough for the
// printer tests: a page's text runs in drawing order.

#include <map>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class tPdfText
{
public:
    // Each page's text runs (one per "BT ... ET" block), in page order; empty
    // when the file cannot be read.
    static QList<QStringList> pages(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        tPdfText pdf(file.readAll());
        QList<QStringList> result;
        for (int page : pdf.pageObjects())
            result << pdf.pageRuns(page);
        return result;
    }

private:
    struct Object
    {
        // What stands before the word "stream", or the whole body when the object has no stream.
        QByteArray dictionary;
        QByteArray stream; // inflated
    };

    explicit tPdfText(const QByteArray &bytes)
    {
        static const QRegularExpression header(QStringLiteral("(\\d+) 0 obj"));
        // Latin-1 gives one QChar per byte, so an offset matched in this string is the same offset
        // in bytes.
        const QString latin = QString::fromLatin1(bytes);
        auto it = header.globalMatch(latin);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const int number = match.captured(1).toInt();
            const qsizetype start = match.capturedEnd();
            const qsizetype end = bytes.indexOf("endobj", start);
            // An object without an end stops the scan; the objects stored before it are kept.
            if (end < 0)
                break;
            const QByteArray body = bytes.mid(start, end - start);
            Object object;
            const qsizetype streamAt = body.indexOf("stream");
            object.dictionary = streamAt >= 0 ? body.left(streamAt) : body;
            if (streamAt >= 0) {
                // Skips the six letters of "stream" and then its line end, CR LF or LF, because
                // the zlib data must begin at its very first byte.
                qsizetype from = streamAt + 6;
                if (body.mid(from, 2) == "\r\n")
                    from += 2;
                else if (body.at(from) == '\n')
                    ++from;
                // The last match, so that the same letters occurring inside the data do not cut it
                // short.
                const qsizetype to = body.lastIndexOf("endstream");
                QByteArray data = body.mid(from, to - from);
                if (object.dictionary.contains("/FlateDecode")) {
                    // qUncompress wants the expected size as four big-endian bytes ahead of the
                    // zlib data, which a PDF stream lacks, so a guess is put there. 1000 bytes of
                    // data give 9024, written as 00 00 23 40. The guess need not be exact, as
                    // qUncompress enlarges its buffer when the result does not fit.
                    const quint32 hint = quint32(data.size() * 8 + 1024);
                    QByteArray sized(4, 0);
                    sized[0] = char(hint >> 24);
                    sized[1] = char(hint >> 16);
                    sized[2] = char(hint >> 8);
                    sized[3] = char(hint);
                    data = qUncompress(sized + data);
                }
                object.stream = data;
            }
            // A number met again replaces the earlier object.
            _objects[number] = object;
        }
    }

    // The object number a key points to: "/Contents 12 0 R" gives 12 for "Contents". The
    // whitespace required after the key keeps "Font" from matching "/FontDescriptor", and a value
    // written inline, such as "/Font <<", gives -1.
    static int reference(const QByteArray &dictionary, const char *key)
    {
        const QRegularExpression pattern(
            QLatin1Char('/') + QLatin1String(key) + QStringLiteral("\\s+(\\d+) 0 R"));
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(dictionary));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QList<int> pageObjects() const
    {
        // The page tree's /Kids in order.
        for (const auto &[number, object] : _objects) {
            // The plural tells the tree node from the single pages. The first such object by
            // number answers alone, and its kids are taken as pages without going deeper.
            if (!object.dictionary.contains("/Type /Pages"))
                continue;
            const qsizetype kids = object.dictionary.indexOf("/Kids");
            const qsizetype open = object.dictionary.indexOf('[', kids);
            const qsizetype close = object.dictionary.indexOf(']', open);
            QList<int> pages;
            static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
            auto it = ref.globalMatch(QString::fromLatin1(object.dictionary.mid(open, close - open)));
            while (it.hasNext())
                pages << it.next().captured(1).toInt();
            return pages;
        }
        return {};
    }

    // Glyph id -> text of a font's ToUnicode map.
    std::map<int, QString> unicodeMap(int font) const
    {
        std::map<int, QString> map;
        // An unknown font, or one without a ToUnicode entry, ends in an empty map, and pageRuns()
        // then shows its glyphs as question marks.
        const auto found
            = _objects.find(reference(_objects.count(font) ? _objects.at(font).dictionary : "", "ToUnicode"));
        if (found == _objects.end())
            return map;
        const QString cmap = QString::fromLatin1(found->second.stream);
        static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
        static const QRegularExpression range(
            QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*\\[([^\\]]*)\\]"));
        static const QRegularExpression triple(
            QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
        // Four hex digits make one UTF-16 unit, so "00660069" becomes "fi"; fewer than four left
        // over are dropped.
        const auto text = [](const QString &hex) {
            QString result;
            for (int i = 0; i + 4 <= hex.size(); i += 4)
                result += QChar(hex.mid(i, 4).toUShort(nullptr, 16));
            return result;
        };
        // Each piece after a split starts with "char" or "range", which tells the kind of section;
        // a piece starting with neither is skipped.
        for (const QString &section : cmap.split(QStringLiteral("beginbf"))) {
            if (section.startsWith(QLatin1String("char"))) {
                auto it = single.globalMatch(section.section(QStringLiteral("endbfchar"), 0, 0));
                while (it.hasNext()) {
                    const auto m = it.next();
                    map[m.captured(1).toInt(nullptr, 16)] = text(m.captured(2));
                }
            } else if (section.startsWith(QLatin1String("range"))) {
                const QString body = section.section(QStringLiteral("endbfrange"), 0, 0);
                auto arrays = range.globalMatch(body);
                while (arrays.hasNext()) {
                    const auto m = arrays.next();
                    int glyph = m.captured(1).toInt(nullptr, 16);
                    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
                    auto items = item.globalMatch(m.captured(3));
                    // The array gives each glyph its own text, counting up from the first id:
                    // <0005> <0007> [<0041> <0042> <0058>] maps 5 to A, 6 to B and 7 to X.
                    while (items.hasNext())
                        map[glyph++] = text(items.next().captured(1));
                }
                auto it = triple.globalMatch(body);
                while (it.hasNext()) {
                    const auto m = it.next();
                    const int first = m.captured(1).toInt(nullptr, 16);
                    const int last = m.captured(2).toInt(nullptr, 16);
                    const QString start = text(m.captured(3));
                    // One start value serves the whole range: <0010> <0012> <0061> maps 16 to a,
                    // 17 to b and 18 to c. An empty start has no first character to count from, so
                    // it maps nothing.
                    for (int glyph = first; glyph <= last && !start.isEmpty(); ++glyph)
                        map[glyph] = QString(QChar(start.at(0).unicode() + (glyph - first)));
                }
            }
        }
        return map;
    }

    QStringList pageRuns(int page) const
    {
        const Object &pageObject = _objects.at(page);
        // Without a content stream the page has no runs, but pages() still adds its empty list, so
        // list positions keep matching page numbers.
        const auto contents = _objects.find(reference(pageObject.dictionary, "Contents"));
        if (contents == _objects.end())
            return {};
        // Font name -> its map, from the page's resources.
        std::map<QString, std::map<int, QString>> fonts;
        QByteArray resources = pageObject.dictionary;
        const int resourcesRef = reference(pageObject.dictionary, "Resources");
        // Resources, and the font dictionary within them, may be written inline or as objects of
        // their own; a reference that resolves wins over the inline text.
        if (resourcesRef >= 0 && _objects.count(resourcesRef))
            resources = _objects.at(resourcesRef).dictionary;
        QByteArray fontDictionary = resources.mid(resources.indexOf("/Font"));
        const int fontRef = reference(resources, "Font");
        if (fontRef >= 0 && _objects.count(fontRef))
            fontDictionary = _objects.at(fontRef).dictionary;
        static const QRegularExpression entry(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
        auto it = entry.globalMatch(QString::fromLatin1(fontDictionary));
        while (it.hasNext()) {
            const auto m = it.next();
            fonts[m.captured(1)] = unicodeMap(m.captured(2).toInt());
        }

        QStringList runs;
        QString run;
        // Kept from one text block to the next, since a font set in a PDF stays in force after ET.
        const std::map<int, QString> *font = nullptr;
        // Capture 1 is set only for a font change and capture 2 only for shown glyphs, so BT and
        // ET are told apart by the whole match.
        static const QRegularExpression token(
            QStringLiteral("/(F\\d+)\\s+[\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\bBT\\b|\\bET\\b"));
        auto tokens = token.globalMatch(QString::fromLatin1(contents->second.stream));
        while (tokens.hasNext()) {
            const auto m = tokens.next();
            if (!m.captured(1).isEmpty()) {
                const auto found = fonts.find(m.captured(1));
                font = found == fonts.end() ? nullptr : &found->second;
            } else if (m.captured(0) == QLatin1String("BT")) {
                run.clear();
            } else if (m.captured(0) == QLatin1String("ET")) {
                // A block that showed no glyphs leaves no run.
                if (!run.isEmpty())
                    runs << run;
                run.clear();
            } else {
                const QString hex = m.captured(2);
                // Glyph ids are four hex digits each, so "00050006" is glyphs 5 and 6. One without
                // a mapping still adds a character, a question mark.
                for (int i = 0; i + 4 <= hex.size(); i += 4) {
                    const int glyph = hex.mid(i, 4).toInt(nullptr, 16);
                    if (font && font->count(glyph))
                        run += font->at(glyph);
                    else
                        run += QLatin1Char('?');
                }
            }
        }
        return runs;
    }

    std::map<int, Object> _objects;
};
