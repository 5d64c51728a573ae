/*
 * Hands the company name in the current language to the rule loader and keeps its result in
 * RulesLoaded, lowered beforehand.
 */
#include "BasePara.h"

#include "OfficeGlobals.h"
#include "OfficeLang.h"

namespace rotaworks {

bool LoadBaseParaData(QSqlDatabase& db, QString* error) {
    RulesLoaded = false;
    const QString company =
        GetLangText(QStringLiteral("Resource"), QStringLiteral("Company"), kDefaultCompany);
    RulesLoaded = LoadBaseParaRules(db, company, BasePar, Rule, error);
    return RulesLoaded;
}

} // namespace rotaworks
