#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One entry of the engine catalogue: what the main program knows about a
// search engine (its definition files are "<_EngineID>.xml" / ".edf").
class elEngine : public vxXmlObject<elEngine>
{
public:
    static constexpr char xmlTag[] = "elEngine";

    QString _DateCreated;
    int _EngineID = 0;
    int _EngineType = 0;
    QString _EngineSet;
    QString _DateInactive; // empty for an engine in use
    QString _Locale;
    QString _Name;
    QString _Notes;
    QString _ShortName;
    QString _AddUrl;
    QString _HomeUrl;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_DateCreated), VX_FIELD(_EngineID), VX_FIELD(_EngineType),
            VX_FIELD(_EngineSet), VX_FIELD(_DateInactive), VX_FIELD(_Locale), VX_FIELD(_Name),
            VX_FIELD(_Notes), VX_FIELD(_ShortName), VX_FIELD(_AddUrl), VX_FIELD(_HomeUrl));
    }

    const QString &dateCreated() const { return _DateCreated; }
    int engineId() const { return _EngineID; }
    int engineType() const { return _EngineType; }
    const QString &engineSet() const { return _EngineSet; }
    const QString &dateInactive() const { return _DateInactive; }
    const QString &locale() const { return _Locale; }
    const QString &name() const { return _Name; }
    const QString &notes() const { return _Notes; }
    const QString &shortName() const { return _ShortName; }
    const QString &addUrl() const { return _AddUrl; }
    const QString &homeUrl() const { return _HomeUrl; }
};
