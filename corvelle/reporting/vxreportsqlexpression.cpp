// vxReportSql::expression: the reader of the expressions a report definition
// writes (case values). A definition is outside input, so what it may write
// is a small language of its own: column names of the report's tables,
// literals, a fixed list of functions and operators, parentheses and CASE,
// each checked where it stands, with a bound on what the value can cost.

#include "vxreportsql.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "vxschemacolumns.h"
#include "vxsqlname.h"

namespace vxReportSql {

namespace {

// What a case value may cost. Every value it computes, the whole and each of
// its parts, is at most the text of kMaxColumnReads column values and
// kMaxOwnText characters more (its literals and numbers, what functions add);
// with its length, nesting and calls bounded too, one row costs little
// whatever the project holds, and no single function runs long on a server
// that would not stop it.
constexpr qsizetype kMaxTextLength = 8192;
constexpr int kMaxNesting = 8;
constexpr int kMaxCalls = 16;
constexpr qint64 kMaxColumnReads = 8;
constexpr qint64 kMaxOwnText = 4096;
// The longest text of a number an operator or function makes, and of a truth value.
constexpr qint64 kNumberText = 24;
constexpr qint64 kTruthText = 5;
// round's places (MySQL and SQLite allow no more) and the sizes of a cast's
// type (PostgreSQL pads CHAR(n) to n).
constexpr qint64 kMaxRoundPlaces = 30;
constexpr int kMaxTypeSize = 255;
// How long the expression may grow where a back-end needs it written out
// (a computed position is written twice, a "||" becomes CONCAT, ...).
constexpr qsizetype kMaxWrittenLength = 4 * kMaxTextLength;

// The longest a value can be: the text of reads column values and chars
// characters more.
struct Size
{
    qint64 reads = 0;
    qint64 chars = 0;

    Size &operator+=(const Size &other)
    {
        reads += other.reads;
        chars += other.chars;
        return *this;
    }
    bool fits() const { return reads <= kMaxColumnReads && chars <= kMaxOwnText; }
};

Size larger(const Size &a, const Size &b)
{
    return { std::max(a.reads, b.reads), std::max(a.chars, b.chars) };
}

// Functions an expression may call: text and number functions that only
// compute over their arguments (what each may make of them: callSize).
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
                if (qstrcmp(schema.name, table.table) != 0)
                    continue;
                const QStringList names = QString::fromLatin1(schema.columns).split(QLatin1Char(' '));
                for (int i = 0; i < names.size(); ++i) {
                    const char kind = i < int(qstrlen(schema.kinds)) ? schema.kinds[i] : 'o';
                    byAlias[QLatin1String(table.alias)].insert(names.at(i), kind);
                    QHash<QString, char> &any = byAlias[QString()];
                    const auto known = any.constFind(names.at(i));
                    any.insert(names.at(i), known == any.constEnd() || *known == kind ? kind : 'o');
                }
            }
        }
        return byAlias;
    }();
    return columns;
}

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

// What a value is, as far as its text tells. The back-ends give an
// operator or a function one meaning only where they agree on the types it
// works on, so the reader follows them to write each value as the
// project's back-end must read it.
enum class Type
{
    Null, // NULL itself
    Whole,
    Fraction, // a number that need not be whole
    Text,
    Truth, // a condition's
    Other // not known here (a result name, a mix)
};

bool isNumber(Type type)
{
    return type == Type::Whole || type == Type::Fraction;
}

// The type of a value that is one of a and b (coalesce, a case's results).
Type either(Type a, Type b)
{
    if (a == Type::Null)
        return b;
    if (b == Type::Null || a == b)
        return a;
    return isNumber(a) && isNumber(b) ? Type::Fraction : Type::Other;
}

// The type of a + b, a - b, a * b and a / b as SQLite reads them: whole
// numbers stay whole, even divided.
Type arithmeticType(Type a, Type b)
{
    if (a == Type::Null || b == Type::Null)
        return Type::Null;
    if (a == Type::Whole && b == Type::Whole)
        return Type::Whole;
    return isNumber(a) && isNumber(b) ? Type::Fraction : Type::Other;
}

Type columnType(char kind)
{
    switch (kind) {
    case 'w':
        return Type::Whole;
    case 'f':
        return Type::Fraction;
    case 't':
        return Type::Text;
    default:
        return Type::Other;
    }
}

// text replaced by by, the blanks around it kept.
QString replaced(const QString &text, const QString &by)
{
    int from = 0;
    int to = int(text.size());
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.left(from) + by + text.mid(to);
}

// text wrapped in before and after, the blanks around it left outside.
QString wrapped(const QString &text, const QString &before, const QString &after)
{
    return replaced(text, before + text.trimmed() + after);
}

// Reads one expression token by token. Parentheses, calls and CASEs are
// levels; each level reads items (a call's arguments, a case's parts, the
// whole), and an item is comparison segments, each a run of operands joined
// by "||" and arithmetic. A segment's size is the sum of its operands, an
// item's the largest of its segments: a bound on every value inside it,
// since "||" and arithmetic bind tighter than comparisons, and those give
// truth values.
//
// The text is written out as it is read, and rewritten where the project's
// back-end reads it otherwise than SQLite (whose meaning every back-end
// gives): "||" is CONCAT on MySQL, a function one back-end lacks is written
// with those it has, and what cannot mean the same everywhere is refused.
class Reader
{
public:
    Reader(const QString &text, Dialect dialect, const QStringList &aliases)
        : _text(text)
        , _dialect(dialect)
    {
        for (const QString &alias : aliases) {
            const QString lower = alias.toLower();
            if (vxIsPlainName(alias) && !sessionWords().contains(lower))
                _aliases.insert(lower);
        }
    }

    bool read();

    QString sql;
    QString why;
    QStringList names;

private:
    struct Item
    {
        Size done; // the largest of its finished segments
        Size segment;
        bool truth = false;
        int tokens = 0;
        bool leadingSign = false;
        // The item is one literal: a text, or a whole number.
        enum Single
        {
            Other,
            Text,
            Whole
        } single
            = Other;
        QString text;
        qint64 number = 0;

        // Where it begins in the output, and (once finished) its type;
        // whether PostgreSQL reads it (or its one operand) as true or false.
        int start = 0;
        Type type = Type::Null;
        bool boolean = false;

