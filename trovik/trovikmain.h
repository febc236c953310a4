#pragma once

#include <QByteArray>
#include <QString>

class eoSearchEngine;

// The query program's control flow, once the application object, the
// folders object and the command line exist (see main.cpp). Returns the
// process exit code:
//   0 done (also after -help and -version)   1 no -results outside the test mode
//   2 no -options                            3 the options file cannot be opened
//   4 engine id below 1                      5 engine file missing, download failed
//   6 no result page could be fetched        7 the results file cannot be written
//   8 engine file missing, updates blocked   9 the -engine file cannot be opened
int runTrovik();

// The options of the test mode (-engine with -keywords).
eoSearchEngine setupTestOptions(int engineId, const QString &keywords, int keywordId);

// Printed for -help and -version, exactly.
QByteArray trovikHelpText();
QByteArray trovikVersionText();
