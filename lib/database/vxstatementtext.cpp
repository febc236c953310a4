#include "vxstatementtext.h"

namespace {

enum class Kind
{
    Blank,
    Comment,
    Code,
    Separator
};

bool isBlank(char16_t u)
{
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// Continues an unquoted name on every back-end (and starts one, "$" aside on
// PostgreSQL, where it starts a dollar quote or a parameter).
bool isWordChar(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
        || u >= 0x80;
}

// A character of a dollar quote's tag.
bool isTagChar(char16_t u)
{
    return isWordChar(u) && u != '$';
}

// Reads the text token by token; a token is a run of blanks, a comment, a
// ";", or anything else (quoted runs whole).
class Reader
{
public:
    Reader(const QString &text, vxSqlDialect dialect)
        : _s(text)
        , _n(text.size())
        , _mysql(dialect == vxSqlDialect::MySql)
        , _postgres(dialect == vxSqlDialect::PostgreSql)
        , _sqlite(dialect == vxSqlDialect::SQLite)
    { }

    qsizetype size() const { return _n; }

    // The token that starts at i: its kind, and *end the index after it.
    Kind next(qsizetype i, qsizetype *end)
    {
        const char16_t c = at(i);
        const char16_t c1 = at(i + 1);
        if (isBlank(c)) {
            qsizetype j = i + 1;
            while (j < _n && isBlank(at(j)))
                ++j;
            *end = j;
            return Kind::Blank;
        }
        if (c == ';') {
            *end = i + 1;
            return Kind::Separator;
        }
        // MySQL: "--" starts a comment only before a blank or a control character.
        if (c == '-' && c1 == '-' && (!_mysql || at(i + 2) <= 0x20 || at(i + 2) == 0x7f)) {
            *end = lineEnd(i);
            return Kind::Comment;
        }
        if (c == '#' && _mysql) {
            *end = lineEnd(i);
            return Kind::Comment;
        }
        if (c == '/' && c1 == '*') {
            if (_mysql && !_inCodeComment && (at(i + 2) == '!' || (at(i + 2) == 'M' && at(i + 3) == '!'))) {
                // Statement text that only reads as a comment to other servers.
                _inCodeComment = true;
                *end = i + (at(i + 2) == '!' ? 3 : 4);
                return Kind::Blank;
            }
            *end = blockCommentEnd(i);
            return Kind::Comment;
        }
        if (c == '*' && c1 == '/' && _inCodeComment) {
            _inCodeComment = false;
            *end = i + 2;
            return Kind::Blank;
        }
        *end = codeEnd(i, c);
        return Kind::Code;
    }

private:
    char16_t at(qsizetype i) const { return i < _n ? _s.at(i).unicode() : char16_t(0); }

    qsizetype lineEnd(qsizetype i) const
    {
        const qsizetype end = _s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? _n : end + 1;
    }

    qsizetype blockCommentEnd(qsizetype i) const
    {
        int depth = 1;
        i += 2;
        while (i < _n) {
            if (at(i) == '*' && at(i + 1) == '/') {
                i += 2;
                if (--depth == 0)
                    return i;
            } else if (_postgres && at(i) == '/' && at(i + 1) == '*') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
        }
        return _n;
    }

    // The index after the quoted run that opens at i.
    qsizetype quotedEnd(qsizetype i, char16_t close, bool backslashes) const
    {
        ++i;
        while (i < _n) {
            const char16_t c = at(i);
            if (backslashes && c == '\\') {
                i += 2;
            } else if (c == close) {
                if (at(i + 1) != close || close == ']')
                    return i + 1;
                i += 2;
            } else {
                ++i;
            }
        }
        return _n;
    }

    qsizetype codeEnd(qsizetype i, char16_t c) const
    {
        switch (c) {
        case '\'':
        case '"': // a name on SQLite and PostgreSQL, a text on MySQL
            return quotedEnd(i, c, _mysql);
        case '`':
            return _postgres ? i + 1 : quotedEnd(i, c, false);
        case '[':
            return _sqlite ? quotedEnd(i, ']', false) : i + 1;
        case '$':
            if (_postgres)
                return dollarEnd(i);
            break;
        default:
            break;
        }
        if (!isWordChar(c))
            return i + 1;
        qsizetype j = i + 1;
        while (j < _n && isWordChar(at(j)))
            ++j;
        // E'...' takes backslash escapes; any longer name before a quote is a name.
        if (_postgres && j == i + 1 && (c == 'E' || c == 'e') && at(j) == '\'')
            return quotedEnd(j, '\'', true);
        return j;
    }

    // At a "$" of PostgreSQL: a dollar quote, a parameter ($1) or a lone "$".
    qsizetype dollarEnd(qsizetype i) const
    {
        qsizetype j = i + 1;
        if (at(j) >= '0' && at(j) <= '9') {
            while (at(j) >= '0' && at(j) <= '9')
                ++j;
            return j;
        }
        while (j < _n && isTagChar(at(j)))
            ++j;
        if (at(j) != '$')
            return i + 1;
        const QStringView tag = QStringView(_s).mid(i, j - i + 1);
        const qsizetype close = _s.indexOf(tag, j + 1);
        return close < 0 ? _n : close + tag.size();
    }

    const QString &_s;
    const qsizetype _n;
    const bool _mysql;
    const bool _postgres;
    const bool _sqlite;
    bool _inCodeComment = false; // inside MySQL's "/*!" ... "*/"
};

} // namespace

namespace vxStatementText {

qsizetype separator(const QString &text, vxSqlDialect dialect)
{
    Reader reader(text, dialect);
    qsizetype i = 0;
    while (i < reader.size()) {
        qsizetype end = i;
        if (reader.next(i, &end) == Kind::Separator)
            return i;
        i = end;
    }
    return -1;
}

bool isSingle(const QString &text, vxSqlDialect dialect)
{
    Reader reader(text, dialect);
    bool ended = false;
    qsizetype i = 0;
    while (i < reader.size()) {
        qsizetype end = i;
        const Kind kind = reader.next(i, &end);
        if (kind == Kind::Separator || kind == Kind::Code) {
            if (ended)
                return false;
            ended = kind == Kind::Separator;
        }
        i = end;
    }
    return true;
}

bool hasInnerSemicolon(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.endsWith(QLatin1Char(';')))
        rest.chop(1);
    return rest.contains(QLatin1Char(';'));
}

} // namespace vxStatementText
