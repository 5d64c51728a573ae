// The collective late and early correction window.
#include "statistics/UnitGroup.h"

#include "DateText.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "statistics/GroupCorrection.h"
#include "widgets/DeptWidgets.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/OfficeBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace rotaworks {

namespace {

// Section name handed to every caption and text lookup below that takes one. The dialog's object
// name is the same string.
const QString kSection = QStringLiteral("FrmGroup");

// Names a widget and returns the same pointer with its own type, so creating, naming and storing a
// control fits in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = named(new QDateEdit(QDate::currentDate(), parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Seconds are shown because moment() passes them on to the correction; a display of hours and
// minutes would hide part of the value used.
QTimeEdit* timeEdit(QWidget* parent, const char* name, QTime t) {
    auto* e = named(new QTimeEdit(t, parent), name);
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
}

// Joins date and time with one space and a 24-hour clock: QTime(8, 0, 0) gives the date text, a
// space and "08:00:00". The window limits and the corrected punch all pass through here, so they
// share one format.
QString moment(const QDate& d, const QTime& t) {
    return platform::DateText(d) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Builds the controls, fills the two combos and only then connects the signals. The department or
// shift combo decides which employees setEmployees() puts into the list, and S_OKClick() hands the
// selected ones to RunGroupCorrection() together with the time window and the corrected time. The
// employee list is first loaded in showEvent(), not here.
TFrmGroup::TFrmGroup(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmGroup"));
    setWindowTitle(QStringLiteral(u"集体迟到/早退处理"));
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = named(new QGroupBox(QStringLiteral(u"处理类型"), this), "GroupBox1");
    auto* kind = new QHBoxLayout(GroupBox1);
    // Radio buttons exclude each other within one parent. RB1 and RB2 therefore belong to
    // GroupBox1, and RB3 and RB4 to GroupBox4; with a shared parent, the four would allow only one
    // choice.
    RB1 = named(new QRadioButton(QStringLiteral(u"集体迟到"), GroupBox1), "RB1");
    RB2 = named(new QRadioButton(QStringLiteral(u"集体早退"), GroupBox1), "RB2");
    RB1->setChecked(true);
    kind->addWidget(RB1);
    kind->addWidget(RB2);
    layout->addWidget(GroupBox1);

    GroupBox2 = named(new QGroupBox(QStringLiteral(u"忽略签到记录"), this), "GroupBox2");
    auto* window = new QHBoxLayout(GroupBox2);
    Label1 = named(new QLabel(QStringLiteral(u"从"), GroupBox2), "Label1");
    Sdate = dateEdit(GroupBox2, "Sdate");
    Stime = timeEdit(GroupBox2, "Stime", QTime(8, 0, 0));
    Label2 = named(new QLabel(QStringLiteral(u"到"), GroupBox2), "Label2");
    Edate = dateEdit(GroupBox2, "Edate");
    // The end date can't be edited: SdateChange() copies the start date into it, which keeps the
    // window within one day.
    Edate->setEnabled(false);
    Etime = timeEdit(GroupBox2, "Etime", QTime(10, 0, 0));
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Sdate, Stime, Label2, Edate, Etime})
        window->addWidget(w);
    layout->addWidget(GroupBox2);

    GroupBox3 = named(new QGroupBox(QStringLiteral(u"修改后的签到时间"), this), "GroupBox3");
    auto* fixed = new QHBoxLayout(GroupBox3);
    Fdate = dateEdit(GroupBox3, "Fdate");
    Ftime = timeEdit(GroupBox3, "Ftime", QTime(7, 50, 0));
    fixed->addWidget(Fdate);
    fixed->addWidget(Ftime);
    layout->addWidget(GroupBox3);

    GroupBox4 = named(new QGroupBox(QStringLiteral(u"员工条件检索"), this), "GroupBox4");
    auto* choose = new QGridLayout(GroupBox4);
    RB3 = named(new QRadioButton(QStringLiteral(u"选择部门"), GroupBox4), "RB3");
    RB3->setChecked(true);
    U_Dept = named(new TDeptCombo(GroupBox4), "U_Dept");
    RB4 = named(new QRadioButton(QStringLiteral(u"员工班次"), GroupBox4), "RB4");
    U_Class = named(new QComboBox(GroupBox4), "U_Class");
    choose->addWidget(RB3, 0, 0);
    choose->addWidget(U_Dept, 0, 1);
    choose->addWidget(RB4, 1, 0);
    choose->addWidget(U_Class, 1, 1);
    layout->addWidget(GroupBox4);

