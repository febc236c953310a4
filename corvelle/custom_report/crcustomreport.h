#pragma once

#include <QByteArray>
#include <QString>

#include "crpositionsummary.h"
#include "crreportfilters.h"
#include "crreportsettings.h"
#include "vxxmlbinding.h"

// A whole custom report: the identity of its stock report and its three
// documents. It is the content of a custom report file (".cr").
//
// Where a definition lives, and how it is read and written:
// - In a project (rk_custom_reports), as three texts:
//     rs = crReportSettings::toString(), rf = crReportFilters::toString(),
//     rc = crPositionSummary::toString().
//   Reading one: an empty text changes nothing; otherwise clear() the object,
//   then fromString(text). fromString() gives false when nothing was read
//   (the text does not parse, or holds another document); the object must
//   then never be written back over the stored text.
// - In a ".cr" file: toCompressed() / fromCompressed() on the file's bytes,
//   or writeFile() / readFile() on a path. A file that is not a custom
//   report leaves a fresh object at its defaults: test isDefault().
//
// File layout: four bytes, the uncompressed size N (big-endian, counting the
// terminating zero), then a zlib stream of the UTF-8 text of toString() and
// one zero byte. Reading refuses a stream that inflates past N, and one of an
// N above maxTextSize + 1 (inflating it only that far).
//
// _TaskID, _LastTime, _LastRecordCount, _LastMaxRecordCount and _FileName
// are carried, never set; the three "long" fields are 32-bit as in the files.
class crCustomReport
    : public vxXmlDocument<crCustomReport, vxXmlObject<crCustomReport>, vxXmlCompression::Terminated>
{
public:
    static constexpr char xmlTag[] = "crCustomReport";

    // The most text one definition may hold, in bytes of UTF-8: its XML (a
    // whole custom report, or the rs, rf and rc texts of a stored one
    // together). Real ones hold tens of kilobytes. Entities only shorten a
    // text (a definition may declare none), so every text and attribute read
    // from it is bounded as well, and so is what parsing it costs.
    static constexpr qsizetype maxTextSize = 4 * 1024 * 1024;
    // A ".cr" file larger than this is not read (the largest stream the text
    // limit allows, with room for zlib's overhead).
    static constexpr qint64 maxFileSize = qint64(maxTextSize) + 64 * 1024;

    int _TaskID = 0;
    int _ModuleID = 0; // module of the report manager that exported it (2000: Run Reports)
    qint32 _LastTime = 0;
    qint32 _LastRecordCount = 0;
    int _StandardReportID = 0; // the stock report's id ...
    int _GroupID = 0; // ... and its report group (1 ranking reports, 2 article report)
    qint32 _LastMaxRecordCount = 0;
    QString _FileName;
    ::crReportSettings crReportSettings;
    ::crReportFilters crReportFilters;
    ::crPositionSummary crPositionSummary;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_TaskID), VX_FIELD(_ModuleID), VX_FIELD(_LastTime),
            VX_FIELD(_LastRecordCount), VX_FIELD(_StandardReportID), VX_FIELD(_GroupID),
            VX_FIELD(_LastMaxRecordCount), VX_FIELD(_FileName), VX_FIELD(crReportSettings),
            VX_FIELD(crReportFilters), VX_FIELD(crPositionSummary));
    }

    // What one definition may hold: what a report can use. Deeper nesting
    // than the documents have is nothing a reader looks at; more columns or
    // conditions than these near what the back-ends take in one statement
    // (SQLite: 2000 result columns, expressions 1000 deep, and the report's
    // own conditions join these), and the rest stays in proportion.
    static constexpr qsizetype maxColumns = 1000;
    static constexpr qsizetype maxConditions = 500;
    static constexpr qsizetype maxRules = 1000;
    static constexpr qsizetype maxRankings = 10000;
    static constexpr qsizetype maxCategories = 10000;
    static constexpr qsizetype maxLegendLines = 1000;
    static constexpr qsizetype maxCaseValues = 1000;
    static constexpr qsizetype maxElements = 200000;
    static constexpr int maxAttributes = 64; // in one element

    // The bounds above over the texts of one definition (a whole custom
    // report, or the rs, rf and rc texts of a stored one), maxTextSize
    // among them, checked before anything is read from them.
    class Check
    {
    public:
        Check();
        // False when the definition so far passes a bound; refusal() says which.
        template <class Document> bool add(const QString &text)
        {
            return scan(text, vxXml::depthOf<Document>());
        }
        // Empty while within the bounds; else what it holds too much of, as
        // "more than 1000 columns".
        QString refusal() const;

    private:
        bool scan(const QString &text, int maxDepth);

        vxXml::BoundsCounter _counter;
        int _maxDepth = 0;
        qsizetype _textSize = 0; // UTF-8 bytes so far
        bool _tooLong = false;
    };

    // As the document's own, but a text past the bounds (Check) is not read
    // at all: the object stays as it was, and refusal() says why. One that
    // holds more than maxTextSize is refused, inflated no further.
    bool fromCompressed(const QByteArray &bytes);
    // Why the last read took nothing from a text that was within the size
    // limit: empty unless it was refused for its bounds.
    QString refusal() const { return _refusal; }

    // Reads a ".cr" file whole. False only when it is no regular file or
    // cannot be read. A file larger than maxFileSize, one that is no custom
    // report, and one refused for its bounds leave the object as it was
    // (with the debug line of a text that does not parse; refusal() for one
    // refused).
    bool readFile(const QString &path);
    // Writes toCompressed() as the whole file, through a temporary file: on
    // false the file that was there is unchanged.
    bool writeFile(const QString &path) const;

    // The plain-XML device forms of other documents; a ".cr" file is always
    // the compressed form.
    bool save(QIODevice *device) const = delete;
    bool load(QIODevice *device) = delete;

private:
    QString _refusal; // not part of the document
};
