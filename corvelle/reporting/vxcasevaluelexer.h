#pragma once

#include <initializer_list>
#include <vector>

#include <QString>

#include "vxcasevaluenode.h"

// The tokens of a case value (vxCaseValueReader), read one at a time as the
// reader asks for them, so that a token is refused only once what stands
// before it was read: names (alias.name too), numbers, '...' literals, runs
// of operator characters, parentheses and commas; a comment or any other
// character is refused. And the words a case value may use and may not.
class vxCaseValueLexer
{
public:
    struct Token
    {
        enum Kind
        {
            Error, // refused: why() says why
            End,
            Word,
            Number,
            Text,
            Operator,
            Open,
            Close,
            Comma
        } kind
            = Error;
        QString lead; // the blanks before it
        QString text; // as typed
        QString value; // a quoted text's
        bool qualified = false; // alias.name
        bool call = false; // a word that a "(" follows

        // An unqualified word, in any letter case.
        bool is(const char *word) const;
        bool isAnyOf(std::initializer_list<const char *> words) const;
    };

    explicit vxCaseValueLexer(const QString &text);

    const Token &peek();
    Token next();
    // How many tokens were read.
    int count() const { return _read; }
    QString why() const { return _why; }
    // The type of a cast, read right after its AS into cast (its name, size
    // and token): one of the report's kinds, with a small size.
    bool castType(vxCaseValueNode &cast);

    // Functions a case value may call: text and number functions that only
    // compute over their arguments.
    static bool isFunction(const QString &lower);
    // Words that give a statement another shape.
    static bool isStatementWord(const QString &lower);
    // Words a server reads as a value of the session or the clock even where
    // a column of that name could stand (and reads so a result name too).
    static bool isSessionWord(const QString &lower);
    // The type of what a column of the report statement's tables holds, by
    // the aliases the statement gives them ("rk.keyword") or unqualified;
    // false when name (in lower case) is no such column.
    static bool columnType(const QString &lower, vxCaseValueType *type);

private:
    bool refuse(const QString &reason);
    bool lex();
    bool lexOperators(Token token);

    const QString &_text;
    int _at = 0;
    std::vector<Token> _ahead;
    int _read = 0;
    QString _why;
};
