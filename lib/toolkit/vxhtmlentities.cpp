/*
 * Turns HTML references into characters and characters into references, one UTF-16 unit at a time.
 * Both directions read one pair of lookup tables, built from the entity list on first use and
 * unchanged afterwards. decode() cuts a text into references and hands each to decodeEntity(),
 * which tries names first, then hexadecimal, then decimal; encode() and encodeChar() apply one
 * rule to a text and to a single character. vxHtmlEscape() uses none of the tables and replaces
 * only markup characters, so accented letters pass through it unchanged.
 */
#include "vxhtmlentities.h"

#include <array>

#include <QHash>

namespace {

struct Entity
{
    // Written with its & and ; because decodeEntity() looks up the whole reference as it stood in
    // the text. Case matters: &Eacute; is 201 and &eacute; is 233.
    const char *name;
    // Also the index into Tables::byChar, so it has to stay below 256. A code or name listed twice
    // would let the later entry replace the earlier one.
    char16_t code;
};

// The markup characters, then the HTML 4 Latin-1 set in code order.
constexpr std::array<Entity, 100> kEntities = { {
    { "&quot;", 34 },
    { "&amp;", 38 },
    { "&lt;", 60 },
    { "&gt;", 62 },
    { "&nbsp;", 160 },
    { "&iexcl;", 161 },
    { "&cent;", 162 },
    { "&pound;", 163 },
    { "&curren;", 164 },
    { "&yen;", 165 },
    { "&brvbar;", 166 },
    { "&sect;", 167 },
    { "&uml;", 168 },
    { "&copy;", 169 },
    { "&ordf;", 170 },
    { "&laquo;", 171 },
    { "&not;", 172 },
    { "&shy;", 173 },
    { "&reg;", 174 },
    { "&macr;", 175 },
    { "&deg;", 176 },
    { "&plusmn;", 177 },
    { "&sup2;", 178 },
    { "&sup3;", 179 },
    { "&acute;", 180 },
    { "&micro;", 181 },
    { "&para;", 182 },
    { "&middot;", 183 },
    { "&cedil;", 184 },
    { "&sup1;", 185 },
    { "&ordm;", 186 },
    { "&raquo;", 187 },
    { "&frac14;", 188 },
    { "&frac12;", 189 },
    { "&frac34;", 190 },
    { "&iquest;", 191 },
    { "&Agrave;", 192 },
    { "&Aacute;", 193 },
    { "&Acirc;", 194 },
    { "&Atilde;", 195 },
    { "&Auml;", 196 },
    { "&Aring;", 197 },
    { "&AElig;", 198 },
    { "&Ccedil;", 199 },
    { "&Egrave;", 200 },
    { "&Eacute;", 201 },
    { "&Ecirc;", 202 },
    { "&Euml;", 203 },
    { "&Igrave;", 204 },
    { "&Iacute;", 205 },
    { "&Icirc;", 206 },
    { "&Iuml;", 207 },
    { "&ETH;", 208 },
    { "&Ntilde;", 209 },
    { "&Ograve;", 210 },
    { "&Oacute;", 211 },
    { "&Ocirc;", 212 },
    { "&Otilde;", 213 },
    { "&Ouml;", 214 },
    { "&times;", 215 },
    { "&Oslash;", 216 },
    { "&Ugrave;", 217 },
    { "&Uacute;", 218 },
    { "&Ucirc;", 219 },
    { "&Uuml;", 220 },
    { "&Yacute;", 221 },
    { "&THORN;", 222 },
    { "&szlig;", 223 },
    { "&agrave;", 224 },
    { "&aacute;", 225 },
    { "&acirc;", 226 },
    { "&atilde;", 227 },
    { "&auml;", 228 },
    { "&aring;", 229 },
    { "&aelig;", 230 },
    { "&ccedil;", 231 },
    { "&egrave;", 232 },
    { "&eacute;", 233 },
    { "&ecirc;", 234 },
    { "&euml;", 235 },
    { "&igrave;", 236 },
    { "&iacute;", 237 },
    { "&icirc;", 238 },
    { "&iuml;", 239 },
    { "&eth;", 240 },
    { "&ntilde;", 241 },
    { "&ograve;", 242 },
    { "&oacute;", 243 },
    { "&ocirc;", 244 },
    { "&otilde;", 245 },
    { "&ouml;", 246 },
    { "&divide;", 247 },
    { "&oslash;", 248 },
    { "&ugrave;", 249 },
    { "&uacute;", 250 },
    { "&ucirc;", 251 },
    { "&uuml;", 252 },
    { "&yacute;", 253 },
    { "&thorn;", 254 },
    { "&yuml;", 255 },
} };

struct Tables
{
    QHash<QString, QChar> byName;
    std::array<QString, 256> byChar; // null where a character has no name
};

const Tables &tables()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait until the tables are complete.
    static const Tables t = [] {
        Tables built;
        built.byName.reserve(int(kEntities.size()));
        for (const Entity &e : kEntities) {
            const QString name = QString::fromLatin1(e.name);
            built.byName.insert(name, QChar(e.code));
            built.byChar[e.code] = name;
        }
        return built;
    }();
    return t;
}

// 0-9, A-F, a-f; anything else counts as 0.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // For example, 'c' gives 99 - 97 + 10 = 12.
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

} // namespace

