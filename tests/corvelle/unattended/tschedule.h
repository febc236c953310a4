#pragma once

#include <QFile>
#include <QString>

#include "aautooptions.h"

// Saves the scheduling file of one batch that runs task (of the rankings
// module) on project at once, logging into the home's auto.log, as
// home.path("schedule.xml"); its path, empty when it could not be saved.
// Home: any home of the tests and benchmarks with a path(name).
template <class Home>
QString tSaveOneTaskSchedule(const Home &home, const aTask &task, const QString &project)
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
    const QString fileName = home.path(QStringLiteral("schedule.xml"));
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && schedule.save(&file) ? fileName
                                                                                         : QString();
}
