/*
 * Translates between stored codes and names. Engine types go from code to display name through a
 * switch, as their codes have a gap before 99; the other two go from name to code, where the
 * position in a table is the code.
 */
#include "vxcodetables.h"

#include <QCoreApplication>

QString engineTypeName(int type)
{
    // Set first, so that code 0 and unknown codes share the default branch.
    const char *name = QT_TRANSLATE_NOOP("QObject", "Natural");
    switch (type) {
    case vxEngineNews:
        name = QT_TRANSLATE_NOOP("QObject", "News");
        break;
    case vxEngineShopping:
        name = QT_TRANSLATE_NOOP("QObject", "Shopping");
        break;
    case vxEngineAdult:
        name = QT_TRANSLATE_NOOP("QObject", "Adult");
        break;
    case vxEngineBlog:
        name = QT_TRANSLATE_NOOP("QObject", "Blog");
        break;
    case vxEngineDirectory:
        name = QT_TRANSLATE_NOOP("QObject", "Directory");
        break;
    case vxEngineRss:
        name = QT_TRANSLATE_NOOP("QObject", "RSS");
        break;
    case vxEngineExtra:
        name = QT_TRANSLATE_NOOP("QObject", "Extra");
        break;
    default:
        break;
    }
    return QCoreApplication::translate("QObject", name);
}

int resultTypeCode(const QString &name)
{
    // The order must match vxResultType: "sponsored_bottom" stands at index 3, which is
    // vxResultSponsoredBottom. A new name needs its enum value at the same place.
    static const char *const names[] = {"natural",         "directory",      "sponsored_top", "sponsored_bottom",
                                        "sponsored_right", "sponsored_left", "product",       "featured"};
    const QString lower = name.toLower();
    for (int code = 0; code < int(std::size(names)); ++code)
        if (lower == QLatin1String(names[code]))
            return code;
    return vxResultNatural;
}

int pageAttributeCode(const QString &name)
{
    // Same rule with vxPageAttribute: "Main_Category" is lowered, found at index 3 and returned as
    // vxPageMainCategory.
    static const char *const names[] = {"total_natural", "total_directory", "spelling_suggestion", "main_category"};
    const QString lower = name.toLower();
    for (int code = 0; code < int(std::size(names)); ++code)
        if (lower == QLatin1String(names[code]))
            return code;
    return vxPageTotalNatural;
}
