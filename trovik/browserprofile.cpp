/*
 * Builds the run's request headers in the shared currentBrowser. setupBrowser works in layers:
 * built-in defaults first, then a profile drawn from the file, which replaces them as a whole,
 * then the headers of the options, which win over both. A layer that yields nothing leaves the one
 * before it in force. The locale is worked out first, since the defaults and the profile's
 * placeholders both take it.
 */
#include "browserprofile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "eosearchengine.h"
#include "sesearchengine.h"
#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxrand.h"

uaBrowser currentBrowser;

namespace {

const QString profilesFileName = QStringLiteral("ua.xml");

// ua.xml is small; anything far larger is not a profile file.
constexpr qint64 maxProfilesSize = 16 * 1024 * 1024;

// Clears first, so nothing of an earlier profile survives a second setup. Header keys are lower
// case, as _HeaderOrder spells them.
void setDefaults(uaBrowser &browser, const QString &locale)
{
    browser.clear();
    browser._Version = QStringLiteral("6.0");
    browser._Platform = QStringLiteral("win");
    browser._HeaderOrder
        = QStringLiteral("accept,referer,accept-language,accept-encoding,user-agent,host,connection,cookie");
    browser.uaHeaders[QStringLiteral("user-agent")]
        = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)");
    browser.uaHeaders[QStringLiteral("accept")] = QStringLiteral(
        "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-powerpoint, application/vnd.ms-excel, application/msword, */*");
    browser.uaHeaders[QStringLiteral("accept-language")] = locale;
    browser.uaHeaders[QStringLiteral("connection")] = QStringLiteral("Keep-Alive");
}

// The chosen profile, or null when the file gives none.
const uaBrowser *chooseProfile(const uaBrowserClass &classes, const QString &browserClass)
{
    // The random fallback below steps from begin() and needs at least one class to land on.
    if (classes.empty())
        return nullptr;
    auto chosen = classes.find(browserClass.toLower());
    // A class name the file does not have gives way to a random class instead of ending the
    // search.
    if (chosen == classes.end())
        chosen = std::next(classes.begin(), randomIndex(unsigned(classes.size())));
    const uaBrowsers &profiles = chosen->second;
    if (profiles.empty())
        return nullptr;
    // Points into classes, so the caller must copy the profile while classes still lives, as
    // setupBrowser does.
    return &profiles[randomIndex(unsigned(profiles.size()))];
}

} // namespace

QString runLocale(const seSearchEngine &engine)
{
    // Both sources get the same spelling, because localeCountry looks for "-" only.
    QString locale = engine._Locale.toLower().replace(u'_', u'-');
    if (locale.isEmpty())
        locale = QLocale::system().name().toLower().replace(u'_', u'-');
    return locale;
}

QString browserProfilesPath()
{
    if (folders) {
        const QString inData = folders->dataFilePath(profilesFileName);
        if (QFileInfo::exists(inData))
            return inData;
        // Returned without a check; if no file is there, reading it fails and setupBrowser keeps
        // the defaults.
        return folders->filePath(QStringLiteral("app"), profilesFileName);
    }
    return QCoreApplication::applicationDirPath() + u'/' + profilesFileName;
}

void setupBrowser(const eoSearchEngine &options, const seSearchEngine &engine)
{
    setupBrowser(options, engine, browserProfilesPath());
}

void setupBrowser(const eoSearchEngine &options, const seSearchEngine &engine, const QString &profilesPath)
{
    const QString locale = runLocale(engine);
    setDefaults(currentBrowser, locale);

    QByteArray bytes;
    if (readBoundedFile(profilesPath, maxProfilesSize, bytes)) {
        uaBrowserClass classes;
        // The file is Latin-1 whatever its declaration says.
        QString text;
        QString why;
        // On a decoding failure classes stays empty, so chooseProfile gives null and the defaults
        // stand.
        if (vxXml::decode(bytes, text, &why, vxXml::TextDecoder::Form::Latin1))
            classes.fromString(text);
        else
            qDebug().noquote() << QStringLiteral("%1 in %2").arg(why, QLatin1String(uaBrowserClass::xmlTag));
        if (const uaBrowser *profile = chooseProfile(classes, engine._Browser)) {
            // Replaces the defaults whole: a header the profile lacks is not filled in from
            // setDefaults.
            currentBrowser = *profile;
            for (auto &header : currentBrowser.uaHeaders)
                header.second = substituteLocale(header.second, locale);
        }
    }

    // Runs after the placeholder pass, so the text of an option's header is kept as given.
    for (const auto &header : options.eoHeaders)
        currentBrowser.uaHeaders[header.first] = header.second;
}

unsigned randomIndex(unsigned n)
{
    if (n == 0)
        return 0;
    vxSrand(unsigned(QDateTime::currentSecsSinceEpoch()));
    // The first draw after seeding is dropped; the second one picks.
    vxRand();
    return randomIndex(n, vxRand());
}

unsigned randomIndex(unsigned n, int r)
{
    if (n == 0)
        return 0;
    // Counts above the generator's range would divide by zero, and for many
    // counts r / (32767 / n) runs past n - 1: keep it in range.
    const unsigned divisor = std::max(1u, unsigned(vxRandMax) / n);
    // With n = 10 the divisor is 3276, so r = 32767 gives 10 and is capped to 9.
    return std::min(unsigned(r) / divisor, n - 1);
}

// With "en-us" the three placeholders become "en-us", "us" and "en"; with "de", which has no dash,
// all three become "de".
QString substituteLocale(const QString &text, const QString &locale)
{
    QString result = text;
    result.replace(QLatin1String("[[locale]]"), locale);
    result.replace(QLatin1String("[[country]]"), localeCountry(locale));
    result.replace(QLatin1String("[[language]]"), localeLanguage(locale));
    return result;
}

QString localeCountry(const QString &locale)
{
    const qsizetype dash = locale.indexOf(u'-');
    return (dash < 0 ? locale : locale.mid(dash + 1)).toLower();
}

QString localeLanguage(const QString &locale)
{
    return locale.left(2).toLower();
}
