// The staff page: the department tree `cxTreeView1`, the user grid `cxGrid2DBTableView1`, the
// employee commands and the transfers of employees and templates to and from the terminals.
#include "main/UnitMain.h"
#include "widgets/Ribbon.h"

#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "link/Link.h"
#include "staff/DeptTree.h"
#include "staff/UnitCopyPower.h"
#include "staff/UnitEditUser.h"
#include "staff/UnitInputDept.h"
#include "staff/UnitSdept.h"
#include "staff/UnitSetPower.h"
#include "staff/UserGrid.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "users/StaffData.h"
#include "users/TemplateTransfer.h"
#include "users/UserBackup.h"
#include "users/UserCommands.h"
#include "users/UserRestore.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {
// The department tree and the search fields each produce a query, which openUsers runs into the
// grid model and remembers so that RequeryUsers can repeat it after a change. The grid's selection
// enables the employee commands and supplies the ids for the dialogs, for deletion and for
// transfers. Which terminals an employee is on is loaded separately by RequeryMachine and held by
// the grid model. Transfers to the checked terminals all pass through userTransferRun, which wraps
// a per-terminal step in a CommandRun. buildRibbonUsers must run before buildStaffPage, because
// the context menu reuses the ribbon's actions.
constexpr int kFeatureNoFingerprints = 3;
const QString kGridColumn = QStringLiteral("cxGrid2DBTableView1Column");

QAction* staffAction(QObject* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A maxLength of 0 sets no limit. The digits pattern also accepts an empty text, so a search field
// can be left blank. The validator belongs to the edit and is deleted with it.
QLineEdit* searchEdit(QFormLayout* form, QWidget* owner, const char* name, const QString& caption,
                      int maxLength, bool digits) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    if (digits)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMinimumWidth(110);
    form->addRow(caption, edit);
    return edit;
}
} // namespace

