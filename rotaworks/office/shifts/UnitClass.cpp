// The time-table and shift editor window.
#include "shifts/UnitClass.h"

#include "TypingLimit.h"
#include "app/LangCaptions.h"
#include "database/DataModule.h"
#include "shifts/ClassEdit.h"
#include "shifts/SlotGrid.h"
#include "shifts/UnitClassTime.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Edits time tables and the shifts built from them on two pages that each go from browsing to
// adding or editing and back by save or cancel. Selecting a row copies it into the fields; saving
// hands the fields to the table-writing functions, reopens the table and shows the saved row. An
// enabled save action marks a page as taking input, while timeMode_ and shiftMode_ tell a new row
// from an existing one. Both must be back at their browsing values before a row is loaded, or the
// load is skipped. Closing offers to save what is pending.
const QString kSection = QStringLiteral("FrmClass");

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A time field: two hour digits of which the first may be left blank, a colon, two minute digits.
QLineEdit* timeEdit(const char* name, QWidget* parent) {
    QLineEdit* e = edit(name, parent);
    // Because of the mask, a cleared field still returns its colon from text(). Code that asks
    // whether a time was entered must therefore go through NormalTime instead of testing the raw
    // text for emptiness.
    e->setInputMask(QStringLiteral("09:99; "));
    return e;
}

QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Shared by a refused save and by a bad start or end time in fillWindow. The text is looked up at
// each call, not kept in a constant, so it follows the language texts in use at that moment.
QString errorTimeTable() {
    return ResText(QStringLiteral("ErrorTimeTable"), QStringLiteral("时间段设置不正确，请检查！"));
}

} // namespace

