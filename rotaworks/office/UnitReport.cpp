/*
 * Searches punches by department, employee and time range, and turns them into report rows that
 * can be previewed or exported. A search loads `punches_`, derives `rows_` from them with the
 * holidays and the workday length, and fills the grid. The preview then works from `rows_`, and
 * the export from the grid or from `punches_`, so neither starts a new search. Choosing a
 * department refills the employee list, and closing the window stores the selection in the global
 * Selinfo.
 */
#include "UnitReport.h"

#include "Clock.h"
#include "DataModule.h"
#include "DeptWidgets.h"
#include "Dialogs.h"
#include "EmployeeCombo.h"
#include "FormParts.h"
#include "GridTools.h"
#include "LangCaptions.h"
#include "LogSearch.h"
#include "OfficeBoxes.h"
#include "OfficeGlobals.h"
#include "OfficeLang.h"
#include "StatReports.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

namespace rotaworks {

namespace {

const QString kSection = QStringLiteral("FrmReport");

} // namespace

TFrmReport::TFrmReport(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmReport"));
    setWindowTitle(QStringLiteral("报表查询"));
    U_Dept = new TDeptCombo(this);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    U_Code = new QComboBox(this);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    S_Date = Picker<QDateEdit>("S_Date", this);
    S_Time = Picker<QTimeEdit>("S_Time", this);
    S_Time->setTime(QTime(0, 0, 1));
    E_Date = Picker<QDateEdit>("E_Date", this);
    E_Time = Picker<QTimeEdit>("E_Time", this);
    E_Time->setTime(QTime(23, 59, 59));
    S_Search = SpeedButton("S_Search", QStringLiteral("开始查找"), this);
    S_Report = SpeedButton("S_Report", QStringLiteral("报表预览"), this);
    S_Export = SpeedButton("S_Export", QStringLiteral("数据导出"), this);
    DB_Record = new QTableWidget(0, 13, this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    DB_Record->setHorizontalHeaderLabels(
        {QStringLiteral("部门"), QStringLiteral("员工编号"), QStringLiteral("姓名"),
         QStringLiteral("考勤时间"), QStringLiteral("Firs in"), QStringLiteral("Last out"),
         QStringLiteral("Total"), QStringLiteral("Rest"), QStringLiteral("Net Working"),
         QStringLiteral("Normal work"), QString(), QString(), QString()});
    DB_Record->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DB_Record->setSelectionBehavior(QAbstractItemView::SelectRows);
    DB_Record->verticalHeader()->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(U_Dept, 0, 0);
    grid->addWidget(U_Code, 0, 1);
    grid->addWidget(S_Date, 0, 2);
    grid->addWidget(S_Time, 0, 3);
    grid->addWidget(E_Date, 0, 4);
    grid->addWidget(E_Time, 0, 5);
    grid->addWidget(S_Search, 0, 6);
    grid->addWidget(S_Report, 0, 7);
    grid->addWidget(S_Export, 0, 8);
    grid->addWidget(DB_Record, 1, 0, 1, 9);

    // Connected before the department combo is filled below, so that an index change during the
    // filling reaches U_DeptChange and the employee list follows.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmReport::U_DeptChange);
    connect(S_Search, &QPushButton::clicked, this, &TFrmReport::S_SearchClick);
    connect(S_Report, &QPushButton::clicked, this, &TFrmReport::S_ReportClick);
    connect(S_Export, &QPushButton::clicked, this, &TFrmReport::S_ExportClick);

    // FormCreate.
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    S_Date->setDate(platform::now().date());
    E_Date->setDate(platform::now().date());
    QSqlDatabase db = dm_.db();
    FillDeptComboOrWarn(db, U_Dept, this);
}

void TFrmReport::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    // The department comes first: its change makes U_DeptChange refill U_Code and select the first
    // entry, which would undo an employee chosen before it.
    SelectSavedDept(U_Dept);
    SelectSavedSearch(U_Code, S_Date, E_Date);
    QDialog::showEvent(event);
}

void TFrmReport::closeEvent(QCloseEvent* event) {
    Selinfo.SelectedDept = U_Dept->currentText().trimmed();
    // The employee is kept as a position, not as an id, so it has meaning only together with the
    // department whose list was shown.
    Selinfo.SelectedUser = U_Code->currentIndex();
    Selinfo.FromDate = S_Date->date();
    Selinfo.EndDate = E_Date->date();
    QDialog::closeEvent(event);
}

void TFrmReport::U_DeptChange() {
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_Code, employees, MainSettings.SelAll);
    U_Code->setCurrentIndex(U_Code->count() > 0 ? 0 : -1);
}

