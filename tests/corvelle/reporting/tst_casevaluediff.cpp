// Case values generated from what the README says a case value may hold,
// run on SQLite, PostgreSQL and MariaDB over one small set of rows with
// values at the edges of their types, their values compared row for row.
// Each stands in a case column as a report writes one (vxCaseColumn): over
// a field of whole numbers, of fractions or of text, as its Else or a Then,
// beside When/Then pairs of quoted numbers, texts that look like numbers and
// plain texts, or none. SQLite's values are what a case value means; a
// back-end that accepts a value must give them, a row for each of the
// fixture's, or refuse the value before anything runs. The generator is seeded: a failure names its
// seed and expression, each back-end's SQL and values, and the smallest
// part of the expression found to differ still. CORVELLE_CASEDIFF_SEED
// (with CORVELLE_CASEDIFF_COUNT) runs another seed by hand,
// CORVELLE_CASEDIFF_VALUE one value in place of the audit's.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "cvtestdatabase.h"
#include "treportcolumns.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxproject.h"
#include "vxcasecolumn.h"
#include "vxreportrows.h"
#include "vxreportsql.h"
#include "vxsqliterows.h"
#include "vxsqlrows.h"
#include "vxreportstatementbuilder.h"
#include "vxsqlscript.h"
#include "vxsqlstatement.h"

using vxReportSql::Dialect;