    Label3 = named(new QLabel(QStringLiteral(u"员工列表："), this), "Label3");
    layout->addWidget(Label3);
    users_ = new QStandardItemModel(0, 2, this);
    users_->setHorizontalHeaderLabels({QStringLiteral(u"编号"), QStringLiteral(u"姓名")});
    dxDBGrid = named(new QTableView(this), "dxDBGrid");
    dxDBGrid->setModel(users_);
    // S_OKClick() uses selectedRows(), which returns only rows selected in full, so a click has to
    // select the whole row.
    dxDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a plain click toggles a row, so several employees can be picked without holding
    // a key.
    dxDBGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    // The first column is read back as the employee's key in S_OKClick(), so its cells must not be
    // editable.
    dxDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid->verticalHeader()->hide();
    layout->addWidget(dxDBGrid);

    auto* bottom = new QHBoxLayout;
    C_Selall = named(new QCheckBox(QStringLiteral(u"全选"), this), "C_Selall");
    Process = named(new QProgressBar(this), "Process");
    Process->setValue(0);
    S_OK = named(new QPushButton(QStringLiteral(u"确定(&O)"), this), "S_OK");
    S_Exit = named(new QPushButton(QStringLiteral(u"取消(&C)"), this), "S_Exit");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a date or time
    // field could then press one of them.
    S_OK->setAutoDefault(false);
    S_Exit->setAutoDefault(false);
    bottom->addWidget(C_Selall);
    bottom->addWidget(Process, 1);
    bottom->addWidget(S_OK);
    bottom->addWidget(S_Exit);
    layout->addLayout(bottom);

    // Creation.
    QString error;
    dm_.ResetDeptUserQueries(&error);
    QSqlDatabase db = dm_.db();
    if (!FillDeptCombo(db, U_Dept, &error))
        WarningBox(ResText(QStringLiteral("ErrorDeptlist"),
                           QStringLiteral(u"读取部门列表错误，请重新进行部门管理！")),
                   this);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT Schname FROM Schedule ORDER BY Schid")))
        while (q.next())
            U_Class->addItem(q.value(0).toString());
    // Selects the first shift, or -1 for no selection when the combo is empty.
    U_Class->setCurrentIndex(U_Class->count() > 0 ? 0 : -1);

    // Connected after both combos are filled, so that filling them doesn't run the handlers and
    // their queries.
    connect(Sdate, &QDateEdit::dateChanged, this, [this] { SdateChange(); });
    connect(U_Dept, &QComboBox::currentIndexChanged, this, [this] { U_DeptChange(); });
    connect(U_Class, &QComboBox::currentIndexChanged, this, [this] { U_ClassChange(); });
    // clicked, unlike toggled, is not emitted when code calls setChecked(), so only a real click
    // changes the selection.
    connect(C_Selall, &QCheckBox::clicked, this, [this] { C_SelallClick(); });
    connect(S_OK, &QPushButton::clicked, this, [this] { S_OKClick(); });
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmGroup::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    // The text key is spelled S_Ok while the control is named S_OK, so this button gets its own
    // lookup, with its present text as the default.
    S_OK->setText(GetLangText(kSection, QStringLiteral("S_Ok.Caption"), S_OK->text()));
    for (int c = 0; c < 2; ++c) {
        // Column keys count from 1: column 0 reads dxDBGridColumn1.Caption.
        const QString key = QStringLiteral("dxDBGridColumn%1.Caption").arg(c + 1);
        users_->setHeaderData(c, Qt::Horizontal,
                              GetLangText(kSection, key, users_->headerData(c, Qt::Horizontal).toString()));
    }
    {
        // Selecting the saved department would otherwise run U_DeptChange() through the signal.
        // The direct call after this block loads the list once, even if the index did not change.
        const QSignalBlocker block(U_Dept);
        SelectSavedDept(U_Dept);
    }
    U_DeptChange();
    QDialog::showEvent(event);
}

// The corrected date follows the start date too but stays editable. With the preset times, a new
// start date gives a window from 08:00:00 to 10:00:00 and a corrected punch at 07:50:00 of that
// day.
void TFrmGroup::SdateChange() {
    Edate->setDate(Sdate->date());
    Fdate->setDate(Sdate->date());
}

