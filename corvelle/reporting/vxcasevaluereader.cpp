// vxCaseValueReader: a case value read token by token into a tree. A
// definition is outside input, so each token is checked where it stands,
// and every value the tree computes is bounded before anything runs.

#include "vxcasevaluereader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vxcasevaluetypes.h"
#include "vxsqlname.h"

using namespace vxCaseValueTypes;

namespace {

using Node = vxCaseValueNode;
using Kind = vxCaseValueNode::Kind;
using Type = vxCaseValueType;

// What a case value may cost. Every value it computes, the whole and each of
// its parts, is at most the text of kMaxColumnReads column values and
// kMaxOwnText characters more (its literals and numbers, what functions add);
// with its length, nesting and calls bounded too, one row costs little
// whatever the project holds, and no single function runs long on a server
// that would not stop it.
constexpr qsizetype kMaxTextLength = 8192;
// Counts what stands open around a token, not the number of parentheses or cases in the whole
// value: (a) + (b) takes one level twice, ((a)) takes two.
constexpr int kMaxNesting = 8;
// Counted over the whole value, nested or side by side: _calls goes up with each call read and
// does not come down when the call ends.
constexpr int kMaxCalls = 16;
constexpr qint64 kMaxColumnReads = 8;
constexpr qint64 kMaxOwnText = 4096;
// The longest text of a number an operator or function makes, and of a truth value.
constexpr qint64 kNumberText = 24;
constexpr qint64 kTruthText = 5;
// round's places (MySQL and SQLite allow no more).
constexpr qint64 kMaxRoundPlaces = 30;

// The longest a value can be: the text of reads column values and chars
// characters more.
struct Size
{
    // Both parts are upper bounds. A column counts as one read, whatever its text's length, and a
    // literal as its characters, so a column joined to 'abc' is { 1, 3 }.
    qint64 reads = 0;
    qint64 chars = 0;

    Size &operator+=(const Size &other)
    {
        reads += other.reads;
        chars += other.chars;
        return *this;
    }
    // The two limits are tested apart and include their ends: { 8, 4096 } fits, while { 9, 0 } and
    // { 0, 4097 } do not. Unused reads do not make room for more characters.
    bool fits() const { return reads <= kMaxColumnReads && chars <= kMaxOwnText; }
};

// A bound on both sides at once, for where one or the other value results. It is taken part by
// part, so it may exceed either side: { 1, 0 } and { 0, 100 } give { 1, 100 }.
Size larger(const Size &a, const Size &b)
{
    return { std::max(a.reads, b.reads), std::max(a.chars, b.chars) };
}

const Size kTruthSize { 0, kTruthText };

// The blanks before a node's first token are the node's own: a writer that
// writes the node otherwise keeps them outside.
void settle(Node &node)
{
    // A node without pieces has no first token yet, so settle has to run after the first token or
    // child was added, or the blanks stay where they were.
    if (node.pieces.empty())
        return;
    const Node::Piece &first = node.pieces.front();
    // A child was settled when it was built, so its lead already holds the blanks before its first
    // token, however deep that token lies. Clearing the child's copy keeps the same blanks from
    // being held twice.
    if (first.child) {
        Node &child = *node.children.at(std::size_t(first.index));
        node.lead = child.lead;
        child.lead.clear();
    } else {
        node.lead = node.tokens[first.index].lead;
        node.tokens[first.index].lead.clear();
    }
}

// 2^63 as typed (a number has no sign of its own).
bool isLeastMagnitude(const QString &typed)
{
    // Leading zeros are dropped before the comparison, so 09223372036854775808 counts too. The
    // last digit is kept, which leaves "0" for a row of zeros, and a number written with a point
    // does not match.
    QString digits = typed;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits == QLatin1String("9223372036854775808");
}

} // namespace

// A node read, with what it may cost.
struct vxCaseValueReader::Part
{
    std::unique_ptr<Node> node;
    Size size;
    QString token; // how a refusal of its length names it

    // False stands for a part that could not be read. Test it before type() or node is used, since
    // type() goes through the node.
    explicit operator bool() const { return bool(node); }
    Type type() const { return node->type; }
};

vxCaseValueReader::vxCaseValueReader(const QString &text, const QStringList &aliases)
    : _text(text)
    , _lexer(text)
{
    for (const QString &alias : aliases) {
        // Aliases are kept in lower case. One that is no plain name, or that is a session word, is
        // left out here without a refusal.
        const QString lower = alias.toLower();
        if (vxIsPlainName(alias) && !vxCaseValueLexer::isSessionWord(lower))
            _aliases.insert(lower);
    }
}

vxCaseValueReader::~vxCaseValueReader() = default;

bool vxCaseValueReader::refuse(const QString &reason)
{
    // The first refusal says why; what fails after it only follows from it.
    if (_why.isEmpty())
        _why = reason;
    // The result is false in every case, so a check can end in "condition || refuse(...)" or
    // return it directly.
    return false;
}

vxCaseValueReader::Part vxCaseValueReader::failed(const QString &reason)
{
    // Records the reason and gives back the empty Part that callers pass up. The methods that read
    // parts stop at the first empty one, so a refusal unwinds the whole read.
    refuse(reason);
    return Part();
}

vxCaseValueReader::Part vxCaseValueReader::tooLong(const QString &what)
{
    return failed(
        QStringLiteral("%1, which may make a value longer than a report allows (the text of %2 column "
                       "values and %3 characters more)")
            .arg(what, QString::number(kMaxColumnReads), QString::number(kMaxOwnText)));
}

// A NOT or a sign nests what follows it as a parenthesis does: SQLite's
// parser has room for a few dozen of them, the servers' for more.
bool vxCaseValueReader::roomToNest()
{
    // _levels already holds the entry for the whole value, so "<=" leaves room for kMaxNesting
    // levels more: with 8 entries a ninth may still be pushed, with 9 the next is refused. Callers
    // test before they push or count.
    return int(_levels.size()) + _prefixes <= kMaxNesting
        || refuse(
            QStringLiteral("more than %1 levels of parentheses, cases, NOTs and signs").arg(kMaxNesting));
}

// Pairs with leave() once the part is complete. A part that fails returns without leave(), since
// the read is then given up as a whole.
bool vxCaseValueReader::enter(Level level)
{
    if (!roomToNest())
        return false;
    // The step starts at 0. Only a case moves it: 1 after WHEN, 2 after THEN, 3 after ELSE, which
    // missing() uses to tell an empty part from a misplaced word.
    _levels.push_back({ level, 0 });
    return true;
}

void vxCaseValueReader::leave()
{
    _levels.pop_back();
}

