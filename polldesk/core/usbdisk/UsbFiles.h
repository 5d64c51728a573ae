// The layouts of the files a terminal reads from and writes to a USB disk, and their entries.
#pragma once

#include "TemplateFile.h"
#include "records/AttRecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

// The files a terminal without a link to the PC reads from and writes to a USB disk. Every number
// in them is unsigned and big-endian; each file is a count followed by fixed-size entries.
enum class UsbFileKind {
    Records,   // "KQ" files and bak.kq: 3-byte count, 14-byte punches
    Users28,   // bak.yg2: 3-byte count, 28-byte users
    Users82,   // "YG" files: header A5 01 25, 3-byte count, 82-byte users
    Templates, // "ZW" files and bak.zw: 3-byte count, 344-byte templates
};

struct UsbFileLayout {
    int countOffset; // bytes before the count
    int entrySize;
};
const UsbFileLayout& UsbLayoutOf(UsbFileKind kind);

// The largest entry of any kind.
constexpr int kUsbMaxEntrySize = 344;
using UsbEntryBytes = std::array<uint8_t, kUsbMaxEntrySize>;

// What the head of a file says. `count` is the file's own count and `held` the number of whole
// entries the file holds; only `entries` of them are read, never more than either.
struct UsbFileHead {
    bool valid = false; // size at least header + count, and the rest whole entries
    uint32_t count = 0;
    uint32_t entries = 0;
    qint64 held = 0;
};

// Checks the size of an open file of `kind`, reads its count and leaves the device at its first
// entry. A file whose size fails the check (or whose count cannot be read) is not valid.
UsbFileHead ReadUsbFileHead(QIODevice& file, UsbFileKind kind);
// Reads the next entry of `kind` whole into `entry`; false at the end or on a read error.
bool ReadUsbEntry(QIODevice& file, UsbFileKind kind, UsbEntryBytes& entry);

// A decoded punch: the raw fields of its 14 bytes.
using UsbRecord = AttRecord;
UsbRecord DecodeUsbRecord(const uint8_t* entry);
// The punch time of a USB record: always seconds from 2000-01-02 00:00:00.
QString UsbRecordTime(const UsbRecord& record);

// A decoded user.
struct UsbUser {
    uint64_t UserId = 0;
    QString Name;
    QString Password;
    uint64_t Card = 0; // 0 = none
    int MgFlag = 1;    // 1 or 3
    uint8_t Dept = 0;
    uint8_t Group = 0;
    uint8_t AttMode = 0;
    uint16_t FingerMask = 0;
};
// `kind` is Users28 (name in the PC's ANSI code page, 10 bytes) or Users82 (UTF-8, 64 bytes).
UsbUser DecodeUsbUser(const uint8_t* entry, UsbFileKind kind);

// A decoded template.
struct UsbTemplate {
    uint64_t UserId = 0;
    int Finger = 0; // as stored; 1..10 is a finger
    fingerprint::FingerTemplate Template{};
};
UsbTemplate DecodeUsbTemplate(const uint8_t* entry);

// The columns of a `Userinfo` row a backup writes.
struct UsbUserFields {
    QString Userid;
    QString Name;
    QString Cardnum;
    int MgFlag = 0;
    QString Pwd;
    int UserFlag = 0;
};

// The entry of a user for `kind` (Users28 or Users82). False, and nothing built, when a field does
// not fit its place: a user id that is no terminal user id (0 .. 2^40 - 1), a password that is not
// 1..15 digits of value at most 1,048,575, a card that is not a decimal number below 4,294,967,295.
// Writing such a field cut down would give the terminal another user, password or card.
bool BuildUsbUserEntry(const UsbUserFields& fields, UsbFileKind kind, QByteArray* entry);
// The entry of a template (finger 1..10).
QByteArray BuildUsbTemplateEntry(uint64_t userId, int finger, const fingerprint::FingerTemplate& tmpl);
// A 3-byte count.
QByteArray UsbCountBytes(uint32_t count);
// The header of a "YG" file.
QByteArray UsbUsers82Header();
// The largest count a file can hold.
constexpr uint32_t kUsbMaxCount = 0xFFFFFF;

} // namespace polldesk
