// Reads the terminal's model and identity, and reads and writes its list of state names.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

constexpr int kModelNameSize = 8;
constexpr int kSerialNumberSize = 16;
constexpr int kStateListSize = 161;
constexpr int kStateNameSize = 10;
constexpr int kStateCount = 16;

// Reads the terminal's model name (command 0x48) into `MachineInfo.Model`; a failed read leaves
// it empty, so no feature of the previous terminal is taken for this one.
bool GetDeviceModel(CoreHost& host, const QString& caption, int64_t deviceId);
// The model from the list item's cache (sub-item 9), else `GetDeviceModel`, which fills the cache.
bool GetDeviceModelCached(CoreHost& host, int item, const QString& caption, int64_t deviceId);

// The 16 attendance-state names: read (0x70) into and sent (0x71) from `host.StateListBuffer`.
bool GetStatusList(CoreHost& host, const QString& caption, int64_t deviceId);
bool SetStatusList(CoreHost& host, const QString& caption, int64_t deviceId);
// The state-name list that `SetStatusList` sends for the `StatusText` of rows 0..15: names up to
// the first one that is empty or still its own number, each converted for the current terminal.
std::array<uint8_t, kStateListSize> BuildStateList(const QStringList& statusTexts);
// The names of a state-name list, decoded for the current terminal (a count above 16 counts 16).
QStringList StateNames(const std::array<uint8_t, kStateListSize>& buffer);

// The terminal id (device number): 0x74/0x75, or 0x46/0x47 for models with feature 14. The
// setters address the frame with the old id and send the new one.
bool GetDeviceId(CoreHost& host, const QString& caption, QString& idText, int64_t deviceId);
bool SetDeviceId(CoreHost& host, const QString& caption, int64_t newId, int64_t oldId);
bool GetDeviceIdAlt(CoreHost& host, const QString& caption, QString& idText, int64_t deviceId);
bool SetDeviceIdAlt(CoreHost& host, const QString& caption, int64_t newId, int64_t oldId);

// The serial-number text (0x24), at most 16 characters.
bool GetSerialNumber(CoreHost& host, const QString& caption, QString& serial, int64_t deviceId);

} // namespace polldesk
