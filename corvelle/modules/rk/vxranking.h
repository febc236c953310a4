#pragma once

#include <QStringList>

#include "vxmodulebase.h"

class QWidget;

// The "Project Tools" module (2000): the ranking, engine option, report and
// project browser tables of a project, and the Engine Properties (1000) and
// Project Browser (8000) tasks. It owns its task windows. GUI thread only.
class vxRanking : public vxModuleBase
{
public:
    explicit vxRanking(QWidget *parent);

    int moduleId() const override { return 2000; }
    int moduleNumber() const override { return 1; }
    QIcon iconSet() const override;
    QString name() const override;
    QString menuText() const override;
    bool inTaskRange(int taskId) const override;
    QColor color() const override;

    int createTasks() override;
    // Both run inside the caller's transaction on the project connection and
    // are false when a task refuses, the project lacks one of the tables that
    // rk.sql creates, or (opening) the engine options could not be brought up
    // to date.
    bool addTables() override;
    bool openTables() override;

    // Gives an older engine_options table its current columns, keeping its rows.
    bool upgradeEngineOptions();
    // Gives an older custom report table the column of the reports' outlines.
    // Where that fails (the user may not alter the table) the project works
    // without it, as it did: never a reason not to open.
    void addReportOutlines();

private:
    bool hasTables() const;
};
