// The short-message dialog: reads, adds and deletes the messages of the current terminal.
#include "terminals/UnitMessage.h"

#include "Clock.h"
#include "DialogParts.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/TermMessages.h"
#include "terminal/TextEncoding.h"
#include "widgets/GridColumns.h"
#include "widgets/GridRows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {

constexpr int kFeatureUtf8 = 7;
const QString kSection = QStringLiteral("FrmMessage");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The buddy is the field that takes the focus for the label's shortcut. It has to exist already,
// which is why the constructor makes each field before its label.
QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Restores the cursor however an operation ends.
struct WaitCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. A copy of this object
    // would restore twice, hence the deleted copy operations.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The table is chosen once, here: the data module's if there is one, otherwise the dialog's own.
// The grid model made below is bound to that same table, so table_ must not be pointed elsewhere
// later.
TFrmMessage::TFrmMessage(TFrmMain* main)
    : QDialog(main, Qt::Dialog), main_(main), table_(DM ? &DM->MemMessage : &own_) {
    setObjectName(QStringLiteral("FrmMessage"));
    setWindowTitle(QStringLiteral("消息管理(适应于KR700)"));

    E_Flag = new QComboBox(this);
    E_Flag->setObjectName(QStringLiteral("E_Flag"));
    E_Flag->addItems({QStringLiteral("私人消息"), QStringLiteral("公共消息")});
    E_Userid = new QLineEdit(this);
    E_Userid->setObjectName(QStringLiteral("E_Userid"));
    E_Userid->setMaxLength(6);
    // Only the digits 0 to 9 (and backspace) get through.
    E_Userid->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), E_Userid));
    S_Date = dateEdit(this, "S_Date");
    E_Date = dateEdit(this, "E_Date");
    E_Text = new QLineEdit(this);
    E_Text->setObjectName(QStringLiteral("E_Text"));
    // Only a starting limit; showEvent sets it again for the current terminal and language.
    E_Text->setMaxLength(kMessageTextSize);
    auto* fields = new QGridLayout;
    fields->addWidget(label(this, "Label1", QStringLiteral("消息类型："), E_Flag), 0, 0);
    fields->addWidget(E_Flag, 0, 1);
    fields->addWidget(label(this, "Label2", QStringLiteral("员工编号："), E_Userid), 0, 2);
    fields->addWidget(E_Userid, 0, 3);
    fields->addWidget(label(this, "Label3", QStringLiteral("开始日期："), S_Date), 1, 0);
    fields->addWidget(S_Date, 1, 1);
    fields->addWidget(label(this, "Label4", QStringLiteral("结束日期："), E_Date), 1, 2);
    fields->addWidget(E_Date, 1, 3);
    fields->addWidget(label(this, "Label5", QStringLiteral("消息内容："), E_Text), 2, 0);
    fields->addWidget(E_Text, 2, 1, 1, 3);

    S_Add = button(this, "S_Add", QStringLiteral("增加消息"));
    S_Read = button(this, "S_Read", QStringLiteral("读取消息"));
    S_Delall = button(this, "S_Delall", QStringLiteral("删除全部消息"));
    S_Delsel = button(this, "S_Delsel", QStringLiteral("删除选择的消息"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {S_Add, S_Read, S_Delall, S_Delsel})
        buttons->addWidget(b);
    buttons->addStretch();

    // The grid is a chain: model_ reads the rows of *table_, columns_ arranges them into the seven
    // columns, and the view shows columns_. Code that writes to table_->rows directly goes round
    // the model and has to call model_->refresh() afterwards.
    model_ = new MemTableModel<MemMessageRow>(*table_, this);
    columns_ = new TGridColumns(QStringLiteral("cxGrid1DBTableView1"),
                                {{QStringLiteral("Message_id"), QStringLiteral("序号"), {}},
                                 {QStringLiteral("Message_Flag"), QStringLiteral("类型"), {}},
                                 {QStringLiteral("Ucode"), QStringLiteral("编号"), {}},
                                 {QStringLiteral("Uname"), QStringLiteral("姓名"), {}},
                                 {QStringLiteral("Message_SDate"), QStringLiteral("开始日期"), {}},
                                 {QStringLiteral("Message_EDate"), QStringLiteral("结束日期"), {}},
                                 {QStringLiteral("Message_Text"), QStringLiteral("消息内容"), {}}},
                                model_, this);
    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(columns_);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, which S_DelselClick depends on.
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->horizontalHeader()->setSectionsMovable(false);

    PB_ = new QProgressBar(this);
    PB_->setObjectName(QStringLiteral("PB_"));
    PB_->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into Qt's moving busy indicator; 0 to 1 leaves it empty
    // and still.
    PB_->setRange(0, 1);
    PB_->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(label(this, "Label6", QStringLiteral("消息列表："), cxGrid1DBTableView1));
    layout->addWidget(cxGrid1DBTableView1, 1);
    layout->addWidget(PB_);
    resize(720, 460);

    connect(E_Flag, &QComboBox::currentIndexChanged, this, &TFrmMessage::E_FlagChange);
    connect(S_Add, &QPushButton::clicked, this, &TFrmMessage::S_AddClick);
    connect(S_Read, &QPushButton::clicked, this, &TFrmMessage::S_ReadClick);
    connect(S_Delall, &QPushButton::clicked, this, &TFrmMessage::S_DelallClick);
    connect(S_Delsel, &QPushButton::clicked, this, &TFrmMessage::S_DelselClick);
}

