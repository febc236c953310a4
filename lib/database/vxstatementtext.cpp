#include "vxstatementtext.h"

#include <limits>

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
    Reader(const QString &text, const vxSqlServer &server)
        : _s(text)
        , _n(text.size())
        , _mysql(server.dialect == vxSqlDialect::MySql)
        , _postgres(server.dialect == vxSqlDialect::PostgreSql)
        , _sqlite(server.dialect == vxSqlDialect::SQLite)
        , _version(server.version)
        , _mariadb(server.mariadb)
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
            int levels = _postgres ? std::numeric_limits<int>::max() : 1;
            if (_mysql) {
                switch (versioned(i, end)) {
                case Versioned::Code:
                    // Statement text that only reads as a comment to other
                    // servers (a second one inside it changes nothing).
                    _inCodeComment = true;
                    return Kind::Blank;
                case Versioned::Skipped:
                    levels = 2;
                    break;
                case Versioned::No:
                    break;
                }
            }
            *end = blockCommentEnd(i, levels);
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

    // PostgreSQL ends a line comment at a carriage return too.
    qsizetype lineEnd(qsizetype i) const
    {
        for (; i < _n; ++i) {
            const char16_t c = at(i);
            if (c == '\n' || (c == '\r' && _postgres))
                return i + 1;
        }
        return _n;
    }

    // The index after the block comment that opens at i, in which comments
    // nest up to levels deep (1: they do not nest).
    qsizetype blockCommentEnd(qsizetype i, int levels) const
    {
        int depth = 1;
        i += 2;
        while (i < _n) {
            if (at(i) == '*' && at(i + 1) == '/') {
                i += 2;
                if (--depth == 0)
                    return i;
            } else if (depth < levels && at(i) == '/' && at(i + 1) == '*') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
        }
        return _n;
    }

    enum class Versioned
    {
        No, // a plain comment
        Code, // statement text from *end on, up to the next "*/"
        Skipped // a comment to this server
    };

    // At a "/*" of MySQL: whether "/*!" or "/*M!" opens a versioned comment,
    // and how this server reads it.
    Versioned versioned(qsizetype i, qsizetype *end) const
    {
        const bool known = _version > 0;
        qsizetype j = i + 2;
        const bool mariadbOnly = at(j) == 'M';
        if (mariadbOnly)
            ++j;
        if (at(j) != '!' || (mariadbOnly && known && !_mariadb))
            return Versioned::No;
        ++j;
        // Five digits make a version and a sixth belongs to it; fewer stay
        // statement text.
        const int most = !known || _mariadb || _version >= 80100 ? 6 : 5;
        int digits = 0;
        int number = 0;
        while (digits < most && at(j + digits) >= '0' && at(j + digits) <= '9') {
            number = number * 10 + (at(j + digits) - '0');
            ++digits;
        }
        if (digits < 5) {
            *end = j;
            return Versioned::Code;
        }
        *end = j + digits;
        if (!known)
            return Versioned::Code;
        const bool mysql57 = number >= 50700 && number <= 99999;
        return number <= _version && (!_mariadb || mariadbOnly || !mysql57) ? Versioned::Code
                                                                            : Versioned::Skipped;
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
    const int _version; // MySQL/MariaDB's, 0 when unknown
    const bool _mariadb;
    bool _inCodeComment = false; // inside MySQL's "/*!" ... "*/"
};

} // namespace

namespace vxStatementText {

qsizetype separator(const QString &text, const vxSqlServer &server)
{
    Reader reader(text, server);
    qsizetype i = 0;
    while (i < reader.size()) {
        qsizetype end = i;
        if (reader.next(i, &end) == Kind::Separator)
            return i;
        i = end;
    }
    return -1;
}

bool isSingle(const QString &text, const vxSqlServer &server)
{
    Reader reader(text, server);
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
