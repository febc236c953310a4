/*
 * Reads engine packs into the catalogue. The bytes are uncompressed, decoded, parsed and checked
 * for the right root, and only then does fromXml add entries, so a refusal at any step changes
 * nothing.
 */
#include "elengines.h"

#include <QDomDocument>

template class vxXmlObject<elEngines>;
template class vxXmlDocument<elEngines, vxXmlMap<elEngines, int, elEngine>>;

namespace {

bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool elEngines::readPack(const QByteArray &bytes, QString *error)
{
    // Never more than the pack declares, and that within bounds.
    const QByteArray raw = vxXml::uncompressBytes(bytes);
    if (raw.isEmpty())
        return failed(error, QStringLiteral("not a compressed engine pack"));

    QString text;
    QString why;
    if (!vxXml::decode(raw, text, &why, vxXml::TextDecoder::Form::Utf8))
        return failed(error, QStringLiteral("the engine pack is not UTF-8 text: %1").arg(why));
    // The parser's own message (with line and column) goes to the debug output.
    QDomDocument document;
    if (!vxXml::parse(document, text, xmlTag))
        return failed(error, QStringLiteral("the engine pack is not well-formed XML"));
    const QDomElement root = document.documentElement();
    // fromXml adds nothing for another root, so without this test a wrong document would pass as a
    // success.
    if (root.tagName() != QLatin1String(xmlTag))
        return failed(error, QStringLiteral("the document is a %1, not an engine pack").arg(root.tagName()));
    fromXml(root);
    return true;
}

// Does the complete read into a throwaway catalogue; a pack with the right root but no entries
// passes too.
bool elEngines::isPack(const QByteArray &bytes, QString *error)
{
    elEngines engines;
    return engines.readPack(bytes, error);
}
