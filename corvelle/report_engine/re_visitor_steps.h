#pragma once

#include <QtGlobal>

#include "re_visitor.h"

// The counting pass: the number of detail rows a traversal visits.
class reVisitorSteps : public reVisitor
{
public:
    void detail_visited(reDetail *detail) override;

    qint32 _steps = 0;
};
