// vxReportSql::expression: the reader of the expressions a report definition
// writes (case values). A definition is outside input, so what it may write
// is a small language of its own: column names of the report's tables,
// literals, a fixed list of functions and operators, parentheses and CASE,
// each checked where it stands, with a bound on what the value can cost.

#include "vxreportsql.h"

#include <algorithm>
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
// gives them; the empty alias holds every one of them (an unqualified name).
const QHash<QString, QSet<QString>> &reportColumns()
{
    static const QHash<QString, QSet<QString>> columns = [] {
        const struct
        {
            const char *alias;
            const char *table;
        } tables[] = { { "ri", "result_items" }, { "pi", "page_items" }, { "p", "pages" },
            { "er", "engine_rankings" }, { "se", "se" }, { "re", "ranking_engines" },
            { "rk", "ranking_keywords" }, { "r", "rankings" } };
        QHash<QString, QSet<QString>> byAlias;
        for (const auto &table : tables) {
            for (const vxSchemaTable &schema : vxSchemaTables) {
                if (qstrcmp(schema.name, table.table) != 0)
                    continue;
                const QStringList names = QString::fromLatin1(schema.columns).split(QLatin1Char(' '));
                for (const QString &name : names) {
                    byAlias[QLatin1String(table.alias)].insert(name);
                    byAlias[QString()].insert(name);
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

// Reads one expression token by token. Parentheses, calls and CASEs are
// levels; each level reads items (a call's arguments, a case's parts, the
// whole), and an item is comparison segments, each a run of operands joined
// by "||" and arithmetic. A segment's size is the sum of its operands, an
// item's the largest of its segments: a bound on every value inside it,
// since "||" and arithmetic bind tighter than comparisons, and those give
// truth values.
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
        bool typed = false; // a cast's AS and type were read
        int typeSize = 0;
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
    bool operand(const QString &token, Size size, Item::Single single = Item::Other,
        const QString &text = QString(), qint64 number = 0);
    bool binary(const QString &token, bool comparison, bool arithmetic);
    bool word(int &i);
    bool caseWord(const QString &token, const QString &lower);
    bool castType(int &i);
    bool open();
    bool close();
    bool comma();
    bool operators(int &i);
    bool callSize(const Level &level, Size *size);
    bool isColumn(const QString &name) const;
    bool finishItem(Item &item);

    const QString &_text;
    const Dialect _dialect;
    QSet<QString> _aliases;
    QString _out;
    std::vector<Level> _levels;
    bool _operand = true; // an operand comes next
    int _calls = 0;
    QString _call; // a function whose "(" comes next
};

bool Reader::isColumn(const QString &name) const
{
    const QString lower = name.toLower();
    const int dot = int(lower.indexOf(QLatin1Char('.')));
    if (dot < 0 && _aliases.contains(lower))
        return true;
    const auto table = reportColumns().constFind(dot < 0 ? QString() : lower.left(dot));
    return table != reportColumns().constEnd() && table->contains(lower.mid(dot + 1));
}

bool Reader::operand(const QString &token, Size size, Item::Single single, const QString &text, qint64 number)
{
    if (!_operand)
        return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
    Item &item = top().item;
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
    return true;
}

bool Reader::binary(const QString &token, bool comparison, bool arithmetic)
{
    if (_operand)
        return refuse(QStringLiteral("\"%1\" without a value before it").arg(token));
    Item &item = top().item;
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

bool Reader::finishItem(Item &item)
{
    if (_operand)
        return refuse(QStringLiteral("a part without a value"));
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
    _out += token;
    i = j;
    if (qualified) {
        // schema.function(...) would reach any function
        if (call)
            return refuse(QStringLiteral("the function \"%1\"").arg(token));
    } else if (lower == QLatin1String("case")) {
        if (!_operand)
            return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
        if (int(_levels.size()) > kMaxNesting)
            return refuse(QStringLiteral("more than %1 levels of parentheses and cases").arg(kMaxNesting));
        Level level;
        level.kind = Kind::Case;
        _levels.push_back(level);
        return true;
    } else if (lower == QLatin1String("when") || lower == QLatin1String("then")
        || lower == QLatin1String("else") || lower == QLatin1String("end")) {
        return caseWord(token, lower);
    } else if (lower == QLatin1String("and") || lower == QLatin1String("or") || lower == QLatin1String("is")
        || lower == QLatin1String("like") || lower == QLatin1String("in") || lower == QLatin1String("between")
        || lower == QLatin1String("escape")) {
        return binary(token, true, false);
    } else if (lower == QLatin1String("not")) {
        // Before a value, or between one and LIKE, IN or BETWEEN.
        Item &item = top().item;
        ++item.tokens;
        item.single = Item::Other;
        item.truth = true;
        return true;
    } else if (lower == QLatin1String("null") || lower == QLatin1String("true")
        || lower == QLatin1String("false")) {
        return operand(token, { 0, kTruthText });
    } else if (lower == QLatin1String("as")) {
        return castType(i);
    } else if (call) {
        if (!allowedFunctions().contains(lower))
            return refuse(QStringLiteral("the function \"%1\"").arg(token));
        if (!_operand)
            return refuse(QStringLiteral("\"%1\" right after a value").arg(token));
        if (++_calls > kMaxCalls)
            return refuse(QStringLiteral("more than %1 function calls").arg(kMaxCalls));
        _call = lower;
        return true;
    } else if (statementWords().contains(lower)) {
        return refuse(QStringLiteral("the word \"%1\"").arg(token));
    }
    if (!isColumn(token))
        return refuse(
            QStringLiteral("the name \"%1\", which is no column of the report's tables").arg(token));
    names << token;
    return operand(token, { 1, 0 });
}

bool Reader::caseWord(const QString &token, const QString &lower)
{
    Level &level = top();
    if (level.kind != Kind::Case)
        return refuse(lower == QLatin1String("end")
                ? QStringLiteral("an \"%1\" without its \"CASE\"").arg(token)
                : QStringLiteral("\"%1\" outside a case").arg(token));
    const auto misplaced = [&] { return refuse(QStringLiteral("\"%1\" out of place in a case").arg(token)); };
    if (lower == QLatin1String("when")) {
        if (level.step == 0) {
            // after CASE, or after the value it tests
            if (level.item.tokens > 0 && !finishItem(level.item))
                return false;
        } else if (level.step == 2) {
            if (!finishItem(level.item))
                return false;
            level.result = larger(level.result, level.item.size());
        } else {
            return misplaced();
        }
        level.step = 1;
    } else if (lower == QLatin1String("then")) {
        if (level.step != 1)
            return misplaced();
        if (!finishItem(level.item))
            return false;
        level.step = 2;
    } else if (lower == QLatin1String("else")) {
        if (level.step != 2)
            return misplaced();
        if (!finishItem(level.item))
            return false;
        level.result = larger(level.result, level.item.size());
        level.step = 3;
    } else {
        if (level.step != 2 && level.step != 3)
            return misplaced();
        if (!finishItem(level.item))
            return false;
        const Size result = larger(level.result, level.item.size());
        _levels.pop_back();
        _operand = true;
        return operand(QStringLiteral("CASE"), result);
    }
    level.item = Item();
    _operand = true;
    return true;
}

bool Reader::castType(int &i)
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
    _out += match.captured(0);
    i = int(match.capturedEnd(0));
    level.typed = true;
    level.typeSize = size;
    return true;
}

bool Reader::open()
{
    if (int(_levels.size()) > kMaxNesting)
        return refuse(QStringLiteral("more than %1 levels of parentheses and cases").arg(kMaxNesting));
    Level level;
    if (!_call.isEmpty()) {
        level.kind = Kind::Call;
        level.function = _call;
        _call.clear();
    } else {
        if (!_operand)
            return refuse(QStringLiteral("\"(\" right after a value"));
        level.kind = Kind::Group;
    }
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
    if (!finishItem(level.item))
        return false;
    level.items << level.item;
    Size size;
    if (level.kind == Kind::Group) {
        for (const Item &item : std::as_const(level.items))
            size += item.size();
        if (!size.fits())
            return tooLong(QStringLiteral("a list in parentheses"));
    } else if (!callSize(level, &size)) {
        return false;
    }
    const QString token
        = level.kind == Kind::Call ? level.function + QStringLiteral("(...)") : QStringLiteral("(...)");
    _levels.pop_back();
    _operand = true;
    return operand(token, size);
}

bool Reader::comma()
{
    Level &level = top();
    if (level.kind != Kind::Group && level.kind != Kind::Call)
        return refuse(QStringLiteral("a \",\" outside the parentheses of a call or a list"));
    if (_operand)
        return refuse(QStringLiteral("a \",\" without a value before it"));
    if (!finishItem(level.item))
        return false;
    level.items << level.item;
    level.item = Item();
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
            if (args.size() > 2 || second.single != Item::Whole || second.number < -kMaxRoundPlaces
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
        if (args.size() != 3 || args.at(1).single != Item::Text || args.at(2).single != Item::Text)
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
    } else if (main == QLatin1String("||") || sign || main == QLatin1String("*") || main == QLatin1String("/")
        || main == QLatin1String("%")) {
        if (!binary(main, false, main != QLatin1String("||")))
            return false;
    } else if (comparisons.contains(main)) {
        if (!binary(main, true, false))
            return false;
    } else {
        return refuse(QStringLiteral("the operator \"%1\"").arg(main));
    }
    for (int k = end; k < run.size(); ++k) {
        Item &item = top().item;
        ++item.tokens;
        item.segment.chars += 1;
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
            if (!operand(number, { 0, number.size() }, ok ? Item::Whole : Item::Other, QString(), value))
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
            if (!operand(QStringLiteral("'...'"), { 0, value.size() }, Item::Text, value))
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
    if (!finishItem(top().item))
        return false;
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