// Builds both pages, connects the signals and then loads the tables. The connections exist before
// the first load, so a row selected by that load can already reach the fields through the change
// handlers.
TFrmClass::TFrmClass(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmClass"));
    setWindowTitle(QStringLiteral("班次设定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // The time-table page.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("时间段维护"));
    ToolBar1 = new QToolBar(TabSheet1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);
    DB_Time = new TFieldGrid(TabSheet1);
    DB_Time->setObjectName(QStringLiteral("DB_Time"));
    DB_Time->setSortingEnabled(false);
    DB_Time->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last text of each column is the field name in TabTime, the same name DB_TimeChangeNodeEx
    // reads. Timeid is not shown as a column, yet currentTimeid asks the grid for it by name.
    DB_Time->setDataSet(
        &dm_.TabTime,
        {{QStringLiteral("DB_TimeColumn1"), QStringLiteral("时间段名称"), QStringLiteral("Timename")},
         {QStringLiteral("DB_TimeColumn2"), QStringLiteral("上班时间"), QStringLiteral("Intime")},
         {QStringLiteral("DB_TimeColumn3"), QStringLiteral("下班时间"), QStringLiteral("Outtime")}});
    T_name = edit("T_name", TabSheet1);
    platform::LimitTyping(T_name, 50);
    T_intime = timeEdit("T_intime", TabSheet1);
    T_outtime = timeEdit("T_outtime", TabSheet1);
    T_in1 = timeEdit("T_in1", TabSheet1);
    T_in2 = timeEdit("T_in2", TabSheet1);
    T_out1 = timeEdit("T_out1", TabSheet1);
    T_Out2 = timeEdit("T_Out2", TabSheet1);
    T_late = edit("T_late", TabSheet1);
    T_early = edit("T_early", TabSheet1);
    T_Day = edit("T_Day", TabSheet1);
    T_long = edit("T_long", TabSheet1);
    B_qd = check("B_qd", QStringLiteral("必须签到"), TabSheet1);
    B_qt = check("B_qt", QStringLiteral("必须签退"), TabSheet1);
    B_fd = check("B_fd", QStringLiteral("浮动时段"), TabSheet1);
    B_jb = check("B_jb", QStringLiteral("加班时段"), TabSheet1);
    auto* fields = new QGridLayout;
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "时间段名称:"},    {"Label2", "上班时间:"},     {"Label3", "下班时间:"},
        {"Label4", "开始签到时间:"},  {"Label5", "结束签到时间:"}, {"Label6", "开始签退时间:"},
        {"Label7", "结束签退时间:"},  {"Label8", "记迟到时间:"},   {"Label9", "记早退时间:"},
        {"Label10", "记多少工作日:"}, {"Label11", "记多少时长:"}};
    // Paired with the labels by position: entry i of both arrays lands in grid row i. A new field
    // has to go into both arrays at the same place, and the loop bound of 11 and the check box
    // rows 11 and 12 below have to move with it.
    QLineEdit* const edits[] = {T_name, T_intime, T_outtime, T_in1, T_in2, T_out1,
                                T_Out2, T_late,   T_early,   T_Day, T_long};
    for (int i = 0; i < 11; ++i) {
        fields->addWidget(NamedLabel(labels[i].first, QString::fromUtf8(labels[i].second), TabSheet1), i, 0);
        fields->addWidget(edits[i], i, 1);
    }
    fields->addWidget(B_qd, 11, 0);
    fields->addWidget(B_qt, 11, 1);
    fields->addWidget(B_fd, 12, 0);
    fields->addWidget(B_jb, 12, 1);
    // An empty row takes the spare height, which keeps the fields together at the top.
    fields->setRowStretch(13, 1);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->addWidget(ToolBar1);
    auto* body1 = new QHBoxLayout;
    body1->addWidget(DB_Time, 1);
    body1->addLayout(fields);
    page1->addLayout(body1);

    // The shift page.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("班次维护"));
    ToolBar2 = new QToolBar(TabSheet2);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    T_Insert2 = ToolAction(ToolBar2, "T_Insert2", QStringLiteral("增加(&A)"));
    T_Del2 = ToolAction(ToolBar2, "T_Del2", QStringLiteral("删除(&D)"));
    T_Edit2 = ToolAction(ToolBar2, "T_Edit2", QStringLiteral("修改(&E)"));
    T_Save2 = ToolAction(ToolBar2, "T_Save2", QStringLiteral("保存(&S)"));
    T_Cancel2 = ToolAction(ToolBar2, "T_Cancel2", QStringLiteral("取消(&C)"));
    DB_Class = new TFieldGrid(TabSheet2);
    DB_Class->setObjectName(QStringLiteral("DB_Class"));
    DB_Class->setSortingEnabled(false);
    DB_Class->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Class->setDataSet(
        &dm_.TabClass,
        {{QStringLiteral("DB_ClassColumn1"), QStringLiteral("班次名称"), QStringLiteral("Schname")},
         {QStringLiteral("DB_ClassColumn2"), QStringLiteral("周期数"), QStringLiteral("Cycles")},
         {QStringLiteral("DB_ClassColumn3"), QStringLiteral("周期单位"), QStringLiteral("Unitsname")}});
    DB_Class->showEveryColumn();
    B_name = edit("B_name", TabSheet2);
    platform::LimitTyping(B_name, 50);
    B_zq = new QSpinBox(TabSheet2);
    B_zq->setObjectName(QStringLiteral("B_zq"));
    B_zq->setRange(1, 100);
    B_dw = new QComboBox(TabSheet2);
    B_dw->setObjectName(QStringLiteral("B_dw"));
    // The position in this list is what a shift stores as its Units: 0 for 天, 1 for 周, 2 for 月.
    // Reordering the items would change the meaning of saved shifts; showEvent replaces their
    // texts but not their order.
    B_dw->addItems({QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月")});
    B_dw->setCurrentIndex(1);
    cbAutoClass = check("cbAutoClass", QStringLiteral("自动排班"), TabSheet2);
    B_List = new TSlotGrid(TabSheet2);
    B_List->setObjectName(QStringLiteral("B_List"));
    B_Add = SpeedButton("B_Add", QStringLiteral("增加时间段"), TabSheet2);
    B_Del = SpeedButton("B_Del", QStringLiteral("删除时间段"), TabSheet2);
    B_Clear = SpeedButton("B_Clear", QStringLiteral("清除时间段"), TabSheet2);
    auto* head = new QGridLayout;
    head->addWidget(NamedLabel("Label12", QStringLiteral("班次名称:"), TabSheet2), 0, 0);
    head->addWidget(B_name, 0, 1, 1, 3);
    head->addWidget(NamedLabel("Label13", QStringLiteral("周期数:"), TabSheet2), 1, 0);
    head->addWidget(B_zq, 1, 1);
    head->addWidget(NamedLabel("Label14", QStringLiteral("周期单位:"), TabSheet2), 1, 2);
    head->addWidget(B_dw, 1, 3);
    head->addWidget(cbAutoClass, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Add);
    buttons->addWidget(B_Del);
    buttons->addWidget(B_Clear);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(head);
    right->addLayout(buttons);
    right->addWidget(B_List, 1);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->addWidget(ToolBar2);
    auto* body2 = new QHBoxLayout;
    body2->addWidget(DB_Class, 1);
    body2->addLayout(right, 2);
    page2->addLayout(body2);

    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    resize(760, 520);

    connect(T_Insert, &QAction::triggered, this, &TFrmClass::T_InsertClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmClass::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmClass::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmClass::T_CancelClick);
    connect(T_Del, &QAction::triggered, this, &TFrmClass::T_DelClick);
    // A Qt view gets a new selection model when it is given another model, so this connection has
    // to come after the grid is set up.
    connect(DB_Time->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmClass::DB_TimeChangeNodeEx);
    // Clicking the row that is already current sends no currentRowChanged, so the click is
    // connected as well and reloads that row.
    connect(DB_Time, &QAbstractItemView::clicked, this, &TFrmClass::DB_TimeChangeNodeEx);
    connect(T_intime, &QLineEdit::textChanged, this, &TFrmClass::T_intimeChange);
    connect(T_outtime, &QLineEdit::textChanged, this, &TFrmClass::T_intimeChange);
    // QLineEdit has no signal for plain loss of focus that also fires when the mask is incomplete,
    // so eventFilter watches both start and end time for it.
    T_intime->installEventFilter(this);
    T_outtime->installEventFilter(this);
    connect(B_fd, &QCheckBox::toggled, this, &TFrmClass::B_fdClick);
    connect(T_Insert2, &QAction::triggered, this, &TFrmClass::T_Insert2Click);
    connect(T_Edit2, &QAction::triggered, this, &TFrmClass::T_Edit2Click);
    connect(T_Save2, &QAction::triggered, this, &TFrmClass::T_Save2Click);
    connect(T_Cancel2, &QAction::triggered, this, &TFrmClass::T_Cancel2Click);
    connect(T_Del2, &QAction::triggered, this, &TFrmClass::T_Del2Click);
    connect(DB_Class->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmClass::DB_ClassChangeNodeEx);
    connect(DB_Class, &QAbstractItemView::clicked, this, &TFrmClass::DB_ClassChangeNodeEx);
    // The cycle count and its unit share one handler, as the number of days in the grid depends on
    // both.
    connect(B_zq, &QSpinBox::valueChanged, this, &TFrmClass::B_zqChange);
    connect(B_dw, &QComboBox::currentIndexChanged, this, &TFrmClass::B_zqChange);
    connect(B_Add, &QPushButton::clicked, this, &TFrmClass::B_AddClick);
    connect(B_Del, &QPushButton::clicked, this, &TFrmClass::B_DelClick);
    connect(B_Clear, &QPushButton::clicked, this, &TFrmClass::B_ClearClick);
    connect(B_List, &TSlotGrid::SlotSelected, this, &TFrmClass::B_ListSelectCell);

    // FormCreate.
    SetEditState(Browsing);
    SetShiftEditState(Browsing);
    timeMode_ = 2;
    shiftMode_ = 2;
    // Seven days match the starting values of the cycle fields, one cycle of one week.
    B_List->SetDayCount(7);
    B_List->WriteHeadings();
    reopenTimes(0);
    reopenShifts(0);
}

// Applies font and language texts each time the window is shown, then reloads the current shift.
// The fallback for each page title is the text it has now, so a missing translation leaves it as
// it is.
void TFrmClass::showEvent(QShowEvent* event) {
    // Lets FormClose ask again after the window has been closed and shown once more.
    closeAsked_ = false;
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    PageControl1->setTabText(
        0, GetLangText(kSection, QStringLiteral("Tabsheet1.Caption"), PageControl1->tabText(0)));
    PageControl1->setTabText(
        1, GetLangText(kSection, QStringLiteral("Tabsheet2.Caption"), PageControl1->tabText(1)));
    // The unit names travel as one text with a line break between them. The present names are
    // joined in the same form to serve as the fallback, and the result is split again.
    QStringList units;
    for (int i = 0; i < B_dw->count(); ++i)
        units << B_dw->itemText(i);
    const QStringList names =
        GetLangText(kSection, QStringLiteral("B_dw.Items.Text"), units.join(QStringLiteral("\r\n")))
            .split(QStringLiteral("\r\n"));
    // Bounded by both counts: a translation with two names replaces the first two items and leaves
    // the third. Changing item texts keeps the current index, so the cycle is not laid out again
    // here.
    for (int i = 0; i < B_dw->count() && i < names.size(); ++i)
        B_dw->setItemText(i, names[i]);
    ApplyControlCaptions(this, kSection);
    ApplyActionCaptions(
        {T_Insert, T_Del, T_Edit, T_Save, T_Cancel, T_Insert2, T_Del2, T_Edit2, T_Save2, T_Cancel2},
        kSection);
    DB_Time->applyCaptions(kSection);
    DB_Class->applyCaptions(kSection);
    DB_ClassChangeNodeEx();
    // With ClassShiftType at 0 the two boxes are hidden, and saveTimeTable then clears them before
    // it reads the fields.
    const bool offered = MainSettings.ClassShiftType != 0;
    B_fd->setVisible(offered);
    B_jb->setVisible(offered);
    QDialog::showEvent(event);
}

int TFrmClass::MinutesBetween(const QString& FromTime, const QString& ToTime) {
    // The namespace is needed: without it the name would find this member itself and the call
    // would never end.
    return rotaworks::MinutesBetween(FromTime, ToTime);
}

// Callers take 0 to mean that no time table is selected, which is also the id passed to
// SaveTimeTable for a new row.
int TFrmClass::currentTimeid() const {
    return DB_Time->currentKey(QStringLiteral("Timeid"));
}

int TFrmClass::currentSchid() const {
    return DB_Class->currentKey(QStringLiteral("Schid"));
}

// Reads the table again and goes to the row with the given id; 0 is passed when there is no
// particular row to return to. A failed open is reported, and the selection is still attempted
// afterwards.
void TFrmClass::reopenTimes(int timeid) {
    QString error;
    if (!dm_.TabTime.open(&error)) DatabaseErrorBox(error, this);
    DB_Time->selectKey(QStringLiteral("Timeid"), timeid);
}

void TFrmClass::reopenShifts(int schid) {
    QString error;
    if (!dm_.TabClass.open(&error)) DatabaseErrorBox(error, this);
    DB_Class->selectKey(QStringLiteral("Schid"), schid);
}

// The time-table page.

void TFrmClass::SetEditState(int Mode) {
    // Expects one of the Mode values. Adding also fills in the starting values, while Editing
    // keeps the fields as the selected row left them.
    const bool editing = Mode != Browsing;
    if (Mode == Adding) {
        T_name->clear();
        for (QLineEdit* e : {T_in1, T_in2, T_out1, T_Out2})
            e->clear();
        // These two calls trigger T_intimeChange, which does nothing yet because T_Save is still
        // disabled. T_long is therefore set by hand to the matching length: 09:00 to 17:00 is 8
        // hours, or 480 minutes.
        T_intime->setText(QStringLiteral("09:00"));
        T_outtime->setText(QStringLiteral("17:00"));
        T_late->setText(QStringLiteral("0"));
        T_early->setText(QStringLiteral("0"));
        T_Day->setText(QStringLiteral("1"));
        T_long->setText(QStringLiteral("480"));
        B_qd->setChecked(true);
        B_qt->setChecked(true);
        B_fd->setChecked(false);
        B_jb->setChecked(false);
    }
    for (QLineEdit* e :
         {T_name, T_intime, T_outtime, T_in1, T_in2, T_out1, T_Out2, T_late, T_early, T_Day, T_long})
        e->setReadOnly(!editing);
    // Check boxes have no read-only state: while browsing they take neither clicks nor keys.
    for (QCheckBox* c : {B_qd, B_qt, B_fd, B_jb}) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        c->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    }
    T_Insert->setEnabled(!editing);
    T_Del->setEnabled(!editing);
    T_Edit->setEnabled(!editing);
    // The grid is locked during input so that the row being edited stays current; saveTimeTable
    // takes the id from it at the moment of saving.
    DB_Time->setEnabled(!editing);
    T_Save->setEnabled(editing);
    T_Cancel->setEnabled(editing);
    if (editing) T_name->setFocus();
}

void TFrmClass::T_InsertClick() {
    timeMode_ = 1;
    SetEditState(Adding);
}

void TFrmClass::T_EditClick() {
    // Without a selected row there is no id to save under, so the page stays in browsing.
    if (currentTimeid() == 0) return;
    timeMode_ = 2;
    SetEditState(Editing);
}

void TFrmClass::T_CancelClick() {
    // The state and the mode are both reset before the reload, since DB_TimeChangeNodeEx returns
    // early while either still says that input is pending. The reload then replaces what was typed
    // with the stored row.
    SetEditState(Browsing);
    timeMode_ = 2;
    DB_TimeChangeNodeEx();
}

// Returns true once the row is written and the page is browsing again. On failure it returns false
// and leaves the page in its input state with the typed values intact, so they can be corrected.
bool TFrmClass::saveTimeTable() {
    if (MainSettings.ClassShiftType == 0) {
        B_fd->setChecked(false);
        B_jb->setChecked(false);
    }
    TimeTableFields f;
    f.Timename = T_name->text();
    f.Intime = T_intime->text();
    f.Outtime = T_outtime->text();
    f.BIntime = T_in1->text();
    f.EIntime = T_in2->text();
    f.BOuttime = T_out1->text();
    f.EOuttime = T_Out2->text();
    f.Latetime = T_late->text();
    f.Leavetime = T_early->text();
    f.WorkDays = T_Day->text();
    f.Longtime = T_long->text();
    f.MustIn = B_qd->isChecked();
    f.MustOut = B_qt->isChecked();
    f.IsFreeTime = B_fd->isChecked();
    f.IsOverTime = B_jb->isChecked();
    QSqlDatabase db = dm_.db();
    QString error;
    int id = 0;
    // Id 0 asks for a new row, another id updates that row. The id of the saved row comes back in
    // `id` and is used below to select it.
    switch (SaveTimeTable(db, timeMode_ == 1 ? 0 : currentTimeid(), f, &id, &error)) {
    case TableWrite::Saved:
        break;
    // Here the text from SaveTimeTable itself is shown; the other failures share one general
    // message.
    case TableWrite::BadNumber:
        DatabaseErrorBox(error, this);
        return false;
    case TableWrite::BadTime:
    case TableWrite::SameName:
    case TableWrite::Failed:
        WarningBox(errorTimeTable(), this);
        return false;
    }
    // Browsing must be restored before the reload, or the row change handler would skip loading
    // the saved values.
    SetEditState(Browsing);
    timeMode_ = 2;
    reopenTimes(id);
    DB_TimeChangeNodeEx();
    return true;
}

void TFrmClass::T_SaveClick() {
    // The check keeps a direct call from saving while the page is browsing.
    if (T_Save->isEnabled()) saveTimeTable();
}

void TFrmClass::T_DelClick() {
    const int timeid = currentTimeid();
    if (timeid == 0) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteTimeTable"), QStringLiteral("确定要删除选中的时间段吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteTimeTable(db, timeid, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // The deleted id can no longer be selected, so no particular row is asked for. If the table is
    // now empty, the loader finds no row and returns without touching the fields.
    reopenTimes(0);
    DB_TimeChangeNodeEx();
}

void TFrmClass::DB_TimeChangeNodeEx() {
    // Pending input is never overwritten (the shift page's dialog reopens the time tables too).
    if (timeMode_ == 1 || T_Save->isEnabled()) return;
    const int row = DB_Time->currentSourceRow();
    if (row < 0) return;
    // The row is the one in the data set, not the one in the view, as fieldValue reads TabTime
    // directly.
    auto text = [&](const char* field) {
        return dm_.TabTime.fieldValue(row, QString::fromLatin1(field)).toString();
    };
    auto flag = [&](const char* field) {
        return dm_.TabTime.fieldValue(row, QString::fromLatin1(field)).toInt() != 0;
    };
    T_name->setText(text("Timename"));
    // Setting the times does not recalculate the length: T_intimeChange ignores changes outside
    // adding, so the stored Longtime set further down is what appears.
    T_intime->setText(text("Intime"));
    T_outtime->setText(text("Outtime"));
    T_in1->setText(text("BIntime"));
    T_in2->setText(text("EIntime"));
    T_out1->setText(text("BOuttime"));
    T_Out2->setText(text("EOuttime"));
    T_late->setText(text("Latetime"));
    T_early->setText(text("Leavetime"));
    // Shown with one decimal, so a stored 1 appears as 1.0 and a half day as 0.5.
    T_Day->setText(
        QString::number(dm_.TabTime.fieldValue(row, QStringLiteral("WorkDays")).toDouble(), 'f', 1));
    T_long->setText(text("Longtime"));
    B_qd->setChecked(flag("MustIn"));
    B_qt->setChecked(flag("MustOut"));
    B_fd->setChecked(flag("IsFreeTime"));
    B_jb->setChecked(flag("IsOverTime"));
    // setChecked sends toggled just when the value changes. The direct call brings the dependent
    // fields in line with B_fd in either case.
    B_fdClick();
}

// Fills the window around `from`, half an hour to each side: 09:00 gives 08:30 for `begin` and
// 09:30 for `end`. A bound that already holds a time is kept, so values set by the user survive.
// If `from` is no time, a warning is shown and neither bound changes.
void TFrmClass::fillWindow(QLineEdit* begin, QLineEdit* end, QLineEdit* from) {
    if (NormalTime(from->text()).isEmpty()) {
        WarningBox(errorTimeTable(), this);
        return;
    }
    if (NormalTime(begin->text()).isEmpty()) begin->setText(ShiftedTime(from->text(), -30));
    if (NormalTime(end->text()).isEmpty()) end->setText(ShiftedTime(from->text(), 30));
}

void TFrmClass::T_intimeExit() {
    fillWindow(T_in1, T_in2, T_intime);
}

void TFrmClass::T_outtimeExit() {
    fillWindow(T_out1, T_Out2, T_outtime);
}

bool TFrmClass::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a start or end time while the page takes input fills the empty windows around it.
    if (event->type() == QEvent::FocusOut && T_Save->isEnabled()) {
        if (watched == T_intime) T_intimeExit();
        if (watched == T_outtime) T_outtimeExit();
    }
    // The event is passed on, because the line edit still needs it for its own focus handling.
    return QDialog::eventFilter(watched, event);
}

// Keeps the length in step with the times while a row is added: moving the end from 17:00 to 18:00
// turns 480 into 540. During editing the length is left alone, so a stored value that differs from
// the plain span is kept.
void TFrmClass::T_intimeChange() {
    if (timeMode_ == 1 && T_Save->isEnabled())
        T_long->setText(QString::number(MinutesBetween(T_intime->text(), T_outtime->text())));
}

// A floating period has no use for sign-in windows, late and early limits or the two must-sign
// boxes, so they are disabled. Their contents stay and are still passed on when the row is saved.
void TFrmClass::B_fdClick() {
    const bool fixed = !B_fd->isChecked();
    // The element type is spelled out because line edits and check boxes share no type the
    // compiler could deduce.
    for (QWidget* w :
         std::initializer_list<QWidget*>{T_in1, T_in2, T_out1, T_Out2, T_late, T_early, B_qd, B_qt})
        w->setEnabled(fixed);
}

// The shift page.

void TFrmClass::SetShiftEditState(int Mode) {
    const bool editing = Mode != Browsing;
    if (Mode == Adding) {
        B_name->clear();
        B_zq->setValue(1);
        B_dw->setCurrentIndex(1);
        cbAutoClass->setChecked(false);
        B_List->SetDayCount(7);
        // Called directly because the two setters above send no signal when the fields already
        // hold 1 and week. One week gives seven day rows.
        B_zqChange();
        // Removes the slots of the shift shown before, which a new layout of the same length need
        // not do.
        B_List->ClearSlots();
    }
    B_name->setReadOnly(!editing);
    B_zq->setReadOnly(!editing);
    // A combo box has no read-only state, so it is disabled. B_List itself stays enabled, so a
    // slot can be selected and its hint read while browsing.
    B_dw->setEnabled(editing);
    cbAutoClass->setEnabled(editing);
    B_Add->setEnabled(editing);
    B_Del->setEnabled(editing);
    B_Clear->setEnabled(editing);
    T_Insert2->setEnabled(!editing);
    T_Del2->setEnabled(!editing);
    T_Edit2->setEnabled(!editing);
    DB_Class->setEnabled(!editing);
    T_Save2->setEnabled(editing);
    T_Cancel2->setEnabled(editing);
    if (editing) B_name->setFocus();
}

void TFrmClass::T_Insert2Click() {
    shiftMode_ = 1;
    SetShiftEditState(Adding);
}

void TFrmClass::T_Edit2Click() {
    if (currentSchid() == 0) return;
    shiftMode_ = 2;
    SetShiftEditState(Editing);
}

void TFrmClass::T_Cancel2Click() {
    SetShiftEditState(Browsing);
    shiftMode_ = 2;
    DB_ClassChangeNodeEx();
}

// Writes the shift together with the slots now in the grid; until then changes made there exist in
// B_List alone. As on the first page, failure returns false and keeps the input.
bool TFrmClass::saveShift() {
    ShiftFields f;
    f.Schname = B_name->text();
    f.Cycles = B_zq->value();
    f.Units = B_dw->currentIndex();
    f.AutoClass = cbAutoClass->isChecked();
    QSqlDatabase db = dm_.db();
    QString error;
    int id = 0;
    if (!SaveShift(db, shiftMode_ == 1 ? 0 : currentSchid(), f, B_List->Days(), &id, &error)) {
        DatabaseErrorBox(error, this);
        return false;
    }
    // The same order as on the first page: leave the input state, reopen the table at the saved
    // id, then load that row.
    SetShiftEditState(Browsing);
    shiftMode_ = 2;
    reopenShifts(id);
    DB_ClassChangeNodeEx();
    return true;
}

void TFrmClass::T_Save2Click() {
    if (T_Save2->isEnabled()) saveShift();
}

void TFrmClass::T_Del2Click() {
    const int schid = currentSchid();
    if (schid == 0) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteSchedule"), QStringLiteral("确定要删除选中的班次吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteShift(db, schid, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    reopenShifts(0);
    DB_ClassChangeNodeEx();
}

void TFrmClass::DB_ClassChangeNodeEx() {
    // Pending input is left alone. This matters for showEvent, which calls this whatever state the
    // page is in.
    if (shiftMode_ == 1 || T_Save2->isEnabled()) return;
    const int row = DB_Class->currentSourceRow();
    if (row < 0) return;
    const int schid = dm_.TabClass.fieldValue(row, QStringLiteral("Schid")).toInt();
    B_name->setText(dm_.TabClass.fieldValue(row, QStringLiteral("Schname")).toString());
    // Changing the unit or the count runs B_zqChange, so the grid may be laid out for a mix of new
    // unit and old count in between. ShowShift comes last and receives both final values.
    B_dw->setCurrentIndex(dm_.TabClass.fieldValue(row, QStringLiteral("Units")).toInt());
    // The spin box limits the value to 1 to 100, and ShowShift gets the limited one: a stored 0 is
    // shown as 1.
    B_zq->setValue(dm_.TabClass.fieldValue(row, QStringLiteral("Cycles")).toInt());
    cbAutoClass->setChecked(dm_.TabClass.fieldValue(row, QStringLiteral("AutoClass")).toInt() != 0);
    QSqlDatabase db = dm_.db();
    QString error;
    if (!ShowShift(B_List, db, schid, B_dw->currentIndex(), B_zq->value(), &error))
        DatabaseErrorBox(error, this);
}

void TFrmClass::B_zqChange() {
    LayoutCycle(B_List, B_dw->currentIndex(), B_zq->value());
}

void TFrmClass::B_AddClick() {
    if (!B_Add->isEnabled()) return;
    const int timeid = currentTimeid();
    // The dialog works on B_List directly, so its result is in the grid as soon as it closes and
    // nothing has to be copied back.
    TFrmClassTime dialog(dm_, B_List, this);
    RunModal(dialog);
    // The dialog reopened the time tables: show the same one again.
    reopenTimes(timeid);
}

void TFrmClass::B_DelClick() {
    B_List->ClearCurrentSlot();
}

void TFrmClass::B_ClearClick() {
    B_List->ClearSlots();
}

void TFrmClass::B_ListSelectCell(int row, int column) {
    QSqlDatabase db = dm_.db();
    SetSlotHint(B_List, db, row, column);
}

// Asks once per showing whether to save, and a single answer covers both pages. Declining drops
// the input and lets the window close.
void TFrmClass::FormClose() {
    // QDialog::closeEvent calls reject() on a visible dialog, so closing by the title bar comes
    // through here twice. The flag keeps the question from being repeated.
    if (closeAsked_) return;
    closeAsked_ = true;
    if (!T_Save->isEnabled() && !T_Save2->isEnabled()) return;
    if (!ConfirmText(ResText(QStringLiteral("MondifyData"), QStringLiteral("数据已改动，是否要保存？")),
                     this))
        return;
    if (T_Save->isEnabled()) saveTimeTable();
    if (T_Save2->isEnabled()) saveShift();
}

void TFrmClass::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Escape reaches reject() without a close event, so the question has to be asked here too.
void TFrmClass::reject() {
    FormClose();
    QDialog::reject();
}

} // namespace rotaworks
