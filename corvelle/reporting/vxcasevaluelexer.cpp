// vxCaseValueLexer: the tokens of a case value and the words it may use.

#include "vxcasevaluelexer.h"

#include <algorithm>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "vxschemacolumns.h"

namespace {

// The sizes of a cast's type (PostgreSQL pads CHAR(n) to n).
constexpr int kMaxTypeSize = 255;

// Names are held in lower case and looked up as they are, so a caller has to lower a word first.
// The name "replace" stands here and in statementWords() too: isFunction() and isStatementWord()
// both say yes to it, so neither answer settles that word alone.
const QSet<QString> &allowedFunctions()
{
    static const QSet<QString> names { QStringLiteral("substr"), QStringLiteral("substring"),
        QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("length"),
        QStringLiteral("char_length"), QStringLiteral("character_length"), QStringLiteral("trim"),
        QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("replace"), QStringLiteral("instr"),
        QStringLiteral("coalesce"), QStringLiteral("ifnull"), QStringLiteral("nullif"), QStringLiteral("abs"),
        QStringLiteral("round"), QStringLiteral("concat"), QStringLiteral("cast"), QStringLiteral("left"),
        QStringLiteral("right") };
    return names;
}

// Words that give a statement another shape: never part of an expression.
const QSet<QString> &statementWords()
{
    static const QSet<QString> words { QStringLiteral("select"), QStringLiteral("from"),
        QStringLiteral("where"), QStringLiteral("group"), QStringLiteral("having"), QStringLiteral("order"),
        QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("union"),
        QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("into"), QStringLiteral("with"),
        QStringLiteral("values"), QStringLiteral("returning"), QStringLiteral("window"),
        QStringLiteral("over"), QStringLiteral("join"), QStringLiteral("on"), QStringLiteral("using"),
        QStringLiteral("natural"), QStringLiteral("cross"), QStringLiteral("inner"), QStringLiteral("outer"),
        QStringLiteral("lateral"), QStringLiteral("for"), QStringLiteral("lock"), QStringLiteral("procedure"),
        QStringLiteral("outfile"), QStringLiteral("dumpfile"), QStringLiteral("table"),
        QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("replace"), QStringLiteral("merge"), QStringLiteral("drop"), QStringLiteral("create"),
        QStringLiteral("alter"), QStringLiteral("truncate"), QStringLiteral("exec"),
        QStringLiteral("execute"), QStringLiteral("call"), QStringLiteral("do"), QStringLiteral("pragma"),
        QStringLiteral("attach"), QStringLiteral("detach"), QStringLiteral("load"), QStringLiteral("set"),
        QStringLiteral("grant"), QStringLiteral("revoke"), QStringLiteral("begin"), QStringLiteral("commit"),
        QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("release"),
        QStringLiteral("prepare"), QStringLiteral("deallocate"), QStringLiteral("copy"),
        QStringLiteral("handler"), QStringLiteral("declare"), QStringLiteral("fetch"),
        QStringLiteral("listen"), QStringLiteral("notify"), QStringLiteral("vacuum"),
        QStringLiteral("analyze"), QStringLiteral("explain"), QStringLiteral("show"), QStringLiteral("use"),
        QStringLiteral("kill"), QStringLiteral("shutdown"), QStringLiteral("partition"),
        QStringLiteral("recursive") };
    return words;
}

// Words a server reads as a value of the session or the clock even where a
// column of that name could stand (and reads so a result name too): a
// report's own result names may not be one of them.
const QSet<QString> &sessionWords()
{
    // The last three are neither session nor clock: rowid, oid and _rowid_ are the names SQLite
    // gives a row's own integer key.
    static const QSet<QString> words { QStringLiteral("current_user"), QStringLiteral("session_user"),
        QStringLiteral("user"), QStringLiteral("current_role"), QStringLiteral("system_user"),
        QStringLiteral("current_schema"), QStringLiteral("current_catalog"), QStringLiteral("current_date"),
        QStringLiteral("current_time"), QStringLiteral("current_timestamp"), QStringLiteral("localtime"),
        QStringLiteral("localtimestamp"), QStringLiteral("utc_date"), QStringLiteral("utc_time"),
        QStringLiteral("utc_timestamp"), QStringLiteral("rowid"), QStringLiteral("oid"),
        QStringLiteral("_rowid_") };
    return words;
}

// The columns of the tables the report statement joins, by the aliases it
// gives them, with the kind of value each holds (w whole numbers, f other
// numbers, t text, o anything else); the empty alias holds every one of them
// (an unqualified name), of the kind all its tables agree on, or o.
const QHash<QString, QHash<QString, char>> &reportColumns()
{
    // Built once, on the first call, and only read afterwards. Column names go in as the schema
    // writes them while columnType() looks them up in lower case, so a schema name with a capital
    // would not be found.
    static const QHash<QString, QHash<QString, char>> columns = [] {
        const struct
        {
            const char *alias;
            const char *table;
        } tables[] = { { "ri", "result_items" }, { "pi", "page_items" }, { "p", "pages" },
            { "er", "engine_rankings" }, { "se", "se" }, { "re", "ranking_engines" },
            { "rk", "ranking_keywords" }, { "r", "rankings" } };
        QHash<QString, QHash<QString, char>> byAlias;
        for (const auto &table : tables) {
            for (const vxSchemaTable &schema : vxSchemaTables) {
                // A table the schema does not list adds nothing, so its alias stays unknown and
                // columnType() returns false for every name under it.
                if (qstrcmp(schema.name, table.table) != 0)
                    continue;
                // Names and kinds go together by position: the third name has the third letter of
                // kinds. A doubled blank between names would count as an empty name and shift the
                // kinds of those after it.
                const QStringList names = QString::fromLatin1(schema.columns).split(QLatin1Char(' '));
                for (int i = 0; i < names.size(); ++i) {
                    // A kinds string shorter than the list of names leaves the rest as 'o' instead
                    // of reading past its end.
                    const char kind = i < int(qstrlen(schema.kinds)) ? schema.kinds[i] : 'o';
                    byAlias[QLatin1String(table.alias)].insert(names.at(i), kind);
                    // Taken after the insert under the alias, and anew for each name, because
                    // adding a key to the outer hash may move its values and leave an older
                    // reference dangling.
                    QHash<QString, char> &any = byAlias[QString()];
                    const auto known = any.constFind(names.at(i));
                    // The first table to bring a name sets its kind, and a different kind later
                    // turns it into 'o'. From then on it stays 'o': with w, t, w the steps are w,
                    // o, o, as 'o' differs from the last w too.
                    any.insert(names.at(i), known == any.constEnd() || *known == kind ? kind : 'o');
                }
            }
        }
        return byAlias;
    }();
    return columns;
}

// ASCII letters and the underscore only. A word with an accented letter ends before it, and that
// letter is then refused as a character.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Other white space, such as a no-break space or a form feed, is no blank here, and lex() refuses
// it as a character.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

// A character of an operator, as the servers read runs of them.
bool isOperatorChar(QChar c)
{
    return QLatin1String("<>=!|+-*/%&^~").contains(c);
}

} // namespace