// Why lexeme, which ends a part of a value, cannot end the one being read;
// empty when it is no such token.
QString vxCaseValueReader::misplaced(const Lexeme &lexeme) const
{
    // Reads the innermost open level, so a caller must ask before it calls leave(), or the message
    // describes the level outside. read() pushes the first entry, which keeps back() valid.
    const Level level = _levels.back().level;
    switch (lexeme.kind) {
    case Lexeme::Error:
        return _lexer.why();
    case Lexeme::End:
        return level == Level::Case ? QStringLiteral("a \"CASE\" without its \"END\"")
                                    : QStringLiteral("a \"(\" without its \")\"");
    case Lexeme::Close:
        return level == Level::Case ? QStringLiteral("a \")\" inside a case without its \"END\"")
                                    : QStringLiteral("a \")\" without its \"(\"");
    case Lexeme::Comma:
        return level == Level::Group ? QStringLiteral("a list in parentheses other than the values of an IN")
                                     : QStringLiteral("a \",\" outside the parentheses of a call or a list");
    default:
        break;
    }
    // An AS that belongs to a cast is taken by call() right after the first argument, so one that
    // gets here stands somewhere else. The same goes for ESCAPE, which predicate() takes after a
    // pattern.
    if (lexeme.is("as"))
        return QStringLiteral("\"AS\" outside a cast");
    if (lexeme.is("escape"))
        return QStringLiteral("\"ESCAPE\" other than after the pattern of a LIKE");
    if (lexeme.isAnyOf({ "when", "then", "else", "end" })) {
        if (level == Level::Case)
            return QStringLiteral("\"%1\" out of place in a case").arg(lexeme.text);
        return lexeme.is("end") ? QStringLiteral("an \"%1\" without its \"CASE\"").arg(lexeme.text)
                                : QStringLiteral("\"%1\" outside a case").arg(lexeme.text);
    }
    // Empty means the token does not end a part, and the caller goes on to describe it by other
    // rules.
    return QString();
}

// Why lexeme cannot stand where a value must.
QString vxCaseValueReader::missing(const Lexeme &lexeme) const
{
    // The order of the tests matters: the cases of an empty part come first, and misplaced() gives
    // the general answer at the end. In "upper()" the ")" is thus a missing value, not a stray
    // parenthesis.
    const Open &open = _levels.back();
    const bool parenthesized = open.level != Level::Whole && open.level != Level::Case;
    if (lexeme.kind == Lexeme::End && open.level == Level::Whole)
        return _lexer.count() == 0 ? QStringLiteral("no value") : QStringLiteral("a part without a value");
    if (lexeme.kind == Lexeme::Close && parenthesized)
        return QStringLiteral("a \")\" without a value before it");
    if (lexeme.kind == Lexeme::Comma && parenthesized)
        return QStringLiteral("a \",\" without a value before it");
    // A plus or minus before a value does not get here, as operand() takes it for a sign. What
    // remains is an operator such as the "*" in "* 2".
    if (lexeme.kind == Lexeme::Operator
        || lexeme.isAnyOf({ "and", "or", "is", "like", "in", "between", "escape" }))
        return QStringLiteral("\"%1\" without a value before it").arg(lexeme.text);
    // negation() takes NOT where a condition may begin. In "a = NOT b" it stands where segment()
    // needs a value, and ends up here.
    if (lexeme.is("not"))
        return QStringLiteral("\"%1\" out of place").arg(lexeme.text);
    // A case's word where it may stand, with nothing before it.
    if (open.level == Level::Case
        && ((open.step == 1 && lexeme.is("then"))
            || (open.step == 2 && lexeme.isAnyOf({ "when", "else", "end" }))
            || (open.step == 3 && lexeme.is("end"))))
        return QStringLiteral("a part without a value");
    return misplaced(lexeme);
}

// Why lexeme cannot follow a value where it stands.
QString vxCaseValueReader::afterValue(const Lexeme &lexeme) const
{
    // A token that ends some part is explained first. What is left would start or continue a
    // value, so the message depends on whether it could stand for one at all.
    const QString ends = misplaced(lexeme);
    if (!ends.isEmpty())
        return ends;
    const QString rightAfter = QStringLiteral("\"%1\" right after a value");
    const QString lower = lexeme.text.toLower();
    switch (lexeme.kind) {
    case Lexeme::Word: {
        if (lexeme.qualified && lexeme.call)
            return QStringLiteral("the function \"%1\"").arg(lexeme.text);
        // Words have their special meaning only without a table before them. A qualified name
        // skips these tests and is looked up as a column.
        if (!lexeme.qualified) {
            if (lexeme.isAnyOf({ "is", "like", "in", "between", "not" }))
                return QStringLiteral("\"%1\" beside another comparison without parentheses, which the "
                                      "back-ends read in different orders")
                    .arg(lexeme.text);
            // These would begin a value of their own, so the fault named is the missing operator
            // before them, as in "a null".
            if (lexeme.isAnyOf({ "case", "null", "true", "false" }))
                return rightAfter.arg(lexeme.text);
            if (lexeme.call)
                return vxCaseValueLexer::isFunction(lower)
                    ? rightAfter.arg(lexeme.text)
                    : QStringLiteral("the function \"%1\"").arg(lexeme.text);
            if (vxCaseValueLexer::isStatementWord(lower))
                return QStringLiteral("the word \"%1\"").arg(lexeme.text);
        }
        Type type = Type::Other;
        // The lookup is for the message alone: a known column is named as standing right after a
        // value, an unknown one as no column. The type it fills in is not used here.
        if (!isColumn(lexeme.text, &type))
            return QStringLiteral("the name \"%1\", which is no column of the report's tables")
                .arg(lexeme.text);
        return rightAfter.arg(lexeme.text);
    }
    case Lexeme::Number:
        return rightAfter.arg(lexeme.text);
    case Lexeme::Text:
        return rightAfter.arg(QStringLiteral("'...'"));
    case Lexeme::Open:
        return rightAfter.arg(QStringLiteral("("));
    default:
        // only a comparison reaches here: the others are read as part of a value
        return QStringLiteral(
            "\"%1\" beside another comparison without parentheses, which the back-ends read "
            "in different orders")
            .arg(lexeme.text);
    }
}

std::unique_ptr<vxCaseValueNode> vxCaseValueReader::read()
{
    // Tested before the first token is taken, so the recursion below works on a text of bounded
    // length. Exactly kMaxTextLength characters still pass.
    if (_text.size() > kMaxTextLength) {
        refuse(QStringLiteral("more than %1 characters").arg(kMaxTextLength));
        return nullptr;
    }
    // The entry for the whole value has to be there before item(), because the methods that
    // explain a token look at the last entry. It is not popped, and the lexer is not rewound, so a
    // reader serves one read.
    _levels.push_back({ Level::Whole, 0 });
    Part root = item();
    if (!root)
        return nullptr;
    // item() stops at the first token it cannot use and does not complain about it. In "a b" it
    // returns after a, and b is refused here.
    const Lexeme &end = _lexer.peek();
    if (end.kind != Lexeme::End) {
        refuse(afterValue(end));
        return nullptr;
    }
    // Nodes own the blanks before their tokens, so those after the last token have no node and are
    // kept apart.
    _trail = end.lead;
    return std::move(root.node);
}

