#pragma once

// Reads the system parameters and the nine statistic rules as they stand in the database, for a run
// that has no program start-up behind it (tools, benchmarks, tests). Nothing is created or renamed:
// a missing `BasePara` row or `Statitems` row reads as zeros, as a NULL column does.

#include "BasePar.h"

#include <QSqlDatabase>

namespace rotaworks {

// The `Statitems` item names in rule order: Normal, Late, Early, BLeave, Leave, Absent, Out, Overtime,
// FreeOT.
extern const std::array<const char*, 9> kStatItemNames;

// The first `BasePara` row. Throws CalcError when the table cannot be read.
TBasePar ReadBasePar(const QSqlDatabase& db);

// Rule[i] from the `Statitems` row named kStatItemNames[i]. Throws CalcError when the table cannot be read.
TRuleSet ReadStatRules(const QSqlDatabase& db);

} // namespace rotaworks
