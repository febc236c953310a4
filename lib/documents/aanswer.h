/*
 * Holds the answer of a service run as a tree of plain members that the binding in vxxmlbinding.h
 * turns into XML. The root aAnswer owns one aPressRelease, and that owns two separate lists,
 * aResults and aTitleSearchResults. Inner classes come first, because a member held by value needs
 * its complete type. Where a member has the same name as its class, the leading "::" keeps the
 * type name reachable.
 */
#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The answer file of a service run (written only).

class aSERP : public vxXmlObject<aSERP>
{
public:
    static constexpr char xmlTag[] = "aSERP";

    QString _Agency;
    int _PageRank = 0;
    QString _Age;

    // A member left out of this list still compiles, but the binding does not know of it and it
    // never reaches the XML.
    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Agency), VX_FIELD(_PageRank), VX_FIELD(_Age)); }
};

class aSERPS : public vxXmlList<aSERPS, aSERP>
{
public:
    static constexpr char xmlTag[] = "aSERPS";
};

class aResult : public vxXmlObject<aResult>
{
public:
    static constexpr char xmlTag[] = "aResult";

    int _Engine = 0;
    QString _Agency;
    QString _Results;
    QString _Keyword;
    QString _DateTime;
    int _ErrorCode = 0;
    int _PageRank = 0;
    QString _HTML;
    QString _Age;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Engine), VX_FIELD(_Agency), VX_FIELD(_Results), VX_FIELD(_Keyword),
            VX_FIELD(_DateTime), VX_FIELD(_ErrorCode), VX_FIELD(_PageRank), VX_FIELD(_HTML), VX_FIELD(_Age));
    }
};

// Unlike aResult, which carries one agency and one page rank itself, this puts them in the aSERPS
// list, so one search can report several hits.
class aTitleSearchResult : public vxXmlObject<aTitleSearchResult>
{
public:
    static constexpr char xmlTag[] = "aTitleSearchResult";

    int _Engine = 0;
    QString _Results;
    QString _DateTime;
    int _ErrorCode = 0;
    ::aSERPS aSERPS;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Engine), VX_FIELD(_Results), VX_FIELD(_DateTime), VX_FIELD(_ErrorCode),
            VX_FIELD(aSERPS));
    }
};

class aResults : public vxXmlList<aResults, aResult>
{
public:
    static constexpr char xmlTag[] = "aResults";
};

class aTitleSearchResults : public vxXmlList<aTitleSearchResults, aTitleSearchResult>
{
public:
    static constexpr char xmlTag[] = "aTitleSearchResults";
};

class aPressRelease : public vxXmlObject<aPressRelease>
{
public:
    static constexpr char xmlTag[] = "aPressRelease";

    int _Version = 1;
    ::aResults aResults;
    ::aTitleSearchResults aTitleSearchResults;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Version), VX_FIELD(aResults), VX_FIELD(aTitleSearchResults));
    }
};

class aAnswer : public vxXmlDocument<aAnswer>
{
public:
    static constexpr char xmlTag[] = "aAnswer";

    QString _DateQueued;
    QString _DateEnd;
    QString _DateBegin;
    QString _GUID;
    int _Version = 1;
    ::aPressRelease aPressRelease;

    // The text is stored as given; its format is not checked here, so the caller has to pass it in
    // the form the file needs.
    void setDateBegin(const QString &dateTime) { _DateBegin = dateTime; }
    void setDateEnd(const QString &dateTime) { _DateEnd = dateTime; }

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_DateQueued), VX_FIELD(_DateEnd), VX_FIELD(_DateBegin), VX_FIELD(_GUID),
            VX_FIELD(_Version), VX_FIELD(aPressRelease));
    }
};