namespace {

// SQLite first: its values are the reference.
struct Backend
{
    const char *name;
    Dialect dialect;
};
const Backend kBackends[]
    = { { "sqlite", Dialect::SQLite }, { "postgresql", Dialect::PostgreSql }, { "mariadb", Dialect::MySql } };
constexpr int kBackendCount = 3;

// The seeds CI runs, and how many expressions each makes.
constexpr quint32 kSeeds[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
constexpr int kPerSeed = 400;
// Expressions per statement, and how deep the generator nests.
constexpr int kPerStatement = 50;
constexpr int kDepth = 4;
// Failures shown in full, and cut down to their smallest form, per row.
constexpr int kShown = 10;
constexpr int kShrinkSteps = 300;
// How long reading and writing one value may take on a back-end.
constexpr qint64 kSlowWriteMs = 500;

// The report's tables joined as a report statement joins them, with the
// aliases the reader knows; one row per result item, ri.item_position its key.
const QString kFrom = QStringLiteral(
    " FROM result_items ri, se, ranking_keywords rk, rankings r WHERE ri.engine_id = se.engine_id AND "
    "ri.ranking_keyword_id = rk.ranking_keyword_id AND ri.ranking_id = r.ranking_id");

// The rows the values read: texts with %N, quotes, "%" and "_", blanks
// around and at the end, letters beyond ASCII, a backslash, empty and NULL,
// and texts that look like numbers (a fraction with a trailing zero, blanks
// around digits, digits before letters, an exponent, one past a double's
// range, 19 digits); whole numbers negative, zero and at the ends of the
// columns' 32 bits; fractions, whole ones and one a step below a half among
// them. Unqualified names are those only one of the joined tables has.
const char *const kWholeColumns[] = { "ri.item_rank", "ri.item_position", "ri.item_page", "ri.set_type",
    "rk.display_order", "r.imported_from", "se.engine_id", "item_rank" };
const char *const kFractionColumns[] = { "r.total_time", "total_time" };
const char *const kTextColumns[] = { "rk.keyword", "keyword", "se.name", "se.short_name", "r.name",
    "r.started", "ri.item_title", "ri.item_description", "ri.item_url", "ri.item_host", "item_title" };

// The fields a case column stands over: whole numbers (the columns' 32
// bits), fractions and texts (some of them empty, some like numbers).
struct Field
{
    const char *alias;
    const char *name;
    const char *type;
};
const Field kFields[] = { { "ri", "item_rank", "SMALLINT" }, { "ri", "item_page", "INTEGER" },
    { "rk", "display_order", "INTEGER" }, { "ri", "set_type", "INTEGER" }, { "r", "total_time", "DOUBLE" },
    { "rk", "keyword", "VARCHAR(255)" }, { "ri", "item_title", "VARCHAR(255)" },
    { "se", "name", "VARCHAR(255)" }, { "r", "name", "VARCHAR(255)" }, { "ri", "item_description", "TEXT" } };
constexpr int kWholeFields = 4; // the first ones
constexpr int kFractionField = 4;

// What a When in quotes may hold: numbers as the fields hold them, texts
// that look like numbers, plain texts; and Whens that are expressions.
const char *const kWhens[] = { "0", "1", "-7", "12", "3", "7", "2147483647", "-2147483648", "2147483648",
    "2.5", "300", "100000", "-1.4999999999999998", " 1", "1.0", "1abc", "abc0", "-0", "+1", "1e3", "0x10",
    "1e400", " 12 ", "7.5", "12abc", "1.", ".5e1", "9223372036854775808", "zzz", "", "blue widgets",
    "Alpha Search", "10", "2.50", "it" };
const char *const kWhenValues[] = { "'1'", "'zzz'", "' 1'", "'1.0'", "'2.5'", "upper('a')",
    "length(rk.keyword)", "'x' || ri.item_page", "ri.item_rank || ''", "'-0'", "lower(rk.keyword)" };
// A Then or an Else in quotes, and ones that are expressions.
const char *const kThens[] = { "q", "Top", "5", "-0", "007", "2.5", "", "1e3", "99", "100000", "0.0001" };
const char *const kThenValues[] = { "upper(rk.keyword)", "'x' || ri.item_rank", "length(se.name)",
    "ri.item_rank * length('ab')", "'1' || ''", "substr(r.name, 1, 2)", "length(se.name) / 3.0" };

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
// Every value read has a row per result item: a back-end that gives fewer
// (or more) ran another statement than the report asked for.
constexpr int kFixtureRows = 16;

bool fill(QSqlDatabase &db, QString *error)
{
    const struct
    {
        const char *statement;
        QList<QVariantList> rows;
    } tables[] = {
        { "INSERT INTO rankings (ranking_id, name, started, imported_from, total_time) "
          "VALUES (?, ?, ?, ?, ?)",
            { { 1, "January", "2024-01-10T09:00:00", 0, 2.5 },
                { 2, "it's %1 100%", "2024-02-10", 2, -1.4999999999999998 }, { 3, "Ärger ", "", -1, 300.0 },
                { 4, "9223372036854775807", "1e3", kIntMax, 100000.0 },
                { 5, "-1234567890123456789", " 12 ", kIntMin, 123456.789 },
                { 6, " 1", "2024-03-01", 1, -0.0 }, { 7, "abc0", "1.0", 0, 3.3333333333333335e-07 } } },
        { "INSERT INTO se (engine_id, name, short_name) VALUES (?, ?, ?)",
            { { 10, "Alpha Search", "AS" }, { 20, "Bêta 50%2 ", QVariant() }, { 30, "", "x\\y" },
                { kIntMax, "12abc", " 12 " }, { kIntMin, "1e400", "7.5" } } },
        { "INSERT INTO ranking_keywords (ranking_keyword_id, ranking_id, keyword, display_order) VALUES "
          "(?, ?, ?, ?)",
            { { 1, 1, "blue widgets", 1 }, { 2, 1, "a%2b %1", 2 }, { 3, 2, "it's \"quoted\"", 1 },
                { 4, 2, "trail  ", 2 }, { 5, 3, "Ärger café", 1 }, { 6, 3, "", 2 },
                { 7, 1, "UPPER lower", 3 }, { 8, 2, "10", -3 }, { 9, 4, "7.5", kIntMax },
                { 10, 4, "1e3", kIntMin }, { 11, 5, " 12 ", 0 }, { 12, 5, "12abc", -1 },
                { 13, 4, "9223372036854775807", 1 }, { 14, 5, "100%_done  ", 2 } } },
        { "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, item_rank, "
          "item_page, item_position, item_url, item_title, item_description, item_host) VALUES "
          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { { 1, 10, 1, 0, 1, 1, 1, "http://example.com/a", "Widgets at Example", QVariant(),
                  "example.com" },
                { 1, 20, 2, 0, -7, 1, 2, "http://rival.com/%2", "%2 off", "", "rival.com" },
                { 2, 30, 3, 2, 0, 2, 3, "http://example.com/b", "'quoted'", QVariant(), "example.com" },
                { 2, 10, 4, 0, 12, 1, 4, "http://example.com/ü", "Ünïcode ÄÖÜ é", "ä", "example.com" },
                { 3, 20, 5, 0, 1000000, 9, 5, "http://example.com/c", "  spaced  ", QVariant(),
                    "example.com" },
                { 3, 30, 6, 1, 3, 1, 6, "http://example.com/d", QVariant(), QVariant(), QVariant() },
                { 1, 10, 7, 0, 7, 1, 7, "http://example.com/e", "UPPER lower", "2.50", "example.com" },
                { 2, 20, 8, 0, -1, 2, 8, "http://example.com/f", "10", "9", "rival.com" },
                { 4, kIntMax, 9, kIntMin, kIntMin, kIntMax, 9, "http://example.com/a_b%20c", "2.50", "1e400",
                    "Example.COM " },
                { 4, kIntMin, 10, kIntMax, kIntMax, kIntMin, 10, "http://example.com/%_", "7.5",
                    "-1234567890123456789", "example.com" },
                { 5, 10, 11, 0, kIntMax, 0, 11, "", " 12 ", "9223372036854775807", "" },
                { 5, kIntMax, 12, -1, kIntMin, -2, 12, "HTTP://EXAMPLE.COM/", "12abc", "1e3", QVariant() },
                { 4, 20, 13, 1, -2, 1, 13, "http://example.com/ß", "1e3", "2.50", "straße.de" },
                { 5, kIntMin, 14, 0, 0, kIntMax, kIntMax, "http://x/'q'", "-1234567890123456789",
                    "9223372036854775807", "it's" },
                { 6, 10, 1, 0, 5, 3, 15, "http://example.com/g", " 1", "1.0", "example.com" },
                { 7, 20, 2, 0, 2, 1, 16, "http://example.com/h", "1abc", "-0", "abc0" } } },
    };
    QSqlQuery query(db);
    for (const auto &table : tables) {
        if (!query.prepare(QString::fromUtf8(table.statement))) {
            *error = query.lastError().text();
            return false;
        }
        for (const QVariantList &row : table.rows) {
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            if (!query.exec()) {
                *error = QString::fromUtf8(table.statement) + QStringLiteral(": ") + query.lastError().text();
                return false;
            }
        }
    }
    return true;
}

// A generated expression as a tree, so that a failing one can be cut down:
// its text is texts[0] children[0] texts[1] children[1] ... texts[n].
struct Node
{
    QStringList texts;
    std::vector<Node> children;
    int level = 0; // how loosely it binds (Level)

    QString text() const
    {
        QString out = texts.value(0);
        for (size_t i = 0; i < children.size(); ++i)
            out += children[i].text() + texts.value(int(i) + 1);
        return out;
    }
};

// The case column a value stands in: the field it stands over, its When/Then
// pairs (a Then of "%v" is the value) and its Else (the value, or a text).
struct Shape
{
    int field = 0; // of kFields
    QStringList pairs; // When, Then, When, Then, ...
    QString otherwise = QStringLiteral("%v");

    QString text() const
    {
        QString out
            = QLatin1String(kFields[field].alias) + QLatin1Char('.') + QLatin1String(kFields[field].name);
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            out += QStringLiteral(" WHEN [%1] THEN [%2]").arg(pairs.at(i), pairs.at(i + 1));
        return pairs.isEmpty() && otherwise == QLatin1String("%v")
            ? out
            : out + QStringLiteral(" ELSE [%1]").arg(otherwise);
    }
};

// The column's field, and its case function with value where the shape puts
// it: in pairs, a value that no marker makes an expression made one.
crField fieldOf(const Shape &shape)
{
    crField field;
    field._TableAlias = QLatin1String(kFields[shape.field].alias);
    field._Name = QLatin1String(kFields[shape.field].name);
    field._Type = QLatin1String(kFields[shape.field].type);
    field._FieldAlias = QStringLiteral("v");
    return field;
}

crCaseFunction caseOf(const Shape &shape, const QString &value)
{
    const bool marked = vxReportStatementBuilder::containsMarker(value, false);
    const QString code = shape.pairs.isEmpty() || marked
        ? value
        : QStringLiteral("case when 1 = 1 then ") + value + QStringLiteral(" end");
    const auto placed = [&code](const QString &text) { return text == QLatin1String("%v") ? code : text; };
    crCaseFunction function;
    for (int i = 0; i + 1 < shape.pairs.size(); i += 2) {
        crWhenThen pair;
        pair._WhenValue = shape.pairs.at(i);
        pair._ThenValue = placed(shape.pairs.at(i + 1));
        function.crWhenThens.push_back(pair);
    }
    function._ElseValue = placed(shape.otherwise);
    return function;
}

enum Level
{
    Atom,
    Sign,
    Product,
    Sum,
    Join,
    Comparison,
    Negation,
    Conjunction,
    Disjunction
};

// Expressions of what the README says a case value may hold: column reads,
// literals (whole numbers at the ends of 32 and 64 bits among them), the
// arithmetic, "||", comparison and condition operators, CASE in both forms,
// casts and every function of its list (their positions, lengths and places
// huge, zero and negative too), each value of a kind that its place takes,
// so that most are accepted; now and then a number where a condition stands
// or a text that looks like a number in arithmetic. Operands are bare where
// they bind tighter and in parentheses where they do not, each now and then
// the other way round, and any operand now and then in parentheses of its
// own: the reader then refuses them or the servers order them, and SQLite's
// values tell which order was meant. Names and words come in any letter
// case now and then.
class Generator
{
public:
    // The columns are drawn apart from the values, so that a seed draws the
    // values it drew before there were columns.
    explicit Generator(quint32 seed)
        : _random(seed)
        , _columns(seed)
    { }

    // Mostly an expression of any kind; now and then a small one where a
    // value's declared width shows.
    Node next()
    {
        Node node = chance(5) ? quotientJoined(1) : any(kDepth);
        if (chance(30))
            respell(node, 20 + pick(60));
        return node;
    }

    // The case column the value stands in: over a field of whole numbers
    // without pairs mostly (where the value is the column's value as it
    // is), over text and fractions too, and with When/Then pairs.
    Shape shape()
    {
        const auto draw = [this](int n) { return int(_columns() % quint32(n)); };
        const auto from
            = [&draw](const auto &list) { return QString::fromUtf8(list[draw(int(std::size(list)))]); };
        Shape shape;
        const int k = draw(100);
        const int texts = int(std::size(kFields)) - kFractionField - 1;
        shape.field = k < 50 ? draw(kWholeFields)
            : k < 60         ? kFractionField
                             : kFractionField + 1 + draw(texts);
        if (draw(100) < 60)
            return shape;
        const int n = 1 + draw(3);
        const int at = draw(100) < 70 ? -1 : draw(n);
        for (int i = 0; i < n; ++i) {
            shape.pairs << (draw(100) < 85 ? from(kWhens) : from(kWhenValues));
            shape.pairs << (i == at  ? QStringLiteral("%v")
                    : draw(100) < 80 ? from(kThens)
                                     : from(kThenValues));
        }
        if (at >= 0) {
            const int e = draw(4);
            shape.otherwise = e == 0 ? QString()
                : e == 1             ? from(kThens)
                : e == 2             ? from(kThenValues)
                                     : QLatin1String(kFields[shape.field].name);
        }
        return shape;
    }

private:
    enum class Kind
    {
        Whole,
        Fraction,
        Text,
        Truth
    };

    int pick(int n) { return int(_random() % quint32(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <size_t N> QString one(const char *const (&list)[N])
    {
        return QString::fromUtf8(list[pick(int(N))]);
    }

    static Node leaf(const QString &text) { return Node { { text }, {}, Atom }; }
    static Node group(Node inner)
    {
        Node node { { QStringLiteral("("), QStringLiteral(")") }, {}, Atom };
        node.children.push_back(std::move(inner));
        return node;
    }
    // child in parentheses of its own now and then, whatever it is.
    Node paren(Node child) { return chance(6) ? group(std::move(child)) : child; }
    // child as the operand of an operator of level.
    Node operand(Node child, int level, int bare = 80)
    {
        if (child.level == Atom)
            return paren(std::move(child));
        return chance(child.level < level ? bare : 10) ? child : group(std::move(child));
    }

    // The words of node outside its quotes (names of columns, aliases,
    // functions and types, and the keywords), each in another letter case
    // at percent: all upper, all lower or mixed.
    void respell(Node &node, int percent)
    {
        for (QString &text : node.texts) {
            bool quoted = false;
            for (qsizetype i = 0; i < text.size();) {
                const QChar c = text.at(i);
                if (c == QLatin1Char('\'')) {
                    quoted = !quoted;
                    ++i;
                    continue;
                }
                if (quoted || !(c.isLetter() || c == QLatin1Char('_'))) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < text.size()
                    && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
                    ++end;
                if (chance(percent)) {
                    QString word = text.mid(i, end - i);
                    const int how = pick(3);
                    for (qsizetype k = 0; k < word.size(); ++k)
                        word[k] = how == 0 || (how == 2 && chance(50)) ? word.at(k).toUpper()
                                                                       : word.at(k).toLower();
                    text.replace(i, end - i, word);
                }
                i = end;
            }
        }
        for (Node &child : node.children)
            respell(child, percent);
    }
    Node binary(Node a, const QString &op, Node b, int level, int bare = 80)
    {
        Node node { { QString(), op, QString() }, {}, level };
        node.children.push_back(operand(std::move(a), level, bare));
        node.children.push_back(operand(std::move(b), level, bare));
        return node;
    }
    Node call(const QString &name, std::vector<Node> args)
    {
        for (Node &arg : args)
            arg = paren(std::move(arg));
        Node node { { name + QLatin1Char('(') }, std::move(args), Atom };
        for (size_t i = 1; i < node.children.size(); ++i)
            node.texts << QStringLiteral(", ");
        node.texts << QStringLiteral(")");
        return node;
    }
    Node cast(Node value, const QString &type)
    {
        Node node { { chance(50) ? QStringLiteral("CAST(") : QStringLiteral("cast("),
                        QStringLiteral(" AS ") + type + QLatin1Char(')') },
            {}, Atom };
        node.children.push_back(paren(std::move(value)));
        return node;
    }

    // Whole numbers at the edges: those of 32 bits (the columns' INTEGER
    // on PostgreSQL) and one past them, those past 53 bits (a double's),
    // those of 64 bits, zero.
    QString edge()
    {
        static const char *const list[] = { "2147483647", "-2147483648", "2147483648", "-2147483649",
            "4294967296", "9007199254740993", "-9007199254740993", "123456789012345678", "100000000000000000",
            "9223372036854775807", "-9223372036854775808", "0" };
        return one(list);
    }
    // A text that looks like a number, or a text column holding some.
    Node numberText()
    {
        static const char *const literals[] = { "'2.50'", "'7.5'", "' 12 '", "'12abc'", "'1e3'", "'1e400'",
            "'9223372036854775807'", "'-1234567890123456789'", "'-0'", "'0x10'", "''" };
        return chance(60) ? leaf(one(literals)) : leaf(one(kTextColumns));
    }

    Node value(Kind kind, int depth)
    {
        switch (kind) {
        case Kind::Whole:
            return whole(depth);
        case Kind::Fraction:
            return fraction(depth);
        case Kind::Text:
            return text(depth);
        case Kind::Truth:
            break;
        }
        return truth(depth);
    }
    Node any(int depth)
    {
        const int k = pick(100);
        return value(k < 35 ? Kind::Whole
                : k < 50    ? Kind::Fraction
                : k < 80    ? Kind::Text
                            : Kind::Truth,
            depth);
    }
    Node number(int depth) { return chance(70) ? whole(depth) : fraction(depth); }
    Node textish(int depth) { return chance(80) ? text(depth) : number(depth); }
    // A value, now and then NULL, or for a number NULL in arithmetic (the
    // servers type such a NULL, and a choice of it and a number then).
    Node orNull(Kind kind, int depth)
    {
        if (chance(10))
            return leaf(QStringLiteral("NULL"));
        if ((kind == Kind::Whole || kind == Kind::Fraction) && chance(6))
            return nullArithmetic(kind, depth);
        return value(kind, depth);
    }
    Node nullArithmetic(Kind kind, int depth)
    {
        static const char *const ops[] = { "+", "-", "*", "/" };
        Node null = leaf(QStringLiteral("NULL"));
        Node other = value(kind, std::max(depth - 1, 0));
        const QString op = one(ops);
        return chance(50) ? operation(std::move(null), op, std::move(other))
                          : operation(std::move(other), op, std::move(null));
    }

    Node arithmetic(Node a, Node b, bool fractions)
    {
        static const char *const wholeOps[] = { "+", "-", "*", "/", "%" };
        static const char *const fractionOps[] = { "+", "-", "*", "/" };
        const QString op = fractions ? one(fractionOps) : one(wholeOps);
        return operation(std::move(a), op, std::move(b));
    }
    Node operation(Node a, const QString &op, Node b)
    {
        const bool product = op != QLatin1String("+") && op != QLatin1String("-");
        // "10%3" as well as "10 % 3": the written form must not depend on blanks.
        const bool tight = product && chance(30);
        Node node = binary(std::move(a), tight ? op : QLatin1Char(' ') + op + QLatin1Char(' '), std::move(b),
            product ? Product : Sum);
        if (tight && node.children[1].text().startsWith(QLatin1Char('*')))
            node.texts[1] = QLatin1Char(' ') + op + QLatin1Char(' ');
        return node;
    }
    Node sign(Node value)
    {
        Node child = operand(std::move(value), Sign);
        if (child.text().startsWith(QLatin1Char('-')))
            child = group(std::move(child));
        Node node { { QStringLiteral("-"), QString() }, {}, Sign };
        node.children.push_back(std::move(child));
        return node;
    }

    Node whole(int depth)
    {
        static const char *const literals[]
            = { "0", "1", "2", "3", "7", "10", "12", "100", "-1", "-2", "-7", "1000000", "2147483647" };
        static const char *const types[]
            = { "integer", "int", "bigint", "smallint", "signed", "signed integer" };
        if (depth <= 0 || chance(25)) {
            const int k = pick(100);
            return leaf(k < 55 ? one(kWholeColumns) : k < 80 ? one(literals) : edge());
        }
        const int d = depth - 1;
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            // A text that looks like a number on one side now and then:
            // SQLite reads its leading number.
            Node a = chance(8) ? numberText() : whole(d);
            return arithmetic(std::move(a), chance(8) ? numberText() : whole(d), false);
        }
        case 3:
            if (chance(3)) {
                // Signs far beyond the nesting a generated value reaches.
                static const int counts[] = { 2, 9, 24, 100, 300 };
                return Node { { QStringLiteral("- ").repeated(counts[pick(5)]) + one(kWholeColumns) }, {},
                    Sign };
            }
            return sign(chance(8) ? numberText() : whole(d));
        case 4: {
            static const char *const names[] = { "length", "char_length", "character_length" };
            const QString name = one(names);
            return call(name, { textish(d) });
        }
        case 5:
            return call(QStringLiteral("instr"), { textish(d), textish(d) });
        case 6:
            return call(QStringLiteral("abs"), { chance(10) ? numberText() : whole(d) });
        case 7: {
            Node v = castable(d);
            return cast(std::move(v), one(types));
        }
        case 8:
            return caseOf(Kind::Whole, d);
        default:
            return nullish(Kind::Whole, d);
        }
    }

    Node fraction(int depth)
    {
        // Whole ones and powers of ten among them, and some a step below a
        // half (at their last place, or at one they are rounded to).
        static const char *const literals[] = { "0.5", "2.5", "-1.25", "10.0", "300.0", "0.1", "1.005",
            "-0.5", "100000.0", "0.49999999999999994", "0.000123", "123456.789", "2147483648.5",
            "-2147483648.0", "0.0", "0.2", "1000000.0", "999999999999999.0", "1000000000000000.0",
            "1.4999999999999998", "0.3499999999999999", "12345.499999999998", "134.99999999999997",
            "4503599627370497.5", "7.333333333333333" };
        static const char *const types[] = { "real", "float", "double", "double precision" };
        static const char *const places[] = { "0", "1", "2", "3", "-1", "-2", "-10", "14", "15", "16", "30",
            "-30", "2147483647", "-2147483648", "2147483648", "9223372036854775807", "-9223372036854775808" };
        if (depth <= 0 || chance(25))
            return chance(40) ? leaf(one(kFractionColumns)) : leaf(one(literals));
        const int d = depth - 1;
        switch (pick(8)) {
        case 0:
        case 1: {
            const bool first = chance(50);
            Node a = first ? number(d) : fraction(d);
            return arithmetic(std::move(a), first ? fraction(d) : number(d), true);
        }
        case 2: {
            Node v = chance(8) ? numberText() : number(d);
            return chance(40) ? call(QStringLiteral("round"), { std::move(v) })
                              : call(QStringLiteral("round"), { std::move(v), leaf(one(places)) });
        }
        case 3: {
            Node v = castable(d);
            return cast(std::move(v), one(types));
        }
        case 4:
            return call(QStringLiteral("abs"), { fraction(d) });
        case 5:
            return caseOf(Kind::Fraction, d);
        case 6:
            return sign(chance(8) ? numberText() : fraction(d));
        default:
            return nullish(Kind::Fraction, d);
        }
    }

    Node text(int depth)
    {
        static const char *const literals[] = { "'a%2b'", "'%1'", "'x'", "''", "' '", "'it''s'", "'Ä'", "'ä'",
            "'a'", "'A'", "'é'", "'abc  '", "'9'", "'10'", "'1'", "'2.50'", "'Widgets'", "'%'", "'_'", "'\\'",
            "'50%2 '", "' blue'", "'7.5'", "' 12 '", "'12abc'", "'1e3'", "'1e400'", "'9223372036854775807'",
            "'-1234567890123456789'", "'a_c'", "'100%_done  '", "'ß'" };
        static const char *const types[] = { "text", "char", "varchar", "char(1)", "char(3)", "char(5)",
            "varchar(2)", "varchar(8)", "char(12)", "char(0)", "varchar(0)", "char(255)", "varchar(4096)" };
        static const char *const trimmed[] = { "' '", "'x'", "'ws'", "'%'", "'é'" };
        static const char *const searched[] = { "'a'", "'%'", "'%2'", "' '", "'é'", "''", "'1'", "'W'" };
        static const char *const replacements[] = { "'b'", "''", "'%1'", "'xy'", "'Ä'" };
        static const char *const lengths[] = { "0", "1", "2", "3", "6", "-1", "2147483647", "-2147483648",
            "2147483648", "9223372036854775807", "-9223372036854775808" };
        if (depth <= 0 || chance(25))
            return chance(55) ? leaf(one(kTextColumns)) : leaf(one(literals));
        const int d = depth - 1;
        switch (pick(14)) {
        case 0:
        case 1: {
            // Arithmetic beside "||" needs parentheses: mostly given.
            Node a = joinPart(d);
            Node node = binary(std::move(a), QStringLiteral(" || "), joinPart(d), Join, 15);
            if (chance(40))
                node = binary(std::move(node), QStringLiteral(" || "), joinPart(d), Join, 15);
            return node;
        }
        case 2: {
            // A computed position or length: arithmetic, a condition's truth, a fraction.
            std::vector<Node> args { textish(d), position(d, false) };
            if (chance(70))
                args.push_back(position(d, true));
            return call(chance(70) ? QStringLiteral("substr") : QStringLiteral("substring"), std::move(args));
        }
        case 3: {
            const QString name = chance(50) ? QStringLiteral("upper") : QStringLiteral("lower");
            return call(name, { textish(d) });
        }
        case 4: {
            static const char *const names[] = { "trim", "ltrim", "rtrim" };
            std::vector<Node> args { textish(d) };
            if (chance(30))
                args.push_back(leaf(one(trimmed)));
            return call(one(names), std::move(args));
        }
        case 5:
            return call(
                QStringLiteral("replace"), { textish(d), leaf(one(searched)), leaf(one(replacements)) });
        case 6: {
            const QString name = chance(50) ? QStringLiteral("left") : QStringLiteral("right");
            return call(name, { textish(d), leaf(one(lengths)) });
        }
        case 7: {
            std::vector<Node> args;
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                args.push_back(chance(15) ? leaf(QStringLiteral("NULL")) : any(d));
            return call(QStringLiteral("concat"), std::move(args));
        }
        case 8: {
            Node v = any(d);
            return cast(std::move(v), one(types));
        }
        case 9:
            return caseOf(Kind::Text, d);
        case 10:
        case 11:
            return quotientJoined(d);
        default:
            return nullish(Kind::Text, d);
        }
    }

    // A whole number divided or taken modulo beside "||", its value now and
    // then longer than its dividend: MariaDB declares the width of a value
    // from its parts, and a table made from it keeps no more.
    Node quotientJoined(int depth)
    {
        static const char *const dividends[] = { "7", "9", "5", "-7", "100" };
        static const char *const divisors[] = { "2", "-2", "-3", "3", "0", "-10" };
        static const char *const texts[] = { "' '", "'A'", "''", "'%2'" };
        Node dividend = chance(60) ? leaf(one(dividends)) : whole(depth);
        const QString op = chance(70) ? QStringLiteral("/") : QStringLiteral("%");
        Node quotient = operation(std::move(dividend), op, leaf(one(divisors)));
        Node other = chance(40) ? leaf(one(texts)) : text(depth);
        return chance(50)
            ? binary(group(std::move(quotient)), QStringLiteral(" || "), std::move(other), Join)
            : binary(std::move(other), QStringLiteral(" || "), group(std::move(quotient)), Join);
    }

    // What a cast to a number reads: a text now and then (PostgreSQL stops
    // on one that is no number, as the README says, and compares nothing).
    Node castable(int depth)
    {
        const int k = pick(100);
        return k < 65 ? number(depth) : k < 80 ? numberText() : any(depth);
    }

    Node joinPart(int depth) { return chance(70) ? text(depth) : number(depth); }

    Node position(int depth, bool length)
    {
        static const char *const starts[] = { "1", "2", "3", "5", "0", "-1" };
        static const char *const lengths[] = { "0", "1", "2", "3", "5", "-1" };
        const int k = pick(100);
        if (k < 10)
            return leaf(edge());
        if (k < 30)
            return leaf(length ? one(lengths) : one(starts));
        if (k < 65)
            return whole(depth);
        if (k < 90)
            return truth(depth);
        return fraction(depth);
    }

    // coalesce, ifnull or nullif over values of kind, one now and then NULL
    // or of another kind.
    Node nullish(Kind kind, int depth)
    {
        const auto arg = [&] {
            if ((kind == Kind::Whole || kind == Kind::Fraction) && chance(8))
                return nullArithmetic(kind, depth);
            return chance(15) ? leaf(QStringLiteral("NULL")) : other(kind, depth);
        };
        switch (pick(3)) {
        case 0: {
            std::vector<Node> args { arg(), arg() };
            if (chance(30))
                args.push_back(arg());
            return call(QStringLiteral("coalesce"), std::move(args));
        }
        case 1:
            return call(QStringLiteral("ifnull"), { arg(), arg() });
        default:
            return call(QStringLiteral("nullif"), { value(kind, depth), value(kind, depth) });
        }
    }
    Node other(Kind kind, int depth) { return chance(85) ? value(kind, depth) : any(depth); }

    Node caseOf(Kind kind, int depth)
    {
        Node node { { QStringLiteral("CASE ") }, {}, Atom };
        // CASE x WHEN v ...: the subject and what it is compared with.
        const bool simple = chance(50);
        const Kind subject = chance(50) ? Kind::Whole : Kind::Text;
        if (simple) {
            node.children.push_back(chance(8) ? leaf(QStringLiteral("NULL")) : value(subject, depth));
            node.texts << QStringLiteral(" WHEN ");
        } else {
            node.texts[0] += QStringLiteral("WHEN ");
        }
        for (int i = 0, n = 1 + pick(2); i < n; ++i) {
            if (i > 0)
                node.texts.last() += QStringLiteral(" WHEN ");
            node.children.push_back(paren(simple ? other(subject, depth) : truth(depth)));
            node.texts << QStringLiteral(" THEN ");
            node.children.push_back(paren(orNull(kind, depth)));
            node.texts << QString();
        }
        if (chance(70)) {
            node.texts.last() += QStringLiteral(" ELSE ");
            node.children.push_back(paren(orNull(kind, depth)));
            node.texts << QString();
        }
        node.texts.last() += QStringLiteral(" END");
        return node;
    }

    Node truth(int depth)
    {
        static const char *const comparisons[] = { " = ", " <> ", " != ", " < ", " > ", " <= ", " >= " };
        static const char *const patterns[] = { "'%a%'", "'b_'", "'%2%'", "'a%2b'", "'A%'", "'ä%'", "'_'",
            "''", "'%'", "'%s'", "'%\\%'", "'it''s%'", "'%L%'", "'blue%'", "'%É%'" };
        const int d = depth - 1;
        if (depth <= 0 && chance(10))
            return leaf(chance(50) ? QStringLiteral("TRUE") : QStringLiteral("false"));
        // A number where a condition stands (true unless 0), a text now
        // and then, bare or in parentheses.
        if (chance(8))
            return chance(85) ? number(std::max(d, 0)) : textish(std::max(d, 0));
        if (depth <= 0) {
            Node a = whole(0);
            const QString op = one(comparisons);
            return binary(std::move(a), op, whole(0), Comparison);
        }
        // The two sides of a comparison: of one kind mostly, a text beside a
        // number now and then.
        const auto side = [&](int kind) {
            return kind == 0 ? number(d) : kind == 1 ? textish(d) : chance(50) ? text(d) : number(d);
        };
        const auto postfix = [&](Node a, const QString &after) {
            Node node { { QString(), after }, {}, Comparison };
            node.children.push_back(operand(std::move(a), Comparison));
            return node;
        };
        const int k = pick(100);
        const int kind = k < 45 ? 0 : k < 80 ? 1 : 2;
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            Node a = side(kind);
            // "1!=-2" as well as "1 != -2".
            const QString op = chance(15) ? one(comparisons).trimmed() : one(comparisons);
            return binary(std::move(a), op, side(kind), Comparison);
        }
        case 3: {
            // An escape character, a wildcard's among them, and a pattern
            // that uses it.
            static const char *const escapes[][2] = { { "'!'", "'%!%%'" }, { "'!'", "'a!_%'" },
                { "'_'", "'a_c'" }, { "'_'", "'%__%'" }, { "'%'", "'a%'" }, { "'%'", "'%%%'" },
                { "'\\'", "'%\\%%'" }, { "'a'", "'%a%%'" }, { "'#'", "'1e3'" } };
            const bool escape = chance(20);
            const int which = pick(int(std::size(escapes)));
            Node a = textish(d);
            const QString op = chance(75) ? QStringLiteral(" LIKE ") : QStringLiteral(" NOT LIKE ");
            Node pattern = escape ? leaf(QString::fromUtf8(escapes[which][1]))
                                  : (chance(60) ? leaf(one(patterns)) : textish(d));
            Node node = binary(std::move(a), op, std::move(pattern), Comparison);
            if (escape)
                node.texts.last() += QStringLiteral(" ESCAPE ") + QString::fromUtf8(escapes[which][0]);
            return node;
        }
        case 4: {
            // The list's items are values of their own, in no parentheses.
            Node a = side(kind);
            Node node
                = postfix(std::move(a), chance(75) ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN ("));
            for (int i = 0, n = 1 + pick(3); i < n; ++i) {
                if (i > 0)
                    node.texts.last() = QStringLiteral(", ");
                node.children.push_back(side(kind));
                node.texts << QString();
            }
            node.texts.last() = QStringLiteral(")");
            return node;
        }
        case 5: {
            Node a = side(kind);
            const QString op = chance(80) ? QStringLiteral(" BETWEEN ") : QStringLiteral(" NOT BETWEEN ");
            Node node = binary(std::move(a), op, side(kind), Comparison);
            node.texts.last() = QStringLiteral(" AND ");
            node.children.push_back(operand(side(kind), Comparison));
            node.texts << QString();
            return node;
        }
        case 6: {
            Node a = any(d);
            return postfix(
                std::move(a), chance(60) ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        }
        case 7:
        case 8: {
            const bool both = chance(50);
            Node a = truth(d);
            return binary(std::move(a), both ? QStringLiteral(" AND ") : QStringLiteral(" OR "), truth(d),
                both ? Conjunction : Disjunction);
        }
        default: {
            if (chance(3)) {
                // NOTs far beyond the nesting a generated value reaches.
                static const int counts[] = { 2, 9, 24, 100, 300 };
                return Node { { QStringLiteral("NOT ").repeated(counts[pick(5)]) + one(kWholeColumns) }, {},
                    Negation };
            }
            Node node { { QStringLiteral("NOT "), QString() }, {}, Negation };
            node.children.push_back(operand(truth(d), Negation));
            return node;
        }
        }
    }

    std::mt19937 _random;
    std::mt19937 _columns;
};

// Values at the edges where MariaDB's texts and whole numbers once parted
// from SQLite's: Whens that differ from a stored text only in blanks at the
// end (in quotes, joined, or not), fractions on both sides of a power of
// ten from 10^-20 to 10^20 made text, casts to integer inside a coalesce or
// a case over a field of text, and 19-digit whole numbers in quotes. Seeded
// apart from Generator, which keeps drawing what it drew.
class EdgeGenerator
{
public:
    explicit EdgeGenerator(quint32 seed)
        : _random(seed * 2654435761u + 69)
    { }

    void next(QString *value, Shape *shape)
    {
        switch (pick(4)) {
        case 0:
            *value = madeText(nearPower(-20, 20));
            break;
        case 1:
            *value = castInChoice();
            break;
        case 2:
            *value = quotedWhole();
            break;
        default:
            *value = blankCompare();
            break;
        }
        // Over a field of text: the value alone, or beside Whens with blanks.
        shape->field = kFractionField + 1 + pick(int(std::size(kFields)) - kFractionField - 1);
        shape->pairs.clear();
        shape->otherwise = QStringLiteral("%v");
        if (chance(50)) {
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                shape->pairs << one(kBlankWhens) << (chance(30) ? QStringLiteral("%v") : QStringLiteral("y"));
            if (!shape->pairs.contains(QStringLiteral("%v")) && chance(50))
                shape->otherwise = QStringLiteral("n");
        }
    }

private:
    static constexpr const char *kBlankWhens[] = { "trail", "trail ", "trail   ", "100%_done", "100%_done ",
        " 12", " 12  ", "Ärger", "Ärger  ", "Bêta 50%2", "  spaced", "  spaced   ", "blue widgets ",
        "'trail'", "'trail' || ''", "rtrim('trail  ')", "'Ärger'", "'blue widgets '", "' 12'" };

    int pick(int n) { return int(_random() % quint32(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <size_t N> QString one(const char *const (&list)[N])
    {
        return QString::fromUtf8(list[pick(int(N))]);
    }

    // A fraction in plain digits at 10^power (least to most), just below,
    // at or just above it, now and then negative.
    QString nearPower(int least, int most)
    {
        static const char *const mantissas[] = { "999999999999999", "9999999999999990", "99999999999999",
            "100000000000001", "1", "9999999999999999", "999999999999995", "1000000000000005",
            "999999999999999999", "100000000000000001" };
        const QString digits = one(mantissas);
        const int power = least + pick(most - least + 1);
        // digits as d.ddd... times 10^power: the point after 1 + power of them.
        const int point = 1 + power;
        QString text;
        if (point <= 0)
            text = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
        else if (point >= digits.size())
            text = digits + QString(point - digits.size(), QLatin1Char('0')) + QStringLiteral(".0");
        else
            text = digits.left(point) + QLatin1Char('.') + digits.mid(point);
        return chance(25) ? QStringLiteral("-") + text : text;
    }

    QString madeText(const QString &x)
    {
        switch (pick(6)) {
        case 0:
            return x + QStringLiteral(" || ''");
        case 1:
            return QStringLiteral("CAST(%1 AS TEXT)").arg(x);
        case 2:
            return QStringLiteral("concat(%1)").arg(x);
        case 3:
            return QStringLiteral("concat('<', %1, '>')").arg(x);
        case 4:
            return QStringLiteral("(%1 * ri.item_page) || ''").arg(x);
        default:
            return QStringLiteral("'v' || (%1)").arg(x);
        }
    }

    QString castInChoice()
    {
        static const char *const fractions[] = { "1000000000000000000.5", "-1000000000000000000.5",
            "123456789012345678.9", "-999999999999999999.0", "4294967296.5" };
        static const char *const wholes[] = { "1234567890123456789", "-1000000000000000000",
            "9223372036854775807", "-9223372036854775807", "4294967296" };
        const QString f = chance(50) ? one(fractions) : nearPower(15, 17);
        const QString w = one(wholes);
        switch (pick(7)) {
        case 0:
            return QStringLiteral("coalesce(NULL, CAST(%1 AS INTEGER))").arg(f);
        case 1:
            return QStringLiteral("ifnull(NULL, CAST(%1 AS INTEGER))").arg(f);
        case 2:
            return QStringLiteral("CASE WHEN ri.item_rank > 5 THEN 1 ELSE CAST(round(%1) AS INTEGER) END").arg(w);
        case 3:
            return QStringLiteral("coalesce(NULL, CAST(%1 AS INTEGER))").arg(w);
        case 4:
            return QStringLiteral("CASE WHEN ri.item_rank > 5 THEN ri.item_rank ELSE CAST(%1 AS INTEGER) END")
                .arg(f);
        case 5:
            return QStringLiteral("coalesce(NULL, CAST(%1 AS INTEGER)) || ''").arg(f);
        default:
            return QStringLiteral("CAST(coalesce(NULL, CAST(%1 AS INTEGER)) AS INTEGER)").arg(f);
        }
    }

    QString quotedWhole()
    {
        static const char *const texts[] = { "'1234567890123456789'", "'-1234567890123456789'",
            "'9223372036854775807'", "'-1000000000000000000'" };
        const QString q = one(texts);
        switch (pick(5)) {
        case 0:
            return q + QStringLiteral(" + 0");
        case 1:
            return QStringLiteral("-") + q;
        case 2:
            return q + QStringLiteral(" - ri.item_rank");
        case 3:
            return QStringLiteral("coalesce(NULL, %1 * 1)").arg(q);
        default:
            return QStringLiteral("CASE WHEN ri.item_rank > 5 THEN 1 ELSE %1 + 0 END").arg(q);
        }
    }

    QString blankCompare()
    {
        static const char *const texts[] = { "'trail'", "'trail '", "'100%_done'", "' 12'", "'trail' || ''",
            "rtrim(rk.keyword)" };
        const QString t = one(texts);
        switch (pick(4)) {
        case 0:
            return QStringLiteral("CASE rk.keyword WHEN %1 THEN 'y' ELSE 'n' END").arg(t);
        case 1:
            return QStringLiteral("rk.keyword = %1").arg(t);
        case 2:
            return QStringLiteral("rk.keyword IN (%1, 'x')").arg(t);
        default:
            return QStringLiteral("nullif(rk.keyword, %1)").arg(t);
        }
    }

    std::mt19937 _random;
};

// What one back-end made of an expression. Its values are read as a report
// reads a statement's, and again from a table made from the statement (as a
// cross-tab keeps its keys), which holds what the back-end declares of them.
struct Outcome
{
    bool accepted = false;
    QString sql; // as written for the back-end, or why it was refused
    qint64 writeMs = 0; // how long reading and writing it took
    bool ran = false;
    QString error; // the server's, when it ran and failed
    QStringList values; // a row's each: NULL, or the value in quotes
    QStringList stored;
};

// A filter as it stands in a report over the shape's field: a column's own
// (its value here: whether the row is kept), or a case column's condition.
enum class Filtered
{
    No,
    Column,
    Case
};

struct Case
{
    QString label; // "seed 3 #127" or the fixed row's name
    Node tree; // empty for a fixed expression
    QString text;
    Shape shape;
    Filtered filtered = Filtered::No;
    crFilter filter;
    Outcome outcomes[kBackendCount];
};

// A report whose filters are written as the project's back-end reads them,
// and which says why it refuses its definition.
class tFilterReport : public tStandardReport
{
public:
    using vxRankingStandardReport::definitionError;
};

// The drivers the report reads the project's back-end from.
const char *const kDrivers[] = { "QSQLITE", "QPSQL", "QMARIADB" };

// A filter's conditions as the Filter Condition dialog shows them.
QString filterText(const crFilter &filter)
{
    static const char *const operators[] = { "=", "<", ">", "IN", "BETWEEN", "LIKE" };
    QStringList texts;
    for (const crCondition &c : filter) {
        const QString value = c._Type == 4 ? c._BetweenX + QLatin1Char('|') + c._BetweenY
            : c._Type == 3                 ? c._InSet
            : c._Type == 0                 ? c._EqualTo
            : c._Type == 1                 ? c._LessThan
            : c._Type == 2                 ? c._GreaterThan
                                           : c._Like;
        texts << (c._Not != 0 ? QStringLiteral("NOT ") : QString())
                + QLatin1String(operators[std::clamp(c._Type, 0, 5)]) + QStringLiteral(" [") + value
                + QLatin1Char(']');
    }
    return texts.join(QStringLiteral(" AND "));
}

// A value as a report prints it (vxReportRows::text): NULL, a number bare,
// a text in quotes.
QString valueText(const vxReportRows &rows, int row, int column)
{
    if (rows.isNull(row, column))
        return QStringLiteral("NULL");
    const QString text = rows.text(row, column);
    if (rows.values.kind(rows.index(row, column)) == vxSqlCells::Kind::Text)
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    return text;
}

// The number a text prints in one form (sign, digits without leading and
// trailing zeros, exponent), so that "2.50", "2.5" and "25e-1" read alike.
QString numberForm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(-?)(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return QString();
    QString digits = match.captured(2) + match.captured(3);
    qint64 exponent = match.captured(4).toLongLong() - match.captured(3).size();
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        ++exponent;
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    return match.captured(1) + digits + QLatin1Char('e') + QString::number(exponent);
}

// True when other, a back-end's value, prints as SQLite's reference, or
// differs only where the README lets it: a number that PostgreSQL makes a
// text beside texts as the same double (a 17th digit now and then); in a
// fraction made text, now and then the last of 15 digits; on MariaDB/MySQL
// whatever follows from a text past a double's range (SQLite's Inf, their
// largest double). The values split into the same runs of numbers and other
// text, the other text alike; any other digits differ.
// Set while a row is checked whose fractions made text have no half at
// their 15th digit: there the last digit counts too.
bool gExactDigits = false;

bool sameValue(const QString &reference, const QString &other, Dialect dialect)
{
    if (reference == other)
        return true;
    if (reference == QLatin1String("NULL") || other == QLatin1String("NULL"))
        return false;
    static const QRegularExpression infinite(
        QStringLiteral(R"(^'?-?inf'?$)"), QRegularExpression::CaseInsensitiveOption);
    if (dialect == Dialect::MySql && infinite.match(reference).hasMatch())
        return true;
    const bool texts = reference.startsWith(QLatin1Char('\'')) && other.startsWith(QLatin1Char('\''));
    const bool oneText = reference.startsWith(QLatin1Char('\'')) != other.startsWith(QLatin1Char('\''));
    static const QRegularExpression number(QStringLiteral(R"(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)"));
    const auto split = [](const QString &text) {
        QStringList parts;
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            parts << text.mid(at, match.capturedStart() - at) << match.captured();
            at = match.capturedEnd();
        }
        parts << text.mid(at);
        return parts;
    };
    const auto printed = [](const QString &n) {
        return n.contains(QLatin1Char('.')) || n.contains(QLatin1Char('e')) || n.contains(QLatin1Char('E'));
    };
    const auto unquoted = [](const QString &value) {
        return value.startsWith(QLatin1Char('\'')) ? value.mid(1, value.size() - 2) : value;
    };
    const QStringList left = split(unquoted(reference));
    const QStringList right = split(unquoted(other));
    if (left.size() != right.size())
        return false;
    for (int i = 0; i < left.size(); ++i) {
        const QString &mine = left.at(i);
        const QString &theirs = right.at(i);
        if (mine == theirs)
            continue;
        if (i % 2 == 0 || !(printed(mine) || printed(theirs)))
            return false;
        const double value = std::abs(mine.toDouble());
        // PostgreSQL writes a number it makes a text beside texts as the
        // same double, now and then with a 17th digit.
        if (oneText && dialect == Dialect::PostgreSql && mine.toDouble() == theirs.toDouble())
            continue;
        if (numberForm(mine) == numberForm(theirs))
            return false;
        // The last of 15 significant digits (a half there is a toss for
        // SQLite's print).
        if (!texts || dialect == Dialect::SQLite || !printed(mine) || value == 0 || gExactDigits)
            return false;
        const double unit = std::pow(10.0, std::floor(std::log10(value)) - 14);
        if (std::abs(mine.toDouble() - theirs.toDouble()) > unit * 1.5)
            return false;
    }
    return true;
}

// A run that stops where the README lists it: on a server, a whole number
// past 64 bits (SQLite goes on in fractions); on PostgreSQL a cast to real
// of a text past a double's range (SQLite gives Inf).
bool listedStop(Dialect dialect, const QString &expression, const QString &error)
{
    static const QRegularExpression past64(
        QStringLiteral(R"(\bbigint out of range|BIGINT value is out of range)"));
    if (dialect != Dialect::SQLite && past64.match(error).hasMatch())
        return true;
    if (dialect != Dialect::PostgreSql)
        return false;
    static const QRegularExpression pastDouble(
        QStringLiteral(R"(is out of range for type double precision)"));
    static const QRegularExpression castWritten(
        QStringLiteral(R"(\bas\s+(real|float|double)\b)"), QRegularExpression::CaseInsensitiveOption);
    return pastDouble.match(error).hasMatch() && castWritten.match(expression).hasMatch();
}

// Why other, a back-end that accepted the expression, does not give
// SQLite's values; empty when it does.
QString difference(const Outcome &reference, const Outcome &other, Dialect dialect, const QString &expression)
{
    if (!other.accepted)
        return QString();
    if (!other.ran)
        return listedStop(dialect, expression, other.error) ? QString()
                                                            : QStringLiteral("fails: ") + other.error;
    for (const QStringList *values : { &other.values, &other.stored }) {
        const QString where = values == &other.stored ? QStringLiteral("stored in a table, ") : QString();
        if (values->size() != kFixtureRows)
            return where
                + QStringLiteral("%1 rows of the fixture's %2")
                      .arg(QString::number(values->size()), QString::number(kFixtureRows));
        for (int row = 0; row < reference.values.size(); ++row)
            if (!sameValue(reference.values.at(row), values->at(row), dialect))
                return where
                    + QStringLiteral("row %1 is %2 where SQLite gives %3")
                          .arg(QString::number(row + 1), values->at(row), reference.values.at(row));
    }
    return QString();
}

} // namespace

class tst_CaseValueDiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void audit_data();
    void audit();
    void columns_data();
    void columns();
    void generated_data();
    void generated();
    void edgeColumns_data();
    void edgeColumns();
    void edges_data();
    void edges();
    void numberConditions_data();
    void numberConditions();
    void quotedArithmeticConditions_data();
    void quotedArithmeticConditions() { audit(); }

private:
    struct Tally
    {
        int tried = 0;
        int accepted[kBackendCount] = {};
        int compared = 0;
        qint64 values = 0; // the values compared: a row's each, read and stored
        int listedStops = 0;
        int listedEdges = 0;
        int differing = 0;
        qint64 ms = 0;

        void add(const Tally &other)
        {
            tried += other.tried;
            for (int b = 0; b < kBackendCount; ++b)
                accepted[b] += other.accepted[b];
            compared += other.compared;
            values += other.values;
            listedStops += other.listedStops;
            listedEdges += other.listedEdges;
            differing += other.differing;
            ms += other.ms;
        }
        QString line() const
        {
            return QStringLiteral("%1 expressions, accepted: sqlite %2, postgresql %3, mariadb %4; %5 "
                                  "compared with SQLite's values (%6 values), %7 stopped where the README "
                                  "lists it, %8 differ at an edge the README lists, %9 differ; %10 s")
                .arg(QString::number(tried), QString::number(accepted[0]), QString::number(accepted[1]),
                    QString::number(accepted[2]), QString::number(compared), QString::number(values),
                    QString::number(listedStops), QString::number(listedEdges), QString::number(differing),
                    QString::number(double(ms) / 1000, 'f', 1));
        }
    };

    bool connected(int backend) const { return _connected[backend]; }
    QSqlDatabase connection(int backend) const;
    // The values of each of the accepted expressions of cases on a back-end,
    // kPerStatement to a statement; where one fails, each alone.
    void run(int backend, const std::vector<Case *> &cases);
    // Reads, writes and runs every case on every back-end.
    void evaluate(std::vector<Case> &cases);
    // The back-end where c gives other values than SQLite's (SQLite itself
    // where it fails to run or keeps other values in a table), or -1; why in
    // *why.
    int differing(const Case &c, QString *why) const;
    // The smallest value found that still differs on backend in c's column:
    // one part at a time replaced by one of its own parts.
    Node shrink(const Case &c, int backend);
    // True when node's value meets condition (its SQLite text in place of
    // %1) on a row of the fixture.
    bool onSomeRow(const Node &node, const char *condition) const;
    // True when tree reaches a value past a range the README lists on a row
    // of the fixture: a whole number past 64 bits (SQLite goes on in
    // fractions) and on MariaDB/MySQL one past a double's (SQLite's Inf).
    bool pastRange(const Node &tree, Dialect dialect) const;
    QString shown(const Case &c) const;
    void check(std::vector<Case> &cases, const QString &row);

    QTemporaryDir _dir;
    std::unique_ptr<cvTestDatabase> _databases[kBackendCount];
    bool _connected[kBackendCount] = {};
    QString _skips[kBackendCount];
    Tally _total;
};

QSqlDatabase tst_CaseValueDiff::connection(int backend) const
{
    return QSqlDatabase::database(
        QStringLiteral("casediff-") + QLatin1String(kBackends[backend].name), false);
}

void tst_CaseValueDiff::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY2(tRkProject::prepareFolders(), "The sql folder is missing beside the program");
    for (int b = 0; b < kBackendCount; ++b) {
        const QString backend = QLatin1String(kBackends[b].name);
        _databases[b] = std::make_unique<cvTestDatabase>();
        vxProject project;
        if (!_databases[b]->prepare(backend, _dir.path(), project)) {
            QVERIFY2(_databases[b]->error.isEmpty(), qPrintable(_databases[b]->error));
            QVERIFY2(!cvTestDatabase::serversRequired(), qPrintable(_databases[b]->skip));
            _skips[b] = _databases[b]->skip;
            continue;
        }
        QSqlDatabase db = vxDatabaseLock::addConnection(project, QStringLiteral("casediff-") + backend);
        QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));
        for (const char *script : { "ws.sql", "ws_user.sql", "rk.sql", "rk_user.sql" }) {
            QStringList statements;
            readSqlScript(statements, QLatin1String(script), project.driver());
            QVERIFY2(!statements.isEmpty(), script);
            QSqlQuery query(db);
            for (const QString &statement : std::as_const(statements))
                QVERIFY2(query.exec(statement), qPrintable(statement + query.lastError().text()));
        }
        QString error;
        QVERIFY2(fill(db, &error), qPrintable(error));
        _connected[b] = true;
    }
}

void tst_CaseValueDiff::cleanupTestCase()
{
    qInfo("All rows: %s", qPrintable(_total.line()));
    for (int b = 0; b < kBackendCount; ++b) {
        const QString name = QStringLiteral("casediff-") + QLatin1String(kBackends[b].name);
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        _databases[b].reset();
    }
}

void tst_CaseValueDiff::run(int backend, const std::vector<Case *> &cases)
{
    QSqlDatabase db = connection(backend);
    // The rows of a statement, each column's values in turn, read and
    // printed as a report reads and prints them.
    const auto read
        = [&](const QString &statement, int columns, std::vector<QStringList> *values, QString *error) {
              values->assign(size_t(columns), QStringList());
              vxReportRows rows;
              if (vxSqliteRows::canRead(db)) {
                  if (!vxSqliteRows::read(db, statement, &rows.columns, &rows.values, error))
                      return false;
              } else {
                  QSqlQuery query(db);
                  query.setForwardOnly(true);
                  if (!vxReportSql::execOne(query, statement, error))
                      return false;
                  rows.columns = columns;
                  const std::vector<bool> textsAsBytes = vxSqlStatement::textsGivenAsBytes(query);
                  vxSqlRows read(query);
                  while (read.next())
                      vxSqlStatement::appendRow(query, textsAsBytes, rows.values);
                  if (read.readFailed()) {
                      *error = read.error().text();
                      return false;
                  }
              }
              for (int r = 0; r < rows.count(); ++r)
                  for (int i = 0; i < columns && i < rows.columns; ++i)
                      (*values)[size_t(i)] << valueText(rows, r, i);
              return true;
          };
    const auto exec = [&](const QString &statement, QString *error) {
        QSqlQuery query(db);
        if (query.exec(statement))
            return true;
        *error = query.lastError().text();
        return false;
    };
    // The values of sqls, read from the statement and from a table made from it.
    const auto select = [&](const QStringList &sqls, std::vector<QStringList> *values,
                            std::vector<QStringList> *stored, QString *error) {
        QString columns;
        QString names;
        for (int i = 0; i < sqls.size(); ++i) {
            const QString name = QStringLiteral("v") + QString::number(i);
            columns += QStringLiteral(", ") + sqls.at(i) + QStringLiteral(" AS ") + name;
            names += (i ? QStringLiteral(", ") : QString()) + name;
        }
        const QString statement = QStringLiteral("SELECT ri.item_position AS k") + columns + kFrom;
        if (!read(statement + QStringLiteral(" ORDER BY k"), int(sqls.size()) + 1, values, error))
            return false;
        values->erase(values->begin());
        const QString table = QStringLiteral("casediff_values");
        if (!exec(QStringLiteral("CREATE TEMPORARY TABLE ") + table + QStringLiteral(" AS ") + statement,
                error)) {
            *error = QStringLiteral("made into a table: ") + *error;
            return false;
        }
        const bool ok = read(QStringLiteral("SELECT ") + names + QStringLiteral(" FROM ") + table
                + QStringLiteral(" ORDER BY k"),
            int(sqls.size()), stored, error);
        QString ignored;
        exec(QStringLiteral("DROP TABLE ") + table, &ignored);
        return ok;
    };
    for (size_t from = 0; from < cases.size(); from += kPerStatement) {
        const size_t to = std::min(cases.size(), from + kPerStatement);
        QStringList sqls;
        for (size_t i = from; i < to; ++i)
            sqls << cases[i]->outcomes[backend].sql;
        std::vector<QStringList> values;
        std::vector<QStringList> stored;
        QString error;
        if (select(sqls, &values, &stored, &error)) {
            for (size_t i = from; i < to; ++i) {
                Outcome &outcome = cases[i]->outcomes[backend];
                outcome.ran = true;
                outcome.values = values[i - from];
                outcome.stored = stored[i - from];
            }
            continue;
        }
        for (size_t i = from; i < to; ++i) {
            Outcome &outcome = cases[i]->outcomes[backend];
            outcome.ran = select({ outcome.sql }, &values, &stored, &outcome.error);
            if (outcome.ran) {
                outcome.values = values.front();
                outcome.stored = stored.front();
            }
        }
    }
}

void tst_CaseValueDiff::evaluate(std::vector<Case> &cases)
{
    for (Case &c : cases) {
        for (int b = 0; b < kBackendCount; ++b) {
            Outcome &outcome = c.outcomes[b];
            QString why;
            QElapsedTimer timer;
            timer.start();
            // As the report writes the column, and refuses it before anything runs.
            crCaseFunction function = caseOf(c.shape, c.text);
            crField field = fieldOf(c.shape);
            QString condition;
            outcome.accepted = true;
            if (c.filtered != Filtered::No) {
                // The report reads its back-end from the project's driver.
                const QString driver = currentProject.driver();
                currentProject.setDriver(QLatin1String(kDrivers[b]));
                tFilterReport report;
                crColumn column;
                column._Name = QStringLiteral("v");
                column.crField = field;
                if (c.filtered == Filtered::Case)
                    function.crFilter = c.filter;
                else
                    column.crField.crFilter = c.filter;
                column.crCaseFunction = function;
                crPositionSummary rc;
                rc.crColumns.push_back(column);
                report.use(rc);
                why = report.definitionError();
                outcome.accepted = why.isEmpty();
                condition = report.filterCondition(field, c.filter, false);
                currentProject.setDriver(driver);
            }
            const vxCaseColumn column(function, field, condition, QStringList(), kBackends[b].dialect);
            for (const vxCaseColumn::Part &part : column.parts()) {
                if (outcome.accepted && !part.why.isEmpty()) {
                    outcome.accepted = false;
                    why = part.why;
                }
            }
            QString sql = column.value();
            if (c.filtered == Filtered::Column)
                sql = QStringLiteral("CASE WHEN ") + condition + QStringLiteral(" THEN 'kept' ELSE 'left out' END");
            outcome.sql = outcome.accepted ? sql : why;
            outcome.writeMs = timer.elapsed();
        }
    }
    for (int b = 0; b < kBackendCount; ++b) {
        if (!connected(b))
            continue;
        std::vector<Case *> runs;
        for (Case &c : cases)
            if (c.outcomes[b].accepted && (b == 0 || c.outcomes[0].ran))
                runs.push_back(&c);
        run(b, runs);
    }
}

int tst_CaseValueDiff::differing(const Case &c, QString *why) const
{
    // A report reads and writes its values before anything runs: one that
    // takes long there holds the report up however it ends.
    for (int b = 0; b < kBackendCount; ++b) {
        if (c.outcomes[b].writeMs > kSlowWriteMs) {
            *why = QStringLiteral("takes %1 ms to read and write").arg(c.outcomes[b].writeMs);
            return b;
        }
    }
    const Outcome &reference = c.outcomes[0];
    if (!reference.accepted)
        return -1;
    if (!reference.ran) {
        *why = QStringLiteral("SQLite fails: ") + reference.error;
        return 0;
    }
    for (const QStringList *values : { &reference.values, &reference.stored }) {
        if (values->size() != kFixtureRows) {
            *why = QStringLiteral("SQLite gives %1 rows of the fixture's %2%3")
                       .arg(QString::number(values->size()), QString::number(kFixtureRows),
                           values == &reference.stored ? QStringLiteral(", stored in a table") : QString());
            return 0;
        }
    }
    for (int b = 0; b < kBackendCount; ++b) {
        if (!connected(b))
            continue;
        *why = difference(reference, c.outcomes[b], kBackends[b].dialect, c.text);
        if (!why->isEmpty())
            return b;
    }
    return -1;
}

Node tst_CaseValueDiff::shrink(const Case &c, int backend)
{
    Node smallest = c.tree;
    int steps = 0;
    bool smaller = true;
    while (smaller && steps < kShrinkSteps) {
        smaller = false;
        // Every part, by the path of child indexes that leads to it.
        std::vector<std::vector<size_t>> paths { {} };
        for (size_t i = 0; i < paths.size(); ++i) {
            const Node *node = &smallest;
            for (size_t k : paths[i])
                node = &node->children[k];
            for (size_t k = 0; k < node->children.size(); ++k) {
                std::vector<size_t> path = paths[i];
                path.push_back(k);
                paths.push_back(path);
            }
        }
        for (const std::vector<size_t> &path : paths) {
            Node *node = &smallest;
            for (size_t k : path)
                node = &node->children[k];
            for (size_t k = 0; k < node->children.size() && !smaller && steps < kShrinkSteps; ++k) {
                Node candidate = smallest;
                Node *place = &candidate;
                for (size_t j : path)
                    place = &place->children[j];
                *place = Node(place->children[k]);
                ++steps;
                std::vector<Case> one(1);
                one[0].tree = candidate;
                one[0].text = candidate.text();
                one[0].shape = c.shape;
                evaluate(one);
                QString why;
                if (differing(one[0], &why) == backend) {
                    smallest = candidate;
                    smaller = true;
                }
            }
            if (smaller)
                break;
        }
    }
    return smallest;
}

bool tst_CaseValueDiff::onSomeRow(const Node &node, const char *condition) const
{
    QString value;
    if (!connected(0) || !vxReportSql::expression(node.text(), Dialect::SQLite, &value))
        return false;
    QSqlQuery query(connection(0));
    const QString statement = QStringLiteral("SELECT max(CASE WHEN ")
        + QString::fromLatin1(condition).arg(value) + QStringLiteral(" THEN 1 ELSE 0 END)") + kFrom;
    return query.exec(statement) && query.next() && query.value(0).toInt() == 1;
}

bool tst_CaseValueDiff::pastRange(const Node &tree, Dialect dialect) const
{
    if (onSomeRow(tree, "typeof(%1) = 'real' AND abs(%1) >= 9223372036854775808.0"))
        return true;
    if (dialect == Dialect::MySql && onSomeRow(tree, "abs(%1) > 1.7976931348623157e308"))
        return true;
    for (const Node &child : tree.children)
        if (pastRange(child, dialect))
            return true;
    return false;
}

QString tst_CaseValueDiff::shown(const Case &c) const
{
    QString text = c.label + QStringLiteral(": ") + c.text + QStringLiteral("\n  in: ") + c.shape.text();
    if (c.filtered != Filtered::No)
        text += (c.filtered == Filtered::Case ? QStringLiteral(", the case's condition ")
                                              : QStringLiteral(", the column's filter "))
            + filterText(c.filter);
    for (int b = 0; b < kBackendCount; ++b) {
        const Outcome &outcome = c.outcomes[b];
        text += QStringLiteral("\n  ") + QLatin1String(kBackends[b].name)
            + (outcome.accepted ? QStringLiteral(": ") : QStringLiteral(" refuses: ")) + outcome.sql;
        if (outcome.ran)
            text += QStringLiteral("\n    ") + outcome.values.join(QStringLiteral(" | "))
                + (outcome.stored == outcome.values
                        ? QString()
                        : QStringLiteral("\n    stored: ") + outcome.stored.join(QStringLiteral(" | ")));
        else if (outcome.accepted && connected(b))
            text += outcome.error.isEmpty() ? QStringLiteral("\n    not run")
                                            : QStringLiteral("\n    fails: ") + outcome.error;
    }
    return text;
}

void tst_CaseValueDiff::check(std::vector<Case> &cases, const QString &row)
{
    QElapsedTimer timer;
    timer.start();
    evaluate(cases);
    Tally tally;
    tally.tried = int(cases.size());
    QStringList failures;
    std::map<QString, int> smallest; // the smallest forms found, and how many failures cut down to each
    for (const Case &c : cases) {
        for (int b = 0; b < kBackendCount; ++b)
            tally.accepted[b] += c.outcomes[b].accepted ? 1 : 0;
        for (int b = 1; b < kBackendCount; ++b) {
            const Outcome &outcome = c.outcomes[b];
            if (!c.outcomes[0].ran || !outcome.accepted || !connected(b))
                continue;
            if (outcome.ran) {
                ++tally.compared;
                tally.values += outcome.values.size() + outcome.stored.size();
            } else if (listedStop(kBackends[b].dialect, c.text, outcome.error))
                ++tally.listedStops;
        }
        QString why;
        const int backend = differing(c, &why);
        if (backend < 0)
            continue;
        if (backend > 0 && pastRange(c.tree, kBackends[backend].dialect)) {
            ++tally.listedEdges;
            continue;
        }
        ++tally.differing;
        if (failures.size() >= kShown)
            continue;
        QString text = shown(c) + QStringLiteral("\n  differs: ") + QLatin1String(kBackends[backend].name)
            + QLatin1Char(' ') + why;
        if (!c.tree.texts.isEmpty()) {
            const QString least = shrink(c, backend).text();
            text += QStringLiteral("\n  smallest form that differs on ")
                + QLatin1String(kBackends[backend].name) + QStringLiteral(": ") + least;
            ++smallest[least];
        }
        failures << text;
    }
    tally.ms = timer.elapsed();
    _total.add(tally);
    for (const QString &failure : std::as_const(failures))
        qWarning("%s", qPrintable(failure));
    if (tally.differing > failures.size())
        qWarning("... and %d more that differ", tally.differing - int(failures.size()));
    qInfo("%s: %s", qPrintable(row), qPrintable(tally.line()));
    for (const auto &[text, count] : smallest)
        qInfo("smallest form (%d): %s", count, qPrintable(text));
    QVERIFY2(tally.differing == 0,
        qPrintable(QStringLiteral("%1 of %2 expressions give other values on a back-end that accepts them")
                       .arg(QString::number(tally.differing), QString::number(tally.tried))));
    QStringList missing;
    for (int b = 1; b < kBackendCount; ++b)
        if (!connected(b))
            missing << _skips[b];
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("Compared with SQLite only: ") + missing.join(QStringLiteral("; "))));
}

