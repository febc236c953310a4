/*
 * Answers two separate questions about a host name's labels: whether one is a built-in top-level
 * domain, and whether a string stands in a list read from a text file. The built-in table becomes
 * a hash at first use and does not change afterwards. The file's list is read at the first lookup,
 * kept as a set, and published through an atomic pointer, so later lookups take no lock. Choosing
 * another file replaces the published list at once if one is in use, otherwise the choice waits
 * for the first lookup. Both tables are shared by the whole process, whichever object asks.
 */
#include "vxtld.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include "vxboundedfile.h"

namespace {

struct TopLevelDomain
{
    // Must be lower case and without a dot: the lookup lowers only the string it is given, so a
    // label with a capital here would never be found.
    const char *label;
    const char *name; // descriptive only; nothing looks it up
};

// The size is written out by hand. One row too many does not compile, but a size larger than the
// rows leaves null labels at the end, which would enter the hash as an empty string. Raise it
// together with the rows.
constexpr std::array<TopLevelDomain, 259> kTopLevelDomains = { {
    { "ac", "Ascension Island" },
    { "ad", "Andorra" },
    { "ae", "United Arab Emirates" },
    { "af", "Afghanistan" },
    { "ag", "Antigua and Barbuda" },
    { "ai", "Anguilla" },
    { "al", "Albania" },
    { "am", "Armenia" },
    { "an", "Netherlands Antilles" },
    { "ao", "Angola" },
    { "aq", "Antarctica" },
    { "ar", "Argentina" },
    { "as", "American Samoa" },
    { "at", "Austria" },
    { "au", "Australia" },
    { "aw", "Aruba" },
    { "az", "Azerbaijan" },
    { "ba", "Bosnia and Herzegovina" },
    { "bb", "Barbados" },
    { "bd", "Bangladesh" },
    { "be", "Belgium" },
    { "bf", "Burkina Faso" },
    { "bg", "Bulgaria" },
    { "bh", "Bahrain" },
    { "bi", "Burundi" },
    { "bj", "Benin" },
    { "bm", "Bermuda" },
    { "bn", "Brunei Darussalam" },
    { "bo", "Bolivia" },
    { "br", "Brazil" },
    { "bs", "Bahamas" },
    { "bt", "Bhutan" },
    { "bv", "Bouvet Island" },
    { "bw", "Botswana" },
    { "by", "Belarus" },
    { "bz", "Belize" },
    { "ca", "Canada" },
    { "cc", "Cocos (Keeling) Islands" },
    { "cd", "Congo, Democratic Republic of the" },
    { "cf", "Central African Republic" },
    { "cg", "Congo, Republic of" },
    { "ch", "Switzerland" },
    { "ci", "Cote d'Ivoire" },
    { "ck", "Cook Islands" },
    { "cl", "Chile" },
    { "cm", "Cameroon" },
    { "cn", "China" },
    { "co", "Colombia" },
    { "cr", "Costa Rica" },
    { "cs", "Czechoslovakia" },
    { "cu", "Cuba" },
    { "cv", "Cape Verde" },
    { "cx", "Christmas Island" },
    { "cy", "Cyprus" },
    { "cz", "Czech Republic" },
    { "de", "Germany" },
    { "dj", "Djibouti" },
    { "dk", "Denmark" },
    { "dm", "Dominica" },
    { "do", "Dominican Republic" },
    { "dz", "Algeria" },
    { "ec", "Ecuador" },
    { "ee", "Estonia" },
    { "eg", "Egypt" },
    { "eh", "Western Sahara" },
    { "er", "Eritrea" },
    { "es", "Spain" },
    { "et", "Ethiopia" },
    { "fi", "Finland" },
    { "fj", "Fiji" },
    { "fk", "Falkland Islands (Malvinas)" },
    { "fm", "Micronesia, Federated States of" },
    { "fo", "Faroe Islands" },
    { "fr", "France" },
    { "ga", "Gabon" },
    { "gd", "Grenada" },
    { "ge", "Georgia" },
    { "gf", "French Guiana" },
    { "gg", "Guernsey" },
    { "gh", "Ghana" },
    { "gi", "Gibraltar" },
    { "gl", "Greenland" },
    { "gm", "Gambia" },
    { "gn", "Guinea" },
    { "gp", "Guadeloupe" },
    { "gq", "Equatorial Guinea" },
    { "gr", "Greece" },
    { "gs", "South Georgia and the South Sandwich Islands" },
    { "gt", "Guatemala" },
    { "gu", "Guam" },
    { "gw", "Guinea-Bissau" },
    { "gy", "Guyana" },
    { "hk", "Hong Kong" },
    { "hm", "Heard and McDonald Islands" },
    { "hn", "Honduras" },
    { "hr", "Croatia" },
    { "ht", "Haiti" },
    { "hu", "Hungary" },
    { "id", "Indonesia" },
    { "ie", "Ireland" },
    { "il", "Israel" },
    { "im", "Isle of Man" },
    { "in", "India" },
    { "io", "British Indian Ocean Territory" },
    { "iq", "Iraq" },
    { "ir", "Iran" },
    { "is", "Iceland" },
    { "it", "Italy" },
    { "je", "Jersey" },
    { "jm", "Jamaica" },
    { "jo", "Jordan" },
    { "jp", "Japan" },
    { "ke", "Kenya" },
    { "kg", "Kyrgyzstan" },
    { "kh", "Cambodia" },
    { "ki", "Kiribati" },
    { "km", "Comoros" },
    { "kn", "Saint Kitts and Nevis" },
    { "kp", "Korea, Democratic People's Republic of" },
    { "kr", "Korea, Republic of" },
    { "kw", "Kuwait" },
    { "ky", "Cayman Islands" },
    { "kz", "Kazakhstan" },
    { "la", "Lao People's Democratic Republic" },
    { "lb", "Lebanon" },
    { "lc", "Saint Lucia" },
    { "li", "Liechtenstein" },
    { "lk", "Sri Lanka" },
    { "lr", "Liberia" },
    { "ls", "Lesotho" },
    { "lt", "Lithuania" },
    { "lu", "Luxembourg" },
    { "lv", "Latvia" },
    { "ly", "Libya" },
    { "ma", "Morocco" },
    { "mc", "Monaco" },
    { "md", "Moldova, Republic of" },
    { "mg", "Madagascar" },
    { "mh", "Marshall Islands" },
    { "mk", "Macedonia" },
    { "ml", "Mali" },
    { "mm", "Myanmar" },
    { "mn", "Mongolia" },
    { "mo", "Macau" },
    { "mp", "Northern Mariana Islands" },
    { "mq", "Martinique" },
    { "mr", "Mauritania" },
    { "ms", "Montserrat" },
    { "mt", "Malta" },
    { "mu", "Mauritius" },
    { "mv", "Maldives" },
    { "mw", "Malawi" },
    { "mx", "Mexico" },
    { "my", "Malaysia" },
    { "mz", "Mozambique" },
    { "na", "Namibia" },
    { "nc", "New Caledonia" },
    { "ne", "Niger" },
    { "nf", "Norfolk Island" },
    { "ng", "Nigeria" },
    { "ni", "Nicaragua" },
    { "nl", "Netherlands" },
    { "no", "Norway" },
    { "np", "Nepal" },
    { "nr", "Nauru" },
    { "nt", "Neutral Zone" },
    { "nu", "Niue" },
    { "nz", "New Zealand" },
    { "om", "Oman" },
    { "pa", "Panama" },
    { "pe", "Peru" },
    { "pf", "French Polynesia" },
    { "pg", "Papua New Guinea" },
    { "ph", "Philippines" },
    { "pk", "Pakistan" },
    { "pl", "Poland" },
    { "pm", "Saint Pierre and Miquelon" },
    { "pn", "Pitcairn Island" },
    { "pr", "Puerto Rico" },
    { "ps", "Palestinian Territories" },
    { "pt", "Portugal" },
    { "pw", "Palau" },
    { "py", "Paraguay" },
    { "qa", "Qatar" },
    { "re", "Reunion Island" },
    { "ro", "Romania" },
    { "ru", "Russian Federation" },
    { "rw", "Rwanda" },
    { "sa", "Saudi Arabia" },
    { "sb", "Solomon Islands" },
    { "sc", "Seychelles" },
    { "sd", "Sudan" },
    { "se", "Sweden" },
    { "sg", "Singapore" },
    { "sh", "Saint Helena" },
    { "si", "Slovenia" },
    { "sj", "Svalbard and Jan Mayen Islands" },
    { "sk", "Slovak Republic" },
    { "sl", "Sierra Leone" },
    { "sm", "San Marino" },
    { "sn", "Senegal" },
    { "so", "Somalia" },
    { "sr", "Suriname" },
    { "sv", "El Salvador" },
    { "st", "Sao Tome and Principe" },
    { "sy", "Syrian Arab Republic" },
    { "sz", "Swaziland" },
    { "tc", "Turks and Caicos Islands" },
    { "td", "Chad" },
    { "tf", "French Southern Territories" },
    { "tg", "Togo" },
    { "th", "Thailand" },
    { "tj", "Tajikistan" },
    { "tk", "Tokelau" },
    { "tm", "Turkmenistan" },
    { "tn", "Tunisia" },
    { "to", "Tonga" },
    { "tp", "East Timor" },
    { "tr", "Turkey" },
    { "tt", "Trinidad and Tobago" },
    { "tv", "Tuvalu" },
    { "tw", "Taiwan" },
    { "tz", "Tanzania" },
    { "ua", "Ukraine" },
    { "ug", "Uganda" },
    { "uk", "United Kingdom" },
    { "um", "US Minor Outlying Islands" },
    { "us", "United States" },
    { "uy", "Uruguay" },
    { "uz", "Uzbekistan" },
    { "va", "Holy See (Vatican City State)" },
    { "vc", "Saint Vincent and the Grenadines" },
    { "ve", "Venezuela" },
    { "vg", "Virgin Islands (British)" },
    { "vi", "Virgin Islands (USA)" },
    { "vn", "Vietnam" },
    { "vu", "Vanuatu" },
    { "wf", "Wallis and Futuna Islands" },
    { "ws", "Western Samoa" },
    { "ye", "Yemen" },
    { "yt", "Mayotte" },
    { "yu", "Yugoslavia" },
    { "za", "South Africa" },
    { "zm", "Zambia" },
    { "zw", "Zimbabwe" },
    { "com", "Commercial" },
    { "org", "Organization" },
    { "edu", "Educational" },
    { "int", "Int. Organizations" },
    { "gov", "US Government" },
    { "mil", "US Military" },
    { "net", "Network" },
    { "aero", "Air-transport industry" },
    { "biz", "Businesses" },
    { "coop", "Cooperatives" },
    { "info", "Information" },
    { "museum", "Museums" },
    { "name", "Individuals" },
    { "pro", "Accountants, lawyers, and physicians" },
} };

// The hash is built by the first caller; C++ makes other threads wait until the static is ready.
// After that it is only read, so lookups need no lock. The values point at string literals, which
// nobody has to free.
const QHash<QString, const char *> &topLevelDomains()
{
    static const QHash<QString, const char *> table = [] {
        QHash<QString, const char *> built;
        built.reserve(int(kTopLevelDomains.size()));
        for (const TopLevelDomain &d : kTopLevelDomains)
            built.insert(QString::fromLatin1(d.label), d.name);
        return built;
    }();
    return table;
}

// The list file is ours, so anything larger than this is not it.
constexpr qint64 kMaxListFileSize = 4 * 1024 * 1024;

using Entries = QSet<QString>;

// The mutex covers choosing, reading and publishing a list, while readers who find a list in
// current do without it. Once set, current points at the last element of all and does not become
// null again.
struct ListState
{
    QMutex mutex;
    QString fileName; // guarded by mutex; null: the program folder's file
    std::vector<std::unique_ptr<Entries>> all; // guarded by mutex; every list ever published
    std::atomic<const Entries *> current { nullptr };
};

// A static inside the function is built at first use, so code running during another file's static
// initialization can call this too.
ListState &listState()
{
    static ListState state;
    return state;
}

// One entry per line, exactly as written: only the line end (LF or CR LF)
// is removed.
std::unique_ptr<Entries> readList(const QString &fileName)
{
    auto entries = std::make_unique<Entries>();
    QByteArray data;
    // On a failed read the empty set is returned and gets published like any other list. The file
    // is then not tried again until setListFile() is called.
    if (!readBoundedFile(fileName, kMaxListFileSize, data))
        return entries;
    // Whatever follows the last line feed counts as a line too: "a\r\nb\n" gives "a", "b" and the
    // empty string.
    for (QByteArray line : data.split('\n')) {
        // One carriage return at most is dropped. Spaces and letter case stay, and they count in
        // the lookup; a line that occurs twice ends up as one entry.
        if (line.endsWith('\r'))
            line.chop(1);
        entries->insert(QString::fromUtf8(line));
    }
    return entries;
}

// Caller holds state.mutex. Lists are never freed: a reader on another
// thread may still hold the previous one.
const Entries *publish(ListState &state)
{
    // Tests for null, not for empty: a name that is empty but not null is passed on to readList()
    // as it is.
    const QString fileName = state.fileName.isNull() ? vxTLD::listFilePath() : state.fileName;
    // Growing the vector moves the owning pointers, not the sets, so addresses handed out earlier
    // stay valid.
    state.all.push_back(readList(fileName));
    const Entries *list = state.all.back().get();
    // The release store pairs with the acquire loads: a thread that sees the new pointer also sees
    // the completely filled set behind it.
    state.current.store(list, std::memory_order_release);
    return list;
}

// The reference stays good after the lock is released, even if another list is published
// meanwhile; the caller then simply finishes on the older one.
const Entries &entries()
{
    ListState &state = listState();
    if (const Entries *list = state.current.load(std::memory_order_acquire))
        return *list;
    QMutexLocker lock(&state.mutex);
    // Looks again under the lock. If two threads both found null above, the first publishes and
    // the second finds that list here; without this check it would read the file a second time and
    // keep another copy.
    if (const Entries *list = state.current.load(std::memory_order_acquire))
        return *list;
    return *publish(state);
}

} // namespace

