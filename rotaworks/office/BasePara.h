#pragma once

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// Loads BasePar and Rule from the database (the rights on the menu are the main window's part of
// the load): creates the `BasePara` row when the table is empty (and then the root department when
// there is none), renames the legacy item names, and loads the nine rules, creating missing
// `Statitems` rows with their name only. A failing statement ends the load with its message in
// `error`; RulesLoaded then stays false, so no calculation runs on rules that were not read.
bool LoadBaseParaData(QSqlDatabase& db, QString* error = nullptr);

// The thirteen renamings of custom-field and statistic-item names of older databases.
bool RenameLegacyItems(QSqlDatabase& db, QString* error = nullptr);

// Loads entry `item` of Rule from the `Statitems` row named `name`, creating that row when missing.
bool LoadStatRule(QSqlDatabase& db, int item, const QString& name, QString* error = nullptr);

} // namespace rotaworks