// Prepares the inputs at each showing, since the language and the current terminal may differ from
// the last time.
void TFrmMessage::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    // The language text holds both entries in one string parted by line breaks. Their order
    // carries meaning: E_FlagChange takes entry 1 as the public message.
    const QString items =
        GetLangText(kSection, QStringLiteral("E_Flag.Items.Text"), QStringLiteral("私人消息\r\n公共消息"));
    {
        // Emptying and refilling the box changes its current index, which would run E_FlagChange
        // in between. With the signals held back, the state for entry 0 is set by hand below.
        const QSignalBlocker quiet(E_Flag);
        E_Flag->clear();
        // Accepts line breaks with or without a carriage return.
        E_Flag->addItems(items.split(QRegularExpression(QStringLiteral("\r?\n"))));
        E_Flag->setCurrentIndex(0);
    }
    E_Userid->setEnabled(true);
    const QDate today = platform::now().date();
    S_Date->setDate(today);
    E_Date->setDate(today);
    // UTF-8 terminals with a Chinese interface keep 32 characters.
    E_Text->setMaxLength(ModelSupports(MachineInfo.Model, kFeatureUtf8) &&
                                 CurrentLanguage().toUpper() == QLatin1String("CHINESE")
                             ? 32
                             : kMessageTextSize);
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing the dialog all pass through here, so the list is emptied each
// time. That matters because the table may be the data module's, which outlives the dialog.
void TFrmMessage::done(int result) {
    model_->clear();
    QDialog::done(result);
}

// Terminal 3 named Gate gives "3[Gate]".
QString TFrmMessage::caption() const {
    return QString::number(MachineInfo.ClientNumber) + QLatin1Char('[') + MachineInfo.Name + QLatin1Char(']');
}

// S_DelselClick uses these numbers directly as indexes into table_->rows, so the grid has to show
// the rows in the table's order.
std::vector<int> TFrmMessage::selectedRows() const {
    return SelectedGridRows(cxGrid1DBTableView1);
}

void TFrmMessage::E_FlagChange() {
    if (E_Flag->currentIndex() == 1) {
        // "0" stands for no particular employee: S_AddClick and S_ReadClick both skip the employee
        // lookup for it. The field is locked so that a public message keeps this number.
        E_Userid->setText(QStringLiteral("0"));
        E_Userid->setEnabled(false);
    } else {
        E_Userid->setEnabled(true);
    }
}

// True only when exactly one employee has the number. Both outputs are already written when the
// second row is looked for, so after false they may hold values and the caller has to clear them.
// The left join keeps an employee without a department, whose dept is then empty.
bool TFrmMessage::lookUpUser(const QString& userId, QString& dept, QString& name) {
    QSqlQuery q(main_->Database());
    if (!q.prepare(QStringLiteral(
            "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Dept.DeptName FROM Userinfo "
            "LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid WHERE Userinfo.Userid = :Userid")))
        return false;
    q.bindValue(QStringLiteral(":Userid"), userId);
    if (!q.exec() || !q.next()) return false;
    dept = q.value(QStringLiteral("DeptName")).toString();
    name = q.value(QStringLiteral("Name")).toString();
    // A second row means that the number is ambiguous, which counts as not found.
    return !q.next();
}

// Reads in two passes: the index first gives the rows with their slot and user number, then each
// row's text is fetched by its slot and the employee's name is added from the database. If the
// index can't be read, the second pass is skipped.
void TFrmMessage::S_ReadClick() {
    const platform::BusyButton busy(S_Read);
    const WaitCursor wait;
    model_->clear();
    const int64_t deviceId = MachineInfo.DeviceId;
    if (!ReadMessageIndex(*main_, caption(), deviceId)) {
        main_->InfoBox(MessageText("Msg103", "读取消息索引失败"));
    } else {
        const int n = static_cast<int>(table_->rows.size());
        // At least 1, because an empty index would otherwise give the range 0 to 0 and start the
        // busy indicator.
        PB_->setRange(0, std::max(n, 1));
        PB_->setValue(0);
        for (int i = 0; i < n; ++i) {
            QString text;
            // A reference, so the results go straight into the table. Nothing in the loop may add
            // or remove rows while it is held.
            MemMessageRow& row = table_->rows[static_cast<size_t>(i)];
            if (ReadMessageText(*main_, row.Message_id, deviceId, text)) {
                QString dept;
                QString name;
                // An unknown employee doesn't stop the reading: the message is kept with an empty
                // name and department.
                if (row.Ucode != QLatin1String("0") && !lookUpUser(row.Ucode, dept, name)) {
                    dept.clear();
                    name.clear();
                }
                row.Message_Text = text;
                row.Udept = dept;
                row.Uname = name;
            }
            // Counts the rows tried, not those read, so the bar reaches its end even if some texts
            // fail.
            PB_->setValue(i + 1);
        }
    }
    // The rows were changed behind the model's back, so the grid has to be told, on both paths.
    model_->refresh();
}