vxHTMLEntities::vxHTMLEntities()
{
    // Has the tables built when the first object is made instead of during the first conversion.
    tables();
}

vxHTMLEntities::~vxHTMLEntities() = default;

QString vxHTMLEntities::decode(const QString &text) const
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    // Without an & and a later ; there is nothing to replace, and the text is returned without
    // being rebuilt.
    if (amp < 0 || text.indexOf(QLatin1Char(';'), amp + 1) < 0)
        return text;

    // An "&" opens a reference that runs to the next ";", whatever lies
    // between (a further "&" included); without a ";" the rest stays as is.
    QString result;
    // Enough for any result, as a reference has at least two characters and becomes one.
    result.reserve(text.size());
    qsizetype from = 0;
    while (amp >= 0) {
        const qsizetype semi = text.indexOf(QLatin1Char(';'), amp + 1);
        if (semi < 0)
            break;
        // Plain text before the reference goes first, then its character. In "a &amp; b" amp is 2
        // and semi is 6, so "a " and & are added and from becomes 7. The search resumes behind the
        // reference, so decoded characters are not read again: &amp;lt; ends as the text &lt;.
        result.append(QStringView(text).mid(from, amp - from));
        result.append(decodeEntity(text.mid(amp, semi - amp + 1)));
        from = semi + 1;
        amp = text.indexOf(QLatin1Char('&'), from);
    }
    // Also carries an & that has no ; after it, since the loop leaves before from moves past it.
    result.append(QStringView(text).mid(from));
    return result;
}

QChar vxHTMLEntities::decodeEntity(const QString &entity) const
{
    const auto &byName = tables().byName;
    const auto found = byName.constFind(entity);
    if (found != byName.constEnd())
        return found.value();

    const qsizetype length = entity.size();
    // The position of the closing ; or the full length when there is none, so numeric references
    // are read either way, while a name is found only with its ;.
    const qsizetype end = entity.endsWith(QLatin1Char(';')) ? length - 1 : length;
    // Reads one or two digits: &#x41; has end 5 and digits 41, giving 4 * 16 + 1 = 65, the letter
    // A. Any other number of digits gives a blank.
    if (length > 4 && entity.startsWith(QLatin1String("&#x"))) {
        const QStringView digits = QStringView(entity).mid(3, end - 3);
        if (digits.size() == 2)
            return QChar(char16_t(hexValue(digits[0]) * 16 + hexValue(digits[1])));
        if (digits.size() == 1)
            return QChar(char16_t(hexValue(digits[0])));
        return QLatin1Char(' ');
    }
    // Has to follow the hexadecimal test, because &#x begins with &# too. &#8364; has end 6 and
    // digits 8364, which is U+20AC. Only the low 16 bits are kept, the width of one QChar, and
    // digits that do not parse give U+0000.
    if (length > 3 && entity.startsWith(QLatin1String("&#"))) {
        bool ok = false;
        const qlonglong number = QStringView(entity).mid(2, end - 2).toLongLong(&ok, 10);
        return QChar(char16_t(ok ? quint64(number) & 0xFFFF : 0));
    }
    return QLatin1Char(' ');
}

QString vxHTMLEntities::encodeChar(QChar c) const
{
    const char16_t code = c.unicode();
    // Tested before the lookup because byChar has just 256 slots. The euro sign, 8364, becomes
    // &#8364;.
    if (code > 255)
        return QStringLiteral("&#%1;").arg(int(code));
    const QString &name = tables().byChar[code];
    return name.isNull() ? QString(c) : name;
}

QString vxHTMLEntities::encode(const QString &text) const
{
    QString result;
    result.reserve(text.size());
    // The same choice as in encodeChar(), made in place so that an unnamed character needs no
    // temporary string. As & itself becomes &amp;, each & in the result starts a reference, and
    // decode() gives the original text back.
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code > 255)
            result += QStringLiteral("&#%1;").arg(int(code));
        else if (const QString &name = tables().byChar[code]; !name.isNull())
            result += name;
        else
            result += c;
    }
    return result;
}

QString vxHtmlEscape(const QString &text, vxHtmlQuote quote)
{
    const bool quotes = quote == vxHtmlQuote::escape;
    // The apostrophe is not replaced, so an attribute that takes the result has to be in double
    // quotes, with vxHtmlQuote::escape.
    const auto special
        = [quotes](char16_t c) { return c == '&' || c == '<' || c == '>' || (quotes && c == '"'); };
    // Finds the first character to replace; a text that has none is returned as it is, with no new
    // buffer.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && !special(text.at(i).unicode()))
        ++i;
    if (i == n)
        return text;
    QString out;
    // Room for the text plus an eighth and 8 more, so 98 for 80 characters; the string grows by
    // itself when the replacements need more.
    out.reserve(n + n / 8 + 8);
    // These characters were checked by the loop above and go over in one piece.
    out.append(QStringView(text).left(i));
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // With vxHtmlQuote::keep a quotation mark is copied here like plain text, so the final
        // branch below is reached only when quotes is set.
        if (!special(c))
            out.append(QChar(c));
        else if (c == '&')
            out.append(QLatin1String("&amp;"));
        else if (c == '<')
            out.append(QLatin1String("&lt;"));
        else if (c == '>')
            out.append(QLatin1String("&gt;"));
        else
            out.append(QLatin1String("&quot;"));
    }
    return out;
}
