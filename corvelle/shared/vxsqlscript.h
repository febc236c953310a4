#pragma once

#include <QStringList>

#include "vxsqlerror.h"

class QSqlError;
class QSqlQuery;

// Reads the SQL script fileName of the "sql" folder, in the variant for the
// default locale (vxFolders::localeFileName), as statements for driver (a
// driver id as vxProject::driver gives it): comment blocks dropped, "DRIVER"
// word replacements and "IF(" driver conditions applied, TODAY_DATE and
// TODAY_TIME filled in; a statement ends at an empty line. When the script is
// found and opens, statements is emptied and filled; otherwise it is returned
// as passed and nothing is reported.
QStringList &readSqlScript(QStringList &statements, const QString &fileName, const QString &driver);
