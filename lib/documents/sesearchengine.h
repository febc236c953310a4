/*
 * Describes how one search engine is queried and how its pages are taken apart, as a tree with
 * seSearchEngine at the root. Its seRanking has four parts: reaching the first page, moving to the
 * next one, the result sets and the page tokens. They share the small marker, token and form
 * classes declared before them. Every number defaults to 0, so an absent element and an absent
 * attribute read alike.
 */
#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The engine definition: one per engine id, "%1.xml" (plain) or "%1.edf"
// (compressed) in the engines folder. Fields in declaration order, which is
// the order of the XML; the query driver only reads a loaded definition.

// ------------------------------------------------ building blocks of the searches

// Skip past the _Index-th occurrence of _Marker before searching.
class seStartAfter : public vxXmlObject<seStartAfter>
{
public:
    static constexpr char xmlTag[] = "seStartAfter";

    int _Options = 0;
    QString _Marker;
    int _Index = 0;
    int _Disabled = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Options), VX_FIELD(_Marker), VX_FIELD(_Index), VX_FIELD(_Disabled));
    }
};

// Has the fields of seStartAfter and _ExtraText besides, which sits before _Disabled in the XML.
class seStartMarker : public vxXmlObject<seStartMarker>
{
public:
    static constexpr char xmlTag[] = "seStartMarker";

    int _Options = 0;
    QString _Marker;
    int _Index = 0;
    QString _ExtraText;
    int _Disabled = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Options), VX_FIELD(_Marker), VX_FIELD(_Index), VX_FIELD(_ExtraText),
            VX_FIELD(_Disabled));
    }
};

// Field for field the same as seStartMarker, but a class has a single xmlTag, so the element
// seEndMarker needs a type of its own. A field added to one is not added to the other.
class seEndMarker : public vxXmlObject<seEndMarker>
{
public:
    static constexpr char xmlTag[] = "seEndMarker";

    int _Options = 0;
    QString _Marker;
    int _Index = 0;
    QString _ExtraText;
    int _Disabled = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Options), VX_FIELD(_Marker), VX_FIELD(_Index), VX_FIELD(_ExtraText),
            VX_FIELD(_Disabled));
    }
};

// Alternatives: the first marker the scan finds marks the position.
class seStartMarkers : public vxXmlList<seStartMarkers, seStartMarker>
{
public:
    static constexpr char xmlTag[] = "seStartMarkers";
};

// Kept apart from seStartMarkers so that a token or a result set can hold one list of each kind
// under different tags.
class seEndMarkers : public vxXmlList<seEndMarkers, seEndMarker>
{
public:
    static constexpr char xmlTag[] = "seEndMarkers";
};

// Lower-case names of form fields left out of a form's request.
class seSkipValues : public vxXmlSet<seSkipValues, QString>
{
public:
    static constexpr char xmlTag[] = "seSkipValues";
};

// Form field name -> the value sent in place of the page's value.
class seFieldValues : public vxXmlMap<seFieldValues, QString, QString>
{
public:
    static constexpr char xmlTag[] = "seFieldValues";
};

// Text between markers, cleaned up in fixed steps.
class seToken : public vxXmlObject<seToken>
{
public:
    static constexpr char xmlTag[] = "seToken";

    int _SimplifyWhiteSpace = 0;
    int _Descape = 0;
    int _StripHTML = 0;
    // Kept as plain text; a malformed expression is not noticed while the definition is being
    // read.
    QString _MatchExpression;
    int _ConvertEntities = 0;
    int _StripWhiteSpace = 0;
    int _Disabled = 0;
    ::seStartAfter seStartAfter;
    ::seStartMarkers seStartMarkers;
    ::seEndMarkers seEndMarkers;

    // The cleaning settings come first, then the three parts of the search: where to begin
    // looking, what opens the text and what closes it.
    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_SimplifyWhiteSpace), VX_FIELD(_Descape), VX_FIELD(_StripHTML),
            VX_FIELD(_MatchExpression), VX_FIELD(_ConvertEntities), VX_FIELD(_StripWhiteSpace),
            VX_FIELD(_Disabled), VX_FIELD(seStartAfter), VX_FIELD(seStartMarkers), VX_FIELD(seEndMarkers));
    }
};

// Token name -> token.
class seTokens : public vxXmlMap<seTokens, QString, seToken>
{
public:
    static constexpr char xmlTag[] = "seTokens";
};

// ------------------------------------------------ result sets and page tokens

class seSetMarkers : public vxXmlObject<seSetMarkers>
{
public:
    static constexpr char xmlTag[] = "seSetMarkers";

    ::seStartMarkers seStartMarkers;
    ::seEndMarkers seEndMarkers;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(seStartMarkers), VX_FIELD(seEndMarkers)); }
};

