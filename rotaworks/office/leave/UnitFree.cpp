// Business trips and leave of one employee or a department, added, changed and deleted.
#include "leave/UnitFree.h"

#include "Clock.h"
#include "DateText.h"
#include "DialogParts.h"
#include "TypingLimit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OpLog.h"
#include "database/DataModule.h"
#include "leave/LeaveEdit.h"
#include "leave/LeaveReport.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/SearchHeader.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Runs the window in which leave periods are searched, entered, changed, deleted and printed, with
// the grid and the report both reading dm_.QryFree. It is either browsing or entering, and
// setBrowsing switches between the two. A search stores its bounds, so that showRows can repeat it
// after each save or delete even if the input boxes have changed since. Keys saved after the
// search are collected in keptLsh_ and stay listed although they may lie outside its range.
const QString kSection = QStringLiteral("FrmFree");

QString insertError() {
    return GetLangText(kSection, QStringLiteral("InsertError"), QStringLiteral("请选择的单个员工处理！"));
}

} // namespace

// Builds the controls first, then connects them, then fills them from the database. U_Dept is
// connected before it is filled, so a change of its entry during the filling already reaches
// U_DeptChange, which needs U_code to exist. Database errors are shown, but the window still
// opens.
TFrmFree::TFrmFree(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    SetupMaximizedDialog(this, "FrmFree", QStringLiteral("公出/请假处理"));
    ToolBar1 = TextToolBar(this);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);
    ToolBar1->addSeparator();
    T_Search = ToolAction(ToolBar1, "T_Search", QStringLiteral("查询(&F)"));
    T_Report = ToolAction(ToolBar1, "T_Report", QStringLiteral("报表(&P)"));

    GroupBox1 = new QGroupBox(QStringLiteral("公出/请假"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = NamedLabel("Label1", QStringLiteral("部门:"), GroupBox1);
    U_Dept = new TDeptCombo(GroupBox1);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    Label2 = NamedLabel("Label2", QStringLiteral("员工:"), GroupBox1);
    U_code = new QComboBox(GroupBox1);
    U_code->setObjectName(QStringLiteral("U_code"));
    Label3 = NamedLabel("Label3", QStringLiteral("假类:"), GroupBox1);
    U_type = new QComboBox(GroupBox1);
    U_type->setObjectName(QStringLiteral("U_type"));
    Label4 = NamedLabel("Label4", QStringLiteral("开始时间:"), GroupBox1);
    Sdate = Picker<QDateEdit>("Sdate", GroupBox1);
    Stime = Picker<QTimeEdit>("Stime", GroupBox1);
    Stime->setTime(QTime(8, 0, 0));
    Label5 = NamedLabel("Label5", QStringLiteral("结束时间:"), GroupBox1);
    Edate = Picker<QDateEdit>("Edate", GroupBox1);
    Etime = Picker<QTimeEdit>("Etime", GroupBox1);
    Etime->setTime(QTime(17, 30, 0));
    Label6 = NamedLabel("Label6", QStringLiteral("原因:"), GroupBox1);
    U_why = new QLineEdit(GroupBox1);
    U_why->setObjectName(QStringLiteral("U_why"));
    platform::LimitTyping(U_why, 250);
    DB_Free = new TFieldGrid(this);
    DB_Free->setObjectName(QStringLiteral("DB_Free"));
    // Keeps the rows in the order of the statement: by employee, then by start.
    DB_Free->setSortingEnabled(false);
    DB_Free->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Free->setDataSet(
        &dm_.QryFree,
        {{QStringLiteral("DB_FreeColumn1"), QStringLiteral("部门"), QStringLiteral("Deptname")},
         {QStringLiteral("DB_FreeColumn2"), QStringLiteral("员工编号"), QStringLiteral("Userid")},
         {QStringLiteral("DB_FreeColumn3"), QStringLiteral("姓名"), QStringLiteral("Username")},
         {QStringLiteral("DB_FreeColumn4"), QStringLiteral("开始时间"), QStringLiteral("BeginTime")},
         {QStringLiteral("DB_FreeColumn5"), QStringLiteral("结束时间"), QStringLiteral("EndTime")},
         {QStringLiteral("DB_FreeColumn6"), QStringLiteral("假类"), QStringLiteral("LeaveType")},
         {QStringLiteral("DB_FreeColumn7"), QStringLiteral("原因"), QStringLiteral("Whys")}});
    // Columns count from 0, so 3 and 4 are the start and end moments.
    for (const int moment : {3, 4})
        DB_Free->fitColumnTo(moment, platform::MomentSample);
    // The type cell of a row that is not selected shows the colour of its leave class.
    DB_Free->setBackgroundRule([this](int shownRow, int column, const QString& text) -> QVariant {
        // Column 5 is the leave type. The order of the column list above therefore fixes this
        // number as well as the two widths. Each call that gets past both tests runs a query for
        // the colour.
        if (column != 5 || text.isEmpty()) return {};
        if (DB_Free->selectionModel() && DB_Free->selectionModel()->isRowSelected(shownRow, {})) return {};
        return LeaveColor(text);
    });

    auto* fields = new QGridLayout(GroupBox1);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(U_Dept, 0, 1, 1, 2);
    fields->addWidget(Label2, 0, 3);
    fields->addWidget(U_code, 0, 4, 1, 2);
    fields->addWidget(Label3, 0, 6);
    fields->addWidget(U_type, 0, 7);
    fields->addWidget(Label4, 1, 0);
    fields->addWidget(Sdate, 1, 1);
    fields->addWidget(Stime, 1, 2);
    fields->addWidget(Label5, 1, 3);
    fields->addWidget(Edate, 1, 4);
    fields->addWidget(Etime, 1, 5);
    fields->addWidget(Label6, 2, 0);
    fields->addWidget(U_why, 2, 1, 1, 7);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addWidget(GroupBox1);
    top->addWidget(DB_Free, 1);
    resize(900, 600);

    connect(T_Insert, &QAction::triggered, this, &TFrmFree::T_InsertClick);
    connect(T_Del, &QAction::triggered, this, &TFrmFree::T_DelClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmFree::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmFree::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmFree::T_CancelClick);
    connect(T_Search, &QAction::triggered, this, &TFrmFree::T_SearchClick);
    connect(T_Report, &QAction::triggered, this, &TFrmFree::T_ReportClick);
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmFree::U_DeptChange);
    setBrowsing(true);

    // FormCreate.
    const QDate today = platform::now().date();
    Sdate->setDate(today);
    Edate->setDate(today);
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    // With no keys the statement asks for key 0, the number SaveLeave takes for a period not yet
    // stored, so the grid has a valid open query before the first search. This statement has no
    // parameters, which is why its text alone is enough.
    dm_.QryFree.setStatement(LeaveRows({}).sql);
    if (!dm_.QryFree.open(&error)) DatabaseErrorBox(error, this);
    editMode_ = 2;
    QSqlDatabase db = dm_.db();
    if (FillDeptCombo(db, U_Dept))
        SelectSavedDept(U_Dept);
    else
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
    // The business trip must stay the first entry: T_SaveClick stores class 0 for index 0 and
    // looks up the other entries by name.
    U_type->addItem(ResText(QStringLiteral("Beaway"), QStringLiteral("公出")));
    U_type->addItems(LeaveClassNames(db));
    U_type->setCurrentIndex(0);
}

