// Assigns shifts to the current employee and copies them to the other selected employees.
#include "schedules/UnitSelClass.h"

#include "Clock.h"
#include "app/LangCaptions.h"
#include "database/DataModule.h"
#include "schedules/ShiftAssign.h"
#include "shifts/SlotGrid.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/UnitProcess.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace rotaworks {

namespace {
// Runs the dialog that edits the shift assignments of one employee and then copies them to a list
// of others. The left grid offers the shifts of dm_.TabClass, and choosing one draws its time
// slots in B_List. Add and Delete write to the database at once for current_, and
// reopenAssignments reads the result back into the lower grid. OK hands those stored assignments
// to CopyAssignments for the employees in selected_, calls the refresh function and closes. The
// grids read data sets owned by dm_, so dm_ must outlive the dialog.
const QString kSection = QStringLiteral("FrmSelClass");
}

TFrmSelClass::TFrmSelClass(TDM& dm, const QString& current, std::vector<EmployeeEntry> selected,
                           std::function<void()> refresh, QWidget* parent)
    : QDialog(parent), dm_(dm), current_(current), selected_(std::move(selected)),
      refresh_(std::move(refresh)) {
    setObjectName(QStringLiteral("FrmSelClass"));
    setWindowTitle(QStringLiteral("员工考勤班次设定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Label1 = NamedLabel("Label1", QStringLiteral("班次列表:"), this);
    DB_Class = new TFieldGrid(this);
    DB_Class->setObjectName(QStringLiteral("DB_Class"));
    DB_Class->setSortingEnabled(false);
    DB_Class->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Class->setDataSet(
        &dm_.TabClass,
        {{QStringLiteral("DB_ClassColumn1"), QStringLiteral("班次名称"), QStringLiteral("Schname")},
         {QStringLiteral("DB_ClassColumn2"), QStringLiteral("周期数"), QStringLiteral("Cycles")},
         {QStringLiteral("DB_ClassColumn3"), QStringLiteral("周期单位"), QStringLiteral("Unitsname")}});
    DB_Class->showEveryColumn();
    Label2 = NamedLabel("Label2", QStringLiteral("班次时间段:"), this);
    B_List = new TSlotGrid(this);
    B_List->setObjectName(QStringLiteral("B_List"));
    GroupBox1 = new QGroupBox(QStringLiteral("起止时间"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label3 = NamedLabel("Label3", QStringLiteral("启用日期:"), GroupBox1);
    SDate = Picker<QDateEdit>("SDate", GroupBox1);
    Label4 = NamedLabel("Label4", QStringLiteral("截止日期:"), GroupBox1);
    Edate = Picker<QDateEdit>("Edate", GroupBox1);
    Label5 = NamedLabel("Label5", QStringLiteral("当前排班表:"), this);
    DB_BClass = new TFieldGrid(this);
    DB_BClass->setObjectName(QStringLiteral("DB_BClass"));
    DB_BClass->setSortingEnabled(false);
    DB_BClass->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_BClass->setDataSet(
        &dm_.QryBClass,
        {{QStringLiteral("Classname"), QStringLiteral("班次名称"), QStringLiteral("Classname")},
         {QStringLiteral("BeginDate"), QStringLiteral("启用日期"), QStringLiteral("BeginDate")},
         {QStringLiteral("EndDate"), QStringLiteral("截止日期"), QStringLiteral("EndDate")}});
    S_Add = SpeedButton("S_Add", QStringLiteral("增加(&A)"), this);
    S_Del = SpeedButton("S_Del", QStringLiteral("删除(&D)"), this);
    S_OK = SpeedButton("S_OK", QStringLiteral("确定(&O)"), this);
    S_Exit = SpeedButton("S_Exit", QStringLiteral("取消(&C)"), this);

    auto* dates = new QGridLayout(GroupBox1);
    dates->addWidget(Label3, 0, 0);
    dates->addWidget(SDate, 0, 1);
    dates->addWidget(Label4, 1, 0);
    dates->addWidget(Edate, 1, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(DB_Class, 1);
    left->addWidget(GroupBox1);
    auto* right = new QVBoxLayout;
    right->addWidget(Label2);
    right->addWidget(B_List, 2);
    right->addWidget(Label5);
    right->addWidget(DB_BClass, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(S_Add);
    buttons->addWidget(S_Del);
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    resize(760, 520);

    // Connected before the tables are opened below, so the first selected shift row already goes
    // through DB_ClassChangeNodeEx.
    connect(DB_Class->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmSelClass::DB_ClassChangeNodeEx);
    connect(B_List, &TSlotGrid::SlotSelected, this, &TFrmSelClass::B_ListSelectCell);
    connect(S_Add, &QPushButton::clicked, this, &TFrmSelClass::S_AddClick);
    connect(S_Del, &QPushButton::clicked, this, &TFrmSelClass::S_DelClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSelClass::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate.
    QString error;
    if (!dm_.TabClass.open(&error)) DatabaseErrorBox(error, this);
    QDate from, to;
    DefaultAssignRange(platform::now().date(), &from, &to);
    SDate->setDate(from);
    Edate->setDate(to);
    B_List->WriteHeadings();
    if (dm_.TabClass.rowCount() > 0) DB_Class->selectSourceRow(0);
    // Called directly as well, because currentRowChanged is emitted just when the current row
    // really changes. With an empty shift table the row is -1 and the call does nothing.
    DB_ClassChangeNodeEx();
    // The row key tells equal rows apart when one of them is deleted.
    dm_.QryBClass.setStatement(
        QStringLiteral("Select rowid AS RowKey, * from UserShift where Userid=:Userid order by rowid"));
    // Needs the statement set above, since it fills that statement's :Userid parameter before
    // opening the query.
    reopenAssignments();
}

// The Chinese texts given in the constructor are defaults. The captions of the section in kSection
// are applied here, before the base class handles the event, so the dialog appears with them in
// place.
void TFrmSelClass::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    DB_Class->applyCaptions(kSection);
    DB_BClass->applyCaptions(kSection);
    QDialog::showEvent(event);
}

// Runs the assignment query again for current_ and selects its last row. The query is sorted by
// rowid, so that is the row with the highest key. An employee without assignments leaves nothing
// to select, and S_DelClick then returns early.
void TFrmSelClass::reopenAssignments() {
    dm_.QryBClass.setParam(QStringLiteral("Userid"), current_);
    QString error;
    if (!dm_.QryBClass.open(&error)) DatabaseErrorBox(error, this);
    if (dm_.QryBClass.rowCount() > 0) DB_BClass->selectSourceRow(dm_.QryBClass.rowCount() - 1);
}

// Draws the time slots of the shift at the cursor. Schid names the shift, while Units and Cycles
// tell ShowShift what period to lay out. Without a current row the slot grid stays as it is.
void TFrmSelClass::DB_ClassChangeNodeEx() {
    const int row = DB_Class->currentSourceRow();
    if (row < 0) return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!ShowShift(B_List, db, dm_.TabClass.fieldValue(row, QStringLiteral("Schid")).toInt(),
                   dm_.TabClass.fieldValue(row, QStringLiteral("Units")).toInt(),
                   dm_.TabClass.fieldValue(row, QStringLiteral("Cycles")).toInt(), &error))
        DatabaseErrorBox(error, this);
}

void TFrmSelClass::B_ListSelectCell(int row, int column) {
    QSqlDatabase db = dm_.db();
    SetSlotHint(B_List, db, row, column);
}

// Stores the chosen shift for current_ with the two picked dates. The other selected employees get
// it when S_OKClick copies the assignments. The lower grid is read again after a failure too, so
// it shows what the database holds.
void TFrmSelClass::S_AddClick() {
    const int row = DB_Class->currentSourceRow();
    if (row < 0) return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!AddAssignment(db, current_, dm_.TabClass.fieldValue(row, QStringLiteral("Schid")).toInt(),
                       SDate->date(), Edate->date(), &error))
        DatabaseErrorBox(error, this);
    reopenAssignments();
}

// Deletes by RowKey, the rowid selected by the query, and not by class and dates, which two rows
// may share. The key is read as a 64-bit number because a rowid can exceed the range of int.
void TFrmSelClass::S_DelClick() {
    const int row = DB_BClass->currentSourceRow();
    if (row < 0) return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteAssignment(db, dm_.QryBClass.fieldValue(row, QStringLiteral("RowKey")).toLongLong(), &error))
        DatabaseErrorBox(error, this);
    reopenAssignments();
}

// Copies what is stored for current_, so a shift picked in the upper grid but not added is not
// part of it. With nobody selected it returns and the dialog stays open.
void TFrmSelClass::S_OKClick() {
    if (selected_.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmProcess progress(this);
    progress.setWindowTitle(
        ResText(QStringLiteral("SaveUserShiftCaption"), QStringLiteral("系统进程：员工排班")));
    progress.N_Process->setText(
        ResText(QStringLiteral("SaveUserShiftProcess1"), QStringLiteral("正在保存员工排班记录，请稍等……")));
    progress.G_Process->setRange(0, static_cast<int>(selected_.size()));
    progress.G_Process->setValue(0);
    progress.G_Process->show();
    progress.show();
    // This handler keeps the event loop waiting, so the window is painted at once instead of by a
    // later paint event.
    progress.repaint();
    const QString each =
        ResText(QStringLiteral("SaveUserShiftProcess2"), QStringLiteral("正在保存员工 %s 的排班记录……"));
    // Built in the order of selected_, so index i in the callback below names the same employee in
    // both lists.
    QStringList targets;
    for (const EmployeeEntry& e : selected_)
        targets << e.Userid;
    QSqlDatabase db = dm_.db();
    QString error;
    const bool copied = CopyAssignments(
        db, current_, targets,
        [&](int i) {
            // The index starts at 0 and the bar counts from 1: with three employees, i = 2 sets
            // the bar to 3, its maximum. The text takes the form Name(Userid).
            const EmployeeEntry& e = selected_[static_cast<size_t>(i)];
            progress.N_Process->setText(
                FillText(each, {e.Name + QStringLiteral("(") + e.Userid + QStringLiteral(")")}));
            progress.G_Process->setValue(i + 1);
            progress.repaint();
            QApplication::processEvents();
        },
        &error);
    // Called after a failed copy as well, so the caller's list is read again either way. It comes
    // before the cursor is restored, which keeps the hourglass up while the list loads.
    if (refresh_) refresh_();
    QApplication::restoreOverrideCursor();
    if (!copied) {
        DatabaseErrorBox(error, this);
        return;
    }
    progress.N_Process->setText(
        ResText(QStringLiteral("SaveUserShiftProcess3"), QStringLiteral("保存员工排班记录完成！")));
    progress.repaint();
    // With CloseDelayMs at 0 the deadline has already expired, and the loop below runs once
    // without sleeping.
    const QDeadlineTimer pause(CloseDelayMs);
    // The last text is shown at least once, however short the pause.
    do {
        // User input is held back so that no click reaches the dialog during the pause.
        // processEvents returns early when nothing is pending, and the short sleep keeps the loop
        // from spinning.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        if (!pause.hasExpired()) QThread::msleep(10);
    } while (!pause.hasExpired());
    accept();
}

} // namespace rotaworks