// The same pair of lists as seSetMarkers under another tag, so that a seResultSet can hold both
// pairs side by side.
class seResultMarkers : public vxXmlObject<seResultMarkers>
{
public:
    static constexpr char xmlTag[] = "seResultMarkers";

    ::seStartMarkers seStartMarkers;
    ::seEndMarkers seEndMarkers;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(seStartMarkers), VX_FIELD(seEndMarkers)); }
};

// Adds one level around the token: seResultItems leads from a name to an item and then to its
// seToken, while seTokens leads from a name straight to the token.
class seResultItem : public vxXmlObject<seResultItem>
{
public:
    static constexpr char xmlTag[] = "seResultItem";

    ::seToken seToken;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(seToken)); }
};

// Field name ("url", "title" ...) -> how it is extracted from a result item.
class seResultItems : public vxXmlMap<seResultItems, QString, seResultItem>
{
public:
    static constexpr char xmlTag[] = "seResultItems";
};

// Gathers what is needed to cut one named set out of a page: a starting point, two pairs of marker
// lists and, by field name, the tokens for the single fields.
class seResultSet : public vxXmlObject<seResultSet>
{
public:
    static constexpr char xmlTag[] = "seResultSet";

    int _Disabled = 0;
    ::seStartAfter seStartAfter;
    ::seSetMarkers seSetMarkers;
    ::seResultMarkers seResultMarkers;
    ::seResultItems seResultItems;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Disabled), VX_FIELD(seStartAfter), VX_FIELD(seSetMarkers),
            VX_FIELD(seResultMarkers), VX_FIELD(seResultItems));
    }
};

// Result set name ("natural", "sponsored_top" ...) -> result set.
class seResultSets : public vxXmlMap<seResultSets, QString, seResultSet>
{
public:
    static constexpr char xmlTag[] = "seResultSets";

    // The first page, the next page, the result sets and the page tokens each have this setting,
    // so it is chosen for each part of seRanking and not for the engine as a whole.
    int _UsesBaseEngine = 0;

    // Lists only the value the map has besides its entries; the entries themselves are the
    // business of vxXmlMap. Maps without such a value declare no xmlFields.
    static auto xmlFields() { return vxXml::fields(VX_FIELD(_UsesBaseEngine)); }
};

// Page key ("all" or a page number) -> the page items extracted on it.
class sePageTokens : public vxXmlMap<sePageTokens, QString, seTokens>
{
public:
    // A map of maps: the page key leads to a seTokens, and the token name in that leads to the
    // seToken. The same token name may therefore stand under several page keys with different
    // markers.
    static constexpr char xmlTag[] = "sePageTokens";

    int _UsesBaseEngine = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_UsesBaseEngine)); }
};

// ------------------------------------------------ identity and requests

// A copy of the engine's catalogue entry; stored only.
class seEngineBackup : public vxXmlObject<seEngineBackup>
{
public:
    // Has the fields of elEngine in the same order but without _EngineID, which the enclosing
    // seSearchEngine holds. Nothing here keeps the copy in step with the catalogue.
    static constexpr char xmlTag[] = "seEngineBackup";

    QString _DateCreated;
    int _EngineType = 0;
    QString _EngineSet;
    QString _DateInactive;
    QString _Locale;
    QString _Name;
    QString _Notes;
    QString _ShortName;
    QString _AddUrl;
    QString _HomeUrl;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_DateCreated), VX_FIELD(_EngineType), VX_FIELD(_EngineSet),
            VX_FIELD(_DateInactive), VX_FIELD(_Locale), VX_FIELD(_Name), VX_FIELD(_Notes),
            VX_FIELD(_ShortName), VX_FIELD(_AddUrl), VX_FIELD(_HomeUrl));
    }
};

// Used when the _Type of seFirstPage is 0.
class seFirstUrl : public vxXmlObject<seFirstUrl>
{
public:
    static constexpr char xmlTag[] = "seFirstUrl";

    int _Method = 0;
    int _DownloadHomePage = 0;
    QString _Url;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Method), VX_FIELD(_DownloadHomePage), VX_FIELD(_Url));
    }
};

// Serves both seFirstPage and sePage, so a change here affects the first request and the later
// ones. Names in seSkipValues are lower case, so a field called "Submit" has to be looked up there
// as "submit".
class seForm : public vxXmlObject<seForm>
{
public:
    static constexpr char xmlTag[] = "seForm";

    int _Method = 0;
    QString _Action;
    int _Index = 0;
    ::seStartAfter seStartAfter;
    ::seFieldValues seFieldValues;
    ::seSkipValues seSkipValues;
    ::seStartMarkers seStartMarkers;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Method), VX_FIELD(_Action), VX_FIELD(_Index), VX_FIELD(seStartAfter),
            VX_FIELD(seFieldValues), VX_FIELD(seSkipValues), VX_FIELD(seStartMarkers));
    }
};

