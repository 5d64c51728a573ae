#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

#include "BasePar.h"

namespace rotaworks {

// The global records of the attendance office program, loaded at start-up and read by every window.

// `TBasePar` (one copy of the single `BasePara` row) and `TRULE` (the rule of one statistic item)
// are the calculation's own records, so the calculation reads the globals as they are.

// The statistic items in the order of `Rule`.
namespace Item {
enum : int { Normal = 0, Late, Early, BLeave, Leave, Absent, Out, Overtime, FreeOT, Count };
}
extern const std::array<const char*, Item::Count> StatItemNames;

// The remembered selection, kept in section OPTIONS of the settings file.
struct TSelinfo {
    QString SelectedDept;
    int SelectedUser = 0;
    QDate FromDate;
    QDate EndDate;
};

// Unit names shown beside statistic values.
struct TSyshint {
    QString Hour;
    QString Minute;
    QString Day;
};

// The interface font of every window.
struct TFontSet {
    QString FontName;
    int FontSize = 9;
    int FontCharSet = 1;
};

// The logged-in operator; empty until a login succeeds. No clear password is kept: a password
// change verifies the old one against the database.
struct TCZY {
    int OPid = 0;
    QString Name;
    QString Authority; // at most 32 characters 'Y'/'N', position 1 first
    QString Deptpower; // "A<id>Z" per permitted department
    QString DeptIds;   // the ids of Deptpower joined by ",", "-1" when blank
    bool LoggedIn = false;
};

extern TBasePar BasePar;
extern std::array<TRULE, Item::Count> Rule;
// False until LoadBasePara has read every rule; the calculation refuses to run on unloaded rules.
extern bool RulesLoaded;
extern TSelinfo Selinfo;
extern TSyshint Syshint;
extern TFontSet FontSet;
extern TCZY CZY;
// The department ids that the caller of GetChildDeptIds collects, joined by ",".
extern QString ChildDeptIds;

// The program folder with a trailing separator.
QString ExeDir();

} // namespace rotaworks
