// The record browser: stored punches of an employee or department in a period.
#include "records/UnitRecord.h"

#include "Clock.h"
#include "CodePageFile.h"
#include "DialogParts.h"
#include "RowFeed.h"
#include "SqlDialect.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "imports/ImportText.h"
#include "imports/RecordImport.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "records/UnitRLog.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/GridExport.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/Registry.h"
#include "widgets/SearchHeader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Finds stored punches by period and by employee or department, and shows, prints and exports
// them. The parts share the data module's Qryrecord: S_SearchClick puts a new statement into it,
// the grid shows its rows, and the raw export and the report read it row by row in statement
// order. Its signals drive the count and the sorting note in the status bar. FormShow applies the
// remembered selection and column visibility at the first showing, and done stores them at
// closing. A change of department reloads the employee list, so the department has to be set
// before the employee.
const QString kSection = QStringLiteral("FrmRecord");
// Part of the key under which each column's visibility is kept; FormShow and done must use the
// same one, or stored choices are not found again.
const QString kGrid = QStringLiteral("SelRecord");
constexpr int kMenuColumns = 6; // the work-code column has no menu item

} // namespace

TFrmRecord::TFrmRecord(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    SetupMaximizedDialog(this, "FrmRecord", QStringLiteral("出勤记录查询"));
    ToolBar1 = TextToolBar(this);
    S_Search = ToolAction(ToolBar1, "S_Search", QStringLiteral("开始查找"));
    S_Report = ToolAction(ToolBar1, "S_Report", QStringLiteral("报表预览"));
    S_Export = ToolAction(ToolBar1, "S_Export", QStringLiteral("数据导出"));
    S_Log = ToolAction(ToolBar1, "S_Log", QStringLiteral("修改日志"));

    const DeptEmployeeSearch search = BuildDeptEmployeeSearch(this);
    Label1 = search.deptLabel;
    U_Dept = search.dept;
    Label2 = search.codeLabel;
    U_Code = search.code;
    GroupBox1 = search.period.box;
    Label3 = search.period.fromLabel;
    S_Date = search.period.startDate;
    S_Time = search.period.startTime;
    Label4 = search.period.toLabel;
    E_Date = search.period.endDate;
    E_Time = search.period.endTime;
    auto* panel = search.row;

    TDataSet& records = dm_.Qryrecord;
    // Qryrecord belongs to the data module and may have the field from an earlier opening, so it
    // is added just when missing. Its value is worked out from the text in Userid, and it sorts by
    // NumericTextOrder on that same field.
    if (records.fieldIndex(QStringLiteral("Userid_int")) < 0)
        records.addField(
            QStringLiteral("Userid_int"),
            [](const QSqlRecord& r) { return TDM::UseridInt(r.value(QStringLiteral("Userid")).toString()); },
            tallydb::NumericTextOrder(QStringLiteral("Userid")));
    DB_Record = new TFieldGrid(this);
    DB_Record->setObjectName(QStringLiteral("DB_Record"));
    DB_Record->setDataSet(
        &records,
        {
            {QStringLiteral("DB_RecordColumn1"), QStringLiteral("部门"), QStringLiteral("Deptname")},
            {QStringLiteral("DB_RecordColumn2"), QStringLiteral("员工编号"), QStringLiteral("Userid_int")},
            {QStringLiteral("DB_RecordColumn3"), QStringLiteral("姓名"), QStringLiteral("Username")},
            {QStringLiteral("DB_RecordColumn4"), QStringLiteral("考勤时间"), QStringLiteral("CheckTime")},
            {QStringLiteral("DB_RecordColumn5"), QStringLiteral("状态"), QStringLiteral("Typename")},
            {QStringLiteral("DB_RecordColumn6"), QStringLiteral("机器号"), QStringLiteral("Sensorid")},
            {QStringLiteral("DB_RecordColumn7"), QStringLiteral("工作码"), QStringLiteral("WorkType")},
        });
    // Pairs of zero-based column and width in pixels. Column 6, the work code, is not listed and
    // keeps its default width.
    const std::pair<int, int> widths[] = {{0, 90}, {1, 96}, {2, 80}, {3, 146}, {4, 96}, {5, 88}};
    for (const auto& [column, width] : widths)
        DB_Record->setColumnWidth(column, width);
    // A larger font of the language file widens the moment column to a whole moment.
    DB_Record->fitColumnTo(3, platform::MomentSample);
    // Each row is coloured by its punch type.
    DB_Record->setBackgroundRule([this](int row, int, const QString&) -> QVariant {
        // The type is read from the row's Typename, whatever column is being painted, so all cells
        // of a row get the same colour.
        const QString type = dm_.Qryrecord.fieldValue(row, QStringLiteral("Typename")).toString();
        if (type.isEmpty()) return {};
        const QVariant colours[] = {QColor(0, 255, 255),   QToolTip::palette().color(QPalette::ToolTipBase),
                                    QColor(0, 255, 0),     QColor(255, 255, 0),
                                    QColor(192, 192, 192), QColor(128, 128, 128)};
        const QStringList& captions = MainSettings.CheckTypeText;
        // Colour and caption are paired by position: a type equal to captions[2] gets colours[2],
        // green. The second bound guards against a caption list shorter than six, and a type
        // beyond the first six stays uncoloured.
        for (int i = 0; i < 6 && i < captions.size(); ++i)
            if (type == captions[i]) return colours[i];
        return {};
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addMenu(QStringLiteral("数据列"));
    N1->setObjectName(QStringLiteral("N1"));
    const std::pair<const char*, const char*> items[] = {{"N2", "部门"}, {"N3", "员工编号"},
                                                         {"N4", "姓名"}, {"N5", "日期时间"},
                                                         {"N6", "状态"}, {"N10", "机器号"}};
    // Addresses of the members, so the loop can store each new action in its own pointer. Position
    // i is also the grid column the item hides or shows: N10 stands at 5 and controls column 5,
    // the machine number.
    QAction** targets[] = {&N2, &N3, &N4, &N5, &N6, &N10};
    for (int i = 0; i < kMenuColumns; ++i) {
        QAction* a = N1->addAction(QString::fromUtf8(items[i].second));
        a->setObjectName(QString::fromLatin1(items[i].first));
        a->setCheckable(true);
        a->setChecked(true);
        *targets[i] = a;
        // The item's own toggle flips the mark; ToggleColumn flips it once more, so undo Qt's flip.
        connect(a, &QAction::triggered, this, [this, a, i] {
            a->setChecked(!a->isChecked());
            ToggleColumn(a, DB_Record, i);
        });
    }
    N7 = PopupMenu1->addAction(QStringLiteral("显示全部数据列"));
    N7->setObjectName(QStringLiteral("N7"));
    connect(N7, &QAction::triggered, this, &TFrmRecord::N7Click);
    DB_Record->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates, as for any Qt scroll area, so it is mapped from
    // the viewport and not from the grid, whose headers would shift the menu.
    connect(DB_Record, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DB_Record->viewport()->mapToGlobal(p)); });

    SB_ = new QStatusBar(this);
    SB_->setObjectName(QStringLiteral("SB_"));
    SB_->setSizeGripEnabled(false);
    SB_Panel0 = NamedLabel("SB_Panel0", QStringLiteral("  符合条件的记录数："), SB_);
    SB_Panel0->setMinimumWidth(120);
    SB_Panel1 = NamedLabel("SB_Panel1", QString(), SB_);
    SB_Panel1->setMinimumWidth(100);
    SB_Panel2 = NamedLabel("SB_Panel2", QString(), SB_);
    SB_->addWidget(SB_Panel0);
    SB_->addWidget(SB_Panel1);
    SB_->addWidget(SB_Panel2, 1);

    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addLayout(panel);
    top->addWidget(DB_Record, 1);
    top->addWidget(SB_);

    connect(S_Search, &QAction::triggered, this, &TFrmRecord::S_SearchClick);
    connect(S_Report, &QAction::triggered, this, &TFrmRecord::S_ReportClick);
    connect(S_Export, &QAction::triggered, this, &TFrmRecord::S_ExportClick);
    connect(S_Log, &QAction::triggered, this, &TFrmRecord::S_LogClick);
    // Connected before FillDeptComboOrWarn below, so that filling the departments can load the
    // employees through U_DeptChange.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmRecord::U_DeptChange);
    connect(&records, &TDataSet::counted, this, &TFrmRecord::showCount);
    // While a header click's order is read the grid keeps the former one, and the status says so.
    connect(&records, &TDataSet::sortingChanged, this, &TFrmRecord::showSorting);
    // The query is shared and could already be sorting when the window opens; the signal alone
    // would not report a state that began earlier.
    showSorting(records.sorting());

    // FormCreate. The search reads each punch's employee name and department with it, so no list of
    // every employee is held.
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    // No search runs on opening: the grid stays empty until the first one.
    records.setStatement(QStringLiteral("select * from Checkinout"));
    const QDate today = platform::now().date();
    S_Date->setDate(today);
    E_Date->setDate(today);
    QSqlDatabase db = dm_.db();
    FillDeptComboOrWarn(db, U_Dept, this);
}

