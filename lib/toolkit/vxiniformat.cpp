#include "vxiniformat.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

// Qt's reader is lenient in ways a file written by hand (or by an older
// version) may rely on, and a few of them are odd: a quote opens a value
// that runs across line ends, a comment may follow a value on its line, a
// section named twice is read as one, an escape runs over as many digits as
// follow it, a run of UTF-8 cut by an escape is joined across it. Each is
// kept, so that a file reads the same whichever side reads it.

namespace {

// The blanks a line may start with.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octalValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

char upperHex(uint value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // in the text, -1 without one outside quotes
};

// The logical line from pos on, comments at the start of a line left out;
// pos moves to its end. False at the end of the text.
bool nextLine(QByteArrayView text, qsizetype &pos, Line &line)
{
    const qsizetype size = text.size();
    qsizetype start = pos;
    while (start < size && isBlank(text[start]))
        ++start;
    qsizetype equals = -1;
    bool quoted = false;
    bool ended = false;
    qsizetype i = start;
    while (i < size && !ended) {
        const char c = text[i++];
        switch (c) {
        case '=':
            if (!quoted && equals < 0)
                equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            // The next character belongs to the line, a line end too; a
            // two-character line end as a whole.
            if (i < size) {
                const char next = text[i++];
                if (i < size) {
                    const char after = text[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
            break;
        case '"':
            quoted = !quoted;
            break;
        case ';':
            if (i == start + 1) {
                while (i < size && text[i] != '\n' && text[i] != '\r')
                    ++i;
                while (i < size && isBlank(text[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                ended = true;
            }
            break;
        default:
            break;
        }
    }
    pos = i;
    line = Line { start, i - start, equals };
    return i > start;
}

QString unescapedKey(QByteArrayView bytes)
{
    const QString decoded = QString::fromUtf8(bytes);
    const qsizetype size = decoded.size();
    QString key;
    key.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            key += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code
            = first + digits <= size ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
    return key;
}

QStringList splitArguments(const QString &text, qsizetype open)
{
    QStringList arguments;
    QString argument;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u')') {
            arguments.append(argument);
        } else if (c == u' ') {
            arguments.append(argument);
            argument.clear();
        } else {
            argument.append(c);
        }
    }
    return arguments;
}

// Whether a value streamed as bytes makes no more than those bytes hold:
// its type, as Qt reads it from the first four bytes, is a plain one (see
// the header). Too short a stream reads as no value.
bool isBoundedStream(const QByteArray &bytes, QDataStream::Version version)
{
    if (bytes.size() < 4)
        return true;
    quint32 type = quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16
        | quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
    // The numbers of a stream written by Qt 4, as Qt renumbers them.
    if (version < QDataStream::Qt_5_0 && type >= 128 && type != QMetaType::User)
        type -= 97;
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
        return true;
    default:
        return false;
    }
}

QVariant fromStream(const QString &text, qsizetype offset, QDataStream::Version version)
{
    QByteArray bytes = QStringView(text).sliced(offset).toLatin1();
    if (!isBoundedStream(bytes, version))
        return QVariant::fromValue(vxIniFormat::Unread { text });
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    return value;
}

QVariant textToVariant(const QString &text)
{
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
        if (text.startsWith(QLatin1String("@String(")))
            return QVariant(QStringView(text).sliced(8).chopped(1).toString());
        if (text.startsWith(QLatin1String("@Variant(")))
            return fromStream(text, 9, QDataStream::Qt_4_0);
        if (text.startsWith(QLatin1String("@DateTime(")))
            return fromStream(text, 10, QDataStream::Qt_5_6);
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 4)
                return QVariant(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 2)
                return QVariant(QSize(a[0].toInt(), a[1].toInt()));
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = splitArguments(text, 6);
            if (a.size() == 2)
                return QVariant(QPoint(a[0].toInt(), a[1].toInt()));
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return QVariant(text.sliced(1));
    return QVariant(text);
}

// A list stays a list of texts unless an item holds a typed value.
QVariant listToVariant(const QStringList &items)
{
    QStringList texts = items;
    for (QString &text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (text.size() < 2 || text[1] != u'@') {
            QVariantList values;
            values.reserve(items.size());
            for (const QString &item : items)
                values.append(textToVariant(item));
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

QVariant unescapedValue(QByteArrayView text)
{
    // One decoder for the whole value: a character cut by an escape or a
    // quote is joined across it, as Qt joins it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype size = text.size();
    QString item;
    // Reserved, as Qt reserves it: an empty first item is an empty text,
    // not a null one.
    item.reserve(size);
    QStringList items;
    bool isList = false;
    bool inQuotes = false;
    bool itemQuoted = false;
    // Blanks at the end of an item that is not quoted go, back to the last
    // escape or the item's start.
    qsizetype chopLimit = 0;
    bool chopAtEnd = true;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        chopLimit = item.size();
    };
    const auto chop = [&] {
        qsizetype end = item.size();
        while (end > chopLimit && (item[end - 1] == u' ' || item[end - 1] == u'\t'))
            --end;
        item.truncate(end);
    };
    // The digits of a numeric escape, as many as follow; false when they end
    // the value.
    const auto numeric = [&](char16_t value, int base) {
        while (i < size) {
            const int digit = base == 16 ? hexValue(text[i]) : octalValue(text[i]);
            if (digit < 0)
                break;
            value = char16_t(value * base + digit);
            ++i;
        }
        item += QChar(value);
        chopLimit = item.size();
        return i < size;
    };

    skipBlanks();
    while (i < size) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            if (i >= size) {
                chopAtEnd = false;
                break;
            }
            const char escaped = text[i++];
            static const char simple[][2]
                = { { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' }, { 'r', '\r' }, { 't', '\t' },
                      { 'v', '\v' }, { '"', '"' }, { '?', '?' }, { '\'', '\'' }, { '\\', '\\' } };
            bool done = false;
            for (const auto &code : simple) {
                if (escaped == code[0]) {
                    item += QLatin1Char(code[1]);
                    done = true;
                    break;
                }
            }
            if (done) {
                chopLimit = item.size();
                continue;
            }
            if (escaped == 'x') {
                if (i >= size) {
                    chopAtEnd = false;
                    break;
                }
                if (hexValue(text[i]) >= 0) {
                    if (!numeric(0, 16)) {
                        chopAtEnd = false;
                        break;
                    }
                    continue;
                }
            } else if (octalValue(escaped) >= 0) {
                if (!numeric(char16_t(octalValue(escaped)), 8)) {
                    chopAtEnd = false;
                    break;
                }
                continue;
            } else if (escaped == '\n' || escaped == '\r') {
                // A line continued.
                if (i < size && (text[i] == '\n' || text[i] == '\r') && text[i] != escaped)
                    ++i;
            }
            // Any other character after a backslash is dropped.
            chopLimit = item.size();
            continue;
        }
        if (c == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!itemQuoted)
                chop();
            isList = true;
            items.append(item);
            item.clear();
            itemQuoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && text[end] != '\\' && text[end] != '"' && text[end] != ',')
            ++end;
        item += utf8(text.sliced(i, end - i));
        i = end;
    }
    if (chopAtEnd && !itemQuoted)
        chop();
    if (!isList)
        return textToVariant(item);
    items.append(item);
    return listToVariant(items);
}

// One section's lines; skipped says a line was neither key nor comment.
void readSection(const QString &prefix, QByteArrayView data, QSettings::SettingsMap &map, bool &skipped)
{
    qsizetype pos = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        const QByteArrayView bytes = data.sliced(line.start, line.length);
        if (line.equals < 0) {
            if (!bytes.startsWith(';'))
                skipped = true;
            continue;
        }
        const qsizetype equals = line.equals - line.start;
        map.insert(
            prefix + unescapedKey(bytes.first(equals).trimmed()), unescapedValue(bytes.sliced(equals + 1)));
    }
}

void appendEscapedKey(const QString &key, QByteArray &out)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
            || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += upperHex(ch >> 4);
            out += upperHex(ch);
        } else {
            out += "%U";
            out += upperHex(ch >> 12);
            out += upperHex(ch >> 8);
            out += upperHex(ch >> 4);
            out += upperHex(ch);
        }
    }
}

