#pragma once

#include "vxcasevaluewriter.h"

// A case value for MariaDB and MySQL, written to give SQLite's values.
class vxCaseValueMySqlWriter : public vxCaseValueWriter
{
public:
    vxCaseValueMySqlWriter();

protected:
    QString at(const Node &node, Place place) override;
    QString number(const Node &node) override;
    QString sign(const Node &node) override;
    QString concat(const Node &node) override;
    QString arithmetic(const Node &node) override;
    QString comparison(const Node &node) override;
    QString like(const Node &node) override;
    QString caseValue(const Node &node, const Rewrite &result) override;
    QString call(const Node &node) override;
    QString cast(const Node &node) override;
    QString clamped(const Node &arg, const QString &written, int least) override;
    QString fractionText(const Node &node, const QString &written) override;
    QString shownText(const Node &node, const QString &written) override;
    QString shownFraction(const Node &node, const QString &written) override;

private:
    // The value of a round written at most this long is written up to nine
    // times; a longer one is rounded by MySQL's decimals.
    static constexpr qsizetype kShortRounded = 200;

    static QString fifteenDigits(const Node &node, const QString &written);
    static QString exponentText(const Node &node, const QString &written);
    static QString signedExponent(const QString &exponent);
    static QString roundedToNone(const QString &real);
};
