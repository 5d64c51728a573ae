// The three sizes of terminal user record, parsed from replies and built from database rows.
#pragma once

#include "app/MemTables.h"
#include "link/Frame.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace polldesk {

// The three sizes of terminal user record. Every record begins with the user id (5 bytes, big-endian)
// and the password field (3 bytes); they differ in the card and name widths and in how the authority
// byte is read.
enum class UserRecordKind { Rec27, Rec30, Rec84 };

struct UserRecordLayout {
    int size;
    int cardBytes;  // 3 or 4, at offset 8
    int nameOffset; // 11 or 12
    int nameBytes;  // 10 or 64
    int deptOffset; // department, group, attendance mode, finger mask (2) follow
    int authOffset;
    uint8_t readCode;  // batch download
    uint8_t writeCode; // batch upload
    int perBatch;      // records per download and upload frame
};
const UserRecordLayout& LayoutOf(UserRecordKind kind);

constexpr uint64_t kMaxTerminalUserId = (uint64_t(1) << 40) - 1;

// The record size a terminal uses, from its model and the first ten bytes of its basic parameter
// block, compared as text: a model with feature 2 uses 27-byte records below firmware "1.53" (bytes
// 1-4), else 30; otherwise a model with feature 7 uses 30-byte records below "01" (bytes 8-9), else
// 84; every other model 30.
UserRecordKind ChooseUserRecordKind(const QString& model, const QByteArray& versionBytes);

// A text of the digits 0 to 9 only, at least one.
bool IsDecimalText(const QString& text);

// A user id as the terminals carry it: the decimal text of a number 0 .. 2^40 - 1 (no sign, no
// blanks). False for any other text.
bool ParseTerminalUserId(const QString& text, uint64_t* id);

// One record into a row of `MemUser` (without `Lsh`). The name is decoded by the terminal text rule
// of the current terminal; the password keeps as many digits as its field says.
MemUserRow ParseUserRecord(const uint8_t* record, UserRecordKind kind);

// The records a download reply holds: its count byte (data byte 0), but never more than lie whole in
// its data, nor more than `limit`.
int UserRecordsHeld(const Reply& reply, UserRecordKind kind, int limit);

// Appends the records a download reply holds (at most `limit`) to `memUser`; returns their number.
int ParseUsers(const Reply& reply, UserRecordKind kind, MemTable<MemUserRow>& memUser, int limit);
int ParseUsers27(const Reply& reply, MemTable<MemUserRow>& memUser);
int ParseUsers30(const Reply& reply, MemTable<MemUserRow>& memUser);
int ParseUsers84(const Reply& reply, MemTable<MemUserRow>& memUser);

// What a record is built from, as the database or the user grid gives it.
struct UserFields {
    QString Userid;
    QString Pwd;
    QString Cardnum;
    QString Name;
    int Groupid = 0;
    int UserFlag = 0;
    bool admin = false; // privilege 3
};

// Builds a record for an upload. False (and nothing built) when a field cannot travel in the record:
// a user id that is no terminal user id, a password that is not 1..15 digits of value at most
// 1,048,575, a card that is not a decimal number its field can tell from "no card" (at most
// 16,711,679 in 3 bytes, whose first byte FF means none; at most 4,294,967,294 in 4 bytes). Sending
// such a field cut down would store another user, password or card on the terminal.
bool BuildUserRecord(const UserFields& fields, UserRecordKind kind, QByteArray* record);

// The result of an upload batch: every record stored, the batch failed whole, or else bit i set when
// record i of the batch was stored.
constexpr uint16_t kUploadAllStored = 0xFFFF;
constexpr uint16_t kUploadFailed = 0xAFFF;

// Binary digits of `value`, most significant first, without leading zeros, padded on the left with
// "0" to `digits` characters (a longer text stays whole).
QString IntToBin(uint32_t value, int digits);

} // namespace polldesk