        // The segment being read: where it begins in the output, how many
        // operands it has, the places of its "||" and the types of the parts
        // they join, and its arithmetic: the type of the finished terms, of
        // the current term, and a "*", "/" or "%" waiting for its right
        // operand (where it stands, where that operand begins).
        int segmentStart = 0;
        int operands = 0;
        QList<int> joins;
        QList<Type> parts;
        Type part = Type::Null;
        bool arithmetic = false;
        bool truthOperand = false;
        bool textOperand = false; // a text other than one in quotes
        bool summed = false;
        Type sum = Type::Null;
        Type term = Type::Null;
        QChar pending;
        Type dividend = Type::Null;
        int operatorAt = -1;
        int divisorAt = -1;
        bool sign = false; // a sign waits for its operand

        // Conditions: the comparisons since the last AND or OR, a BETWEEN
        // waiting for its AND, whether a NOT may stand here, what an IS (1,
        // after IS NOT 2), a NOT after a value and an IN wait for.
        int comparisons = 0;
        bool betweenAnd = false;
        bool notAllowed = true;
        int isWaits = 0;
        bool notWaits = false;
        bool inWaits = false;
        // The last finished segment; a LIKE whose pattern is being read
        // (where LIKE stands, its left side); ESCAPE may follow a pattern.
        int lastStart = 0;
        int lastEnd = 0;
        Type lastType = Type::Null;
        bool likePattern = false;
        int likeAt = -1;
        int likeLeftStart = 0;
        int likeLeftEnd = 0;
        Type likeLeftType = Type::Null;
        bool escapable = false;

        Size size() const
        {
            const Size size = larger(done, segment);
            return truth ? larger(size, { 0, kTruthText }) : size;
        }
    };
    enum class Kind
    {
        Whole,
        Group,
        Call,
        Case
    };
    struct Level
    {
        Kind kind = Kind::Whole;
        QString function; // a call's, in lower case
        Item item;
        QList<Item> items; // a group's and a call's finished items
        int step = 0; // a case: 0 after CASE, then 1 WHEN, 2 THEN, 3 ELSE
        Size result; // a case's: the largest of its THEN and ELSE values
        Type resultType = Type::Null; // a case's: the type of its THEN and ELSE values
        bool subject = false; // a case that tests a value (CASE x WHEN ...)
        bool typed = false; // a cast's AS and type were read
        int typeSize = 0;
        QString typeName; // a cast's, in lower case
        // A call: where its name begins in the output, where each argument
        // stands, and where the one being read begins.
        int nameStart = 0;
        QList<QPair<int, int>> spans;
        int argStart = 0;
    };

    bool refuse(const QString &reason)
    {
        why = reason;
        return false;
    }
    bool tooLong(const QString &what)
    {
        return refuse(QStringLiteral("%1, which may make a value longer than a report allows (the text of %2 "
                                     "column values and %3 characters more)")
                          .arg(what)
                          .arg(kMaxColumnReads)
                          .arg(kMaxOwnText));
    }
    Level &top() { return _levels.back(); }
    bool operand(const QString &token, Size size, Type type, Item::Single single = Item::Other,
        const QString &text = QString(), qint64 number = 0, bool boolean = false);
    bool binary(const QString &token, bool comparison, bool arithmetic);
    bool divided(Item &item, QChar op, Type divisor, bool nonZero);
    bool condition(const QString &token, int at);
    bool endSegment(Item &item, int &end, bool escapeFollows);
    bool likeWritten(Item &item, int &end, Type pattern, bool escapeFollows);
    void wrap(int from, int to, const QString &before, const QString &after);
    bool word(int &i);
    bool caseWord(const QString &token, const QString &lower);
    bool castType(int &i, int at);
    bool open();
    bool close();
    bool comma();
    bool operators(int &i);
    bool callSize(const Level &level, Size *size);
    bool writeCall(const Level &level, Type *type);
    bool isColumn(const QString &name, Type *type) const;
    bool finishItem(Item &item, int &end, bool value);

    const QString &_text;
    const Dialect _dialect;
    QSet<QString> _aliases;
    QString _out;
    std::vector<Level> _levels;
    bool _operand = true; // an operand comes next
    int _calls = 0;
    QString _call; // a function whose "(" comes next
    int _callStart = 0; // where its name begins in the output
};

bool Reader::isColumn(const QString &name, Type *type) const
{
    const QString lower = name.toLower();
    const int dot = int(lower.indexOf(QLatin1Char('.')));
    if (dot < 0 && _aliases.contains(lower)) {
        *type = Type::Other;
        return true;
    }
    const auto table = reportColumns().constFind(dot < 0 ? QString() : lower.left(dot));
    if (table == reportColumns().constEnd())
        return false;
    const auto column = table->constFind(lower.mid(dot + 1));
    if (column == table->constEnd())
        return false;
    *type = columnType(*column);
    return true;
}

void Reader::wrap(int from, int to, const QString &before, const QString &after)
{
    _out.replace(from, to - from, wrapped(_out.mid(from, to - from), before, after));
}

bool Reader::operand(const QString &token, Size size, Type type, Item::Single single, const QString &text,
    qint64 number, bool boolean)
{
    if (!_operand)
        return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
    Item &item = top().item;
    if (item.isWaits != 0) {
        if (type != Type::Null || token.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("\"IS\" other than IS NULL and IS NOT NULL"));
        item.isWaits = 0;
    }
    if (item.inWaits)
        return refuse(QStringLiteral("\"IN\" without its list in parentheses"));
    if (item.tokens == 0 || (item.tokens == 1 && item.leadingSign && single == Item::Whole)) {
        item.single = single;
        item.text = text;
        item.number = item.leadingSign ? -number : number;
    } else {
        item.single = Item::Other;
    }
    ++item.tokens;
    item.segment += size;
    _operand = false;
    if (!item.segment.fits())
        return tooLong(QStringLiteral("\"%1\"").arg(token));
    item.notAllowed = false;
    ++item.operands;
    if (item.sign) {
        item.sign = false;
        if (!isNumber(type) && type != Type::Null)
            type = Type::Other;
    }
    if (type == Type::Truth)
        item.truthOperand = true;
    item.boolean = boolean;
    if (type == Type::Text && single != Item::Text)
        item.textOperand = true;
    item.part = type;
    if (item.pending.isNull()) {
        item.term = type;
        return true;
    }
    const QChar op = item.pending;
    item.pending = QChar();
    // A number written in the value, not 0.
    bool literal = false;
    const double value = token.toDouble(&literal);
    return divided(item, op, type, literal && value != 0);
}

