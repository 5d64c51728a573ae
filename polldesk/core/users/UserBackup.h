// Copies every user of a terminal, with their templates, into the database.
#pragma once

#include "app/CoreHost.h"
#include "users/UserRecords.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// Copies every user of the current terminal into the database: reads the user records in batches
// into `DM->MemUser` (emptied first), then per user writes its `Userinfo` and `UserPower` rows in
// one transaction and downloads the templates of its enrolled fingers. True when it ran to its end;
// false when the count or a batch could not be read, on Stop, on a failed template under
// `AutoDisconnect` (which also clears `BusyFlag`) and on a database error (reported in the memo).
// The users stored before an early end stay stored.
bool BackupUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId);
bool BackupUsers27(CoreHost& host, const QString& caption, int64_t deviceId);
bool BackupUsers30(CoreHost& host, const QString& caption, int64_t deviceId);
bool BackupUsers84(CoreHost& host, const QString& caption, int64_t deviceId);

} // namespace polldesk