// The faults that made this test: what it must find.
void tst_CaseValueDiff::audit_data()
{
    QTest::addColumn<QString>("expression");
    if (qEnvironmentVariableIsSet("CORVELLE_CASEDIFF_VALUE")) {
        QTest::newRow("by hand") << qEnvironmentVariable("CORVELLE_CASEDIFF_VALUE");
        return;
    }
    QTest::newRow("sized cast of a text holding %2") << "CAST('a%2b' AS CHAR(5))";
    QTest::newRow("sized cast of a value holding %3") << "CAST(length(rk.keyword) + 10%3 AS CHAR(5))";
    QTest::newRow("substr from a condition")
        << "substr(rk.keyword, length(rk.keyword) > 100 AND length(rk.keyword) < 200, 3)";
    QTest::newRow("whole division beside ||") << "(-7 % 3) || ' ' || (7 / -2)";
    QTest::newRow("number in parentheses as a case condition")
        << "CASE WHEN (ri.item_rank) THEN 'y' ELSE 'n' END";
    QTest::newRow("NOT of a difference") << "NOT (ri.item_rank - 3)";
    QTest::newRow("number in parentheses ANDed") << "(ri.item_rank) AND 1";
    QTest::newRow("sign of a 32-bit column") << "-ri.item_rank";
    QTest::newRow("abs of a 32-bit column") << "abs(ri.item_page)";
    QTest::newRow("abs of the least 32-bit number") << "abs(-2147483648)";
    QTest::newRow("below the least 32-bit number") << "-2147483648 - 1";
    QTest::newRow("substr length past 32 bits") << "substr(rk.keyword, 1, 2147483648)";
    QTest::newRow("simple case of NULL") << "CASE NULL WHEN 1 THEN 'a' ELSE 'b' END";
    QTest::newRow("modulo of a fraction text") << "'7.5' % 2";
    QTest::newRow("19-digit text plus 0") << "'9223372036854775807' + 0";
    QTest::newRow("text past a double's range times 2") << "'1e400' * 2";
    QTest::newRow("alias in upper case") << "RI.item_rank";
    QTest::newRow("function of an alias in upper case") << "upper(RK.keyword)";
    QTest::newRow("right of the longest 32-bit length") << "right(rk.keyword, 2147483647)";
    QTest::newRow("cast of an exponent text to integer") << "CAST('1e3' AS INTEGER)";
    QTest::newRow("cast of a 19-digit text to integer") << "CAST('-1234567890123456789' AS INTEGER)";
    QTest::newRow("escape that is _") << "'abc' LIKE 'a_c' ESCAPE '_'";
    QTest::newRow("escape that is %") << "'abc' LIKE 'a%' ESCAPE '%'";
    QTest::newRow("large fraction made text") << "100000.0 || ''";
    QTest::newRow("small fraction divided") << "0.000123 / 4294967296";
    QTest::newRow("round just below a half") << "round(0.49999999999999994)";
    QTest::newRow("100 NOTs") << QStringLiteral("NOT ").repeated(100) + QStringLiteral("ri.item_rank");
    QTest::newRow("100 signs") << QStringLiteral("- ").repeated(100) + QStringLiteral("ri.item_rank");
    QTest::newRow("26 signs made text")
        << QStringLiteral("concat(") + QStringLiteral("- ").repeated(26) + QStringLiteral("ri.item_rank)");
    QTest::newRow("rounded product made text") << "(2 * coalesce(round(7), 1)) || ''";
    QTest::newRow("substr from the least 64-bit position") << "substr(rk.keyword, -9223372036854775808)";
    QTest::newRow("the least 64-bit number") << "-9223372036854775808";
    QTest::newRow("abs of the least 64-bit number") << "abs(-9223372036854775808)";
    QTest::newRow("abs of the least 64-bit number in parentheses") << "abs((-9223372036854775808))";
    QTest::newRow("abs of the least 64-bit number through nullif") << "abs(nullif(-9223372036854775808, -7))";
    QTest::newRow("left past 32 bits") << "left(rk.keyword, 2147483648)";
    QTest::newRow("right of the longest 64-bit length") << "right(rk.keyword, 9223372036854775807)";
    QTest::newRow("computed substr length past 32 bits") << "substr(ri.item_url, 1, abs(-2147483649))";
    QTest::newRow("cast of a hexadecimal text to real") << "CAST('0x10' AS double precision)";
    QTest::newRow("cast of a text past a double's range to real") << "CAST('1e400' AS double precision)";
    QTest::newRow("modulo by a quoted zero") << "ri.item_page % '0'";
    QTest::newRow("19-digit number in quotes beside a 32-bit column")
        << "'9223372036854775807' = rk.display_order";
    QTest::newRow("ifnull of a condition at the 32-bit end") << "ifnull(2147483647, 1 = 1) * 2";
    QTest::newRow("whole division of the largest 64-bit number") << "9223372036854775807 / se.engine_id";
    QTest::newRow("sign of a 19-digit text") << "-'-1234567890123456789'";
    QTest::newRow("round to 16 places of 2^32") << "round(4294967296, 16)";
    QTest::newRow("simple case of a quoted number") << "CASE '10' WHEN se.engine_id THEN 'n' ELSE 'x' END";
    QTest::newRow("fraction beside a text made text") << "rtrim(ifnull(0.49999999999999994, '9'))";
    QTest::newRow("substr position that may be a text") << "substr('%', ifnull(se.name, ri.item_page), 1)";
    QTest::newRow("sign of a quoted number where a condition stands")
        << "total_time OR -'-1234567890123456789'";
    // Values longer than MariaDB declares them, whole numbers made doubles
    // by a NULL in arithmetic or beside a fraction, doubles a step below a
    // half rounded, whole reals and negative zero printed.
    QTest::newRow("a coalesce of NULL arithmetic times 10^17")
        << "coalesce(NULL + 1, 7) * 100000000000000000";
    QTest::newRow("an ifnull of NULL arithmetic and the largest 64-bit number")
        << "ifnull(NULL + 1, 9223372036854775807) - 1";
    QTest::newRow("a coalesce of NULL arithmetic and 18 digits") << "coalesce(NULL + 1, 123456789012345678)";
    QTest::newRow("a coalesce of a NULL divided") << "coalesce(NULL / 2, 7)";
    QTest::newRow("a case of NULL arithmetic past 53 bits")
        << "CASE WHEN ri.item_rank > 0 THEN NULL * ri.item_rank ELSE 9007199254740993 END";
    QTest::newRow("a coalesce of 18 digits and a fraction") << "coalesce(123456789012345678, 0.2)";
    QTest::newRow("a coalesce of 2^53 + 1 and a fraction, less 2^53")
        << "coalesce(9007199254740993, 0.5) - 9007199254740992";
    QTest::newRow("a nullif of 2^53 + 1 and a fraction, less 2^53")
        << "nullif(9007199254740993, 0.5) - 9007199254740992";
    QTest::newRow("a coalesce of 2^53 + 1 and a fraction made text")
        << "coalesce(9007199254740993, 0.5) || ''";
    QTest::newRow("a tiny fraction joined") << "(0.000123 / 4294967296) || '|end'";
    QTest::newRow("a tiny fraction of a column joined")
        << "((ri.item_position / 7.0) / 2147483647) || lower('Straße')";
    QTest::newRow("round a step below a half") << "round(1.4999999999999998)";
    QTest::newRow("round a step below a half past 10^4") << "round(12345.499999999998)";
    QTest::newRow("round a step below a half before the point") << "round(134.99999999999997, -1)";
    QTest::newRow("round past 2^52") << "round(4503599627370497.5) || ' ' || round(4503599627370497.0)";
    QTest::newRow("round to 14 places") << "round(7.333333333333333, 14)";
    QTest::newRow("round a step below a half to a place") << "round(0.3499999999999999, 1)";
    QTest::newRow("round a column a step below a half")
        << "round(total_time, 0) || ' ' || round(total_time, -1)";
    QTest::newRow("a whole fraction of 15 digits made text") << "999999999999999.0 || ''";
    QTest::newRow("a whole fraction of 15 digits made text, cast to integer")
        << "CAST(999999999999999.0 || '' AS INTEGER)";
    QTest::newRow("a power of ten as a fraction") << "100000.0";
    QTest::newRow("a whole number cast to real") << "CAST(1000000 AS REAL)";
    QTest::newRow("a coalesce of a column and a fraction times 10^6")
        << "coalesce(ri.item_rank, 0.5) * 1000000";
    QTest::newRow("a small fraction divided made text") << "(0.000123 / 4294967296) || ''";
    QTest::newRow("negative zero") << "-0.0";
    QTest::newRow("a column times negative zero") << "ri.item_rank * -0.0";
    QTest::newRow("negative zero made text") << "(-0.0) || ' ' || (ri.item_rank * -0.0)";
}