// An item: the whole value, an argument, a case's part, a list's value. It
// is bounded by the largest of the values it computes (a condition's parts
// compute values; the condition a truth value).
vxCaseValueReader::Part vxCaseValueReader::item()
{
    // Where the parts of a condition or case are combined by their largest, many of them may each
    // come near the limit: a case with three results of eight columns each still fits, since one
    // row gets one result.
    Part part = disjunction();
    if (part && !part.size.fits())
        return tooLong(QStringLiteral("a part"));
    return part;
}

namespace {

// left op right as one node: a condition's.
std::unique_ptr<Node> joined(Kind kind, std::unique_ptr<Node> left, const QString &lead, const QString &op,
    std::unique_ptr<Node> right)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    // The name is in lower case for whoever compares it, while the token added below keeps the
    // spelling typed.
    node->name = op.toLower();
    node->type = Type::Truth;
    // Pieces are added in the order they were written, left, operator, right, as their order is
    // what a writer follows. settle() comes last, when the left side is in place.
    node->addChild(std::move(left));
    node->addToken(lead, op);
    node->addChild(std::move(right));
    settle(*node);
    return node;
}

// SQLite stops where an escape character is not one character, and reads
// a wildcard named so as the escape character only.
bool isEscapeCharacter(const Node &node)
{
    // The character must stand as a bare text in quotes: in parentheses the node is a Group and
    // fails. The size is in UTF-16 units, so a character that takes two of them fails as well.
    return node.kind == Kind::Text && node.text.size() == 1 && node.text != QLatin1String("%")
        && node.text != QLatin1String("_");
}

} // namespace

vxCaseValueReader::Part vxCaseValueReader::disjunction()
{
    Part left = conjunction();
    // Built from the left in a loop: "a or b or c" becomes (a or b) or c. A chain adds nothing to
    // _levels or _prefixes, so its length is held only by the length of the text.
    while (left && _lexer.peek().is("or")) {
        const Lexeme op = _lexer.next();
        Part right = conjunction();
        if (!right)
            return right;
        // The largest and not the sum, because a condition does not join its sides' texts. The
        // truth value it gives is counted too, in case both sides are shorter than that.
        const Size size = larger(larger(left.size, right.size), kTruthSize);
        left.node = joined(Kind::Logical, std::move(left.node), op.lead, op.text, std::move(right.node));
        left.size = size;
    }
    return left;
}

vxCaseValueReader::Part vxCaseValueReader::conjunction()
{
    // Called by disjunction() for each side of an OR, which is what makes AND bind tighter: "a or
    // b and c" is read as a or (b and c).
    Part left = negation();
    while (left && _lexer.peek().is("and")) {
        const Lexeme op = _lexer.next();
        Part right = negation();
        if (!right)
            return right;
        const Size size = larger(larger(left.size, right.size), kTruthSize);
        left.node = joined(Kind::Logical, std::move(left.node), op.lead, op.text, std::move(right.node));
        left.size = size;
    }
    return left;
}

// NOT before a condition binds less than anything after it, on every back-end.
vxCaseValueReader::Part vxCaseValueReader::negation()
{
    // What follows a NOT is read by negation() again and then by predicate(), so "not a = b" is
    // the NOT of the whole comparison, and "not not a" nests twice.
    if (!_lexer.peek().is("not"))
        return predicate();
    const Lexeme op = _lexer.next();
    if (!roomToNest())
        return Part();
    // Raised only while the condition after the NOT is read, and lowered before the result is
    // looked at. Two NOTs side by side, as in "not a and not b", therefore count as one level each
    // time.
    ++_prefixes;
    Part child = negation();
    --_prefixes;
    if (!child)
        return child;
    auto node = std::make_unique<Node>();
    node->kind = Kind::Not;
    node->type = Type::Truth;
    node->addToken(op.lead, op.text);
    node->addChild(std::move(child.node));
    settle(*node);
    child.node = std::move(node);
    child.size = larger(child.size, kTruthSize);
    return child;
}