// Captions and fonts are applied at each showing rather than in the constructor. A failed log
// entry is reported but does not keep the window from appearing.
void TFrmFree::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({T_Insert, T_Del, T_Edit, T_Save, T_Cancel, T_Search, T_Report}, kSection);
    DB_Free->applyCaptions(kSection);
    QSqlDatabase db = dm_.db();
    QString error;
    if (!WriteOpLog(db, ResText(QStringLiteral("WriteOPLog11"), QStringLiteral("操作公出/请假处理")), &error))
        DatabaseErrorBox(error, this);
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing a QDialog all pass through here, so the shared leave query is
// closed whichever way the window ends.
void TFrmFree::done(int result) {
    dm_.QryFree.close();
    QDialog::done(result);
}

QColor TFrmFree::LeaveColor(const QString& className) const {
    QSqlDatabase db = dm_.db();
    // The namespace is needed because the member of the same name hides the free function.
    return rotaworks::LeaveColor(db, className);
}

// The insert, delete and edit buttons are the reverse of save and cancel. The grid is disabled
// during entry so that a click cannot move the current row, from which T_SaveClick takes the key
// of the period being changed.
void TFrmFree::setBrowsing(bool browsing) {
    entering_ = !browsing;
    T_Insert->setEnabled(browsing);
    T_Del->setEnabled(browsing);
    T_Edit->setEnabled(browsing);
    DB_Free->setEnabled(browsing);
    T_Save->setEnabled(!browsing);
    T_Cancel->setEnabled(!browsing);
}

