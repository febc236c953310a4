#pragma once

#include <QString>

#include "aautooptions.h"
#include "tunattendedhome.h"

// Saves the scheduling file of one batch that runs task (of the rankings
// module) on project at once, logging into the home's auto.log; its path,
// empty when it could not be saved.
inline QString tSaveOneTaskSchedule(const tUnattendedHome &home, const aTask &task, const QString &project)
{
    aModule module;
    module._Name = QStringLiteral("1000");
    module.aTasks.push_back(task);
    aBatch batch;
    batch._ProjectName = project;
    batch.aModules.push_back(module);
    aAutoOptions schedule;
    schedule._LogFile = home.path(QStringLiteral("auto.log"));
    schedule.aBatches._StartTime = QStringLiteral("00:00:00");
    schedule.aBatches.push_back(batch);
    const QString file = home.path(QStringLiteral("schedule.xml"));
    return tUnattendedHome::save(schedule, file) ? file : QString();
}
