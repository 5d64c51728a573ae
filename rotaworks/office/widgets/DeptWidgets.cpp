// Department selectors: an indented drop-down and a tree of the departments an operator may see.
#include "widgets/DeptWidgets.h"

#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>
#include <QDateEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace rotaworks {

namespace {

// Indents each entry of the selector's list by its depth.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class fills the option first, because it is the adjusted copy of its rectangle that
    // gets painted. The delegate serves the drop-down list; the closed combo draws its current
    // text without it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The left edge moves in by 16 pixels a level while the right edge stays, so a department
        // at depth 2 starts 32 pixels in. An entry without a depth reads as 0 and is not indented.
        option->rect.adjust(16 * index.data(TDeptCombo::DepthRole).toInt(), 0, 0, 0);
    }
};

QIcon deptIcon(bool root) {
    return QApplication::style()->standardIcon(root ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon);
}

// Recurses below each node right after creating it, so the items keep the nesting and order of the
// loaded tree. Roots are made in fillTree, which gives them the other icon.
void addTreeNodes(QTreeWidgetItem* parent, const std::vector<DeptNode>& nodes, bool userCheckable) {
    for (const DeptNode& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, {n.DeptName});
        item->setData(0, Qt::UserRole, n.Deptid);
        item->setIcon(0, deptIcon(false));
        if (userCheckable) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Storing a check state is what makes the view draw a box at all; HideDeptChecks takes it
        // away again by clearing the same role.
        item->setCheckState(0, n.Permitted ? Qt::Checked : Qt::Unchecked);
        addTreeNodes(item, n.children, userCheckable);
    }
}

// The tree is emptied before anything can fail, so a failure leaves it empty and not with its
// former departments. EnsureRootDept runs before the load so that a root it adds is among the
// departments read.
bool fillTree(QSqlDatabase& db, QTreeWidget* tree, DeptScope scope, QString* error) {
    tree->clear();
    if (!EnsureRootDept(db, BasePar.Company, error)) return false;
    // A local text is needed because `error` may be null, and because a non-empty text is the sign
    // of failure here: an empty list of roots alone counts as success.
    QString loadError;
    const std::vector<DeptNode> roots = LoadDeptTree(db, CZY.Deptpower, scope, &loadError);
    if (!loadError.isEmpty()) {
        if (error) *error = loadError;
        return false;
    }
    const bool userCheckable = scope == DeptScope::All;
    for (const DeptNode& root : roots) {
        auto* item = new QTreeWidgetItem(tree, {root.DeptName});
        item->setData(0, Qt::UserRole, root.Deptid);
        item->setIcon(0, deptIcon(true));
        if (userCheckable) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, root.Permitted ? Qt::Checked : Qt::Unchecked);
        addTreeNodes(item, root.children, userCheckable);
    }
    // Expanding affects the items that exist at that moment, so it comes after the last one is
    // added.
    tree->expandAll();
    return true;
}

// Adds a node before its children, which gives a flat list such as depths 0, 1, 2, 1 for a root
// with two children, the first with a child of its own. GetChildDeptIds for the combo depends on
// this order.
void addComboNodes(TDeptCombo* combo, const std::vector<DeptNode>& nodes, int depth) {
    for (const DeptNode& n : nodes) {
        combo->addItem(deptIcon(depth == 0), n.DeptName);
        // addItem appends, so the new entry is the one at count() - 1.
        combo->setItemData(combo->count() - 1, n.Deptid, TDeptCombo::DeptidRole);
        combo->setItemData(combo->count() - 1, depth, TDeptCombo::DepthRole);
        addComboNodes(combo, n.children, depth + 1);
    }
}

// Adds to the shared ChildDeptIds without clearing it, and puts a comma before each id. The caller
// therefore starts the text with an id of its own: "3" becomes "3,5,6".
void appendChildIds(const QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        ChildDeptIds += QLatin1Char(',') + QString::number(NodeDeptid(node->child(i)));
        appendChildIds(node->child(i));
    }
}

} // namespace

