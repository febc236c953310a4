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
    // Argument k of a call, made a text where the others make it one.
    QString textArg(const Node &call, int k);
};
