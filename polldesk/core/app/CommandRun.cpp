// Runs one command over every checked terminal, opening and closing each link, with busy and stop.
#include "app/CommandRun.h"

#include "app/Globals.h"
#include "app/LangText.h"
#include "link/Command.h"
#include "link/Link.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/ParamBlocks.h"
#include "terminal/TerminalSelect.h"

namespace polldesk {

// The default is decoded as UTF-8 because callers pass Chinese literals; keys are plain Latin-1.
QString MessageText(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Message"), QString::fromLatin1(key), QString::fromUtf8(def));
}

// Saving the previous value lets a guard sit inside a longer operation: a flag that was 1 before
// is 1 again afterwards, not 0.
BusyGuard::BusyGuard() : previous_(BusyFlag) {
    BusyFlag = 1;
}
BusyGuard::~BusyGuard() {
    BusyFlag = previous_;
}

namespace {

// The end steps of a run, whatever way it leaves.
class RunScope {
public:
    // CommandRun builds this only after the confirmation, so a cancelled run never locks the
    // window.
    RunScope(CoreHost& host, const TCommandRun& run) : host_(host), run_(run) {
        if (run_.lockWindow) host_.SetWindowLocked(true);
    }
    // Covers every exit, an exception from the step included. After a normal run CommandRun has
    // already made these calls itself, so they must bear being repeated.
    ~RunScope() {
        BusyFlag = 0;
        host_.SetStopEnabled(false);
        if (run_.lockWindow) host_.SetWindowLocked(false);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CoreHost& host_;
    // Held by reference: the run must outlive the scope, as the parameter of CommandRun does.
    const TCommandRun& run_;
};

void reportLine(CoreHost& host, const QString& text) {
    host.AppendInfo(MemoTimeStamp() + text);
}

} // namespace

// A terminal that fails is marked and the walk goes on to the next one. Every path that leaves an
// iteration after a successful open must call CloseDevice, and each processed terminal advances
// the progress once.
void WalkTerminals(CoreHost& host, const TTerminalWalk& walk) {
    // Reads BusyFlag afresh at each call. The caller of a stoppable walk must set the flag
    // beforehand, or the walk ends before its first terminal.
    const auto stopped = [&] { return walk.stoppable && !BusyFlag; };
    const auto skipStep = [&] {
        if (walk.perTerminalProgress) host.StepProgress();
    };
    for (int i = 0; i < host.TerminalCount(); ++i) {
        if (stopped()) break;
        ProcessMessages();
        // Handling the waiting events may have run the Stop button or changed the list, so both
        // the flag and the item count are tested again before item i is touched.
        if (stopped()) break;
        if (i >= host.TerminalCount()) break;
        if (walk.checkedOnly && !host.TerminalChecked(i)) continue;
        const QString caption = host.TerminalCaption(i);
        if (!walk.perTerminalText.isEmpty()) {
            const QString text =
                walk.perTerminalTextFirst ? walk.perTerminalText + caption : caption + walk.perTerminalText;
            host.SetStatusText(text);
            if (walk.perTerminalMemo) reportLine(host, text);
        }
        SelectTerminal(host, i);
        // Taken once after the selection, so the reads, the step and afterStep all get the same
        // id.
        const int64_t deviceId = MachineInfo.DeviceId;
        if (!OpenDevice(host)) {
            if (walk.perTerminalMemo)
                ReportCommand(host, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
            skipStep();
            MarkTerminal(host, i, false);
            // Reset by hand, since this path leaves without CloseDevice.
            LinkOpenFlag = 0;
            continue;
        }
        bool ready = true;
        if (walk.readModel) ready = GetDeviceModelCached(host, i, caption, deviceId);
        if (ready && walk.readParams) {
            // The block is dropped after the read; only its success decides whether the step runs.
            BasicParamBlock block{};
            ready = GetDeviceParamsCached(host, i, caption, block, deviceId);
        }
        if (!ready) {
            skipStep();
            MarkTerminal(host, i, false);
            CloseDevice(host);
            continue;
        }
        if (walk.feature != 0 && !ModelSupports(MachineInfo.Model, walk.feature)) {
            host.AppendInfo(MemoTimeStamp() + caption + MessageText("Msg99", "该机型无此功能") +
                            MachineInfo.Model);
            skipStep();
            CloseDevice(host);
            continue;
        }
        const bool ok = walk.step(i, caption, deviceId);
        // A command that failed because the run was stopped did reach its terminal: the operator's
        // Stop, or a transfer that ended the run at its first failure under `AutoDisconnect`.
        MarkTerminal(host, i, ok || stopped());
        // Called whatever the step returned, and before CloseDevice because it still needs the
        // link.
        if (walk.afterStep) walk.afterStep(i, deviceId);
        CloseDevice(host);
        skipStep();
    }
}

bool CommandRun(CoreHost& host, const TCommandRun& run) {
    const int checked = CheckedTerminalCount(host);
    if (checked == 0) {
        host.InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return false;
    }
    // Each caption gets its own line inside the question: checked items A and B give "\nA\nB\n".
    QString captions = QStringLiteral("\n");
    for (int i = 0; i < host.TerminalCount(); ++i)
        if (host.TerminalChecked(i)) captions += host.TerminalCaption(i) + QLatin1Char('\n');
    const QString question =
        FillText(MessageText("Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"), {captions});
    if (!host.ConfirmBox(question, run.defaultOk)) return false;

    RunScope scope(host, run);
    // With three terminals checked the bar runs from 0 to 3. Otherwise the maximum stays 0 until
    // the step sets its own.
    host.SetProgress(0, run.perTerminalProgress ? checked : 0);
    if (!run.startText.isEmpty()) {
        host.SetStatusText(run.startText);
        reportLine(host, run.startText);
    }
    // Must come before the walk, which takes a cleared flag for a stop.
    BusyFlag = 1;
    host.SetStopEnabled(run.stoppable);

    TTerminalWalk walk;
    walk.step = run.step;
    walk.readModel = run.readModel;
    walk.readParams = run.readParams;
    walk.feature = run.feature;
    walk.perTerminalProgress = run.perTerminalProgress;
    walk.perTerminalText = run.perTerminalText;
    walk.perTerminalTextFirst = run.perTerminalTextFirst;
    walk.stoppable = run.stoppable;
    WalkTerminals(host, walk);

    // A flag still set means that nobody stopped the run. A run that cannot be stopped shows its
    // end text whatever the flag says.
    if (BusyFlag || !run.stoppable) {
        host.SetStatusText(run.endText);
    } else {
        const QString stopped = MessageText("Msg110", "结束当前操作");
        host.SetStatusText(stopped);
        reportLine(host, stopped);
    }
    // Done here and not left to the scope, whose destructor runs only after run.after: the
    // callback has to find the flag cleared and the window unlocked.
    BusyFlag = 0;
    host.SetStopEnabled(false);
    if (run.lockWindow) host.SetWindowLocked(false);
    if (run.after) run.after();
    return true;
}

// Asks for no confirmation and ignores the item's check mark; an index outside the list returns
// false before anything is changed.
bool SingleTerminalCommand(CoreHost& host, int item, const TerminalStep& step, bool markOnOpen) {
    if (item < 0 || item >= host.TerminalCount()) return false;
    const BusyGuard busy;
    const QString caption = host.TerminalCaption(item);
    SelectTerminal(host, item);
    const int64_t deviceId = MachineInfo.DeviceId;
    if (!OpenDevice(host)) {
        ReportCommand(host, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
        MarkTerminal(host, item, false);
        LinkOpenFlag = 0;
        return false;
    }
    // Only a provisional mark: the step's result replaces it below, so a failed step still ends
    // offline.
    if (markOnOpen) MarkTerminal(host, item, true);
    const bool ok = step(item, caption, deviceId);
    CloseDevice(host);
    MarkTerminal(host, item, ok);
    return ok;
}

} // namespace polldesk
