// The main window's parameter commands: terminal parameters, bells, door periods and groups,
// state names and the state switch, the batch setter that sends one dialog's settings to every
// checked terminal, and the extended parameter block of K70 and K7P terminals.
#include "main/UnitMain.h"

#include "app/CommandRun.h"
#include "terminal/ExtParams.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfoFile.h"
#include "terminal/Schedules.h"
#include "terminals/UnitSet.h"
#include "terminals/UnitSetGroup.h"
#include "terminals/UnitSetRing.h"
#include "terminals/UnitSetStatus.h"
#include "terminals/UnitStatus.h"
#include "widgets/Ribbon.h"

#include <QAction>
#include <QToolBar>

namespace polldesk {

namespace {

// Batch runs put one of these two numbers in the run's feature; the parameter and state-list runs
// pass 0 instead.
constexpr int kFeatureBells = 1;
constexpr int kFeatureDoors = 10;

// A batch-setter run: model first, OK the default answer, progress per terminal, stoppable, the
// window not locked (it starts from a modal dialog).
TCommandRun batchRun(const char* startKey, const char* startText, const char* endKey, const char* endText,
                     int feature, TerminalStep step) {
    TCommandRun run;
    // The step arrives by value, so it is moved into the run. The lambdas given here carry a whole
    // copy of a dialog's settings, which would otherwise be copied once more.
    run.step = std::move(step);
    run.readModel = true;
    run.feature = feature;
    run.defaultOk = true;
    run.startText = MessageText(startKey, startText);
    run.endText = MessageText(endKey, endText);
    run.lockWindow = false;
    return run;
}

} // namespace

// The action pointers stay local and are not kept as members, so nothing greys these buttons
// through them. Four of the five slots therefore check for themselves that a terminal is checked.
void TFrmMain::buildRibbonParams() {
    QToolBar* params = ribbonGroup(dxRibbon1Tab1, "dxBarManager1Bar3", QStringLiteral("参数设置"));
    QAction* set =
        largeButton(this, params, "S_Set", QStringLiteral("考勤机参数"), QStyle::SP_FileDialogInfoView);
    QAction* ring =
        largeButton(this, params, "S_SetRing", QStringLiteral("打铃设置"), QStyle::SP_MediaVolume);
    QAction* group = largeButton(this, params, "S_SetGroup", QStringLiteral("时段/组 设置"),
                                 QStyle::SP_FileDialogListView);
    QAction* state = largeButton(this, params, "S_State", QStringLiteral("设置考勤状态"),
                                 QStyle::SP_FileDialogDetailedView);
    QAction* status =
        largeButton(this, params, "S_Status", QStringLiteral("状态自动切换设置"), QStyle::SP_BrowserReload);
    connect(set, &QAction::triggered, this, &TFrmMain::S_SetClick);
    connect(ring, &QAction::triggered, this, &TFrmMain::S_SetRingClick);
    connect(group, &QAction::triggered, this, &TFrmMain::S_SetGroupClick);
    connect(state, &QAction::triggered, this, &TFrmMain::S_StateClick);
    connect(status, &QAction::triggered, this, &TFrmMain::S_StatusClick);
}

// Refuses to open when no terminal is checked, since the settings go to the checked ones. The
// dialog lives on the stack and is gone when exec returns, so anything needed afterwards has to be
// copied out of it, as BatchSetParameters does.
void TFrmMain::S_SetClick() {
    if (CheckedTerminalCount() == 0) {
        InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return;
    }
    TFrmSet dialog(this);
    // FormShow is called by hand before exec, so what it prepares is in place before the dialog
    // starts taking input.
    dialog.FormShow();
    dialog.exec();
}

void TFrmMain::S_SetRingClick() {
    if (CheckedTerminalCount() == 0) {
        InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return;
    }
    TFrmSetRing dialog(this);
    dialog.FormShow();
    dialog.exec();
}

void TFrmMain::S_SetGroupClick() {
    if (CheckedTerminalCount() == 0) {
        InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return;
    }
    TFrmSetGroup dialog(this);
    dialog.FormShow();
    dialog.exec();
}

// Opens with no terminal checked as well, unlike the other four commands here.
void TFrmMain::S_StateClick() {
    TFrmStatus dialog(this);
    dialog.FormShow();
    dialog.exec();
}

void TFrmMain::S_StatusClick() {
    if (CheckedTerminalCount() == 0) {
        InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return;
    }
    TFrmSetStatus dialog(this);
    dialog.FormShow();
    dialog.exec();
}

// Each run sends what the dialog showed when it started, so every terminal of the run gets the
// same settings even if the dialog is changed meanwhile.
void TFrmMain::BatchSetParameters(TFrmSet& dialog) {
    const TFrmSetValues values = dialog.Values();
    CommandRun(*this, batchRun("Msg59", "设置考勤机参数...", "Msg60", "设置考勤机高级参数完成", 0,
                               [this, values](int, const QString& caption, int64_t deviceId) {
                                   // The inner callback refers to the copy of the settings held by
                                   // the outer lambda. It is valid only as long as that step
                                   // exists, so it must not be stored for later use.
                                   return SetDeviceParams(*this, caption, deviceId, values,
                                                          [&values] { SaveKRParams(values); });
                               }));
}

void TFrmMain::BatchSetBellTimes(TFrmSetRing& dialog) {
    const TFrmSetRingValues values = dialog.Values();
    CommandRun(*this, batchRun("Msg50", "设置打铃时间...", "Msg51", "设置打铃时间完成", kFeatureBells,
                               [this, values](int, const QString& caption, int64_t deviceId) {
                                   return SetRingTimes(*this, caption, deviceId, values);
                               }));
}

// Shares its dialog and value type with BatchSetGroups. Each takes the full set of values but
// sends it through its own function, so periods and groups are two separate runs, both under
// kFeatureDoors.
void TFrmMain::BatchSetDoorPeriods(TFrmSetGroup& dialog) {
    const TFrmSetGroupValues values = dialog.Values();
    CommandRun(*this, batchRun("Msg53", "设置开门时间段...", "Msg54", "设置开门时间段完成", kFeatureDoors,
                               [this, values](int, const QString& caption, int64_t deviceId) {
                                   return SetDoorTimeZone(*this, caption, deviceId, values);
                               }));
}

void TFrmMain::BatchSetGroups(TFrmSetGroup& dialog) {
    const TFrmSetGroupValues values = dialog.Values();
    CommandRun(*this, batchRun("Msg55", "设置组...", "Msg56", "设置组完成", kFeatureDoors,
                               [this, values](int, const QString& caption, int64_t deviceId) {
                                   return SetGroup(*this, caption, deviceId, values);
                               }));
}

// Takes no dialog and captures no values: SetStatusList is given only the terminal. Unlike in the
// other batch runs, the list is therefore not fixed here when the run starts.
void TFrmMain::BatchSetStatusList() {
    CommandRun(*this, batchRun("Msg168", "设置终端状态列表...", "Msg169", "设置终端状态列表完成", 0,
                               [this](int, const QString& caption, int64_t deviceId) {
                                   return SetStatusList(*this, caption, deviceId);
                               }));
}

// The namespace must be spelled out in these four wrappers. Inside the class the plain name finds
// the member first, which hides the free function of the same name, and the call with the extra
// window argument would not compile.
bool TFrmMain::GetExtPassword(const QString& caption, QString& password, int64_t deviceId) {
    return polldesk::GetExtPassword(*this, caption, password, deviceId);
}

bool TFrmMain::SetExtPassword(const QString& caption, const QString& password, int64_t deviceId) {
    return polldesk::SetExtPassword(*this, caption, password, deviceId);
}

// Both cards come back through the reference parameters, in the order in which SetManagementCards
// takes them. Keep the two orders alike, because swapped strings would still compile.
bool TFrmMain::GetManagementCards(const QString& caption, QString& card1, QString& card2, int64_t deviceId) {
    return polldesk::GetManagementCards(*this, caption, card1, card2, deviceId);
}

bool TFrmMain::SetManagementCards(const QString& caption, const QString& card1, const QString& card2,
                                  int64_t deviceId) {
    return polldesk::SetManagementCards(*this, caption, card1, card2, deviceId);
}

} // namespace polldesk
