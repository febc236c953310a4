#pragma once

#include "vxquickhelpfindbase.h"

// The Find Text dialog as the Quick Help panel runs it.
class vxQuickHelpFindDialog : public vxQuickHelpFindBase
{
    Q_OBJECT

public:
    using vxQuickHelpFindBase::vxQuickHelpFindBase;
};
