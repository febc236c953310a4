#pragma once

#include "vxxmlbase.h"

// The class the Report page creates.
class vxXmlDialog : public vxXmlBase
{
    Q_OBJECT

public:
    using vxXmlBase::vxXmlBase;
};
