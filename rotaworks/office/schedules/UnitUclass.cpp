// The employee schedule window: assignments and temporary shifts over a date range.
#include "schedules/UnitUclass.h"

#include "Clock.h"
#include "DateText.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "database/DataModule.h"
#include "schedules/SchedulePreview.h"
#include "schedules/TempShift.h"
#include "schedules/UnitSelClass.h"
#include "schedules/Unitappadd.h"
#include "shifts/SlotGrid.h"
#include "shifts/UnitClass.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"
#include "widgets/SearchHeader.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Runs the schedule window: a department click or a search fills the employee list, and the
// current employee's schedule for the chosen dates is drawn in B_List, one row a day. The path is
// openUsers for the list, buildDayGrid for the day rows and DB_UserChangeNodeEx for the slots.
// Temporary shifts are edited in the same grid between T_SetClick and T_SaveClick or
// T_CancelClick. While editing_ is set, the dates and the employee list are locked, so the save
// applies to the employees and days that were confirmed. Dates are kept in Selinfo from one
// opening to the next.
const QString kSection = QStringLiteral("FrmUclass");

// The hourglass for the life of the object.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs its own restore. Tying the pair to
    // an object covers early returns and lets scopes nest.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The fields the columns Userid, Name and Deptname sort on; the shift column does not sort.
const char* const kSortFields[] = {"Userid", "Name", "Deptid"};

} // namespace

