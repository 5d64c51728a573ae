// The real-time monitor (Timer1), the scheduled download (Timer3) with its dialog, and the ribbon's
// tab change that switches the monitor off.
#include "main/UnitMain.h"

#include "Clock.h"
#include "DateText.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "records/AutoDownload.h"
#include "records/RecordGrid.h"
#include "records/UnitAutoDown.h"
#include "terminal/BasicCommands.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/TerminalSelect.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace polldesk {

namespace {
// Downloads new records without a click, in two ways. Timer1 repeats passes while the monitor is
// on and its tab is in front; Timer3 ticks until nextDown_ is due and then runs one pass over the
// terminals. Both walk the terminals with downloadStep inside a PassScope, which locks the window
// and holds BusyFlag, so that passes and other commands keep out of each other's way. Each timer
// is stopped during its own pass and armed again afterwards.
constexpr int kFeatureStatusPoll = 12;
constexpr int kMonitorReadTimeoutMs = 3000;

QString nowText() {
    return platform::DateTimeText(platform::now());
}

// The lock and busy state of a timer's pass, released whatever way the pass ends.
class PassScope {
public:
    explicit PassScope(CoreHost& host) : host_(host) {
        host_.SetWindowLocked(true);
        host_.SetProgress(0, 0);
        BusyFlag = 1;
        host_.SetStopEnabled(true);
    }
    ~PassScope() {
        BusyFlag = 0;
        host_.SetStopEnabled(false);
        host_.SetWindowLocked(false);
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    CoreHost& host_;
};
} // namespace

void TFrmMain::S_StartClick() {
    if (BusyFlag) {
        // The monitor stays off: the buttons go back to their state.
        S_End->setChecked(true);
        AppendInfo(MemoTimeStamp() + MessageText("Msg111", "正在执行其他操作，本次定时下载被忽略！"));
        return;
    }
    S_Start->setChecked(true);
    // From here on MonitorRunning() is true, since it looks at this button.
    S_Start->setEnabled(false);
    S_End->setEnabled(true);
    E_Start->setText(nowText());
    E_End->clear();
    // The counters must hold numbers, because IncreaseCounter refuses any other text.
    E_IN->setText(QStringLiteral("0"));
    E_Out->setText(QStringLiteral("0"));
    E_Other->setText(QStringLiteral("0"));
    QSqlQuery q(Database());
    E_UserCount->setText(q.exec(QStringLiteral("SELECT count(*) AS Usercount FROM Userinfo")) && q.next()
                             ? q.value(0).toString()
                             : QString());
    Timer1->start();
}

// BusyFlag is not touched, so a pass under way is not cut short here; at its end it finds the
// monitor off and does not start Timer1 again.
void TFrmMain::S_EndClick() {
    S_Start->setEnabled(true);
    S_End->setChecked(true);
    S_End->setEnabled(false);
    E_End->setText(nowText());
    Timer1->stop();
}

void TFrmMain::Timer1Timer() {
    // Stopped first so that no second tick can arrive during a long pass. If another operation is
    // busy, the pass is skipped and the timer simply starts again below.
    Timer1->stop();
    clientReadTimeoutMs = kMonitorReadTimeoutMs;
    if (!BusyFlag) {
        const PassScope scope(*this);
        const QString reading = MessageText("Msg61", "读取考勤记录...");
        SetStatusText(reading);
        TTerminalWalk walk;
        walk.step = [this](int item, const QString& caption, int64_t deviceId) {
            return downloadStep(item, caption, deviceId, false);
        };
        walk.afterStep = [this](int item, int64_t deviceId) {
            if (!ModelSupports(MachineInfo.Model, kFeatureStatusPoll)) return;
            const int state = GetDeviceState(*this, deviceId);
            // State 2 gets its own image and is written as online here; MarkTerminal handles the
            // rest, with 1 as online and any other value as offline.
            if (state == 2) {
                SetTerminalSubItem(item, SubOnline, QStringLiteral("1"));
                SetTerminalImage(item, ImageOnlineStatusBit);
            } else {
                MarkTerminal(*this, item, state == 1);
            }
        };
        walk.readModel = true;
        walk.readParams = true;
        walk.perTerminalProgress = false;
        walk.perTerminalText = reading;
        walk.perTerminalMemo = false;
        WalkTerminals(*this, walk);
        SetStatusText(BusyFlag ? MessageText("Msg63", "读取考勤记录完成")
                               : MessageText("Msg110", "结束当前操作"));
    }
    // The setting is in seconds and the timeout in milliseconds, so 5 becomes 5000. The shorter
    // monitor timeout applies to the pass alone.
    clientReadTimeoutMs = Settings.NET_RespTimeout * 1000;
    // Checked anew, because the monitor may have been switched off or the tab changed during the
    // pass.
    if (MonitorRunning() && dxRibbon1->currentWidget() == dxRibbon1Tab2) Timer1->start();
}

bool TFrmMain::ScheduleAutoDownload(QString* error) {
    // Disarming comes first, so each early return leaves no download pending. False means that the
    // setting could not be read; having nothing to schedule is still a success.
    nextDown_ = QDateTime();
    Timer3->stop();
    TAutoDownSetting setting;
    if (!ReadAutoDownSetting(Database(), &setting, error)) return false;
    if (!setting.exists || !setting.IsAutoDownRec) return true;
    const TDownTimes times = ReadDownTimes(setting.DownRecTime);
    // Said once for a stored text, not again at every arming after a pass.
    if (!times.unreadable.isEmpty() && setting.DownRecTime != reportedDownRecTime_)
        AppendInfo(MemoTimeStamp() + MessageText("BadDownRecTime", "定时下载时间无法识别，已跳过：") +
                   times.unreadable.join(QLatin1Char(' ')));
    // Stored even when all times were readable, so an unreadable text that comes back after a good
    // one is reported again.
    reportedDownRecTime_ = setting.DownRecTime;
    // The qualifier is needed because the method NextDownTime hides the free function of that
    // name.
    const auto next = polldesk::NextDownTime(times.times, platform::now());
    if (!next) return true;
    nextDown_ = *next;
    Timer3->start();
    return true;
}

QString TFrmMain::NextDownTime() const {
    return nextDown_.isValid() ? nextDown_.time().toString(QStringLiteral("HH:mm")) : QString();
}

void TFrmMain::Timer3Timer() {
    switch (CheckDownloadDue(nextDown_, platform::now())) {
    case DownloadDue::NotYet:
        return;
    // A missed time is not made up for; the next one is scheduled below.
    case DownloadDue::Missed:
        break;
    case DownloadDue::Due:
        if (!BusyFlag && !MonitorRunning())
            scheduledPass();
        else
            AppendInfo(MemoTimeStamp() + MessageText("Msg111", "正在执行其他操作，本次定时下载被忽略！"));
        break;
    }
    QString error;
    if (!ScheduleAutoDownload(&error)) AppendInfo(MemoTimeStamp() + error);
}

void TFrmMain::scheduledPass() {
    // Timer3 stays off for the whole pass; the caller arms it again through ScheduleAutoDownload.
    Timer3->stop();
    const PassScope scope(*this);
    const QString reading = MessageText("Msg61", "读取考勤记录...");
    SetStatusText(reading);
    AppendInfo(MemoTimeStamp() + reading);
    TTerminalWalk walk;
    walk.step = [this](int item, const QString& caption, int64_t deviceId) {
        return downloadStep(item, caption, deviceId, false);
    };
    walk.readModel = true;
    walk.readParams = true;
    // The schedule covers terminals without a check mark as well.
    walk.checkedOnly = false;
    walk.perTerminalProgress = false;
    walk.perTerminalText = reading;
    WalkTerminals(*this, walk);
    const QString end =
        BusyFlag ? MessageText("Msg63", "读取考勤记录完成") : MessageText("Msg110", "结束当前操作");
    SetStatusText(end);
    AppendInfo(MemoTimeStamp() + end);
}

void TFrmMain::S_AutoDownClick() {
    TFrmAutoDown dialog(this);
    dialog.exec();
}

void TFrmMain::dxRibbon1TabChanged(int index) {
    // An index of -1 gives a null page, which matches no tab and so ends up at the memo view.
    QWidget* tab = dxRibbon1->widget(index);
    // Only the records tab keeps its search; any other tab closes it, and the grid is empty when
    // the records tab is shown again.
    if (tab != dxRibbon1Tab4) {
        recordGrid_->closeQuery();
        S_Export->setEnabled(false);
    }
    if (tab == dxRibbon1Tab2) {
        showView(cxGrid1);
        if (MonitorRunning()) Timer1->start();
        return;
    }
    // Leaving the monitor's tab ends the monitor fully, buttons and end time included, so coming
    // back does not resume it.
    if (MonitorRunning()) S_EndClick();
    Timer1->stop();
    if (tab == dxRibbon1Tab3) {
        showView(Panel2);
        cxTreeView1Click();
    }
    else if (tab == dxRibbon1Tab4)
        showView(cxGrid3);
    else {
        // The disk list is fresh whenever the USB tab comes to the front.
        if (tab == dxRibbon1Tab5) U_RefreshClick();
        showView(cx_info);
    }
}

} // namespace polldesk
