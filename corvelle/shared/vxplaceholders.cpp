/*
 * Expands placeholders in two passes over one working copy of the text: first the table of named
 * ones, whose values come from the project, the user's settings or the given moment, then the date
 * parts. Each replacement works on the result of those before it, so a value that itself holds a
 * later placeholder gets that expanded too, while an earlier one stays as it is. The short
 * overload only supplies the clock and the system locale.
 */
#include "vxplaceholders.h"

#include <QCoreApplication>

#include "vxproject.h"
#include "vxuserkeys.h"

namespace {

enum class Source
{
    Title,
    DateTime,
    Time,
    Date,
    Connection,
    Company,
    FirstName,
    LastName,
    Contact,
    Email,
    BaseName,
    DirPath,
};

struct NamedPlaceholder
{
    // The untranslated key; it is translated at each expansion, so the match follows the
    // translation installed then.
    const char *text;
    Source source;
};

// Replacement order matters to texts that a value brings in, so it is fixed.
constexpr NamedPlaceholder kNamed[] = {
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[project]]"), Source::Title },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[datetime]]"), Source::DateTime },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[time]]"), Source::Time },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[date]]"), Source::Date },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[connection]]"), Source::Connection },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[company]]"), Source::Company },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[first_name]]"), Source::FirstName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[last_name]]"), Source::LastName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[contact]]"), Source::Contact },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[email]]"), Source::Email },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[project_name]]"), Source::BaseName },
    { QT_TRANSLATE_NOOP("vxReportBuilder", "[[project_path]]"), Source::DirPath },
};

// Placeholder "[[<code>]]" is today's date formatted with <code>.
constexpr const char *kDateParts[] = { "d", "dd", "ddd", "dddd", "M", "MM", "MMM", "MMMM", "yy", "yyyy" };

QString namedValue(Source source, const QDateTime &now, const QLocale &locale)
{
    switch (source) {
    case Source::Title:
        return currentProject.title();
    case Source::DateTime:
        return locale.toString(now, QLocale::ShortFormat);
    case Source::Time:
        return locale.toString(now.time(), QLocale::ShortFormat);
    case Source::Date:
        return locale.toString(now.date(), QLocale::ShortFormat);
    case Source::Connection:
        return currentProject.displayText();
    case Source::Company:
        return vxUserKeys::company.value();
    case Source::FirstName:
        return vxUserKeys::firstName.value();
    case Source::LastName:
        return vxUserKeys::lastName.value();
    case Source::Contact:
        // The blank stays even when a name is empty: with no last name the value ends in a blank.
        return vxUserKeys::firstName.value() + QLatin1Char(' ') + vxUserKeys::lastName.value();
    case Source::Email:
        return vxUserKeys::email.value();
    case Source::BaseName:
        return currentProject.baseName();
    case Source::DirPath:
        return currentProject.dirPath();
    }
    return QString();
}

} // namespace

QString expandPlaceholders(const QString &text)
{
    // The clock is read once per call, so the date and time within one text agree; notifyMail
    // expands each field by a call of its own, so its fields can differ.
    return expandPlaceholders(text, QDateTime::currentDateTime(), QLocale::system());
}

QString expandPlaceholders(const QString &text, const QDateTime &now, const QLocale &locale)
{
    QString result = text;
    for (const NamedPlaceholder &named : kNamed) {
        const QString placeholder = QCoreApplication::translate("vxReportBuilder", named.text);
        // Looks first, so a project or settings value is fetched only for a placeholder the text
        // holds.
        if (result.contains(placeholder, Qt::CaseInsensitive))
            result.replace(placeholder, namedValue(named.source, now, locale), Qt::CaseInsensitive);
    }
    const QDate today = now.date();
    for (const char *code : kDateParts) {
        const QString format = QLatin1String(code);
        // The closing brackets keep "[[d]]" from matching inside "[[dd]]". On 5 March 2024
        // "[[yyyy]]-[[MM]]-[[dd]]" becomes "2024-03-05"; "[[mm]]" is the month as well, since case
        // is ignored.
        const QString placeholder = QLatin1String("[[") + format + QLatin1String("]]");
        if (result.contains(placeholder, Qt::CaseInsensitive))
            result.replace(placeholder, locale.toString(today, format), Qt::CaseInsensitive);
    }
    return result;
}
