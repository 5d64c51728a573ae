// Operator rights: one 'Y' or 'N' per right in Authority, position 1 first.
#pragma once

#include "input/DeptTree.h"

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// Operator rights: `Authority` holds one 'Y' or 'N' per right, position 1 first; the first 16
// positions are used. An empty text grants nothing, and a position beyond its end counts as 'N'.
constexpr int kRightCount = 16;
bool RightGranted(const QString& authority, int position);
// Every right: what the administrator holds and a new first operator gets.
QString AllRights();

// Department rights ("A<Deptid>Z" per permitted department), the root department and the department
// tree are in DeptTree.h.
// "A<id>Z" for every department of the table.
QString AllDeptPower(QSqlDatabase& db, QString* error = nullptr);

} // namespace rotaworks
