// The state-switch dialog: one of the sixteen automatic attendance-state switches of the terminals.
#include "terminals/UnitSetStatus.h"

#include "Schema.h"
#include "app/CommandRun.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminals/WeekPeriodRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace polldesk {

namespace {

// Reads one of the numbered state-switch entries from a terminal, lets its state and fourteen
// weekday times be edited, and writes it to the terminals. The widgets and the terminal calls
// exchange a TFrmSetStatusValues: Values() collects it from the widgets, GetStatusSwitch() fills
// it and SetValues() puts it back. FormShow() has to run before the dialog is used, because the
// state list is filled there from tallydb::StatusCache and not in the constructor. Both click
// handlers do nothing until an entry number is chosen.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter
    // pressed in a picker could click one of them.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TFrmSetStatus::TFrmSetStatus(TFrmMain* main)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmSetStatus"));
    setWindowTitle(QStringLiteral("考勤状态自动切换设置"));

    C_sn = new QComboBox(this);
    C_sn->setObjectName(QStringLiteral("C_sn"));
    for (int n = 1; n <= 16; ++n)
        C_sn->addItem(QString::number(n));
    // The first addItem() on an empty combo box selects that item, so the selection is removed
    // again. Items are one above their index: entry 16 has index 15.
    C_sn->setCurrentIndex(-1);

    GroupBox1 = new QGroupBox(QStringLiteral("状态切换设置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    C_Status = new QComboBox(GroupBox1);
    C_Status->setObjectName(QStringLiteral("C_Status"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(label(GroupBox1, QStringLiteral("Label11"), QStringLiteral("考勤状态："), C_Status), 0,
                    0);
    grid->addWidget(C_Status, 0, 1, 1, 2);
    AddWeekPeriodRows(GroupBox1, grid, DayPickers);
    S_Set = button(GroupBox1, "S_Set", QStringLiteral("设置"));
    // The weekday rows take grid rows 1 to 7 below the state combo in row 0, which leaves row 8
    // for the button.
    grid->addWidget(S_Set, 8, 2);

    S_Get = button(this, "S_Get", QStringLiteral("获取"));
    S_Exit = button(this, "S_Exit", QStringLiteral("退出"));
    auto* top = new QHBoxLayout;
    top->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("设置序号："), C_sn));
    top->addWidget(C_sn, 1);
    top->addWidget(S_Get);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox1);
    layout->addLayout(bottom);

    connect(S_Get, &QPushButton::clicked, this, &TFrmSetStatus::S_GetClick);
    connect(S_Set, &QPushButton::clicked, this, &TFrmSetStatus::S_SetClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmSetStatus::S_ExitClick);
}

void TFrmSetStatus::FormShow() {
    ApplyFormLanguage(this);
    // The list is rebuilt on each call, so repeated calls add no duplicates and pick up changed
    // captions. An item's index is the position of its state in StatusCache.
    C_Status->clear();
    for (const tallydb::StatusEntry& entry : tallydb::StatusCache)
        C_Status->addItem(entry.StatusText);
    // Filling the list selected its first state; without this reset S_SetClick() would accept a
    // state nobody chose.
    C_Status->setCurrentIndex(-1);
}

TFrmSetStatusValues TFrmSetStatus::Values() const {
    TFrmSetStatusValues values;
    values.C_sn = C_sn->currentIndex();
    values.C_Status = C_Status->currentIndex();
    for (size_t i = 0; i < 14; ++i)
        values.pickers[i] = DayPickers[i]->time();
    return values;
}

void TFrmSetStatus::SetValues(const TFrmSetStatusValues& values) {
    C_sn->setCurrentIndex(values.C_sn);
    C_Status->setCurrentIndex(values.C_Status);
    for (size_t i = 0; i < 14; ++i)
        DayPickers[i]->setTime(values.pickers[i]);
}

void TFrmSetStatus::S_GetClick() {
    if (C_sn->currentIndex() < 0) return;
    S_Get->setEnabled(false);
    // Starts from the widgets, so the chosen entry number goes into the read. The widgets are
    // written only after success; a failed read leaves the user's input as it was.
    TFrmSetStatusValues values = Values();
    bool read = false;
    {
        // The link is held like a command's: no timer pass may open another one meanwhile.
        const BusyGuard busy;
        read = GetStatusSwitch(*main_, values);
    }
    if (read) SetValues(values);
    S_Get->setEnabled(true);
}

void TFrmSetStatus::S_SetClick() {
    // An index of -1 means nothing is selected. Writing needs both the state and the number, while
    // S_GetClick() needs just the number.
    if (C_Status->currentIndex() < 0 || C_sn->currentIndex() < 0) return;
    S_Set->setEnabled(false);
    SetStatusSwitchAll(*main_, Values());
    S_Set->setEnabled(true);
}

void TFrmSetStatus::S_ExitClick() {
    reject();
}

} // namespace polldesk
