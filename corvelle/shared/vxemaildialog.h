#pragma once

#include "vxemailbase.h"

// The "Email Message" dialog of the report e-mails and the report settings.
class vxEmailDialog : public vxEmailBase
{
    Q_OBJECT

public:
    using vxEmailBase::vxEmailBase;
};
