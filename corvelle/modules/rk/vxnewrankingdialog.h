#pragma once

#include "vxnewrankingbase.h"

// The New Query dialog as the Query Engines task runs it.
class vxNewRankingDialog : public vxNewRankingBase
{
    Q_OBJECT

public:
    using vxNewRankingBase::vxNewRankingBase;
};