void TFrmRecord::showEvent(QShowEvent* event) {
    // Show events can come more than once; a second FormShow would overwrite the user's current
    // selection and column choices with the remembered ones.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// The order must match the grid's first six columns, since FormShow and N7Click use the position
// in this list as the column number.
QList<QAction*> TFrmRecord::columnItems() const {
    return {N2, N3, N4, N5, N6, N10};
}

void TFrmRecord::FormShow() {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({S_Search, S_Report, S_Export, S_Log, N7}, kSection);
    ApplyActionCaptions(columnItems(), kSection);
    N1->setTitle(GetLangText(kSection, QStringLiteral("N1.Caption"), N1->title()));
    SB_Panel0->setText(GetLangText(kSection, QStringLiteral("SB_.Panels[0].Text"), SB_Panel0->text()));
    DB_Record->applyCaptions(kSection);
    // Goes before the employee index is set, because U_DeptChange refills U_Code and resets it to
    // entry 0.
    SelectSavedDept(U_Dept);
    // A remembered index beyond the list leaves no employee chosen.
    U_Code->setCurrentIndex(
        Selinfo.SelectedUser >= 0 && Selinfo.SelectedUser < U_Code->count() ? Selinfo.SelectedUser : -1);
    if (Selinfo.FromDate.isValid()) S_Date->setDate(Selinfo.FromDate);
    if (Selinfo.EndDate.isValid()) E_Date->setDate(Selinfo.EndDate);
    const QList<QAction*> items = columnItems();
    for (int i = 0; i < kMenuColumns; ++i) {
        // The keys count from 1 and the columns from 0: i = 0 reads DB_RecordColumn1. The menu
        // mark and the column are set together so that they agree from the start.
        const bool visible =
            IsColumnVisible(ColumnKey(kGrid, QStringLiteral("DB_RecordColumn%1").arg(i + 1)));
        items[i]->setChecked(visible);
        DB_Record->setColumnHidden(i, !visible);
    }
}

// QDialog brings accept, reject and the close button here, so the selection is stored whichever
// way the window is closed.
void TFrmRecord::done(int result) {
    // FormClose: the selection for the next opening and for the settings file.
    // Only a choice from lists the database filled: lists it could not fill (the server was down)
    // would leave an empty choice that finds nothing at every later opening.
    if (U_Dept->currentIndex() >= 0) Selinfo.SelectedDept = U_Dept->currentText();
    if (employeesListed_ && U_Code->currentIndex() >= 0) Selinfo.SelectedUser = U_Code->currentIndex();
    Selinfo.FromDate = S_Date->date();
    Selinfo.EndDate = E_Date->date();
    // A named local, so it lives until the function returns and spans all six writes of the loop.
    const RegistryBatch batch;
    for (int i = 0; i < kMenuColumns; ++i)
        SetColumnVisible(ColumnKey(kGrid, QStringLiteral("DB_RecordColumn%1").arg(i + 1)),
                         !DB_Record->isColumnHidden(i));
    QDialog::done(result);
}

void TFrmRecord::U_DeptChange() {
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    // The result is kept because done stores the employee index just when the list really came
    // from the database.
    employeesListed_ = EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error);
    if (!employeesListed_) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_Code, employees, MainSettings.SelAll);
    // Entry 0 is the whole department selection, as S_SearchClick reads it.
    U_Code->setCurrentIndex(0);
}

