// Fills the department trees of the staff page and dialogs from Dept, adding a root when none exists.
#include "staff/DeptTree.h"

#include "app/LangText.h"
#include "app/UnitDM.h"
#include "users/StaffData.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QTreeWidget>
#include <map>

namespace polldesk {

// Turns the department rows into a tree or an indented combo box, with each entry carrying its
// Deptid. Both fillers empty their widget first, return false without touching the error text when
// DM is null, and otherwise show whatever rows were loaded even if the load reports failure. They
// pass this name to LoadDeptTree for the root it may have to add. A SupDeptid of 0 marks a root.
QString RootDeptName() {
    return GetLangText(QStringLiteral("Resource"), QStringLiteral("DeptName"), QStringLiteral("总公司"));
}

// No node gives 0, the same number that stands for "no parent" in SupDeptid.
int NodeDeptId(const QTreeWidgetItem* node) {
    return node ? node->data(0, DeptIdRole).toInt() : 0;
}

void SetUpDeptTree(QTreeWidget* tree) {
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

bool FillDeptTree(QTreeWidget* tree, QString* error) {
    tree->clear();
    if (!DM) return false;
    std::vector<DeptRow> rows;
    const bool ok = LoadDeptTree(DM->Database(), RootDeptName(), &rows, error);
    const QIcon rootIcon = QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon deptIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    std::map<int, QTreeWidgetItem*> nodes;
    for (const DeptRow& row : rows) {
        QTreeWidgetItem* node = nullptr;
        if (row.SupDeptid == 0) {
            node = new QTreeWidgetItem(tree, {row.DeptName});
            node->setIcon(0, rootIcon);
            tree->setCurrentItem(node);
        } else {
            // The parent's node must exist by now: at() throws for an unknown id, so rows has to
            // list each department after its parent.
            node = new QTreeWidgetItem(nodes.at(row.SupDeptid), {row.DeptName});
            node->setIcon(0, deptIcon);
        }
        node->setData(0, DeptIdRole, row.Deptid);
        nodes.emplace(row.Deptid, node);
    }
    tree->expandAll();
    return ok;
}

bool FillDeptCombo(QComboBox* box, QString* error) {
    box->clear();
    if (!DM) return false;
    std::vector<DeptRow> rows;
    const bool ok = LoadDeptTree(DM->Database(), RootDeptName(), &rows, error);
    // Children follow their parent in display order (depth first).
    std::map<int, std::vector<const DeptRow*>> children;
    std::vector<const DeptRow*> roots;
    for (const DeptRow& row : rows) {
        if (row.SupDeptid == 0)
            roots.push_back(&row);
        else
            children[row.SupDeptid].push_back(&row);
    }
    // A lambda cannot name itself, so it receives itself as self. Level 2 is indented by 8 spaces.
    // The lookup may insert an empty list for a department without children, which leaves the list
    // being walked one level up intact because map references survive insertions.
    const auto add = [&](const auto& self, const DeptRow* row, int level) -> void {
        box->addItem(QString(level * 4, QLatin1Char(' ')) + row->DeptName, row->Deptid);
        for (const DeptRow* child : children[row->Deptid])
            self(self, child, level + 1);
    };
    for (const DeptRow* root : roots)
        add(add, root, 0);
    // A combo box makes the first item added to it current, so the selection has to be removed
    // after filling.
    box->setCurrentIndex(-1);
    return ok;
}

} // namespace polldesk
