#pragma once

#include "vxcasevaluewriter.h"

// A case value for PostgreSQL, written to give SQLite's values.
class vxCaseValuePostgreSqlWriter : public vxCaseValueWriter
{
public:
    vxCaseValuePostgreSqlWriter();

protected:
    QString at(const Node &node, Place place) override;
    QString sign(const Node &node) override;
    QString clamped(const Node &arg, const QString &written, int least) override;
    QString plainText(const Node &node, const QString &written) override;
    QString shownText(const Node &node, const QString &written) override;
    QString fractionText(const Node &node, const QString &written) override;
    QString caseValue(const Node &node, const Rewrite &result) override;
    QString number(const Node &node) override;
    QString concat(const Node &node) override;
    QString arithmetic(const Node &node) override;
    QString comparison(const Node &node) override;
    QString like(const Node &node) override;
    QString call(const Node &node) override;
    QString cast(const Node &node) override;

private:
    // The value of a round written at most this long is written up to four
    // times; a longer one is rounded by PostgreSQL's numbers.
    static constexpr qsizetype kShortRounded = 200;

    static QString doubleOf(const QString &literal);
    static QString roundedToNone(const QString &real);
    // Argument k of a call as a text: PostgreSQL has no text function of a number.
    QString asText(const Node &call, int k);
    // written, a text, cast to a whole number as SQLite casts one.
    QString wholeOfText(const QString &written) const;
    // ... and to a fraction.
    QString fractionOfText(const QString &written) const;
    bool anyNumberArg(const Node &call, int count) const;
    // text, node written as a text, in the C collation, which orders by the
    // characters' codes and knows the letter case of ASCII letters only.
    QString collated(const Node &node, const QString &text) const;
};
