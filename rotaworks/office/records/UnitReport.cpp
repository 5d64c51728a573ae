// The first-and-last punch report window, searched, printed and exported.
#include "records/UnitReport.h"

#include "Clock.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "database/DataModule.h"
#include "records/LogSearch.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FormParts.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

namespace rotaworks {

namespace {

// Runs the first-and-last punch report from search to grid, preview and export. S_SearchClick
// streams the punches through a MemReportBuilder into rows_, which the grid model and the preview
// read directly. search_ keeps the criteria and punch count of that run, so the raw export can
// read the same selection from the database again instead of holding punches in memory. RowsModel
// refers to rows_ without owning it, so each replacement of the rows must be followed by its
// reset. The chosen department, employee and dates pass from one opening to the next through
// Selinfo.
const QString kSection = QStringLiteral("FrmReport");

} // namespace

// The rows of `MemReport` as the grid shows them: the cells are made when the grid asks.
class TFrmReport::RowsModel : public QAbstractTableModel {
public:
    // The caption list also fixes the number of columns: a caption added here adds a column, which
    // needs its own case in data().
    RowsModel(const std::vector<MemReportRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows),
          captions_({QStringLiteral("部门"), QStringLiteral("员工编号"), QStringLiteral("姓名"),
                     QStringLiteral("考勤时间"), QStringLiteral("Firs in"), QStringLiteral("Last out"),
                     QStringLiteral("Total"), QStringLiteral("Rest"), QStringLiteral("Net Working"),
                     QStringLiteral("Normal work"), QString(), QString(), QString()}) {}

