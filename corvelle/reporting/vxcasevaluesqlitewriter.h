#pragma once

#include "vxcasevaluewriter.h"

// A case value for SQLite, whose meaning the others follow: only the
// functions it lacks are written with those it has.
class vxCaseValueSqliteWriter : public vxCaseValueWriter
{
public:
    vxCaseValueSqliteWriter();

protected:
    QString concat(const Node &node) override;
    QString like(const Node &node) override;
    QString call(const Node &node) override;
    QString cast(const Node &node) override;
    QString clamped(const Node &arg, const QString &written, int least) override;

private:
    // The value of a round to places written at most this long is written
    // nine times; a longer one goes to SQLite's own round.
    static constexpr qsizetype kShortRounded = 100;

    // Argument k of a call, made a text where the others make it one.
    QString textArg(const Node &call, int k);
    // value rounded to places > 0 as every back-end rounds it.
    static QString roundedDigits(const QString &value, int places);
};
