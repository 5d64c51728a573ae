// Uploads batches of user records and deletes users on a terminal.
#pragma once

#include "app/CoreHost.h"
#include "users/UserRecords.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace polldesk {

// Sends one batch of `count` records (back to back in `records`) with the kind's upload command.
// True when the terminal answered the command with a status other than 1; `mask` then tells which
// records it stored (kUploadAllStored, or, from a reply with a status other than 0 whose data length
// has a low byte other than 0, its first two data bytes: bit i for record i, whatever their value).
// False with mask kUploadFailed when no
// valid reply came, the reply had another code or status 1, or the batch does not fit one frame.
// No memo line: the callers report.
bool UploadUsers(CoreHost& host, UserRecordKind kind, const QByteArray& records, int count, int64_t deviceId,
                 uint16_t& mask);
bool UploadUsers27(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask);
bool UploadUsers30(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask);
bool UploadUsers84(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask);

// Deletes one user (and everything the terminal keeps of it): true when the terminal answered the
// delete command with status 0. No memo line.
bool DeleteUser(CoreHost& host, uint64_t userId, int64_t deviceId);

// Deletes from the current terminal every user selected in the user grid that `UserPower` assigns
// to it (`CurrentClientNumber`), and those `UserPower` rows. A user the terminal did not answer for
// gets the bare line id + "删除失败" and keeps its row; under `AutoDisconnect` that ends the
// operation. False when stopped, ended by `AutoDisconnect` or by a database error.
bool DeleteSelectedUsers(CoreHost& host, const QString& caption, int64_t deviceId);

} // namespace polldesk
