// Loads the system parameters and rules at start-up, creating the BasePara row when it is missing.
#pragma once

#include "input/CalcParams.h"

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// Loads the globals BasePar and Rule from the database (the rights on the menu are the main window's
// part of the load) with LoadBaseParaRules; a `BasePara` row created on an empty table takes the
// company name of the language file. A failing statement ends the load with its message in `error`;
// RulesLoaded then stays false, so no calculation runs on rules that were not read.
bool LoadBaseParaData(QSqlDatabase& db, QString* error = nullptr);

} // namespace rotaworks
