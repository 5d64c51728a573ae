// The single-exchange terminal commands: clock, state, initialise, door, counters, remote enrolment.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// The six counters of a terminal, each a 24-bit value.
struct DeviceCounters {
    int32_t UserCount = 0;
    int32_t FingerprintCount = 0;
    int32_t PasswordCount = 0;
    int32_t CardCount = 0;
    int32_t AllRecordCount = 0;
    int32_t NewRecordCount = 0;
};

// Sets the terminal's clock to the PC's time.
bool SetDeviceTime(CoreHost& host, const QString& caption, int64_t deviceId);
// 0 no valid answer, 1 answered, 2 answered with the status bit set. Writes no memo line: the
// real-time monitor polls it on every pass.
int GetDeviceState(CoreHost& host, int64_t deviceId);
bool InitDevice(CoreHost& host, const QString& caption, int64_t deviceId);
bool OpenDoor(CoreHost& host, const QString& caption, int64_t deviceId);
bool ClearAdmin(CoreHost& host, const QString& caption, int64_t deviceId);
// Fills `counters` only on success; reports a failure only while the real-time monitor is off.
bool GetRecordCount(CoreHost& host, const QString& caption, DeviceCounters& counters, int64_t deviceId);
// Starts a fingerprint enrolment of user 1 on the terminal: two exchanges, phase 0 then 1.
bool StartRemoteEnroll(CoreHost& host, int64_t deviceId);

} // namespace polldesk