// Replaces the whole list, which also drops the selection. removeRows() keeps the column headers,
// which clear() would remove. Column 0 must hold the user id, because S_OKClick() reads it from
// there.
void TFrmGroup::setEmployees(const std::vector<std::pair<QString, QString>>& employees) {
    users_->removeRows(0, users_->rowCount());
    for (const auto& [userid, name] : employees)
        users_->appendRow({new QStandardItem(userid), new QStandardItem(name)});
}

void TFrmGroup::U_DeptChange() {
    // The department combo counts only while RB3 is chosen. Without any department ids for the
    // operator, the list stays as it is.
    if (!RB3->isChecked() || CZY.DeptIds.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> found;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &found, &error)) DatabaseErrorBox(error, this);
    std::vector<std::pair<QString, QString>> employees;
    for (const EmployeeEntry& e : found)
        employees.emplace_back(e.Userid, e.Name);
    // Runs after a failed query as well, so employees of the previous choice don't remain under
    // the new one.
    setEmployees(employees);
}

void TFrmGroup::U_ClassChange() {
    if (!RB4->isChecked()) return;
    QSqlDatabase db = dm_.db();
    QSqlQuery q(db);
    // The steps run in order and stop at the first failure: prepare, bind and execute, then fetch
    // a row. The shift id becomes -1 if one of them fails or no shift has this name.
    const bool named = q.prepare(QStringLiteral("SELECT Schid FROM Schedule WHERE Schname = ?")) &&
                       (q.addBindValue(U_Class->currentText()), q.exec()) && q.next();
    const int schid = named ? q.value(0).toInt() : -1;
    std::vector<ShiftEmployee> found;
    QString error;
    if (!EmployeesOfShift(db, CZY.DeptIds, schid, platform::DateText(Sdate->date()),
                          platform::DateText(Edate->date()), &found, &error))
        DatabaseErrorBox(error, this);
    std::vector<std::pair<QString, QString>> employees;
    for (const ShiftEmployee& e : found)
        employees.emplace_back(e.Userid, e.Name);
    setEmployees(employees);
}

void TFrmGroup::C_SelallClick() {
    if (C_Selall->isChecked())
        dxDBGrid->selectAll();
    else
        dxDBGrid->clearSelection();
}

void TFrmGroup::S_OKClick() {
    // In the order of selection.
    const QModelIndexList selected = dxDBGrid->selectionModel()->selectedRows();
    // Besides sparing a pointless question, this keeps the progress maximum at 1 or more; a range
    // of 0 to 0 would turn the bar into a busy indicator.
    if (selected.isEmpty()) return;
    const bool late = RB1->isChecked();
    const QString question = late ? ResText(QStringLiteral("DoLate"),
                                            QStringLiteral(u"确实要对选中的员工进行 “集体迟到” 处理吗？"))
                                  : ResText(QStringLiteral("DoEarly"),
                                            QStringLiteral(u"确实要对选中的员工进行 “集体早退” 处理吗？"));
    if (!platform::ShowMessage(platform::MsgKind::WarningConfirm, MainSettings.MsgCaption2, question, this))
        return;

    QStringList userids;
    for (const QModelIndex& index : selected)
        userids << users_->item(index.row(), 0)->text();
    GroupCorrection c;
    c.From = moment(Sdate->date(), Stime->time());
    c.To = moment(Edate->date(), Etime->time());
    c.Corrected = moment(Fdate->date(), Ftime->time());
    // "I" stands for the sign-in of a collective late correction, "O" for the sign-out of a
    // collective early one.
    c.CheckType = late ? QStringLiteral("I") : QStringLiteral("O");
    c.Whys = ResText(QStringLiteral("RecordEditWhys2"), QStringLiteral(u"集体迟到/早退处理"));
    c.OPname = CZY.Name;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    dxDBGrid->setUpdatesEnabled(false);
    Process->setMaximum(int(userids.size()));
    Process->setValue(0);
    QSqlDatabase db = dm_.db();
    const GroupCorrectionResult r = RunGroupCorrection(db, userids, c, [this](int done) {
        // Handles waiting events during the run so that the window can repaint. With three
        // employees the maximum is 3, and a call with done = 2 fills the bar.
        QApplication::processEvents();
        Process->setValue(done + 1);
    });
    // Undone before the error box opens, so that it doesn't appear under the wait cursor. Override
    // cursors are stacked, so each set needs exactly one restore; an early return added above
    // would have to do both steps.
    dxDBGrid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!r.ok) DatabaseErrorBox(r.error, this);
}

} // namespace rotaworks
