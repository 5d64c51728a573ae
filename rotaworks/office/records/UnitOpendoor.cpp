// The door-open records of the chosen employees and period, and their report.
#include "records/UnitOpendoor.h"

#include "Clock.h"
#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "database/DataModule.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FormParts.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/SearchHeader.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Searches the punches of type 'M' in a period and shows them in a table, as a printed report or
// as an export. `S_SearchClick` passes the choices to `LoadDoorOpenRecords`, which fills
// `records_`, and copies the result into the table. The report is built from `records_` and the
// export reads the table, so both give the result of the last search without asking the database
// again. Changing the department reloads the employee box, which fixes the order of the steps in
// `showEvent`.
const QString kSection = QStringLiteral("FrmOpenDoor");

QString doorText(const QString& key, const QString& def) {
    return GetLangText(QStringLiteral("Report_Opendoor"), key, def);
}

} // namespace

// Both ends of the period are included. A given employee replaces the department condition, so
// `deptIds` counts only when `userid` is empty. The inner join drops punches whose employee no
// longer has a row, while the left join keeps employees without a department, with an empty name.
bool LoadDoorOpenRecords(const QSqlDatabase& db, const QString& from, const QString& to,
                         const QString& userid, const QString& deptIds, std::vector<DoorOpenRecord>* records,
                         QString* error) {
    // Cleared before anything can fail, so after an error the caller holds an empty result and not
    // the previous one.
    records->clear();
    QString sql =
        QStringLiteral("SELECT d.DeptName, c.Userid, u.Name, c.CheckTime, c.Sensorid FROM Checkinout c "
                       "JOIN Userinfo u ON u.Userid = c.Userid LEFT JOIN Dept d ON d.Deptid = u.Deptid "
                       "WHERE c.CheckTime >= ? AND c.CheckTime <= ? AND c.CheckType = 'M' ");
    if (!userid.isEmpty())
        sql += QStringLiteral("AND c.Userid = ? ");
    else
        sql += QStringLiteral("AND %1 ").arg(DeptScopeCondition(QStringLiteral("u.Deptid"), deptIds));
    // Each piece of the statement ends with a space, so the next one can be appended directly.
    sql += QStringLiteral("ORDER BY c.Userid, c.CheckTime");
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // The values go to the placeholders by position: from, to, and then the employee, only if the
    // statement got its third placeholder.
    q.addBindValue(from);
    q.addBindValue(to);
    if (!userid.isEmpty()) q.addBindValue(userid);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next())
        records->push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()});
    return true;
}

// Turns the records into report lines in the order given. The department appears as a group line,
// so the detail lines have four cells where the table has five columns.
ReportDoc DoorOpenReport(const std::vector<DoorOpenRecord>& records, const QDate& from, const QDate& to) {
    ReportDoc doc;
    ReportContext ctx;
    ctx.Company = BasePar.Company;
    ctx.OPname = CZY.Name;
    ctx.FromDate = from;
    ctx.ToDate = to;
    SetReportCells(doc, ctx, doorText(QStringLiteral("Cell100"), QStringLiteral("员工开门记录表")));
    doc.subtitleAlign = Qt::AlignRight;
    doc.shadedGroups = true;
    doc.bandColumns = 2;
    // One width per column: name, number, time and terminal. The header row and each detail line
    // must keep this count and order.
    doc.columnWidths = {1.2, 1, 1.8, 0.8};
    doc.headerRows << QStringList({doorText(QStringLiteral("Cell101"), QStringLiteral("姓名")),
                                   doorText(QStringLiteral("Cell102"), QStringLiteral("编号")),
                                   doorText(QStringLiteral("Cell103"), QStringLiteral("开门时间")),
                                   doorText(QStringLiteral("Cell104"), QStringLiteral("机器号"))});
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DoorOpenRecord& r = records[i];
        // A group line is written when the department differs from that of the record before.
        // Departments A, A, B give group lines before the first and third records, five lines in
        // all. The test for `i == 0` comes first because there is no record before the first.
        if (i == 0 || records[i - 1].Deptname != r.Deptname)
            doc.lines.push_back({ReportLine::GroupHeader, {r.Deptname}});
        doc.lines.push_back({ReportLine::Detail, {r.Username, r.Userid, r.CheckTime, r.Sensorid}});
    }
    return doc;
}