TFrmUclass::TFrmUclass(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmUclass"));
    setWindowTitle(QStringLiteral("员工排班"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    TBDock1 = new QWidget(this);
    TBDock1->setObjectName(QStringLiteral("TBDock1"));
    TBToolbar1 = new QToolBar(TBDock1);
    TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    T_All = ToolAction(TBToolbar1, "T_All", QStringLiteral("全选(&A)"));
    T_None = ToolAction(TBToolbar1, "T_None", QStringLiteral("全消(&X)"));
    T_Arrange = ToolAction(TBToolbar1, "T_Arrange", QStringLiteral("排班(&P)"));
    T_Shift = ToolAction(TBToolbar1, "T_Shift", QStringLiteral("班次(&B)"));
    auto* dock = new QHBoxLayout(TBDock1);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->addWidget(TBToolbar1);

    DeptList = NewDeptList(this);
    BuildEmployeeSearchRow(this, "Label1", Label1, U_Sel, T_Sel);
    DB_User = new TFieldGrid(this);
    DB_User->setObjectName(QStringLiteral("DB_User"));
    // The view does not sort its rows itself. DB_UserColumnClick puts the order into the SQL, and
    // the header just shows the arrow.
    DB_User->setSortingEnabled(false);
    DB_User->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DB_User->setDataSet(
        &dm_.QryUserClass,
        {{QStringLiteral("DB_UserColumn1"), QStringLiteral("编号"), QStringLiteral("Userid")},
         {QStringLiteral("DB_UserColumn2"), QStringLiteral("姓名"), QStringLiteral("Name")},
         {QStringLiteral("DB_UserColumn3"), QStringLiteral("部门名称"), QStringLiteral("Deptname")},
         {QStringLiteral("DB_UserColumn4"), QStringLiteral("班次"), QStringLiteral("UserClass")}});
    DB_User->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 means no arrow, which matches sortColumn_ starting at -1.
    DB_User->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    const int widths[] = {106, 106, 110, 111};
    for (int c = 0; c < 4; ++c)
        DB_User->setColumnWidth(c, widths[c]);

    GroupBox1 = new QGroupBox(QStringLiteral("选择日期范围，查看员工排班情况或进行临时排班"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label2 = NamedLabel("Label2", QStringLiteral("从"), GroupBox1);
    SDate = Picker<QDateEdit>("SDate", GroupBox1);
    Label3 = NamedLabel("Label3", QStringLiteral("到"), GroupBox1);
    EDate = Picker<QDateEdit>("EDate", GroupBox1);
    TBToolbar2 = new QToolBar(GroupBox1);
    TBToolbar2->setObjectName(QStringLiteral("TBToolbar2"));
    TBToolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    T_Delete = ToolAction(TBToolbar2, "T_Delete", QStringLiteral("撤消临时班(&G)"));
    T_Set = ToolAction(TBToolbar2, "T_Set", QStringLiteral("临时排班(&L)"));
    TBToolbar2->addSeparator();
    T_Save = ToolAction(TBToolbar2, "T_Save", QStringLiteral("保存(&S)"));
    T_Cancel = ToolAction(TBToolbar2, "T_Cancel", QStringLiteral("取消(&C)"));
    T_add = ToolAction(TBToolbar2, "T_add", QStringLiteral("增加(&A)"));
    T_Del = ToolAction(TBToolbar2, "T_Del", QStringLiteral("删除(&D)"));
    T_Clear = ToolAction(TBToolbar2, "T_Clear", QStringLiteral("清除(&C)"));
    auto* range = new QHBoxLayout(GroupBox1);
    range->addWidget(Label2);
    range->addWidget(SDate);
    range->addWidget(Label3);
    range->addWidget(EDate);
    range->addWidget(TBToolbar2, 1);
    B_List = new TSlotGrid(this);
    B_List->setObjectName(QStringLiteral("B_List"));

    auto* search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(U_Sel, 1);
    search->addWidget(T_Sel);
    auto* users = new QWidget(this);
    auto* usersLayout = new QVBoxLayout(users);
    usersLayout->setContentsMargins(0, 0, 0, 0);
    usersLayout->addLayout(search);
    usersLayout->addWidget(DB_User, 1);
    auto* upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(DeptList);
    upper->addWidget(users);
    upper->setStretchFactor(1, 1);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(GroupBox1);
    lowerLayout->addWidget(B_List, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    auto* top = new QVBoxLayout(this);
    top->addWidget(TBDock1);
    top->addWidget(splitter, 1);
    resize(900, 640);
    setWindowState(Qt::WindowMaximized);

    connect(T_All, &QAction::triggered, this, &TFrmUclass::T_AllClick);
    connect(T_None, &QAction::triggered, this, &TFrmUclass::T_NoneClick);
    connect(T_Arrange, &QAction::triggered, this, &TFrmUclass::T_ArrangeClick);
    connect(T_Shift, &QAction::triggered, this, &TFrmUclass::T_ShiftClick);
    connect(DeptList, &QTreeWidget::itemClicked, this, &TFrmUclass::DeptListClick);
    connect(T_Sel, &QPushButton::clicked, this, &TFrmUclass::T_SelClick);
    connect(DB_User->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmUclass::DB_UserColumnClick);
    connect(DB_User->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmUclass::DB_UserChangeNodeEx);
    // Both pickers share one handler, since a change at either end alters the whole range.
    connect(SDate, &QDateEdit::dateChanged, this, &TFrmUclass::SDateChange);
    connect(EDate, &QDateEdit::dateChanged, this, &TFrmUclass::SDateChange);
    connect(B_List, &TSlotGrid::SlotSelected, this, &TFrmUclass::B_ListSelectCell);
    connect(T_Set, &QAction::triggered, this, &TFrmUclass::T_SetClick);
    connect(T_Save, &QAction::triggered, this, &TFrmUclass::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmUclass::T_CancelClick);
    connect(T_add, &QAction::triggered, this, &TFrmUclass::T_addClick);
    connect(T_Del, &QAction::triggered, this, &TFrmUclass::T_delClick);
    connect(T_Clear, &QAction::triggered, this, &TFrmUclass::T_ClearClick);
    connect(T_Delete, &QAction::triggered, this, &TFrmUclass::T_DeleteClick);

    setEditingState(false);

    // FormCreate.
    QString error;
    // The short circuit opens QryUser only after the reset has succeeded. An error is reported,
    // and the window goes on to build its tree.
    if (!dm_.ResetDeptUserQueries(&error) || !dm_.QryUser.open(&error)) DatabaseErrorBox(error, this);
    QSqlDatabase db = dm_.db();
    if (!FillDeptTree(db, DeptList)) {
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral("读取部门列表错误，请重新进行部门管理！")),
                   this);
        // Without a department tree the employee list is not opened either.
        return;
    }
    // A plain tree: the departments carry no check marks here.
    for (QTreeWidgetItemIterator it(DeptList); *it; ++it)
        (*it)->setData(0, Qt::CheckStateRole, QVariant());
    // The data module's own statement, without parameters, is the first list. openUsers keeps it
    // in users_, so a header click can sort it like the later ones.
    openUsers({dm_.QryUserClass.statement(), {}});
}

// Applies the captions, then sets up dates, day rows and slots in that order: the labels depend on
// the dates, and the slots need the rows. The button states also depend on the dates, so
// setEditingState comes after them.
void TFrmUclass::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    U_Sel->setToolTip(GetLangText(kSection, QStringLiteral("U_sel.Hint"), U_Sel->toolTip()));
    T_Sel->setToolTip(GetLangText(kSection, QStringLiteral("T_sel.Hint"), T_Sel->toolTip()));
    ApplyActionCaptions(
        {T_All, T_None, T_Arrange, T_Shift, T_Delete, T_Set, T_Save, T_Cancel, T_add, T_Del, T_Clear},
        kSection);
    DB_User->applyCaptions(kSection);
    const QDate today = platform::now().date();
    {
        // With signals blocked, setting the two dates does not run SDateChange in between, when
        // one date is new and the other still old. The grid is built once below.
        const QSignalBlocker blockS(SDate);
        const QSignalBlocker blockE(EDate);
        // Selinfo holds the range from the last closing, stored in done. A date that is not valid,
        // such as one never set, gives way to today.
        SDate->setDate(Selinfo.FromDate.isValid() ? Selinfo.FromDate : today);
        EDate->setDate(Selinfo.EndDate.isValid() ? Selinfo.EndDate : today);
    }
    B_List->WriteHeadings();
    buildDayGrid(true);
    setEditingState(false);
    DB_UserChangeNodeEx();
    QDialog::showEvent(event);
}

// accept, reject and the window's close button all end in done, so the clean-up and the saving of
// the range need no other place.
void TFrmUclass::done(int result) {
    // FormClose: grid edits not saved are dropped.
    dm_.MemTab.clear();
    Selinfo.FromDate = SDate->date();
    Selinfo.EndDate = EDate->date();
    QDialog::done(result);
}

// Makes one row for each day, both ends included: 3 March to 5 March gives daysTo = 2 and so 3
// rows. Row r stands for the start date plus r - 1 days, and DB_UserChangeNodeEx relies on the
// same numbering. The flag chooses between the weekday names of WeekdayText and those of the
// system locale.
void TFrmUclass::buildDayGrid(bool languageWeekdays) {
    const qint64 n = SDate->date().daysTo(EDate->date());
    B_List->SetDayCount(static_cast<int>(n + 1));
    for (int r = 1; r <= B_List->DayCount(); ++r) {
        const QDate day = SDate->date().addDays(r - 1);
        // Qt counts Monday as 1 to Sunday as 7. The remainder keeps 1 to 6 and turns Sunday into
        // 0, the number passed to WeekdayText.
        const QString weekday = languageWeekdays
                                    ? WeekdayText(day.dayOfWeek() % 7)
                                    : QLocale::system().dayName(day.dayOfWeek(), QLocale::LongFormat);
        B_List->SetLabel(r, day.toString(QStringLiteral("MM-dd ")) + weekday);
    }
}

void TFrmUclass::SDateChange() {
    const bool empty = SDate->date() > EDate->date();
    // An empty range takes no temporary shifts: there would be no day to write or remove.
    T_Set->setEnabled(!editing_ && !empty);
    T_Delete->setEnabled(!editing_ && !empty);
    // For an empty range the day rows and slots stay as they were until the dates are in order
    // again.
    if (empty) return;
    buildDayGrid(false);
    DB_UserChangeNodeEx();
}

// Switches between browsing and editing. The save, cancel and slot actions work while editing; the
// pickers, department tree, employee list and upper toolbar work while browsing. Locking these
// matters because T_SaveClick reads the selection and dates again at the time of saving. B_List is
// not in either list, since cells are selected in both states.
void TFrmUclass::setEditingState(bool editing) {
    editing_ = editing;
    const bool empty = SDate->date() > EDate->date();
    T_Set->setEnabled(!editing && !empty);
    T_Delete->setEnabled(!editing && !empty);
    for (QAction* a : {T_Save, T_Cancel, T_add, T_Del, T_Clear})
        a->setEnabled(editing);
    // The list type is spelled out because the pointers have different classes, from which the
    // loop could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{SDate, EDate, DeptList, DB_User, TBDock1})
        w->setEnabled(!editing);
}

// Returns an empty string when no row is current, and DB_UserChangeNodeEx takes that as nobody to
// show.
QString TFrmUclass::currentUserid() const {
    const int row = DB_User->currentSourceRow();
    return row < 0 ? QString() : dm_.QryUserClass.fieldValue(row, QStringLiteral("Userid")).toString();
}

std::vector<EmployeeEntry> TFrmUclass::selectedEmployees() const {
    std::vector<EmployeeEntry> employees;
    for (int row : DB_User->selectedSourceRows())
        employees.push_back({dm_.QryUserClass.fieldValue(row, QStringLiteral("Userid")).toString(),
                             dm_.QryUserClass.fieldValue(row, QStringLiteral("Name")).toString()});
    return employees;
}

// Runs an employee statement and shows its first row. users_ keeps the statement without the added
// sort, so that it can be sorted anew. When sortColumn_ is 0 or more, the statement passed in must
// not end in an order of its own, or the SQL would hold two. The callers either cut it off or set
// sortColumn_ to -1 first.
void TFrmUclass::openUsers(const Statement& statement) {
    users_ = statement;
    QString sql = users_.sql;
    // The column indexes kSortFields, so department names in column 2 sort by Deptid: " order by
    // Deptid ASC".
    if (sortColumn_ >= 0)
        sql += QStringLiteral(" order by %1 %2")
                   .arg(QString::fromLatin1(kSortFields[sortColumn_]),
                        sortAscending_ ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    dm_.QryUserClass.setStatement(sql);
    // Bound after setStatement, as the parameters belong to the new SQL.
    for (const auto& p : users_.params)
        dm_.QryUserClass.setParam(p.first, p.second);
    QString error;
    if (!dm_.QryUserClass.open(&error)) DatabaseErrorBox(error, this);
    if (dm_.QryUserClass.rowCount() > 0) DB_User->selectSourceRow(0);
    // Called directly because the current row need not change between two lists. For an empty list
    // it just clears the slots.
    DB_UserChangeNodeEx();
}

// Lists the employees of the clicked department, or of all departments in CZY.DeptIds when the
// node is a root. It does nothing without a current node or when the user has no departments.
// T_ArrangeClick also passes it on as the refresh after copying, where it works from the node that
// is still current.
void TFrmUclass::DeptListClick() {
    const QTreeWidgetItem* node = DeptList->currentItem();
    if (!node || CZY.DeptIds.isEmpty()) return;
    QString ids;
    if (node->parent()) {
        // The department itself, without the departments below it.
        ChildDeptIds = QString::number(NodeDeptid(node));
        ids = ChildDeptIds;
    } else {
        ids = CZY.DeptIds;
    }
    Statement s = DeptEmployees(ids);
    // The list starts in its own order by Userid. The header sort is reset with it, which keeps
    // openUsers from adding a second order.
    s.sql += QStringLiteral(" order by Userid");
    sortColumn_ = -1;
    DB_User->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    openUsers(s);
}

// Searches within the departments in CZY.DeptIds, whichever node of the tree is current. The
// header sort is reset as in DeptListClick.
void TFrmUclass::T_SelClick() {
    Statement s = SearchEmployees(U_Sel->text(), CZY.DeptIds);
    sortColumn_ = -1;
    DB_User->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    openUsers(s);
}

void TFrmUclass::T_AllClick() {
    // The shift of today is not looked up for every row while they are being selected.
    dm_.SkipUserClassCalc = true;
    DB_User->selectAll();
    dm_.SkipUserClassCalc = false;
    // The update is painted later from the event loop, when the flag is off again, so the shift
    // column can be worked out for the rows in view.
    DB_User->viewport()->update();
}

void TFrmUclass::T_NoneClick() {
    DB_User->clearSelection();
}

void TFrmUclass::DB_UserColumnClick(int column) {
    if (column < 0 || column > 2) {
        // Only the number, name and department columns sort.
        if (sortColumn_ >= 0)
            DB_User->horizontalHeader()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder
                                                                                      : Qt::DescendingOrder);
        else
            DB_User->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    // Compares with the old sortColumn_, so it must come before the assignment below. A first
    // click on a column sorts ascending, a second on the same one descending, a third ascending
    // again; another column starts ascending.
    sortAscending_ = !(sortColumn_ == column && sortAscending_);
    sortColumn_ = column;
    // The statement's own order gives way to the chosen one.
    Statement s = users_;
    // Cuts from the last order clause to the end. The shortened statement becomes users_, so later
    // clicks find nothing more to cut.
    const int order =
        static_cast<int>(s.sql.lastIndexOf(QStringLiteral(" order by "), -1, Qt::CaseInsensitive));
    if (order >= 0) s.sql.truncate(order);
    openUsers(s);
    DB_User->horizontalHeader()->setSortIndicator(column,
                                                  sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Takes the row out, adds the name and writes the row back only when the name was really added.
// For any other result, such as a name the row already holds, the row stays untouched.
void TFrmUclass::AddTimeToRow(const QString& name, int row) {
    DaySlots day = B_List->Slots(row);
    if (AddNameToSlots(day, name) == SlotAdd::Added) B_List->SetSlots(row, day);
}

// Redraws the slots of the current employee from the database, so edits in the grid that were not
// saved are lost. The handlers use this to drop them after a cancel and to show the stored state
// after a save or delete. The old slots are cleared before the checks for an employee, so nobody
// else's schedule stays on screen.
void TFrmUclass::DB_UserChangeNodeEx() {
    if (SDate->date() > EDate->date()) return;
    B_List->ClearSlots();
    const int row = DB_User->currentSourceRow();
    const QString userid = currentUserid();
    if (userid.isEmpty()) return;
    const WaitCursor wait;
    const bool isrest = dm_.QryUserClass.fieldValue(row, QStringLiteral("Isrest")).toInt() != 0;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!PreviewUserSchedule(db, userid, isrest, SDate->date(), EDate->date(), dm_.MemClass, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    for (const MemClass& slot : dm_.MemClass.rows()) {
        // Turns the slot's date into its day row: with a start of 3 March, a slot on 5 March gives
        // 2 + 1 = row 3. Slots outside the grid are skipped, and several slots on one day go into
        // the same row one after another.
        const qint64 r = SDate->date().daysTo(platform::ParseDateText(slot.UDate)) + 1;
        if (r >= 1 && r <= B_List->DayCount()) AddTimeToRow(slot.TimeName, static_cast<int>(r));
    }
}

void TFrmUclass::B_ListSelectCell(int row, int column) {
    QSqlDatabase db = dm_.db();
    SetSlotHint(B_List, db, row, column);
}

void TFrmUclass::T_ShiftClick() {
    // The right is checked on the click, because setEditingState enables the toolbar without
    // looking at rights.
    if (!RightGranted(CZY.Authority, 5)) {
        InformationBox(
            ResText(QStringLiteral("NoRight"), QStringLiteral("您没有该功能的使用权限，请与管理员联系！")),
            this);
        return;
    }
    TFrmClass form(dm_, this);
    RunModal(form);
}

// Opens the assignment dialog with two separate inputs: the employee at the cursor, whose
// assignments are edited, and the selected employees, who receive the copy. The cursor row need
// not be part of the selection.
void TFrmUclass::T_ArrangeClick() {
    const std::vector<EmployeeEntry> selected = selectedEmployees();
    if (selected.empty() || dm_.QryUserClass.rowCount() == 0) {
        WarningBox(ResText(QStringLiteral("NoSelectUser1"),
                           QStringLiteral("尚未选择员工，请首先选择要进行排班的员工！")),
                   this);
        return;
    }
    TFrmSelClass form(
        dm_, currentUserid(), selected, [this] { DeptListClick(); }, this);
    RunModal(form);
}

// Fills the two %s of a question with the start and end dates, in that order. T_SetClick and
// T_DeleteClick share it.
QString TFrmUclass::rangeQuestion(const char* key, const QString& def) const {
    return FillText(ResText(QString::fromLatin1(key), def),
                    {platform::DateText(SDate->date()), platform::DateText(EDate->date())});
}

// Starts editing after a confirmation and writes nothing itself. The grid is not cleared, so the
// current employee's schedule is the starting point for what T_SaveClick stores for all the
// selected employees.
void TFrmUclass::T_SetClick() {
    if (SDate->date() > EDate->date()) return;
    if (DB_User->selectedSourceRows().empty() || dm_.QryUserClass.rowCount() == 0) {
        WarningBox(ResText(QStringLiteral("NoSelectUser2"),
                           QStringLiteral("尚未选择员工，请首先选择要进行临时排班的员工！")),
                   this);
        return;
    }
    if (!ConfirmText(rangeQuestion("TempSchedule",
                                   QStringLiteral("确定对选择的员工从 %s 到 %s  \\r\\n期间进行临时排班吗？")),
                     this))
        return;
    setEditingState(true);
}

// Writes the day rows of the grid to each selected employee over the range. Editing ends only
// after a successful save; the redraw then shows what was stored for the current employee.
void TFrmUclass::T_SaveClick() {
    if (!editing_) return;
    const std::vector<EmployeeEntry> selected = selectedEmployees();
    if (selected.empty()) return;
    QStringList userids;
    for (const EmployeeEntry& e : selected)
        userids << e.Userid;
    QString error;
    bool saved = false;
    {
        // The inner scope takes the hourglass away before an error box can open. Updates of the
        // employee list are off during the save, so processEvents in the callback does not repaint
        // it, and they must be turned on again on either outcome.
        const WaitCursor wait;
        DB_User->setUpdatesEnabled(false);
        QSqlDatabase db = dm_.db();
        saved = SaveTempShifts(
            db, userids, SDate->date(), EDate->date(), B_List->Days(),
            [](int) { QApplication::processEvents(); }, &error);
        DB_User->setUpdatesEnabled(true);
    }
    if (!saved) {
        // The grid keeps the edits so that the save can be tried again.
        DatabaseErrorBox(error, this);
        return;
    }
    setEditingState(false);
    DB_UserChangeNodeEx();
}

// Nothing has to be undone in the database: reading the schedule again replaces the edited slots.
void TFrmUclass::T_CancelClick() {
    if (!editing_) return;
    setEditingState(false);
    DB_UserChangeNodeEx();
}

void TFrmUclass::T_addClick() {
    if (!editing_) return;
    // The form receives the grid itself as well as the data module, and the modal run keeps this
    // window waiting until it closes.
    TFrmappadd form(dm_, B_List, this);
    RunModal(form);
}

void TFrmUclass::T_delClick() {
    if (editing_) B_List->ClearCurrentSlot();
}

// Empties the slots on screen and leaves the day rows. The stored shifts are not touched until
// T_SaveClick writes the grid.
void TFrmUclass::T_ClearClick() {
    if (editing_) B_List->ClearSlots();
}

// Removes the temporary shifts of the selected employees at once after a confirmation, without
// entering the editing state. The guard repeats the conditions that disable T_Delete, because the
// method is public and can be called without the button.
void TFrmUclass::T_DeleteClick() {
    if (editing_ || SDate->date() > EDate->date()) return;
    const std::vector<EmployeeEntry> selected = selectedEmployees();
    if (selected.empty()) return;
    if (!ConfirmText(
            rangeQuestion("DeleteTempSchedule",
                          QStringLiteral("确定要取消选择的员工从 %s 到 %s  \\r\\n期间的临时排班吗？")),
            this))
        return;
    QStringList userids;
    for (const EmployeeEntry& e : selected)
        userids << e.Userid;
    QString error;
    bool deleted = false;
    {
        const WaitCursor wait;
        DB_User->setUpdatesEnabled(false);
        QSqlDatabase db = dm_.db();
        deleted = DeleteTempShifts(
            db, userids, SDate->date(), EDate->date(), [](int) { QApplication::processEvents(); }, &error);
        DB_User->setUpdatesEnabled(true);
    }
    if (!deleted) DatabaseErrorBox(error, this);
    // Reads the schedule again after a failure too, so the grid shows what the database now holds.
    DB_UserChangeNodeEx();
    setEditingState(false);
}

} // namespace rotaworks
