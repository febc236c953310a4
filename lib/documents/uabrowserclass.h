#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The browser profiles of "ua.xml": browser class -> its profiles.

// Header name (lower case) -> value; values may hold "[[locale]]",
// "[[country]]" and "[[language]]".
class uaHeaders : public vxXmlMap<uaHeaders, QString, QString>
{
public:
    static constexpr char xmlTag[] = "uaHeaders";
};

class uaBrowser : public vxXmlObject<uaBrowser>
{
public:
    static constexpr char xmlTag[] = "uaBrowser";

    QString _HeaderOrder; // lower-case header names, comma separated, in wire order
    QString _Platform;
    QString _Version;
    ::uaHeaders uaHeaders;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(_HeaderOrder), VX_FIELD(_Platform), VX_FIELD(_Version), VX_FIELD(uaHeaders));
    }
};

class uaBrowsers : public vxXmlVector<uaBrowsers, uaBrowser>
{
public:
    static constexpr char xmlTag[] = "uaBrowsers";
};

// Keys are lower-case class names ("chrome", "firefox" ...).
class uaBrowserClass : public vxXmlDocument<uaBrowserClass, vxXmlMap<uaBrowserClass, QString, uaBrowsers>>
{
public:
    static constexpr char xmlTag[] = "uaBrowserClass";
};
