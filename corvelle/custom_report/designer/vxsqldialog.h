#pragma once

#include "vxsqlbase.h"

// The class the Report page creates.
class vxSqlDialog : public vxSqlBase
{
    Q_OBJECT

public:
    using vxSqlBase::vxSqlBase;
};
