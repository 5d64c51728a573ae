// Sends the users assigned to a terminal, each accepted one followed by its templates.
#pragma once

#include "app/CoreHost.h"
#include "users/UserRecords.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// Sends every user that `UserPower` assigns to the current terminal (`CurrentClientNumber`, read
// through `V_UserClient` in `Userid` order) in batches, each accepted user followed by its template
// files. A user whose fields cannot travel in the record, or that the terminal refused, gets the
// bare line " 恢复人员资料失败(<id>)" and no template. A password or card that is not a decimal
// number ends the operation, and the pass over the terminals (`BusyFlag` cleared), with that line and
// its reason. True when it ran to its end (also when the terminal has no users in the database:
// caption + " 数据库中没有该机器的人员，无法恢复！"); false on Stop, when `AutoDisconnect` ends it after a
// failed batch or template, and on a database error.
bool RestoreUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId);
bool RestoreUsers27(CoreHost& host, const QString& caption, int64_t deviceId);
bool RestoreUsers30(CoreHost& host, const QString& caption, int64_t deviceId);
bool RestoreUsers84(CoreHost& host, const QString& caption, int64_t deviceId);

// The same for the users selected in the user grid (their display texts) that `UserPower` assigns to
// the current terminal; the others are skipped silently.
bool UploadSelectedUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId);
bool UploadSelectedUsers27(CoreHost& host, const QString& caption, int64_t deviceId);
bool UploadSelectedUsers30(CoreHost& host, const QString& caption, int64_t deviceId);
bool UploadSelectedUsers84(CoreHost& host, const QString& caption, int64_t deviceId);

} // namespace polldesk