// A value, or one comparison of values. The back-ends order comparisons
// differently ("=" before or beside "<", LIKE before "="), so one stands
// between two ANDs or ORs, unless in parentheses.
vxCaseValueReader::Part vxCaseValueReader::predicate()
{
    static const QSet<QString> comparisons { QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!=") };
    // Sides are read by segment(), which stops before comparisons, AND and OR. That is what keeps
    // a second comparison from being taken into the right side.
    Part left = segment();
    if (!left)
        return left;
    const Lexeme &ahead = _lexer.peek();
    // After one comparison the method returns. In "a = b = c" the second "=" is left for the
    // caller, which finds no AND, OR or end there and refuses it through afterValue().
    if (ahead.kind == Lexeme::Operator && comparisons.contains(ahead.text)) {
        const Lexeme op = _lexer.next();
        Part right = segment();
        if (!right)
            return right;
        // Both nodes are passed before they are joined because comparable() may change them:
        // caseValue() checks afterwards for a quoted text that has become something else.
        if (!comparable(*left.node, *right.node))
            return Part();
        const Size size = larger(larger(left.size, right.size), kTruthSize);
        left.node = joined(Kind::Comparison, std::move(left.node), op.lead, op.text, std::move(right.node));
        left.size = size;
        return left;
    }
    // No comparison follows, so the value is handed up as it is, with its own type, size and
    // token.
    if (!ahead.isAnyOf({ "not", "like", "in", "between", "is" }))
        return left;

    auto node = std::make_unique<Node>();
    node->type = Type::Truth;
    // Starts with the left side and the truth value given. The sides read below are merged in by
    // larger(), since a comparison produces none of them joined.
    Size size = larger(left.size, kTruthSize);
    node->addChild(std::move(left.node));
    // This NOT belongs to the comparison and is kept as the flag negated, with its token, rather
    // than as a Not node. IS has its NOT after the word and is handled further down.
    if (_lexer.peek().is("not")) {
        const Lexeme negation = _lexer.next();
        if (_lexer.peek().is("not"))
            return failed(QStringLiteral("\"%1\" out of place").arg(_lexer.peek().text));
        if (!_lexer.peek().isAnyOf({ "like", "in", "between" }))
            return failed(_lexer.peek().kind == Lexeme::Error
                    ? _lexer.why()
                    : QStringLiteral("\"NOT\" after a value without LIKE, IN or BETWEEN"));
        node->negated = true;
        node->addToken(negation.lead, negation.text);
    }
    const Lexeme word = _lexer.next();
    node->addToken(word.lead, word.text);
    node->name = word.text.toLower();
    // list() gets the node half built, with the left value as child 0 and the words so far as
    // tokens, and completes it.
    if (word.is("in"))
        return list(Part { std::move(node), size, QString() });
    if (word.is("is")) {
        node->kind = Kind::IsNull;
        if (_lexer.peek().is("not")) {
            const Lexeme negation = _lexer.next();
            node->negated = true;
            node->addToken(negation.lead, negation.text);
        }
        // NULL becomes a token of this node and not a child, so an IsNull node has one child, the
        // value tested.
        if (!_lexer.peek().is("null"))
            return failed(_lexer.peek().kind == Lexeme::Error
                    ? _lexer.why()
                    : QStringLiteral("\"IS\" other than IS NULL and IS NOT NULL"));
        const Lexeme null = _lexer.next();
        node->addToken(null.lead, null.text);
        settle(*node);
        return Part { std::move(node), size, QString() };
    }
    // segment() and not item(), because in "a between b and c" item() would take "b and c" as one
    // condition and leave BETWEEN without its AND.
    Part second = segment();
    if (!second)
        return second;
    size = larger(size, second.size);
    node->addChild(std::move(second.node));
    if (word.is("like")) {
        node->kind = Kind::Like;
        // The third child exists only when ESCAPE was written, so the number of children tells the
        // two forms apart.
        if (_lexer.peek().is("escape")) {
            const Lexeme escape = _lexer.next();
            Part third = segment();
            if (!third)
                return third;
            if (!isEscapeCharacter(*third.node))
                return failed(QStringLiteral(
                    "an ESCAPE other than one character in quotes that is no wildcard (\"%\" or \"_\"), "
                    "which SQLite takes as the escape character and the other back-ends do not"));
            size = larger(size, third.size);
            node->addToken(escape.lead, escape.text);
            node->addChild(std::move(third.node));
        }
    } else {
        node->kind = Kind::Between;
        if (!_lexer.peek().is("and"))
            return failed(_lexer.peek().kind == Lexeme::Error
                    ? _lexer.why()
                    : QStringLiteral("a \"BETWEEN\" without its \"AND\""));
        const Lexeme conjunction = _lexer.next();
        Part third = segment();
        if (!third)
            return third;
        size = larger(size, third.size);
        // The third value is not a child yet, so it is passed on its own. Child 0 is compared with
        // both bounds.
        if (!comparable(node->child(0), node->child(1)) || !comparable(node->child(0), *third.node))
            return Part();
        node->addToken(conjunction.lead, conjunction.text);
        node->addChild(std::move(third.node));
        // The tests above take pairs with child 0 only. This one looks at the children together
        // and so has to wait until the third is added.
        if (!comparableAll(*node))
            return Part();
    }
    settle(*node);
    return Part { std::move(node), size, QString() };
}

// The values of an IN, after its word.
vxCaseValueReader::Part vxCaseValueReader::list(Part left)
{
    Node &node = *left.node;
    node.kind = Kind::In;
    // An opening parenthesis is required here, so IN takes a written list and no bare value. An
    // empty list fails at the first item(), where ")" is a value missing.
    if (_lexer.peek().kind != Lexeme::Open)
        return failed(_lexer.peek().kind == Lexeme::Error
                ? _lexer.why()
                : QStringLiteral("\"IN\" without its list in parentheses"));
    const Lexeme open = _lexer.next();
    if (!enter(Level::List))
        return Part();
    node.addToken(open.lead, open.text);
    Size values;
    for (;;) {
        Part value = item();
        if (!value)
            return value;
        // Each value passed item()'s bound by itself. The sum is kept as well, so that many values
        // of moderate size cannot add up past the limit.
        values += value.size;
        if (!comparable(node.child(0), *value.node))
            return Part();
        node.addChild(std::move(value.node));
        // Asked while the List level is still open, so that the message fits a list. Commas and
        // the closing parenthesis are then taken by the same lines, and the latter ends the loop.
        const Lexeme &ahead = _lexer.peek();
        if (ahead.kind != Lexeme::Comma && ahead.kind != Lexeme::Close)
            return failed(afterValue(ahead));
        const Lexeme separator = _lexer.next();
        node.addToken(separator.lead, separator.text);
        if (separator.kind == Lexeme::Close)
            break;
    }
    leave();
    // A list of nine columns is refused here: each is one read and fits alone, but together they
    // make 9 against the 8 allowed.
    if (!values.fits())
        return tooLong(QStringLiteral("a list in parentheses"));
    if (!comparableAll(node))
        return Part();
    settle(node);
    // The left value is compared with the list and not joined to it, so the larger of the two
    // bounds is enough.
    left.size = larger(left.size, values);
    return left;
}

// Operands joined by "||" or by arithmetic. Its size is the sum of its
// operands' and what each operator adds, a bound on every value inside it
// since "||" and arithmetic bind tighter than comparisons.
vxCaseValueReader::Part vxCaseValueReader::segment()
{
    static const QSet<QString> joins { QStringLiteral("||"), QStringLiteral("+"), QStringLiteral("-"),
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("%") };
    // Operands and operators are first gathered flat and put into a tree afterwards, since whether
    // "||" and arithmetic are mixed is known only at the end. Operator k stands between operands k
    // and k + 1.
    std::vector<Part> operands;
    QList<Lexeme> operators;
    Size size;
    bool concatenated = false;
    bool arithmetic = false;
    bool truth = false;
    for (;;) {
        Part part = operand();
        if (!part)
            return part;
        size += part.size;
        // Tested after every operand, so a long chain stops where it passes the limit and the
        // message names that operand. Of nine columns joined by "||", the ninth is named.
        if (!size.fits())
            return tooLong(QStringLiteral("\"%1\"").arg(part.token));
        truth = truth || part.type() == Type::Truth;
        operands.push_back(std::move(part));
        const Lexeme &ahead = _lexer.peek();
        if (ahead.kind != Lexeme::Operator || !joins.contains(ahead.text))
            break;
        operators.append(_lexer.next());
        if (operators.last().text == QLatin1String("||")) {
            concatenated = true;
        } else {
            arithmetic = true;
            // The result of an arithmetic operator is a number with a text of its own. A column
            // times 2 is { 1, 0 } and { 0, 1 } and 24 more, thus { 1, 25 }.
            size.chars += kNumberText;
            if (!size.fits())
                return tooLong(QStringLiteral("\"%1\"").arg(operators.last().text));
        }
    }
    if (concatenated && arithmetic)
        // SQLite reads "||" before arithmetic, PostgreSQL after it.
        return failed(QStringLiteral(
            "\"||\" beside arithmetic without parentheses, which the back-ends read in different orders"));
    // A Group has the type of what it holds, so parentheses around a condition do not get it past
    // this test or the next.
    if (concatenated && truth)
        return failed(QStringLiteral("a condition's truth joined by \"||\""));
    if (arithmetic && truth)
        return failed(QStringLiteral("a condition's truth in arithmetic"));
    // Without an operator the operand is returned untouched. It keeps its own kind and token, and
    // may be a truth value, which the tests above refuse only beside an operator.
    if (operands.size() == 1)
        return std::move(operands.front());

    // Makes one arithmetic node of two sides. Its refusals only record the reason, and the
    // building goes on: the test of _why after the tree is done turns them into a failed part.
    const auto binary = [this](std::unique_ptr<Node> left, const Lexeme &op, std::unique_ptr<Node> right) {
        if (op.text == QLatin1String("%") && (mayBe(*left, isFraction) || mayBe(*right, isFraction)))
            refuse(QStringLiteral("\"%\" over a number that need not be whole, which SQLite takes as whole "
                                  "numbers and the other back-ends do not"));
        // SQLite divides to a whole number when both are whole, which it
        // tells only as it runs: the others give a mix of both one type.
        const auto fraction = [](const Node &n) { return mayBe(n, isFraction) && !mayBeWhole(n); };
        const auto mixed = [](const Node &n) { return mayBe(n, isFraction) && mayBeWhole(n); };
        // One side that is surely a fraction settles the division as a fraction, whatever the
        // other is. Refused is only the case where neither side is and at least one may be either.
        if (op.text == QLatin1String("/") && !fraction(*left) && !fraction(*right)
            && (mixed(*left) || mixed(*right)))
            refuse(
                QStringLiteral("\"/\" of a number that may be whole or a fraction, which SQLite divides as "
                               "it finds it and the other back-ends as one type (cast it to integer or to "
                               "real)"));
        auto node = std::make_unique<Node>();
        node->kind = Kind::Arithmetic;
        node->name = op.text;
        // Both types have to be read before the sides are moved into the node, which leaves left
        // and right empty.
        node->type = arithmeticType(left->type, right->type);
        node->addChild(std::move(left));
        node->addToken(op.lead, op.text);
        node->addChild(std::move(right));
        settle(*node);
        return node;
    };
    std::unique_ptr<Node> result;
    if (concatenated) {
        result = std::make_unique<Node>();
        // All operands of "||" go into one flat node, as joining texts gives the same result in
        // whatever grouping. "a || b || c" has three children and two operator tokens.
        result->kind = Kind::Concat;
        result->type = Type::Text;
        for (std::size_t k = 0; k < operands.size(); ++k) {
            if (k > 0)
                result->addToken(operators.at(int(k) - 1).lead, operators.at(int(k) - 1).text);
            result->addChild(std::move(operands[k].node));
        }
        settle(*result);
    } else {
        // "*", "/" and "%" before "+" and "-", each from the left.
        std::unique_ptr<Node> sum;
        // The index of the plus or minus that waits between sum and product. It means something
        // only while sum is set.
        int sumOperator = -1;
        std::unique_ptr<Node> product = std::move(operands.front().node);
        // For "a - b * c + d": the minus moves a to sum and b becomes product, the "*" makes
        // product b * c, the plus makes sum a - (b * c) and d the product. The end joins them to
        // (a - (b * c)) + d.
        for (int k = 0; k < operators.size(); ++k) {
            std::unique_ptr<Node> right = std::move(operands[std::size_t(k) + 1].node);
            const QString &op = operators.at(k).text;
            if (op == QLatin1String("+") || op == QLatin1String("-")) {
                // The earlier plus or minus is applied only now, when the product to its right is
                // complete. On the first one there is no sum yet, and the product so far becomes
                // it.
                sum = sum ? binary(std::move(sum), operators.at(sumOperator), std::move(product))
                          : std::move(product);
                sumOperator = k;
                product = std::move(right);
            } else {
                product = binary(std::move(product), operators.at(k), std::move(right));
            }
        }
        // The last product is still open when the operators run out. Without a plus or minus it is
        // the whole result.
        result = sum ? binary(std::move(sum), operators.at(sumOperator), std::move(product))
                     : std::move(product);
    }
    // Catches what binary() refused without stopping. The reason is already recorded, so an empty
    // Part is enough.
    if (!_why.isEmpty())
        return Part();
    return Part { std::move(result), size, QString() };
}

// One operand with the signs before it.
vxCaseValueReader::Part vxCaseValueReader::operand()
{
    // A sign is taken here before primary() sees it, and what follows is read by operand() again,
    // so it binds tighter than the operators of segment() and signs may follow each other.
    const Lexeme &ahead = _lexer.peek();
    if (ahead.kind != Lexeme::Operator
        || (ahead.text != QLatin1String("+") && ahead.text != QLatin1String("-")))
        return primary();
    const Lexeme sign = _lexer.next();
    if (!roomToNest())
        return Part();
    ++_prefixes;
    Part inner = operand();
    --_prefixes;
    if (!inner)
        return inner;
    auto node = std::make_unique<Node>();
    node->kind = Kind::Sign;
    node->name = sign.text;
    // The back-ends read 9223372036854775808 after a minus as the least whole
    // number, not as a fraction.
    if (sign.text == QLatin1String("-") && inner.node->kind == Kind::Number && !inner.node->whole
        && isLeastMagnitude(inner.node->tokens.first().text)) {
        // Only a minus directly before the number counts: in parentheses the number is a Group and
        // remains a fraction. The inner node's whole stays false, because 2^63 itself does not
        // fit, and so the negation further down is skipped for it.
        inner.node->type = Type::Whole;
        node->whole = true;
        node->number = std::numeric_limits<qint64>::min();
    }
    const Type type = inner.type();
    // A sign keeps the type of a number or of NULL. What it makes of anything else is not known
    // alike, so the type becomes Other.
    node->type = isNumber(type) || type == Type::Null ? type : Type::Other;
    // A typed number has no sign, so it lies from 0 to the largest 64-bit number and its negative
    // fits. A sign before another sign gets no number here, since the inner node is then a Sign.
    if (inner.node->kind == Kind::Number && inner.node->whole) {
        node->whole = true;
        node->number = sign.text == QLatin1String("-") ? -inner.node->number : inner.node->number;
    }
    node->addToken(sign.lead, sign.text);
    node->addChild(std::move(inner.node));
    settle(*node);
    inner.node = std::move(node);
    // One character for the sign. The rest of inner is reused, so its token still names the
    // operand in a refusal of its length.
    inner.size.chars += 1;
    return inner;
}

vxCaseValueReader::Part vxCaseValueReader::primary()
{
    const Lexeme &ahead = _lexer.peek();
    // Takes the coming token and makes a node of one token. Callers work out type and size from
    // ahead in the arguments, which are evaluated before next() moves the lexer on.
    const auto leaf = [this](Kind kind, Type type, Size size, const QString &token) {
        const Lexeme lexeme = _lexer.next();
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->type = type;
        // The blanks go to the node at once and its token gets none, so a leaf is already in the
        // state settle() would leave.
        node->lead = lexeme.lead;
        node->tokens.append({ QString(), lexeme.text });
        node->pieces.push_back({ false, 0 });
        node->text = lexeme.value;
        // A null token means the typed text names the part. Quoted texts pass '...' instead, so
        // their content is not repeated in a message.
        return Part { std::move(node), size, token.isNull() ? lexeme.text : token };
    };
    switch (ahead.kind) {
    case Lexeme::Number: {
        const bool fraction = ahead.text.contains(QLatin1Char('.'));
        bool whole = false;
        // On overflow toLongLong sets whole to false and gives 0. The number is therefore to be
        // used only where whole is set, and 0 in a fraction's node is no value.
        const qint64 number = fraction ? 0 : ahead.text.toLongLong(&whole);
        // SQLite reads a whole number past 64 bits as a fraction (a double).
        Part part = leaf(Kind::Number, fraction || !whole ? Type::Fraction : Type::Whole,
            { 0, qint64(ahead.text.size()) }, QString());
        part.node->whole = whole;
        part.node->number = number;
        return part;
    }
    case Lexeme::Text:
        // Counted is the text's value, not what was typed with its quotes.
        return leaf(Kind::Text, Type::Text, { 0, qint64(ahead.value.size()) }, QStringLiteral("'...'"));
    case Lexeme::Open:
        return group();
    case Lexeme::Word:
        break;
    default:
        // Closing parentheses, commas, operators, the end and the lexer's own errors come here:
        // none begins a value, and missing() says which it was.
        return failed(missing(ahead));
    }
    const QString lower = ahead.text.toLower();
    // Qualified names are separated first, so the words below are recognized only when they stand
    // alone, and a qualified name goes on to the column lookup.
    if (ahead.qualified) {
        // schema.function(...) would reach any function
        if (ahead.call)
            return failed(QStringLiteral("the function \"%1\"").arg(ahead.text));
    } else if (lower == QLatin1String("case")) {
        return caseValue();
    } else if (ahead.isAnyOf({ "when", "then", "else", "end", "and", "or", "is", "like", "in", "between",
                   "escape", "not", "as" })) {
        return failed(missing(ahead));
    } else if (lower == QLatin1String("null")) {
        // NULL is counted like a truth value, which is one character more than its own text.
        return leaf(Kind::Null, Type::Null, kTruthSize, QString());
    } else if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
        return leaf(Kind::Truth, Type::Truth, kTruthSize, QString());
    } else if (ahead.call) {
        if (!vxCaseValueLexer::isFunction(lower))
            return failed(QStringLiteral("the function \"%1\"").arg(ahead.text));
        // Counted before the arguments are read, so calls nested in them count after it. The
        // seventeenth call of a value is refused wherever it stands.
        if (++_calls > kMaxCalls)
            return failed(QStringLiteral("more than %1 function calls").arg(kMaxCalls));
        return call(_lexer.next());
    } else if (vxCaseValueLexer::isStatementWord(lower)) {
        return failed(QStringLiteral("the word \"%1\"").arg(ahead.text));
    }
    Type type = Type::Other;
    // Everything that is no word, literal or function of the language must be a known column, so
    // an unknown name cannot pass into the tree. The lookup also gives the column's type.
    if (!isColumn(ahead.text, &type))
        return failed(
            QStringLiteral("the name \"%1\", which is no column of the report's tables").arg(ahead.text));
    if (isResultName(ahead.text))
        return failed(QStringLiteral("the report's result name \"%1\", which the statement computes beside "
                                     "the value and no back-end lets it read (name the column itself, with "
                                     "its table)")
                          .arg(ahead.text));
    // Reached only by names that passed both tests. They are noted in lower case.
    _names << ahead.text.toLower();
    return leaf(Kind::Column, type, { 1, 0 }, QString());
}

