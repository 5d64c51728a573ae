// The system parameters and the nine statistic rules a calculation run reads.
#pragma once

// The system parameters and the nine statistic rules: the program's globals `BasePar` and `Rule`,
// and what a calculation run reads. LoadBaseParaRules loads them from `BasePara` and `Statitems`; a
// NULL column reads as 0, 0.0 or false.

#include <QString>
#include <array>

namespace rotaworks {

struct TBasePar {
    QString Company;
    int Twoday = 0; // a slot over midnight counts for its first day (0) or its second day (not 0)
    bool Noclockin = false;
    bool Noclockout = false;
    bool Isovertime = false;
    int Latetime = 0;
    int Leavetime = 0;
    int Overtime = 0;
    int Workdaylong = 0;
    double WOvertime = 0.0;
    double HOvertime = 0.0;
    double FOvertime = 0.0;
    bool IsovertimeIn = false;
    int OvertimeIn = 0;
    bool DeductIn = false;
    bool DeductOut = false;
};

// The rule of one statistic item (a row of `Statitems`).
struct TRULE {
    QString Itemname;
    int Units = 0;        // 0 minutes, 1 hours, 2 workdays
    double MinUnit = 0.0; // the rounding step in that unit
    int SRControl = 0;    // 0 down, 1 up, 2 nearest
    bool Isaddup = false;
    bool Istimes = false;
};

// Index of each statistic item in the rule array, in the order of the `Statitems` item names.
namespace RuleItem {
enum : int { Normal = 0, Late, Early, BLeave, Leave, Absent, Out, Overtime, FreeOT, Count };
}

using TRuleSet = std::array<TRULE, RuleItem::Count>;

// The `Statitems` item name of each rule, in rule order.
inline constexpr std::array<const char*, RuleItem::Count> kStatItemNames{
    "Normal", "Late", "Early", "BLeave", "Leave", "Absent", "Out", "Overtime", "FreeOT"};

} // namespace rotaworks
