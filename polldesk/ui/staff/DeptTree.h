// Fills the department trees of the staff page and dialogs from Dept, adding a root when none exists.
#pragma once

#include <QString>
#include <Qt>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace polldesk {

// Each department node carries its `Deptid` under this role.
inline constexpr int DeptIdRole = Qt::UserRole;

// The name of the root department inserted into an empty `Dept`.
QString RootDeptName();

// Rebuilds a department tree from `Dept`: the roots, then each department below its parent; the
// last root ends selected and the whole tree expanded. False with the reason when the database
// fails; the tree then holds what was filled.
bool FillDeptTree(QTreeWidget* tree, QString* error);
// The same into the department box of the employee editor: one item per department, indented by
// its depth, carrying its `Deptid`; nothing is selected.
bool FillDeptCombo(QComboBox* box, QString* error);

int NodeDeptId(const QTreeWidgetItem* node);

// The settings of a department tree: read-only, whole rows, the selection kept visible.
void SetUpDeptTree(QTreeWidget* tree);

} // namespace polldesk