void TFrmRecord::S_SearchClick() {
    if (CZY.DeptIds.isEmpty()) return;
    const QString from = PickedMoment(S_Date, S_Time);
    const QString to = PickedMoment(E_Date, E_Time);
    // Compared as text, so PickedMoment has to give a fixed-width form with the year first. The
    // early returns stand before the wait cursor is set, which keeps each setOverrideCursor
    // matched by one restore.
    if (from > to) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString userid;
    QString who;
    // The index chooses the condition: above 0 is one employee, 0 is the employees of the selected
    // departments, and -1 is no choice. For example, index 3 gives "c.Userid = :Userid" with the
    // number bound below.
    if (U_Code->currentIndex() > 0) {
        userid = ChosenUserid(U_Code);
        who = QStringLiteral("c.Userid = :Userid");
    } else if (U_Code->currentIndex() == 0) {
        who = QStringLiteral("c.Userid IN (SELECT Userid FROM Userinfo WHERE %1)")
                  .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), SelectedDeptIds(U_Dept)));
    } else {
        who = QStringLiteral("0 = 1"); // no employee chosen: nothing is found
    }
    TDataSet::Params params{{QStringLiteral("Rq1"), from}, {QStringLiteral("Rq2"), to}};
    // The placeholder :Userid occurs just in the one-employee condition, so its value is added for
    // that case alone; the other two bind the period and nothing else.
    if (!userid.isEmpty()) params.emplace_back(QStringLiteral("Userid"), userid);
    QString error;
    // A search that fails leaves the rows and the count of the last one.
    const bool ok = dm_.Qryrecord.openInstead(SearchStatement(who), params, &error);
    // Restored before the error box, which would otherwise open under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        DatabaseErrorBox(error, this);
        return;
    }
    showCount();
}

