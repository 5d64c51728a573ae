// Which features each terminal model has, and the device type the checked terminals make up.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <map>

namespace polldesk {

// Whether a terminal model (the name it reports, compared exactly) has feature 1..14:
//  1 bell table               8 no GBK/Big5 conversion on a Big5 PC
//  2 record size by firmware  9 short messages
//  3 keeps no fingerprints   10 door time periods and groups
//  4 has no network block    11 new time format, no date correction
//  5 remote door opening     12 state poll in the real-time pass
//  6 ten fingers, state      13 operation-log download
//    switch, compare photos  14 device-number commands 0x46/0x47
//  7 texts in UTF-8
// Any other feature number gives false.
bool ModelSupports(const QString& model, int feature);

// The device type 0..11 of one model name.
int DeviceTypeOfModel(const QString& model);

// The device type of a terminal list, from the model names of its items in list order (empty
// for a model not read yet): the common type of one kind of terminal, 3 for a mixed list, 5 when
// the scan reaches a type-5 terminal before it meets two kinds.
int DeviceTypeOfList(const QStringList& models);

// Recomputes the device type from the model caches of the terminal list; when it changed, stores
// it in `Settings.DeviceType` and [System] DeviceType of RotaCheck.dat and applies it. When the
// settings file cannot be written the user is told and the result is false (the new type is kept
// but not applied).
bool UpdateDeviceType(CoreHost& host);

// The components whose visibility follows the device type, by objectName.
std::map<QString, bool> DeviceTypeVisibility(int deviceType);

// Shows and hides the main window's components for `Settings.DeviceType`.
void ApplyDeviceType(CoreHost& host);

} // namespace polldesk
