#pragma once

#include <QString>

#include "vxxmlbinding.h"

// Header name (lower case) -> value, laid over the browser profile.
class eoHeaders : public vxXmlMap<eoHeaders, QString, QString>
{
public:
    static constexpr char xmlTag[] = "eoHeaders";
};

// The project's domain names.
class eoDomains : public vxXmlSet<eoDomains, QString>
{
public:
    static constexpr char xmlTag[] = "eoDomains";
};

// The options of one query job (one engine, one keyword): written by the main
// program as "%1.%2.o" in the cache folder, read and removed by trovik.
class eoSearchEngine : public vxXmlDocument<eoSearchEngine>
{
public:
    static constexpr char xmlTag[] = "eoSearchEngine";

    int _DelayMax = 0;
    int _MatchingOnly = 0;
    int _SendRedirects = 0;
    int _EngineID = 0;
    int _DelayMin = 0;
    int _Timeout = 0;
    QString _Password;
    int _RankingID = 0;
    int _MaxAttempts = 0;
    QString _Keyword;
    int _MaxRedirectsHttp = 0;
    int _KeywordDelay = 0;
    int _SendPages = 0;
    QString _RankingKey;
    int _MaxRedirectsHtml = 0;
    QString _Username;
    int _LogActivity = 0;
    int _GetImages = 0;
    int _GetLinks = 0;
    int _MaxWaitHtml = 0;
    int _PageLimit = 0;
    int _RankingKeywordID = 0;
    int _BlockUpdate = 0;
    ::eoHeaders eoHeaders;
    ::eoDomains eoDomains;

    void setKeyword(const QString &keyword) { _Keyword = keyword; }

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_DelayMax), VX_FIELD(_MatchingOnly), VX_FIELD(_SendRedirects),
            VX_FIELD(_EngineID), VX_FIELD(_DelayMin), VX_FIELD(_Timeout), VX_FIELD(_Password),
            VX_FIELD(_RankingID), VX_FIELD(_MaxAttempts), VX_FIELD(_Keyword), VX_FIELD(_MaxRedirectsHttp),
            VX_FIELD(_KeywordDelay), VX_FIELD(_SendPages), VX_FIELD(_RankingKey), VX_FIELD(_MaxRedirectsHtml),
            VX_FIELD(_Username), VX_FIELD(_LogActivity), VX_FIELD(_GetImages), VX_FIELD(_GetLinks),
            VX_FIELD(_MaxWaitHtml), VX_FIELD(_PageLimit), VX_FIELD(_RankingKeywordID), VX_FIELD(_BlockUpdate),
            VX_FIELD(eoHeaders), VX_FIELD(eoDomains));
    }
};