void TFrmMain::buildRibbonUsers() {
    // This toolbar is not made here but looked up by name, so the code that creates it must have
    // run before.
    QToolBar* machines = findChild<QToolBar*>(QStringLiteral("dxBarManager1Bar2"));
    S_Backup =
        largeButton(this, machines, "S_Backup", QStringLiteral("备份人员"), QStyle::SP_DialogSaveButton);
    S_Restore =
        largeButton(this, machines, "S_Restore", QStringLiteral("恢复人员"), QStyle::SP_DialogOpenButton);

    QToolBar* users = ribbonGroup(dxRibbon1Tab3, "dxBarManager1Bar6", QStringLiteral("数据库人员管理"));
    S_AddU = largeButton(this, users, "S_AddU", QStringLiteral("增加人员"), QStyle::SP_FileDialogNewFolder);
    S_ModifyU =
        largeButton(this, users, "S_ModifyU", QStringLiteral("修改人员"), QStyle::SP_FileDialogDetailedView);
    S_DelU = largeButton(this, users, "S_DelU", QStringLiteral("删除人员"), QStyle::SP_TrashIcon);
    S_Move = largeButton(this, users, "S_Move", QStringLiteral("调动部门"), QStyle::SP_ArrowRight);
    S_SetPower =
        largeButton(this, users, "S_SetPower", QStringLiteral("设置权限"), QStyle::SP_DialogApplyButton);
    S_CopyPower =
        largeButton(this, users, "S_CopyPower", QStringLiteral("复制权限"), QStyle::SP_FileLinkIcon);
    QToolBar* transfers = ribbonGroup(dxRibbon1Tab3, "dxBarManager1Bar7", QStringLiteral("人员通讯管理"));
    S_DownFP = largeButton(this, transfers, "S_DownFP", QStringLiteral("下载指纹"), QStyle::SP_ArrowDown);
    S_UpFP = largeButton(this, transfers, "S_UpFP", QStringLiteral("上传人员及指纹"), QStyle::SP_ArrowUp);
    S_DelU2 = largeButton(this, transfers, "S_DelU2", QStringLiteral("从设备删除人员"),
                          QStyle::SP_DialogDiscardButton);
    QToolBar* search = ribbonGroup(dxRibbon1Tab3, "dxBarManager1Bar8", QStringLiteral("人员查询"));
    auto* fields = new QWidget(search);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(4, 0, 4, 0);
    E_Uid = searchEdit(form, this, "E_Uid", QStringLiteral("人员编号"), 12, true);
    E_Uname = searchEdit(form, this, "E_Uname", QStringLiteral("人员姓名"), 0, false);
    E_Umachine = searchEdit(form, this, "E_Umachine", QStringLiteral("所在机器"), 10, true);
    search->addWidget(fields);
    S_SearchU =
        largeButton(this, search, "S_SearchU", QStringLiteral("查询人员"), QStyle::SP_FileDialogContentsView);

    // Nothing is selected at the start, so the commands that need an employee begin disabled.
    // cxGrid2DBTableView1SelectionChanged switches them from then on; S_AddU is left out because
    // it needs no selection.
    for (QAction* a : {S_ModifyU, S_DelU, S_Move, S_CopyPower, S_SetPower})
        a->setEnabled(false);
    connect(S_Backup, &QAction::triggered, this, &TFrmMain::S_BackupClick);
    connect(S_Restore, &QAction::triggered, this, &TFrmMain::S_RestoreClick);
    connect(S_AddU, &QAction::triggered, this, &TFrmMain::S_AddUClick);
    connect(S_ModifyU, &QAction::triggered, this, &TFrmMain::S_ModifyUClick);
    connect(S_DelU, &QAction::triggered, this, &TFrmMain::S_DelUClick);
    connect(S_Move, &QAction::triggered, this, &TFrmMain::S_MoveClick);
    connect(S_SetPower, &QAction::triggered, this, &TFrmMain::S_SetPowerClick);
    connect(S_CopyPower, &QAction::triggered, this, &TFrmMain::S_CopyPowerClick);
    connect(S_DownFP, &QAction::triggered, this, &TFrmMain::S_DownFPClick);
    connect(S_UpFP, &QAction::triggered, this, &TFrmMain::S_UpFPClick);
    connect(S_DelU2, &QAction::triggered, this, &TFrmMain::S_DelU2Click);
    connect(S_SearchU, &QAction::triggered, this, &TFrmMain::S_SearchUClick);
}