// Stored only.
class seFrameSet : public vxXmlObject<seFrameSet>
{
public:
    static constexpr char xmlTag[] = "seFrameSet";

    int _Method = 0;
    QString _Url;
    ::seStartAfter seStartAfter;
    ::seTokens seTokens;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Method), VX_FIELD(_Url), VX_FIELD(seStartAfter), VX_FIELD(seTokens));
    }
};

// Has no end markers, address or method: it only says where on the page the link is found. It
// belongs to _Type 0 of sePage.
class seLink : public vxXmlObject<seLink>
{
public:
    static constexpr char xmlTag[] = "seLink";

    ::seStartAfter seStartAfter;
    ::seStartMarkers seStartMarkers;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(seStartAfter), VX_FIELD(seStartMarkers)); }
};

// Belongs to _Type 2 of sePage. It adds an address and a method to the two parts that seLink has.
class seNextUrl : public vxXmlObject<seNextUrl>
{
public:
    static constexpr char xmlTag[] = "seNextUrl";

    int _Method = 0;
    QString _Url;
    ::seStartAfter seStartAfter;
    ::seStartMarkers seStartMarkers;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(_Method), VX_FIELD(_Url), VX_FIELD(seStartAfter), VX_FIELD(seStartMarkers));
    }
};

// How to leave a page: 0 link, 1 form, 2 URL.
class sePage : public vxXmlObject<sePage>
{
public:
    static constexpr char xmlTag[] = "sePage";

    // Selects which of the three members below counts. All three are held by value whatever the
    // type, so with 2 the driver needs seNextUrl, while seLink and seForm are still there, with
    // their defaults or with what the file gave them. A page without this attribute is a link
    // page.
    int _Type = 0;
    int _Disabled = 0;
    ::seLink seLink;
    ::seForm seForm;
    ::seNextUrl seNextUrl;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(_Type), VX_FIELD(_Disabled), VX_FIELD(seLink), VX_FIELD(seForm), VX_FIELD(seNextUrl));
    }
};

// Page key ("all" or a page number in decimal) -> how to reach the next page.
class seNextPage : public vxXmlMap<seNextPage, QString, sePage>
{
public:
    // Keys are text, so a page number has to be written in plain decimal before a lookup: page 2
    // is found under "2", not under "02".
    static constexpr char xmlTag[] = "seNextPage";

    int _UsesBaseEngine = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_UsesBaseEngine)); }
};

// The first result page: 0 by URL, 1 by the home page's form.
class seFirstPage : public vxXmlObject<seFirstPage>
{
public:
    static constexpr char xmlTag[] = "seFirstPage";

    int _UsesFrameSet = 0;
    // The numbers differ from those of sePage: 0 is a URL here but a link there, where a URL is 2.
    // Only 1, the form, means the same in both, so the two values must not share one set of
    // constants.
    int _Type = 0;
    int _UsesBaseEngine = 0;
    ::seFirstUrl seFirstUrl;
    ::seForm seForm;
    ::seFrameSet seFrameSet;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_UsesFrameSet), VX_FIELD(_Type), VX_FIELD(_UsesBaseEngine),
            VX_FIELD(seFirstUrl), VX_FIELD(seForm), VX_FIELD(seFrameSet));
    }
};

// The order of the members follows the course of a query: get the first page, go on to further
// ones, then take results and page items from what arrived.
class seRanking : public vxXmlObject<seRanking>
{
public:
    static constexpr char xmlTag[] = "seRanking";

    ::seFirstPage seFirstPage;
    ::seNextPage seNextPage;
    ::seResultSets seResultSets;
    ::sePageTokens sePageTokens;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(seFirstPage), VX_FIELD(seNextPage), VX_FIELD(seResultSets), VX_FIELD(sePageTokens));
    }
};

class seSearchEngine : public vxXmlDocument<seSearchEngine>
{
public:
    static constexpr char xmlTag[] = "seSearchEngine";

    // Stands here and not in seEngineBackup, so the copy of the catalogue entry can be matched to
    // its engine only through this object.
    int _EngineID = 0;
    QString _GroupName;
    QString _Locale;
    int _BaseEngineID = 0;
    int _GzipOff = 0;
    QString _Browser;
    int _Version = 0;
    QString _HomePage;
    ::seEngineBackup seEngineBackup;
    ::seRanking seRanking;

    // Its order is the order of the elements and attributes in the definition file, so moving a
    // field changes the files written from then on.
    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_EngineID), VX_FIELD(_GroupName), VX_FIELD(_Locale),
            VX_FIELD(_BaseEngineID), VX_FIELD(_GzipOff), VX_FIELD(_Browser), VX_FIELD(_Version),
            VX_FIELD(_HomePage), VX_FIELD(seEngineBackup), VX_FIELD(seRanking));
    }
};
