/*
 * Holds the request of a service run, with rRequest as the root read from the file. It carries who
 * asks and when to run, and its rPressRelease carries the job: the engine numbers to use and the
 * rDocument with title, body and keywords.
 */
#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The request file of a service run (read only). Missing attributes of a
// present element read as 0, not as the defaults below.

class rEngines : public vxXmlList<rEngines, int>
{
public:
    static constexpr char xmlTag[] = "rEngines";
};

class rKeywords : public vxXmlList<rKeywords, QString>
{
public:
    static constexpr char xmlTag[] = "rKeywords";
};

class rDocument : public vxXmlObject<rDocument>
{
public:
    static constexpr char xmlTag[] = "rDocument";

    QString _Title;
    QString _Body;
    ::rKeywords rKeywords;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Title), VX_FIELD(_Body), VX_FIELD(rKeywords)); }
};

// The job; isDefault() means the request asks for nothing.
class rPressRelease : public vxXmlObject<rPressRelease>
{
public:
    static constexpr char xmlTag[] = "rPressRelease";

    int _IncludeHTML = 0;
    // An rPressRelease element without this attribute gives 0; the 3 remains only in an object
    // that no element was read into. Code using the value has to cope with both.
    int _PagesDeep = 3;
    int _AddTitleSearch = 0;
    int _Version = 1;
    ::rEngines rEngines;
    ::rDocument rDocument;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_IncludeHTML), VX_FIELD(_PagesDeep), VX_FIELD(_AddTitleSearch),
            VX_FIELD(_Version), VX_FIELD(rEngines), VX_FIELD(rDocument));
    }
};

class rRequest : public vxXmlDocument<rRequest>
{
public:
    static constexpr char xmlTag[] = "rRequest";

    QString _AuthToken;
    // The same split applies here: 100 before reading, 0 after reading an rRequest that leaves it
    // out.
    int _Priority = 100;
    QString _GUID;
    QString _CustId;
    int _TestMode = 0;
    int _Version = 1;
    QString _PostbackURL;
    QString _RunAfter;
    ::rPressRelease rPressRelease;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_AuthToken), VX_FIELD(_Priority), VX_FIELD(_GUID), VX_FIELD(_CustId),
            VX_FIELD(_TestMode), VX_FIELD(_Version), VX_FIELD(_PostbackURL), VX_FIELD(_RunAfter),
            VX_FIELD(rPressRelease));
    }
};
