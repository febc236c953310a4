#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

#include "elengine.h"
#include "vxxmlbinding.h"

// The engine catalogue: engine id -> entry, in ascending id. Reading adds to
// what is there and never replaces an entry, so merging several packs keeps
// the first entry of every id.
//
// An engine pack (".epk") is the compressed form of this document: qCompress
// of its UTF-8 text. Packs are written with the item tag "map"; "Map",
// "std::map" and the other spellings of the family are read as well.
class elEngines : public vxXmlDocument<elEngines, vxXmlMap<elEngines, int, elEngine>>
{
public:
    static constexpr char xmlTag[] = "elEngines";

    // Same as fromXml: another root adds nothing.
    void fromXML(const QDomElement &element) { fromXml(element); }

    // Adds the entries of a pack. False, adding nothing, when the bytes do
    // not uncompress, do not parse or hold another document; error then
    // says why. A download that fails this check must never replace a pack.
    bool readPack(const QByteArray &bytes, QString *error = nullptr);
    static bool isPack(const QByteArray &bytes, QString *error = nullptr);
};