QString variantToText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1String(value.toByteArray()) + u')';
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        if (value.metaType() == QMetaType::fromType<vxIniFormat::Unread>())
            return value.value<vxIniFormat::Unread>().text;
        const bool dateTime = value.userType() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return (dateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) + QLatin1String(bytes)
            + u')';
    }
    }
}

void appendEscapedText(const QString &text, QByteArray &out)
{
    // The streamed forms hold bytes, written as escapes beyond ASCII.
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray("))
        || text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime(")));
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // After a numeric escape a hex digit would be read as one more of its
    // digits: it is escaped too.
    bool escapeHexDigit = false;
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeHexDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !utf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeHexDigit = true;
            } else if (utf8) {
                out += encoder(QStringView(&c, 1));
            } else {
                out += char(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant &value, QByteArray &out)
{
    const int type = value.metaType().id();
    // A list of one value is written as that value, streamed: read back,
    // it is a list again.
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1)) {
        appendEscapedText(variantToText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // An empty list reads back as no value, as in Qt.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendEscapedText(variantToText(items[i]), out);
    }
}

} // namespace

vxIniFormat::Read vxIniFormat::read(QByteArrayView text, QSettings::SettingsMap &map)
{
    // Each section's lines, in the order Qt reads the sections once it has
    // read them all: by name, a later key of the same name winning.
    QMap<QString, QByteArray> sections;
    QString current;
    qsizetype currentStart = 0;
    bool damaged = false;
    const auto keep = [&](qsizetype end) {
        QByteArray &data = sections[current];
        if (!data.isEmpty())
            data.append('\n');
        data.append(text.sliced(currentStart, end - currentStart));
    };
    // Sections are looked for after a byte order mark, yet the lines before
    // the first one start with it: Qt reads a key there without it (UTF-8
    // decoding drops it), and a line of its own as one that is no key.
    qsizetype pos = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    Line line;
    while (nextLine(text, pos, line)) {
        const QByteArrayView bytes = text.sliced(line.start, line.length);
        if (!bytes.startsWith('['))
            continue;
        keep(line.start);
        qsizetype close = bytes.indexOf(']');
        if (close < 0) {
            damaged = true;
            close = bytes.size();
        }
        const QByteArrayView name = bytes.first(close).sliced(1).trimmed();
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            current.clear();
        } else {
            current = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                         : unescapedKey(name);
            current += u'/';
        }
        currentStart = pos;
    }
    keep(text.size());

    bool skipped = false;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section)
        readSection(section.key(), section.value(), map, skipped);
    return damaged ? Read::Damaged : skipped ? Read::LinesSkipped : Read::Sound;
}

QByteArray vxIniFormat::write(const QSettings::SettingsMap &map)
{
    QMap<QString, QSettings::SettingsMap> sections;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        const QString &key = entry.key();
        const qsizetype slash = key.indexOf(u'/');
        if (slash < 0)
            sections[QString()].insert(key, entry.value());
        else
            sections[key.left(slash)].insert(key.mid(slash + 1), entry.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (section != sections.cbegin())
            out += '\n';
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]";
        else
            out += '[' + name + ']';
        out += '\n';
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
            appendEscapedKey(entry.key(), out);
            out += '=';
            appendValue(entry.value(), out);
            out += '\n';
        }
    }
    return out;
}
