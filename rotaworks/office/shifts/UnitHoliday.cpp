// The holidays window: named runs of days off that hold for every employee.
#include "shifts/UnitHoliday.h"

#include "Clock.h"
#include "DateText.h"
#include "TypingLimit.h"
#include "app/LangCaptions.h"
#include "app/OpLog.h"
#include "database/DataModule.h"
#include "shifts/HolidayEdit.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace rotaworks {

namespace {
// Maintains the list of holidays, each a name, a first day and a number of days. The grid and the
// fields work in turns: selecting a row fills the fields, and adding or editing locks the grid
// until save or cancel. mode_ is 1 while a new row is typed and 2 otherwise; it decides whether
// saving inserts or updates and blocks row loading during an insert. After a save or delete the
// table is reopened and the current row loaded again.
const QString kSection = QStringLiteral("FrmHoliday");
}

TFrmHoliday::TFrmHoliday(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmHoliday"));
    setWindowTitle(QStringLiteral("节假日设定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddEditActions(ToolBar1, T_Insert, T_Del, T_Edit, T_Save, T_Cancel);
    DB_Holiday = new TFieldGrid(this);
    DB_Holiday->setObjectName(QStringLiteral("DB_Holiday"));
    DB_Holiday->setSortingEnabled(false);
    DB_Holiday->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Holiday->setDataSet(&dm_.Tabholiday,
                           {{QStringLiteral("Name"), QStringLiteral("节日名称"), QStringLiteral("Name")},
                            {QStringLiteral("BDate"), QStringLiteral("起始日期"), QStringLiteral("BDate")},
                            {QStringLiteral("Days"), QStringLiteral("放假天数"), QStringLiteral("Days")}});
    Label1 = NamedLabel("Label1", QStringLiteral("名称:"), this);
    H_Name = new QLineEdit(this);
    H_Name->setObjectName(QStringLiteral("H_Name"));
    platform::LimitTyping(H_Name, 50);
    Label2 = NamedLabel("Label2", QStringLiteral("起始日期:"), this);
    H_Date = Picker<QDateEdit>("H_Date", this);
    Label3 = NamedLabel("Label3", QStringLiteral("天数:"), this);
    H_Day = new QSpinBox(this);
    H_Day->setObjectName(QStringLiteral("H_Day"));
    H_Day->setRange(1, 100);
    // Text that is out of range when it is interpreted goes to the nearest limit instead of back
    // to the previous value: a typed 0 becomes 1.
    H_Day->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(H_Name, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(H_Date, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(H_Day, 2, 1);
    fields->setRowStretch(3, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(DB_Holiday, 1);
    body->addLayout(fields);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(ToolBar1);
    top->addLayout(body);
    resize(560, 360);

    connect(T_Insert, &QAction::triggered, this, &TFrmHoliday::T_InsertClick);
    connect(T_Edit, &QAction::triggered, this, &TFrmHoliday::T_EditClick);
    connect(T_Save, &QAction::triggered, this, &TFrmHoliday::T_SaveClick);
    connect(T_Cancel, &QAction::triggered, this, &TFrmHoliday::T_CancelClick);
    connect(T_Del, &QAction::triggered, this, &TFrmHoliday::T_DelClick);
    connect(DB_Holiday->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmHoliday::DB_HolidayChangeNodeEx);

    // FormCreate.
    setBrowsing(true);
    H_Date->setDate(platform::now().date());
    reopen(0);
    mode_ = 2;
}

void TFrmHoliday::showEvent(QShowEvent* event) {
    QSqlDatabase db = dm_.db();
    QString error;
    // Each showing of the window is logged. A failed log entry is reported but does not keep the
    // window from opening.
    if (!WriteOpLog(db, ResText(QStringLiteral("WriteOPLog8"), QStringLiteral("操作节假日设定")), &error))
        DatabaseErrorBox(error, this);
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    ApplyControlCaptions(this, kSection);
    // The action texts come from the FrmUser section, unlike the other texts of this window, so a
    // translation of them belongs there.
    ApplyActionCaptions({T_Insert, T_Del, T_Edit, T_Save, T_Cancel}, QStringLiteral("FrmUser"));
    DB_Holiday->applyCaptions(kSection);
    QDialog::showEvent(event);
}

int TFrmHoliday::currentId() const {
    return DB_Holiday->currentKey(QStringLiteral("Holidayid"));
}

// Reads the table again and selects the row with the given id; 0 is passed when no particular row
// is wanted.
void TFrmHoliday::reopen(int holidayid) {
    QString error;
    if (!dm_.Tabholiday.open(&error)) DatabaseErrorBox(error, this);
    DB_Holiday->selectKey(QStringLiteral("Holidayid"), holidayid);
}

void TFrmHoliday::setBrowsing(bool browsing) {
    H_Name->setReadOnly(browsing);
    H_Day->setReadOnly(browsing);
    T_Insert->setEnabled(browsing);
    T_Del->setEnabled(browsing);
    T_Edit->setEnabled(browsing);
    // While a row is edited mode_ is 2, so the loader would accept a row change. The locked grid
    // is what keeps the edited row current until T_SaveClick reads its id.
    DB_Holiday->setEnabled(browsing);
    T_Save->setEnabled(!browsing);
    T_Cancel->setEnabled(!browsing);
    if (!browsing) H_Name->setFocus();
}

void TFrmHoliday::DB_HolidayChangeNodeEx() {
    // During an insert the fields hold a row that is not in the table yet, and loading another
    // would overwrite it.
    if (mode_ == 1) return;
    const int row = DB_Holiday->currentSourceRow();
    if (row < 0) return;
    H_Name->setText(dm_.Tabholiday.fieldValue(row, QStringLiteral("Name")).toString());
    const QDate date =
        platform::ParseDateText(dm_.Tabholiday.fieldValue(row, QStringLiteral("BDate")).toString());
    // BDate is read as text; if it cannot be parsed, the picker keeps the date it had. Days is
    // limited to 1 to 100 by the spin box.
    if (date.isValid()) H_Date->setDate(date);
    H_Day->setValue(dm_.Tabholiday.fieldValue(row, QStringLiteral("Days")).toInt());
}

void TFrmHoliday::T_InsertClick() {
    // Set first, so that the loader is already blocked when the fields are filled with their start
    // values.
    mode_ = 1;
    H_Name->clear();
    H_Date->setDate(platform::now().date());
    H_Day->setValue(1);
    setBrowsing(false);
}

void TFrmHoliday::T_EditClick() {
    if (currentId() == 0) return;
    mode_ = 2;
    setBrowsing(false);
}

void TFrmHoliday::T_SaveClick() {
    if (!T_Save->isEnabled()) return;
    HolidayFields f;
    f.Name = H_Name->text();
    f.BDate = H_Date->date();
    // Takes over what is still being typed. A toolbar click need not move the focus out of the
    // spin box, so value() alone could return the number from before an unfinished entry.
    H_Day->interpretText();
    f.Days = H_Day->value();
    QSqlDatabase db = dm_.db();
    QString error;
    int id = 0;
    // Id 0 asks for a new row. On failure the window stays in its input state with the typed
    // values, ready for another try.
    if (!SaveHoliday(db, mode_ == 1 ? 0 : currentId(), f, &id, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // Must precede the reload below, which returns at once while mode_ is 1.
    mode_ = 2;
    setBrowsing(true);
    reopen(id);
    DB_HolidayChangeNodeEx();
}

void TFrmHoliday::T_CancelClick() {
    setBrowsing(true);
    mode_ = 2;
    // Puts the stored values of the current row back over what was typed.
    DB_HolidayChangeNodeEx();
}

void TFrmHoliday::T_DelClick() {
    const int id = currentId();
    if (id == 0) return;
    if (!ConfirmText(ResText(QStringLiteral("DeleteHoliday"), QStringLiteral("确定要删除该节日设定吗？")),
                     this))
        return;
    QSqlDatabase db = dm_.db();
    QString error;
    if (!DeleteHoliday(db, id, &error)) {
        DatabaseErrorBox(error, this);
        return;
    }
    // The deleted row is gone, so the table is reopened without asking for a particular one, and
    // whichever row is then current is loaded.
    reopen(0);
    DB_HolidayChangeNodeEx();
}

} // namespace rotaworks