// The right operand of a "*", "/" or "%" has been written.
bool Reader::divided(Item &item, QChar op, Type divisor, bool nonZero)
{
    const Type dividend = item.dividend;
    item.term = arithmeticType(dividend, divisor);
    if (op == QLatin1Char('*'))
        return true;
    if (op == QLatin1Char('%') && (dividend == Type::Fraction || divisor == Type::Fraction))
        return refuse(
            QStringLiteral("\"%\" over a number that need not be whole, which SQLite takes as whole "
                           "numbers and the other back-ends do not"));
    const auto numberOrNull = [](Type type) { return isNumber(type) || type == Type::Null; };
    if (op == QLatin1Char('/') && _dialect == Dialect::MySql) {
        // SQLite and PostgreSQL divide whole numbers to a whole number,
        // MySQL to a fraction unless told DIV; what the operands hold must
        // be known to choose.
        if (!numberOrNull(dividend) || !numberOrNull(divisor))
            return refuse(QStringLiteral(
                "\"/\" over a value that is not known to be a number: MariaDB/MySQL divides whole numbers to "
                "a fraction where the other back-ends do not (cast it to integer or to real first)"));
        if (dividend == Type::Whole && divisor == Type::Whole) {
            const int at = item.operatorAt;
            const bool spaced
                = at > 0 && isBlank(_out.at(at - 1)) && at + 1 < _out.size() && isBlank(_out.at(at + 1));
            _out.replace(at, 1, spaced ? QStringLiteral("DIV") : QStringLiteral(" DIV "));
        }
    }
    // PostgreSQL stops the statement on a division by zero; the others give NULL.
    if (_dialect == Dialect::PostgreSql && !nonZero)
        wrap(item.divisorAt, int(_out.size()), QStringLiteral("NULLIF("), QStringLiteral(", 0)"));
    return true;
}

bool Reader::binary(const QString &token, bool comparison, bool arithmetic)
{
    if (_operand)
        return refuse(QStringLiteral("\"%1\" without a value before it").arg(token));
    Item &item = top().item;
    if (item.notWaits) {
        const QString lower = token.toLower();
        if (lower != QLatin1String("like") && lower != QLatin1String("in")
            && lower != QLatin1String("between"))
            return refuse(QStringLiteral("\"NOT\" after a value without LIKE, IN or BETWEEN"));
        item.notWaits = false;
    }
    ++item.tokens;
    item.single = Item::Other;
    if (comparison) {
        item.done = larger(item.done, item.segment);
        item.segment = Size();
        item.truth = true;
    }
    if (arithmetic) {
        item.segment.chars += kNumberText;
        if (!item.segment.fits())
            return tooLong(QStringLiteral("\"%1\"").arg(token));
    }
    _operand = true;
    return true;
}

// A comparison or a condition word (written at at) ends the segment before it.
bool Reader::condition(const QString &token, int at)
{
    Item &item = top().item;
    const QString lower = token.toLower();
    const bool escape = lower == QLatin1String("escape");
    int end = at;
    if (!endSegment(item, end, escape))
        return false;
    if (escape && !item.escapable)
        return refuse(QStringLiteral("\"ESCAPE\" other than after the pattern of a LIKE"));
    if (lower == QLatin1String("and") && item.betweenAnd) {
        item.betweenAnd = false;
    } else if (lower == QLatin1String("and") || lower == QLatin1String("or")) {
        item.comparisons = 0;
        item.notAllowed = true;
    } else if (!escape) {
        if (item.betweenAnd)
            return refuse(QStringLiteral("a \"BETWEEN\" without its \"AND\""));
        // The back-ends order comparisons differently ("=" before or beside
        // "<", LIKE before "="): one between two ANDs or ORs.
        if (++item.comparisons > 1)
            return refuse(
                QStringLiteral("\"%1\" beside another comparison without parentheses, which the back-ends "
                               "read in different orders")
                    .arg(token));
        if (lower == QLatin1String("between"))
            item.betweenAnd = true;
        else if (lower == QLatin1String("is"))
            item.isWaits = 1;
        else if (lower == QLatin1String("in"))
            item.inWaits = true;
        else if (lower == QLatin1String("like")) {
            item.likePattern = true;
            item.likeAt = end;
            item.likeLeftStart = item.lastStart;
            item.likeLeftEnd = item.lastEnd;
            item.likeLeftType = item.lastType;
        }
    }
    item.segmentStart = end + int(token.size());
    return true;
}