// A case is as long as the longest of its results.
vxCaseValueReader::Part vxCaseValueReader::caseValue()
{
    const Lexeme word = _lexer.next();
    if (!enter(Level::Case))
        return Part();
    auto node = std::make_unique<Node>();
    node->kind = Kind::Case;
    // NULL is the neutral start: either() merges the type of each result into it, and the types of
    // subject and conditions do not enter.
    node->type = Type::Null;
    node->addToken(word.lead, word.text);
    Size results;
    bool quoted = false;
    // Anything but WHEN after CASE begins the value tested. The three other words of a case are
    // caught first, because item() would report them as a missing value.
    if (!_lexer.peek().is("when")) {
        if (_lexer.peek().isAnyOf({ "then", "else", "end" }))
            return failed(misplaced(_lexer.peek()));
        Part subject = item();
        if (!subject)
            return subject;
        node->subject = true;
        // Noted before any comparison, because comparable() may change the subject. The check
        // after the loop needs to know what was written.
        quoted = subject.node->kind == Kind::Text;
        node->addChild(std::move(subject.node));
        if (!_lexer.peek().is("when"))
            return failed(afterValue(_lexer.peek()));
    }
    const auto part = [&](int step, bool result) {
        const Lexeme lexeme = _lexer.next();
        node->addToken(lexeme.lead, lexeme.text);
        // Set before the part is read, since missing() looks at it if the part is empty: in "case
        // when then" it finds step 1 with THEN and reports a part without a value.
        _levels.back().step = step;
        Part read = item();
        if (!read)
            return false;
        // With a value tested, what follows WHEN is compared with it. Without one it is a
        // condition, and there is nothing to compare.
        if (step == 1 && node->subject && !comparable(node->child(0), *read.node))
            return false;
        if (result) {
            // Only results count toward the length of the case. With THEN 'abc' and ELSE a column
            // they are { 0, 3 } and { 1, 0 }, together { 1, 3 }. Subject and conditions were
            // bounded by their own item().
            results = larger(results, read.size);
            node->type = either(node->type, read.type());
        }
        node->addChild(std::move(read.node));
        return true;
    };
    for (;;) {
        // WHEN is certain here: it was seen before the loop, or before the continue that came
        // back. The lambda takes the word without testing it again.
        if (!part(1, false))
            return Part();
        if (!_lexer.peek().is("then"))
            return failed(afterValue(_lexer.peek()));
        if (!part(2, true))
            return Part();
        if (_lexer.peek().is("when"))
            continue;
        if (_lexer.peek().is("else")) {
            if (!part(3, true))
                return Part();
            node->otherwise = true;
        }
        if (!_lexer.peek().is("end"))
            return failed(afterValue(_lexer.peek()));
        const Lexeme end = _lexer.next();
        node->addToken(end.lead, end.text);
        break;
    }
    // A text in quotes tested, that a column of numbers of a later WHEN
    // made a number: the texts before it would be compared with a number.
    if (quoted && node->child(0).kind != Kind::Text) {
        // Child 0 is the value tested, then WHEN values stand at odd places and results at even
        // ones. An ELSE after two WHENs is child 5 of 6, an odd place too, and the condition on k
        // leaves it out.
        for (int k = 1; k < node->childCount(); k += 2)
            if ((!node->otherwise || k < node->childCount() - 1) && mayBe(node->child(k), isText))
                return failed(
                    QStringLiteral("a case of a text in quotes compared with texts and with a column "
                                   "of numbers, which the back-ends compare differently (cast it)"));
    }
    leave();
    settle(*node);
    return Part { std::move(node), results, QStringLiteral("CASE") };
}