void TFrmMain::buildStaffPage() {
    cxTreeView1 = new QTreeWidget(Panel2);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    SetUpDeptTree(cxTreeView1);
    cxTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxTreeView1, &QTreeWidget::itemClicked, this, [this] { cxTreeView1Click(); });
    connect(cxTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click first makes the node under the pointer current, since the department
        // commands act on the current item. On empty space the current node stays, and without one
        // no menu appears. Setting the current item does not emit itemClicked, so the grid keeps
        // its list.
        if (QTreeWidgetItem* node = cxTreeView1->itemAt(at)) cxTreeView1->setCurrentItem(node);
        if (!cxTreeView1->currentItem()) return;
        dxPopupMenu2Popup();
        dxPopupMenu2->popup(cxTreeView1->viewport()->mapToGlobal(at));
    });

    cxGrid2 = new QWidget(Panel2);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2DBTableView1 = new QTableView(cxGrid2);
    cxGrid2DBTableView1->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    userGrid_ = new TUserGridModel(this);
    cxGrid2DBTableView1->setModel(userGrid_);
    cxGrid2DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid2DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid2DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid2DBTableView1->setWordWrap(true);
    cxGrid2DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    cxGrid2DBTableView1->horizontalHeader()->setSectionsMovable(false);
    cxGrid2DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Sets only the starting state; SetUserGridColumnVisible can later show or hide single
    // columns.
    for (int c = 0; c < TUserGridModel::ColumnCount; ++c)
        cxGrid2DBTableView1->setColumnHidden(c, !TUserGridModel::ShownByDefault(c));
    cxGrid2DBTableView1->setColumnWidth(TUserGridModel::TerminalColumn, 170);
    for (int f = 0; f < 10; ++f)
        cxGrid2DBTableView1->setColumnWidth(TUserGridModel::FirstFingerColumn + f, 60);
    cxGrid2DBTableView1->setColumnWidth(TUserGridModel::PasswordColumn, 50);
    auto* gridLayout = new QVBoxLayout(cxGrid2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGrid2DBTableView1);
    // The selection model exists only once setModel has been called, so this connection must
    // follow it. Giving the view another model later would create a new selection model and leave
    // this handler unconnected.
    connect(cxGrid2DBTableView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmMain::cxGrid2DBTableView1SelectionChanged);
    connect(cxGrid2DBTableView1, &QAbstractItemView::doubleClicked, this,
            &TFrmMain::cxGrid2DBTableView1DblClick);
    connect(cxGrid2DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        dxPopupMenu3->popup(cxGrid2DBTableView1->viewport()->mapToGlobal(at));
    });

    auto* split = new QSplitter(Qt::Horizontal, Panel2);
    split->addWidget(cxTreeView1);
    split->addWidget(cxGrid2);
    // Index 1 is the grid, which takes the extra width when the window grows, while the tree keeps
    // its size.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 700});
    Panel2->layout()->setContentsMargins(0, 0, 0, 0);
    Panel2->layout()->addWidget(split);

    dxPopupMenu2 = new QMenu(this);
    dxPopupMenu2->setObjectName(QStringLiteral("dxPopupMenu2"));
    S_AddD = staffAction(this, "S_AddD", QStringLiteral("增加部门"));
    S_ModifyD = staffAction(this, "S_ModifyD", QStringLiteral("修改部门"));
    S_DelD = staffAction(this, "S_DelD", QStringLiteral("删除部门"));
    dxPopupMenu2->addActions({S_AddD, S_ModifyD, S_DelD});
    connect(S_AddD, &QAction::triggered, this, &TFrmMain::S_AddDClick);
    connect(S_ModifyD, &QAction::triggered, this, &TFrmMain::S_ModifyDClick);
    connect(S_DelD, &QAction::triggered, this, &TFrmMain::S_DelDClick);

    dxPopupMenu3 = new QMenu(this);
    dxPopupMenu3->setObjectName(QStringLiteral("dxPopupMenu3"));
    S_AllU = staffAction(this, "S_AllU", QStringLiteral("全部选择"));
    S_NoneU = staffAction(this, "S_NoneU", QStringLiteral("取消选择"));
    dxPopupMenu3->addActions({S_AllU, S_NoneU});
    dxPopupMenu3->addSeparator();
    // These are the same QAction objects as on the ribbon, so enabling or disabling one there
    // changes the menu entry too, and no separate popup handler is needed.
    dxPopupMenu3->addActions({S_Move, S_CopyPower});
    dxPopupMenu3->addSeparator();
    dxPopupMenu3->addActions({S_AddU, S_ModifyU, S_DelU});
    connect(S_AllU, &QAction::triggered, this, &TFrmMain::S_AllUClick);
    connect(S_NoneU, &QAction::triggered, this, &TFrmMain::S_NoneUClick);
}

// Fails only when the tree cannot be filled. The first list of employees is then loaded as if the
// current node had been clicked, and an error in that query is reported by openUsers without
// changing the result.
bool TFrmMain::FormShowUsers(QString* error) {
    if (!FillDeptTree(cxTreeView1, error)) return false;
    cxTreeView1Click();
    return true;
}

