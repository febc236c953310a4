#include "vxcustomreportoutline.h"

#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QStringView>

#include "crcustomreport.h"
#include "vxreportfileindex.h"
#include "vxsqldigest.h"
#include "vxxmlbinding.h"
#include "vxxmlmarkup.h"

namespace {

using vxXml::MarkupScanner;

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Past the '>' of the tag whose name ends at from, quoted values skipped as
// the scanner skips them; -1 when the text ends first (the scanner reports a
// tag the whole text ends inside as it stands).
qsizetype tagEnd(const QString &text, qsizetype from)
{
    char16_t quote = 0;
    for (qsizetype at = from; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return at + 1;
        }
    }
    return -1;
}

// Text the reader takes as it stands: no markup, no reference, no line end
// it would normalise, and blank only where XML calls it blank.
bool isPlain(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'<' || c == u'&' || c == u'\r' || (c.isSpace() && !isXmlSpace(c)))
            return false;
    }
    return true;
}

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!isXmlSpace(c))
            return false;
    }
    return true;
}

// The settings: well nested below one crReportSettings element, and where its
// name, title and sub-title elements lie.
struct SettingsScan
{
    struct Field
    {
        QStringView name;
        qsizetype start = 0; // of its start tag
        qsizetype contentStart = 0;
        qsizetype contentEnd = 0; // where its end tag starts
        qsizetype end = 0; // past its end tag
    };

    explicit SettingsScan(const QString &text)
        : text(text)
    { }

    const QString &text;
    int maxDepth = vxXml::depthOf<crReportSettings>();
    qsizetype markupAt = 0;
    std::vector<QStringView> open;
    bool rootSeen = false;
    bool broken = false;
    bool unsure = false;
    std::vector<Field> fields;
    Field field; // the one open, when field.name is not empty

    static bool isIdentityField(QStringView name)
    {
        return name == u"_Name" || name == u"_Title" || name == u"_SubTitle";
    }

    void markup(qsizetype at) { markupAt = at; }
    bool declaration(const MarkupScanner::Declaration &declaration)
    {
        // Declarations would change what the text reads as.
        unsure = declaration.subset || !declaration.wellFormed;
        return !unsure;
    }
    bool tag(const MarkupScanner::Tag &tag)
    {
        const qsizetype end = tagEnd(text, tag.nameEnd);
        if (end < 0)
            return stop(broken);
        const QStringView name = QStringView(text).mid(tag.nameStart, tag.nameEnd - tag.nameStart);
        if (tag.closing) {
            if (open.empty() || open.back() != name)
                return stop(broken);
            open.pop_back();
            if (open.size() == 1 && !field.name.isEmpty()) {
                field.contentEnd = markupAt;
                field.end = end;
                fields.push_back(field);
                field = Field();
            }
            return true;
        }
        if (open.empty()) {
            if (rootSeen || name != u"crReportSettings")
                return stop(broken);
            rootSeen = true;
        } else if (open.size() == 1 && isIdentityField(name)) {
            field.name = name;
            field.start = markupAt;
            field.contentStart = field.contentEnd = end;
            field.end = end;
            if (tag.empty) {
                fields.push_back(field);
                field = Field();
            }
        }
        if (tag.empty)
            return true;
        if (int(open.size()) >= maxDepth)
            return stop(unsure);
        open.push_back(name);
        return true;
    }

    bool stop(bool &why)
    {
        why = true;
        return false;
    }
};

