#pragma once

#include <QString>

// One category as the category list keeps it (a row of the category table
// and the number of its links).
struct vxCategoryInfo
{
    int id = -1;
    QString name;
    bool noDelete = false;
    bool isLibrary = false;
    bool isSmart = false;
    bool displayFixed = false;
    int displayOrder = -1;
    int count = 0;
};