void TFrmRecord::showSorting(bool sorting) {
    // An empty text clears the note once the new order is in place.
    SB_Panel2->setText(sorting ? tallydb::kSortingText : QString());
}

void TFrmRecord::showCount() {
    // While the rest of a large result is counted, the rows counted so far and a "+".
    const TDataSet& records = dm_.Qryrecord;
    // With 500 rows counted and more to come the panel reads "500+"; the counted signal calls this
    // again, and the plus goes when counting() turns false.
    SB_Panel1->setText(QString::number(records.rowCount()) +
                       (records.counting() ? QStringLiteral("+") : QString()));
}

// `who` is put into the text as it is and must be a complete condition; the parentheses around %1
// keep an OR inside it from escaping the period. BETWEEN includes both ends. The LEFT JOINs keep a
// punch whose employee or department row is missing, with an empty name. The order by Userid is
// what lets ReportDocument form one group per employee.
QString TFrmRecord::SearchStatement(const QString& who) {
    // The employee's name and department come with each punch; the grid reads the rows it shows.
    return QStringLiteral(
               "SELECT c.*, u.Name AS Username, d.DeptName AS Deptname FROM Checkinout c "
               "LEFT JOIN Userinfo u ON u.Userid = c.Userid LEFT JOIN Dept d ON d.Deptid = u.Deptid "
               "WHERE (c.CheckTime BETWEEN :Rq1 AND :Rq2) AND (%1) ORDER BY Userid, CheckTime")
        .arg(who);
}

