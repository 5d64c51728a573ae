// Forgotten punches: adds one punch at a time for one employee, each logged.
#include "records/UnitFInOut.h"

#include "Clock.h"
#include "DialogParts.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "records/LogSearch.h"
#include "records/PunchEdit.h"
#include "widgets/DeptWidgets.h"
#include "widgets/EmployeeCombo.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>

namespace rotaworks {

namespace {

// Adds a single punch for one employee and keeps the window open for the next. Choosing a
// department refills the employee box, and `S_OKClick` reads employee, type and moment and hands
// them to `AddHandPunch`. After a successful add S_OK is disabled, and the signals of the
// employee, date and time boxes enable it again, so a second click does not repeat the same punch.
// The type is passed by its position in `U_type`, which must match the order of `kTypeCodes`.
const QString kSection = QStringLiteral("FrmFInout");
// The record type codes in the order of the list.
const char* const kTypeCodes[] = {"I", "O", "i", "o", "0", "1"};

} // namespace

TFrmFInout::TFrmFInout(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmFInout"));
    setWindowTitle(QStringLiteral("忘记签到/签退处理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Label1 = NamedLabel("Label1", QStringLiteral("工作部门:"), this);
    U_Dept = new TDeptCombo(this);
    U_Dept->setObjectName(QStringLiteral("U_Dept"));
    Label2 = NamedLabel("Label2", QStringLiteral("员工编号:"), this);
    U_Code = new QComboBox(this);
    U_Code->setObjectName(QStringLiteral("U_Code"));
    platform::LimitDropDownRows(U_Code, 10);
    Label3 = NamedLabel("Label3", QStringLiteral("考勤状态:"), this);
    U_type = new QComboBox(this);
    U_type->setObjectName(QStringLiteral("U_type"));
    U_type->addItems({QStringLiteral("上班签到"), QStringLiteral("下班签退"), QStringLiteral("加班到"),
                      QStringLiteral("加班退"), QStringLiteral("外出"), QStringLiteral("外出回")});
    Label4 = NamedLabel("Label4", QStringLiteral("考勤时间:"), this);
    U_date = Picker<QDateEdit>("U_date", this);
    U_time = Picker<QTimeEdit>("U_time", this);
    U_time->setTime(QTime(8, 0, 0));
    S_OK = new QPushButton(QStringLiteral("增加(&A)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    // Without auto-default, Enter in one of the input fields does not press the button and add a
    // punch.
    S_OK->setAutoDefault(false);
    S_Exit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    S_Exit->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(U_Dept, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(U_Code, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(U_type, 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(U_date, 3, 1);
    grid->addWidget(U_time, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    grid->addLayout(buttons, 4, 0, 1, 3);
    platform::FixSize(this, sizeHint().expandedTo(QSize(322, 185)));

    connect(S_OK, &QPushButton::clicked, this, &TFrmFInout::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the department box is filled below, so a department chosen during the
    // filling already loads its employees.
    connect(U_Dept, &QComboBox::currentIndexChanged, this, &TFrmFInout::U_DeptChange);
    // A new employee, date or time may be added; the record type alone does not make a new punch.
    connect(U_Code, &QComboBox::currentIndexChanged, this, [this] { S_OK->setEnabled(true); });
    connect(U_date, &QDateEdit::dateChanged, this, [this] { S_OK->setEnabled(true); });
    connect(U_time, &QTimeEdit::timeChanged, this, [this] { S_OK->setEnabled(true); });

    // FormCreate.
    QString error;
    if (!dm_.ResetDeptUserQueries(&error)) DatabaseErrorBox(error, this);
    U_date->setDate(platform::now().date());
    QSqlDatabase db = dm_.db();
    // With no department list there is no saved department to select, so the constructor ends
    // here.
    if (!FillDeptComboOrWarn(db, U_Dept, this)) return;
    SelectSavedDept(U_Dept);
}

// Applies font and captions and rebuilds the type list on each showing, which puts the type back
// to the first entry. Employee, date and time are not set here, so values given by `Preset` before
// the window opens remain.
void TFrmFInout::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, kSection);
    QStringList current;
    for (int i = 0; i < U_type->count(); ++i)
        current << U_type->itemText(i);
    // Splits at any kind of line end, with "\r\n" as one break. "A\nB\n" gives A, B and an empty
    // part, which the loop below drops; an inner empty line keeps its place so that later entries
    // still match their codes.
    QStringList types = ResText(QStringLiteral("UType"), current.join(QLatin1Char('\n')))
                            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!types.isEmpty() && types.last().isEmpty())
        types.removeLast();
    U_type->clear();
    U_type->addItems(types);
    ApplyControlCaptions(this, kSection);
    U_type->setCurrentIndex(U_type->count() > 0 ? 0 : -1);
    QDialog::showEvent(event);
}

// Call it after the constructor, which sets today's date and may reload the employee box. An
// invalid date leaves the picker as it is. A later change of department clears the employee again.
void TFrmFInout::Preset(const QString& ucode, const QString& uname, const QDate& udate) {
    SelectEmployeeEntry(U_Code, ucode, uname);
    if (udate.isValid()) U_date->setDate(udate);
}

void TFrmFInout::U_DeptChange() {
    // An operator without departments has nobody to list, so the query is skipped and the box
    // stays unchanged.
    if (CZY.DeptIds.isEmpty()) return;
    QSqlDatabase db = dm_.db();
    std::vector<EmployeeEntry> employees;
    QString error;
    if (!EmployeesOfDepts(db, SelectedDeptIds(U_Dept), &employees, &error)) DatabaseErrorBox(error, this);
    FillEmployeeCombo(U_Code, employees);
    // No employee is preselected: the operator has to pick one, so a punch does not go to whoever
    // happens to be first.
    U_Code->setCurrentIndex(-1);
}

// Checks that an employee is chosen, writes the punch with its log row, and answers each outcome
// differently. Only a successful add disables S_OK; after a duplicate or an error the operator can
// correct the input or try again at once.
void TFrmFInout::S_OKClick() {
    const QString userid = ChosenUserid(U_Code);
    if (userid.isEmpty()) {
        WarningBox(
            ResText(QStringLiteral("SelectUser"), QStringLiteral("请选择要进行 “忘签到/签退处理” 的员工！")),
            this);
        return;
    }
    const int type = U_type->currentIndex();
    // Position 1 gives "O"; -1 or a position past the table gives an empty code instead of reading
    // outside the array.
    const QString code = type >= 0 && type < static_cast<int>(std::size(kTypeCodes))
                             ? QString::fromLatin1(kTypeCodes[type])
                             : QStringLiteral("");
    const QString checkTime = PickedMoment(U_date, U_time);
    QSqlDatabase db = dm_.db();
    QString error;
    const QString whys = ResText(QStringLiteral("RecordEditWhys1"), QStringLiteral("忘记签到/签退处理"));
    switch (AddHandPunch(db, userid, checkTime, code, whys, CZY.Name, &error)) {
    case PunchWrite::Added:
        S_OK->setEnabled(false);
        return;
    // A duplicate gets a warning of its own here because the operator entered this one punch on
    // purpose and must learn that it was not added.
    case PunchWrite::Duplicate:
        WarningBox(
            ResText(QStringLiteral("AddError"), QStringLiteral("增加记录失败，可能是该记录已经存在！")),
            this);
        return;
    case PunchWrite::Failed:
        DatabaseErrorBox(error, this);
        return;
    }
}

} // namespace rotaworks
