// The door periods and door groups dialog, sent to every checked terminal.
#include "terminals/UnitSetGroup.h"

#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/MachineInfoFile.h"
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

// Builds the dialog for door periods 1 to 32 and door groups 2 to 16 and links its controls to the
// stored settings and the terminals. Picking a list entry fills the time pickers or the four slots
// from storage. Applying hands the whole dialog to the main form for a batch write, then stores
// the same period or group and leaves the dialog open. The list indexes tie it together: a period
// is its index plus 1, a group its index plus 2.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button in a QDialog is auto-default unless told otherwise, so Enter pressed in a
    // picker could start a batch write.
    b->setAutoDefault(false);
    return b;
}

// With `withNone` a blank entry takes index 0, so in a list from 1 to 32 the index equals the
// number. Without it the number is the index plus `first`: in the list from 2 to 16, index 0 is
// group 2.
QComboBox* numbers(QWidget* parent, const QString& name, int first, int last, bool withNone) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    if (withNone) c->addItem(QString());
    for (int n = first; n <= last; ++n)
        c->addItem(QString::number(n));
    // QComboBox selects the first entry as soon as it is added; this clears that, and the handlers
    // take -1 as nothing chosen.
    c->setCurrentIndex(-1);
    return c;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TFrmSetGroup::TFrmSetGroup(TFrmMain* main)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmSetGroup"));
    setWindowTitle(QStringLiteral("设置开门时间段/组"));

    gbSect = new QGroupBox(QStringLiteral("开门时间段设置"), this);
    gbSect->setObjectName(QStringLiteral("gbSect"));
    cbbSect = numbers(gbSect, QStringLiteral("cbbSect"), 1, 32, false);
    auto* sect = new QGridLayout(gbSect);
    sect->addWidget(cbbSect, 0, 0, 1, 3);
    // This call has to fill all fourteen entries of `DayPickers`, since the load and read loops
    // use them without a null check. Row 0 holds the list and row 8 the button, which leaves rows
    // 1 to 7 for the weekdays.
    AddWeekPeriodRows(gbSect, sect, DayPickers);
    S_ApplySect = button(gbSect, "S_ApplySect", QStringLiteral("设置"));
    sect->addWidget(S_ApplySect, 8, 2);

    gbGroup = new QGroupBox(QStringLiteral("组设置"), this);
    gbGroup->setObjectName(QStringLiteral("gbGroup"));
    cbbGroup = numbers(gbGroup, QStringLiteral("cbbGroup"), 2, 16, false);
    auto* grp = new QGridLayout(gbGroup);
    grp->addWidget(cbbGroup, 0, 0, 1, 2);
    for (int k = 0; k < 4; ++k) {
        GroupSlots[static_cast<size_t>(k)] =
            numbers(gbGroup, QStringLiteral("cbbGroup%1").arg(k + 1), 1, 32, true);
        grp->addWidget(label(gbGroup, QStringLiteral("LabelGroup%1").arg(k + 1),
                             QStringLiteral("时间段%1：").arg(k + 1)),
                       1 + k, 0);
        grp->addWidget(GroupSlots[static_cast<size_t>(k)], 1 + k, 1);
    }
    S_ApplyGrp = button(gbGroup, "S_ApplyGrp", QStringLiteral("设置"));
    grp->addWidget(S_ApplyGrp, 5, 1);

    S_Exit = button(this, "S_Exit", QStringLiteral("退出"));
    auto* right = new QVBoxLayout;
    right->addWidget(gbGroup);
    right->addStretch();
    right->addWidget(S_Exit);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(gbSect);
    layout->addLayout(right);

    // `activated` fires on a user's pick, even of the entry already shown, and not on
    // `setCurrentIndex`. Picking the same number again therefore reloads the stored values over
    // any edits.
    connect(cbbSect, &QComboBox::activated, this, &TFrmSetGroup::cbbSectChange);
    connect(cbbGroup, &QComboBox::activated, this, &TFrmSetGroup::cbbGroupChange);
    connect(S_ApplySect, &QPushButton::clicked, this, &TFrmSetGroup::S_ApplySectClick);
    connect(S_ApplyGrp, &QPushButton::clicked, this, &TFrmSetGroup::S_ApplyGrpClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmSetGroup::S_ExitClick);
}

void TFrmSetGroup::FormShow() {
    ApplyFormLanguage(this);
}

void TFrmSetGroup::cbbSectChange() {
    if (cbbSect->currentIndex() >= 0) LoadDoorPeriod(cbbSect->currentIndex() + 1);
}

void TFrmSetGroup::cbbGroupChange() {
    if (cbbGroup->currentIndex() >= 0) LoadGroup(cbbGroup->currentIndex() + 2);
}

WeekPickers TFrmSetGroup::pickerTimes() const {
    WeekPickers times;
    for (size_t i = 0; i < 14; ++i)
        times[i] = DayPickers[i]->time();
    return times;
}

// The times start as what the pickers show, so an entry the loader leaves alone stays unchanged on
// screen. The `polldesk::` prefix is needed because the member of the same name hides the free
// function.
void TFrmSetGroup::LoadDoorPeriod(int period) {
    WeekPickers times = pickerTimes();
    polldesk::LoadDoorPeriod(period, times);
    for (size_t i = 0; i < 14; ++i)
        DayPickers[i]->setTime(times[i]);
}

// The four numbers serve directly as list indexes, because the blank entry at index 0 shifts
// period 1 to index 1: a stored 5 shows period 5, and 0 shows a blank slot.
void TFrmSetGroup::LoadGroup(int group) {
    const std::array<int, 4> chosen = polldesk::LoadGroup(group);
    for (size_t k = 0; k < 4; ++k)
        GroupSlots[k]->setCurrentIndex(chosen[k]);
}

void TFrmSetGroup::SaveDoorPeriod(int period) {
    polldesk::SaveDoorPeriod(period, pickerTimes());
}

// Slots are passed on as text, so a blank or unchosen one arrives as an empty string.
void TFrmSetGroup::SaveGroup(int group) {
    std::array<QString, 4> texts;
    for (size_t k = 0; k < 4; ++k)
        texts[k] = GroupSlots[k]->currentText();
    polldesk::SaveGroup(group, texts);
}

// Hands over raw list indexes, not period or group numbers; -1 means nothing is chosen.
TFrmSetGroupValues TFrmSetGroup::Values() const {
    TFrmSetGroupValues values;
    values.cbbSect = cbbSect->currentIndex();
    values.pickers = pickerTimes();
    values.cbbGroup = cbbGroup->currentIndex();
    for (size_t k = 0; k < 4; ++k)
        values.cbbGroupSlots[k] = GroupSlots[k]->currentIndex();
    return values;
}

// The index is taken before the batch, so the period stored afterwards is the one chosen at the
// click. The outcome of the batch is not consulted: the period is stored either way.
void TFrmSetGroup::S_ApplySectClick() {
    const int index = cbbSect->currentIndex();
    if (index < 0) return;
    S_ApplySect->setEnabled(false);
    main_->BatchSetDoorPeriods(*this);
    S_ApplySect->setEnabled(true);
    SaveDoorPeriod(index + 1);
}

void TFrmSetGroup::S_ApplyGrpClick() {
    const int index = cbbGroup->currentIndex();
    if (index < 0) return;
    S_ApplyGrp->setEnabled(false);
    main_->BatchSetGroups(*this);
    S_ApplyGrp->setEnabled(true);
    SaveGroup(index + 2);
}

void TFrmSetGroup::S_ExitClick() {
    reject();
}

} // namespace polldesk
