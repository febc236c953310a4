#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The scheduling file of the auto mode (read only).

// Parameter name -> value; a repeated name keeps its first value.
class aParams : public vxXmlMap<aParams, QString, QString>
{
public:
    static constexpr char xmlTag[] = "aParams";
};

// One action: "nr", "report", "notify" or "exec".
class aOption : public vxXmlObject<aOption>
{
public:
    static constexpr char xmlTag[] = "aOption";

    QString _Name;
    ::aParams aParams;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Name), VX_FIELD(aParams)); }
};

class aOptions : public vxXmlVector<aOptions, aOption>
{
public:
    static constexpr char xmlTag[] = "aOptions";
};

class aTask : public vxXmlObject<aTask>
{
public:
    static constexpr char xmlTag[] = "aTask";

    QString _Name; // task id as decimal text
    ::aOptions aOptions;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Name), VX_FIELD(aOptions)); }
};

class aTasks : public vxXmlVector<aTasks, aTask>
{
public:
    static constexpr char xmlTag[] = "aTasks";
};

class aModule : public vxXmlObject<aModule>
{
public:
    static constexpr char xmlTag[] = "aModule";

    QString _Name; // module id as decimal text
    ::aTasks aTasks;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Name), VX_FIELD(aTasks)); }
};

class aModules : public vxXmlVector<aModules, aModule>
{
public:
    static constexpr char xmlTag[] = "aModules";
};

class aBatch : public vxXmlObject<aBatch>
{
public:
    static constexpr char xmlTag[] = "aBatch";

    QString _ProjectName;
    QString _Password;
    QString _DatabaseName;
    QString _UserName;
    QString _Name;
    QString _DatabaseDriver;
    int _StartDelay = 0;
    QString _HostPort;
    QString _HostName;
    ::aModules aModules;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ProjectName), VX_FIELD(_Password), VX_FIELD(_DatabaseName),
            VX_FIELD(_UserName), VX_FIELD(_Name), VX_FIELD(_DatabaseDriver), VX_FIELD(_StartDelay),
            VX_FIELD(_HostPort), VX_FIELD(_HostName), VX_FIELD(aModules));
    }
};

// The batches, then the time of day ("hh:mm[:ss]") at which the first starts.
class aBatches : public vxXmlVector<aBatches, aBatch>
{
public:
    static constexpr char xmlTag[] = "aBatches";

    QString _StartTime;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_StartTime)); }
};

class aAutoOptions : public vxXmlDocument<aAutoOptions>
{
public:
    static constexpr char xmlTag[] = "aAutoOptions";

    QString _LogFile;
    ::aBatches aBatches;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_LogFile), VX_FIELD(aBatches)); }
};
