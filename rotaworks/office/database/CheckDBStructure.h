// Brings a connected database up to the one schema file in place at every connection.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace rotaworks {

// Brings the connected database up to the one schema file, in place, at every connection: missing
// tables, views and indexes are created, missing columns added (a missing counter column by
// rebuilding its table with every column and row it has, in one transaction), and the view
// `V_Class` is replaced in one transaction so that it follows the current definition. Nothing
// existing is changed otherwise. A step that fails is passed over; each statement that failed is
// returned with the database's error, for the caller to show.
QStringList CheckDBStructure(QSqlDatabase& db);

} // namespace rotaworks
