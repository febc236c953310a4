#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Fills the double-bracket placeholders of texts the user writes for unattended
// work and reports (file names, mail subjects and messages, program arguments):
// the open project ("[[project]]", "[[connection]]", "[[project_name]]",
// "[[project_path]]"), the moment ("[[datetime]]", "[[date]]", "[[time]]" in
// the system locale's short formats; "[[d]]" .. "[[dddd]]", "[[M]]" ..
// "[[MMMM]]", "[[yy]]", "[[yyyy]]") and the user's details ("[[company]]",
// "[[first_name]]", "[[last_name]]", "[[contact]]", "[[email]]").
//
// Placeholders match without regard to case and are replaced one after the
// other in that fixed order, every occurrence each time. The twelve named ones
// are looked for in their translated form (context "vxReportBuilder"); the date
// parts are fixed. Reads the settings and currentProject: GUI thread.
QString expandPlaceholders(const QString &text);

// The same at a given moment, with a given locale's names and formats.
QString expandPlaceholders(const QString &text, const QDateTime &now, const QLocale &locale);
