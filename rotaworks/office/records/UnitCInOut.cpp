// Collective sign-in and sign-out: one hand-made punch for each chosen employee.
#include "records/UnitCInOut.h"

#include "Clock.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "records/LogSearch.h"
#include "records/PunchEdit.h"
#include "widgets/DeptWidgets.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

namespace rotaworks {

// Adds one punch of the same type and moment for each selected employee. A click in the department
// tree fills the employee list, the operator selects rows and sets type, date and time, and
// `S_OKClick` passes the employees one after another to `AddHandPunch`. The punch type travels as
// a list position: entry n of `U_type` is stored as entry n of this list, so the two must keep the
// same order, also when `showEvent` replaces the captions. `RunGuard` covers the run, because the
// loop handles window events between punches.
const QStringList CollectivePunchTypes = {QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("i"),
                                          QStringLiteral("o"), QStringLiteral("0"), QStringLiteral("1")};

namespace {

const QString kSection = QStringLiteral("FrmCinout");

const char* const kHint[] = {"   当某一部门部分或全体员工因故没有",
                             "签到/签退，可使用本模块对选择的员工",
                             "进行集体补签出勤记录。",
                             "",
                             "   选择某些员工时可以配合Ctrl键在员",
                             "工列表中分别选取需要的员工；",
                             "",
                             "补签的记录可以在“记录修改日志”模块",
                             "进行查询！"};

// The wait cursor, the list's repainting and the run button (the run processes window messages,
// so a second click must not start a second run), restored however the run ends.
class RunGuard {
public:
    RunGuard(QWidget* list, QWidget* button) : list_(list), button_(button) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        list_->setUpdatesEnabled(false);
        button_->setEnabled(false);
    }
    ~RunGuard() {
        button_->setEnabled(true);
        list_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // Override cursors are stacked, so a copy would take one off twice and could remove a cursor
    // set elsewhere.
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    QWidget* list_;
    QWidget* button_;
};

} // namespace

TFrmCinout::TFrmCinout(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmCinout"));
    setWindowTitle(QStringLiteral("集体签到/签退处理"));
    DeptList = new QTreeWidget(this);
    DeptList->setObjectName(QStringLiteral("DeptList"));
    DeptList->setHeaderHidden(true);
    dxDBGrid = new QTableWidget(0, 2, this);
    dxDBGrid->setObjectName(QStringLiteral("dxDBGrid"));
    dxDBGrid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名")});
    dxDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets Ctrl and Shift pick several employees. Together with whole-row
    // selection it gives `S_OKClick` one index per chosen row.
    dxDBGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid->verticalHeader()->hide();
    dxDBGrid->horizontalHeader()->setStretchLastSection(true);
    C_Selall = new QCheckBox(QStringLiteral("全选"), this);
    C_Selall->setObjectName(QStringLiteral("C_Selall"));
    Label1 = NamedLabel("Label1", QStringLiteral("考勤状态:"), this);
    U_type = new QComboBox(this);
    U_type->setObjectName(QStringLiteral("U_type"));
    U_type->addItems({QStringLiteral("上班签到"), QStringLiteral("下班签退"), QStringLiteral("加班到"),
                      QStringLiteral("加班退"), QStringLiteral("外出"), QStringLiteral("返回")});
    Label2 = NamedLabel("Label2", QStringLiteral("考勤时间:"), this);
    U_date = Picker<QDateEdit>("U_date", this);
    U_time = Picker<QTimeEdit>("U_time", this);
    U_time->setTime(QTime(8, 0, 0));
    L_Hint = NamedLabel("L_Hint", QString(), this);
    Process = new QProgressBar(this);
    Process->setObjectName(QStringLiteral("Process"));
    // A range of 0 to 0 would show a moving busy bar, so the idle bar gets 0 to 1.
    Process->setRange(0, 1);
    Process->setValue(0);
    S_OK = SpeedButton("S_OK", QStringLiteral("确定(&O)"), this);
    S_Exit = SpeedButton("S_Exit", QStringLiteral("取消(&C)"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(DeptList, 0, 0, 7, 1);
    grid->addWidget(dxDBGrid, 0, 1, 6, 1);
    grid->addWidget(C_Selall, 6, 1);
    grid->addWidget(Label1, 0, 2);
    grid->addWidget(U_type, 0, 3, 1, 2);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(U_date, 1, 3);
    grid->addWidget(U_time, 1, 4);
    grid->addWidget(L_Hint, 2, 2, 3, 3);
    grid->addWidget(Process, 5, 2, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    grid->addLayout(buttons, 6, 2, 1, 3);
    resize(sizeHint().expandedTo(QSize(640, 400)));

    connect(DeptList, &QTreeWidget::itemClicked, this, [this] { DeptListClick(); });
    // `clicked` reports only the user's action, so changing the box from code would not touch the
    // selection.
    connect(C_Selall, &QCheckBox::clicked, this, &TFrmCinout::C_SelallClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmCinout::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate.
    U_date->setDate(platform::now().date());
    QStringList hint;
    for (const char* line : kHint)
        hint << QString::fromUtf8(line);
    L_Hint->setText(hint.join(QLatin1Char('\n')));
    QSqlDatabase db = dm_.db();
    // The result is kept so that the warning appears only after the tree has been made plain.
    const bool filled = FillDeptTree(db, DeptList);
    // The tree only picks a department: a plain tree.
    HideDeptChecks(DeptList);
    if (!filled)
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
}

// Refreshes the captions in the current language and puts the punch type back to the first entry
// on each showing. The type names come as one text with a line per entry, and the names now in the
// list serve as the default.
void TFrmCinout::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    dxDBGrid->setHorizontalHeaderLabels(
        {GetLangText(kSection, QStringLiteral("dxDBGridUserid.Caption"), QStringLiteral("编号")),
         GetLangText(kSection, QStringLiteral("dxDBGridName.Caption"), QStringLiteral("姓名"))});
    QStringList current;
    for (int i = 0; i < U_type->count(); ++i)
        current << U_type->itemText(i);
    // The pattern tries "\r\n" first, so a Windows line end counts as one break and not as two
    // with an empty entry between them, which would shift the later types onto wrong codes.
    QStringList types = ResText(QStringLiteral("UType"), current.join(QLatin1Char('\n')))
                            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line break leaves an empty last part: "A\r\nB\r\n" splits into A, B and an empty
    // text, and only A and B are kept. Empty lines in the middle stay, since they hold a position.
    while (!types.isEmpty() && types.last().isEmpty())
        types.removeLast();
    U_type->clear();
    U_type->addItems(types);
    U_type->setCurrentIndex(U_type->count() > 0 ? 0 : -1);
    QDialog::showEvent(event);
}

// Lists the employees of the clicked department, or of the operator's whole scope for a top node.
// With no department ids the query is skipped and the list becomes empty.
void TFrmCinout::DeptListClick() {
    const QTreeWidgetItem* node = DeptList->currentItem();
    if (!node) return;
    QString ids;
    if (node->parent()) {
        // `ChildDeptIds` is shared state: it is seeded with the clicked department before
        // `GetChildDeptIds` runs and read straight afterwards, so an earlier click leaves nothing
        // behind.
        ChildDeptIds = QString::number(NodeDeptid(node));
        GetChildDeptIds(node);
        ids = ChildDeptIds;
    } else {
        ids = CZY.DeptIds;
    }
    std::vector<EmployeeEntry> employees;
    QString error;
    QSqlDatabase db = dm_.db();
    if (!ids.isEmpty() && !EmployeesOfDepts(db, ids, &employees, &error)) DatabaseErrorBox(error, this);
    // The rows are reused for the new employees. Without clearing, a row selected before would
    // remain selected and stand for a different person.
    dxDBGrid->clearSelection();
    dxDBGrid->setRowCount(static_cast<int>(employees.size()));
    for (int row = 0; row < static_cast<int>(employees.size()); ++row) {
        // The table owns its items, and `setItem` deletes the one it replaces.
        dxDBGrid->setItem(row, 0, new QTableWidgetItem(employees[row].Userid));
        dxDBGrid->setItem(row, 1, new QTableWidgetItem(employees[row].Name));
    }
}

void TFrmCinout::C_SelallClick() {
    if (C_Selall->isChecked())
        dxDBGrid->selectAll();
    else
        dxDBGrid->clearSelection();
}

// Collects all inputs first, asks for confirmation, then writes the punches one at a time. Without
// a selection it does nothing, not even ask.
void TFrmCinout::S_OKClick() {
    const QModelIndexList chosen = dxDBGrid->selectionModel()->selectedRows(0);
    if (chosen.isEmpty()) return;
    if (!platform::ShowMessage(
            platform::MsgKind::WarningConfirm, MainSettings.MsgCaption1,
            ResText(QStringLiteral("AddRecord"), QStringLiteral("确定要对选中的员工补签出勤记录吗？")), this))
        return;
    const int type = U_type->currentIndex();
    // Position 2 gives "i", for example. No selection (-1) or a position past the sixth entry
    // gives an empty type.
    const QString code =
        type >= 0 && type < CollectivePunchTypes.size() ? CollectivePunchTypes[type] : QString();
    // Read once before the loop, so all employees get the same moment even if the pickers change
    // while events are handled.
    const QString checkTime = PickedMoment(U_date, U_time);
    const QString whys = ResText(QStringLiteral("RecordEditWhys4"), QStringLiteral("集体签到/签退处理"));
    // The ids are copied out of the table because `processEvents` in the loop may let a click on
    // the tree refill it.
    QStringList userids;
    for (const QModelIndex& index : chosen)
        userids << index.data().toString();

    // Created after the confirmation, so the question appears with the normal cursor. Its
    // destructor also covers the early return in the loop.
    RunGuard guard(dxDBGrid, S_OK);
    Process->setRange(0, static_cast<int>(userids.size()));
    Process->setValue(0);
    QSqlDatabase db = dm_.db();
    for (const QString& userid : userids) {
        // Keeps the window painting and the progress bar moving during a long run.
        QApplication::processEvents();
        Process->setValue(Process->value() + 1);
        QString error;
        // Each punch is stored with its log row or not at all; an employee who already has a
        // punch at that second is passed over.
        if (AddHandPunch(db, userid, checkTime, code, whys, CZY.Name, &error) == PunchWrite::Failed) {
            DatabaseErrorBox(error, this);
            return;
        }
    }
}

} // namespace rotaworks