// The number in the name counts from 1 and the model from 0: "cxGrid2DBTableView1Column3" switches
// column 2. False means the name is not one of this grid's; a name with the right prefix but an
// unusable number returns true and changes nothing.
bool TFrmMain::SetUserGridColumnVisible(const QString& name, bool shown) {
    if (!name.startsWith(kGridColumn)) return false;
    bool ok = false;
    const int column = name.mid(kGridColumn.size()).toInt(&ok) - 1;
    if (ok && column >= 0 && column < TUserGridModel::ColumnCount)
        cxGrid2DBTableView1->setColumnHidden(column, !shown);
    return true;
}

// --- the department tree ---

bool TFrmMain::openUsers(const QString& sql, const tallydb::PagedQueryModel::Params& params) {
    // The terminals are refreshed before the rows are opened, so every reload of employees also
    // brings their terminal lists up to date.
    RequeryMachine();
    QString error;
    if (!DM || !userGrid_->Open(DM->Database(), sql, params, &error)) {
        ReportError(error);
        return false;
    }
    // Remembered only after the query has opened, so that RequeryUsers always repeats one that
    // worked. After a failure the previous query stays the one to repeat.
    qryUserSql_ = sql;
    qryUserParams_ = params;
    // Called by hand because a model reset empties the selection without emitting
    // selectionChanged; the buttons would otherwise stay enabled for rows that are gone.
    cxGrid2DBTableView1SelectionChanged();
    return true;
}

void TFrmMain::RequeryUsers() {
    // Until a first query has succeeded there is nothing to repeat.
    if (qryUserSql_.isEmpty()) return;
    openUsers(qryUserSql_, qryUserParams_);
}

void TFrmMain::RequeryMachine() {
    if (!DM) return;
    QString error;
    userGrid_->SetTerminals(LoadUserTerminals(DM->Database(), &error));
}

// Answers from the data last loaded by RequeryMachine, without a query of its own, so it is only
// as recent as that call.
QString TFrmMain::GetUserTerminals(const QString& userId) const {
    return userGrid_->Terminals(userId);
}

void TFrmMain::cxTreeView1Click() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    if (!node) return;
    std::vector<int> ids;
    // A lambda cannot name itself, so it is passed to itself as self. It gathers the node and all
    // its descendants, parents first: department 3 with children 5 and 8, where 5 has the child 6,
    // gives 3, 5, 6, 8. Clicking a department thus lists the employees of its subdepartments as
    // well.
    const auto collect = [&ids](const auto& self, const QTreeWidgetItem* n) -> void {
        ids.push_back(NodeDeptId(n));
        for (int i = 0; i < n->childCount(); ++i)
            self(self, n->child(i));
    };
    collect(collect, node);
    // The first argument is true for a node without a parent, which tells DeptUserSql that the
    // root was clicked.
    openUsers(DeptUserSql(!node->parent(), ids), {});
}

void TFrmMain::dxPopupMenu2Popup() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    S_AddD->setEnabled(true);
    S_ModifyD->setEnabled(true);
    // A root has no parent to take its employees.
    S_DelD->setEnabled(node && node->parent() && node->childCount() == 0);
}

void TFrmMain::S_AddDClick() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    if (!node || !DM) return;
    EnteredDeptName.clear();
    {
        TFrmInputDept dialog(this);
        dialog.exec();
        EnteredDeptName = dialog.EnteredDeptName();
    }
    // The result of exec is not used; a name that is empty or only blanks is what ends the
    // command. The trim serves this test alone, and AddDept receives the name as it was entered.
    if (EnteredDeptName.trimmed().isEmpty()) return;
    int id = 0;
    bool duplicate = false;
    QString error;
    // The database comes first and the tree is touched only after success, so the two stay in
    // step. The duplicate flag separates a name already in use, which gets its own message, from a
    // real database error.
    if (!AddDept(DM->Database(), EnteredDeptName, NodeDeptId(node), &id, &duplicate, &error)) {
        if (duplicate)
            InfoBox(MessageText("Msg79", "输入的部门名称与已有部门重复！"));
        else
            ReportError(error);
        return;
    }
    auto* child = new QTreeWidgetItem(node, {EnteredDeptName});
    child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The tree is not reloaded, so the id returned by AddDept has to be attached to the new node
    // here.
    child->setData(0, DeptIdRole, id);
    cxTreeView1->expandAll();
}

