// Loads the system parameters and rules at start-up, creating the BasePara row when it is missing.
#include "app/BasePara.h"

#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"

namespace rotaworks {

bool LoadBaseParaData(QSqlDatabase& db, QString* error) {
    RulesLoaded = false;
    const QString company =
        GetLangText(QStringLiteral("Resource"), QStringLiteral("Company"), kDefaultCompany);
    RulesLoaded = LoadBaseParaRules(db, company, BasePar, Rule, error);
    return RulesLoaded;
}

} // namespace rotaworks