vxCaseValueReader::Part vxCaseValueReader::group()
{
    const Lexeme open = _lexer.next();
    if (!enter(Level::Group))
        return Part();
    // item() starts again at OR, so parentheses may hold any condition or value. A comma after it
    // is refused with the Group level still open, which gives the message about lists.
    Part inner = item();
    if (!inner)
        return inner;
    if (_lexer.peek().kind != Lexeme::Close)
        return failed(afterValue(_lexer.peek()));
    const Lexeme close = _lexer.next();
    leave();
    auto node = std::make_unique<Node>();
    node->kind = Kind::Group;
    // The type passes through, so a condition in parentheses is still a truth value to segment().
    // Parentheses add nothing to the size, because they do not show in the value.
    node->type = inner.type();
    node->addToken(open.lead, open.text);
    node->addChild(std::move(inner.node));
    node->addToken(close.lead, close.text);
    settle(*node);
    return Part { std::move(node), inner.size, QStringLiteral("(...)") };
}

vxCaseValueReader::Part vxCaseValueReader::call(const Lexeme &name)
{
    // primary() calls this only for a word the lexer marked as a call, so the opening parenthesis
    // is taken without a test.
    const Lexeme open = _lexer.next();
    if (!enter(Level::Call))
        return Part();
    auto node = std::make_unique<Node>();
    const QString function = name.text.toLower();
    node->kind = function == QLatin1String("cast") ? Kind::Cast : Kind::Call;
    node->name = function;
    node->addToken(name.lead, name.text);
    node->addToken(open.lead, open.text);
    std::vector<Part> args;
    bool typed = false;
    for (;;) {
        Part arg = item();
        if (!arg)
            return arg;
        // Only the sizes are kept here, in the order of the children, while the nodes move into
        // the call. These parts have no node, so type() must not be asked of them: types come from
        // call.child(k).
        args.push_back(Part { nullptr, arg.size, QString() });
        node->addChild(std::move(arg.node));
        // AS is taken only after the first argument of a cast. In other places it stays and is
        // refused by afterValue() below.
        if (node->kind == Kind::Cast && args.size() == 1 && _lexer.peek().is("as")) {
            const Lexeme as = _lexer.next();
            node->addToken(as.lead, as.text);
            // Reads the type into the node. From here the node's name is the type's and no longer
            // "cast", which is why callChecks() goes by the kind first.
            if (!_lexer.castType(*node))
                return failed(_lexer.why());
            typed = true;
            if (_lexer.peek().kind != Lexeme::Close)
                return failed(_lexer.peek().kind == Lexeme::Error
                        ? _lexer.why()
                        : QStringLiteral("more than a type after \"AS\""));
        }
        const Lexeme &ahead = _lexer.peek();
        if (ahead.kind != Lexeme::Comma && ahead.kind != Lexeme::Close)
            return failed(afterValue(ahead));
        const Lexeme separator = _lexer.next();
        node->addToken(separator.lead, separator.text);
        if (separator.kind == Lexeme::Close)
            break;
    }
    leave();
    // A cast with several arguments and no AS is not caught here but by the count of arguments in
    // callChecks(), as "cast" takes one.
    if (node->kind == Kind::Cast && !typed && args.size() == 1)
        return failed(QStringLiteral("a cast without \"AS\" and a type"));
    settle(*node);
    Part result { std::move(node), Size(), function + QStringLiteral("(...)") };
    // result is passed twice, its node to be checked and itself to be filled in: callChecks() sets
    // the size and the node's type, which are both unset until then.
    if (!callChecks(*result.node, args, &result))
        return Part();
    return result;
}

