// The attendance statistics window: the choice, the run, four result grids and the reports.
#include "statistics/UnitCheck.h"

#include "DialogParts.h"
#include "ProgressThrottle.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "database/DataModule.h"
#include "leave/UnitFree.h"
#include "records/UnitFInOut.h"
#include "records/UnitRLog.h"
#include "statistics/StatCount.h"
#include "statistics/WorkGridModel.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/GridLayout.h"
#include "widgets/GridTools.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/Registry.h"
#include "widgets/UnitProcess.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>
#include <type_traits>

namespace rotaworks {

namespace {

// Empties a table, as closing it does, and hands its former rows to the caller.
template <class Table> std::shared_ptr<void> takeRows(Table& table) {
    using Rows = std::remove_reference_t<decltype(table.rows())>;
    // The vector is moved out of the table, so its rows change owner without being copied. The
    // shared_ptr<void> hides the row type, so that FormClose can hold tables of different types in
    // one list, and still destroys the rows as the type they were made with.
    auto rows = std::make_shared<Rows>(std::move(table.rows()));
    // A moved-from container has unspecified contents; clear() puts the table into a known empty
    // state before a grid asks for its row count again.
    table.clear();
    return rows;
}

// The section of the language texts that this window's captions are looked up in. The registry
// layouts use the keys of storedGrids instead.
const QString kSection = QStringLiteral("FrmCheck");

// The shift grid's filter items, in the order of SlotShown's flags.
const char* const kSlotFilterItems[8] = {"N93", "N94", "N95", "N96", "N97", "N98", "N78", "N79"};

QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

// One grid column. `name` is the key of its language caption and, through registryColumn, of its
// stored layout; `caption` is the fallback text; `field` is what FieldValue reads from a row. The
// position in its list is the column number of the grid, which other code uses as a plain number,
// for instance the `moments` list in FormShow, so inserting or moving an entry means checking
// those numbers too.
struct ColumnDef {
    const char* name;
    const char16_t* caption;
    const char* field;
    const char* item; // column menu item, empty when none
};

// The list is built at the first call and lives until the program ends, so the returned reference
// can be kept. WorkCode has an empty item: columnItems makes no menu entry for it, but it still
// counts as column 8, and DB_RecColumn9 behind it is column 9.
const std::vector<ColumnDef>& recColumns() {
    static const std::vector<ColumnDef> c = {{"DB_RecColumn1", u"部门", "Udept", "N2"},
                                             {"DB_RecColumn2", u"员工编号", "Ucode", "N3"},
                                             {"DB_RecColumn3", u"姓名", "Uname", "N4"},
                                             {"DB_RecColumn4", u"考勤时间", "Checktime", "N5"},
                                             {"DB_RecColumn5", u"状态", "Utypename", "N6"},
                                             {"DB_RecColumn6", u"处理方法", "Disposeplan", "N9"},
                                             {"DB_RecColumn7", u"错误描述", "Errorshow", "N10"},
                                             {"DB_RecColumn8", u"对应时段", "Timename", "N8"},
                                             {"DB_RecColumn10", u"工作码", "WorkCode", ""},
                                             {"DB_RecColumn9", u"审核", "Checked", "N110"}};
    return c;
}

const std::vector<ColumnDef>& classColumns() {
    static const std::vector<ColumnDef> c = {{"DB_ClassColumn1", u"部门", "Udept", "N41"},
                                             {"DB_ClassColumn2", u"姓名", "Uname", "N42"},
                                             {"DB_ClassColumn3", u"员工编号", "Ucode", "N43"},
                                             {"DB_ClassColumn4", u"日期", "UDate", "N44"},
                                             {"DB_ClassColumn5", u"对应时段", "TimeName", "N49"},
                                             {"DB_ClassColumn6", u"应上班时间", "OnTime", "N55"},
                                             {"DB_ClassColumn7", u"应下班时间", "OffTime", "N56"},
                                             {"DB_ClassColumn8", u"签到时间", "AOntime", "N57"},
                                             {"DB_ClassColumn9", u"签退时间", "AOfftime", "N58"},
                                             {"DB_ClassColumn10", u"迟到时间", "TLate", "N59"},
                                             {"DB_ClassColumn11", u"早退时间", "TEarly", "N60"},
                                             {"DB_ClassColumn12", u"加班时间", "TAdd", "N61"},
                                             {"DB_ClassColumn14", u"未签到", "IsNoIn", "N62"},
                                             {"DB_ClassColumn15", u"未签退", "IsNoOut", "N63"},
                                             {"DB_ClassColumn16", u"旷工", "IsNowork", "N64"},
                                             {"DB_ClassColumn17", u"例外情况", "Memo", "N65"},
                                             {"DB_ClassColumn18", u"应签到", "OnFlag", "N66"},
                                             {"DB_ClassColumn19", u"应签退", "OffFlag", "N67"},
                                             {"DB_ClassColumn20", u"排定工作日", "Workday", "N68"},
                                             {"DB_ClassColumn21", u"排定时长", "WorkLong", "N69"},
                                             {"DB_ClassColumn22", u"浮动", "IsFreeTime", "N108"},
                                             {"DB_ClassColumn23", u"加班", "IsOverTime", "N109"}};
    return c;
}

const std::vector<ColumnDef>& abnorColumns() {
    static const std::vector<ColumnDef> c = {{"DB_abnorColumn1", u"部门", "Udept", "N70"},
                                             {"DB_abnorColumn2", u"姓名", "Uname", "N71"},
                                             {"DB_abnorColumn3", u"员工编号", "Ucode", "N72"},
                                             {"DB_abnorColumn4", u"开始时间", "Begintime", "N73"},
                                             {"DB_abnorColumn5", u"结束时间", "Endtime", "N74"},
                                             {"DB_abnorColumn6", u"异常情况", "Abnorshow", "N75"},
                                             {"DB_abnorColumn7", u"时长", "Timelong", "N76"},
                                             {"DB_abnorColumn8", u"排定工作日", "Workday", "N77"}};
    return c;
}

// Keeps the order of the definitions, so that column i of the model is entry i of the list, and
// also entry i of what menuItems returns for the same list.
std::vector<WorkGridColumn> gridColumns(const std::vector<ColumnDef>& defs) {
    std::vector<WorkGridColumn> out;
    for (const ColumnDef& d : defs)
        out.push_back(
            {QString::fromLatin1(d.name), QString::fromUtf16(d.caption), QString::fromLatin1(d.field)});
    return out;
}

// Empty items are kept as empty strings. Leaving them out would shift the later entries, and an
// index into this list would no longer be a column number.
QStringList menuItems(const std::vector<ColumnDef>& defs) {
    QStringList out;
    for (const ColumnDef& d : defs)
        out << QString::fromLatin1(d.item);
    return out;
}

// The registry's column names of the other-abnormality grid are written "DB_AbnorColumn<n>".
QString registryColumn(const QString& grid, const QString& column) {
    // Example: for the key "OtherAbnor", "DB_abnorColumn3" becomes "DB_AbnorColumn3". Names under
    // the other keys pass unchanged. Reading and writing of layouts both have to come through
    // here, or the stored values are looked for under another spelling.
    if (grid == QLatin1String("OtherAbnor"))
        return QString(column).replace(QStringLiteral("DB_abnor"), QStringLiteral("DB_Abnor"));
    return column;
}

QTableView* makeGrid(QWidget* parent, const QString& name, TWorkGridModel* model, bool multiRows) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // A view does not take ownership of its model or its delegate. The models are children of the
    // window, and the delegate is given the grid as its parent, so both go when their parent goes.
    grid->setModel(model);
    grid->setItemDelegate(new TWorkGridDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiRows ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy a right click only emits customContextMenuRequested. buildMenus connects
    // that signal to the popup that belongs to the grid.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
}

// The window's run observer: its actions are off while a run lasts, and the progress window shows
// the employee under calculation.
class CountObserver : public CalcRunObserver {
public:
    // Holds a reference to the window, so the observer must not outlive it. S_CountClick makes one
    // on its stack for each run, which also removes a progress window that is still there when the
    // observer goes.
    explicit CountObserver(TFrmCheck& form) : form_(form) {}
    void runStarted() override { setActions(false); }
    void runEnded() override { setActions(true); }
    void noUser(const QString& text) override { WarningBox(text, &form_); }
    void showProgress(const QString& caption, const QString& text, int maximum) override {
        process_ = std::make_unique<TFrmProcess>(&form_);
        process_->setWindowTitle(caption);
        process_->N_Process->setText(text);
        process_->G_Process->setMaximum(maximum);
        process_->G_Process->setValue(0);
        process_->G_Process->show();
        process_->show();
        process_->repaint();
    }
    // A repaint and a round of events per employee would cost more than many employees' calculation:
    // the window shows the latest employee at most every 50 ms and once more at the end.
    void progress(const QString& text, int position) override {
        // The position is noted before the throttle can return, so that progressDone shows the
        // last position reported even when the calls just before it were not drawn.
        position_ = position;
        if (!throttle_.due()) return;
        show(text);
        QApplication::processEvents();
    }
    // The end of the run stays in sight for a moment before the window goes.
    void progressDone(const QString& text) override {
        show(text);
        // The loop body runs at least once: with a delay of 0 the timer has expired at once, one
        // round of events is handled and the method returns without sleeping. With a longer delay
        // the rounds repeat with 10 ms of sleep between them. User input is held back meanwhile,
        // so no click can start something else before the run has ended.
        const QDeadlineTimer pause(form_.CloseDelayMs);
        do {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            if (!pause.hasExpired()) QThread::msleep(10);
        } while (!pause.hasExpired());
    }
    void closeProgress() override { process_.reset(); }

private:
    void setActions(bool on) {
        for (QAction* a : {form_.S_Count, form_.S_Report, form_.S_Export, form_.S_Exception})
            a->setEnabled(on);
    }
    void show(const QString& text) {
        // Without a progress window there is nothing to draw, so progress and progressDone may
        // also come before showProgress or after closeProgress.
        if (!process_) return;
        process_->N_Process->setText(text);
        process_->G_Process->setValue(position_);
        process_->repaint();
    }
    TFrmCheck& form_;
    std::unique_ptr<TFrmProcess> process_;
    platform::ProgressThrottle throttle_;
    int position_ = 0;
};

// Collects the texts for one calculation. Each field starts with the default of CalcTexts and is
// replaced where a language text exists: `res` passes the field's own value as the fallback, and
// the Syshint and MainSettings texts are taken over only when they are not empty. The globals are
// read at each call, so the result fits the language in use at that moment.
CalcTexts currentCalcTexts(const ReviewTexts& review) {
    CalcTexts t;
    t.RecordErrorType = review.RecordErrorType;
    t.DisposeRecord = review.DisposeRecord;
    // Bounded by both sizes: at most the six check types are copied, and a shorter list leaves the
    // remaining types at their defaults.
    for (int i = 0; i < 6 && i < review.CheckTypeText.size(); ++i)
        t.CheckTypeText[size_t(i)] = review.CheckTypeText[i];
    auto res = [](const char* key, const QString& def) { return ResText(QString::fromLatin1(key), def); };
    t.RecordAbnor1 = res("RecordAbnor1", t.RecordAbnor1);
    t.RecordAbnor2 = res("RecordAbnor2", t.RecordAbnor2);
    t.RecordAbnor3 = res("RecordAbnor3", t.RecordAbnor3);
    t.Beaway = res("Beaway", t.Beaway);
    t.Times = res("Times", t.Times);
    if (!Syshint.Hour.isEmpty()) t.Hour = Syshint.Hour;
    if (!Syshint.Minute.isEmpty()) t.Minute = Syshint.Minute;
    if (!Syshint.Day.isEmpty()) t.Day = Syshint.Day;
    if (!MainSettings.SelAll.isEmpty()) t.SelAll = MainSettings.SelAll;
    t.NoUser = res("NoUser", t.NoUser);
    t.CheckRecordCaption = res("CheckRecordCaption", t.CheckRecordCaption);
    t.CheckRecordProcess1 = res("CheckRecordProcess1", t.CheckRecordProcess1);
    t.CheckRecordProcess2 = res("CheckRecordProcess2", t.CheckRecordProcess2);
    t.CheckRecordProcess3 = res("CheckRecordProcess3", t.CheckRecordProcess3);
    return t;
}

} // namespace

// Builds the widgets but reads no data; FormShow does that at each showing. The order of the three
// steps matters: buildTop creates the layout that buildGrids adds the tabs to, and buildMenus
// needs the grids, their models and their columns.
TFrmCheck::TFrmCheck(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmCheck"));
    setWindowTitle(QStringLiteral(u"考勤统计报表"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    texts_ = ReviewTexts::Current();
    buildTop();
    buildGrids();
    buildMenus();
    setWindowState(Qt::WindowMaximized);
}

// Gives null for an unknown name. Several callers use the result unchecked with a fixed name, such
// as "N14" in FilterRecords or "N102" in PopupMenu6Popup, so renaming an item in buildMenus has to
// be followed there.
QAction* TFrmCheck::Item(const QString& name) const {
    return items_.value(name, nullptr);
}

void TFrmCheck::buildTop() {
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto action = [this](const char* name, const char16_t* caption) {
        QAction* a = ToolBar1->addAction(QString::fromUtf16(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    S_Count = action("S_Count", u"查询计算");
    S_Report = action("S_Report", u"报表预览");
    S_Export = action("S_Export", u"数据导出");
    S_Exception = action("S_Exception", u"异常处理");
    connect(S_Count, &QAction::triggered, this, [this] { S_CountClick(); });
    // The menu is reached through `this` at the time of the click, because PopupMenu5 and
    // PopupMenu6 are created later, in buildMenus.
    connect(S_Report, &QAction::triggered, this, [this] { PopupMenu5->popup(QCursor::pos()); });
    connect(S_Export, &QAction::triggered, this, [this] { S_ExportClick(); });
    connect(S_Exception, &QAction::triggered, this, [this] { PopupMenu6->popup(QCursor::pos()); });
    layout->addWidget(ToolBar1);

    GroupBox1 = new QGroupBox(QStringLiteral(u"查询条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(GroupBox1);
    auto label = [this, row](const char* name, const char16_t* caption) {
        auto* l = new QLabel(QString::fromUtf16(caption), GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        row->addWidget(l);
        return l;
    };
    Label1 = label("Label1", u"部门:");
    U_Dept = new TDeptCombo(GroupBox1);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    row->addWidget(U_Dept);
    Label2 = label("Label2", u"员工:");
    U_Code = new QComboBox(GroupBox1);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    platform::LimitDropDownRows(U_Code, 10);
    row->addWidget(U_Code);
    Label3 = label("Label3", u"开始时间:");
    S_Date = new QDateEdit(QDate::currentDate(), GroupBox1);
    S_Date->setObjectName(QStringLiteral("S_Date"));
    S_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    S_Date->setCalendarPopup(true);
    row->addWidget(S_Date);
    S_Time = new QTimeEdit(QTime(0, 0, 1), GroupBox1);
    S_Time->setObjectName(QStringLiteral("S_Time"));
    S_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(S_Time);
    Label4 = label("Label4", u"结束时间:");
    E_Date = new QDateEdit(QDate::currentDate(), GroupBox1);
    E_Date->setObjectName(QStringLiteral("E_Date"));
    E_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    E_Date->setCalendarPopup(true);
    row->addWidget(E_Date);
    E_Time = new QTimeEdit(QTime(23, 59, 59), GroupBox1);
    E_Time->setObjectName(QStringLiteral("E_Time"));
    E_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(E_Time);
    layout->addWidget(GroupBox1);
    // Each change of department reloads the employee list with a query. FormShow therefore blocks
    // the signals of U_Dept while it fills the combo, and calls U_DeptChange once itself.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, [this] { U_DeptChange(); });
}

void TFrmCheck::buildGrids() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout()->addWidget(PageControl1);

    RecModel = new TWorkGridModel(this);
    RecModel->setObjectName(QStringLiteral("RecModel"));
    RecModel->setColumns(gridColumns(recColumns()));
    // The two functions read the rows of the data module in place, and `row` is a row of the
    // table, not a line of the grid. Code that adds or removes rows has to call refresh()
    // afterwards; a change of cell contents needs at least dataChanged, as in MarkSelected.
    RecModel->setSource([this] { return int(dm_.MemRecord2.rows().size()); },
                        [this](int row, int column) {
                            return FieldValue(dm_.MemRecord2.rows()[size_t(row)],
                                              RecModel->columns()[size_t(column)].field);
                        });
    // Colours two columns: the planned handling is grey when filled in, and the error text takes
    // the colour of its place in RecordErrorType. Example: MarkSelected writes RecordErrorType[4],
    // so the cell turns yellow. The comparison is by text, so rows and texts_ must be of the same
    // language; FormShow empties the table whenever it reads texts_ again.
    RecModel->setBackground([this](int row, int column) -> QColor {
        const MemRecord& r = dm_.MemRecord2.rows()[size_t(row)];
        const QString& field = RecModel->columns()[size_t(column)].field;
        if (field == QLatin1String("Disposeplan"))
            return r.Disposeplan.isEmpty() ? QColor() : QColor(192, 192, 192);
        if (field != QLatin1String("Errorshow")) return {};
        static const QColor colours[5] = {QColor(0, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(),
                                          QColor(255, 255, 0)};
        // Type 3 has an empty place in the static list, because its colour is taken from the
        // tooltip palette at each call and so follows a change of the palette. An error text that
        // matches no type gets no colour.
        for (size_t i = 0; i < 5; ++i)
            if (r.Errorshow == texts_.RecordErrorType[i])
                return i == 3 ? QToolTip::palette().color(QPalette::ToolTipBase) : colours[i];
        return {};
    });

    ClassModel = new TWorkGridModel(this);
    ClassModel->setObjectName(QStringLiteral("ClassModel"));
    ClassModel->setColumns(gridColumns(classColumns()));
    ClassModel->setSource([this] { return int(dm_.MemUClass.rows().size()); },
                          [this](int row, int column) {
                              return FieldValue(dm_.MemUClass.rows()[size_t(row)],
                                                ClassModel->columns()[size_t(column)].field);
                          });
    // The colour depends on the column alone: the planned slot in yellow, the actual punches in
    // cyan, the rest uncoloured.
    ClassModel->setBackground([this](int, int column) -> QColor {
        const QString& field = ClassModel->columns()[size_t(column)].field;
        if (field == QLatin1String("UDate") || field == QLatin1String("TimeName") ||
            field == QLatin1String("OnTime") || field == QLatin1String("OffTime"))
            return QColor(255, 255, 0);
        if (field == QLatin1String("AOntime") || field == QLatin1String("AOfftime"))
            return QColor(0, 255, 255);
        return {};
    });

    AbnorModel = new TWorkGridModel(this);
    AbnorModel->setObjectName(QStringLiteral("AbnorModel"));
    AbnorModel->setColumns(gridColumns(abnorColumns()));
    AbnorModel->setSource([this] { return int(dm_.MemAbnor.rows().size()); },
                          [this](int row, int column) {
                              return FieldValue(dm_.MemAbnor.rows()[size_t(row)],
                                                AbnorModel->columns()[size_t(column)].field);
                          });
    // These three compare with fixed texts, not with language texts.
    AbnorModel->setBackground([this](int row, int) -> QColor {
        const QString& a = dm_.MemAbnor.rows()[size_t(row)].Abnorshow;
        if (a == QStringLiteral(u"自由加班")) return QColor(0, 255, 255);
        if (a == QStringLiteral(u"外出")) return QColor(128, 128, 255);
        if (a == QStringLiteral(u"请假")) return QColor(0, 255, 0);
        return {};
    });

    CountModel = new TWorkGridModel(this);
    CountModel->setObjectName(QStringLiteral("CountModel"));
    // Reads by field number: grid column i is field i of the MemStat layout. The columns are
    // missing here because they depend on the leave classes; FormShow makes them from the same
    // layout and in the same order.
    CountModel->setSource([this] { return int(dm_.MemStat.rows().size()); },
                          [this](int row, int column) {
                              return FieldValue(dm_.MemStat.rows()[size_t(row)], column,
                                                dm_.MemStat.layout());
                          });
    // The statistics grid shares the record grid's painting: only its marks would be coloured.

    auto tab = [this](const char* name, const char16_t* caption, QTableView* grid) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        grid->setParent(page);
        l->addWidget(grid);
        PageControl1->addTab(page, QString::fromUtf16(caption));
    };
    // The grids are created under the window and moved by `tab` into their pages. The page order
    // is relied on elsewhere: S_ExportClick and N40Click pick the grid by the tab's index, and
    // applyTexts numbers the caption keys by it.
    DB_Rec = makeGrid(this, QStringLiteral("DB_Rec"), RecModel, true);
    DB_Class = makeGrid(this, QStringLiteral("DB_Class"), ClassModel, false);
    DB_abnor = makeGrid(this, QStringLiteral("DB_abnor"), AbnorModel, false);
    AbnorModel->setMultiSort(true);
    DB_Count = makeGrid(this, QStringLiteral("DB_Count"), CountModel, false);
    tab("TabSheet1", u"考勤记录异常情况", DB_Rec);
    tab("TabSheet2", u"班次异常情况", DB_Class);
    tab("TabSheet3", u"其它异常情况", DB_abnor);
    tab("TabSheet4", u"考勤统计", DB_Count);
    // A click on a header sorts the rows shown; the table keeps the run's order.
    for (QTableView* grid : {DB_Rec, DB_Class, DB_abnor, DB_Count}) {
        QHeaderView* header = grid->horizontalHeader();
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // Column -1 stands for no sorting, so the rows first appear in the order of the table. It
        // is set before the connection is made and so does not reach the model as a request to
        // sort.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        auto* model = static_cast<TWorkGridModel*>(grid->model());
        connect(header, &QHeaderView::sortIndicatorChanged, model,
                [model](int column, Qt::SortOrder order) { model->sort(column, order); });
    }
}

// Creates a menu entry and registers it under its name for Item(). The names have to be unique
// over all menus, since a second entry of the same name would replace the first in items_. An
// empty handler makes no connection; columnItems uses this to add its own, which needs the
// finished action.
QAction* TFrmCheck::addItem(QMenu* menu, const QString& name, const QString& caption,
                            std::function<void()> handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    items_.insert(name, a);
    if (handler) connect(a, &QAction::triggered, this, [handler] { handler(); });
    return a;
}

// Qt flips a checkable action before it emits triggered, so the handler already reads the new
// mark. setChecked emits toggled but not triggered, so ticking the entry here does not call the
// handler.
QAction* TFrmCheck::addCheck(QMenu* menu, const QString& name, const QString& caption,
                             std::function<void()> handler) {
    QAction* a = addItem(menu, name, caption, std::move(handler));
    a->setCheckable(true);
    a->setChecked(true);
    return a;
}

// Adds one ticked entry per column that has an item name, titled with the caption of the column.
// `items` must be as long as the column list at most, with its index as the column number, which
// is what menuItems delivers.
void TFrmCheck::columnItems(QMenu* menu, QTableView* grid, const QStringList& items, const QString&) {
    auto* model = static_cast<TWorkGridModel*>(grid->model());
    QStringList names;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].isEmpty()) continue;
        const int column = i;
        QAction* a = addItem(menu, items[i], model->columns()[size_t(i)].caption);
        a->setCheckable(true);
        a->setChecked(true);
        // The item flips itself; the column follows its new mark.
        connect(a, &QAction::triggered, this,
                [grid, a, column] { grid->setColumnHidden(column, !a->isChecked()); });
        names << items[i];
    }
    // The complete list is stored, empty entries included, so that its index is still the column
    // number in showAll and in FormShow.
    columnItems_.insert(grid, items);
}

// Ticking an action by code does not emit triggered, so the column would stay hidden if only the
// mark were set. Both are therefore changed here, and they have to be kept in step wherever else a
// mark is set by code.
void TFrmCheck::showAll(QTableView* grid, const QStringList& items) {
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].isEmpty()) continue;
        if (QAction* a = Item(items[i])) a->setChecked(true);
        grid->setColumnHidden(i, false);
    }
}

void TFrmCheck::buildMenus() {
    auto menu = [this](const char* name, QWidget* parent = nullptr) {
        auto* m = new QMenu(parent ? parent : this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto sub = [this](QMenu* parent, const char* name, const char16_t* caption) {
        // The object name goes on the menu's action as well, and the action is registered. That is
        // how applyTexts captions the submenu's title among the entries of its parent and then
        // reaches its contents through Item().
        QMenu* m = parent->addMenu(QString::fromUtf16(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        items_.insert(QString::fromLatin1(name), m->menuAction());
        return m;
    };

    // Record grid.
    PopupMenu1 = menu("PopupMenu1");
    QMenu* n26 = sub(PopupMenu1, "N26", u"修改考勤状态为");
    const char* typeItems[6] = {"N11", "N18", "N19", "N20", "N21", "N22"};
    const char16_t* typeCaptions[6] = {u"上班签到", u"下班签退", u"加班到", u"加班退", u"外出", u"返回"};
    // The marks are numbered from 1, as 0 stands for deletion. Example: "N19" is entry k = 2 and
    // calls MarkSelected(3).
    for (int k = 0; k < 6; ++k)
        addItem(n26, QString::fromLatin1(typeItems[k]), S(typeCaptions[k]),
                [this, k] { MarkSelected(k + 1); });
    addItem(PopupMenu1, QStringLiteral("N23"), S(u"删除该记录"), [this] {
        MarkSelected(0);
    })->setShortcut(QKeySequence(Qt::Key_Delete));
    addItem(PopupMenu1, QStringLiteral("N25"), S(u"取消本记录处理"), [this] {
        N25Click();
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    addItem(PopupMenu1, QStringLiteral("N29"), S(u"处理保存"), [this] {
        N29Click();
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // A shortcut works through the widgets its action was added to, and a popup menu opened by
    // hand is attached to none. Adding the actions to the grid makes Delete, Ctrl+Z and Ctrl+S
    // work while the menu is closed.
    for (const char* n : {"N23", "N25", "N29"})
        DB_Rec->addAction(Item(QString::fromLatin1(n)));
    PopupMenu1->addSeparator();
    QMenu* n13 = sub(PopupMenu1, "N13", u"过滤记录");
    const char* filterItems[5] = {"N14", "N15", "N16", "N17", "N27"};
    const char16_t* filterCaptions[5] = {u"正常记录", u"重复记录", u"无效记录", u"状态错误", u"手工处理"};
    for (int i = 0; i < 5; ++i)
        addCheck(n13, QString::fromLatin1(filterItems[i]), S(filterCaptions[i]), [this] { FilterRecords(); });
    QMenu* n1 = sub(PopupMenu1, "N1", u"数据列");
    columnItems(n1, DB_Rec, menuItems(recColumns()), QStringLiteral("BeforeCheck"));
    // The error column's item names it differently from its header.
    Item(QStringLiteral("N10"))->setText(S(u"错误提示"));
    addItem(PopupMenu1, QStringLiteral("N28"), S(u"显示全部数据列"),
            [this] { showAll(DB_Rec, columnItems_.value(DB_Rec)); });
    addItem(PopupMenu1, QStringLiteral("N31"), S(u"导出数据"), [this] { ExportGrid(DB_Rec, this); });
    addItem(PopupMenu1, QStringLiteral("N30"), S(u"生成当前数据报表"),
            [this] { printGrid(DB_Rec, QStringLiteral("ARecordTitle"), S(u"考勤记录异常情况")); });

    // Shift grid.
    PopupMenu2 = menu("PopupMenu2");
    QMenu* n35 = sub(PopupMenu2, "N35", u"数据列");
    columnItems(n35, DB_Class, menuItems(classColumns()), QStringLiteral("ClassAbnor"));
    addItem(PopupMenu2, QStringLiteral("N36"), S(u"显示全部数据列"),
            [this] { showAll(DB_Class, columnItems_.value(DB_Class)); });
    QMenu* n34 = sub(PopupMenu2, "N34", u"过滤记录");
    const char16_t* slotCaptions[8] = {u"正常",   u"迟到",   u"早退",     u"旷工",
                                       u"未签到", u"未签退", u"加班时段", u"浮动时段"};
    // The captions stand in the same order as kSlotFilterItems. FilterSlots turns the mark of
    // entry i into flag i, so both lists and SlotShown have to be changed together. A separator
    // sets off the last two entries.
    for (int i = 0; i < 8; ++i) {
        if (i == 6) n34->addSeparator();
        addCheck(n34, QString::fromLatin1(kSlotFilterItems[i]), S(slotCaptions[i]),
                 [this] { FilterSlots(); });
    }
    addItem(PopupMenu2, QStringLiteral("N7"), S(u"导出数据"), [this] { ExportGrid(DB_Class, this); });
    addItem(PopupMenu2, QStringLiteral("N32"), S(u"生成当前数据报表"),
            [this] { printGrid(DB_Class, QStringLiteral("ASchedule"), S(u"班次异常情况")); });

    // Other abnormalities.
    PopupMenu3 = menu("PopupMenu3");
    QMenu* n48 = sub(PopupMenu3, "N48", u"数据列");
    columnItems(n48, DB_abnor, menuItems(abnorColumns()), QStringLiteral("OtherAbnor"));
    addItem(PopupMenu3, QStringLiteral("M1"), S(u"显示全部数据列"),
            [this] { showAll(DB_abnor, columnItems_.value(DB_abnor)); });
    addItem(PopupMenu3, QStringLiteral("N45"), S(u"导出数据"), [this] { ExportGrid(DB_abnor, this); });
    addItem(PopupMenu3, QStringLiteral("N46"), S(u"生成当前数据报表"),
            [this] { printGrid(DB_abnor, QStringLiteral("AOther"), S(u"其他异常情况")); });

    // Statistics.
    PopupMenu4 = menu("PopupMenu4");
    // Kept as a member because its entries are not fixed: BuildStatColumns makes them anew at each
    // showing, one per statistics column.
    N53 = sub(PopupMenu4, "N53", u"数据列");
    // Starts at column 1, since column 0 of the statistics grid is kept hidden and has no menu
    // entry. The entries are read at the time of the click, after BuildStatColumns has filled the
    // submenu.
    addItem(PopupMenu4, QStringLiteral("N54"), S(u"显示全部数据列"), [this] {
        for (QAction* a : N53->actions())
            a->setChecked(true);
        for (int c = 1; c < CountModel->columnCount(); ++c)
            DB_Count->setColumnHidden(c, false);
    });
    addItem(PopupMenu4, QStringLiteral("N50"), S(u"导出数据"), [this] { ExportGrid(DB_Count, this); });
    addItem(PopupMenu4, QStringLiteral("N51"), S(u"生成当前数据报表"),
            [this] { printGrid(DB_Count, QStringLiteral("ACount"), S(u"考勤统计")); });

    // Reports.
    PopupMenu5 = menu("PopupMenu5");
    const char* reports[4] = {"N37", "N107", "N38", "N39"};
    const char16_t* reportCaptions[4] = {u"员工考勤记录表", u"每日考勤记录表", u"考勤统计总表",
                                         u"异常考勤报表"};
    // The item name is also what BuildReport chooses the report by. It is captured by value
    // because the local variable is gone when the entry is clicked.
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(reports[i]);
        addItem(PopupMenu5, name, S(reportCaptions[i]),
                [this, name] { PreviewReport(BuildReport(name), this); });
    }
    addItem(PopupMenu5, QStringLiteral("N40"), S(u"生成当前数据报表"), [this] { N40Click(); });

    // Exceptions.
    PopupMenu6 = menu("PopupMenu6");
    addItem(PopupMenu6, QStringLiteral("N102"), S(u"忘记签到/签退处理"), [this] { N102Click(); });
    addItem(PopupMenu6, QStringLiteral("N103"), S(u"集体迟到/早退处理"), [this] { N103Click(); });
    addItem(PopupMenu6, QStringLiteral("N52"), S(u"员工公出/请假处理"), [this] { N52Click(); });
    PopupMenu6->addSeparator()->setObjectName(QStringLiteral("N104"));
    addItem(PopupMenu6, QStringLiteral("N105"), S(u"记录修改日志"), [this] { N105Click(); });
    connect(PopupMenu6, &QMenu::aboutToShow, this, [this] { PopupMenu6Popup(); });

    const std::pair<QTableView*, QMenu*> popups[4] = {
        {DB_Rec, PopupMenu1}, {DB_Class, PopupMenu2}, {DB_abnor, PopupMenu3}, {DB_Count, PopupMenu4}};
    // A lambda cannot capture a structured binding before C++20, hence the two plain pointers. The
    // position of the signal is relative to the viewport of the grid, so it is the viewport, not
    // the grid, that maps it to the screen.
    for (const auto& [grid, popup] : popups) {
        QMenu* m = popup;
        QTableView* g = grid;
        connect(g, &QWidget::customContextMenuRequested, this,
                [m, g](const QPoint& at) { m->popup(g->viewport()->mapToGlobal(at)); });
    }
}

// The preparation comes before the base class handles the event, so combos, columns and texts are
// ready when the dialog goes on with its showing.
void TFrmCheck::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// accept, reject and the closing of the window by its frame all end in done(), so layouts and
// choices are stored on each of these ways. FormClose runs first, while the window is still
// visible.
void TFrmCheck::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Prepares the window for a showing. The columns must exist before captions and widths are
// applied, and the captions before the widths that are fitted to the font. The department is
// chosen before the employee, and the stored layouts come after the default widths, so that they
// have the last word on them.
void TFrmCheck::FormShow() {
    // The texts are read now: the window is made before the settings and the language are read.
    texts_ = ReviewTexts::Current();
    QString error;
    dm_.ResetDeptUserQueries(&error);
    QSqlDatabase db = dm_.db();
    {
        // Without the blocker each change of the current entry during the filling would start
        // U_DeptChange and its query. The explicit call further down does that work once, for the
        // department finally selected.
        const QSignalBlocker block(U_Dept);
        if (!FillDeptCombo(db, U_Dept, &error))
            WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                               QStringLiteral(u"读取部门列表错误，请重新进行部门管理！")),
                       this);
    }

    // MemStat: the fixed fields, one per leave class in table order, then the working time and rate.
    leaveNames_.clear();
    // Filled in step with leaveNames_, so that index i is the same leave class in both when the
    // legend is made. If the query fails both stay empty, and the statistics then have no leave
    // columns.
    QStringList showas;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT Classname, Showas FROM LeaveClass ORDER BY Classid"))) {
        while (q.next()) {
            leaveNames_ << q.value(0).toString();
            showas << q.value(1).toString();
        }
    }
    dm_.MemStat.setLayout(MemStatStatisticsLayout(leaveNames_));
    std::vector<WorkGridColumn> stat;
    const TableLayout& layout = dm_.MemStat.layout();
    // Column i is made from field i, because the source of CountModel reads MemStat by column
    // number. The names count from "DB_CountColumn0". The field name serves as the caption until
    // BuildStatColumns replaces those of the fixed columns.
    for (size_t i = 0; i < layout.fields.size(); ++i)
        stat.push_back(
            {QStringLiteral("DB_CountColumn%1").arg(i), layout.fields[i].name, layout.fields[i].name});
    CountModel->setColumns(std::move(stat));
    DB_Count->setColumnHidden(0, true);
    DB_Count->setColumnWidth(1, 80);
    DB_Count->setColumnWidth(2, 100);
    DB_Count->setColumnWidth(3, 100);
    BuildStatColumns();

    // Rows of an earlier run may carry other language texts or another number of leave classes, so
    // a showing starts with empty tables. refreshGrids then tells the models.
    dm_.MemRecord2.clear();
    dm_.MemUClass.clear();
    dm_.MemAbnor.clear();
    dm_.MemStat.clear();
    dm_.MemDay.clear();
    refreshGrids();

    applyTexts();
    // The moments on one line, in the font just applied.
    const std::pair<QTableView*, int> moments[] = {{DB_Rec, 3},   {DB_Class, 5}, {DB_Class, 6}, {DB_Class, 7},
                                                   {DB_Class, 8}, {DB_abnor, 3}, {DB_abnor, 4}};
    for (const auto& [grid, column] : moments)
        platform::FitColumnTo(grid, column, platform::MomentSample);

    SelectSavedDept(U_Dept);
    // Called whether or not the selection above has changed the current entry, since an unchanged
    // index emits no signal. It has to stand before SelectSavedSearch, which is handed the
    // employee combo and needs its list filled.
    U_DeptChange();
    SelectSavedSearch(U_Code, S_Date, E_Date);

    for (const auto& [grid, key] : storedGrids())
        RestoreGridLayout(grid, key, storedColumnNames(grid, key));
    // Column marks from the stored layouts; the columns follow them.
    for (const auto& [grid, key] : storedGrids()) {
        if (grid == DB_Count) continue;
        const QStringList items = columnItems_.value(grid);
        auto* model = static_cast<TWorkGridModel*>(grid->model());
        for (int i = 0; i < items.size(); ++i) {
            // The visibility is asked under the same key and column spelling that FormClose stores
            // with. A column without a menu entry is still shown or hidden by it; there is just no
            // mark to set.
            const bool visible =
                IsColumnVisible(ColumnKey(key, registryColumn(key, model->columns()[size_t(i)].name)));
            if (QAction* a = Item(items[i])) a->setChecked(visible);
            grid->setColumnHidden(i, !visible);
        }
    }
    // Free overtime starts hidden at every showing.
    for (QAction* a : N53->actions())
        a->setChecked(true);
    // Undoes what the stored layout says about hidden statistics columns: all from column 1 on are
    // shown, then column 13 is hidden. The order is needed, or this loop would show column 13
    // again.
    for (int c = 1; c < CountModel->columnCount(); ++c)
        DB_Count->setColumnHidden(c, false);
    // The submenu starts with column 1, so its entry 12 belongs to column 13. The mark and the
    // column are set separately, because setChecked does not run StatColumnMenuClick.
    if (N53->actions().size() > 12) N53->actions()[12]->setChecked(false);
    DB_Count->setColumnHidden(13, true);

    // Emptied first, since the window can be shown more than once. Up to 11 classes are joined,
    // each with two leading spaces: the signs A and B with the names Sick and Trip give "  A:Sick
    // B:Trip". The reports get the text through reportContext.
    LeaveLegend.clear();
    for (int i = 0; i < leaveNames_.size() && i < 11; ++i)
        LeaveLegend += QStringLiteral("  ") + showas[i] + QLatin1Char(':') + leaveNames_[i];
}

void TFrmCheck::BuildStatColumns() {
    // Clearing the menu deletes its actions along with their connections. These entries are not
    // registered in items_, so no pointer to a deleted action remains there.
    N53->clear();
    static const char16_t* defaults[20] = {u"部门",     u"编号",     u"姓名",     u"应到",     u"实到",
                                           u"迟到",     u"早退",     u"旷工",     u"加班",     u"平日加班",
                                           u"假日加班", u"节日加班", u"自由加班", u"未签到",   u"未签退",
                                           u"外出",     u"公出",     u"请假",     u"工作时间", u"出勤率"};
    // The captions have the keys 1 to 20, while the number of columns varies with the leave
    // classes. Columns 1 to 18 use their own number, the last two always 19 and 20, and those
    // between keep the name of their class. Example: with 3 classes `last` is 23, columns 19 to 21
    // are the classes, and 22 and 23 take the keys 19 and 20.
    const int last = CountModel->columnCount() - 1;
    for (int n = 1; n <= last; ++n) {
        QString caption = CountModel->columns()[size_t(n)].caption;
        int key = 0;
        if (n <= 18)
            key = n;
        else if (n == last - 1)
            key = 19;
        else if (n == last)
            key = 20;
        if (key > 0) {
            caption = GetLangText(kSection, QStringLiteral("DB_CountColumn%1.Caption").arg(key),
                                  QString::fromUtf16(defaults[key - 1]));
            CountModel->setCaption(n, caption);
        }
        QAction* a = N53->addAction(caption);
        a->setCheckable(true);
        a->setChecked(true);
        // The column number travels with the action, so that StatColumnMenuClick does not depend
        // on the position of the entry in the menu.
        a->setData(n);
        connect(a, &QAction::triggered, this, [this, a] { StatColumnMenuClick(a); });
    }
}

void TFrmCheck::StatColumnMenuClick(QAction* item) {
    // The item has flipped its mark; its column follows.
    DB_Count->setColumnHidden(item->data().toInt(), !item->isChecked());
}

// Applies font and language texts to the widgets. The fallback is the caption in place, so a
// missing text changes nothing. CountModel and the entries of N53 are left out, as
// BuildStatColumns has already given them their captions under keys that do not follow the column
// number.
void TFrmCheck::applyTexts() {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions({S_Count, S_Report, S_Export, S_Exception}, kSection);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, GetLangText(kSection, QStringLiteral("Tabsheet%1.Caption").arg(i + 1),
                                                PageControl1->tabText(i)));
    for (TWorkGridModel* model : {RecModel, ClassModel, AbnorModel})
        for (size_t i = 0; i < model->columns().size(); ++i)
            model->setCaption(int(i),
                              GetLangText(kSection, model->columns()[i].name + QStringLiteral(".Caption"),
                                          model->columns()[i].caption));
    QList<QAction*> actions;
    // Entries without an object name, such as the plain separators, have no key to look a text up
    // by and are skipped. The loop covers the top level of the menus; the one after it adds the
    // contents of the submenus.
    for (QMenu* m : {PopupMenu1, PopupMenu2, PopupMenu3, PopupMenu4, PopupMenu5, PopupMenu6})
        for (QAction* a : m->actions())
            if (!a->objectName().isEmpty()) actions << a;
    for (const char* sub : {"N26", "N13", "N1", "N34", "N35", "N48"})
        if (QAction* s = Item(QString::fromLatin1(sub)))
            for (QAction* a : s->menu()->actions())
                if (!a->objectName().isEmpty()) actions << a;
    ApplyActionCaptions(actions, kSection);
}

// The grids with their registry keys, in one place for FormShow and FormClose, so that a layout is
// read under the key it was stored with. Changing a key abandons the layouts already stored under
// it.
std::vector<std::pair<QTableView*, QString>> TFrmCheck::storedGrids() const {
    return {{DB_Rec, QStringLiteral("BeforeCheck")},
            {DB_Class, QStringLiteral("ClassAbnor")},
            {DB_abnor, QStringLiteral("OtherAbnor")},
            {DB_Count, QStringLiteral("CheckStat")}};
}

// The names are in the order of the model's columns, not in the order in which the user may have
// dragged them on the screen.
QStringList TFrmCheck::storedColumnNames(const QTableView* grid, const QString& key) {
    QStringList names;
    for (const WorkGridColumn& c : static_cast<TWorkGridModel*>(grid->model())->columns())
        names << registryColumn(key, c.name);
    return names;
}

void TFrmCheck::FormClose() {
    {
        // The four layouts go to the registry's file in one write.
        const RegistryBatch batch;
        for (const auto& [grid, key] : storedGrids())
            StoreGridLayout(grid, key, storedColumnNames(grid, key));
    }
    for (TDataSet* set :
         {&dm_.QryUser, &dm_.QryDept, &dm_.Tableave, &dm_.QryRlog, &dm_.QryUserClass, &dm_.Qryrecord})
        set->close();
    // A month of a large site is hundreds of thousands of rows: the tables are emptied here, and
    // their rows let go of in a worker, which then has the heap give the freed memory back to the
    // system instead of keeping it for a next run that may never come.
    std::vector<std::shared_ptr<void>> rows;
    // The moving out happens here in the window's thread. The worker then gets rows that no table
    // refers to any more, so the two threads share no data and need no lock.
    rows.push_back(takeRows(dm_.MemRecord2));
    rows.push_back(takeRows(dm_.MemRecord));
    rows.push_back(takeRows(dm_.MemUClass));
    rows.push_back(takeRows(dm_.MemTab));
    rows.push_back(takeRows(dm_.MemStat));
    rows.push_back(takeRows(dm_.MemClass));
    rows.push_back(takeRows(dm_.MemAbnor));
    // The grids let go of the rows too.
    for (TWorkGridModel* model : {RecModel, ClassModel, AbnorModel, CountModel})
        model->refresh();
    // The lambda is mutable because clear() changes the captured list. It captures nothing of the
    // window or the data module, so it may still be running after both are gone. The rows have to
    // be freed before the heap is asked to return memory.
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable {
        rows.clear();
        ReleaseEmptyViewMemory();
        GiveFreedHeapBack();
    });
    // Kept for the next showing. The employee is stored as a position in the combo, which has a
    // meaning only together with the list of the department stored beside it.
    Selinfo.SelectedDept = U_Dept->currentText();
    Selinfo.SelectedUser = U_Code->currentIndex();
    Selinfo.FromDate = S_Date->date();
    Selinfo.EndDate = E_Date->date();
}

// An empty result means that no department is selected; S_CountClick passes it on in the request
// as it is.
std::optional<int> TFrmCheck::selectedDeptid() const {
    if (U_Dept->currentIndex() < 0) return std::nullopt;
    return U_Dept->deptidAt(U_Dept->currentIndex());
}

// Refills the employee combo for the selected department and goes back to entry 0, which
// S_CountClick reads as all employees. Without departments in CZY the combo is left as it is.
// After a failed query the error is shown and the combo is still rebuilt, so it does not go on
// showing the employees of the former department.
void TFrmCheck::U_DeptChange() {
    if (CZY.DeptIds.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    const QString all = MainSettings.SelAll.isEmpty() ? QStringLiteral(u"全部") : MainSettings.SelAll;
    FillEmployeeCombo(U_Code, employees, all);
    U_Code->setCurrentIndex(0);
}

void TFrmCheck::refreshGrids() {
    RecModel->refresh();
    ClassModel->refresh();
    AbnorModel->refresh();
    CountModel->refresh();
}

// Turns the choice in the window into a request, runs the calculation and brings filters and grids
// up to date. RunStatCount works in this thread; the observer locks the four toolbar actions
// meanwhile and handles events so that the progress window is drawn.
void TFrmCheck::S_CountClick() {
    if (!RulesLoaded) {
        WarningBox(
            ResText(QStringLiteral("RuleNotLoaded"), QStringLiteral(u"统计规则读取失败，不能查询计算！")),
            this);
        return;
    }
    StatCountRequest request;
    request.S_Date = S_Date->date();
    request.S_Time = S_Time->time();
    request.E_Date = E_Date->date();
    request.E_Time = E_Time->time();
    const CalcTexts texts = currentCalcTexts(texts_);
    // Entry 0 and "no entry" (-1) both mean all employees, expressed by the SelAll text of the
    // same `texts` that go into the settings. Taking the text from the combo instead could give
    // one that the calculation does not recognise.
    request.UCode = U_Code->currentIndex() <= 0 ? texts.SelAll : U_Code->currentText();
    request.Deptid = selectedDeptid();
    request.Deptpower = CZY.Deptpower;
    const CalcSettings settings{BasePar, Rule, texts};
    CountObserver observer(*this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StatCountResult r = RunStatCount(dm_, request, settings, observer);
    QApplication::restoreOverrideCursor();
    // With nothing to do the grids, their filters and the marks stay as they were.
    if (r.outcome == StatCountOutcome::NothingToDo) return;
    // Every run shows all kinds of slots again, whatever the filter left unticked before.
    for (const char* name : kSlotFilterItems)
        Item(QString::fromLatin1(name))->setChecked(true);
    // Ticking the items by code does not call their handler, so the slot filter is applied here,
    // once for all eight. The record filter is applied with the marks the user has left.
    FilterRecords();
    FilterSlots();
    refreshGrids();
    // After a failed run the grids are still refreshed first, so that they agree with the tables
    // as the run left them while the error box is open.
    if (r.outcome == StatCountOutcome::Failed) DatabaseErrorBox(r.error, this);
}

void TFrmCheck::S_ExportClick() {
    QTableView* grids[4] = {DB_Rec, DB_Class, DB_abnor, DB_Count};
    const int page = PageControl1->currentIndex();
    if (page >= 0 && page < 4) ExportGrid(grids[page], this);
}

// Translates the selected lines into rows of MemRecord2. Sorting and filtering make the two
// differ, so a line number must not be used as an index into the table. The result follows the
// selection and is not sorted, and it is valid only until rows are removed or a new run fills the
// table.
std::vector<int> TFrmCheck::selectedRecordRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : DB_Rec->selectionModel()->selectedRows()) {
        const int row = RecModel->tableRow(index.row());
        if (row >= 0) rows.push_back(row);
    }
    return rows;
}

// Notes the planned handling in the selected rows, in memory only; the database is written by
// N29Click. Action 0 is deletion, 1 to 6 are the states of submenu N26. The action is kept as its
// text in Disposeplan, which DisposeAction later turns back into the number, so both have to use
// the same texts_.
void TFrmCheck::MarkSelected(int action) {
    const QString mark = DisposeMark(action, texts_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const int row : selectedRecordRows()) {
        MemRecord& r = dm_.MemRecord2.rows()[size_t(row)];
        r.Disposeplan = mark;
        r.Errorshow = texts_.RecordErrorType[4];
        QApplication::processEvents();
    }
    QApplication::restoreOverrideCursor();
    // Cell contents have changed but no row has come or gone, so it is enough to have the cells
    // drawn again.
    emit RecModel->dataChanged(RecModel->index(0, 0),
                               RecModel->index(RecModel->rowCount() - 1, RecModel->columnCount() - 1));
}

// Takes back a planned handling that is not yet saved. MarkSelected has overwritten the error
// text, so the row is set to RecordErrorType[0] and not to what the run had found.
void TFrmCheck::N25Click() {
    for (const int row : selectedRecordRows()) {
        MemRecord& r = dm_.MemRecord2.rows()[size_t(row)];
        r.Disposeplan.clear();
        r.Errorshow = texts_.RecordErrorType[0];
    }
    emit RecModel->dataChanged(RecModel->index(0, 0),
                               RecModel->index(RecModel->rowCount() - 1, RecModel->columnCount() - 1));
}

// Saves the planned handling of the selected rows to the database, after a question. The rows are
// fixed before the question is asked; an empty selection ends without any message.
void TFrmCheck::N29Click() {
    std::vector<int> rows = selectedRecordRows();
    if (rows.empty()) return;
    if (!ConfirmText(ResText(QStringLiteral("SaveRecord"), QStringLiteral(u"确定要处理选中的记录吗？")),
                     this))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = dm_.db();
    std::vector<int> deleted;
    QString error;
    for (const int row : rows) {
        QApplication::processEvents();
        MemRecord& r = dm_.MemRecord2.rows()[size_t(row)];
        const int action = DisposeAction(r.Disposeplan, texts_);
        // A selected row without a planned handling yields a negative action and is passed over.
        if (action < 0) continue;
        const RecordSave saved = SaveRecordChange(db, r, action, texts_, CZY.Name, &error);
        // The first failure ends the loop, and the rows after it keep their marks. Deletions that
        // succeeded before it are still taken out of the table below.
        if (saved == RecordSave::Failed) break;
        if (saved == RecordSave::Saved && action == 0) deleted.push_back(row);
    }
    // The rows are removed after the loop and from the highest down, so that no removal shifts an
    // index still to be used. Example: with 2 and 5 to remove, taking 2 first would turn row 5
    // into row 4, and the wrong row would go next.
    std::sort(deleted.begin(), deleted.end(), std::greater<int>());
    for (const int row : deleted)
        dm_.MemRecord2.rows().erase(dm_.MemRecord2.rows().begin() + row);
    // The selection refers to lines of the grid, which stand for other records once rows are gone.
    // It is dropped before the model is refreshed.
    DB_Rec->clearSelection();
    RecModel->refresh();
    QApplication::restoreOverrideCursor();
    // A save that stopped on a database error says so instead of reporting completion.
    if (!error.isEmpty()) {
        DatabaseErrorBox(error, this);
        return;
    }
    InformationBox(ResText(QStringLiteral("RecordOK"),
                           QStringLiteral(u"考勤数据处理保存完成，数据有改动，请重新进行查询计算！")),
                   this);
}

// The marks are copied into the filter function, so a changed mark takes effect only when this
// method runs again, as the handlers of the five items see to. The order of the names is the order
// of the flags that RecordShown expects.
void TFrmCheck::FilterRecords() {
    std::array<bool, 5> checked{};
    const char* names[5] = {"N14", "N15", "N16", "N17", "N27"};
    for (size_t i = 0; i < 5; ++i)
        checked[i] = Item(QString::fromLatin1(names[i]))->isChecked();
    RecModel->setFilter([this, checked](int row) {
        return RecordShown(dm_.MemRecord2.rows()[size_t(row)], checked, texts_);
    });
}

// Works like FilterRecords, on the rows of MemUClass. S_CountClick calls it after ticking all
// eight items, so a run starts with every flag set.
void TFrmCheck::FilterSlots() {
    std::array<bool, 8> checked{};
    for (size_t i = 0; i < 8; ++i)
        checked[i] = Item(QString::fromLatin1(kSlotFilterItems[i]))->isChecked();
    ClassModel->setFilter(
        [this, checked](int row) { return SlotShown(dm_.MemUClass.rows()[size_t(row)], checked); });
}

// Runs each time the menu is about to open, so it follows the rights in CZY as they are then. The
// positions 11, 12, 10 and 7 are the same ones the click handlers pass to mayOpen; a change has to
// be made in both places.
void TFrmCheck::PopupMenu6Popup() {
    Item(QStringLiteral("N102"))->setEnabled(RightGranted(CZY.Authority, 11));
    Item(QStringLiteral("N103"))->setEnabled(RightGranted(CZY.Authority, 12));
    Item(QStringLiteral("N52"))->setEnabled(RightGranted(CZY.Authority, 10));
    Item(QStringLiteral("N105"))->setEnabled(RightGranted(CZY.Authority, 7));
}

namespace {

// Empty rights do nothing; a missing right says so.
bool mayOpen(int position, QWidget* parent) {
    if (CZY.Authority.isEmpty()) return false;
    if (RightGranted(CZY.Authority, position)) return true;
    InformationBox(
        ResText(QStringLiteral("NoRight"), QStringLiteral(u"您没有该功能的使用权限，请与管理员联系！")),
        parent);
    return false;
}

} // namespace

// The slot used to prefill a window: the current line of the shift grid or, without one, the first
// line shown. Null when the grid shows no line. The pointer leads into the table's rows, so it
// must be used before anything fills or empties MemUClass; the callers use it at once.
const MemUClass* TFrmCheck::currentSlot() const {
    const QModelIndex current = DB_Class->currentIndex();
    const int row = current.isValid() ? ClassModel->tableRow(current.row())
                                      : (ClassModel->rowCount() > 0 ? ClassModel->tableRow(0) : -1);
    return row >= 0 ? &dm_.MemUClass.rows()[size_t(row)] : nullptr;
}

// The window for forgotten punches starts with the employee and day of the current slot, or blank
// without a slot. UDate is a text, and one not in the form yyyy-MM-dd would give an invalid date.
// The form lives on the stack, which works because RunModal returns only after it is closed.
void TFrmCheck::N102Click() {
    if (!mayOpen(11, this)) return;
    TFrmFInout form(dm_, this);
    if (const MemUClass* s = currentSlot())
        form.Preset(s->Ucode, s->Uname, QDate::fromString(s->UDate, QStringLiteral("yyyy-MM-dd")));
    RunModal(form);
}

void TFrmCheck::N103Click() {
    if (!mayOpen(12, this)) return;
    // The group window is opened through a replaceable function; while none is set, the click has
    // no effect.
    if (OpenGroupWindow) OpenGroupWindow(this);
}

void TFrmCheck::N52Click() {
    if (!mayOpen(10, this)) return;
    TFrmFree form(dm_, this);
    if (const MemUClass* s = currentSlot())
        form.Preset(s->Ucode, s->Uname, QDate::fromString(s->UDate, QStringLiteral("yyyy-MM-dd")));
    RunModal(form);
}

void TFrmCheck::N105Click() {
    if (!mayOpen(7, this)) return;
    TFrmRLog form(dm_, this);
    RunModal(form);
}

// Collects what the reports share: company, operator, the dates as they stand in the window at
// this moment, the captions of the units and the legend made in FormShow.
ReportContext TFrmCheck::reportContext() const {
    ReportContext ctx;
    ctx.Company = BasePar.Company;
    ctx.OPname = CZY.Name;
    ctx.FromDate = S_Date->date();
    ctx.ToDate = E_Date->date();
    const CalcSettings settings{BasePar, Rule, currentCalcTexts(texts_)};
    ctx.unitCaptions = UnitCaptions(settings);
    ctx.LeaveLegend = LeaveLegend;
    return ctx;
}

// Chooses the report by the name of its menu item. Any name other than the three tested, in
// practice "N37", gives the punch list, so a new item needs its own test above that part.
ReportDoc TFrmCheck::BuildReport(const QString& item) const {
    const ReportContext ctx = reportContext();
    if (item == QLatin1String("N38")) return StatSummaryReport(dm_.MemStat.rows(), ctx);
    if (item == QLatin1String("N39")) return AbnormalReport(dm_.MemAbnor.rows(), ctx);
    if (item == QLatin1String("N107")) return DailyReport(dm_.MemDay.rows(), ctx);
    // The punch list follows the record grid's filter, but keeps the run's order whatever the grid's
    // sorting: a group per employee.
    std::vector<const MemRecord*> shown;
    // The report gets pointers to the rows instead of copies. They hold as long as MemRecord2 is
    // not changed, and the report is made before control returns to the window.
    for (const int row : RecModel->filteredTableRows())
        shown.push_back(&dm_.MemRecord2.rows()[size_t(row)]);
    return PunchListReport(std::move(shown), ctx);
}

ReportDoc TFrmCheck::BuildGridReport(QTableView* grid, const QString& titleKey,
                                     const QString& titleDef) const {
    std::vector<int> columns;
    std::vector<int> widths;
    const QHeaderView* header = grid->horizontalHeader();
    // Goes by the position on the screen, so the report has the columns in the order the user has
    // dragged them to. Example: with column 4 dragged to the front, logicalIndex(0) is 4 and that
    // column is printed first. Hidden columns are left out, and widths[i] belongs to columns[i].
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (grid->isColumnHidden(logical)) continue;
        columns.push_back(logical);
        widths.push_back(grid->columnWidth(logical));
    }
    const QString title =
        BasePar.Company + QLatin1Char(' ') + GetLangText(QStringLiteral("ReportSource"), titleKey, titleDef);
    return GridReport(*grid->model(), columns, widths, title);
}

void TFrmCheck::printGrid(QTableView* grid, const QString& titleKey, const QString& titleDef) {
    PreviewReport(BuildGridReport(grid, titleKey, titleDef), this);
}

// Triggers the report item of the grid on the current page, so its title and title key are written
// in one place, in buildMenus. The cases follow the order in which buildGrids adds the tabs;
// without a current page nothing happens.
void TFrmCheck::N40Click() {
    switch (PageControl1->currentIndex()) {
    case 0:
        Item(QStringLiteral("N30"))->trigger();
        break;
    case 1:
        Item(QStringLiteral("N32"))->trigger();
        break;
    case 2:
        Item(QStringLiteral("N46"))->trigger();
        break;
    case 3:
        Item(QStringLiteral("N51"))->trigger();
        break;
    default:
        break;
    }
}

} // namespace rotaworks
