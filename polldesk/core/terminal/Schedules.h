// Bell tables, door time zones and groups, and the state switch of a terminal, on the wire.
#pragma once

#include "app/CoreHost.h"

#include <QList>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>

namespace polldesk {

// The weekly part of a door time zone and of a state-switch entry: per weekday, Monday first,
// start hour, start minute, end hour, end minute.
using WeekTimes = std::array<uint8_t, 28>;
// The 14 time pickers of a dialog: `DateTimePicker1`/`2` Monday start/end ... `13`/`14` Sunday.
using WeekPickers = std::array<QTime, 14>;

WeekTimes WeekTimesFromPickers(const WeekPickers& pickers);
// False when a start or end is not a time of day (hour above 23 or minute above 59).
bool PickersFromWeekTimes(const uint8_t* weekTimes, WeekPickers& pickers);

// One bell: number 1-30, time "hh:mm", weekday mask (bit 0 Sunday, bits 1-6 Monday to Saturday).
struct BellEntry {
    uint8_t number = 1;
    QString time;
    uint8_t mask = 0;
};

// The weekday mask of a bell from its days, Sunday first.
uint8_t BellWeekdayMask(const std::array<bool, 7>& sundayFirst);

// The bell dialog `TFrmSetRing`: the items of `ListView1` (caption "hh:mm", sub-item 0 the mask
// as decimal text) and `FirstFreeSlot` (one more than the bells stored when it opened).
struct RingListItem {
    QString caption;
    QString mask;
};
struct TFrmSetRingValues {
    QList<RingListItem> items;
    int FirstFreeSlot = 1;
};

// The door dialog `TFrmSetGroup`: item indices of its lists (-1 = no selection) and its pickers.
struct TFrmSetGroupValues {
    int cbbSect = -1;
    WeekPickers pickers;
    int cbbGroup = -1;
    std::array<int, 4> cbbGroupSlots{-1, -1, -1, -1}; // cbbGroup1..cbbGroup4: "", "1".."32"
};

// The state-switch dialog `TFrmSetStatus`.
struct TFrmSetStatusValues {
    int C_sn = -1;
    int C_Status = -1;
    WeekPickers pickers;
};

// One bell (0x55); no memo line.
bool SetRingTime(CoreHost& host, const QString& caption, const BellEntry& bell, int64_t deviceId);
// The dialog's bells in list order, then the bells stored before and no longer listed, cleared.
bool SetRingTimes(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetRingValues& dialog);
// The door dialog's zone (0x51) and group (0x53).
bool SetDoorTimeZone(CoreHost& host, const QString& caption, int64_t deviceId,
                     const TFrmSetGroupValues& dialog);
bool SetGroup(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmSetGroupValues& dialog);

// The dialog's state-switch entry (0x21) to one terminal whose link is open.
bool SetStatusSwitch(CoreHost& host, uint32_t deviceId, const QString& caption,
                     const TFrmSetStatusValues& dialog);
// The entry to every checked terminal, each opened and closed in its own pass, under `BusyFlag`.
void SetStatusSwitchAll(CoreHost& host, const TFrmSetStatusValues& dialog);
// Reads the entry `C_sn` of the first checked terminal (0x20) into the dialog's pickers and
// `C_Status` (no selection for a state above 15).
bool GetStatusSwitch(CoreHost& host, TFrmSetStatusValues& dialog);

} // namespace polldesk
