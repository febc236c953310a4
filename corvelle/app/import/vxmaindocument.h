#pragma once

#include <vector>

#include <QString>

#include "vxxmlbinding.h"

// The project document of the previous version, as it is read from an old
// project file after the markup rewrite of wqReformat (wrapper elements
// dropped, field elements with their leading underscore, list items
// "std::list value=", map items "std::map first="). Only reading is used: the
// import copies what it needs into the new project. Maps keep their keys in
// order (numbers ascending, texts by UTF-16 code units), lists their item
// order, sets their value order.

// The ranking's results and the fields of one result, all texts.
class JTResult : public vxXmlObject<JTResult>
{
public:
    static constexpr char xmlTag[] = "JTResult";

    QString _FTitle;
    QString _FResultText;
    QString _FHyperlink;
    QString _FMatchingText;
    QString _FPagePos;
    QString _FRank;
    QString _FPageNum;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FTitle), VX_FIELD(_FResultText), VX_FIELD(_FHyperlink),
            VX_FIELD(_FMatchingText), VX_FIELD(_FPagePos), VX_FIELD(_FRank), VX_FIELD(_FPageNum));
    }
};

// One keyword's results on one engine, by result number.
class JTResults : public vxXmlMap<JTResults, int, JTResult>
{
public:
    static constexpr char xmlTag[] = "JTResults";
};

// Engine id -> results.
class JTEngines : public vxXmlMap<JTEngines, int, JTResults>
{
public:
    static constexpr char xmlTag[] = "JTEngines";
};

// One archived ranking: keyword -> engines, its comment and its date
// ("yyyymmdd").
class JTTerms : public vxXmlMap<JTTerms, QString, JTEngines>
{
public:
    static constexpr char xmlTag[] = "JTTerms";

    QString _FComment;
    QString _FDate;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FComment), VX_FIELD(_FDate)); }
};

class JTArchive : public vxXmlMap<JTArchive, int, JTTerms>
{
public:
    static constexpr char xmlTag[] = "JTArchive";
};

class JTUrls : public vxXmlList<JTUrls, QString>
{
public:
    static constexpr char xmlTag[] = "JTUrls";
};

class JTSearchTerms : public vxXmlList<JTSearchTerms, QString>
{
public:
    static constexpr char xmlTag[] = "JTSearchTerms";
};

class JTEngineSelection : public vxXmlList<JTEngineSelection, int>
{
public:
    static constexpr char xmlTag[] = "JTEngineSelection";
};

class JTSearchedResult : public vxXmlObject<JTSearchedResult>
{
public:
    static constexpr char xmlTag[] = "JTSearchedResult";

    int _FMatches = 0;
    int _FResults = 0;
    QString _FStatus;
    int _FPages = 0;
    int _FRank = 0;
    QString _FTime;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FMatches), VX_FIELD(_FResults), VX_FIELD(_FStatus), VX_FIELD(_FPages),
            VX_FIELD(_FRank), VX_FIELD(_FTime));
    }
};

class JTSearchedEngines : public vxXmlMap<JTSearchedEngines, int, JTSearchedResult>
{
public:
    static constexpr char xmlTag[] = "JTSearchedEngines";
};

class JTSearchedTerms : public vxXmlMap<JTSearchedTerms, QString, JTSearchedEngines>
{
public:
    static constexpr char xmlTag[] = "JTSearchedTerms";
};

// The old project's report filters and saved reports: read, never imported.

class WQRankingFilter : public vxXmlList<WQRankingFilter, QString>
{
public:
    static constexpr char xmlTag[] = "WQRankingFilter";

    QString _FSelectBy;
    QString _FRankingDate;
    int _FUseLatestRankingDate = 0;
    int _FSingleRanking = 0;
    int _FSelectAll = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FSelectBy), VX_FIELD(_FRankingDate), VX_FIELD(_FUseLatestRankingDate),
            VX_FIELD(_FSingleRanking), VX_FIELD(_FSelectAll));
    }
};

class WQUrlFilter : public vxXmlList<WQUrlFilter, QString>
{
public:
    static constexpr char xmlTag[] = "WQUrlFilter";