bool TFrmFree::singleEmployee() {
    // An empty user id means that no single employee is chosen, and a period can belong to one
    // employee only.
    if (!ChosenUserid(U_code).isEmpty()) return true;
    WarningBox(insertError(), this);
    return false;
}

void TFrmFree::Preset(const QString& ucode, const QString& uname, const QDate& day) {
    // The employee is chosen before the date is tested, so an invalid day still selects the
    // employee and leaves both dates alone. The times of day are not touched in either case.
    SelectEmployeeEntry(U_code, ucode, uname);
    if (!day.isValid()) return;
    Sdate->setDate(day);
    Edate->setDate(day);
}

// Refills the employee list for the chosen department and returns to its first entry, dropping any
// earlier employee choice. If the operator has no departments the list stays as it is. After a
// read error it is still refilled with whatever was obtained.
void TFrmFree::U_DeptChange() {
    if (CZY.DeptIds.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_code, employees,
                      MainSettings.SelAll.isEmpty() ? QStringLiteral("全部") : MainSettings.SelAll);
    U_code->setCurrentIndex(0);
}

// Rebuilds and reopens the query, then selects the row with the given key; callers with no row to
// select pass 0. If March was searched and a period in April was then saved under key 57, the list
// shows the March rows and 57. Before any search only the saved periods appear.
void TFrmFree::showRows(int currentLsh) {
    // The rows of the last search and the periods stored since.
    const Statement shown = searched_
                                ? LeaveSearch(searchFrom_, searchTo_, searchUserid_, searchDepts_, keptLsh_)
                                : LeaveRows(keptLsh_);
    // The statement is set before its parameters, whose names belong to it.
    dm_.QryFree.setStatement(shown.sql);
    for (const auto& p : shown.params)
        dm_.QryFree.setParam(p.first, p.second);
    QString error;
    if (!dm_.QryFree.open(&error)) DatabaseErrorBox(error, this);
    DB_Free->selectKey(QStringLiteral("Lsh"), currentLsh);
}

void TFrmFree::T_SearchClick() {
    const QString from = PickedMoment(Sdate, Stime);
    const QString to = PickedMoment(Edate, Etime);
    // The moments are texts with the year first, so comparing them as text compares them in time.
    // A reversed range leaves the last search and its rows unchanged; equal moments are accepted.
    if (from > to) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString userid = ChosenUserid(U_code);
    searchFrom_ = from;
    searchTo_ = to;
    searchUserid_ = userid;
    // The departments are kept only when no single employee is chosen, since LeaveSearch ignores
    // them otherwise.
    searchDepts_ = userid.isEmpty() ? SelectedDeptIds(U_Dept) : QString();
    searched_ = true;
    // Cleared before showRows, so a new search lists only what matches it and not the periods
    // saved under the previous one.
    keptLsh_.clear();
    showRows(0);
    QApplication::restoreOverrideCursor();
}

// Only the reason is cleared; the dates, times and leave type keep their values as a starting
// point. Nothing is written until T_SaveClick.
void TFrmFree::T_InsertClick() {
    if (!singleEmployee()) return;
    editMode_ = 1;
    U_why->clear();
    U_Dept->setFocus();
    setBrowsing(false);
}

// Needs both a current row and a single chosen employee. Only the moments and the reason are
// copied from the row; saving uses the employee and leave type that the boxes hold at that time.
void TFrmFree::T_EditClick() {
    const int row = DB_Free->currentSourceRow();
    if (row < 0) return;
    if (!singleEmployee()) return;
    const QDateTime begin =
        platform::ParseDateTimeText(dm_.QryFree.fieldValue(row, QStringLiteral("BeginTime")).toString());
    const QDateTime end =
        platform::ParseDateTimeText(dm_.QryFree.fieldValue(row, QStringLiteral("EndTime")).toString());
    // A moment that cannot be parsed leaves its pair of pickers at their present values.
    if (begin.isValid()) {
        Sdate->setDate(begin.date());
        Stime->setTime(begin.time());
    }
    if (end.isValid()) {
        Edate->setDate(end.date());
        Etime->setTime(end.time());
    }
    U_why->setText(dm_.QryFree.fieldValue(row, QStringLiteral("Whys")).toString());
    editMode_ = 2;
    U_type->setFocus();
    setBrowsing(false);
}

