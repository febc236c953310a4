#pragma once

#include "vxcasevaluewriter.h"

// A case value for SQLite, whose meaning the others follow: only the
// functions it lacks are written with those it has.
class vxCaseValueSqliteWriter : public vxCaseValueWriter
{
public:
    vxCaseValueSqliteWriter();

protected:
    QString call(const Node &node) override;
    QString cast(const Node &node) override;
};
