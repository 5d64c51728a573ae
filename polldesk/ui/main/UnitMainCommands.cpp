// The everyday terminal commands: clock, initialise, record downloads, clearing the records, door
// and administrators, and the connect-and-identify test.
#include "main/UnitMain.h"

#include "app/CommandRun.h"
#include "records/OldDates.h"
#include "records/RecordDownload.h"
#include "terminal/BasicCommands.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminals/TerminalList.h"

namespace polldesk {

namespace {
// Sends the everyday commands to the terminals. Clock, initialise, download and clear each fill a
// TCommandRun, whose step does the work for one terminal, and hand it to CommandRun; door,
// administrators and the test go through SingleTerminalCommand with the selected list item. Both
// routes take this window as their host. Steps that depend on the model read the shared
// MachineInfo, so the model must be known before they look at it.
constexpr int kFeatureDoor = 5;
constexpr int kFeatureNewTimeFormat = 11;
} // namespace

void TFrmMain::S_SyncTimeClick() {
    TCommandRun run;
    run.step = [this](int, const QString& caption, int64_t deviceId) {
        return SetDeviceTime(*this, caption, deviceId);
    };
    run.readModel = true;
    run.startText = MessageText("Msg41", "同步考勤机时间...");
    run.endText = MessageText("Msg43", "同步考勤机完成");
    run.stoppable = false;
    run.after = [this] { UpdateDeviceType(*this); };
    CommandRun(*this, run);
}

void TFrmMain::S_InitClick() {
    TCommandRun run;
    run.step = [this](int, const QString& caption, int64_t deviceId) {
        return InitDevice(*this, caption, deviceId);
    };
    run.defaultOk = false;
    run.startText = MessageText("Msg44", "初始化考勤机...");
    run.endText = MessageText("Msg45", "初始化考勤机完成");
    CommandRun(*this, run);
}

bool TFrmMain::downloadStep(int, const QString& caption, int64_t deviceId, bool all) {
    // The branch depends on MachineInfo.Model, so each run that uses this step sets readModel.
    // With feature 11 the two flags are set by hand and BackupOldDates is not called.
    if (ModelSupports(MachineInfo.Model, kFeatureNewTimeFormat)) {
        MachineInfo.DatesChecked = 1;
        MachineInfo.NewTimeFormat = 1;
    } else {
        // When the dates cannot be set aside, this download goes on as for a corrected terminal.
        QString error;
        if (!BackupOldDates(*this, &error))
            AppendInfo(MemoTimeStamp() + caption + MessageText("DateFixError", "考勤日期校正失败：") + error);
    }
    // Reading just the new records requires DatesChecked. With all false, a feature 11 terminal
    // has DatesChecked 1 and gets DownloadNewRecords; a terminal whose DatesChecked is still 0
    // here has all its records read, even from S_ReadNewRecClick.
    if (all || !MachineInfo.DatesChecked) return DownloadAllRecords(*this, caption, deviceId);
    return DownloadNewRecords(*this, caption, deviceId);
}

void TFrmMain::downloadRun(bool all) {
    TCommandRun run;
    run.step = [this, all](int item, const QString& caption, int64_t deviceId) {
        return downloadStep(item, caption, deviceId, all);
    };
    run.readModel = true;
    run.readParams = true;
    run.perTerminalProgress = false;
    run.perTerminalText = MessageText("Msg61", "读取考勤记录...");
    run.endText = MessageText("Msg63", "读取考勤记录完成");
    CommandRun(*this, run);
}

void TFrmMain::S_ReadNewRecClick() {
    downloadRun(false);
}
void TFrmMain::S_ReadRecClick() {
    downloadRun(true);
}

void TFrmMain::S_DelRecClick() {
    TCommandRun run;
    run.step = [this](int, const QString& caption, int64_t deviceId) {
        return ClearRecords(*this, caption, deviceId);
    };
    run.defaultOk = false;
    run.startText = MessageText("Msg118", "清除考勤记录...");
    run.endText = MessageText("Msg122", "清除考勤记录完成");
    CommandRun(*this, run);
}

void TFrmMain::S_OpenDoorClick() {
    SingleTerminalCommand(
        *this, cxListView1->SelectedItem(),
        [this](int item, const QString& caption, int64_t deviceId) {
            // The model has to be fetched first, because the door check below reads
            // MachineInfo.Model; without it the command fails here.
            if (!GetDeviceModelCached(*this, item, caption, deviceId)) return false;
            if (ModelSupports(MachineInfo.Model, kFeatureDoor)) return OpenDoor(*this, caption, deviceId);
            AppendInfo(MemoTimeStamp() + caption + MessageText("Msg99", "该机型无此功能") +
                       MachineInfo.Model);
            // A model without a door function is reported in the memo but does not count as a
            // failed command.
            return true;
        },
        true);
}

void TFrmMain::S_ClearMGClick() {
    // The item is taken before the question, so the command goes to the terminal that was selected
    // when the button was clicked. With no selection nothing is asked.
    const int item = cxListView1->SelectedItem();
    if (item < 0) return;
    // Passing false makes Cancel the default answer.
    if (!ConfirmBox(MessageText("Msg162", "确定要清除设备上的管理员吗？"), false)) return;
    SingleTerminalCommand(*this, item, [this](int, const QString& caption, int64_t deviceId) {
        return ClearAdmin(*this, caption, deviceId);
    });
}

bool TFrmMain::TestSelectedTerminal() {
    return SingleTerminalCommand(
        *this, cxListView1->SelectedItem(),
        [this](int item, const QString& caption, int64_t deviceId) {
            return GetDeviceModelCached(*this, item, caption, deviceId);
        },
        true);
}

} // namespace polldesk
