// The operators window: names, the sixteen rights and the departments of each operator.
#include "admin/Unitop.h"

#include "TypingLimit.h"
#include "admin/OperatorEdit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "database/DataModule.h"
#include "widgets/DeptWidgets.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Shows the operators in a grid beside a check list of rights and a tree of departments, and turns
// the checks into the stored texts and back. Selecting a row sends its Authority and Deptpower
// through ShowRights and ShowDeptPower; saving collects them again with GetRights and GetDeptPower
// into an OperatorRecord. state_ decides whether a save adds or changes, and keeps row changes
// from overwriting a new entry. After a write the query is opened again and a row is selected by
// its OPid. If the operator in CZY was saved, that global is brought into line too.
const QString kSection = QStringLiteral("Frmop");

// The position is the meaning: ShowRights and GetRights match list line i with right i, so
// reordering these names, or the lines of a translation, would put a label on a different right.
// They are the texts used when the language file has no list of its own.
const char* const kRightNames[kRightCount] = {
    "管理员设置/管理员操作日志",
    "系统参数设定",
    "部门管理",
    "员工维护",
    "班次设定",
    "员工排班",
    "出勤记录/记录修改日志",
    "考勤统计报表",
    "节假日设定",
    "员工公出/请假",
    "忘记签到/签退处理 集体签到/签退处理",
    "集体迟到/早退处理",
    "导入人员名单",
    "导入考勤记录",
    "清除过期数据",
    "初始化系统",
};

} // namespace

