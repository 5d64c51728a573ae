// The departments window: adds, renames and deletes departments.
#include "admin/UnitDept.h"

#include "DialogParts.h"
#include "admin/DeptEdit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "database/DataModule.h"
#include "widgets/DeptWidgets.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Shows the departments as a tree and lets the operator add, rename and delete them. The window is
// a small state machine: startEditing freezes the tree and opens the name field, T_SaveClick
// writes to the database according to the state, and endEditing returns to browsing.
// DeptListChange derives the available actions from the current node, and it runs on selection
// changes as well as after edits. The tree is changed only once the database has accepted a write,
// and the top-level department can be neither renamed nor deleted.
bool isRoot(const QTreeWidgetItem* node) {
    return node && !node->parent();
}

} // namespace

TFrmDept::TFrmDept(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmDept"));
    setWindowTitle(QStringLiteral("部门管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    T_UP = ToolAction(ToolBar1, "T_UP", QStringLiteral("上移(&U)"));
    T_Down = ToolAction(ToolBar1, "T_Down", QStringLiteral("下移(&N)"));
    // Both actions stay hidden, yet they are connected and captioned like the others.
    T_UP->setVisible(false);
    T_Down->setVisible(false);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);

    L_DeptList = NamedLabel("L_DeptList", QStringLiteral("部门列表："), this);
    DeptList = new QTreeWidget(this);
    DeptList->setObjectName(QStringLiteral("DeptList"));
    DeptList->setHeaderHidden(true);
    DeptList->setRootIsDecorated(false);
    DeptList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DeptList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    L_SelDept = NamedLabel("L_SelDept", QStringLiteral("当前选择的部门名称："), this);
    SelDept = new QLineEdit(this);
    SelDept->setObjectName(QStringLiteral("SelDept"));
    SelDept->setReadOnly(true);
    SelDept->setEnabled(false);
    L_Newdept = NamedLabel("L_Newdept", QStringLiteral("输入新的部门名称："), this);
    NewDept = new QLineEdit(this);
    NewDept->setObjectName(QStringLiteral("NewDept"));
    NewDept->setReadOnly(true);
    NewDept->setMaxLength(50);
    L_Hint = NamedLabel("L_Hint", QString(), this);
    L_Hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->addWidget(L_SelDept);
    side->addWidget(SelDept);
    side->addWidget(L_Newdept);
    side->addWidget(NewDept);
    side->addWidget(L_Hint, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(L_DeptList, 0, 0);
    grid->addWidget(DeptList, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->setColumnStretch(0, 1);
    auto* top = new QVBoxLayout(this);
    // Placed as the layout's menu bar, the toolbar sits along the top edge, outside the layout's
    // margins.
    top->setMenuBar(ToolBar1);
    top->addLayout(grid);
    platform::FixSize(this, QSize(450, 345));

    connect(T_Insert, &QAction::triggered, this, &TFrmDept::T_InsertClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmDept::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmDept::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmDept::T_CancelClick);
    connect(T_Del, &QAction::triggered, this, &TFrmDept::T_DelClick);
    connect(T_UP, &QAction::triggered, this, &TFrmDept::T_UPClick);
    connect(T_Down, &QAction::triggered, this, &TFrmDept::T_DownClick);
    connect(DeptList, &QTreeWidget::currentItemChanged, this, &TFrmDept::DeptListChange);

    // FormCreate: the notice and the tree.
    L_Hint->setText(QStringList{QStringLiteral("增加时，新的部门名称不"),
                                QStringLiteral("能与已有的部门名称重复；"), QString(),
                                QStringLiteral("删除部门时，被删除部门"),
                                QStringLiteral("下的员工将自动被调入到"), QStringLiteral("总公司。")}
                        .join(QLatin1Char('\n')));
    QSqlDatabase db = dm_.db();
    QString error;
    // A failed read only brings a warning; the window still opens, and without a current node its
    // editing actions are switched off.
    if (!FillDeptTree(db, DeptList, &error))
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
    // A plain tree: the departments carry no check marks here.
    for (QTreeWidgetItemIterator it(DeptList); *it; ++it)
        (*it)->setData(0, Qt::CheckStateRole, QVariant());
    // Called directly so that the actions and the name field match the tree from the start, even
    // if no selection change was signalled.
    DeptListChange();
}

void TFrmDept::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmDept");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    // The toolbar captions are looked up in the section FrmUser, not in this window's own section;
    // renaming a key there affects this window too.
    ApplyActionCaptions({T_UP, T_Down, T_Insert, T_Del, T_Edit, T_Save, T_Cancel}, QStringLiteral("FrmUser"));
    QDialog::showEvent(event);
}

// Decides what the current node permits. For the root only adding is possible; a lower department
// can also be renamed, and deleted if it has no children. With no current node all three actions
// are off.
void TFrmDept::DeptListChange() {
    QTreeWidgetItem* node = DeptList->currentItem();
    if (!node) {
        for (QAction* a : {T_Insert, T_Edit, T_Del})
            a->setEnabled(false);
        SelDept->clear();
        return;
    }
    SelDept->setText(node->text(0));
    T_Insert->setEnabled(true);
    T_Edit->setEnabled(!isRoot(node));
    // Counts only the children present in the tree, so DeleteDept can still refuse because of
    // others.
    T_Del->setEnabled(!isRoot(node) && node->childCount() == 0);
}

// Enters the adding or renaming state; without a current node the window simply stays in browsing.
// T_SaveClick reads the current node again, so the tree is disabled to keep the user from choosing
// another one meanwhile.
void TFrmDept::startEditing(State state) {
    if (!DeptList->currentItem()) return;
    state_ = state;
    DeptList->setEnabled(false);
    T_Insert->setEnabled(false);
    T_Edit->setEnabled(false);
    T_Del->setEnabled(false);
    NewDept->clear();
    NewDept->setReadOnly(false);
    NewDept->setFocus();
    T_Save->setEnabled(true);
    T_Cancel->setEnabled(true);
}

void TFrmDept::endEditing() {
    // Recomputes the three actions that startEditing switched off. After an addition the node has
    // a child, so deleting it is no longer offered.
    DeptListChange();
    DeptList->setEnabled(true);
    T_Save->setEnabled(false);
    T_Cancel->setEnabled(false);
    NewDept->clear();
    NewDept->setReadOnly(true);
    state_ = State::Browsing;
}

void TFrmDept::T_InsertClick() {
    startEditing(State::Adding);
}

void TFrmDept::T_EditClick() {
    // isRoot is false for a null node, so a missing selection passes this line and is caught in
    // startEditing.
    if (isRoot(DeptList->currentItem())) return;
    startEditing(State::Renaming);
}

void TFrmDept::T_CancelClick() {
    endEditing();
}

void TFrmDept::T_SaveClick() {
    QTreeWidgetItem* node = DeptList->currentItem();
    const QString name = NewDept->text();
    // A name of blanks only is ignored without a message, and editing goes on.
    if (state_ == State::Browsing || !node || name.trimmed().isEmpty()) return;
    QSqlDatabase db = dm_.db();
    QString error;
    // This id has two roles: the parent of the new department when adding, the department itself
    // when renaming.
    const int deptid = NodeDeptid(node);
    int newId = 0;
    const DeptWrite result =
        state_ == State::Adding
            ? AddDept(db, name, deptid, CZY.OPid, QString(), &newId, &error)
            : RenameDept(db, deptid, name, QString(), &error);
    // Both refusals return before endEditing, so the state and the typed text remain and the user
    // can correct the name or save again.
    if (result == DeptWrite::SameName) {
        WarningBox(ResText(QStringLiteral("SameDept"), QStringLiteral("输入的部门名称与已有部门重复！")),
                   this);
        NewDept->setFocus();
        return;
    }
    if (result == DeptWrite::Failed) {
        DatabaseErrorBox(error, this);
        return;
    }
    if (state_ == State::Adding) {
        auto* child = new QTreeWidgetItem(node, {name});
        child->setData(0, Qt::UserRole, newId);
        child->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
        // Extends the logged-in operator's rights in memory, so the new department is permitted
        // without a new login. The test avoids a second entry for the same id, and DeptIds must be
        // rebuilt afterwards because it is derived from Deptpower.
        if (!DeptPermitted(CZY.Deptpower, newId)) CZY.Deptpower += DeptItem(newId);
        CZY.DeptIds = DeptPowerToIdList(CZY.Deptpower);
        DeptList->expandRecursively(DeptList->indexFromItem(node));
    } else {
        node->setText(0, name);
        SelDept->setText(name);
    }
    endEditing();
}

void TFrmDept::T_DelClick() {
    QTreeWidgetItem* node = DeptList->currentItem();
    if (state_ != State::Browsing || !node || isRoot(node)) return;
    const QString name = node->text(0);
    // Built ahead of the checks because two places show it: the test on the visible children and
    // the answer from DeleteDept.
    const QString hasChildren = FillText(
        ResText(QStringLiteral("DeleteDept1"),
                QStringLiteral(
                    "选择的部门“%s "
                    "”有下属部门，不能进行删除！\\r\\n请首先删除该部门的所有下属部门后再删除该部门。")),
        {name});
    if (node->childCount() > 0) {
        InformationBox(hasChildren, this);
        return;
    }
    if (!ConfirmText(ResText(QStringLiteral("DeleteDept2"), QStringLiteral(" 确定要删除当前选择的部门吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    // Uses the copy of the name taken above, as the log line is written along with the deletion.
    const QString log = ResText(QStringLiteral("WriteOPLog5"), QStringLiteral("删除部门 ")) + name;
    // Only Deleted gets past this switch; the other results return with the node still in the
    // tree.
    switch (DeleteDept(db, NodeDeptid(node), log, &error)) {
    case DeptDelete::Deleted:
        break;
    case DeptDelete::HasChildren:
        // Departments below it that this operator does not see.
        InformationBox(hasChildren, this);
        return;
    case DeptDelete::Failed:
        DatabaseErrorBox(error, this);
        return;
    }
    // Deleting the item also takes it out of its parent and the tree, so node must not be used
    // after this.
    delete node;
    T_Save->setEnabled(false);
    T_Cancel->setEnabled(false);
    // Has to follow the removal: a parent that lost its only child now counts 0 children, and
    // deleting it becomes possible unless it is the root.
    DeptListChange();
}

// Moves the selection to the previous visible row and leaves the order of departments alone. On
// the first row itemAbove gives null and nothing happens.
void TFrmDept::T_UPClick() {
    if (QTreeWidgetItem* node = DeptList->currentItem())
        if (QTreeWidgetItem* above = DeptList->itemAbove(node)) DeptList->setCurrentItem(above);
}

void TFrmDept::T_DownClick() {
    if (QTreeWidgetItem* node = DeptList->currentItem())
        if (QTreeWidgetItem* below = DeptList->itemBelow(node)) DeptList->setCurrentItem(below);
}

} // namespace rotaworks
