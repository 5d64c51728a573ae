/*
 * Defines the one shared instance of each global record, with RulesLoaded starting as false, and
 * lists the item names in the order of the Item enum.
 */
#include "OfficeGlobals.h"

#include "AppPath.h"

namespace rotaworks {

const std::array<const char*, Item::Count> StatItemNames = {"Normal", "Late", "Early",    "BLeave", "Leave",
                                                            "Absent", "Out",  "Overtime", "FreeOT"};

TBasePar BasePar;
std::array<TRULE, Item::Count> Rule;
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
