#pragma once

#include "vxwhenthenbase.h"

// The class the case statement dialog creates.
class vxWhenThenDialog : public vxWhenThenBase
{
    Q_OBJECT

public:
    using vxWhenThenBase::vxWhenThenBase;
};