void TFrmReport::S_SearchClick() {
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // The moments are texts, so this comparison follows time only while PickedMoment puts larger
    // units first at a fixed width: "09:00" sorts before "10:00", but "9:00" would sort after it.
    // A reversed range ends the search quietly and keeps the earlier rows; equal moments go on.
    if (from > to) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = dm_.db();
    std::vector<ReportHoliday> holidays;
    QString error;
    const bool ok =
        LoadReportPunches(db, from, to, ChosenUserid(U_Code), SelectedDeptIds(U_Dept), &punches_, &error) &&
        LoadReportHolidays(db, &holidays, &error);
    // A failure empties `rows_`, so the grid and the preview do not go on showing the results of
    // an earlier search.
    rows_ = ok ? BuildMemReport(punches_, holidays, BasePar.Workdaylong) : std::vector<MemReportRow>();
    // The rows must exist before the cells are set, as setItem needs a row inside the table.
    DB_Record->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const MemReportRow& r = rows_[i];
        // Thirteen texts for the thirteen columns set up in the constructor; OTHours and
        // DeductedHours stand in columns without a title, and the last column stays empty.
        const QStringList cells = {r.Udept,
                                   r.Userid,
                                   r.Uname,
                                   r.date.toString(QStringLiteral("yyyy-MM-dd")),
                                   ReportTimeText(r.time1),
                                   ReportTimeText(r.time2),
                                   ReportTimeText(r.totalTime),
                                   ReportTimeText(r.restTime),
                                   ReportTimeText(r.workTime),
                                   ReportTimeText(r.normalTime),
                                   ReportTimeText(r.OTHours),
                                   ReportTimeText(r.DeductedHours),
                                   QString()};
        for (int c = 0; c < cells.size(); ++c)
            DB_Record->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // The wait cursor is taken back before the error box opens, since an override cursor would
    // cover the box too. Each setOverrideCursor needs its own restore.
    QApplication::restoreOverrideCursor();
    if (!ok) DatabaseErrorBox(error, this);
}

void TFrmReport::S_ReportClick() {
    PreviewReport(FirstLastReportDoc(rows_, S_Date->date(), E_Date->date()), this);
}

void TFrmReport::S_ExportClick() {
    int index = 1;
    // The index follows the order of the filter parts: 1 for text, 2 for xlsx, 3 for the raw
    // punches. A translated filter and the extension list must keep that order, as the tests below
    // rely on it.
    const QString path = AskExportFile(
        this,
        ResText(QStringLiteral("SaveDialogRecFilter"),
                QStringLiteral(
                    "文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx|原始记录 (*.txt)|*.txt")),
        {QStringLiteral("txt"), QStringLiteral("xlsx"), QStringLiteral("txt")}, &index);
    if (path.isEmpty()) return;
    GridRows rows;
    if (index == 3) {
        rows.count = static_cast<int>(punches_.size());
        // The reader refers to this dialog and its `punches_`, so it may run only while the dialog
        // exists and the punches stay unchanged. It stops at the first row that perRow turns down.
        rows.read = [this](const GridRows::PerRow& perRow, QString*) {
            std::vector<QVariant> cells(4);
            for (const ReportPunch& p : punches_) {
                cells = {p.Userid, p.CheckTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), p.Sensorid,
                         p.CheckType};
                if (!perRow(cells)) return false;
            }
            return true;
        };
    } else {
        rows = GridRowsOf(*DB_Record);
    }
    QString error;
    const bool ok = WriteRowsWithProgress(this, rows, path, index == 2, &error);
    if (!ok) {
        // Without an error text there is nothing to show, so the method leaves quietly, and the
        // done box does not appear either.
        if (!error.isEmpty()) DatabaseErrorBox(error, this);
        return;
    }
    ExportDoneBox(path, this);
}

} // namespace rotaworks
