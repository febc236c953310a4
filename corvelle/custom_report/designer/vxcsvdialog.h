#pragma once

#include "vxcsvbase.h"

// The class the Report page creates.
class vxCsvDialog : public vxCsvBase
{
    Q_OBJECT

public:
    using vxCsvBase::vxCsvBase;
};