void tst_CaseValueDiff::audit()
{
    QFETCH(QString, expression);
    std::vector<Case> cases(1);
    cases[0].label = QString::fromUtf8(QTest::currentDataTag());
    cases[0].text = expression;
    check(cases, cases[0].label);
}

// Case columns over a field of each kind, with pairs of quoted numbers and
// texts like numbers: a text and a number compared one way, fractions
// whole, no "-0". pairs: When, Then, ...; a Then of "%v" is the value, and
// the Else is then otherwise.
void tst_CaseValueDiff::columns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("otherwise");
    QTest::addColumn<QString>("value");
    const auto row = [](const char *name, const char *field, const QStringList &pairs, const char *value,
                         const char *otherwise = "%v") {
        QTest::newRow(name) << QString::fromLatin1(field) << pairs << QString::fromLatin1(otherwise)
                            << QString::fromUtf8(value);
    };
    // A number in quotes beside a column of numbers is the number.
    row("nullif of a column and a quoted 0", "ri.item_rank", {}, "nullif(ri.item_rank, '0')");
    row("nullif of a column and a quoted 3", "ri.item_page", {}, "nullif(ri.item_page, '3')");
    row("nullif of a column and a quoted 1 tested", "ri.item_rank", {},
        "CASE WHEN nullif(ri.item_rank, '1') IS NULL THEN 'N' ELSE 'v' END");
    row("nullif of a column and a quoted 2^31", "ri.item_page", {}, "nullif(ri.item_page, '2147483648')");
    row("nullif of a column and a quoted 1.0", "ri.item_rank", {}, "nullif(ri.item_rank, ' 1.0 ')");
    row("a column equal to a quoted number with blanks", "ri.item_rank", {}, "ri.item_rank = ' 1'");
    row("a column in quoted numbers", "ri.item_rank", {}, "ri.item_rank IN ('0', '1e0', '-7')");
    row("a fraction column equal to a quoted fraction", "ri.item_rank", {}, "r.total_time = '2.50'");
    // What a case column tests and its When in quotes.
    for (const char *when : { "zzz", "abc0", "1abc", " 1", "1.0", "-0", "1e0", "2147483648", "", "0x1" })
        QTest::addRow("When '%s' over whole numbers", when)
            << QStringLiteral("ri.item_rank")
            << QStringList { QString::fromLatin1(when), QStringLiteral("q") } << QStringLiteral("item_rank")
            << QString();
    for (const char *when : { "2.50", "300", "-1.4999999999999998", "zzz", " 2.5 " })
        QTest::addRow("When '%s' over fractions", when)
            << QStringLiteral("r.total_time")
            << QStringList { QString::fromLatin1(when), QStringLiteral("q") } << QStringLiteral("-")
            << QString();
    row("When '1' in quotes as an expression over whole numbers", "ri.item_rank", { "'1'", "q" }, "x", "-");
    row("When of 12 over text", "rk.keyword", { "12", "q", "10", "r" }, "x", "-");
    // No "-0", and fractions whole, where the case makes a text.
    for (const char *value : { "-0.0", "0 * -2.5", "-round(0.4)", "ri.item_rank * -0.5",
             "ri.item_rank / 3000000.0", "ri.item_rank * 0.000001 * 0.000001 * 0.0001234", "r.total_time",
             "r.total_time * 1000000000000000" })
        QTest::addRow("%s over text", value) << QStringLiteral("rk.keyword") << QStringList()
                                             << QStringLiteral("%v") << QString::fromLatin1(value);
    row("a fraction in a Then beside texts", "ri.item_rank", { "1", "%v", "3", "Three" },
        "ri.item_rank / 3000000.0", "item_rank");
    row("a fraction field in the Else beside texts", "r.total_time", { "2.5", "half" }, "x", "total_time");
    row("a fraction beside texts over whole numbers", "ri.item_rank", {},
        "CASE WHEN ri.item_rank > 4 THEN rk.keyword ELSE ri.item_rank / 3000000.0 END");
    row("-0 in quotes beside numbers", "ri.item_rank", { "1", "-0", "3", "007" }, "ri.item_rank * 2");
    // A fraction made text has SQLite's digits, below 10^-4 and from 10^15 on too.
    row("a small fraction made text", "ri.item_rank", {}, "(0.00001 / 99999999999999.9) || ''");
    row("a large fraction made text", "ri.item_rank", {}, "CAST(20000000000000000.0 AS TEXT)");
    row("fractions of a column made text", "ri.item_rank", {},
        "(ri.item_rank / 3000000.0) || ' ' || (ri.item_position * 100000000000000000.0) || ''");
    // A text in arithmetic, through an ifnull.
    row("a case of a text and a number through ifnull, %", "ri.item_rank", {},
        "ifnull(NULL, CASE WHEN ri.item_rank = 1 THEN '5' ELSE ri.item_page END) % 3");
    // A case of numbers only over a text.
    row("numbers only over text", "rk.keyword", { "blue widgets", "length(rk.keyword)" }, "x", "");
}

