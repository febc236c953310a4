#pragma once

#include "vxeditcolumnbase.h"

// The class the Columns page creates.
class vxEditColumnDialog : public vxEditColumnBase
{
    Q_OBJECT

public:
    using vxEditColumnBase::vxEditColumnBase;
};
