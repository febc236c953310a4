#pragma once

#include "vxnewcategorybase.h"

// The New Category dialog as the category list runs it.
class vxNewCategoryDialog : public vxNewCategoryBase
{
    Q_OBJECT

public:
    using vxNewCategoryBase::vxNewCategoryBase;
};