// The checks run from the cheapest to the dearest: empty fields, encoded length, the employee in
// the database, and only then the terminal.
void TFrmMessage::S_AddClick() {
    // Returns nothing, so "return refuse(...)" shows the message, puts the cursor in the field at
    // fault and leaves the method in one statement.
    const auto refuse = [this](const char* key, const char* text, QWidget* field) {
        main_->InfoBox(MessageText(key, text));
        field->setFocus();
    };
    if (E_Userid->text().isEmpty()) return refuse("Msg142", "消息资料输入不完整！", E_Userid);
    if (E_Text->text().isEmpty()) return refuse("Msg142", "消息资料输入不完整！", E_Text);
    // The terminal keeps 48 bytes of the text as it travels (UTF-8, or the PC's code page).
    if (EncodeTerminalText(E_Text->text()).size() > kMessageTextSize)
        return refuse("Msg188", "消息内容超过允许的范围！", E_Text);
    // Only a private message names an employee who has to exist.
    if (E_Userid->text() != QLatin1String("0")) {
        QSqlQuery q(main_->Database());
        if (!q.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = :Userid")))
            return refuse("Msg115", "输入的人员编号不存在，请检查！", E_Userid);
        q.bindValue(QStringLiteral(":Userid"), E_Userid->text());
        if (!q.exec() || !q.next()) return refuse("Msg115", "输入的人员编号不存在，请检查！", E_Userid);
    }
    // Declared outside the block so that the result outlives it. The block ends before the message
    // box opens, which gives the button and the normal cursor back first.
    bool ok = false;
    {
        const platform::BusyButton busy(S_Add);
        const WaitCursor wait;
        ok = AddMessage(*main_, caption(), MachineInfo.DeviceId,
                        {E_Userid->text(), S_Date->date(), E_Date->date(), E_Text->text()});
    }
    main_->InfoBox(ok ? MessageText("Msg141", "增加消息成功！") : MessageText("Msg140", "增加消息失败！"));
}

void TFrmMessage::S_DelselClick() {
    // Taken before the question is asked; the same row numbers serve both the deletion on the
    // terminal and the removal from the table.
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    if (!main_->ConfirmBox(MessageText("Msg145", " 确定要删除选中的消息吗？"))) return;
    PB_->setRange(0, static_cast<int>(rows.size()));
    PB_->setValue(0);
    bool ok = true;
    {
        const platform::BusyButton busy(S_Delsel);
        const WaitCursor wait;
        // Stops at the first slot that can't be deleted.
        for (size_t i = 0; i < rows.size() && ok; ++i) {
            // The terminal knows a message by its slot, not by its place in the grid, so row 2 may
            // well be slot 7.
            const int slot = table_->rows[static_cast<size_t>(rows[i])].Message_id;
            ok = DeleteMessage(*main_, slot, MachineInfo.DeviceId);
            if (ok) PB_->setValue(static_cast<int>(i) + 1);
        }
        if (ok) {
            // Done only after the loop, because erasing inside it would shift the rows still
            // waiting: with 1 and 3 selected, erasing 1 would turn old row 3 into row 2.
            EraseTableRows(*table_, rows);
            model_->refresh();
        }
    }
    main_->InfoBox(ok ? MessageText("Msg147", "删除消息完成！") : MessageText("Msg146", "删除消息失败！"));
}

void TFrmMessage::S_DelallClick() {
    if (!main_->ConfirmBox(MessageText("Msg148", " 确定要删除所有的消息吗？"))) return;
    bool ok = false;
    {
        const platform::BusyButton busy(S_Delall);
        const WaitCursor wait;
        // kAllMessages takes the place of a slot number, so one command covers the whole terminal
        // and no selection is needed.
        ok = DeleteMessage(*main_, kAllMessages, MachineInfo.DeviceId);
        model_->clear();
    }
    main_->InfoBox(ok ? MessageText("Msg147", "删除消息完成！") : MessageText("Msg146", "删除消息失败！"));
}

} // namespace polldesk