    // The rows have been replaced.
    void reset() {
        // Attached views drop what they know of the old rows and ask again for counts and cells.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no child rows, so a valid parent gives 0.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(captions_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Roles other than the display text get an empty value, which leaves alignment and colours
        // to the view.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        const MemReportRow& r = rows_[static_cast<size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return r.Udept;
        case 1:
            return r.Userid;
        case 2:
            return r.Uname;
        case 3:
            return r.date.toString(QStringLiteral("yyyy-MM-dd"));
        case 4:
            return ReportTimeText(r.time1);
        case 5:
            return ReportTimeText(r.time2);
        case 6:
            return ReportTimeText(r.totalTime);
        case 7:
            return ReportTimeText(r.restTime);
        case 8:
            return ReportTimeText(r.workTime);
        case 9:
            return ReportTimeText(r.normalTime);
        case 10:
            return ReportTimeText(r.OTHours);
        case 11:
            return ReportTimeText(r.DeductedHours);
        default:
            return QString();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < captions_.size())
            return captions_[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // A reference to the window's vector, not a copy: a search changes what data() returns at
    // once.
    const std::vector<MemReportRow>& rows_;
    QStringList captions_;
};

TFrmReport::TFrmReport(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmReport"));
    setWindowTitle(QStringLiteral("报表查询"));
    U_Dept = new TDeptCombo(this);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    U_Code = new QComboBox(this);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    S_Date = Picker<QDateEdit>("S_Date", this);
    S_Time = Picker<QTimeEdit>("S_Time", this);
    // With these defaults a search of one day runs from 00:00:01 to 23:59:59. closeEvent saves the
    // dates but not the times.
    S_Time->setTime(QTime(0, 0, 1));
    E_Date = Picker<QDateEdit>("E_Date", this);
    E_Time = Picker<QTimeEdit>("E_Time", this);
    E_Time->setTime(QTime(23, 59, 59));
    S_Search = SpeedButton("S_Search", QStringLiteral("开始查找"), this);
    S_Report = SpeedButton("S_Report", QStringLiteral("报表预览"), this);
    S_Export = SpeedButton("S_Export", QStringLiteral("数据导出"), this);
    model_ = new RowsModel(rows_, this);
    DB_Record = new QTableView(this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    DB_Record->setModel(model_);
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

    // Connected before the department list is filled further down, so that an index change during
    // filling can reach U_DeptChange and load the employees.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmReport::U_DeptChange);
    connect(S_Search, &QPushButton::clicked, this, &TFrmReport::S_SearchClick);
    connect(S_Report, &QPushButton::clicked, this, &TFrmReport::S_ReportClick);
    connect(S_Export, &QPushButton::clicked, this, &TFrmReport::S_ExportClick);

    // FormCreate.
    QString error;
    // A failure is reported but does not stop the construction; the window still opens.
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
    // The department must be restored before the employee: a department change refills U_Code and
    // selects entry 0, which would overwrite a saved position such as 3.
    SelectSavedDept(U_Dept);
    SelectSavedSearch(U_Code, S_Date, E_Date);
    QDialog::showEvent(event);
}

void TFrmReport::closeEvent(QCloseEvent* event) {
    Selinfo.SelectedDept = U_Dept->currentText().trimmed();
    // The employee is saved as a position in the list, so it has meaning only together with the
    // department saved above.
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
    // The list is refilled even after a failed read, so the previous department's employees do not
    // stay selectable.
    FillEmployeeCombo(U_Code, employees, MainSettings.SelAll);
    U_Code->setCurrentIndex(U_Code->count() > 0 ? 0 : -1);
}

void TFrmReport::S_SearchClick() {
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // Both moments are texts, so this comparison follows time only as long as PickedMoment writes
    // them in fixed width with the largest unit first. A reversed range ends quietly and leaves
    // the previous rows and search_ in place; equal moments are searched.
    if (from > to) return;
    // Override cursors are stacked, so every path from here must reach the one restore below; this
    // is why errors are collected in `ok` instead of returning early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = dm_.db();
    std::vector<ReportHoliday> holidays;
    QString error;
    // Replaced before anything is read, with the punch count back at 0, so even a failed search
    // changes what the raw export will read.
    search_ = {from, to, ChosenUserid(U_Code), SelectedDeptIds(U_Dept), 0};
    bool ok = LoadReportHolidays(db, &holidays, &error);
    // The rows are built as the punches are read; no punch is held.
    MemReportBuilder builder(std::move(holidays), BasePar.Workdaylong);
    // The punches are not read when the holidays could not be loaded, and `error` then keeps the
    // first message.
    ok = ok && ForEachReportPunch(
                   db, from, to, search_.userid, search_.deptIds,
                   [&](const ReportPunch& p) {
                       builder.add(p);
                       ++search_.punches;
                       return true;
                   },
                   &error);
    // After a failure the rows are emptied, so a report built from part of the punches is not
    // shown.
    rows_ = ok ? builder.finish() : std::vector<MemReportRow>();
    model_->reset();
    QApplication::restoreOverrideCursor();
    // Shown only after the cursor is restored, so the message box does not appear under the wait
    // cursor.
    if (!ok) DatabaseErrorBox(error, this);
}

void TFrmReport::S_ReportClick() {
    PreviewReport(FirstLastReportDoc(rows_, S_Date->date(), E_Date->date()), this);
}

void TFrmReport::S_ExportClick() {
    int index = 1;
    const QString path = AskExportFile(
        this,
        ResText(QStringLiteral("SaveDialogRecFilter"),
                QStringLiteral(
                    "文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx|原始记录 (*.txt)|*.txt")),
        {QStringLiteral("txt"), QStringLiteral("xlsx"), QStringLiteral("txt")}, &index);
    if (path.isEmpty()) return;
    GridRows rows;
    // Forms 1 and 3 both end in "txt", so the chosen filter, not the file name, tells the grid's
    // text from the raw punches.
    if (index == 3) {
        // Counted during the search, while the rows are read anew during the export; the two can
        // differ when punches have been stored in between.
        rows.count = search_.punches;
        rows.read = [this](const GridRows::PerRow& perRow, QString* error) {
            // One vector serves all punches and is overwritten by the next, so perRow has to take
            // what it needs before it returns.
            std::vector<QVariant> cells(4);
            QSqlDatabase db = dm_.db();
            return ForEachReportPunch(
                db, search_.from, search_.to, search_.userid, search_.deptIds,
                [&](const ReportPunch& p) {
                    cells = {p.Userid, p.CheckTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             p.Sensorid, p.CheckType};
                    return perRow(cells);
                },
                error);
        };
    } else {
        rows = GridRowsOf(*DB_Record);
    }
    QString error;
    int sheets = 1;
    const bool ok = WriteRowsWithProgress(this, rows, path, index == 2, &error, &sheets);
    if (!ok) {
        // A failure without a message ends quietly, with neither an error nor the closing box.
        if (!error.isEmpty()) DatabaseErrorBox(error, this);
        return;
    }
    ExportDoneBox(path, this, sheets);
}

} // namespace rotaworks
