#pragma once

#include "vxaggregatebase.h"

// The class the Columns page creates.
class vxAggregateDialog : public vxAggregateBase
{
    Q_OBJECT

public:
    using vxAggregateBase::vxAggregateBase;
};