TDeptCombo::TDeptCombo(QWidget* parent) : QComboBox(parent) {
    // The combo is the delegate's parent, so the delegate is deleted with it.
    setItemDelegate(new IndentDelegate(this));
}

int TDeptCombo::deptidAt(int index) const {
    return itemData(index, DeptidRole).toInt();
}
// An index outside the list also gives 0, the depth of a root, so callers check the index before
// they rely on the depth.
int TDeptCombo::depthAt(int index) const {
    return itemData(index, DepthRole).toInt();
}

QTreeWidget* NewDeptList(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("DeptList"));
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    return tree;
}

// A null node gives 0, so a tree's current item can be passed on without a check.
int NodeDeptid(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toInt() : 0;
}

bool FillDeptTree(QSqlDatabase& db, QTreeWidget* tree, QString* error) {
    if (!fillTree(db, tree, DeptScope::Operator, error)) return false;
    if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
    return true;
}

bool FillDeptCombo(QSqlDatabase& db, TDeptCombo* combo, QString* error) {
    combo->clear();
    if (!EnsureRootDept(db, BasePar.Company, error)) return false;
    QString loadError;
    const std::vector<DeptNode> roots = LoadDeptTree(db, CZY.Deptpower, DeptScope::Operator, &loadError);
    if (!loadError.isEmpty()) {
        if (error) *error = loadError;
        return false;
    }
    addComboNodes(combo, roots, 0);
    // Qt makes the first entry added to an empty combo current; this undoes it, so nothing is
    // chosen until the caller selects.
    combo->setCurrentIndex(-1);
    return true;
}

// Compares by name, so the first of several departments with the same name is chosen. An empty
// combo is left alone.
void SelectSavedDept(TDeptCombo* combo) {
    if (combo->count() == 0) return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == Selinfo.SelectedDept) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(0);
}

void GetChildDeptIds(const QTreeWidgetItem* node) {
    if (node) appendChildIds(node);
}

// In depth-first order the descendants are the unbroken run of deeper entries after the index.
// With depths 0, 1, 2, 2, 1, index 1 takes entries 2 and 3 and stops at entry 4, its sibling.
void GetChildDeptIds(const TDeptCombo* combo, int index) {
    if (index < 0 || index >= combo->count()) return;
    const int depth = combo->depthAt(index);
    for (int i = index + 1; i < combo->count() && combo->depthAt(i) > depth; ++i)
        ChildDeptIds += QLatin1Char(',') + QString::number(combo->deptidAt(i));
}

// Unlike FillDeptTree, this sets no current item.
bool FillDeptPowerTree(QSqlDatabase& db, QTreeWidget* tree, QString* error) {
    return fillTree(db, tree, DeptScope::All, error);
}

// Works on the items present now. A refill sets the check states again, so call this after each
// fill.
void HideDeptChecks(QTreeWidget* tree) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        (*it)->setData(0, Qt::CheckStateRole, QVariant());
        (*it)->setFlags((*it)->flags() & ~Qt::ItemIsUserCheckable);
    }
}

bool FillDeptComboOrWarn(QSqlDatabase& db, TDeptCombo* combo, QWidget* parent) {
    if (FillDeptCombo(db, combo)) return true;
    WarningBox(ResText(QStringLiteral("ErrorDeptlist"), QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
               parent);
    return false;
}

// The remembered employee is a position, so `code` must be filled beforehand, in the same order as
// when it was remembered. A position outside the list or an invalid date leaves that control as it
// is.
void SelectSavedSearch(QComboBox* code, QDateEdit* from, QDateEdit* to) {
    if (Selinfo.SelectedUser >= 0 && Selinfo.SelectedUser < code->count()) code->setCurrentIndex(Selinfo.SelectedUser);
    if (Selinfo.FromDate.isValid()) from->setDate(Selinfo.FromDate);
    if (Selinfo.EndDate.isValid()) to->setDate(Selinfo.EndDate);
}

} // namespace rotaworks