// The segment of item that ends at end (before what ends it) is complete:
// its "||" are written for the back-end, and the pattern of a LIKE too.
bool Reader::endSegment(Item &item, int &end, bool escapeFollows)
{
    item.escapable = false;
    if (item.operands == 0)
        return true;
    Type type = item.summed ? arithmeticType(item.sum, item.term) : item.term;
    const int before = int(_out.size());
    if (!item.joins.isEmpty()) {
        // SQLite reads "||" before arithmetic, PostgreSQL after it.
        if (item.arithmetic)
            return refuse(
                QStringLiteral("\"||\" beside arithmetic without parentheses, which the back-ends read "
                               "in different orders"));
        if (item.truthOperand)
            return refuse(QStringLiteral("a condition's truth joined by \"||\""));
        item.parts << item.part;
        type = Type::Text;
        if (_dialect != Dialect::SQLite) {
            QStringList texts;
            int from = item.segmentStart;
            for (int at : std::as_const(item.joins)) {
                texts << _out.mid(from, at - from).trimmed();
                from = at + 2;
            }
            texts << _out.mid(from, end - from).trimmed();
            QString written;
            if (_dialect == Dialect::MySql) {
                // MySQL reads "||" as OR.
                written = QStringLiteral("CONCAT(") + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else {
                // PostgreSQL joins no two numbers.
                for (int k = 0; k < texts.size(); ++k)
                    if (item.parts.at(k) != Type::Text)
                        texts[k] = QStringLiteral("CAST(") + texts.at(k) + QStringLiteral(" AS TEXT)");
                written = texts.join(QStringLiteral(" || "));
            }
            _out.replace(item.segmentStart, end - item.segmentStart,
                replaced(_out.mid(item.segmentStart, end - item.segmentStart), written));
        }
    } else if (item.truthOperand && item.arithmetic) {
        return refuse(QStringLiteral("a condition's truth in arithmetic"));
    } else if (item.textOperand && item.arithmetic && _dialect == Dialect::PostgreSql) {
        return refuse(QStringLiteral(
            "arithmetic over a text, which PostgreSQL does not do (cast it to integer or to real first)"));
    }
    end += int(_out.size()) - before;
    if (item.likePattern) {
        if (!likeWritten(item, end, type, escapeFollows))
            return false;
        item.escapable = true;
    }
    item.lastStart = item.segmentStart;
    item.lastEnd = end;
    item.lastType = type;
    item.type = type;
    item.operands = 0;
    item.joins.clear();
    item.parts.clear();
    item.part = Type::Null;
    item.arithmetic = false;
    item.truthOperand = false;
    item.textOperand = false;
    item.summed = false;
    item.sum = Type::Null;
    item.term = Type::Null;
    item.segmentStart = end;
    return true;
}

// A LIKE ignores the letter case of ASCII letters and takes no escape
// character unless told (ESCAPE), as SQLite reads it; PostgreSQL and MySQL
// heed case on binary text and escape with a backslash.
bool Reader::likeWritten(Item &item, int &end, Type pattern, bool escapeFollows)
{
    item.likePattern = false;
    if (_dialect == Dialect::SQLite)
        return true;
    const int before = int(_out.size());
    const bool mysql = _dialect == Dialect::MySql;
    const QString escape = escapeFollows ? QString()
        : mysql ? QStringLiteral(" ESCAPE ") + vxSqlLiteral(QString(QChar(1)), _dialect)
                : QStringLiteral(" ESCAPE ''");
    const QString cast = QStringLiteral(" AS TEXT)");
    if (mysql) {
        wrap(item.segmentStart, end, QStringLiteral("LOWER("), QLatin1Char(')') + escape);
        wrap(item.likeLeftStart, item.likeLeftEnd, QStringLiteral("LOWER("), QStringLiteral(")"));
    } else {
        const bool text = pattern == Type::Text;
        wrap(item.segmentStart, end, text ? QString() : QStringLiteral("CAST("),
            (text ? QString() : cast) + escape);
        _out.replace(item.likeAt, 4, QStringLiteral("ILIKE"));
        if (item.likeLeftType != Type::Text)
            wrap(item.likeLeftStart, item.likeLeftEnd, QStringLiteral("CAST("), cast);
    }
    end += int(_out.size()) - before;
    return true;
}

bool Reader::finishItem(Item &item, int &end, bool value)
{
    if (_operand)
        return refuse(QStringLiteral("a part without a value"));
    if (item.notWaits)
        return refuse(QStringLiteral("\"NOT\" after a value without LIKE, IN or BETWEEN"));
    if (item.betweenAnd)
        return refuse(QStringLiteral("a \"BETWEEN\" without its \"AND\""));
    if (!endSegment(item, end, false))
        return false;
    if (item.truth)
        item.type = Type::Truth;
    item.boolean = item.truth || (item.boolean && item.tokens == 1);
    // Where a condition gives a value, PostgreSQL's is true or false: 1 or 0
    // elsewhere. It stays a truth value for what the reader decides, the
    // same on every back-end.
    if (value && item.boolean && _dialect == Dialect::PostgreSql) {
        const int before = int(_out.size());
        wrap(item.start, end, QStringLiteral("CAST(("), QStringLiteral(") AS INTEGER)"));
        end += int(_out.size()) - before;
        item.boolean = false;
    }
    return item.size().fits() || tooLong(QStringLiteral("a part"));
}

bool Reader::word(int &i)
{
    const int n = int(_text.size());
    int j = i;
    while (j < n && isNameChar(_text.at(j)))
        ++j;
    // A qualified column: alias.name.
    const bool qualified = j + 1 < n && _text.at(j) == QLatin1Char('.') && isNameStart(_text.at(j + 1));
    if (qualified) {
        ++j;
        while (j < n && isNameChar(_text.at(j)))
            ++j;
    }
    const QString token = _text.mid(i, j - i);
    const QString lower = token.toLower();
    int k = j;
    while (k < n && isBlank(_text.at(k)))
        ++k;
    const bool call = k < n && _text.at(k) == QLatin1Char('(');
    const int at = int(_out.size());
    _out += token;
    i = j;
    if (qualified) {
        // schema.function(...) would reach any function
        if (call)
            return refuse(QStringLiteral("the function \"%1\"").arg(token));
    } else if (lower == QLatin1String("case")) {
        if (!_operand)
            return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
        if (top().item.isWaits != 0)
            return refuse(QStringLiteral("\"IS\" other than IS NULL and IS NOT NULL"));
        if (int(_levels.size()) > kMaxNesting)
            return refuse(QStringLiteral("more than %1 levels of parentheses and cases").arg(kMaxNesting));
        Level level;
        level.kind = Kind::Case;
        level.item.start = level.item.segmentStart = int(_out.size());
        _levels.push_back(level);
        return true;
    } else if (lower == QLatin1String("when") || lower == QLatin1String("then")
        || lower == QLatin1String("else") || lower == QLatin1String("end")) {
        return caseWord(token, lower);
    } else if (lower == QLatin1String("and") || lower == QLatin1String("or") || lower == QLatin1String("is")
        || lower == QLatin1String("like") || lower == QLatin1String("in") || lower == QLatin1String("between")
        || lower == QLatin1String("escape")) {
        return binary(token, true, false) && condition(token, at);
    } else if (lower == QLatin1String("not")) {
        Item &item = top().item;
        ++item.tokens;
        item.single = Item::Other;
        item.truth = true;
        if (item.isWaits == 1) {
            item.isWaits = 2;
            return true;
        }
        if (_operand) {
            // Before a condition: it binds less than anything after it.
            if (!item.notAllowed)
                return refuse(QStringLiteral("\"%1\" out of place").arg(token));
            item.segmentStart = int(_out.size());
            return true;
        }
        // Between a value and LIKE, IN or BETWEEN.
        if (item.notWaits)
            return refuse(QStringLiteral("\"%1\" out of place").arg(token));
        int end = at;
        if (!endSegment(item, end, false))
            return false;
        item.notWaits = true;
        item.segmentStart = end + int(token.size());
        return true;
    } else if (lower == QLatin1String("null")) {
        return operand(token, { 0, kTruthText }, Type::Null);
    } else if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
        return operand(token, { 0, kTruthText }, Type::Truth, Item::Other, QString(), 0, true);
    } else if (lower == QLatin1String("as")) {
        return castType(i, at);
    } else if (call) {
        if (!allowedFunctions().contains(lower))
            return refuse(QStringLiteral("the function \"%1\"").arg(token));
        if (!_operand)
            return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
        if (++_calls > kMaxCalls)
            return refuse(QStringLiteral("more than %1 function calls").arg(kMaxCalls));
        _call = lower;
        _callStart = at;
        return true;
    } else if (statementWords().contains(lower)) {
        return refuse(QStringLiteral("the word \"%1\"").arg(token));
    }
    Type type = Type::Other;
    if (!isColumn(token, &type))
        return refuse(
            QStringLiteral("the name \"%1\", which is no column of the report's tables").arg(token));
    names << token;
    return operand(token, { 1, 0 }, type);
}