// Changes the marks and the grid alone; the new visibility is stored when done runs.
void TFrmRecord::N7Click() {
    const QList<QAction*> items = columnItems();
    for (int i = 0; i < kMenuColumns; ++i) {
        items[i]->setChecked(true);
        DB_Record->setColumnHidden(i, false);
    }
}

// Writes one line per punch and returns true only after the file is committed. A failed query, a
// failed write or a stop by `progress` ends in cancel and false.
bool TFrmRecord::writeRawRecords(const QString& path, const ExportProgress& progress, QString* error) {
    TDataSet& records = dm_.Qryrecord;
    // An inactive query is opened with its current statement. Before a first search that is the
    // plain select from Checkinout set in the constructor, which has the four fields read here, as
    // they need neither join.
    if (!records.isActive() && !records.open(error)) return false;
    platform::CodePageFile file(path, AnsiCodePage());
    if (!file.open()) {
        if (error) *error = file.errorString();
        return false;
    }
    int written = 0;
    bool writeFailed = false;
    const bool read = records.forEachRow(
        {QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("Sensorid"),
         QStringLiteral("CheckType")},
        [&](const std::vector<QVariant>& v) {
            // Returning false from the row function ends the reading; the flag records that the
            // file was the cause, for the choice of message below.
            writeFailed = !file.writeLine(
                RawRecordLine(v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString()));
            // `progress` may be empty, and then there is nothing to ask. Otherwise it gets the
            // number of lines written so far, 3 after the third, and its false stops the export.
            return !writeFailed && (!progress || progress(++written));
        },
        error, TDataSet::RowOrder::Statement);
    // Making a large file durable waits for the disk a good part of a second or more; the window answers
    // meanwhile.
    if (read && tallydb::RunWhileWaiting([&file] { return file.commit(); })) return true;
    // The file's message is taken when a write failed, or when the reading succeeded and so the
    // commit did not. After a failed query the text from forEachRow is kept, and after a stop by
    // the user `error` is left as it was.
    if (error && (writeFailed || read)) *error = file.errorString();
    file.cancel();
    return false;
}

void TFrmRecord::S_ExportClick() {
    int index = 1;
    // `index` is the chosen filter counted from 1: text, workbook, raw records. Two filters share
    // the extension txt, so the index and not the path decides the format, and a translated filter
    // text must keep this order.
    const QString path = AskExportFile(
        this,
        ResText(QStringLiteral("SaveDialogRecFilter"),
                QStringLiteral(
                    "文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx|原始记录 (*.txt)|*.txt")),
        {QStringLiteral("txt"), QStringLiteral("xlsx"), QStringLiteral("txt")}, &index);
    if (path.isEmpty()) return;
    QString error;
    bool ok = false;
    int sheets = 1;
    if (index == 3) {
        ok = RunWithProgress(
            this, dm_.Qryrecord.rowCount(),
            [&](const ExportProgress& progress, QString* e) { return writeRawRecords(path, progress, e); },
            &error);
    } else {
        ok = WriteRowsWithProgress(this, GridRowsOf(*DB_Record), path, index == 2, &error, &sheets);
    }
    if (!ok) {
        // A failure without a text is a stop by the user and needs no message.
        if (!error.isEmpty()) DatabaseErrorBox(error, this);
        return;
    }
    ExportDoneBox(path, this, sheets);
}

