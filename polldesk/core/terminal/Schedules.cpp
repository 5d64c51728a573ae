// Bell tables, door time zones and groups, and the state switch of a terminal, on the wire.
#include "terminal/Schedules.h"

#include "app/Globals.h"
#include "app/LangText.h"
#include "link/CommandRead.h"
#include "link/Link.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/TerminalSelect.h"

#include <QThread>

namespace polldesk {

namespace {

// Seven days of four bytes each.
constexpr int kWeekTimesSize = 28;

QString message(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Message"), QLatin1String(key), QString::fromUtf8(def));
}

void reportNoFunction(CoreHost& host, const QString& caption) {
    host.AppendInfo(MemoTimeStamp() + caption + message("Msg99", "该机型无此功能") + MachineInfo.Model);
}

// A picker's "HH:MM": an invalid time reads as 00:00.
uint8_t hourOf(const QTime& t) {
    // QTime::hour and minute return -1 for an invalid time, which the cast would turn into 255, so
    // validity is tested first.
    return static_cast<uint8_t>(t.isValid() ? t.hour() : 0);
}
uint8_t minuteOf(const QTime& t) {
    return static_cast<uint8_t>(t.isValid() ? t.minute() : 0);
}

// Puts the entry number ahead of the week, giving 29 bytes. Door zones and state-switch entries
// share this start.
QByteArray withWeekTimes(uint8_t first, const WeekTimes& week) {
    QByteArray data(1, char(first));
    data.append(reinterpret_cast<const char*>(week.data()), kWeekTimesSize);
    return data;
}

} // namespace

// Picker i fills bytes 2i and 2i+1, so even pickers are starts and odd ones ends. Picker 2,
// Tuesday's start, lands in bytes 4 and 5.
WeekTimes WeekTimesFromPickers(const WeekPickers& pickers) {
    WeekTimes week{};
    for (int i = 0; i < 14; ++i) {
        week[2 * i] = hourOf(pickers[i]);
        week[2 * i + 1] = minuteOf(pickers[i]);
    }
    return week;
}

bool PickersFromWeekTimes(const uint8_t* weekTimes, WeekPickers& pickers) {
    // The times are gathered in a local copy and handed over only after all 14 have passed, so a
    // bad value late in the week cannot leave the dialog half updated. An hour of 24 is refused
    // too.
    WeekPickers read;
    for (int i = 0; i < 14; ++i) {
        const int hour = weekTimes[2 * i];
        const int minute = weekTimes[2 * i + 1];
        if (hour > 23 || minute > 59) return false;
        read[i] = QTime(hour, minute);
    }
    pickers = read;
    return true;
}

// Sunday, Monday and Saturday together give 1 + 2 + 64 = 67.
uint8_t BellWeekdayMask(const std::array<bool, 7>& sundayFirst) {
    uint8_t mask = 0;
    for (int day = 0; day < 7; ++day)
        if (sundayFirst[day]) mask |= static_cast<uint8_t>(1u << day);
    return mask;
}

bool SetRingTime(CoreHost& host, const QString& caption, const BellEntry& bell, int64_t deviceId) {
    QByteArray data(4, '\0');
    data[0] = char(bell.number);
    // Hour and minute are cut from fixed places, so the text needs two-digit hours: "07:30" gives
    // 7 and 30. Text that is not a number becomes 0, as QString::toInt returns 0 on failure.
    data[1] = char(bell.time.mid(0, 2).toInt() & 0xFF);
    data[2] = char(bell.time.mid(3, 2).toInt() & 0xFF);
    data[3] = char(bell.mask);
    return RunCommand(host, caption, deviceId, Cmd::SetRingTime, data, {});
}

bool SetRingTimes(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetRingValues& dialog) {
    const int listed = static_cast<int>(dialog.items.size());
    // Walks the 30 bell numbers: listed items are sent first, then 00:00 with an empty mask until
    // k reaches `FirstFreeSlot`. With 3 items and `FirstFreeSlot` 6, k 0-2 send bells, k 3-5 send
    // cleared entries and k 6 ends the loop. Items after the 30th are not sent.
    for (int k = 0; k < 30; ++k) {
        ProcessMessages();
        BellEntry bell;
        bell.number = static_cast<uint8_t>(k + 1);
        if (k < listed) {
            bell.time = dialog.items[k].caption.left(5);
            bell.mask = static_cast<uint8_t>(dialog.items[k].mask.toInt() & 0xFF);
        } else if (k >= dialog.FirstFreeSlot) {
            break;
        } else {
            bell.time = QStringLiteral("00:00");
            bell.mask = 0;
        }
        // The first failure ends the run, and bells sent before it stay in the terminal.
        // `SetRingTime` passes no messages, so the table gets one report instead of one per bell.
        if (!SetRingTime(host, caption, bell, deviceId)) {
            ReportCommand(host, caption, QStringLiteral("Msg7"), QStringLiteral("设置打铃时间失败"));
            return false;
        }
    }
    ReportCommand(host, caption, QStringLiteral("Msg8"), QStringLiteral("设置打铃时间成功"));
    return true;
}

bool SetDoorTimeZone(CoreHost& host, const QString& caption, int64_t deviceId,
                     const TFrmSetGroupValues& dialog) {
    const QByteArray data =
        withWeekTimes(static_cast<uint8_t>(dialog.cbbSect + 1), WeekTimesFromPickers(dialog.pickers));
    return RunCommand(host, caption, deviceId, Cmd::SetDoorTimeZone, data,
                      {QStringLiteral("Msg10"), QStringLiteral("设置开门时间段成功"), QStringLiteral("Msg9"),
                       QStringLiteral("设置开门时间段失败")});
}

bool SetGroup(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetGroupValues& dialog) {
    QByteArray data(5, '\0');
    // The list's first item stands for group 2, hence the offset of two.
    data[0] = char(dialog.cbbGroup + 2);
    // Item 0 of each slot list is the blank one, so the index already equals the zone number
    // shown. No selection, -1, is raised to 0 and sent like the blank.
    for (int slot = 0; slot < 4; ++slot)
        data[1 + slot] = char(std::max(dialog.cbbGroupSlots[slot], 0));
    return RunCommand(host, caption, deviceId, Cmd::SetGroup, data,
                      {QStringLiteral("Msg12"), QStringLiteral("设置组成功"), QStringLiteral("Msg11"),
                       QStringLiteral("设置组失败")});
}

bool SetStatusSwitch(CoreHost& host, uint32_t deviceId, const QString& caption,
                     const TFrmSetStatusValues& dialog) {
    QByteArray data =
        withWeekTimes(static_cast<uint8_t>(dialog.C_sn + 1), WeekTimesFromPickers(dialog.pickers));
    // The state follows the week as the 30th byte. No selection goes out as FF, which
    // `GetStatusSwitch` turns back into -1 when it reads the entry.
    data.append(char(dialog.C_Status & 0xFF));
    return RunCommand(host, caption, deviceId, Cmd::SetStatusSwitch, data,
                      {QStringLiteral("Msg173"), QStringLiteral("设置考勤状态切换成功"),
                       QStringLiteral("Msg172"), QStringLiteral("设置考勤状态切换失败")});
}

void SetStatusSwitchAll(CoreHost& host, const TFrmSetStatusValues& dialog) {
    const int checked = CheckedTerminalCount(host);
    if (checked == 0) {
        host.InfoBox(message("Msg40", "尚未选择考勤机！"));
        return;
    }
    QString captions = QStringLiteral("\n");
    for (int i = 0; i < host.TerminalCount(); ++i)
        if (host.TerminalChecked(i)) captions += host.TerminalCaption(i) + QLatin1Char('\n');
    // The captions are put in by replacing the text %s, so a translated message must keep that
    // marker for the list to appear.
    QString question = message("Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？");
    if (!host.ConfirmBox(question.replace(QLatin1String("%s"), captions))) return;

    // The range is the number of checked terminals, so each path through the loop below for a
    // checked terminal has to step the progress exactly once.
    host.SetProgress(0, checked);
    const QString starting = message("Msg176", "设置考勤状态切换...");
    host.SetStatusText(starting);
    host.AppendInfo(MemoTimeStamp() + starting);
    BusyFlag = 1;
    host.SetStopEnabled(true);

    for (int i = 0; i < host.TerminalCount() && BusyFlag; ++i) {
        ProcessMessages();
        QThread::msleep(1);
        // `BusyFlag` is tested again after the messages were processed, so a stop that came in
        // meanwhile takes effect before the next terminal is opened.
        if (!BusyFlag) break;
        if (!host.TerminalChecked(i)) continue;
        const QString caption = host.TerminalCaption(i);
        // `OpenDevice` receives no item index, so the terminal has to be selected first.
        SelectTerminal(host, i);
        if (!OpenDevice(host)) {
            ReportCommand(host, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
            host.StepProgress();
            MarkTerminal(host, i, false);
            LinkOpenFlag = 0;
            continue;
        }
        // The feature test below reads `MachineInfo.Model`, so the model must be settled for this
        // terminal first. The link is open by now, and each exit from here on has to close it.
        if (!GetDeviceModelCached(host, i, caption, MachineInfo.DeviceId)) {
            CloseDevice(host);
            host.StepProgress();
            MarkTerminal(host, i, false);
            LinkOpenFlag = 0;
            continue;
        }
        // A model without the state switch is reported and skipped, but `MarkTerminal` is not
        // called, so its mark in the list stays as it was.
        if (!ModelSupports(MachineInfo.Model, 6)) {
            reportNoFunction(host, caption);
            host.StepProgress();
            CloseDevice(host);
            continue;
        }
        MarkTerminal(host, i,
                     SetStatusSwitch(host, static_cast<uint32_t>(MachineInfo.DeviceId), caption, dialog));
        CloseDevice(host);
        host.StepProgress();
    }

    // A flag still set means the loop reached the end; a cleared one means it was stopped. It must
    // be reset only after this test, or a full run would be reported as stopped.
    if (BusyFlag) {
        host.SetStatusText(message("Msg176", "设置考勤状态切换完成"));
    } else {
        const QString stopped = message("Msg110", "结束当前操作");
        host.SetStatusText(stopped);
        host.AppendInfo(MemoTimeStamp() + stopped);
    }
    BusyFlag = 0;
    host.SetStopEnabled(false);
}

bool GetStatusSwitch(CoreHost& host, TFrmSetStatusValues& dialog) {
    int item = 0;
    // Only the first checked terminal is read, and further checked ones are ignored. With none
    // checked the result is false and no message appears.
    while (item < host.TerminalCount() && !host.TerminalChecked(item))
        ++item;
    if (item == host.TerminalCount()) return false;
    const QString caption = host.TerminalCaption(item);
    SelectTerminal(host, item);
    if (!OpenDevice(host)) {
        ReportCommand(host, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
        MarkTerminal(host, item, false);
        LinkOpenFlag = 0;
        return false;
    }
    if (!GetDeviceModelCached(host, item, caption, MachineInfo.DeviceId)) {
        CloseDevice(host);
        MarkTerminal(host, item, false);
        LinkOpenFlag = 0;
        return false;
    }
    if (!ModelSupports(MachineInfo.Model, 6)) {
        reportNoFunction(host, caption);
        CloseDevice(host);
        return false;
    }
    const QString failKey = QStringLiteral("Msg174");
    const QString failText = QStringLiteral("获取考勤状态切换设置失败");
    Reply reply;
    const bool read =
        ReadCommand(host, caption, MachineInfo.DeviceId, Cmd::GetStatusSwitch,
                    QByteArray(1, char(dialog.C_sn + 1)), kWeekTimesSize + 1, failKey, failText, reply);
    // The link is closed before the result is examined, so the failure returns below need no close
    // of their own.
    CloseDevice(host);
    if (!read) return false;
    // Times the pickers cannot show make the reply unusable: the dialog keeps what it showed.
    if (!PickersFromWeekTimes(reply.data(), dialog.pickers)) {
        ReportCommand(host, caption, failKey, failText);
        return false;
    }
    // The state is the byte right after the 28 time bytes. It is taken over only once the times
    // were accepted, so a refused reply changes neither pickers nor `C_Status`.
    const uint8_t state = reply.data()[kWeekTimesSize];
    dialog.C_Status = state < kStateCount ? state : -1;
    ReportCommand(host, caption, QStringLiteral("Msg175"), QStringLiteral("获取考勤状态切换设置成功"));
    return true;
}

} // namespace polldesk
