// The record modification log: hand changes of punches, newest first, undone on request.
#include "records/UnitRLog.h"

#include "Clock.h"
#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "records/LogSearch.h"
#include "records/PunchEdit.h"
#include "widgets/DeptWidgets.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/SearchHeader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Searches the log of hand-made punch changes by department or employee and period, and undoes the
// selected ones. The constructor builds the window over the data module's QryRlog, a query that is
// not the window's own, so its last statement can be run again at the next opening. A change of
// department refills the employee list, a search puts a new statement into QryRlog, and a restore
// hands the selected rows to RestoreChanges and then reads the log again. Opening, searching and
// restoring each finish with showCount, which keeps the status bar in step with the query.
const QString kSection = QStringLiteral("FrmRLog");

} // namespace

TFrmRLog::TFrmRLog(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    SetupMaximizedDialog(this, "FrmRLog", QStringLiteral("记录修改日志"));
    ToolBar1 = TextToolBar(this);
    S_Search = ToolAction(ToolBar1, "S_Search", QStringLiteral("开始查找"));
    S_restore = ToolAction(ToolBar1, "S_restore", QStringLiteral("记录恢复"));
    S_Close = ToolAction(ToolBar1, "S_Close", QStringLiteral("关 闭"));

    const DeptEmployeeSearch search = BuildDeptEmployeeSearch(this);
    Label1 = search.deptLabel;
    U_Dept = search.dept;
    Label2 = search.codeLabel;
    U_Code = search.code;
    platform::LimitDropDownRows(U_Code, 10);
    GroupBox1 = search.period.box;
    Label3 = search.period.fromLabel;
    S_Date = search.period.startDate;
    S_Time = search.period.startTime;
    Label4 = search.period.toLabel;
    E_Date = search.period.endDate;
    E_Time = search.period.endTime;
    auto* panel = search.row;

    DB_Record = new TFieldGrid(this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    DB_Record->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The order of this list fixes the zero-based column numbers used below: Checktime is 3,
    // Edittype is 5 and DTime is 8. Inserting or moving a column means changing those numbers too.
    DB_Record->setDataSet(
        &dm_.QryRlog,
        {
            {QStringLiteral("DB_RecordColumn1"), QStringLiteral("部门"), QStringLiteral("Deptname")},
            {QStringLiteral("DB_RecordColumn2"), QStringLiteral("员工编号"), QStringLiteral("Userid")},
            {QStringLiteral("DB_RecordColumn3"), QStringLiteral("姓名"), QStringLiteral("Username")},
            {QStringLiteral("DB_RecordColumn4"), QStringLiteral("日期时间"), QStringLiteral("Checktime")},
            {QStringLiteral("DB_RecordColumn5"), QStringLiteral("状态"), QStringLiteral("Typename")},
            {QStringLiteral("DB_RecordColumn6"), QStringLiteral("修改类型"), QStringLiteral("Edittype")},
            {QStringLiteral("DB_RecordColumn7"), QStringLiteral("原因"), QStringLiteral("Whys")},
            {QStringLiteral("DB_RecordColumn8"), QStringLiteral("管理员"), QStringLiteral("OPname")},
            {QStringLiteral("DB_RecordColumn9"), QStringLiteral("日期"), QStringLiteral("DTime")},
        });
    for (const int moment : {3, 8})
        DB_Record->fitColumnTo(moment, platform::MomentSample);
    // The kind of change by colour: added green, changed yellow, deleted red (the built-in captions).
    DB_Record->setBackgroundRule([](int, int column, const QString& text) -> QVariant {
        // Column 5 is the sixth entry, Edittype. An empty QVariant leaves the cell with its normal
        // background, as for the other columns and for a text that matches none of the three.
        if (column != 5) return {};
        if (text == QStringLiteral("增加")) return QColor(0, 255, 0);
        if (text == QStringLiteral("修改")) return QColor(255, 255, 0);
        if (text == QStringLiteral("删除")) return QColor(255, 0, 0);
        return {};
    });

    SB_ = new QStatusBar(this);
    SB_->setObjectName(QStringLiteral("SB_"));
    SB_->setSizeGripEnabled(false);
    SB_Panel0 = NamedLabel("SB_Panel0", QStringLiteral("  符合条件的记录数："), SB_);
    SB_Panel1 = NamedLabel("SB_Panel1", QStringLiteral("0"), SB_);
    SB_Panel2 = NamedLabel("SB_Panel2", QString(), SB_);
    SB_->addWidget(SB_Panel0);
    SB_->addWidget(SB_Panel1);
    SB_->addWidget(SB_Panel2, 1);

    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addLayout(panel);
    top->addWidget(DB_Record, 1);
    top->addWidget(SB_);

    connect(S_Search, &QAction::triggered, this, &TFrmRLog::S_searchClick);
    connect(S_restore, &QAction::triggered, this, &TFrmRLog::S_restoreClick);
    connect(S_Close, &QAction::triggered, this, &QDialog::reject);
    // Connected before the departments are filled in at the end of the constructor, so an index
    // change made by that filling already reaches U_DeptChange and loads the employees.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmRLog::U_DeptChange);
    connect(DB_Record->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!S_restore->isEnabled()) S_restore->setEnabled(true);
    });

    // FormCreate.
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    // Today is the starting value of both dates; FormShow may replace it with the remembered
    // search.
    const QDate today = platform::now().date();
    S_Date->setDate(today);
    E_Date->setDate(today);
    // The last search of the run is shown again (the first opening finds no row).
    if (!dm_.QryRlog.open(&error)) DatabaseErrorBox(error, this);
    showCount();
    QSqlDatabase db = dm_.db();
    FillDeptComboOrWarn(db, U_Dept, this);
}

