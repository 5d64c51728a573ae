// Downloads punches batch by batch and marks them read on the terminal only once they are stored.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// Record transfers between the current terminal (link open) and `Checkinout`. A punch is marked
// read or erased on the terminal only after it is stored; a download that stops marks nothing, and
// the next one finds the same records again (the database drops the copies).

// The records the terminal has not handed over yet, in batches of up to 25. While the real-time
// monitor runs it writes no memo line and never erases.
bool DownloadNewRecords(CoreHost& host, const QString& caption, int64_t deviceId);
// Every record the terminal holds; also finishes the date correction of an old-format terminal.
bool DownloadAllRecords(CoreHost& host, const QString& caption, int64_t deviceId);
// One batch of new records, stored and marked read.
bool ReadNewRecordBatch(CoreHost& host, const QString& caption, int64_t deviceId);
// Marks `count` records read (0: mode 1, which marks them all). Writes no memo line.
bool ClearNewRecordFlag(CoreHost& host, const QString& caption, int count, int64_t deviceId);
// Erases every record of the terminal.
bool ClearRecords(CoreHost& host, const QString& caption, int64_t deviceId);
// Writes one punch back into the terminal in the new time format. A punch the format cannot hold
// (before 2000-01-02, past the 32-bit count, a user id over 40 bits) is refused with a memo line.
bool RestoreRecord(CoreHost& host, uint64_t userId, const QString& checkTime, int64_t deviceId);
// Writes every stored punch, of every terminal, back in order of arrival; stops at the first one
// that fails.
bool RestoreRecordsToDevice(CoreHost& host, int64_t deviceId);

} // namespace polldesk