bool Reader::caseWord(const QString &token, const QString &lower)
{
    Level &level = top();
    if (level.kind != Kind::Case)
        return refuse(lower == QLatin1String("end")
                ? QStringLiteral("an \"%1\" without its \"CASE\"").arg(token)
                : QStringLiteral("\"%1\" outside a case").arg(token));
    const auto misplaced = [&] { return refuse(QStringLiteral("\"%1\" out of place in a case").arg(token)); };
    int end = int(_out.size()) - int(token.size());
    const auto result = [&]() {
        if (!finishItem(level.item, end, true))
            return false;
        level.result = larger(level.result, level.item.size());
        level.resultType = either(level.resultType, level.item.type);
        return true;
    };
    if (lower == QLatin1String("when")) {
        if (level.step == 0) {
            // after CASE, or after the value it tests
            if (level.item.tokens > 0) {
                if (!finishItem(level.item, end, true))
                    return false;
                level.subject = true;
            }
        } else if (level.step == 2) {
            if (!result())
                return false;
        } else {
            return misplaced();
        }
        level.step = 1;
    } else if (lower == QLatin1String("then")) {
        if (level.step != 1)
            return misplaced();
        // What a case that tests a value compares it with is a value too.
        if (!finishItem(level.item, end, level.subject))
            return false;
        level.step = 2;
    } else if (lower == QLatin1String("else")) {
        if (level.step != 2)
            return misplaced();
        if (!result())
            return false;
        level.step = 3;
    } else {
        if (level.step != 2 && level.step != 3)
            return misplaced();
        if (!result())
            return false;
        const Size size = level.result;
        const Type type = level.resultType;
        _levels.pop_back();
        _operand = true;
        return operand(QStringLiteral("CASE"), size, type);
    }
    level.item = Item();
    level.item.start = level.item.segmentStart = int(_out.size());
    _operand = true;
    return true;
}

