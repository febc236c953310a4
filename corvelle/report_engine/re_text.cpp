#include "re_text.h"

#include <algorithm>

#include <QRegularExpression>

#include "vxhtmlentities.h"
#include "vxsqlcolumntype.h"
#include "vxxmlbinding.h"

namespace {

bool isAsciiLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// The entities vxHtmlEscape() writes, read back in one pass (so "&amp;lt;"
// stays "&lt;"); any other "&" is kept.
QString unescapeHtml(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const struct
    {
        QLatin1String name;
        QChar c;
    } kEntities[]
        = { { QLatin1String("&amp;"), QLatin1Char('&') }, { QLatin1String("&lt;"), QLatin1Char('<') },
              { QLatin1String("&gt;"), QLatin1Char('>') }, { QLatin1String("&quot;"), QLatin1Char('"') } };
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        bool replaced = false;
        if (text.at(i) == QLatin1Char('&')) {
            for (const auto &entity : kEntities) {
                if (QStringView(text).mid(i).startsWith(entity.name)) {
                    out.append(entity.c);
                    i += entity.name.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(text.at(i));
    }
    return out;
}

// XML 1.0 name characters. Beyond ASCII, only the letters (and, inside a
// name, digits) of the name ranges, which readers of the older character
// tables accept as well.
bool inXmlNameRanges(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool isXmlNameStart(char32_t c)
{
    if (c < 0x80)
        return isAsciiLetter(c) || c == '_';
    return inXmlNameRanges(c) && QChar::isLetter(c);
}

bool isXmlNameChar(char32_t c)
{
    if (c < 0x80)
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-' || c == '.';
    return inXmlNameRanges(c) && QChar::isLetterOrNumber(c);
}

// Maps every code point (a surrogate pair counts once, a lone surrogate as
// an invalid one) through keep(); invalid ones become "_".
template <typename Keep> QString mapCodePoints(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(QLatin1Char('_')); // beyond the BMP: never kept
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            out.append(QLatin1Char('_'));
            continue;
        }
        out.append(keep(c.unicode()) ? c : QLatin1Char('_'));
    }
    return out;
}

} // namespace

QString strip_markup(const QString &text)
{
    QString out;
    if (text.isEmpty())
        return out;
    out.reserve(text.size());
    QString tag;
    bool inTag = false;
    for (const QChar c : text) {
        if (!inTag) {
            if (c == QLatin1Char('<')) {
                inTag = true;
                tag = c;
            } else {
                out.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('<')) {
            out.append(tag);
            tag = c;
        } else if (c == QLatin1Char('>')) {
            if (tag.startsWith(QLatin1String("<br"), Qt::CaseInsensitive))
                out.append(QLatin1Char(' '));
            inTag = false;
            tag.clear();
        } else {
            tag.append(c);
        }
    }
    return unescapeHtml(out);
}

QString to_identifier(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('_'));
    return out;
}

QString to_xml_name(const QString &text)
{
    const QString id = to_identifier(text);
    if (id.isEmpty())
        return QStringLiteral("_");
    // An invalid character becomes "_", which can start a name; a name
    // character that cannot (a digit, "-", ".") gets "_" before it.
    QString out = mapCodePoints(id, [](char16_t c) { return isXmlNameChar(c); });
    if (!isXmlNameStart(out.at(0).unicode()))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString to_sql_name(const QString &text)
{
    QString out = mapCodePoints(
        to_identifier(text), [](char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
    if (out.isEmpty() || isAsciiDigit(out.at(0).unicode()))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString to_sql_type(const QString &text)
{
    // Reports check their columns' types before they run; this is for any
    // other caller, and for a type that gets past that check. Whole numbers
    // are the only values that read back as printed in both clients: a
    // project holds texts past a VARCHAR's size or TEXT's 64 KB (MariaDB
    // refuses them) and dates as any text, and MariaDB rewrites decimals and
    // reals ("9.5" reads "9.50" from a DECIMAL(5,2), "1e+20" "1e20") and
    // refuses a truth value written as a word.
    static const QRegularExpression whole(
        QStringLiteral("^(TINYINT|SMALLINT|INT|INTEGER|BIGINT)(\\(\\d+\\))?$"));
    const QString type = vxSqlColumnType(text);
    return whole.match(type).hasMatch() ? type : QStringLiteral("LONGTEXT");
}

QString re_html_text(const QString &raw, reTextOrigin origin)
{
    // A page never carries a NUL or another character no reader takes.
    const QString text = vxXml::cleanText(raw);
    static const QLatin1String open("<html>");
    static const QLatin1String close("</html>");
    if (origin == reTextOrigin::definition && text.startsWith(open, Qt::CaseInsensitive)) {
        QStringView inner = QStringView(text).mid(open.size());
        if (inner.endsWith(close, Qt::CaseInsensitive))
            inner.chop(close.size());
        return inner.toString();
    }
    return vxHtmlEscape(text);
}

void append_xml_text(QString &out, const QString &text)
{
    const QString clean = vxXml::cleanText(text);
    qsizetype run = 0;
    const qsizetype n = clean.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = clean.at(i).unicode();
        const char *entity = c == '&' ? "&amp;"
            : c == '<'                ? "&lt;"
            : c == '>'                ? "&gt;"
            : c == '\r'               ? "&#13;"
                                      : nullptr;
        if (!entity)
            continue;
        out.append(QStringView(clean).mid(run, i - run));
        out.append(QLatin1String(entity));
        run = i + 1;
    }
    out.append(QStringView(clean).mid(run));
}

void append_sql_text(QString &out, const QString &text)
{
    // MariaDB reads a backslash in a literal as an escape, SQLite as itself:
    // no literal of such a text reads the same in both.
    const bool literal = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            || c == QLatin1Char('\\');
    });
    if (!literal) {
        out += QLatin1String("CAST(X'");
        out += QString::fromLatin1(text.toUtf8().toHex().toUpper());
        out += QLatin1String("' AS CHAR)");
        return;
    }
    out += QLatin1Char('\'');
    qsizetype run = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\'')); at >= 0; at = text.indexOf(QLatin1Char('\''), run)) {
        out += QStringView(text).mid(run, at + 1 - run);
        out += QLatin1Char('\'');
        run = at + 1;
    }
    out += QStringView(text).mid(run);
    out += QLatin1Char('\'');
}
