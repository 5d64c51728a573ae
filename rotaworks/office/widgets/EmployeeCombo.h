// The department and employee filters of the office windows, descendants included.
#pragma once

#include "records/LogSearch.h"

#include <QString>
#include <vector>

class QComboBox;

namespace rotaworks {

class TDeptCombo;

// The department filter of the office windows: a department below a root stands for itself and
// every department below it (collected in ChildDeptIds); a root, or none, stands for the
// operator's departments.
QString SelectedDeptIds(const TDeptCombo* combo);

// Fills an employee list: entries "<Userid>    <Name>", each carrying its Userid; with `allText`
// not empty, an entry that stands for every employee comes first (it carries no Userid).
void FillEmployeeCombo(QComboBox* combo, const std::vector<EmployeeEntry>& employees,
                       const QString& allText = QString());
// The Userid of the chosen entry; empty for the entry of every employee or no choice.
QString ChosenUserid(const QComboBox* combo);
// The text of an employee's entry.
QString EmployeeEntryText(const QString& userid, const QString& name);
// Chooses the employee's entry; no entry is chosen when the list lacks it.
void SelectEmployeeEntry(QComboBox* combo, const QString& userid, const QString& name);

} // namespace rotaworks