bool Reader::castType(int &i, int at)
{
    Level &level = top();
    if (level.kind != Kind::Call || level.function != QLatin1String("cast") || level.typed
        || !level.items.isEmpty() || _operand)
        return refuse(QStringLiteral("\"AS\" outside a cast"));
    // One type of the report's kinds, with a small size; the ")" is read as usual.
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
    const QRegularExpressionMatch match = form.match(
        _text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return refuse(QStringLiteral("a cast without a type"));
    const QString name = match.captured(1).toLower().simplified();
    if (!types.contains(name))
        return refuse(QStringLiteral("the type \"%1\"").arg(match.captured(1)));
    int size = 0;
    if (match.hasCaptured(2)) {
        size = match.captured(2).toInt();
        if (!sized.contains(name) || size > kMaxTypeSize || match.captured(3).toInt() > size)
            return refuse(QStringLiteral("the type \"%1\"").arg(match.captured(0).trimmed()));
    }
    // The value cast ends before AS.
    int end = at;
    if (!finishItem(level.item, end, true))
        return false;
    level.spans << qMakePair(level.argStart, end);
    _out += match.captured(0);
    i = int(match.capturedEnd(0));
    level.typed = true;
    level.typeSize = size;
    level.typeName = name;
    level.item.segmentStart = int(_out.size());
    return true;
}

bool Reader::open()
{
    if (int(_levels.size()) > kMaxNesting)
        return refuse(QStringLiteral("more than %1 levels of parentheses and cases").arg(kMaxNesting));
    if (top().item.isWaits != 0)
        return refuse(QStringLiteral("\"IS\" other than IS NULL and IS NOT NULL"));
    Level level;
    if (!_call.isEmpty()) {
        level.kind = Kind::Call;
        level.function = _call;
        level.nameStart = _callStart;
        _call.clear();
    } else {
        if (!_operand)
            return refuse(QStringLiteral("\"(\" right after a value"));
        level.kind = Kind::Group;
    }
    top().item.inWaits = false;
    level.argStart = level.item.start = level.item.segmentStart = int(_out.size());
    _levels.push_back(level);
    _operand = true;
    return true;
}

bool Reader::close()
{
    Level &level = top();
    if (level.kind == Kind::Whole)
        return refuse(QStringLiteral("a \")\" without its \"(\""));
    if (level.kind == Kind::Case)
        return refuse(QStringLiteral("a \")\" inside a case without its \"END\""));
    if (_operand)
        return refuse(QStringLiteral("a \")\" without a value before it"));
    if (!level.typed) {
        int end = int(_out.size()) - 1;
        if (!finishItem(level.item, end, level.kind == Kind::Call))
            return false;
        level.spans << qMakePair(level.argStart, end);
    }
    level.items << level.item;
    Size size;
    Type type = Type::Other;
    bool boolean = false;
    if (level.kind == Kind::Group) {
        for (const Item &item : std::as_const(level.items))
            size += item.size();
        if (!size.fits())
            return tooLong(QStringLiteral("a list in parentheses"));
        if (level.items.size() == 1) {
            type = level.items.first().type;
            boolean = level.items.first().boolean;
        }
    } else if (!callSize(level, &size) || !writeCall(level, &type)) {
        return false;
    }
    const QString token
        = level.kind == Kind::Call ? level.function + QStringLiteral("(...)") : QStringLiteral("(...)");
    _levels.pop_back();
    _operand = true;
    return operand(token, size, type, Item::Other, QString(), 0, boolean);
}

bool Reader::comma()
{
    Level &level = top();
    if (level.kind != Kind::Group && level.kind != Kind::Call)
        return refuse(QStringLiteral("a \",\" outside the parentheses of a call or a list"));
    if (_operand)
        return refuse(QStringLiteral("a \",\" without a value before it"));
    int end = int(_out.size()) - 1;
    if (!finishItem(level.item, end, level.kind == Kind::Call))
        return false;
    level.spans << qMakePair(level.argStart, end);
    level.items << level.item;
    level.item = Item();
    level.argStart = level.item.start = level.item.segmentStart = int(_out.size());
    _operand = true;
    return true;
}

// What a call may make of its arguments: most give back at most their first
// argument, or a number; coalesce the largest, concat the sum; replace
// lengthens by at most its replacement's length over its search's; round
// and cast add their places and their type's size.
bool Reader::callSize(const Level &level, Size *size)
{
    const QString &f = level.function;
    const QList<Item> &args = level.items;
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    // How many arguments each takes, as every back-end calls it.
    int fewest = 1;
    int most = 1;
    if (is({ "substr", "substring" }))
        fewest = 2, most = 3;
    else if (is({ "trim", "ltrim", "rtrim", "round" }))
        most = 2;
    else if (is({ "instr", "ifnull", "nullif", "left", "right" }))
        fewest = most = 2;
    else if (f == QLatin1String("replace"))
        fewest = most = 3;
    else if (f == QLatin1String("coalesce"))
        fewest = 2, most = std::numeric_limits<int>::max();
    else if (f == QLatin1String("concat"))
        most = std::numeric_limits<int>::max();
    if (args.size() < fewest || args.size() > most)
        return refuse(QStringLiteral("\"%1\" with %2 argument%3")
                          .arg(f)
                          .arg(args.size())
                          .arg(args.size() == 1 ? QString() : QStringLiteral("s")));
    const Size first = args.first().size();
    if (is({ "substr", "substring", "left", "right", "upper", "lower", "trim", "ltrim", "rtrim",
            "nullif" })) {
        *size = first;
    } else if (is({ "length", "char_length", "character_length", "instr" })) {
        *size = { 0, kNumberText };
    } else if (f == QLatin1String("abs")) {
        *size = first;
        size->chars += 1;
    } else if (f == QLatin1String("round")) {
        qint64 places = 0;
        if (args.size() > 1) {
            const Item &second = args.at(1);
            if (second.single != Item::Whole || second.number < -kMaxRoundPlaces
                || second.number > kMaxRoundPlaces)
                return refuse(QStringLiteral("\"%1\" with places that are not a whole number from -%2 to %2")
                                  .arg(f)
                                  .arg(kMaxRoundPlaces));
            places = std::max<qint64>(second.number, 0);
        }
        *size = first;
        size->chars += kNumberText + places;
    } else if (is({ "coalesce", "ifnull" })) {
        for (const Item &arg : args)
            *size = larger(*size, arg.size());
    } else if (f == QLatin1String("concat")) {
        for (const Item &arg : args)
            *size += arg.size();
    } else if (f == QLatin1String("replace")) {
        if (args.at(1).single != Item::Text || args.at(2).single != Item::Text)
            return refuse(
                QStringLiteral("\"%1\" whose search and replacement are not texts in quotes").arg(f));
        const qint64 search = args.at(1).text.size();
        const qint64 replacement = args.at(2).text.size();
        const qint64 factor = search == 0 || replacement <= search ? 1 : (replacement + search - 1) / search;
        *size = { first.reads * factor, first.chars * factor };
    } else if (f == QLatin1String("cast")) {
        if (!level.typed)
            return refuse(QStringLiteral("a cast without \"AS\" and a type"));
        *size = first;
        size->chars += kNumberText + level.typeSize;
    } else {
        return refuse(QStringLiteral("the function \"%1\"").arg(f));
    }
    return size->fits() || tooLong(QStringLiteral("\"%1\"").arg(f));
}

// A call as the back-end must read it, with SQLite's meaning: a function it
// lacks is written with those it has, an argument it reads otherwise is
// written so that it reads it alike; what cannot mean the same is refused.
// The call stays as typed where the back-end reads it so already.
bool Reader::writeCall(const Level &level, Type *type)
{
    const QString &f = level.function;
    const bool sqlite = _dialect == Dialect::SQLite;
    const bool mysql = _dialect == Dialect::MySql;
    const bool postgres = _dialect == Dialect::PostgreSql;
    QStringList args;
    QList<Type> types;
    for (int k = 0; k < level.spans.size(); ++k) {
        const QPair<int, int> &span = level.spans.at(k);
        args << _out.mid(span.first, span.second - span.first).trimmed();
        types << level.items.at(k).type;
    }
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    // A whole number written in the value, as argument k.
    const auto whole = [&level](int k, qint64 *number) {
        const Item &item = level.items.at(k);
        *number = item.number;
        return item.single == Item::Whole;
    };
    // PostgreSQL has no text function of a number.
    const auto asText = [&](int k) {
        return postgres && types.at(k) != Type::Text
            ? QStringLiteral("CAST(") + args.at(k) + QStringLiteral(" AS TEXT)")
            : args.at(k);
    };
    const auto textArgs = [&](int count) {
        for (int k = 0; k < count; ++k)
            if (postgres && types.at(k) != Type::Text)
                return true;
        return false;
    };
    const auto call = [](const QString &name, const QStringList &list) {
        return name + QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    QString written;
    *type = Type::Text;
    if (is({ "substr", "substring" })) {
        // Positions from 1 on every back-end: before 1 each counts its own
        // way (MySQL gives nothing from 0, PostgreSQL counts a negative
        // start before the text, SQLite from its end); a computed start
        // below 1 is taken as 1, a computed length below 0 as 0.
        QStringList list { asText(0) };
        bool changed = textArgs(1);
        qint64 number = 0;
        if (whole(1, &number)) {
            if (number < 1)
                return refuse(QStringLiteral("\"%1\" from a position below 1, which the back-ends count "
                                             "differently (the first character is 1)")
                                  .arg(f));
            list << args.at(1);
        } else {
            list << QStringLiteral("CASE WHEN %1 < 1 THEN 1 ELSE %1 END").arg(args.at(1));
            changed = true;
        }
        if (args.size() > 2) {
            if (whole(2, &number)) {
                if (number < 0)
                    return refuse(QStringLiteral("\"%1\" of a length below 0").arg(f));
                list << args.at(2);
            } else {
                list << QStringLiteral("CASE WHEN %1 < 0 THEN 0 ELSE %1 END").arg(args.at(2));
                changed = true;
            }
        }
        if (changed)
            written = call(f, list);
    } else if (is({ "left", "right" })) {
        qint64 number = 0;
        if (!whole(1, &number) || number < 0)
            return refuse(
                QStringLiteral("\"%1\" whose length is not a whole number of 0 or more written in the value")
                    .arg(f));
        // SQLite has neither.
        if (sqlite)
            written = f == QLatin1String("left") || number == 0
                ? call(QStringLiteral("substr"), { args.at(0), QStringLiteral("1"), QString::number(number) })
                : call(QStringLiteral("substr"), { args.at(0), QString::number(-number) });
        else if (textArgs(1))
            written = call(f, { asText(0), args.at(1) });
    } else if (is({ "upper", "lower" })) {
        if (textArgs(1))
            written = call(f, { asText(0) });
    } else if (is({ "length", "char_length", "character_length" })) {
        // Characters, not bytes (MySQL's length); SQLite has only length.
        *type = Type::Whole;
        if (sqlite && f != QLatin1String("length"))
            written = call(QStringLiteral("length"), args);
        else if (mysql && f == QLatin1String("length"))
            written = call(QStringLiteral("CHAR_LENGTH"), args);
        else if (textArgs(1))
            written = call(f, { asText(0) });
    } else if (is({ "trim", "ltrim", "rtrim" })) {
        if (args.size() > 1 && mysql)
            return refuse(
                QStringLiteral("\"%1\" with characters to remove, which MariaDB/MySQL does not have").arg(f));
        if (args.size() > 1 && postgres && f == QLatin1String("trim"))
            written = call(QStringLiteral("btrim"), { asText(0), asText(1) });
        else if (textArgs(args.size()))
            written
                = call(f, args.size() > 1 ? QStringList { asText(0), asText(1) } : QStringList { asText(0) });
    } else if (f == QLatin1String("replace")) {
        if (textArgs(1))
            written = call(f, { asText(0), args.at(1), args.at(2) });
    } else if (f == QLatin1String("instr")) {
        *type = Type::Whole;
        if (postgres)
            written = call(QStringLiteral("strpos"), { asText(0), asText(1) });
    } else if (is({ "coalesce", "ifnull" })) {
        *type = Type::Null;
        bool texts = false;
        bool others = false;
        for (Type argType : std::as_const(types)) {
            *type = either(*type, argType);
            texts = texts || argType == Type::Text;
            others = others || (argType != Type::Text && argType != Type::Null);
        }
        if (postgres) {
            // One type for all of them: a text beside a number makes every one a text.
            QStringList list = args;
            if (texts && others) {
                for (int k = 0; k < list.size(); ++k)
                    if (types.at(k) != Type::Null)
                        list[k] = asText(k);
                *type = Type::Text;
            }
            if (f == QLatin1String("ifnull") || (texts && others))
                written = call(QStringLiteral("coalesce"), list);
        }
    } else if (f == QLatin1String("nullif")) {
        *type = types.at(0);
    } else if (f == QLatin1String("abs")) {
        *type = isNumber(types.at(0)) ? types.at(0) : Type::Other;
    } else if (f == QLatin1String("round")) {
        // Halves away from zero, and places before the point too (SQLite
        // ignores those): PostgreSQL rounds a double half to even and has
        // no places of one, MySQL rounds a double half to even.
        *type = Type::Fraction;
        qint64 places = 0;
        if (args.size() > 1)
            whole(1, &places);
        const QString rest = args.size() > 1 ? QStringLiteral(", ") + args.at(1) : QString();
        if (sqlite && places < 0) {
            const QString scale = QLatin1Char('1') + QString(int(-places), QLatin1Char('0'));
            written = QStringLiteral("(round((%1) / %2.0) * %2)").arg(args.at(0), scale);
        } else if (postgres) {
            written = QStringLiteral("round(CAST(%1 AS NUMERIC)%2)").arg(args.at(0), rest);
        } else if (mysql && types.at(0) != Type::Whole) {
            written = QStringLiteral("ROUND(CAST(%1 AS DECIMAL(65,30))%2)").arg(args.at(0), rest);
        }
    } else if (f == QLatin1String("concat")) {
        // NULL counts as an empty text (PostgreSQL's concat; MySQL's gives
        // NULL, SQLite has none).
        if (sqlite) {
            QStringList list;
            for (int k = 0; k < args.size(); ++k)
                list << (level.items.at(k).single == Item::Text
                        ? args.at(k)
                        : QStringLiteral("coalesce(%1, '')").arg(args.at(k)));
            written = QLatin1Char('(') + list.join(QStringLiteral(" || ")) + QLatin1Char(')');
        } else if (mysql) {
            written = call(QStringLiteral("CONCAT_WS"), QStringList { QStringLiteral("''") } + args);
        }
    } else if (f == QLatin1String("cast")) {
        const QString &name = level.typeName;
        const QString &value = args.at(0);
        const int size = level.typeSize;
        if (name == QLatin1String("text") || name == QLatin1String("char")
            || name == QLatin1String("varchar")) {
            // A text, cut to its size where it has one (SQLite cuts none,
            // PostgreSQL's char has one character when it has no size).
            if (size == 0)
                written = QStringLiteral("CAST(%1 AS %2)")
                              .arg(value, mysql ? QStringLiteral("CHAR") : QStringLiteral("TEXT"));
            else if (sqlite)
                written = QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(value).arg(size);
            else
                written = QStringLiteral("CAST(%1 AS %2(%3))")
                              .arg(value, mysql ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR"))
                              .arg(size);
        } else if (name.startsWith(QLatin1String("int")) || name == QLatin1String("bigint")
            || name == QLatin1String("smallint") || name.startsWith(QLatin1String("signed"))) {
            // A whole number, the fraction cut off (PostgreSQL and MySQL round it).
            *type = Type::Whole;
            if (sqlite)
                written = QStringLiteral("CAST(%1 AS INTEGER)").arg(value);
            else if (mysql)
                written = types.at(0) == Type::Whole
                    ? QStringLiteral("CAST(%1 AS SIGNED)").arg(value)
                    : QStringLiteral("CAST(TRUNCATE(%1, 0) AS SIGNED)").arg(value);
            else if (types.at(0) == Type::Whole)
                written = QStringLiteral("CAST(%1 AS BIGINT)").arg(value);
            else if (isNumber(types.at(0)))
                written = QStringLiteral("CAST(TRUNC(%1) AS BIGINT)").arg(value);
            else
                written = QStringLiteral("CAST(TRUNC(CAST(%1 AS NUMERIC)) AS BIGINT)").arg(value);
        } else if (name == QLatin1String("real") || name == QLatin1String("float")
            || name.startsWith(QLatin1String("double"))) {
            *type = Type::Fraction;
            written
                = QStringLiteral("CAST(%1 AS %2)")
                      .arg(value,
                          sqlite ? QStringLiteral("REAL")
                                 : (mysql ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION")));
        } else if (name.startsWith(QLatin1String("unsigned"))) {
            return refuse(QStringLiteral("the type \"%1\", which MariaDB/MySQL wraps below 0 and the other "
                                         "back-ends do not have")
                              .arg(name));
        } else if (name == QLatin1String("numeric") || name == QLatin1String("decimal")) {
            return refuse(QStringLiteral("the type \"%1\", which the back-ends keep to different places "
                                         "(cast to real, or round)")
                              .arg(name));
        } else {
            return refuse(QStringLiteral("the type \"%1\", which the back-ends read differently (dates are "
                                         "texts in a report: take their parts with substr)")
                              .arg(name));
        }
    }
    if (!written.isEmpty())
        _out.replace(level.nameStart, int(_out.size()) - level.nameStart, written);
    return true;
}

bool Reader::operators(int &i)
{
    static const QSet<QString> comparisons { QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!=") };
    const int n = int(_text.size());
    int j = i;
    while (j < n && isOperatorChar(_text.at(j)))
        ++j;
    const QString run = _text.mid(i, j - i);
    if (run.contains(QLatin1String("--")) || run.contains(QLatin1String("/*")))
        return refuse(QStringLiteral("a comment"));
    const int at = int(_out.size());
    _out += run;
    i = j;
    // Every server reads a "+" or "-" that ends a run of operator
    // characters as a sign of its own ("a*-1").
    int end = int(run.size());
    while (end > 1 && (run.at(end - 1) == QLatin1Char('-') || run.at(end - 1) == QLatin1Char('+')))
        --end;
    const QString main = run.left(end);
    const bool sign = main == QLatin1String("-") || main == QLatin1String("+");
    if (_operand && sign) {
        Item &item = top().item;
        item.leadingSign = item.tokens == 0;
        ++item.tokens;
        item.segment.chars += 1;
        item.sign = true;
    } else if (main == QLatin1String("||")) {
        if (!binary(main, false, false))
            return false;
        Item &item = top().item;
        item.joins << at;
        item.parts << item.part;
        item.part = Type::Null;
    } else if (sign || main == QLatin1String("*") || main == QLatin1String("/")
        || main == QLatin1String("%")) {
        if (!binary(main, false, true))
            return false;
        Item &item = top().item;
        item.arithmetic = true;
        if (sign) {
            item.sum = item.summed ? arithmeticType(item.sum, item.term) : item.term;
            item.summed = true;
            item.term = Type::Null;
        } else {
            item.pending = main.at(0);
            item.dividend = item.term;
            item.operatorAt = at;
            item.divisorAt = at + int(main.size());
        }
    } else if (comparisons.contains(main)) {
        if (!binary(main, true, false) || !condition(main, at))
            return false;
    } else {
        return refuse(QStringLiteral("the operator \"%1\"").arg(main));
    }
    for (int k = end; k < run.size(); ++k) {
        Item &item = top().item;
        ++item.tokens;
        item.segment.chars += 1;
        item.sign = true;
    }
    return true;
}

bool Reader::read()
{
    if (_text.size() > kMaxTextLength)
        return refuse(QStringLiteral("more than %1 characters").arg(kMaxTextLength));
    _levels.push_back(Level());
    const int n = int(_text.size());
    int i = 0;
    while (i < n) {
        const QChar c = _text.at(i);
        const char16_t u = c.unicode();
        const QChar next = i + 1 < n ? _text.at(i + 1) : QChar();
        if (isBlank(c)) {
            _out += c;
            ++i;
        } else if (!_call.isEmpty() && u != '(') {
            return refuse(QStringLiteral("the function \"%1\" without its \"(\"").arg(_call));
        } else if (top().typed && u != ')') {
            return refuse(QStringLiteral("more than a type after \"AS\""));
        } else if (isNameStart(c)) {
            if (!word(i))
                return false;
        } else if (isDigit(c)) {
            int j = i;
            while (j < n && isDigit(_text.at(j)))
                ++j;
            bool whole = true;
            if (j + 1 < n && _text.at(j) == QLatin1Char('.') && isDigit(_text.at(j + 1))) {
                whole = false;
                ++j;
                while (j < n && isDigit(_text.at(j)))
                    ++j;
            }
            if (j < n
                && (isNameChar(_text.at(j)) || _text.at(j) == QLatin1Char('\'')
                    || _text.at(j) == QLatin1Char('.')))
                return refuse(QStringLiteral("the number \"%1\"").arg(_text.mid(i, j - i + 1)));
            const QString number = _text.mid(i, j - i);
            bool ok = false;
            const qint64 value = whole ? number.toLongLong(&ok) : 0;
            _out += number;
            i = j;
            if (!operand(number, { 0, number.size() }, whole ? Type::Whole : Type::Fraction,
                    ok ? Item::Whole : Item::Other, QString(), value))
                return false;
        } else if (u == '\'') {
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (_text.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && _text.at(j + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += _text.at(j);
                ++j;
            }
            if (!closed)
                return refuse(QStringLiteral("a text without its closing quote"));
            _out += vxSqlLiteral(value, _dialect);
            i = j;
            if (!operand(QStringLiteral("'...'"), { 0, value.size() }, Type::Text, Item::Text, value))
                return false;
        } else if (u == '(') {
            _out += c;
            ++i;
            if (!open())
                return false;
        } else if (u == ')') {
            _out += c;
            ++i;
            if (!close())
                return false;
        } else if (u == ',') {
            _out += c;
            ++i;
            if (!comma())
                return false;
        } else if ((u == '-' && next == QLatin1Char('-')) || (u == '/' && next == QLatin1Char('*'))) {
            return refuse(QStringLiteral("a comment"));
        } else if (isOperatorChar(c)) {
            if (!operators(i))
                return false;
        } else {
            return refuse(QStringLiteral("the character \"%1\"").arg(c));
        }
    }
    if (!_call.isEmpty())
        return refuse(QStringLiteral("the function \"%1\" without its \"(\"").arg(_call));
    switch (top().kind) {
    case Kind::Case:
        return refuse(QStringLiteral("a \"CASE\" without its \"END\""));
    case Kind::Group:
    case Kind::Call:
        return refuse(QStringLiteral("a \"(\" without its \")\""));
    case Kind::Whole:
        break;
    }
    if (top().item.tokens == 0)
        return refuse(QStringLiteral("no value"));
    int end = int(_out.size());
    if (!finishItem(top().item, end, true))
        return false;
    if (_out.size() > kMaxWrittenLength)
        return refuse(
            QStringLiteral("a value that, written for this back-end, would be longer than %1 characters")
                .arg(kMaxWrittenLength));
    sql = _out;
    return true;
}

} // namespace

bool expression(const QString &text, Dialect dialect, QString *sql, QString *why, QStringList *columns,
    const QStringList &aliases)
{
    Reader reader(text, dialect, aliases);
    if (!reader.read()) {
        if (why)
            *why = reader.why;
        return false;
    }
    if (sql)
        *sql = reader.sql;
    if (columns)
        *columns = reader.names;
    return true;
}

} // namespace vxReportSql
