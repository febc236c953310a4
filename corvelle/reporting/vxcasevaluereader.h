#pragma once

#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "vxcasevaluelexer.h"
#include "vxcasevaluenode.h"

// Reads a case value (an expression a report definition writes, outside
// input) into a tree of operands, checking each where it stands: a small
// language of column names of the report's tables, literals, a fixed list of
// functions and operators, parentheses and CASE, with a bound on what the
// value can cost (vxReportSql::expression tells the whole contract). What it
// checks holds on every back-end; what a back-end reads otherwise than
// SQLite is its writer's to mend or refuse (vxCaseValueWriter).
class vxCaseValueReader
{
public:
    // aliases: the report's own result names, which a value cannot read
    // (they are refused, saying so).
    vxCaseValueReader(const QString &text, const QStringList &aliases);
    ~vxCaseValueReader();

    // The value's tree; null when the text is no case value, why() saying why.
    std::unique_ptr<vxCaseValueNode> read();
    QString why() const { return _why; }
    // The names it reads, as the schema spells them (in lower case), in
    // their order.
    QStringList names() const { return _names; }
    // The blanks after the value (the tree's root holds those before it).
    QString trail() const { return _trail; }
    // value, as read(), compared with a column of type subject, as a case
    // column compares its When with what it tests (a condition's truth is a
    // whole number): false, why() saying why, where it cannot be.
    bool compare(vxCaseValueNode &value, vxCaseValueType subject);

private:
    using Lexeme = vxCaseValueLexer::Token;
    struct Part;
    enum class Level
    {
        Whole,
        Group,
        Call,
        List, // the values of an IN
        Case
    };
    struct Open
    {
        Level level = Level::Whole;
        int step = 0; // a case's: 0 after CASE, 1 after WHEN, 2 after THEN, 3 after ELSE
    };

    bool refuse(const QString &reason);
    Part failed(const QString &reason);
    Part tooLong(const QString &what);

    bool enter(Level level);
    void leave();
    bool roomToNest();
    QString misplaced(const Lexeme &lexeme) const;
    QString missing(const Lexeme &lexeme) const;
    QString afterValue(const Lexeme &lexeme) const;
    bool isColumn(const QString &name, vxCaseValueType *type) const;
    bool isResultName(const QString &name) const;
    // SQLite orders every number before every text, unless a column of
    // numbers takes a text for the number it reads as; the others compare
    // the two as numbers or stop. A number in quotes beside a column of
    // numbers is put there as that number (vxCaseValueTypes::numberInQuotes),
    // so every back-end compares numbers; any other text beside a number is
    // refused.
    bool comparable(vxCaseValueNode &a, vxCaseValueNode &b);
    // The values an IN or a BETWEEN compares one value with: SQLite compares
    // it with each on its own, PostgreSQL and MariaDB give them all one type.
    bool comparableAll(const vxCaseValueNode &node);

    Part item();
    Part disjunction();
    Part conjunction();
    Part negation();
    Part predicate();
    Part segment();
    Part operand();
    Part primary();
    Part caseValue();
    Part group();
    Part list(Part left);
    Part call(const Lexeme &name);
    bool callChecks(vxCaseValueNode &call, const std::vector<Part> &args, Part *result);

    const QString &_text;
    vxCaseValueLexer _lexer;
    QSet<QString> _aliases;
    std::vector<Open> _levels;
    int _calls = 0;
    int _prefixes = 0; // NOTs and signs open around the token being read
    QString _why;
    QStringList _names;
    QString _trail;
};