    QString _FSelectBy;
    int _FSelectAll = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FSelectBy), VX_FIELD(_FSelectAll)); }
};

class WQKeywordFilter : public vxXmlList<WQKeywordFilter, QString>
{
public:
    static constexpr char xmlTag[] = "WQKeywordFilter";

    QString _FSelectBy;
    int _FSelectAll = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FSelectBy), VX_FIELD(_FSelectAll)); }
};

class WQEngineFilter : public vxXmlList<WQEngineFilter, int>
{
public:
    static constexpr char xmlTag[] = "WQEngineFilter";

    int _FUseSelectionTemplate = 0;
    QString _FSelectBy;
    QString _FSelectionTemplate;
    int _FSelectAll = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FUseSelectionTemplate), VX_FIELD(_FSelectBy),
            VX_FIELD(_FSelectionTemplate), VX_FIELD(_FSelectAll));
    }
};

class WQDisplayFilter : public vxXmlObject<WQDisplayFilter>
{
public:
    static constexpr char xmlTag[] = "WQDisplayFilter";

    int _FShowResultLink = 0;
    int _FMovedUp = 0;
    int _FLimitPositionsTo = 0;
    int _FShowRankingDepth = 0;
    int _FShowSubgroupTotal = 0;
    int _FDropped = 0;
    int _FNewTablePerGroup = 0;
    int _FShowGroupTotal = 0;
    int _FShowResultTitle = 0;
    int _FTopPositions = 0;
    int _FShowUrls = 0;
    int _FAdded = 0;
    QString _FZeroRankingText;
    int _FShowKeywords = 0;
    int _FGrandTotalPosition = 0;
    int _FRankingCommentPosition = 0;
    int _FHideZeroRankings = 0;
    int _FMovedDown = 0;
    int _FNoChange = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FShowResultLink), VX_FIELD(_FMovedUp), VX_FIELD(_FLimitPositionsTo),
            VX_FIELD(_FShowRankingDepth), VX_FIELD(_FShowSubgroupTotal), VX_FIELD(_FDropped),
            VX_FIELD(_FNewTablePerGroup), VX_FIELD(_FShowGroupTotal), VX_FIELD(_FShowResultTitle),
            VX_FIELD(_FTopPositions), VX_FIELD(_FShowUrls), VX_FIELD(_FAdded), VX_FIELD(_FZeroRankingText),
            VX_FIELD(_FShowKeywords), VX_FIELD(_FGrandTotalPosition), VX_FIELD(_FRankingCommentPosition),
            VX_FIELD(_FHideZeroRankings), VX_FIELD(_FMovedDown), VX_FIELD(_FNoChange));
    }
};

class WQHighlightUrls : public vxXmlSet<WQHighlightUrls, QString>
{
public:
    static constexpr char xmlTag[] = "WQHighlightUrls";

    QString _FSelectBy;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FSelectBy)); }
};

class WQHighlightKeywords : public vxXmlSet<WQHighlightKeywords, QString>
{
public:
    static constexpr char xmlTag[] = "WQHighlightKeywords";

    QString _FSelectBy;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FSelectBy)); }
};

class WQHighlightFilter : public vxXmlObject<WQHighlightFilter>
{
public:
    static constexpr char xmlTag[] = "WQHighlightFilter";

    int _FPositions = 0;
    int _FHighlightPositions = 0;
    ::WQHighlightUrls WQHighlightUrls;
    ::WQHighlightKeywords WQHighlightKeywords;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FPositions), VX_FIELD(_FHighlightPositions), VX_FIELD(WQHighlightUrls),
            VX_FIELD(WQHighlightKeywords));
    }
};

class WQReportFilter : public vxXmlObject<WQReportFilter>
{
public:
    static constexpr char xmlTag[] = "WQReportFilter";

