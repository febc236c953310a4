#pragma once

#include <QStringList>

#include "vxmodulebase.h"

class QSqlDatabase;
class QWidget;

// The "Website Ranking" module (1000): the keyword, engine and domain tables
// of a project and their tasks (domains 100, keywords 200, engines 300, Query
// Engines 1100, Run Reports 1200). It owns its task windows; the engine
// catalogue and the project connection are borrowed. GUI thread only.
class vxWebsite : public vxModuleBase
{
public:
    explicit vxWebsite(QWidget *parent);

    int moduleId() const override { return 1000; }
    int moduleNumber() const override { return 0; }
    QIcon iconSet() const override;
    QString name() const override;
    QString menuText() const override;
    bool inTaskRange(int taskId) const override;
    QColor color() const override;

    int createTasks() override;
    // Both run inside the caller's transaction on the project connection and
    // are false when a task refuses or the project lacks one of the tables
    // that ws.sql creates.
    bool addTables() override;
    bool openTables() override;

    // The engine catalogue into se and se_link of a new project, display
    // orders 1, 2, 3 ... in catalogue order.
    static void writeEngineCatalogue(QSqlDatabase &db);
    // Brings se and se_link of an opened project in step with the catalogue:
    // known engines updated (and moved to the inactive library when they
    // became inactive), new ones appended after the largest display order.
    static void synchronizeEngineCatalogue(QSqlDatabase &db);

private:
    bool hasTables() const;
};
