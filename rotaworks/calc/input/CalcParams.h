// Loads the system parameters and statistic rules, adding the rows an empty database lacks.
#pragma once

// Loading the system parameters and the nine statistic rules: what the program does at start-up and
// what every calculation run, tool and benchmark takes.

#include "input/BasePar.h"

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// The company name of a `BasePara` row created on an empty table, unless the language names another.
inline const QString kDefaultCompany = QStringLiteral(u"总公司");

// Loads `basePar` from the first `BasePara` row and `rules` from `Statitems`. An empty `BasePara`
// gets a row holding only `company` (and then, when the table has no root department, a root
// department of that name); the legacy item names are renamed; a missing `Statitems` row is created
// with its item name only. A failing statement ends the load with its message in `error` and gives
// false; what was read before it stays in `basePar` and `rules`.
bool LoadBaseParaRules(QSqlDatabase& db, const QString& company, TBasePar& basePar, TRuleSet& rules,
                       QString* error = nullptr);

// The thirteen renamings of custom-field and statistic-item names of older databases.
bool RenameLegacyItems(QSqlDatabase& db, QString* error = nullptr);

// Loads `rule` from the `Statitems` row named `name` (the first of them), creating that row when missing.
bool LoadStatRule(QSqlDatabase& db, const QString& name, TRULE& rule, QString* error = nullptr);

} // namespace rotaworks