// Name, title and sub-title as the reader takes them: from the first element
// of each name whose first node is text. Plain ones are taken as they stand;
// others are read by the reader itself from those elements alone.
bool readIdentityFields(
    const QString &text, const std::vector<SettingsScan::Field> &fields, crReportSettings &settings)
{
    bool plain = true;
    for (const SettingsScan::Field &field : fields) {
        if (!isPlain(QStringView(text).mid(field.contentStart, field.contentEnd - field.contentStart))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        for (const SettingsScan::Field &field : fields) {
            const QStringView content
                = QStringView(text).mid(field.contentStart, field.contentEnd - field.contentStart);
            // An empty element, or one of blanks alone, has no text node.
            if (content.isEmpty() || isBlank(content))
                continue;
            QString *value = field.name == u"_Name" ? &settings._Name
                : field.name == u"_Title"           ? &settings._Title
                                                    : &settings._SubTitle;
            if (value->isNull())
                *value = content.toString();
        }
        return true;
    }
    QString elements = QStringLiteral("<crReportSettings>");
    for (const SettingsScan::Field &field : fields)
        elements += QStringView(text).mid(field.start, field.end - field.start);
    elements += QStringLiteral("</crReportSettings>");
    return settings.fromString(elements);
}

// The root tag of the columns: one crPositionSummary start tag, which holds
// the layout type and style.
struct ColumnsScan
{
    explicit ColumnsScan(const QString &text)
        : text(text)
    { }

    const QString &text;
    qsizetype markupAt = 0;
    bool broken = false;
    bool unsure = false;
    bool found = false;
    qsizetype start = 0;
    qsizetype nameEnd = 0;
    qsizetype end = 0;

    void markup(qsizetype at) { markupAt = at; }
    bool declaration(const MarkupScanner::Declaration &declaration)
    {
        // One the parser refuses: the columns do not parse.
        broken = !declaration.wellFormed;
        unsure = declaration.subset;
        return !broken && !unsure;
    }
    bool tag(const MarkupScanner::Tag &tag)
    {
        end = tagEnd(text, tag.nameEnd);
        if (end < 0)
            broken = true;
        else if (tag.closing
            || QStringView(text).mid(tag.nameStart, tag.nameEnd - tag.nameStart) != u"crPositionSummary")
            broken = true;
        else
            found = true;
        start = markupAt;
        nameEnd = tag.nameEnd;
        return false;
    }
};

// Layout type and style from the root tag's attributes, as the reader takes
// them; false when the tag holds what only the reader can tell.
bool readLayout(const QString &text, const ColumnsScan &scan, int &type, int &style)
{
    qsizetype last = scan.end - 1; // its '>'
    if (text.at(last - 1) == u'/')
        --last;
    QString typeText;
    QString styleText;
    bool plain = true;
    std::vector<QStringView> names;
    qsizetype at = scan.nameEnd;
    while (plain) {
        while (at < last && isXmlSpace(text.at(at)))
            ++at;
        if (at >= last)
            break;
        const qsizetype nameStart = at;
        while (at < last && !isXmlSpace(text.at(at)) && text.at(at) != u'=')
            ++at;
        const QStringView name = QStringView(text).mid(nameStart, at - nameStart);
        while (at < last && isXmlSpace(text.at(at)))
            ++at;
        if (at >= last || text.at(at) != u'=' || name.isEmpty()) {
            plain = false;
            break;
        }
        ++at;
        while (at < last && isXmlSpace(text.at(at)))
            ++at;
        const QChar quote = at < last ? text.at(at) : QChar();
        if (quote != u'"' && quote != u'\'') {
            plain = false;
            break;
        }
        const qsizetype valueEnd = text.indexOf(quote, at + 1);
        if (valueEnd < 0 || valueEnd >= last) {
            plain = false;
            break;
        }
        const QStringView value = QStringView(text).mid(at + 1, valueEnd - at - 1);
        at = valueEnd + 1;
        for (QStringView seen : names)
            plain = plain && seen != name;
        names.push_back(name);
        // References and blanks are normalised by the reader.
        for (const QChar c : value)
            plain = plain && c != u'&' && c != u'<' && !isXmlSpace(c);
        if (name == u"_Type")
            typeText = value.toString();
        else if (name == u"_Style")
            styleText = value.toString();
    }
    if (plain) {
        type = vxXml::detail::parseScalar<int>(typeText);
        style = vxXml::detail::parseScalar<int>(styleText);
        return true;
    }
    QString tag = text.mid(scan.start, scan.end - scan.start);
    if (!tag.endsWith(QLatin1String("/>")))
        tag += QStringLiteral("</crPositionSummary>");
    crPositionSummary columns;
    if (!columns.fromString(tag))
        return false;
    type = columns._Type;
    style = columns._Style;
    return true;
}

QString damageText(const char *text)
{
    return QCoreApplication::translate("vxReportManager", text);
}

} // namespace

