#pragma once

#include <QString>

// Synthetic projects for the report benchmarks: a SQLite project made with
// the module scripts and filled with rankings whose result items follow a
// fixed pattern drawn from a seeded generator, so a tier and a seed always
// give the same project.
//
//   tier S: 100 keywords x 5 engines x 50 results x 4 rankings = 100,000 result items
//   tier M: 1,000 keywords x 10 engines x 100 results x 3 rankings = 3,000,000 result items
//   tier L: 3,000 keywords x 10 engines x 100 results x 3 rankings = 9,000,000 result items
//
// 5% of the items are on the project's own domain (example.com, domain
// categories 1 and 2), the rest on 500 other hosts; 10% are sponsored (types
// 2 to 5); every result page has 4 page attributes. Engines are natural.
struct tGenTier
{
    char name = 'S';
    int keywords = 100;
    int engines = 5;
    int results = 50;
    int rankings = 4;
    qint64 resultItems() const { return qint64(keywords) * engines * results * rankings; }
};

// S, M or L; any other name gives S.
tGenTier genTier(char name);

// Writes the project to path (replacing a file there only when the new one is
// complete); false with error set when it failed. Needs the "sql" folder
// beside the program (tRkProject::prepareFolders) and an application object.
bool genProject(const tGenTier &tier, quint32 seed, const QString &path, QString *error);
