#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "vxcasevaluenode.h"
#include "vxsqldialect.h"

// Writes a case value that vxCaseValueReader read as one back-end must read
// it to mean what it means on SQLite. A node the back-end reads as SQLite
// does is written as it was typed; any other is written from its operands,
// each a node written on its own: one that stands beside an operator of the
// writer's goes in parentheses unless it is one operand already, so what it
// holds never changes what the operator applies to. What cannot mean the
// same on the back-end is refused. One writer per dialect.
class vxCaseValueWriter
{
public:
    virtual ~vxCaseValueWriter();

    static std::unique_ptr<vxCaseValueWriter> forDialect(vxSqlDialect dialect);

    // root written, with the blanks around it (its lead, and trail after it);
    // false with *why set when it cannot mean on the back-end what it means
    // on SQLite.
    // shown: root written as the text a report shows of its value, where
    // the back-end is to make a text of it (beside the quoted texts of a
    // case column): a number as vxReportRows::text prints it, whatever the
    // back-end's own text of it.
    // besideFraction: root stands beside a fraction among the values of a
    // case column, which the servers then give one type, a double: a whole
    // number of 10^15 or more it may be is refused, as in wholeInDouble.
    bool write(const vxCaseValueNode &root, const QString &trail, QString *sql, QString *why,
        bool shown = false, bool besideFraction = false);

protected:
    using Node = vxCaseValueNode;
    using Kind = vxCaseValueNode::Kind;
    using Type = vxCaseValueType;
    // Where a node stands: beside an operator or in a list, where a value
    // is taken (the whole, an argument, a case's subject, what it compares
    // the subject with and its results), where a condition is tested, or
    // (inside parentheses) where its parent stands.
    enum class Place
    {
        Operand,
        Value,
        Condition,
        Same
    };
    // What a child or a token of a node written as typed becomes, from its
    // index and its text written so.
    using Rewrite = std::function<QString(int index, const QString &written)>;

    explicit vxCaseValueWriter(vxSqlDialect dialect);

    // The node written where it stands, without the blanks before it.
    QString write(const Node &node, Place place);
    // The node written for the back-end, as it stands where the place of the
    // node being written says.
    QString written(const Node &node);
    // What where the node stands asks of it: written(node) unless the
    // back-end reads a node there otherwise.
    virtual QString at(const Node &node, Place place);
    // Where the node being written stands, for its children in parentheses.
    void setPlace(Place place) { _place = place; }
    // The node as typed, each child written where it stands: child and token
    // may rewrite what a child or a token of the node becomes.
    QString asTyped(const Node &node, const Rewrite &child = Rewrite(), const Rewrite &token = Rewrite());
    static Place placeOf(const Node &node, int child);
    // The children of a case that tests a value that are compared: the
    // value and what each WHEN compares it with.
    static bool isCompared(const Node &caseNode, int child);

    // Each kind's writing, as typed unless the back-end needs another.
    virtual QString number(const Node &node);
    virtual QString sign(const Node &node);
    virtual QString concat(const Node &node);
    virtual QString arithmetic(const Node &node);
    virtual QString comparison(const Node &node); // a comparison, an IN, a BETWEEN
    virtual QString like(const Node &node);
    // result, when given, rewrites the case's results (it may see the
    // others too and keep them).
    virtual QString caseValue(const Node &node, const Rewrite &result);
    virtual QString call(const Node &node) = 0;
    virtual QString cast(const Node &node) = 0;

    // False, the value refused, where node, or a value in it, may be a
    // whole number the servers' doubles cannot hold or a fraction; printed:
    // node is made a text.
    bool wholeInDouble(const Node &node, bool printed);
    // False, the value refused, where root may be a whole number of 10^15
    // or more (beside a fraction, in a double).
    bool wholeBesideFraction(const Node &root);
    // Refuses the value (the first reason counts); an empty text to return.
    QString refuse(const QString &why);
    bool refused() const { return !_why.isEmpty(); }

    // Argument k of a call, written where a value is taken.
    QString arg(const Node &call, int k);
    QStringList args(const Node &call);
    // written, the text of node, as one operand beside an operator.
    static QString operand(const Node &node, const QString &written);
    static QString called(const QString &name, const QStringList &args);
    static bool wholeLiteral(const Node &node, qint64 *number);
    static bool isNumber(Type type);
    // True when the node's value holds no character beyond ASCII: a number,
    // NULL, or a text in quotes of ASCII characters.
    static bool isAscii(const Node &node);
    // A substr or substring counts positions from 1 on every back-end: a
    // computed start below 1 is taken as 1, a computed length below 0 as 0
    // (a literal one the reader refused). first: its first argument written.
    QString substr(const Node &call, const QString &first, bool changed);
    // A value as the text SQLite makes of it (node, written so): a fraction
    // printed as SQLite prints one, the rest as plainText makes it. A value
    // that may be a fraction or another (a coalesce, a case) is made a text
    // in each of its branches.
    QString textOf(const Node &node, const QString &written);
    // A choice (a coalesce written as node.kind Call, a case, or what
    // asTyped writes) with each of its branches in list rewritten.
    QString eachBranch(const Node &node, const QList<int> &list,
        const std::function<QString(const Node &, const QString &)> &rewrite);
    // False, the value refused, where node is made a text but may be a whole
    // number or a fraction, which SQLite prints as it finds it and the
    // others cannot.
    bool printable(const Node &node);
    // A value that is no fraction as a text: written, where the back-end
    // makes the text itself.
    virtual QString plainText(const Node &node, const QString &written);
    // A value (node, written so) as the text a report shows of it: as it is
    // where the back-end keeps its type (SQLite).
    virtual QString shownText(const Node &node, const QString &written);
    // A fraction (node, written so) as the text a report shows of it.
    virtual QString shownFraction(const Node &node, const QString &written);
    // shownText where the back-end makes a text of each value of a choice
    // (a coalesce, a case) itself: each that may be a fraction made its
    // shown text (shownFraction), and a value computed from one too.
    QString shownFractions(const Node &node, const QString &written);
    // written, a fraction (node), printed as SQLite prints one: its 15
    // significant digits, ".0" after a whole one.
    virtual QString fractionText(const Node &node, const QString &written);
    // Every back-end rounds as SQLite does, and where SQLite's own round
    // errs as the servers do: to no places a double by adding a half in
    // doubles and cutting the fraction off (0.49999999999999994 gives 1), a
    // double from 2^52 on keeping its value; before the point (-m places)
    // the double divided by 10^m so rounded and multiplied back; to places
    // its 15 significant digits as SQLite writes them, halves away from
    // zero (a place past them changes nothing), the whole number they make
    // divided by 10^places in doubles. tenthsOf is that "/ 10^places": at
    // once up to 10^22, which a double holds exactly, in two steps past it;
    // power: the dialect's double of 10^%1.
    static QString tenthsOf(int places, const QString &power);
    // A computed position or length of a substr (arg, written so) taken
    // for least where it is below least (1 or 0), and as SQLite takes it.
    virtual QString clamped(const Node &arg, const QString &written, int least);

    const vxSqlDialect _dialect;

private:
    QString _why;
    Place _place = Place::Value;
};
