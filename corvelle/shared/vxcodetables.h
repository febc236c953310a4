#pragma once

#include <QString>

// engine_type of the project's search engines.
enum vxEngineType : int {
    vxEngineNatural = 0,
    vxEngineNews = 1,
    vxEngineShopping = 2,
    vxEngineAdult = 3,
    vxEngineBlog = 4,
    vxEngineDirectory = 5,
    vxEngineRss = 6,
    vxEngineExtra = 99,
};

// Stored type of a result item.
enum vxResultType : int {
    vxResultNatural = 0,
    vxResultDirectory = 1,
    vxResultSponsoredTop = 2,
    vxResultSponsoredBottom = 3,
    vxResultSponsoredRight = 4,
    vxResultSponsoredLeft = 5,
    vxResultProduct = 6,
    vxResultFeatured = 7,
};

// Stored attribute of a result page.
enum vxPageAttribute : int {
    vxPageTotalNatural = 0,
    vxPageTotalDirectory = 1,
    vxPageSpellingSuggestion = 2,
    vxPageMainCategory = 3,
};

// Display name (translated, context "QObject"); "Natural" for any unknown code.
QString engineTypeName(int type);
// Code of a result type name of a results file, any case; 0 for an unknown name.
int resultTypeCode(const QString &name);
// Code of a result page attribute name, any case; 0 for an unknown name.
int pageAttributeCode(const QString &name);