void tst_CaseValueDiff::columns()
{
    QFETCH(QString, field);
    QFETCH(QStringList, pairs);
    QFETCH(QString, otherwise);
    QFETCH(QString, value);
    std::vector<Case> cases(1);
    Case &c = cases[0];
    c.label = QString::fromUtf8(QTest::currentDataTag());
    c.text = value;
    for (int i = 0; i < int(std::size(kFields)); ++i)
        if (field == QLatin1String(kFields[i].alias) + QLatin1Char('.') + QLatin1String(kFields[i].name))
            c.shape.field = i;
    c.shape.pairs = pairs;
    c.shape.otherwise = otherwise;
    check(cases, c.label);
}

void tst_CaseValueDiff::generated_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("CORVELLE_CASEDIFF_SEED").toUInt(&ok);
    if (ok) {
        const int count = qEnvironmentVariableIntValue("CORVELLE_CASEDIFF_COUNT");
        QTest::addRow("seed %u", seed) << seed << (count > 0 ? count : kPerSeed);
        return;
    }
    for (quint32 each : kSeeds)
        QTest::addRow("seed %u", each) << each << kPerSeed;
}

void tst_CaseValueDiff::generated()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    Generator generator(seed);
    std::vector<Case> cases(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Case &c = cases[size_t(i)];
        c.tree = generator.next();
        c.text = c.tree.text();
        c.shape = generator.shape();
        c.label = QStringLiteral("seed %1 #%2").arg(QString::number(seed), QString::number(i));
    }
    check(cases, QStringLiteral("seed ") + QString::number(seed));
}