void TFrmMain::S_ModifyDClick() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    if (!node || !DM) return;
    EnteredDeptName.clear();
    {
        TFrmInputDept dialog(this);
        dialog.SetName(node->text(0));
        dialog.exec();
        EnteredDeptName = dialog.EnteredDeptName();
    }
    if (EnteredDeptName.trimmed().isEmpty()) return;
    bool duplicate = false;
    QString error;
    if (!RenameDept(DM->Database(), NodeDeptId(node), EnteredDeptName, &duplicate, &error)) {
        if (duplicate)
            InfoBox(MessageText("Msg79", "输入的部门名称与已有部门重复！"));
        else
            ReportError(error);
        return;
    }
    // Changed only after RenameDept has succeeded, so a refused or failed rename leaves the old
    // name showing.
    node->setText(0, EnteredDeptName);
}

void TFrmMain::S_DelDClick() {
    QTreeWidgetItem* node = cxTreeView1->currentItem();
    if (!node || !DM) return;
    if (!ConfirmBox(MessageText("Msg80", " 确定要删除当前选择的部门吗？"))) return;
    bool refused = false;
    QString error;
    // The parent's id is needed to take over the employees, so the node must have a parent.
    // dxPopupMenu2Popup ensures this by enabling the command only for a department below a root
    // that has no children.
    if (!DeleteDept(DM->Database(), NodeDeptId(node), NodeDeptId(node->parent()), &refused, &error)) {
        if (!refused) ReportError(error);
        return;
    }
    // Deleting the item also takes it out of the tree, and would take any children with it.
    delete node;
}

// --- the user grid ---

QStringList TFrmMain::SelectedUserIds() const {
    QStringList ids;
    for (int i = 0; i < SelectedUserCount(); ++i)
        ids << SelectedUserText(i, UserColUserid);
    return ids;
}

