// The writes of the system parameters window, without widgets.
#pragma once

#include "app/OfficeGlobals.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rotaworks {

// The writes of the system parameters window, without widgets.

// A number with one decimal, halfway rounded away from zero on its decimal value (0.25 gives "0.3").
QString OneDecimalText(double value);

// Stores a rule into its `Statitems` row (the row named by its Itemname). Its MinUnit is first
// rounded to the one decimal of its column, in `rule` too, so that the rule in use is the stored one.
bool SaveRuleRow(QSqlDatabase& db, TRULE& rule, QString* error = nullptr);

// Stores the basic parameters into the `BasePara` row and gives the department with the smallest
// Deptid the company's name, both in one transaction; on success BasePar takes the stored values,
// the overtime multipliers rounded to the one decimal of their columns.
bool SaveBaseParams(QSqlDatabase& db, const TBasePar& values, QString* error = nullptr);

// Leave classes: a new row (its Classid in `classid`), a change of a row, the removal of a row.
bool InsertLeaveClass(QSqlDatabase& db, const QString& name, int color, const QString& showas, int* classid,
                      QString* error = nullptr);
bool UpdateLeaveClass(QSqlDatabase& db, int classid, const QString& name, int color, const QString& showas,
                      QString* error = nullptr);
bool DeleteLeaveClass(QSqlDatabase& db, int classid, QString* error = nullptr);

// The values of a custom field ("Field1" … "Field5") in their order, adding one, removing one
// (every row of that field with that value).
bool FieldValues(QSqlDatabase& db, const QString& fieldname, QStringList* values, QString* error = nullptr);
bool AddFieldValue(QSqlDatabase& db, const QString& fieldname, const QString& value,
                   QString* error = nullptr);
bool DeleteFieldValue(QSqlDatabase& db, const QString& fieldname, const QString& value,
                      QString* error = nullptr);

} // namespace rotaworks
