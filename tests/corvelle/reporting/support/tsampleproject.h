#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "trkproject.h"

// The sample project of the report tests: a project on SQLite, PostgreSQL or
// MariaDB filled by three real query runs (the real trovik, through
// vxQueryRun) of the demo engine, whose pages a local server serves.
//
// Engines (se): 100 "Corvelle demo search" (natural, en_US) and 101
// "Corvelle demo news" (news: the demo definition under another id), both in
// the category "Demo engines" and queried; never queried: 200 "Example
// Search UK" (en_UK), 201 "Exemple Recherche" (fr_CA), 202 "Example Search
// CA" (en_CA), 203 "Exemplo Busca" (pt_BR), all natural, and 204 "Example
// Shopping" (shopping, en_US).
// Keywords (category "Sample", in this order): "widgets", "example shop",
// "ten tips". Domains: example.com (the project's own, categories 1 and 2).
//
// Rankings 1 "First query", 2 "Second query", 3 "Third query", started (set
// after the runs) 2025-03-03T09:00:00, 2025-03-10T09:00:00 and
// 2025-03-17T09:00:00. Each queried both engines for the three keywords,
// three result pages each.
//
// The pages are the demo engine's (data/demo/pages) with these changes:
// - page 1 says "About 12,000 results" for "widgets", "About 9,500 results"
//   for "example shop" and "About 850 results" for "ten tips", and for "ten
//   tips" offers the spelling suggestion "ten top tips"; pages 2 and 3 give
//   no total.
// - page 1 lists its ten natural results (0 "Example Domain – Home"
//   www.example.com/, 1 docs.example.org, 2 shop.example.net, 3 "Ten tips for
//   better results" blog.example.com, 4 www.example.co.uk, 5
//   forum.example.org, 6 news.example.net, 7 "Pricing – Example"
//   www.example.com/pricing, 8 wiki.example.org, 9 support.example.net) in
//   this order per ranking:
//     ranking 1: 0 1 2 3 4 5 6 7 8 9
//     ranking 2: 7 1 2 3 4 5 6 0 8 9
//     ranking 3: 1 3 2 0 4 5 6 8 9 N, where N is "Example Domain – Welcome"
//                at https://www.example.com/ (the home page listed twice)
// Ads, pages 2 and 3 stay as the demo serves them.
class tSampleProject
{
public:
    tSampleProject();
    ~tSampleProject();

    tSampleProject(const tSampleProject &) = delete;
    tSampleProject &operator=(const tSampleProject &) = delete;

    // Makes and fills the project ("sqlite", "postgresql" or "mariadb") in
    // folder, as the program's "project" connection. False with skipReason()
    // when the server is not there, else with error(). Needs an application
    // object; links the built trovik beside the test program.
    bool open(const QString &backend, const QString &folder);
    void close();
    QString skipReason() const { return _project.skipReason(); }
    QString error() const { return _error; }
    tRkProject &project() { return _project; }

    static QStringList keywords();
    static QStringList rankingDates(); // "2025-03-03" ...

private:
    bool prepareEngines();
    bool fill();
    bool runQuery(const QString &name, int round, int engines, int keywords);

    struct Server;
    std::unique_ptr<Server> _server;
    tRkProject _project;
    QString _error;
};
