// Department selectors: an indented drop-down and a tree of the departments an operator may see.
#pragma once

#include <QComboBox>
#include <QSqlDatabase>
#include <QString>

class QDateEdit;

class QTreeWidget;
class QTreeWidgetItem;

namespace rotaworks {

// A drop-down department selector: the departments of a tree in depth-first order, each shown
// indented below its parent and carrying its Deptid.
class TDeptCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TDeptCombo(QWidget* parent = nullptr);
    static constexpr int DeptidRole = Qt::UserRole;
    static constexpr int DepthRole = Qt::UserRole + 1;
    int deptidAt(int index) const;
    int depthAt(int index) const;
};

// The read-only department tree "DeptList" of a window, whole rows selected.
QTreeWidget* NewDeptList(QWidget* parent);

// The Deptid a department node carries.
int NodeDeptid(const QTreeWidgetItem* node);

// The departments within the operator's reach: every root (checked when permitted), below them the
// permitted departments. The tree is expanded and its first node selected. When the table has no
// root department, one named after the company is added first.
bool FillDeptTree(QSqlDatabase& db, QTreeWidget* tree, QString* error = nullptr);
// The same for a selector; the caller selects with SelectSavedDept.
bool FillDeptCombo(QSqlDatabase& db, TDeptCombo* combo, QString* error = nullptr);
// FillDeptCombo for a window: a failure is shown as "ErrorDeptlist" over `parent`.
bool FillDeptComboOrWarn(QSqlDatabase& db, TDeptCombo* combo, QWidget* parent);
// Selects the remembered department (Selinfo), or the first one.
void SelectSavedDept(TDeptCombo* combo);
// The remembered employee (by its place in `code`, when the list has it) and period of a search window.
void SelectSavedSearch(QComboBox* code, QDateEdit* from, QDateEdit* to);
// Appends "," and the id of every department below the node, depth first, to ChildDeptIds.
void GetChildDeptIds(const QTreeWidgetItem* node);
void GetChildDeptIds(const TDeptCombo* combo, int index);
// Every department, each checked when it is one of the operator's (the operators window marks them).
bool FillDeptPowerTree(QSqlDatabase& db, QTreeWidget* tree, QString* error = nullptr);
// Drops the check marks of a filled tree, for a window that only picks a department.
void HideDeptChecks(QTreeWidget* tree);

} // namespace rotaworks
