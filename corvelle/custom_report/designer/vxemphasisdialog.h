#pragma once

#include "vxemphasisbase.h"

// The class the column emphasis dialog creates.
class vxEmphasisDialog : public vxEmphasisBase
{
    Q_OBJECT

public:
    using vxEmphasisBase::vxEmphasisBase;
};