// Gives the text for a named cell of the report, in any letter case, so "Cell100" and "cell100"
// are the same. An unknown name gives an empty string.
QString TFrmRecord::frReport1GetValue(const QString& name) const {
    const QString n = name.toLower();
    if (n == QLatin1String("cell1"))
        return GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_OP"),
                           QStringLiteral("制表：")) +
               CZY.Name;
    // The dates come from the pickers at the moment of the call, without the times of day, for
    // example "2024-03-01 至 2024-03-31".
    if (n == QLatin1String("cell2"))
        return S_Date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_Date"),
                           QStringLiteral("至")) +
               QLatin1Char(' ') + E_Date->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (n == QLatin1String("cell100"))
        return BasePar.Company + QLatin1Char(' ') +
               GetLangText(QStringLiteral("Report_Rec"), QStringLiteral("Cell100"),
                           QStringLiteral("员工考勤记录表"));
    if (n == QLatin1String("cell101"))
        return GetLangText(QStringLiteral("Report_Rec"), QStringLiteral("Cell101"),
                           QStringLiteral("考勤次数:"));
    return {};
}

// The title, subtitle, footer and count caption are fixed here, while the rows are read later
// through `stream`. That function holds `this`, so the document must not be used after the window
// is gone.
ReportDoc TFrmRecord::ReportDocument() const {
    ReportDoc doc;
    doc.title = frReport1GetValue(QStringLiteral("Cell100"));
    doc.subtitle = frReport1GetValue(QStringLiteral("Cell2"));
    doc.footer = frReport1GetValue(QStringLiteral("Cell1"));
    doc.columnWidths = {3, 2};
    // One group per value of Userid_int, in the statement's order (by employee) whatever the grid's
    // sorting, so that each employee's punches make one group with one count; rows without a number
    // form one group. The rows are read from the query at every drawing, not through the grid and
    // never all held.
    doc.stream = [this,
                  countCaption = frReport1GetValue(QStringLiteral("Cell101"))](const ReportLineSink& sink) {
        QVariant key;
        // Zero also means that no group is open. Both variables are local to the call, so each
        // drawing starts afresh.
        int punches = 0;
        // Sends the footer of the open group and resets the count. With no group open it sends
        // nothing and returns true, so the first row and an empty result need no special case.
        const auto closeGroup = [&] {
            const bool more =
                punches == 0 || sink({ReportLine::GroupFooter, {countCaption, QString::number(punches)}});
            punches = 0;
            return more;
        };
        const bool read = dm_.Qryrecord.forEachRow(
            {QStringLiteral("Userid_int"), QStringLiteral("Deptname"), QStringLiteral("Username"),
             QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("Typename")},
            [&](const std::vector<QVariant>& v) {
                // For the numbers 7, 7, 9 the first row opens group 7; the third differs from the
                // key, so a footer with 2 is sent and group 9 opens. The test on punches is needed
                // for the first row, whose value could equal the still empty key.
                if (punches == 0 || v[0] != key) {
                    if (!closeGroup()) return false;
                    key = v[0];
                    if (!sink({ReportLine::GroupHeader,
                               {QStringList({v[1].toString(), v[2].toString(), v[3].toString()})
                                    .join(QStringLiteral("    "))}}))
                        return false;
                }
                ++punches;
                // A false from the sink passes through here and stops the reading, so no further
                // rows are fetched for a drawing that has ended.
                return sink({ReportLine::Detail, {v[4].toString(), v[5].toString()}});
            },
            nullptr, TDataSet::RowOrder::Statement);
        // The last group has no following row to close it, so its footer is sent here: 1 for group
        // 9 in the example. After a stopped or failed reading it is left out.
        return read && closeGroup();
    };
    return doc;
}

void TFrmRecord::S_ReportClick() {
    PreviewReport(ReportDocument(), this);
}

// The log window lives on the stack and has to finish in RunModal before this returns. It searches
// QryRlog and not Qryrecord, and no new search of punches is started here afterwards.
void TFrmRecord::S_LogClick() {
    TFrmRLog log(dm_, this);
    RunModal(log);
}

} // namespace rotaworks
