#pragma once

#include <QString>

#include "uabrowserclass.h"

class eoSearchEngine;
class seSearchEngine;

// The browser profile of the run: its headers go out with every request and
// its _HeaderOrder is the HTTP client's header order. Filled by setupBrowser.
extern uaBrowser currentBrowser;

// Defaults, then a random profile of the engine's browser class from
// "ua.xml" (browserProfilesPath), locale placeholders replaced, then the
// options' headers laid over it. A missing, unreadable or empty file keeps
// the defaults.
void setupBrowser(const eoSearchEngine &options, const seSearchEngine &engine);
void setupBrowser(const eoSearchEngine &options, const seSearchEngine &engine, const QString &profilesPath);

// "ua.xml" of the data folder when present there, else the program folder's.
QString browserProfilesPath();

// The run's locale: the engine's _Locale (else the system locale's name) in
// lower case with "_" as "-": "en_US" -> "en-us".
QString runLocale(const seSearchEngine &engine);

// An index 0..n-1 from a draw of the 15-bit generator seeded with the time in
// whole seconds (0 when n is 0). The second form takes the draw r.
unsigned randomIndex(unsigned n);
unsigned randomIndex(unsigned n, int r);

// "[[locale]]" -> locale, "[[country]]" -> localeCountry, "[[language]]" -> localeLanguage.
QString substituteLocale(const QString &text, const QString &locale);
// The part after the first "-" (all of it when there is none), lower case.
QString localeCountry(const QString &locale);
// The first two characters, lower case.
QString localeLanguage(const QString &locale);