// The faults of MariaDB's texts and whole numbers, as they were found:
// Whens that differ in blanks at the end, fractions just below a power of
// ten made text, casts past 10^18 in a choice over a field of text.
void tst_CaseValueDiff::edgeColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("otherwise");
    QTest::addColumn<QString>("value");
    // Every digit SQLite writes counts (the value has no half to toss).
    QTest::addColumn<bool>("exact");
    const auto row = [](const char *name, const char *field, const QStringList &pairs, const char *value,
                         const char *otherwise = "%v") {
        QTest::newRow(name) << QString::fromLatin1(field) << pairs << QString::fromLatin1(otherwise)
                            << QString::fromUtf8(value) << true;
    };
    for (const char *when : { "trail", "100%_done", " 12", "'trail'", "'trail' || ''", "blue widgets " })
        QTest::addRow("When '%s' beside blanks at the end", when)
            << QStringLiteral("rk.keyword") << QStringList { QString::fromUtf8(when), QStringLiteral("y") }
            << QStringLiteral("n") << QString() << true;
    row("When 'Ärger' over a name with a blank after it", "r.name", { "Ärger", "y" }, "x", "n");
    row("a fraction just below 10^16 made text", "rk.keyword", {}, "9999999999999990.0 || ''");
    row("a fraction just below 10^-4 cast to text", "rk.keyword", {}, "CAST(0.0000999999999999999 AS TEXT)");
    row("a fraction just below 10^-19 in a concat", "rk.keyword", {},
        "concat(0.0000000000000000000999999999999999)");
    row("a cast past 10^18 in a coalesce over text", "rk.keyword", {},
        "coalesce(NULL, CAST(1000000000000000000.5 AS INTEGER))");
    row("a cast below -10^18 in a coalesce over text", "rk.keyword", {},
        "coalesce(NULL, CAST(-1000000000000000000.5 AS INTEGER))");
    row("a cast of a 19-digit round in a case over text", "rk.keyword", {},
        "CASE WHEN ri.item_rank > 5 THEN 1 ELSE CAST(round(1234567890123456789) AS INTEGER) END");
    // A 19-digit whole number in quotes beside a fraction field stays whole.
    row("a negated 19-digit text in a nullif with a fraction field", "r.total_time", {},
        "nullif(-'-1234567890123456789', total_time)");
    row("19-digit text arithmetic in a nullif with a fraction field", "r.total_time", {},
        "nullif('1234567890123456789' + 0, total_time)");
}

