#pragma once

#include <QChar>
#include <QString>

// HTML character references to characters and back: the four markup
// characters and the HTML 4 Latin-1 set (U+00A0..U+00FF) by name, any
// character by decimal reference, and two-digit hexadecimal references.
//
// The entity table is an immutable process-wide static: constructing a
// vxHTMLEntities costs nothing, and every member is safe from any thread.
class vxHTMLEntities
{
public:
    vxHTMLEntities();
    virtual ~vxHTMLEntities();

    // Replaces every "&...;" by its character. An "&" with no ";" after it
    // stays as it is; an unknown name becomes a blank.
    QString decode(const QString &text) const;
    // One reference, "&" to ";" included.
    QChar decodeEntity(const QString &entity) const;
    // The entity of c: "&#N;" above U+00FF, the named entity when there is
    // one, else c itself.
    QString encodeChar(QChar c) const;
    QString encode(const QString &text) const;
};

// Whether vxHtmlEscape() writes '"' as "&quot;".
enum class vxHtmlQuote
{
    escape,
    keep
};

// Data text for an HTML page or Qt's rich text: "&", "<", ">" and '"' as
// entities (what QString::toHtmlEscaped() writes), so the text reads as
// typed, inside a quoted attribute too. The report's SQL log and error
// pages have always kept '"' as it is (vxHtmlQuote::keep).
QString vxHtmlEscape(const QString &text, vxHtmlQuote quote = vxHtmlQuote::escape);