vxTLD::vxTLD()
{
    // Builds the hash now, so that the first contains() does not have to.
    topLevelDomains();
}

vxTLD::~vxTLD() = default;

bool vxTLD::contains(const QString &label) const
{
    // The whole string is the key: "COM" is found as "com", but ".com" and "co.uk" are not, since
    // no label has a dot.
    return topLevelDomains().contains(label.toLower());
}

// Unlike contains(), this compares exactly, letter case included. The first call may read the
// file, and other threads asking for the first time wait for it.
bool vxTLD::isListed(const QString &label)
{
    return entries().contains(label);
}

// Worked out anew at each call. For a program in /opt/app the result is /opt/app/tld-subs.txt;
// /proc/self/exe is a link, which canonicalPath() resolves to the real program's folder.
QString vxTLD::listFilePath()
{
    // Without an application object (benchmarks), the running file says the same.
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return folder + QLatin1String("/tld-subs.txt");
}

// A null name goes back to the program folder's file. Giving the same name again, once a list is
// in use, rereads the file; each such call keeps one more set in memory until the process ends.
void vxTLD::setListFile(const QString &fileName)
{
    ListState &state = listState();
    QMutexLocker lock(&state.mutex);
    state.fileName = fileName;
    // Before the first lookup storing the name is enough, as entries() will read it. Afterwards
    // entries() no longer looks at the name, so the new list has to be published here, with the
    // mutex still held as publish() requires.
    if (state.current.load(std::memory_order_acquire))
        publish(state);
}
