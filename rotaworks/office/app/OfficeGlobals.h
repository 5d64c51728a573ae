// The global records of Rotaworks: remembered selection, hint texts, fonts and the operator.
#pragma once

#include "input/BasePar.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include "input/BasePar.h"

namespace rotaworks {

// The global records of the attendance office program, loaded at start-up and read by every window.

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

// The system parameters and statistic rules, loaded at start-up (LoadBaseParaData).
extern TBasePar BasePar;
extern TRuleSet Rule;
// False until LoadBaseParaData has read every rule; the calculation refuses to run on unloaded rules.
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