vxCustomReportOutline vxCustomReportOutline::read(const QString &rs, const QString &rcStart, bool rcWhole)
{
    vxCustomReportOutline outline;
    crCustomReport identified;
    bool settingsRead = false;
    if (!rs.isEmpty()) {
        // Settings past the bounds of a whole definition: as building says.
        crCustomReport::Check check;
        if (!check.add<crReportSettings>(rs)) {
            outline.damage = damageText("it holds %1").arg(check.refusal());
            return outline;
        }
        // The parser's verdict: damage that only it sees (a repeated or
        // unquoted attribute, a character XML forbids) shows here as it
        // shows once the report is built.
        QString root;
        if (!vxXml::parses(rs, &root) || root != QLatin1String(crReportSettings::xmlTag)) {
            outline.damage = damageText("its settings do not parse");
            return outline;
        }
        SettingsScan settings(rs);
        MarkupScanner scanner;
        scanner.scan(rs, true, settings);
        // Settings that parse but that the scan does not follow tell no
        // identity.
        settingsRead = !settings.unsure && !settings.broken && settings.rootSeen && settings.open.empty()
            && readIdentityFields(rs, settings.fields, identified.crReportSettings);
    }
    if (rcStart.isEmpty())
        return outline;
    ColumnsScan columns(rcStart);
    MarkupScanner scanner;
    // Short of the whole text, a tag cut off at the end is no tag yet.
    scanner.scan(rcStart, rcWhole, columns);
    if (columns.broken || (!columns.found && !columns.unsure && rcWhole)) {
        outline.damage = damageText("its columns do not parse");
        return outline;
    }
    if (!columns.found
        || !readLayout(
            rcStart, columns, identified.crPositionSummary._Type, identified.crPositionSummary._Style))
        return outline;
    outline.type = identified.crPositionSummary._Type;
    if (settingsRead)
        outline.identity = vxReportFileIndex::identity(identified);
    return outline;
}

QString vxCustomReportOutline::columnsStart(const QString &rc)
{
    const qsizetype wanted = columnsStartSize + 1;
    if (rc.size() <= wanted)
        return rc;
    // A pair of surrogates is one character.
    qsizetype at = 0;
    for (qsizetype characters = 0; characters < wanted && at < rc.size(); ++characters)
        at += rc.at(at).isHighSurrogate() && at + 1 < rc.size() && rc.at(at + 1).isLowSurrogate() ? 2 : 1;
    return rc.left(at);
}

vxCustomReportOutline vxCustomReportOutline::ofStart(const QString &rs, const QString &rcStart)
{
    qsizetype characters = rcStart.size();
    for (qsizetype at = 0; characters > columnsStartSize && at + 1 < rcStart.size(); ++at) {
        if (rcStart.at(at).isHighSurrogate() && rcStart.at(at + 1).isLowSurrogate())
            --characters;
    }
    return read(rs, rcStart, characters <= columnsStartSize);
}

vxCustomReportOutline vxCustomReportOutline::ofTexts(const QString &rs, const QString &rc)
{
    // As the tree reads them, so that both agree on a text past the start.
    return ofStart(rs, columnsStart(rc));
}

QByteArray vxCustomReportOutline::digestOf(const QSqlDatabase &db, const QString &rs, const QString &rcStart)
{
    return vxSqlDigest::of(db, rs) + vxSqlDigest::of(db, rcStart);
}

namespace {

// "2;digest;type;identity in hex;damage": the damage last, as it may hold
// anything but a line end (none of its texts has one).
constexpr QStringView kStoredVersion = u"2";
constexpr int kIdentitySize = 32;
constexpr int kLongestDigest = 64;

} // namespace

QString vxCustomReportOutline::toStored() const
{
    QString text = kStoredVersion.toString();
    text += u';';
    text += QLatin1String(digest);
    text += u';';
    text += QString::number(type);
    text += u';';
    text += QLatin1String(identity.toHex());
    text += u';';
    QString said = damage;
    said.replace(u'\n', u' ').replace(u'\r', u' ');
    text += said;
    return text;
}