void tst_CaseValueDiff::edgeColumns()
{
    QFETCH(bool, exact);
    gExactDigits = exact;
    const auto reset = qScopeGuard([] { gExactDigits = false; });
    columns();
}

void tst_CaseValueDiff::edges_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("CORVELLE_CASEDIFF_SEED").toUInt(&ok);
    if (ok) {
        const int count = qEnvironmentVariableIntValue("CORVELLE_CASEDIFF_COUNT");
        QTest::addRow("edges, seed %u", seed) << seed << (count > 0 ? count : kPerSeed);
        return;
    }
    for (quint32 each : { 1u, 2u, 3u })
        QTest::addRow("edges, seed %u", each) << each << kPerSeed;
}

void tst_CaseValueDiff::edges()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    EdgeGenerator generator(seed);
    std::vector<Case> cases(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Case &c = cases[size_t(i)];
        generator.next(&c.text, &c.shape);
        // One part: what reaches past a range the README lists is told by the whole.
        c.tree = Node { { c.text }, {}, Atom };
        c.label = QStringLiteral("edges, seed %1 #%2").arg(QString::number(seed), QString::number(i));
    }
    check(cases, QStringLiteral("edges, seed ") + QString::number(seed));
}

// A case's condition and a column's filter over a field of numbers, compared
// with texts that hold a number as SQLite reads one (blanks, a point, an
// exponent, past 32 bits, a fraction) and with plain texts.
void tst_CaseValueDiff::numberConditions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("inCase");
    for (const char *field : { "ri.item_rank", "ri.item_page", "r.total_time" }) {
        QTest::addRow("column filters over %s", field) << QString::fromLatin1(field) << false;
        QTest::addRow("case conditions over %s", field) << QString::fromLatin1(field) << true;
    }
}

