#pragma once

#include <functional>
#include <utility>

#include <QHash>
#include <QList>
#include <QString>

#include "vxcustomreportoutline.h"

class vxReportBuilder;
class vxReportingFactory;

// One custom report row of a fill: its definition is read when its report is
// made; the tree takes its outline.
struct vxCustomReportRow
{
    int customId = 0;
    int stockId = 0;
    QString name;
    vxCustomReportOutline outline;
};

Q_DECLARE_TYPEINFO(vxCustomReportRow, Q_RELOCATABLE_TYPE);

// The custom report rows of a project, each stock report's together in the
// tree's order. A fill's stock report items share them until each has made
// the items of its own rows.
struct vxCustomReportRows
{
    QList<vxCustomReportRow> rows;
    // Per stock report id, where its rows begin and end.
    QHash<int, std::pair<qsizetype, qsizetype>> byStock;
};

// What making the custom reports of a tree needs besides their rows.
struct vxCustomReportMaking
{
    const vxReportingFactory *factory = nullptr;
    QString prefix;
    std::function<void(vxReportBuilder *)> connect;
};

// The custom report of the row: its stock report with the stored definition
// read from the project and prepared, or null when the factory makes no such
// stock report. A definition that does not load (or no longer is there) is
// kept as it is stored: listed as damaged, never read further or written
// back.
vxReportBuilder *vxMakeCustomReport(
    const vxCustomReportMaking &making, int groupId, const vxCustomReportRow &row);
