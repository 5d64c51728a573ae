// Finds removable drives and moves records, users and templates between them and the database.
#pragma once

#include "PunchImport.h"
#include "app/CoreHost.h"
#include "usbdisk/UsbFiles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace polldesk {

// Removable drives: the mount points (with a trailing "/") of the mounted block devices that the
// kernel marks removable or that sit on a USB bus, in the order of `mountsFile`. A device's
// partition names its disk (sdb1 -> sdb, mmcblk0p1 -> mmcblk0).
QStringList ListRemovableDrives(const QString& mountsFile = QStringLiteral("/proc/mounts"),
                                const QString& sysBlock = QStringLiteral("/sys/block"));
// The drive list the window shows: ListRemovableDrives unless a test has put a source in place
// (nullptr restores it).
using DriveSource = std::function<QStringList()>;
void SetDriveSource(DriveSource source);
QStringList RemovableDrives();

// The path of the entry `name` directly in `folder`, matched without regard to case; empty when
// there is none.
QString FindDiskEntry(const QString& folder, const QString& name);

// Machine folders: the plain (not hidden, not linked) folders directly under `path` whose name has
// at most 10 characters, all digits; appended as path + name + "/".
void ListMachineFolders(const QString& path, QStringList& list);
// kind 1, 2, 3: the plain files of `folder` whose upper-cased name contains "KQ", "YG" or "ZW",
// except those named exactly "BAK.KQ" or "BAK.YG"; appended as folder + name, in name order. The
// other entries of such a name that are not hidden (folders, pipes, devices, links) go to
// `notFiles` when it is given.
void ListUsbFiles(int kind, const QString& folder, QStringList& list, QStringList* notFiles = nullptr);

// The device types whose users and templates travel in the exchange folder, and whose records count
// as from device 0.
bool UsesExchangeFolder(int deviceType);

// Shared by the readers and the import operations: each reader sets the total to its file's count
// and the successes to 0; each stored entry adds one.
struct UsbCounters {
    int total = 0;
    int successes = 0;
};

// How a user file was read.
enum class UsbReadResult {
    Read,          // to its end, its users stored
    Refused,       // not read: it cannot be opened or fails its size check
    Broken,        // a read error part-way: the users before it are stored
    DatabaseError, // none of its users stored; the reason is in the memo
};

// The readers: one file each, with their memo lines and progress. A count that disagrees with the
// entries the file holds gets its line. The records of one file are stored in one transaction; a
// database error other than a duplicate ends the file with a memo line and stores none of its
// punches, and so does Stop (the busy flag cleared). Only the first refused records are listed one
// by one. False when the file was not read to its end.
bool ReadUsbRecordFile(CoreHost& host, const QString& file, int deviceType, UsbCounters& counters);
// The users of one file are stored in one transaction.
UsbReadResult ReadUsbUserFile(CoreHost& host, const QString& file, UsbFileKind kind, UsbCounters& counters);
bool ReadUsbTemplateFile(CoreHost& host, const QString& file, UsbCounters& counters);

// The fate of one punch of a record file.
enum class ImportResult { Stored, UnknownUser, Duplicate };
// The punches of one record file from the terminal `sensorid`, stored a share of records at a time
// in the caller's transaction (a statement per punch would cost a server a round trip each).
class UsbRecordImport {
public:
    UsbRecordImport(QSqlDatabase db, QString sensorid);
    // Stores `records`, the file's next share: (*results)[i] is the fate of records[i], a duplicate
    // when its user has a punch at that moment already, stored or earlier in the file. False with the
    // database's error.
    bool ImportRecords(const std::vector<UsbRecord>& records, std::vector<ImportResult>* results,
                       QString* error);

private:
    QString sensorid_;
    tallydb::PunchImport punches_;
};

// The longest name `Userinfo.Name` holds, in characters.
constexpr int kUserNameChars = 50;
// Inserts or updates the user's `Userinfo` row; `stored` false for a user that cannot be stored (a
// name longer than kUserNameChars), which is skipped. False, with the database's reason in `error`,
// on a database error.
bool ImportUser(QSqlDatabase& db, const UsbUser& user, bool* stored, QString* error);
// True when the template was stored (and counted). Templates of finger 1..10 only: any other finger
// number names no template file.
bool ImportTemplate(const UsbTemplate& tmpl);

// The three commands on the drive `drive` (a mount point with a trailing "/"). The record import
// holds the busy flag with Stop enabled while it runs: Stop ends it after the files read so far.
void UsbImportRecords(CoreHost& host, const QString& drive, int deviceType);
// False when the restore ended early, keeping what it stored before: at a database error (`error`
// empty: the memo says why) or at an exchange-folder user file that breaks off part-way (`error`
// names the file, for the error box).
bool UsbRestoreUsers(CoreHost& host, const QString& drive, int deviceType, QString* error);
// False when the backup ended early; `error` then holds the box text (empty when the message was
// shown already, as for "no user").
bool UsbBackupUsers(CoreHost& host, const QString& drive, int deviceType, QString* error);

} // namespace polldesk
