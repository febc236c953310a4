#pragma once

#include "vxcasestatementbase.h"

// The class the Columns page creates.
class vxCaseStatementDialog : public vxCaseStatementBase
{
    Q_OBJECT

public:
    using vxCaseStatementBase::vxCaseStatementBase;
};