TFrmop::TFrmop(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frmop"));
    setWindowTitle(QStringLiteral("管理员设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(571, 394);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);

    DB_OP = new TFieldGrid(this);
    DB_OP->setObjectName(QStringLiteral("DB_OP"));
    DB_OP->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_OP->setDataSet(&dm_.QryOP,
                      {{QStringLiteral("DB_OPColumn1"), QStringLiteral("姓名"), QStringLiteral("Name")}});
    DB_OP->setMaximumWidth(160);
    DB_OP->showEveryColumn();

    Label2 = NamedLabel("Label2", QStringLiteral("管理员姓名:"), this);
    U_Name = new QLineEdit(this);
    U_Name->setObjectName(QStringLiteral("U_Name"));
    platform::LimitTyping(U_Name, 50);
    Label1 = NamedLabel("Label1", QStringLiteral("可操作项目:"), this);
    C_limit = new QListWidget(this);
    C_limit->setObjectName(QStringLiteral("C_limit"));
    for (const char* name : kRightNames) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), C_limit);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Rights can be ticked only while editing; setEditing switches the list on and off from here
    // on.
    C_limit->setEnabled(false);
    S_all = SpeedButton("S_all", QStringLiteral("全选"), this);
    S_None = SpeedButton("S_None", QStringLiteral("全不选"), this);
    Label4 = NamedLabel("Label4", QStringLiteral("可操作部门:"), this);
    DeptList = new QTreeWidget(this);
    DeptList->setObjectName(QStringLiteral("DeptList"));
    DeptList->setHeaderHidden(true);
    DeptList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeedButton1 = SpeedButton("SpeedButton1", QStringLiteral("全选"), this);
    SpeedButton2 = SpeedButton("SpeedButton2", QStringLiteral("全不选"), this);
    Label3 = NamedLabel(
        "Label3", QStringLiteral("新增加的管理员的密码为系统设定的默认密码，请该管理员登录后立即修改密码！"),
        this);
    Label3->setWordWrap(true);

    // Each list under its label, its two buttons under it: side by side, the window keeps its width.
    auto* rights = new QVBoxLayout;
    rights->addWidget(Label1);
    rights->addWidget(C_limit);
    auto* rightsButtons = new QHBoxLayout;
    rightsButtons->addStretch();
    rightsButtons->addWidget(S_all);
    rightsButtons->addWidget(S_None);
    rights->addLayout(rightsButtons);
    auto* depts = new QVBoxLayout;
    depts->addWidget(Label4);
    depts->addWidget(DeptList);
    auto* deptsButtons = new QHBoxLayout;
    deptsButtons->addStretch();
    deptsButtons->addWidget(SpeedButton1);
    deptsButtons->addWidget(SpeedButton2);
    depts->addLayout(deptsButtons);
    auto* name = new QHBoxLayout;
    name->addWidget(Label2);
    name->addWidget(U_Name);
    auto* lists = new QHBoxLayout;
    lists->addLayout(rights);
    lists->addLayout(depts);
    auto* right = new QVBoxLayout;
    right->addLayout(name);
    right->addLayout(lists, 1);
    right->addWidget(Label3);
    auto* body = new QHBoxLayout;
    body->addWidget(DB_OP);
    body->addLayout(right, 1);
    auto* top = new QVBoxLayout(this);
    // The layout's menu bar place puts the tool bar along the top edge, outside the margins that
    // surround the body.
    top->setMenuBar(ToolBar1);
    top->addLayout(body);

    connect(T_Insert, &QAction::triggered, this, &TFrmop::T_InsertClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmop::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmop::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmop::T_CancelClick);
    connect(T_Del, &QAction::triggered, this, &TFrmop::T_DelClick);
    connect(S_all, &QPushButton::clicked, this, [this] { setAllRights(true); });
    connect(S_None, &QPushButton::clicked, this, [this] { setAllRights(false); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { setAllDepts(true); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { setAllDepts(false); });
    connect(DB_OP->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmop::DB_OPChangeNodeEx);

    QString error;
    // Opened during construction, so FormShow already finds the rows it selects from. A failure is
    // reported and the window is still built.
    if (!dm_.QryOP.open(&error)) DatabaseErrorBox(error, this);
}

void TFrmop::showEvent(QShowEvent* event) {
    // The first show only. Qt can send further show events, for one when the dialog is hidden and
    // shown again, and FormShow rebuilds the rights with nothing ticked, which would drop changes
    // in progress.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Fills the tree and the rights list before it shows an operator, because ticks can only be set on
// items that exist.
void TFrmop::FormShow() {
    ApplyFontSet(this);
    QSqlDatabase db = dm_.db();
    if (!FillDeptPowerTree(db, DeptList))
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
    ApplyWindowCaption(this, kSection);
    ApplyActionCaptions({T_Insert, T_Del, T_Edit, T_Save, T_Cancel}, QStringLiteral("FrmUser"));
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        l->setText(GetLangText(kSection, l->objectName() + QStringLiteral(".Caption"), l->text()));
    DB_OP->applyCaptions(kSection);

    // One right per line of the list text; the form keeps no more than the 16 rights.
    QStringList current;
    // The texts now in the list are joined as the default, so without a language entry the same
    // lines come back.
    for (int i = 0; i < C_limit->count(); ++i)
        current << C_limit->item(i)->text();
    // The pair \r\n stands first in the pattern so that it counts as one break: "A\r\nB" gives two
    // lines, not three with an empty one between them.
    QStringList items =
        GetLangText(kSection, QStringLiteral("C_limit.Items.Text"), current.join(QLatin1Char('\n')))
            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text ending in a line break splits into one empty line too many: "A\nB\n" gives A, B and
    // an empty string. Only empty lines at the end are dropped; one in the middle stays, as
    // removing it would shift the rights after it.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    // The rebuilt items start unticked, so the call of DB_OPChangeNodeEx at the end is needed even
    // if the current row never changed.
    C_limit->clear();
    for (const QString& text : items.mid(0, kRightCount)) {
        auto* item = new QListWidgetItem(text, C_limit);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    ApplyFontSet(Label3);
    if (DB_OP->currentSourceRow() < 0 && dm_.QryOP.rowCount() > 0) DB_OP->selectSourceRow(0);
    DB_OPChangeNodeEx();
}

void TFrmop::DB_OPChangeNodeEx() {
    const int row = DB_OP->currentSourceRow();
    // Without a current row the fields stay as they are. While adding, the name and ticks being
    // entered must not be replaced by those of a grid row.
    if (row < 0 || state_ == State::Adding) return;
    const TDataSet& op = dm_.QryOP;
    U_Name->setText(op.fieldValue(row, QStringLiteral("Name")).toString());
    ShowRights(op.fieldValue(row, QStringLiteral("Authority")).toString());
    ShowDeptPower(op.fieldValue(row, QStringLiteral("Deptpower")).toString());
}

void TFrmop::ShowRights(const QString& authority) {
    // Asks for as many flags as the list has lines, so index i is valid for both in the loop.
    const std::vector<bool> checks = RightsChecks(authority, C_limit->count());
    for (int i = 0; i < C_limit->count(); ++i)
        C_limit->item(i)->setCheckState(checks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

QString TFrmop::GetRights() const {
    std::vector<bool> checks;
    for (int i = 0; i < C_limit->count(); ++i)
        checks.push_back(C_limit->item(i)->checkState() == Qt::Checked);
    return RightsText(checks);
}

// Each node is ticked by its own department number alone; a ticked parent does not tick its
// children here.
void TFrmop::ShowDeptPower(const QString& deptpower) {
    for (QTreeWidgetItemIterator it(DeptList); *it; ++it)
        (*it)->setCheckState(0, DeptPermitted(deptpower, NodeDeptid(*it)) ? Qt::Checked : Qt::Unchecked);
}

// Joins the items of the ticked nodes in tree order, parents before their children. With nothing
// ticked the text is empty.
QString TFrmop::GetDeptPower() const {
    QString power;
    for (QTreeWidgetItemIterator it(DeptList); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked) power += DeptItem(NodeDeptid(*it));
    return power;
}

void TFrmop::setAllRights(bool checked) {
    for (int i = 0; i < C_limit->count(); ++i)
        C_limit->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TFrmop::setAllDepts(bool checked) {
    for (QTreeWidgetItemIterator it(DeptList); *it; ++it)
        (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Disabling the grid holds the current row still, so that T_SaveClick reads the OPid of the
// operator whose data is in the fields.
void TFrmop::setEditing(bool editing) {
    T_Insert->setEnabled(!editing);
    T_Del->setEnabled(!editing);
    T_Edit->setEnabled(!editing);
    DB_OP->setEnabled(!editing);
    T_Save->setEnabled(editing);
    T_Cancel->setEnabled(editing);
    C_limit->setEnabled(editing);
}

// Only the name is cleared. The ticks stay, so a new operator starts with the rights and
// departments last shown.
void TFrmop::T_InsertClick() {
    state_ = State::Adding;
    U_Name->clear();
    setEditing(true);
    U_Name->setFocus();
}

void TFrmop::T_EditClick() {
    // With no current row there is nothing to change, and the window stays in Browsing.
    if (DB_OP->currentSourceRow() < 0) return;
    state_ = State::Changing;
    setEditing(true);
    U_Name->setFocus();
}

// Selects by key rather than by row number, since the position of an operator can differ after the
// query has run again.
void TFrmop::reloadOperators(int selectOpid) {
    QString error;
    if (!dm_.QryOP.open(&error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    DB_OP->selectKey(QStringLiteral("OPid"), selectOpid);
}

void TFrmop::T_SaveClick() {
    // Outside an edit there is nothing to save, and the state would not tell adding from changing.
    if (state_ == State::Browsing) return;
    OperatorRecord record;
    record.Name = U_Name->text();
    record.Authority = GetRights();
    record.Deptpower = GetDeptPower();
    QSqlDatabase db = dm_.db();
    QString error;
    OperatorWrite result;
    if (state_ == State::Adding) {
        const QString log =
            ResText(QStringLiteral("WriteOPLog4"), QStringLiteral("增加管理员 ")) + record.Name;
        result = AddOperator(db, record, DefaultOperatorPassword(), log, &error);
    } else {
        const int row = DB_OP->currentSourceRow();
        if (row < 0) return;
        // The key comes from the grid row, not from the name, so an operator can be renamed.
        record.OPid = dm_.QryOP.fieldValue(row, QStringLiteral("OPid")).toInt();
        // Changing an operator writes no operator-log line; adding and deleting do.
        result = UpdateOperator(db, record, QString(), &error);
    }
    // Every outcome but Done returns from here with state_ and the entries unchanged, so the user
    // can correct them and save again.
    switch (result) {
    case OperatorWrite::Done:
        break;
    case OperatorWrite::EmptyName:
        WarningBox(ResText(QStringLiteral("OpNameEmpty"), QStringLiteral("管理员姓名不能为空！")), this);
        U_Name->setFocus();
        return;
    case OperatorWrite::SameName:
        WarningBox(
            ResText(QStringLiteral("SameOpName"), QStringLiteral("输入的管理员姓名与已有管理员重复！")),
            this);
        U_Name->setFocus();
        return;
    case OperatorWrite::Failed:
        DatabaseErrorBox(error, this);
        return;
    }
    // The session copy follows the saved row, so new rights and departments hold without another
    // login. Authority is cut to its first 32 characters, and DeptIds is derived again from
    // Deptpower, as the two must agree. The callback comes after all four assignments because its
    // receiver reads CZY; it may be unset.
    if (record.OPid == CZY.OPid) {
        CZY.Name = record.Name;
        CZY.Authority = record.Authority.left(32);
        CZY.Deptpower = record.Deptpower;
        CZY.DeptIds = DeptPowerToIdList(record.Deptpower);
        if (OnOwnOperatorChanged) OnOwnOperatorChanged();
    }
    setEditing(false);
    // Must come before the reload: in Adding, DB_OPChangeNodeEx returns at once and the reloaded
    // row would not be shown.
    state_ = State::Browsing;
    reloadOperators(record.OPid);
}

void TFrmop::T_CancelClick() {
    setEditing(false);
    state_ = State::Browsing;
}

void TFrmop::T_DelClick() {
    if (state_ != State::Browsing) return;
    const int row = DB_OP->currentSourceRow();
    if (row < 0) return;
    const int opid = dm_.QryOP.fieldValue(row, QStringLiteral("OPid")).toInt();
    const QString name = dm_.QryOP.fieldValue(row, QStringLiteral("Name")).toString();
    // Checked before the question is asked, so the logged-in operator cannot remove the row that
    // CZY stands for.
    if (opid == CZY.OPid) {
        WarningBox(ResText(QStringLiteral("DelOpSelf"), QStringLiteral("管理员不能删除自己的资料！")), this);
        return;
    }
    if (!ConfirmText(ResText(QStringLiteral("DeleteOP"), QStringLiteral(" 确定要删除该管理员吗？")), this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteOperator(
            db, opid, ResText(QStringLiteral("WriteOPLog3"), QStringLiteral("删除管理员 ")) + name, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // The query still holds the deleted row, so the neighbour is looked up in the old numbering.
    // Of five rows, deleting row 2 picks row 3 and deleting row 4 picks row 3. Deleting the only
    // row gives -1, and 0 is passed as the key.
    const int next = row + 1 < dm_.QryOP.rowCount() ? row + 1 : row - 1;
    reloadOperators(next >= 0 ? dm_.QryOP.fieldValue(next, QStringLiteral("OPid")).toInt() : 0);
}

} // namespace rotaworks