TFrmOpenDoor::TFrmOpenDoor(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmOpenDoor"));
    setWindowTitle(QStringLiteral("开门记录"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    S_Search = ToolAction(bar, "S_Search", QStringLiteral("开始查找"));
    S_Report = ToolAction(bar, "S_Report", QStringLiteral("报表预览"));
    S_Export = ToolAction(bar, "S_Export", QStringLiteral("数据导出"));
    S_Close = ToolAction(bar, "S_Close", QStringLiteral("关闭"));
    U_Dept = new TDeptCombo(this);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    U_Code = new QComboBox(this);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    const SearchPeriod period = BuildSearchPeriod(this, "Label3", "Label4");
    S_Date = period.startDate;
    S_Time = period.startTime;
    E_Date = period.endDate;
    E_Time = period.endTime;
    DB_Record = new QTableWidget(0, 5, this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    DB_Record->setHorizontalHeaderLabels({QStringLiteral("部门"), QStringLiteral("员工编号"),
                                          QStringLiteral("姓名"), QStringLiteral("开门时间"),
                                          QStringLiteral("机器号")});
    DB_Record->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DB_Record->setSelectionBehavior(QAbstractItemView::SelectRows);
    DB_Record->verticalHeader()->hide();
    // Column 3 holds the moment, the widest fixed-format value, so it is sized to fit a sample of
    // one.
    platform::FitColumnTo(DB_Record, 3, platform::MomentSample);
    SB_Panel0 = NamedLabel("SB_Panel0", QStringLiteral("  符合条件的记录数："), this);
    SB_Panel1 = NamedLabel("SB_Panel1", QString(), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    auto* choice = new QHBoxLayout;
    choice->addWidget(NamedLabel("Label1", QStringLiteral("工作部门:"), this));
    choice->addWidget(U_Dept);
    choice->addWidget(NamedLabel("Label2", QStringLiteral("员工编号:"), this));
    choice->addWidget(U_Code);
    choice->addWidget(period.box);
    layout->addLayout(choice);
    layout->addWidget(DB_Record);
    auto* status = new QHBoxLayout;
    status->addWidget(SB_Panel0);
    status->addWidget(SB_Panel1);
    status->addStretch();
    layout->addLayout(status);

    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmOpenDoor::U_DeptChange);
    connect(S_Search, &QAction::triggered, this, &TFrmOpenDoor::S_SearchClick);
    connect(S_Report, &QAction::triggered, this, &TFrmOpenDoor::S_ReportClick);
    connect(S_Export, &QAction::triggered, this, &TFrmOpenDoor::S_ExportClick);
    connect(S_Close, &QAction::triggered, this, &QDialog::reject);

    // FormCreate.
    QString error;
    // The queries are reset before the department box is filled. A failure is shown, but the
    // window is still built.
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    S_Date->setDate(platform::now().date());
    E_Date->setDate(platform::now().date());
    QSqlDatabase db = dm_.db();
    // The signal is already connected, so a selection made while filling also loads the employee
    // box through `U_DeptChange`.
    FillDeptComboOrWarn(db, U_Dept, this);
}

// Applies the language texts and brings back the saved choices on each showing. It does not
// search, so the rows of an earlier search stay until S_Search is used.
void TFrmOpenDoor::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({S_Search, S_Report, S_Export, S_Close}, kSection);
    // The label's present text is the default, so it stays when the language has no entry for it.
    SB_Panel0->setText(GetLangText(kSection, QStringLiteral("SB_.Panels[0].Text"), SB_Panel0->text()));
    ApplyColumnCaptions(DB_Record, kSection);
    // The department must come before the saved search: changing it refills `U_Code` and selects
    // the first entry, which would undo an employee chosen earlier.
    SelectSavedDept(U_Dept);
    SelectSavedSearch(U_Code, S_Date, E_Date);
    QDialog::showEvent(event);
}

// Reloads the employee box for the selected department, with the `MainSettings.SelAll` text passed
// along, and selects the first entry so that a search can start at once. An empty box gets -1,
// meaning no selection.
void TFrmOpenDoor::U_DeptChange() {
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_Code, employees, MainSettings.SelAll);
    U_Code->setCurrentIndex(U_Code->count() > 0 ? 0 : -1);
}

void TFrmOpenDoor::S_SearchClick() {
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // This compares texts, so it relies on `PickedMoment` giving a fixed-width form that runs from
    // year to second, where text order equals time order. A reversed period leaves the last result
    // in place; equal ends are accepted.
    if (from > to) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = LoadDoorOpenRecords(dm_.db(), from, to, ChosenUserid(U_Code), SelectedDeptIds(U_Dept),
                                        &records_, &error);
    // Runs after a failed load too: `records_` is then empty, so the table is emptied and the
    // count becomes 0. Existing rows are reused, and `setItem` replaces their cells.
    DB_Record->setRowCount(static_cast<int>(records_.size()));
    for (int i = 0; i < static_cast<int>(records_.size()); ++i) {
        const DoorOpenRecord& r = records_[i];
        // The order follows the table's headers, department first, and differs from that of the
        // report's detail line.
        const QStringList cells = {r.Deptname, r.Userid, r.Username, r.CheckTime, r.Sensorid};
        for (int c = 0; c < cells.size(); ++c)
            DB_Record->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    SB_Panel1->setText(QString::number(records_.size()));
    // The wait cursor is taken off before the error box opens, so the operator does not have to
    // answer it under a busy cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) DatabaseErrorBox(error, this);
}

void TFrmOpenDoor::S_ReportClick() {
    PreviewReport(DoorOpenReport(records_, S_Date->date(), E_Date->date()), this);
}

void TFrmOpenDoor::S_ExportClick() {
    ExportGrid(DB_Record, this);
}

} // namespace rotaworks