void TFrmFree::T_SaveClick() {
    // The method is public, so it can be called without the button, whose disabled state would
    // otherwise prevent a save while browsing.
    if (!entering_) return;
    const QString userid = ChosenUserid(U_code);
    if (userid.isEmpty()) {
        WarningBox(insertError(), this);
        return;
    }
    const int row = DB_Free->currentSourceRow();
    // Key 0 makes SaveLeave insert. It is used for a new period and also when the grid has no
    // current row.
    const int lsh =
        editMode_ == 1 || row < 0 ? 0 : dm_.QryFree.fieldValue(row, QStringLiteral("Lsh")).toInt();
    LeaveFields f;
    f.Userid = userid;
    f.Whys = U_why->text();
    f.BeginTime = PickedMoment(Sdate, Stime);
    f.EndTime = PickedMoment(Edate, Etime);
    QSqlDatabase db = dm_.db();
    // Index 0 is the business trip, and -1, meaning no selection, is treated the same way.
    f.LeaveClassid = U_type->currentIndex() <= 0 ? 0 : LeaveClassId(db, U_type->currentText());
    QString error;
    int saved = 0;
    switch (SaveLeave(db, lsh, f, &saved, &error)) {
    case LeaveWrite::Saved:
        break;
    case LeaveWrite::Repeated:
        WarningBox(
            ResText(QStringLiteral("LeaveError"), QStringLiteral("选择的请假时间范围与已有的请假记录重复！")),
            this);
        // Returning here, as after a database failure, leaves the window in entry mode with all
        // input kept, so the user can correct it and save again.
        return;
    case LeaveWrite::Failed:
        DatabaseErrorBox(error, this);
        return;
    }
    editMode_ = 2;
    // The grid is enabled again before showRows selects the saved row in it.
    setBrowsing(true);
    // Editing the same period twice must not put its key in the list twice.
    if (!keptLsh_.contains(saved)) keptLsh_ << saved;
    showRows(saved);
}

// Nothing has been stored during entry, so there is nothing to undo or reread. The input boxes
// keep what was typed.
void TFrmFree::T_CancelClick() {
    setBrowsing(true);
    editMode_ = 2;
}

void TFrmFree::T_DelClick() {
    if (entering_) return;
    // Both tests come before the question, so the user is asked only when there is a period to
    // delete.
    const int row = DB_Free->currentSourceRow();
    if (row < 0) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteLeave"), QStringLiteral("确定要删除该员工的请假记录吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteLeave(db, dm_.QryFree.fieldValue(row, QStringLiteral("Lsh")).toInt(), &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // Repeats the last search without the deleted row; 0 is passed because that row can no longer
    // be selected.
    showRows(0);
}

ReportDoc TFrmFree::ReportDocument() const {
    // The periods are read from the leave query while the report is drawn, in the search's order
    // (employee, then start) whatever the grid's sorting.
    const LeaveReportRows rows = [this](const std::function<bool(const LeaveReportRow&)>& perRow) {
        // The position of each field name must match both the index used below and the member
        // order of LeaveReportRow. The function holds this window's pointer and reads its query
        // when drawn, so the document must not be drawn after the window is gone.
        return dm_.QryFree.forEachRow(
            {QStringLiteral("Username"), QStringLiteral("Userid"), QStringLiteral("BeginTime"),
             QStringLiteral("EndTime"), QStringLiteral("LeaveType"), QStringLiteral("Whys")},
            [&perRow](const std::vector<QVariant>& v) {
                // The result of perRow is handed on, so a report that stops early also ends the
                // reading of the query.
                return perRow({v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(),
                               v[4].toString(), v[5].toString()});
            },
            nullptr, TDataSet::RowOrder::Statement);
    };
    return LeaveReportDoc(rows, Sdate->date(), Edate->date());
}

void TFrmFree::T_ReportClick() {
    PreviewReport(ReportDocument(), this);
}

} // namespace rotaworks
