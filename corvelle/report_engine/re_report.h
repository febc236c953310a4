#pragma once

#include <QString>

#include "re_node_group.h"

// The root of a report tree: value 0 is the title. Deleting it deletes the
// whole tree.
class reReport : public reGroup
{
public:
    explicit reReport(const QString &title);

    void accept(reVisitor &visitor) override;

    // Printed by the rich-text printer in place of all tables when the report
    // has no children.
    QString _no_records;
};