    int _FDefaultForGroup = 0;
    int _FGroupID = 0;
    QString _FName;
    ::WQRankingFilter WQRankingFilter;
    ::WQUrlFilter WQUrlFilter;
    ::WQKeywordFilter WQKeywordFilter;
    ::WQEngineFilter WQEngineFilter;
    ::WQDisplayFilter WQDisplayFilter;
    ::WQHighlightFilter WQHighlightFilter;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FDefaultForGroup), VX_FIELD(_FGroupID), VX_FIELD(_FName),
            VX_FIELD(WQRankingFilter), VX_FIELD(WQUrlFilter), VX_FIELD(WQKeywordFilter),
            VX_FIELD(WQEngineFilter), VX_FIELD(WQDisplayFilter), VX_FIELD(WQHighlightFilter));
    }
};

class WQReportFilters : public vxXmlMap<WQReportFilters, int, WQReportFilter>
{
public:
    static constexpr char xmlTag[] = "WQReportFilters";
};

class WQSavedReportFolder : public vxXmlObject<WQSavedReportFolder>
{
public:
    static constexpr char xmlTag[] = "WQSavedReportFolder";

    QString _FFolder;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FFolder)); }
};

class WQSavedReportFolders : public vxXmlMap<WQSavedReportFolders, int, WQSavedReportFolder>
{
public:
    static constexpr char xmlTag[] = "WQSavedReportFolders";
};

class WQSavedReport : public vxXmlObject<WQSavedReport>
{
public:
    static constexpr char xmlTag[] = "WQSavedReport";

    int _FReportID = 0;
    int _FIsCustomReport = 0;
    int _FFolderID = 0;
    QString _FFullPath;
    int _FGroupID = 0;
    int _FID = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FReportID), VX_FIELD(_FIsCustomReport), VX_FIELD(_FFolderID),
            VX_FIELD(_FFullPath), VX_FIELD(_FGroupID), VX_FIELD(_FID));
    }
};

class WQSavedReports : public vxXmlMap<WQSavedReports, int, WQSavedReport>
{
public:
    static constexpr char xmlTag[] = "WQSavedReports";

    QString _FLastPath;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_FLastPath)); }
};

// The root. isDefault (nothing read) means the text held no old project.
class VXMainDocument : public vxXmlDocument<VXMainDocument>
{
public:
    static constexpr char xmlTag[] = "VXMainDocument";

    QString _FSelectionTemplate;
    ::JTUrls JTUrls;
    ::JTSearchTerms JTSearchTerms;
    ::JTEngineSelection JTEngineSelection;
    ::JTArchive JTArchive;
    ::JTSearchedTerms JTSearchedTerms;
    ::WQReportFilters WQReportFilters;
    ::WQSavedReportFolders WQSavedReportFolders;
    ::WQSavedReports WQSavedReports;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_FSelectionTemplate), VX_FIELD(JTUrls), VX_FIELD(JTSearchTerms),
            VX_FIELD(JTEngineSelection), VX_FIELD(JTArchive), VX_FIELD(JTSearchedTerms),
            VX_FIELD(WQReportFilters), VX_FIELD(WQSavedReportFolders), VX_FIELD(WQSavedReports));
    }

    // Parses text; on a parse error a debug line "<error> in VXMainDocument at
    // line=<l> and column=<c>" and the document stays as it was. A text nested
    // deeper than maxDepth elements is refused the same way: no old project
    // comes near it, and a tree that deep would exhaust the stack.
    bool fromString(const QString &text);

    static constexpr int maxDepth = 256;
};

// The thirteen markup rewrites of an old project's text, in their order, each
// over the whole text.
void wqReformat(QString &text);

// The same rewrites over a text that comes in pieces, with the same result
// however it is cut: feed() gives what is done so far (a few characters
// are held back until the next piece shows whether they begin an
// occurrence), finish() the rest at the end.
class wqReformatStream
{
public:
    wqReformatStream();
    ~wqReformatStream();

    QString feed(QString &&piece);
    QString finish();

private:
    struct Stage;
    QString stagesFeed(QString &&piece, bool last);

    // Text not rewritten yet, in one pass; once the rewrites go one after the
    // other (_stages not empty), they do for the rest of the stream.
    QString _held;
    std::vector<Stage> _stages;
    static constexpr qsizetype kMaxHeld = 1024 * 1024;
};
