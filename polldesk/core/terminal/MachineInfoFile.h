// Keeps the parameters, bells and door periods last sent to terminals in MachineInfo.dat.
#pragma once

#include "terminal/ParamBlocks.h"
#include "terminal/Schedules.h"

#include <QList>
#include <QString>
#include <array>

namespace polldesk {

// `MachineInfo.dat` in the program folder: the values last sent to terminals by the parameter,
// bell and door dialogs, as they show them when a terminal cannot be read.
QString MachineInfoPath();

// Section `KRParam`: the fifteen keys of the parameter dialog. Edits are stored as their text,
// lists as their item index; the terminal password only in sealed form.
bool SaveKRParams(const TFrmSetValues& values);
// The values of the section with the built-in defaults; numbers are read as integers, so an
// empty stored text gives the default. A password stored as clear digits by an older version is
// taken as it is; anything else that cannot be unsealed gives no password.
TFrmSetValues LoadKRParams();

// Section `RingTime`: bells 1..30 (`RingTime`n "hh:mm", `RingWeek`n the weekday mask).
struct StoredBells {
    QList<RingListItem> items;
    // The first slot the file left empty (31 when all thirty are filled).
    int LoadedBellEnd = 1;
};
// Bells up to the first slot with an empty time or a mask of 0.
StoredBells LoadBells();
// Slot n takes item n while there is one, else an empty time and mask 0.
bool SaveBells(const QList<RingListItem>& items);

// Sections `DoorTime`n (n = 1..32): `StartTime`k/`EndTime`k, Monday first, as "HH:MM:SS". An
// empty value gives 00:00; a value that is not a time leaves the picker as it is.
void LoadDoorPeriod(int period, WeekPickers& pickers);
bool SaveDoorPeriod(int period, const WeekPickers& pickers);

// Sections `DoorGroup`n (n = 2..16): `DoorTimeID1`..`4`, the period numbers as text (empty: none).
// Loaded as item indices of the period lists ("" = 0, "1".."32" = 1..32; anything else 0).
std::array<int, 4> LoadGroup(int group);
bool SaveGroup(int group, const std::array<QString, 4>& periods);

} // namespace polldesk