// What a call may make of its arguments: most give back at most their first
// argument, or a number; coalesce the largest, concat the sum; replace
// lengthens by at most its replacement's length over its search's; round
// and cast add their places and their type's size. And what each takes,
// as every back-end calls it, and gives (as SQLite computes it).
bool vxCaseValueReader::callChecks(Node &call, const std::vector<Part> &args, Part *result)
{
    // a cast's name is its type's
    const QString f = call.kind == Kind::Cast ? QStringLiteral("cast") : call.name;
    const auto is = [&f](std::initializer_list<const char *> names) {
        return std::any_of(
            names.begin(), names.end(), [&f](const char *name) { return f == QLatin1String(name); });
    };
    const int count = int(args.size());
    // One argument is the rule for a function not named below, cast included. Commas separate
    // arguments, and each was read as a full item, so count is at least 1.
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
    if (count < fewest || count > most)
        return refuse(QStringLiteral("\"%1\" with %2 argument%3")
                          .arg(f, QString::number(count), count == 1 ? QString() : QStringLiteral("s")));
    Size &size = result->size;
    Type &type = result->node->type;
    // Text unless a branch below says otherwise. A cast keeps this until its type is looked at
    // near the end.
    type = Type::Text;
    // Needs an argument to exist, which holds because an empty call already failed in item().
    const Size first = args.front().size;
    qint64 number = 0;
    if (is({ "substr", "substring", "left", "right", "upper", "lower", "trim", "ltrim", "rtrim" })) {
        size = first;
    } else if (f == QLatin1String("nullif")) {
        if (!comparable(call.child(0), call.child(1)))
            return false;
        size = first;
        type = call.child(0).type;
    } else if (is({ "length", "char_length", "character_length", "instr" })) {
        // The length of the argument does not matter to a number that counts it, so the bound is a
        // number's text and has no reads. The argument itself was bounded when it was read.
        size = { 0, kNumberText };
        type = Type::Whole;
    } else if (f == QLatin1String("abs")) {
        if (mayBeLeastWhole(call.child(0)))
            return refuse(
                QStringLiteral("\"%1\" of the least whole number, which SQLite cannot make positive").arg(f));
        size = first;
        size.chars += 1;
        // SQLite's abs of a text is the fraction it holds (0.0 of none).
        const Type of = call.child(0).type;
        // A number or NULL keeps its type, a text gives a fraction, and whatever else is left as
        // Other.
        type = isNumber(of) || of == Type::Null ? of : of == Type::Text ? Type::Fraction : Type::Other;
    } else if (f == QLatin1String("round")) {
        qint64 places = 0;
        if (count > 1) {
            // The places must be written as a number in the value, since the bound below is
            // computed from them before anything runs.
            if (!wholeLiteral(call.child(1), &places) || places < -kMaxRoundPlaces
                || places > kMaxRoundPlaces)
                return refuse(QStringLiteral("\"%1\" with places that are not a whole number from -%2 to %2")
                                  .arg(f, QString::number(kMaxRoundPlaces)));
        }
        size = first;
        // Negative places round before the point and add no digits, so they count as 0. A column
        // rounded to 2 places gives { 1, 26 }.
        size.chars += kNumberText + std::max<qint64>(places, 0);
        type = Type::Fraction;
    } else if (is({ "coalesce", "ifnull" })) {
        type = Type::Null;
        for (int k = 0; k < count; ++k) {
            // One of the arguments is given back, so the largest is the bound. args and the
            // children have the same order, which lets k serve both.
            size = larger(size, args.at(std::size_t(k)).size);
            type = either(type, call.child(k).type);
        }
    } else if (f == QLatin1String("concat")) {
        for (const Part &arg : args)
            size += arg.size;
    } else if (f == QLatin1String("replace")) {
        // Both must be written out because the growth is worked out from their lengths here.
        if (call.child(1).kind != Kind::Text || call.child(2).kind != Kind::Text)
            return refuse(
                QStringLiteral("\"%1\" whose search and replacement are not texts in quotes").arg(f));
        const qint64 search = call.child(1).text.size();
        const qint64 replacement = call.child(2).text.size();
        // The quotient rounded up: a search of 2 characters and a replacement of 5 give (5 + 2 -
        // 1) / 2 = 3, so the value is counted three times. A shorter or equal replacement gives 1,
        // and the test for 0 comes first as it also guards the division.
        const qint64 factor = search == 0 || replacement <= search ? 1 : (replacement + search - 1) / search;
        size = { first.reads * factor, first.chars * factor };
        // SQLite gives the value itself for an empty search, a number too.
        if (search == 0)
            type = call.child(0).type;
    } else if (f == QLatin1String("cast")) {
        // The value's own text is kept in the bound, as a cast to a text type may give it back
        // whole.
        size = first;
        size.chars += kNumberText + call.typeSize;
    }
    if (!size.fits()) {
        // Called for the reason it records. The empty Part it returns is not needed, as this
        // method answers with a bool.
        tooLong(QStringLiteral("\"%1\"").arg(f));
        return false;
    }

    // Positions from 1 on every back-end: before 1 each counts its own way
    // (MySQL gives nothing from 0, PostgreSQL counts a negative start before
    // the text, SQLite from its end); a writer takes a computed start below
    // 1 as 1, a computed length below 0 as 0.
    if (is({ "substr", "substring" })) {
        // wholeLiteral() answers only for a number written in the value. A computed position
        // passes here and is left to whoever writes the statement.
        if (wholeLiteral(call.child(1), &number) && number < 1)
            return refuse(
                QStringLiteral("\"%1\" from a position below 1, which the back-ends count differently "
                               "(the first character is 1)")
                    .arg(f));
        // The count is tested first because child(2) exists only with three arguments. A length of
        // 0 is allowed.
        if (count > 2 && wholeLiteral(call.child(2), &number) && number < 0)
            return refuse(QStringLiteral("\"%1\" of a length below 0").arg(f));
        // SQLite reads them in 32 bits, wrapping what is past them.
        for (int k = 1; k < count; ++k) {
            // Read as a double, so that a number with a point or past 64 bits can be measured too.
            // Exactly 2147483647 passes, in either direction.
            double written = 0;
            if (literalNumber(call.child(k), &written)
                && std::abs(written) > std::numeric_limits<qint32>::max())
                return refuse(QStringLiteral("\"%1\" with a position or length past 2147483647, which SQLite "
                                             "wraps")
                                  .arg(f));
        }
        // SQLite reads a number from the start of a text, MariaDB rounds what
        // it reads, PostgreSQL takes none.
        if (mayBe(call.child(1), isText) || (count > 2 && mayBe(call.child(2), isText)))
            return refuse(
                QStringLiteral("\"%1\" with a position or length that is a text (cast it to integer)")
                    .arg(f));
    } else if (is({ "left", "right" })) {
        // Stricter than substr: a computed length is refused as well, since nothing later would
        // correct it below 0.
        if (!wholeLiteral(call.child(1), &number) || number < 0)
            return refuse(
                QStringLiteral("\"%1\" whose length is not a whole number of 0 or more written in the value")
                    .arg(f));
    } else if (f == QLatin1String("cast")) {
        const QString &name = call.name;
        // Sorts the type names by what they give, and the last branch refuses whatever is not
        // listed, so a new type has to be added here to be accepted. Names with several spellings
        // are matched by their beginning: "int" also covers "integer".
        if (name == QLatin1String("text") || name == QLatin1String("char")
            || name == QLatin1String("varchar"))
            type = Type::Text;
        else if (name.startsWith(QLatin1String("int")) || name == QLatin1String("bigint")
            || name == QLatin1String("smallint") || name.startsWith(QLatin1String("signed")))
            type = Type::Whole;
        else if (name == QLatin1String("real") || name == QLatin1String("float")
            || name.startsWith(QLatin1String("double")))
            type = Type::Fraction;
        else if (name.startsWith(QLatin1String("unsigned")))
            return refuse(QStringLiteral("the type \"%1\", which MariaDB/MySQL wraps below 0 and the other "
                                         "back-ends do not have")
                              .arg(name));
        else if (name == QLatin1String("numeric") || name == QLatin1String("decimal"))
            return refuse(
                QStringLiteral("the type \"%1\", which the back-ends keep to different places (cast to "
                               "real, or round)")
                    .arg(name));
        else
            return refuse(QStringLiteral("the type \"%1\", which the back-ends read differently (dates are "
                                         "texts in a report: take their parts with substr)")
                              .arg(name));
    }
    return true;
}
