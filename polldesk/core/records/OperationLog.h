// Downloads a terminal's operation log in batches into UserCtrlLog, newer entries only.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace polldesk {

// The operation log some terminals keep: who did what and when. It is read in batches of at most
// eight 73-byte entries (command 0x13, answered with code 0xC0) and kept in table `UserCtrlLog`.
constexpr int kOpLogEntrySize = 73;
constexpr int kOpLogBatch = 8;
constexpr int kOpLogTextSize = 64;
constexpr uint8_t kOpLogReplyCode = 0xC0;
// The user ids of the two actors that are no employee.
constexpr uint64_t kOpLogAdminUser = 0;
constexpr uint64_t kOpLogLinkUser = 0xFFFFFFFFFEULL;
// The cut-off of a terminal without stored entries: every entry is newer.
inline const QString kOpLogNoCutOff = QStringLiteral("0100-01-01 00:00:00");

// One entry of a batch reply.
struct OpLogEntry {
    uint64_t userId = 0;
    QString time; // "yyyy-MM-dd HH:mm:ss"
    QString text; // decoded for the PC
};

// The entries of one batch reply. False, giving none, when the count byte names more than eight
// entries or more than the reply's data holds.
bool ParseOperationLogBatch(const Reply& reply, std::vector<OpLogEntry>& entries);

// The newest `CheckTime` stored for the terminal, or `kOpLogNoCutOff`; false on a database error.
bool OperationLogCutOff(CoreHost& host, int64_t deviceId, QString& cutOff);

// Stores the entries of one reply that are strictly later than `cutOff`, in one transaction;
// `count` is the number of entries the reply held, stored or not. False (nothing stored) when the
// reply does not parse or the database refuses the rows.
bool StoreOperationLogBatch(CoreHost& host, const Reply& reply, const QString& cutOff, int64_t deviceId,
                            int& count);

// Reads the whole log of the current terminal into `UserCtrlLog` (the link is open), with the
// window's progress bar moving one step a batch. True when every batch was read; the memo line
// "Msg190" then counts the entries received. A failed batch (after three repeats of a reply that
// arrived but was rejected) writes "Msg189"; a stop (`BusyFlag` cleared) ends it silently. The
// busy flag is held for the download and clear afterwards.
bool DownloadOperationLog(CoreHost& host, const QString& caption, int64_t deviceId);

} // namespace polldesk
