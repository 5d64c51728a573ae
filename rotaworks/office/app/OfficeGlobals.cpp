// The global records of Rotaworks: remembered selection, hint texts, fonts and the operator.
#include "app/OfficeGlobals.h"

#include "AppPath.h"

namespace rotaworks {

TBasePar BasePar;
TRuleSet Rule;
bool RulesLoaded = false;
TSelinfo Selinfo;
TSyshint Syshint;
TFontSet FontSet;
TCZY CZY;
QString ChildDeptIds;

QString ExeDir() {
    return platform::AppPath();
}

} // namespace rotaworks