// A qualified name is no keyword, so a column typed as "rk.end" is not taken for END. A quoted
// 'end' does not match either, being of kind Text.
bool vxCaseValueLexer::Token::is(const char *word) const
{
    return kind == Word && !qualified && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool vxCaseValueLexer::Token::isAnyOf(std::initializer_list<const char *> words) const
{
    return std::any_of(words.begin(), words.end(), [this](const char *word) { return is(word); });
}

vxCaseValueLexer::vxCaseValueLexer(const QString &text)
    : _text(text)
{ }

// Returns false so that a caller can record the reason and fail in one statement. The reason is
// not cleared by later reads, so why() means something only after a failure.
bool vxCaseValueLexer::refuse(const QString &reason)
{
    _why = reason;
    return false;
}

// Expects the word already in lower case, as do the two lookups after it; "SUBSTR" as typed is not
// found.
bool vxCaseValueLexer::isFunction(const QString &lower)
{
    return allowedFunctions().contains(lower);
}

bool vxCaseValueLexer::isStatementWord(const QString &lower)
{
    return statementWords().contains(lower);
}

bool vxCaseValueLexer::isSessionWord(const QString &lower)
{
    return sessionWords().contains(lower);
}

bool vxCaseValueLexer::columnType(const QString &lower, vxCaseValueType *type)
{
    // Without a dot the index is -1: the table is then the empty alias and mid(0) below is the
    // whole name. For "rk.keyword" it is 2, which gives "rk" and "keyword".
    const int dot = int(lower.indexOf(QLatin1Char('.')));
    const auto table = reportColumns().constFind(dot < 0 ? QString() : lower.left(dot));
    if (table == reportColumns().constEnd())
        return false;
    const auto column = table->constFind(lower.mid(dot + 1));
    if (column == table->constEnd())
        return false;
    // The type is written only once the column is found; on false the caller's variable keeps what
    // it held.
    switch (*column) {
    case 'w':
        *type = vxCaseValueType::Whole;
        break;
    case 'f':
        *type = vxCaseValueType::Fraction;
        break;
    case 't':
        *type = vxCaseValueType::Text;
        break;
    default:
        *type = vxCaseValueType::Other;
    }
    return true;
}

// Reads a token only when none is waiting, and turns a refusal into an Error token so that callers
// have one kind of result to test. The reference points into the queue and holds until the
// following next().
const vxCaseValueLexer::Token &vxCaseValueLexer::peek()
{
    if (_ahead.empty() && !lex()) {
        Token error;
        error.kind = Token::Error;
        _ahead.push_back(error);
    }
    return _ahead.front();
}

vxCaseValueLexer::Token vxCaseValueLexer::next()
{
    peek();
    // Copied before the erase, which would leave a reference to the front pointing at another
    // token or none.
    Token token = _ahead.front();
    _ahead.erase(_ahead.begin());
    // Counts what was taken, not what was only peeked at. End and Error tokens count as well, and
    // so does each sign split off a run of operators.
    ++_read;
    return token;
}

// Puts at least one token in the queue and moves past it, or returns false with nothing queued.
// After a refusal the position still stands at the refused token, so a further read gives the same
// refusal.
bool vxCaseValueLexer::lex()
{
    const int n = int(_text.size());
    Token token;
    // The blanks are kept with the token they precede, so the lead and text of the tokens in order
    // give back what was typed.
    while (_at < n && isBlank(_text.at(_at)))
        token.lead += _text.at(_at++);
    if (_at == n) {
        // The position does not move here, so reading on past the end gives End again each time.
        token.kind = Token::End;
        _ahead.push_back(token);
        return true;
    }
    const QChar c = _text.at(_at);
    const char16_t u = c.unicode();
    const QChar following = _at + 1 < n ? _text.at(_at + 1) : QChar();
    int j = _at + 1;
    if (isNameStart(c)) {
        token.kind = Token::Word;
        while (j < n && isNameChar(_text.at(j)))
            ++j;
        // A qualified column: alias.name.
        if (j + 1 < n && _text.at(j) == QLatin1Char('.') && isNameStart(_text.at(j + 1))) {
            // The dot joins two names only when a name starts right after it. In "a.b.c" the word
            // is "a.b", and the second dot is refused as a character on the next read.
            token.qualified = true;
            ++j;
            while (j < n && isNameChar(_text.at(j)))
                ++j;
        }
        // Looks past blanks, so "substr (" is a call too, but does not move over them: they become
        // the lead of the parenthesis.
        int k = j;
        while (k < n && isBlank(_text.at(k)))
            ++k;
        token.call = k < n && _text.at(k) == QLatin1Char('(');
    } else if (isDigit(c)) {
        token.kind = Token::Number;
        while (j < n && isDigit(_text.at(j)))
            ++j;
        // A point belongs to the number only with a digit after it. "1.5" is one token, while "1."
        // stops before the point and is refused below.
        if (j + 1 < n && _text.at(j) == QLatin1Char('.') && isDigit(_text.at(j + 1))) {
            ++j;
            while (j < n && isDigit(_text.at(j)))
                ++j;
        }
        // What touches a number must not start another token: "12abc", "1e5", "0x1F" and "1.2.3"
        // are all refused. The reason quotes the number with the first character that does not
        // fit, so "12a" for the first.
        if (j < n
            && (isNameChar(_text.at(j)) || _text.at(j) == QLatin1Char('\'')
                || _text.at(j) == QLatin1Char('.')))
            return refuse(QStringLiteral("the number \"%1\"").arg(_text.mid(_at, j - _at + 1)));
    } else if (u == '\'') {
        token.kind = Token::Text;
        bool closed = false;
        while (j < n) {
            if (_text.at(j) == QLatin1Char('\'')) {
                // A doubled quote stands for one quote within the text. 'it''s' gives the value
                // it's, while the token's text keeps the quotes as typed; '' alone closes at once
                // with an empty value.
                if (j + 1 < n && _text.at(j + 1) == QLatin1Char('\'')) {
                    token.value += QLatin1Char('\'');
                    j += 2;
                    continue;
                }
                closed = true;
                ++j;
                break;
            }
            token.value += _text.at(j);
            ++j;
        }
        if (!closed)
            return refuse(QStringLiteral("a text without its closing quote"));
    } else if (u == '(') {
        token.kind = Token::Open;
    } else if (u == ')') {
        token.kind = Token::Close;
    } else if (u == ',') {
        token.kind = Token::Comma;
    } else if ((u == '-' && following == QLatin1Char('-')) || (u == '/' && following == QLatin1Char('*'))) {
        // Sees a comment only at the start of a run; one further in, as in "*--", is found by
        // lexOperators().
        return refuse(QStringLiteral("a comment"));
    } else if (isOperatorChar(c)) {
        // Returns directly because lexOperators() queues its tokens and moves the position itself;
        // the common ending below would do both again.
        return lexOperators(token);
    } else {
        return refuse(QStringLiteral("the character \"%1\"").arg(c));
    }
    token.text = _text.mid(_at, j - _at);
    _at = j;
    _ahead.push_back(token);
    return true;
}

// A run of operator characters: one operator, and every "+" or "-" that
// ends the run a sign of its own ("a*-1"), as every server reads them.
bool vxCaseValueLexer::lexOperators(Token token)
{
    // What is left of a run must be one of these as a whole. A lone "|", "&" or "~" is read as an
    // operator character but refused here, and so is "=!", which is not split into two.
    static const QSet<QString> operators { QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("||"),
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("="),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
        QStringLiteral("<>"), QStringLiteral("!=") };
    const int n = int(_text.size());
    int j = _at;
    while (j < n && isOperatorChar(_text.at(j)))
        ++j;
    const QString run = _text.mid(_at, j - _at);
    // Tested on the whole run before any sign is split off, or "a--1" would pass as a minus and a
    // sign where a server may start a comment.
    if (run.contains(QLatin1String("--")) || run.contains(QLatin1String("/*")))
        return refuse(QStringLiteral("a comment"));
    int end = int(run.size());
    // The first character stays in any case, so a lone "-" is still an operator. "<=-" becomes
    // "<=" and "-", and "+-" becomes "+" and "-".
    while (end > 1 && (run.at(end - 1) == QLatin1Char('-') || run.at(end - 1) == QLatin1Char('+')))
        --end;
    token.kind = Token::Operator;
    token.text = run.left(end);
    if (!operators.contains(token.text))
        return refuse(QStringLiteral("the operator \"%1\"").arg(token.text));
    _ahead.push_back(token);
    for (int k = end; k < run.size(); ++k) {
        // A split-off sign has an empty lead, since nothing stands between it and the character
        // before; the blanks before the run stay with the first token.
        Token sign;
        sign.kind = Token::Operator;
        sign.text = run.mid(k, 1);
        _ahead.push_back(sign);
    }
    // Moves past the whole run at once, though several tokens may be waiting: peek() empties the
    // queue before it reads further.
    _at = j;
    return true;
}

// The type of a cast, read right after its AS: one of the report's kinds,
// with a small size.
bool vxCaseValueLexer::castType(vxCaseValueNode &cast)
{
    // The types of two words come before the plain word, or "double precision" would match as
    // "double" and leave "precision" unread. At most nine digits keep each size within an int.
    static const QRegularExpression form(
        QStringLiteral(
            R"([ \t\r\n]+(double[ \t\r\n]+precision|(?:un)?signed(?:[ \t\r\n]+int(?:eger)?)?|[a-z]+))"
            R"((?:\s*\(\s*(\d{1,9})\s*(?:,\s*(\d{1,9})\s*)?\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> types { QStringLiteral("text"), QStringLiteral("char"),
        QStringLiteral("varchar"), QStringLiteral("integer"), QStringLiteral("int"), QStringLiteral("bigint"),
        QStringLiteral("smallint"), QStringLiteral("signed"), QStringLiteral("signed int"),
        QStringLiteral("signed integer"), QStringLiteral("unsigned"), QStringLiteral("unsigned int"),
        QStringLiteral("unsigned integer"), QStringLiteral("real"), QStringLiteral("float"),
        QStringLiteral("double"), QStringLiteral("double precision"), QStringLiteral("numeric"),
        QStringLiteral("decimal"), QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("datetime"),
        QStringLiteral("timestamp") };
    static const QSet<QString> sized { QStringLiteral("char"), QStringLiteral("varchar"),
        QStringLiteral("numeric"), QStringLiteral("decimal") };
    // Matches the text at the current position, not the queue, so nothing may have been peeked at
    // after the AS: the position would already be past the type. The anchor keeps a type name
    // further on from being found instead.
    const QRegularExpressionMatch match = form.match(
        _text, _at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return refuse(QStringLiteral("a cast without a type"));
    // Lower case with single blanks, so that "Double   PRECISION" is found in the set as "double
    // precision".
    const QString name = match.captured(1).toLower().simplified();
    if (!types.contains(name))
        return refuse(QStringLiteral("the type \"%1\"").arg(match.captured(1)));
    int size = 0;
    if (match.hasCaptured(2)) {
        size = match.captured(2).toInt();
        // The second number may not exceed the first: decimal(10,2) passes and decimal(2,5) is
        // refused. Without a second number its capture is empty and counts as 0. A size on a type
        // outside the sized ones, as in integer(4), is refused too.
        if (!sized.contains(name) || size > kMaxTypeSize || match.captured(3).toInt() > size)
            return refuse(QStringLiteral("the type \"%1\"").arg(match.captured(0).trimmed()));
    }
    const QString typed = match.captured(0);
    // Splits the blanks before the type from the type itself, as lex() keeps them apart in a
    // token.
    const int blanks = int(match.capturedStart(1) - match.capturedStart(0));
    cast.addToken(typed.left(blanks), typed.mid(blanks));
    cast.name = name;
    cast.typeSize = size;
    // Only an accepted type moves the position. The type does not pass through the queue, so
    // count() does not include it.
    _at = int(match.capturedEnd(0));
    return true;
}
