#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The results of one query job, written by trovik as "%1.%2.r" in the cache
// folder and read back by the main program.

// URL that answered with a redirect -> "Count: %1, Allow: %2, ULR: %3".
class rePageRedirects : public vxXmlMap<rePageRedirects, QString, QString>
{
public:
    static constexpr char xmlTag[] = "rePageRedirects";
};

// Page token name -> extracted text.
class rePageItems : public vxXmlMap<rePageItems, QString, QString>
{
public:
    static constexpr char xmlTag[] = "rePageItems";
};

// One result item: field name ("url", "title", "host" ...) -> text.
class reResultItems : public vxXmlMap<reResultItems, QString, QString>
{
public:
    static constexpr char xmlTag[] = "reResultItems";
};

// The items of one result set, in page order.
class reResults : public vxXmlVector<reResults, reResultItems>
{
public:
    static constexpr char xmlTag[] = "reResults";
};

// Result set name ("natural" ...) -> its items.
class reResultSets : public vxXmlMap<reResultSets, QString, reResults>
{
public:
    static constexpr char xmlTag[] = "reResultSets";
};

class rePageResults : public vxXmlObject<rePageResults>
{
public:
    static constexpr char xmlTag[] = "rePageResults";

    double _ProcessSeconds = 0;
    double _DownloadSeconds = 0;
    QString _PageData;
    ::rePageRedirects rePageRedirects;
    ::rePageItems rePageItems;
    ::reResultSets reResultSets;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ProcessSeconds), VX_FIELD(_DownloadSeconds), VX_FIELD(_PageData),
            VX_FIELD(rePageRedirects), VX_FIELD(rePageItems), VX_FIELD(reResultSets));
    }
};

// Page number -> page; 0 is the home page.
class rePages : public vxXmlMap<rePages, int, rePageResults>
{
public:
    static constexpr char xmlTag[] = "rePages";
};

class reSearchEngine : public vxXmlDocument<reSearchEngine>
{
public:
    static constexpr char xmlTag[] = "reSearchEngine";

    QString _Encoding;
    double _TotalSeconds = 0;
    int _EngineID = 0;
    int _EngineVersion = 0;
    QString _UserAgent;
    QString _Keyword;
    QString _Locale;
    QString _TrovikVersion;
    QString _StartTime;
    ::rePages rePages;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Encoding), VX_FIELD(_TotalSeconds), VX_FIELD(_EngineID),
            VX_FIELD(_EngineVersion), VX_FIELD(_UserAgent), VX_FIELD(_Keyword), VX_FIELD(_Locale),
            VX_FIELD(_TrovikVersion), VX_FIELD(_StartTime), VX_FIELD(rePages));
    }
};