void TFrmRLog::showEvent(QShowEvent* event) {
    // Qt sends a show event at each showing, so the flag keeps FormShow to the first one. A second
    // run would put the saved choice back over what the user has picked since.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFrmRLog::FormShow() {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({S_Search, S_Close}, kSection);
    // Looked up apart from the other two actions because its key is spelled S_Restore, with a
    // capital R, while the action's object name is S_restore.
    S_restore->setText(GetLangText(kSection, QStringLiteral("S_Restore.Caption"), S_restore->text()));
    SB_Panel0->setText(GetLangText(kSection, QStringLiteral("SB_.Panels[0].Text"), SB_Panel0->text()));
    DB_Record->applyCaptions(kSection);
    // The department must come before the employee: a change of department runs U_DeptChange,
    // which sets U_Code to entry 0 and would wipe out an employee chosen earlier.
    SelectSavedDept(U_Dept);
    SelectSavedSearch(U_Code, S_Date, E_Date);
}

void TFrmRLog::U_DeptChange() {
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    // After a failed query the message is shown and the combo is still refilled from `employees`,
    // so the former department's list does not stay behind.
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_Code, employees, MainSettings.SelAll);
    U_Code->setCurrentIndex(0);
}

void TFrmRLog::S_searchClick() {
    if (CZY.DeptIds.isEmpty()) return;
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // The moments are compared as text, which is right as long as PickedMoment gives a fixed-width
    // form with the year first. Equal moments pass and search that single moment.
    if (from > to) return;
    const QString userid = ChosenUserid(U_Code);
    // Either the employee or the departments narrow the search, not both: with an employee chosen
    // the department list is passed empty.
    const Statement s =
        CheckLogSearch(from, to, userid, userid.isEmpty() ? SelectedDeptIds(U_Dept) : QString());
    // A search the database refuses keeps the rows and the count of the last one.
    QString error;
    if (!dm_.QryRlog.openInstead(s.sql, s.params, &error)) DatabaseErrorBox(error, this);
    showCount();
}

void TFrmRLog::showCount() {
    SB_Panel1->setText(QString::number(dm_.QryRlog.rowCount()));
}

void TFrmRLog::S_restoreClick() {
    if (!ConfirmText(ResText(QStringLiteral("RestoreRecord"), QStringLiteral("确定要恢复选中的记录吗？")),
                     this))
        return;
    const TDataSet& log = dm_.QryRlog;
    // The entries are copied out of the query before anything is changed, since the log is read
    // again further down and its row numbers then no longer apply.
    std::vector<CheckLogEntry> entries;
    for (const int row : DB_Record->selectedSourceRows()) {
        // A negative number stands for no row of the query and is passed over.
        if (row < 0) continue;
        CheckLogEntry e;
        e.Userid = log.fieldValue(row, QStringLiteral("Userid"));
        e.Checktime = log.fieldValue(row, QStringLiteral("Checktime"));
        e.Checktype = log.fieldValue(row, QStringLiteral("Checktype"));
        e.Sensorid = log.fieldValue(row, QStringLiteral("Sensorid"));
        e.OPFlag = log.fieldValue(row, QStringLiteral("OPFlag")).toInt();
        entries.push_back(e);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = dm_.db();
    QString error;
    // With nothing selected RestoreChanges is not called and the step counts as done. The wait
    // cursor is taken off before a message box can appear.
    const bool ok = entries.empty() || RestoreChanges(db, entries, QString(), nullptr, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) DatabaseErrorBox(error, this);
    // Runs the current statement once more, also after a failed restore, so the grid shows what
    // the log now holds.
    if (!dm_.QryRlog.open(&error)) DatabaseErrorBox(error, this);
    showCount();
}

} // namespace rotaworks