namespace {
// Qt returns the selected rows in no guaranteed order, so they are sorted to follow the grid from
// top to bottom.
std::vector<int> selectedRows(const QTableView* view) {
    std::vector<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

int TFrmMain::SelectedUserCount() const {
    return static_cast<int>(cxGrid2DBTableView1->selectionModel()->selectedRows().size());
}

// The row argument is a position within the selection, not a grid row. With grid rows 7, 2 and 5
// selected, the sorted list is 2, 5, 7 and position 1 reads grid row 5. A position outside the
// selection gives an empty string.
QString TFrmMain::SelectedUserText(int row, int column) const {
    const std::vector<int> rows = selectedRows(cxGrid2DBTableView1);
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    return userGrid_->Text(rows[static_cast<size_t>(row)], column);
}

void TFrmMain::cxGrid2DBTableView1SelectionChanged() {
    const int selected = SelectedUserCount();
    // Editing takes exactly one employee, the other commands one or more: with three rows
    // selected, S_ModifyU is off and the rest are on.
    S_ModifyU->setEnabled(selected == 1);
    for (QAction* a : {S_DelU, S_Move, S_CopyPower, S_SetPower})
        a->setEnabled(selected >= 1);
}

void TFrmMain::cxGrid2DBTableView1DblClick() {
    if (SelectedUserCount() == 1) S_ModifyUClick();
}

void TFrmMain::S_AllUClick() {
    cxGrid2DBTableView1->selectAll();
}

void TFrmMain::S_NoneUClick() {
    cxGrid2DBTableView1->clearSelection();
}

void TFrmMain::S_AddUClick() {
    TFrmEditUser editor(*this, this);
    editor.EditMode = 0;
    editor.SetDefaultDept(NodeDeptId(cxTreeView1->currentItem()));
    // Assigned before exec, which does not return until the editor is closed. The callback lets
    // the grid follow a save while the editor may still be open.
    editor.Saved = [this] {
        RequeryUsers();
        RequeryMachine();
    };
    editor.exec();
}

void TFrmMain::S_ModifyUClick() {
    const std::vector<int> rows = selectedRows(cxGrid2DBTableView1);
    // The editor works on a single employee, so the count is checked again here and does not rest
    // on the button state alone.
    if (rows.size() != 1) return;
    TFrmEditUser editor(*this, this);
    editor.EditMode = 1;
    editor.SetCurrentUser(userGrid_->Text(rows.front(), UserColUserid));
    editor.Saved = [this] {
        RequeryUsers();
        RequeryMachine();
    };
    editor.exec();
}

void TFrmMain::S_MoveClick() {
    TFrmSdept dialog(SelectedUserIds(), this);
    dialog.exec();
}

void TFrmMain::S_SearchUClick() {
    // The search values travel as parameters beside the SQL. After success this becomes the
    // remembered query, so later refreshes repeat the search and not the department last clicked.
    const UserSearch s = SearchUserSql(E_Uid->text(), E_Uname->text(), E_Umachine->text());
    openUsers(s.sql, s.params);
}

void TFrmMain::S_SetPowerClick() {
    const QStringList ids = SelectedUserIds();
    if (ids.isEmpty()) return;
    TFrmSetPower dialog(ids, this);
    // One employee's id is passed on so that the dialog can start from that employee's terminals;
    // for several there is no common starting state and no id is given.
    dialog.LoadTerminals(ids.size() == 1 ? ids.front() : QString());
    if (dialog.exec() == QDialog::Accepted) RequeryMachine();
}

void TFrmMain::S_CopyPowerClick() {
    TFrmCopyPower dialog(SelectedUserIds(), this);
    if (dialog.exec() == QDialog::Accepted) {
        RequeryUsers();
        RequeryMachine();
    }
}

void TFrmMain::S_DelUClick() {
    // The ids are copied before the loop, so the deletion does not depend on the grid's rows or
    // selection while it runs.
    const QStringList ids = SelectedUserIds();
    if (ids.isEmpty() || !DM) return;
    if (!ConfirmBox(MessageText("Msg81", "确定要删除选中的员工吗？"))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // processEvents in the loop lets the window handle clicks, so the grid is disabled to keep the
    // user from starting an edit or another selection on it meanwhile.
    cxGrid2->setEnabled(false);
    SetProgress(0, static_cast<int>(ids.size()));
    QStringList failed;
    for (const QString& id : ids) {
        QApplication::processEvents();
        QString error;
        // An employee whose data cannot all go keeps everything, its row included.
        if (!DeleteUserData(DM->Database(), id, &error)) failed << id + QStringLiteral(": ") + error;
        StepProgress();
    }
    cxGrid2->setEnabled(true);
    // The normal cursor is restored before the errors are reported, so that the message does not
    // appear under the hourglass.
    QApplication::restoreOverrideCursor();
    RequeryUsers();
    if (!failed.isEmpty()) ReportError(failed.join(QLatin1Char('\n')));
}

// --- transfers with the checked terminals ---

void TFrmMain::userTransferRun(const TerminalStep& step, bool needUsers, int reads, const char* startKey,
                               const char* startDef, const char* perKey, const char* perDef,
                               const char* endKey, const char* endDef, std::function<void()> after) {
    // The missing selection is reported only when a terminal is checked. With none checked the run
    // goes on to CommandRun, so the user is not asked to pick employees first.
    if (needUsers && CheckedTerminalCount() > 0 && SelectedUserCount() == 0) {
        InfoBox(MessageText("NoSelected", "尚未选择人员！"));
        return;
    }
    TCommandRun run;
    run.step = step;
    run.readModel = reads >= 1;
    run.readParams = reads >= 2;
    run.perTerminalProgress = false;
    if (startKey) run.startText = MessageText(startKey, startDef);
    run.perTerminalText = MessageText(perKey, perDef);
    run.perTerminalTextFirst = true;
    run.endText = MessageText(endKey, endDef);
    run.after = std::move(after);
    // Steps that work on the selected employees read the selection while the run is going on. Grid
    // and tree are locked so that a click cannot change it between two terminals.
    if (needUsers) {
        cxGrid2->setEnabled(false);
        cxTreeView1->setEnabled(false);
    }
    CommandRun(*this, run);
    cxGrid2->setEnabled(true);
    cxTreeView1->setEnabled(true);
}

namespace {
// Relies on MachineInfo holding the model of this very terminal, so it may be called only from a
// step whose run has read the model. Its three callers all pass level 2.
UserRecordKind recordKindOf(CoreHost& host, int item) {
    return ChooseUserRecordKind(MachineInfo.Model, host.TerminalSubItem(item, SubVersion).toLatin1());
}
} // namespace

void TFrmMain::S_BackupClick() {
    userTransferRun(
        [this](int item, const QString& caption, int64_t deviceId) {
            return BackupUsers(*this, recordKindOf(*this, item), caption, deviceId);
        },
        false, 2, "Msg64", "备份人员...", "Msg65", "备份人员：", "Msg66", "备份人员完成",
        [this] {
            // The employees buffered in MemUser are dropped once the run is over, and the terminal
            // lists are read again because a backup can change who is recorded on which terminal.
            if (DM) DM->MemUser.clear();
            RequeryMachine();
        });
}

void TFrmMain::S_RestoreClick() {
    // Needs no selected employees and has no opening text: the null start key leaves startText
    // unset, and the default beside it is not used.
    userTransferRun(
        [this](int item, const QString& caption, int64_t deviceId) {
            return RestoreUsers(*this, recordKindOf(*this, item), caption, deviceId);
        },
        false, 2, nullptr, "", "Msg68", "恢复人员：", "Msg69", "恢复人员完成", nullptr);
}

void TFrmMain::S_DownFPClick() {
    // Level 1 is enough, as the step tests only the model. The feature number marks models without
    // fingerprints, so a match ends the step for that terminal with false.
    userTransferRun(
        [this](int, const QString& caption, int64_t deviceId) {
            // A model without fingerprints has nothing to give.
            if (ModelSupports(MachineInfo.Model, kFeatureNoFingerprints)) return false;
            return DownloadSelectedTemplates(*this, caption, deviceId);
        },
        true, 1, "Msg70", "下载指纹...", "Msg71", "下载指纹：", "Msg72", "下载指纹完成", nullptr);
}

void TFrmMain::S_UpFPClick() {
    userTransferRun(
        [this](int item, const QString& caption, int64_t deviceId) {
            return UploadSelectedUsers(*this, recordKindOf(*this, item), caption, deviceId);
        },
        true, 2, "Msg73", "上传人员和指纹...", "Msg74", "上传人员和指纹：", "Msg75", "上传人员和指纹完成",
        nullptr);
}

void TFrmMain::S_DelU2Click() {
    // Level 0, because this step does not look at MachineInfo.
    userTransferRun([this](int, const QString& caption,
                           int64_t deviceId) { return DeleteSelectedUsers(*this, caption, deviceId); },
                    true, 0, "Msg76", "从设备删除人员...", "Msg77", "从设备删除人员：", "Msg78",
                    "从设备删除人员完成",
                    [this] {
                        RequeryMachine();
                        // The employee rows themselves are unchanged and are not queried again; a
                        // repaint makes the visible cells show the refreshed terminal lists.
                        cxGrid2DBTableView1->viewport()->update();
                    });
}

} // namespace polldesk