void tst_CaseValueDiff::numberConditions()
{
    QFETCH(QString, field);
    QFETCH(bool, inCase);
    Shape shape;
    for (int i = 0; i < int(std::size(kFields)); ++i)
        if (field == QLatin1String(kFields[i].alias) + QLatin1Char('.') + QLatin1String(kFields[i].name))
            shape.field = i;
    // A case over a condition tests its truth, 1 or 0.
    shape.pairs = inCase ? QStringList { QStringLiteral("1"), QStringLiteral("y") } : QStringList();
    shape.otherwise = inCase ? QStringLiteral("n") : QString();
    std::vector<crCondition> conditions;
    const char *const values[] = { "1.0", "1e0", "1.", "1.5", "2147483648", "abc", " 1", "-0", "2.50", "-7",
        "1abc", "", "0x10", "300", "1e400", "9223372036854775808" };
    for (const char *value : values)
        for (int type : { 0, 1, 2 })
            conditions.push_back(tCondition(type, QString::fromLatin1(value)));
    conditions.push_back(tCondition(0, QStringLiteral("1.0"), QString(), 1));
    conditions.push_back(tCondition(1, QStringLiteral("2147483648"), QString(), 1));
    for (const char *set : { "abc,1", "1.0,3e0,-7", " 2.5 ,300", ",", "0,abc0" }) {
        conditions.push_back(tCondition(3, QString::fromLatin1(set)));
        conditions.push_back(tCondition(3, QString::fromLatin1(set), QString(), 1));
    }
    for (const auto &[x, y] : { std::pair { "0.5", "7.5" }, std::pair { "abc", "7" }, std::pair { "-1e1", "2.5" },
             std::pair { "1", "2147483648" } }) {
        conditions.push_back(tCondition(4, QString::fromLatin1(x), QString::fromLatin1(y)));
        conditions.push_back(tCondition(4, QString::fromLatin1(x), QString::fromLatin1(y), 1));
    }
    std::vector<Case> cases(conditions.size());
    for (size_t i = 0; i < conditions.size(); ++i) {
        Case &c = cases[i];
        c.shape = shape;
        c.filtered = inCase ? Filtered::Case : Filtered::Column;
        c.filter.push_back(conditions[i]);
        c.label = QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(": ") + filterText(c.filter);
    }
    check(cases, QString::fromUtf8(QTest::currentDataTag()));
}

// A function of arithmetic over a number in quotes where a condition
// stands: a number there is true unless 0.
void tst_CaseValueDiff::quotedArithmeticConditions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("abs of a quoted sum as a case condition")
        << "CASE WHEN abs(ri.item_position + '1') THEN 'y' ELSE 'n' END";
    QTest::newRow("coalesce of a quoted sum as a case condition")
        << "CASE WHEN coalesce(ri.item_rank + '1', 0) THEN 'y' ELSE 'n' END";
    QTest::newRow("abs of a quoted product as a case condition")
        << "CASE WHEN abs(ri.item_rank * '2') THEN 'y' ELSE 'n' END";
    QTest::newRow("NOT of abs of a quoted difference") << "NOT abs(ri.item_rank - '1')";
    QTest::newRow("abs of a quoted difference ANDed") << "abs(ri.item_rank - '1') AND 1";
    QTest::newRow("ifnull of a quoted difference ORed") << "ifnull(ri.item_rank - '7', 1) OR 0";
    QTest::newRow("NOT of a case of quoted differences")
        << "NOT CASE WHEN ri.item_rank > 0 THEN ri.item_rank - '1' ELSE 0 END";
    QTest::newRow("NOT of a nullif of a quoted sum") << "NOT nullif(ri.item_rank + '0', 7)";
    QTest::newRow("abs of a quoted fraction sum as a case condition")
        << "CASE WHEN abs(r.total_time + '1') THEN 'y' ELSE 'n' END";
}

QTEST_GUILESS_MAIN(tst_CaseValueDiff)
#include "tst_casevaluediff.moc"
