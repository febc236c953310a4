/*
 * Guards the reading of a report definition and moves it to and from disk. readFile() loads the
 * bytes and passes them to fromCompressed(), which inflates them, runs the text through a Check
 * and parses it only if no bound is passed. Check keeps running totals, so several texts added to
 * one instance share the same limits. _refusal is cleared at the start of each read and filled
 * only when a bound stops it.
 */
#include "crcustomreport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include "vxsavefile.h"

#include "vxboundedfile.h"

namespace {

// The order must match the list of limits in Check's constructor, which is given in this same
// sequence.
enum Kind
{
    Columns,
    Conditions,
    Rules,
    Rankings,
    Categories,
    LegendLines,
    CaseValues
};

template <class T> vxXml::BoundsCounter::ItemBound itemsOf(Kind kind)
{
    return { QLatin1String(T::xmlTag),
        QLatin1String(vxXml::detail::ContainerKind<typename T::vxXmlStd>::typeName), kind };
}

QString translated(const char *text)
{
    return QCoreApplication::translate("crCustomReport", text);
}

QString tooMuchText()
{
    return translated("more than %1 bytes of text").arg(crCustomReport::maxTextSize);
}

// The length of text in UTF-8, counted only as far as limit: past it, limit + 1.
qsizetype utf8Size(QStringView text, qsizetype limit)
{
    // A UTF-16 unit takes one to three bytes, a surrogate pair four.
    qsizetype size = text.size();
    // The size starts at one byte per unit, so only the extra is added: U+00E9 gives 1 + 1, U+20AC
    // 1 + 2, and each half of a surrogate pair 1 + 1, four for the pair.
    for (const QChar c : text) {
        if (size > limit)
            return limit + 1;
        const char16_t u = c.unicode();
        if (u >= 0x80)
            size += u < 0x800 || QChar::isSurrogate(u) ? 1 : 2;
    }
    return size > limit ? limit + 1 : size;
}

} // namespace

// Both emphasis forms count as Rules, so old and new rules together share maxRules.
crCustomReport::Check::Check()
    : _counter(maxElements,
        { itemsOf<crColumns>(Columns), itemsOf<crFilter>(Conditions), itemsOf<crEmphasize>(Rules),
            itemsOf<crEmphasize2>(Rules), itemsOf<crSelected>(Rankings), itemsOf<crCategories>(Categories),
            itemsOf<crLegend>(LegendLines), itemsOf<crWhenThens>(CaseValues) },
        { maxColumns, maxConditions, maxRules, maxRankings, maxCategories, maxLegendLines, maxCaseValues },
        maxAttributes)
{ }

bool crCustomReport::Check::scan(const QString &text, int maxDepth)
{
    _maxDepth = maxDepth;
    // Sticky: once too long, later texts are refused as well, and the remainder passed below is
    // never negative.
    if (_tooLong)
        return false;
    _textSize += utf8Size(text, maxTextSize - _textSize);
    if (_textSize > maxTextSize) {
        _tooLong = true;
        return false;
    }
    return _counter.scan(text, maxDepth);
}

QString crCustomReport::Check::refusal() const
{
    if (_tooLong)
        return tooMuchText();
    switch (_counter.exceeded()) {
    case vxXml::BoundsCounter::Nothing:
        return QString();
    case vxXml::BoundsCounter::Depth:
        return translated("elements nested deeper than %1 levels").arg(_maxDepth);
    case vxXml::BoundsCounter::Elements:
        return translated("more than %1 elements").arg(maxElements);
    case vxXml::BoundsCounter::Attributes:
        return translated("more than %1 attributes in one element").arg(maxAttributes);
    case vxXml::BoundsCounter::Declarations:
        return translated("declarations in its document type");
    case vxXml::BoundsCounter::Items:
        break;
    }
    // Only an exceeded item count gets here; the other cases have returned.
    switch (_counter.exceededKind()) {
    case Columns:
        return translated("more than %1 columns").arg(maxColumns);
    case Conditions:
        return translated("more than %1 filter conditions").arg(maxConditions);
    case Rules:
        return translated("more than %1 emphasis rules").arg(maxRules);
    case Rankings:
        return translated("more than %1 rankings").arg(maxRankings);
    case Categories:
        return translated("more than %1 categories").arg(maxCategories);
    case LegendLines:
        return translated("more than %1 legend lines").arg(maxLegendLines);
    default:
        return translated("more than %1 case values").arg(maxCaseValues);
    }
}

bool crCustomReport::fromCompressed(const QByteArray &bytes)
{
    _refusal.clear();
    // Inflated no further than the bound (with the terminating zero): a
    // stream that holds more never costs more than that.
    bool tooLarge = false;
    QString notText;
    const QString text = vxXml::uncompress(bytes, true, quint32(maxTextSize) + 1, &tooLarge, &notText);
    if (tooLarge) {
        _refusal = tooMuchText();
        return false;
    }
    // Its debug line says why; damaged, as one that does not parse.
    if (!notText.isEmpty())
        return false;
    // _refusal stays empty up to here, which lets a caller tell damaged data from a definition
    // over its bounds.
    Check check;
    if (!check.add<crCustomReport>(text)) {
        _refusal = check.refusal();
        return false;
    }
    return fromString(text);
}

bool crCustomReport::readFile(const QString &path)
{
    _refusal.clear();
    // A FIFO or a device is never opened: it could block the reader.
    if (!isRegularFile(path))
        return false;
    // An oversized file reads as a damaged one: nothing of it is loaded.
    QByteArray bytes;
    // A failed read is an error only when the size is within the limit; an oversized file goes on
    // to fromCompressed().
    if (!readBoundedFile(path, maxFileSize, bytes) && QFileInfo(path).size() <= maxFileSize)
        return false;
    // The result is dropped on purpose: true means the file could be read, not that it held a
    // report.
    fromCompressed(bytes);
    return true;
}

bool crCustomReport::writeFile(const QString &path) const
{
    vxSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toCompressed();
    // A short write is cancelled and never reaches commit().
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
