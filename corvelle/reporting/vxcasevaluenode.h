#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

// What a value of a case value is, as far as its text tells: the back-ends
// give an operator or a function one meaning only where they agree on the
// types it works on, so a writer needs to know them.
enum class vxCaseValueType
{
    Null, // NULL itself
    Whole,
    Fraction, // a number that need not be whole
    Text,
    Truth, // a condition's
    Other // not known here (a mix of texts and numbers)
};

// One operand of a case value as vxCaseValueReader read it, with the
// operands it is made of. It keeps the text as typed (each token with the
// blanks before it), so that a writer can write a node the back-end reads
// as SQLite does just as it was typed, and write any other from its parts.
struct vxCaseValueNode
{
    enum class Kind
    {
        Text, // a quoted text (text holds its value)
        Number, // as typed
        Null,
        Truth, // TRUE or FALSE
        Column, // a column or a result name, as typed
        Sign, // a "+" or "-" before its one child
        Not, // NOT before a condition
        Arithmetic, // child 0, an operator (name: + - * / %), child 1
        Concat, // its children joined by "||"
        Comparison, // child 0, an operator (name: = < > <= >= <> !=), child 1
        Logical, // child 0, AND or OR (name), child 1
        Like, // child 0 [NOT] LIKE child 1 [ESCAPE child 2]
        In, // child 0 [NOT] IN (the other children)
        Between, // child 0 [NOT] BETWEEN child 1 AND child 2
        IsNull, // child 0 IS [NOT] NULL
        Case, // CASE [subject] WHEN child THEN child ... [ELSE child] END
        Call, // a function (name) of its children
        Cast, // cast(child 0 AS a type: name, typeSize)
        Group // (child 0)
    };

    struct Token
    {
        QString lead; // the blanks before it
        QString text;
    };
    // The node as typed: its own tokens and its children, in their order.
    struct Piece
    {
        bool child = false;
        int index = 0;
    };

    Kind kind = Kind::Null;
    vxCaseValueType type = vxCaseValueType::Other;
    // The blanks before the node's first token (not in that token's lead).
    QString lead;
    QList<Token> tokens;
    std::vector<std::unique_ptr<vxCaseValueNode>> children;
    std::vector<Piece> pieces;

    // An operator or a condition's word, a function or a cast's type, in
    // lower case.
    QString name;
    QString text; // a quoted text's value
    qint64 number = 0; // a number's value, when whole is set
    bool whole = false; // a whole number that fits in 64 bits
    bool negated = false; // NOT LIKE, NOT IN, NOT BETWEEN, IS NOT NULL
    bool subject = false; // a case that tests a value (CASE x WHEN ...)
    bool otherwise = false; // a case with an ELSE
    int typeSize = 0; // a cast's type's size, 0 when it has none

    const vxCaseValueNode &child(int i) const { return *children.at(std::size_t(i)); }
    vxCaseValueNode &child(int i) { return *children.at(std::size_t(i)); }
    int childCount() const { return int(children.size()); }
    // Whether child k is a value this node may give as its own: a
    // coalesce's or ifnull's arguments, a case's results, what stands in
    // parentheses.
    bool givesChild(int k) const
    {
        if (kind == Kind::Group)
            return true;
        if (kind == Kind::Call)
            return name == QLatin1String("coalesce") || name == QLatin1String("ifnull");
        const int first = subject ? 1 : 0;
        return kind == Kind::Case && k >= first
            && ((otherwise && k == childCount() - 1) || (k - first) % 2 == 1);
    }

    void addToken(const QString &blanks, const QString &typed)
    {
        pieces.push_back({ false, int(tokens.size()) });
        tokens.append({ blanks, typed });
    }
    void addChild(std::unique_ptr<vxCaseValueNode> node)
    {
        pieces.push_back({ true, int(children.size()) });
        children.push_back(std::move(node));
    }
};