namespace {

// The type of a stored outline: a plain number of a few digits is read here,
// anything else as a number is (signs, blanks), which takes far longer.
bool storedType(QStringView text, int &type)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 9) {
        bool ok = false;
        type = text.toInt(&ok);
        return ok;
    }
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            bool ok = false;
            type = text.toInt(&ok);
            return ok;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    type = negative ? -value : value;
    return true;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

bool vxCustomReportOutline::fromStored(const QString &stored, vxCustomReportOutline &outline)
{
    const QStringView text(stored);
    const qsizetype versionEnd = text.indexOf(u';');
    if (versionEnd < 0 || text.left(versionEnd) != kStoredVersion)
        return false;
    // The digest is only compared: one that is not the database's makes the
    // outline again.
    const qsizetype digestEnd = text.indexOf(u';', versionEnd + 1);
    const QStringView digest = text.mid(versionEnd + 1, digestEnd - versionEnd - 1);
    if (digestEnd < 0 || digest.isEmpty() || digest.size() > kLongestDigest)
        return false;
    const qsizetype typeEnd = text.indexOf(u';', digestEnd + 1);
    if (typeEnd < 0)
        return false;
    const qsizetype identityEnd = text.indexOf(u';', typeEnd + 1);
    if (identityEnd < 0)
        return false;
    int type = 0;
    if (!storedType(text.mid(digestEnd + 1, typeEnd - digestEnd - 1), type) || type < -1)
        return false;
    const QStringView hex = text.mid(typeEnd + 1, identityEnd - typeEnd - 1);
    if (!hex.isEmpty() && hex.size() != 2 * kIdentitySize)
        return false;
    // Lower-case digits only, decoded in the same pass.
    QByteArray identity = QByteArray::fromHex(QByteArray()); // none, as decoding none gives it
    if (!hex.isEmpty()) {
        identity = QByteArray(kIdentitySize, Qt::Uninitialized);
        char *byte = identity.data();
        for (qsizetype at = 0; at < hex.size(); at += 2) {
            const int high = hexValue(hex.at(at).unicode());
            const int low = hexValue(hex.at(at + 1).unicode());
            if (high < 0 || low < 0)
                return false;
            *byte++ = char(high << 4 | low);
        }
    }
    const QStringView damage = text.mid(identityEnd + 1);
    // A damaged report tells nothing else.
    if (!damage.isEmpty() && (type != -1 || !identity.isEmpty()))
        return false;
    outline.type = type;
    outline.identity = std::move(identity);
    outline.damage = damage.toString();
    outline.digest = digest.toLatin1();
    return true;
}

namespace {

QMutex columnsMutex;
QHash<QString, bool> columnsKnown;

QString columnsKey(const QSqlDatabase &db, const QString &prefix)
{
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(db.connectionName(), db.databaseName(), db.hostName(), QString::number(db.port()), prefix);
}

} // namespace

bool vxCustomReportOutline::isStored(const QSqlDatabase &db, const QString &prefix)
{
    const QString key = columnsKey(db, prefix);
    {
        QMutexLocker locker(&columnsMutex);
        const auto it = columnsKnown.constFind(key);
        if (it != columnsKnown.cend())
            return *it;
    }
    // The catalogue, not a failing statement: that would end a PostgreSQL
    // transaction.
    const QString table = prefix + QStringLiteral("custom_reports");
    const QSqlRecord record = db.record(table);
    const bool stored = record.indexOf(columnName()) >= 0;
    // A table that is not there yet tells nothing.
    if (!record.isEmpty())
        remember(db, prefix, stored);
    return stored;
}

void vxCustomReportOutline::remember(const QSqlDatabase &db, const QString &prefix, bool stored)
{
    QMutexLocker locker(&columnsMutex);
    columnsKnown.insert(columnsKey(db, prefix), stored);
}

void vxCustomReportOutline::forgetColumns()
{
    QMutexLocker locker(&columnsMutex);
    columnsKnown.clear();
}
