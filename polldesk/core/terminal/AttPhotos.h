// Lists, downloads and deletes the compare photos a terminal takes at a punch.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace polldesk {

class TDM;

// Compare photos: JPEG pictures a terminal takes at a punch, each tagged with the user id and the
// punch time (seconds since 2000-01-02 00:00:00). A photo's key is the 18 hexadecimal digits of its
// list entry: the user id's 10 digits, then the time's 8 (the row's `USecond`).
constexpr int kAttPicEntrySize = 9;
constexpr int kAttPicBatch = 50;
// The key that names every photo (deletion).
inline const QString kAllAttPicsKey = QStringLiteral("FFFFFFFFFFFFFFFFFF");
// A compare photo is a small JPEG; a download that grows beyond this is not one and is given up.
constexpr int kMaxAttPicBytes = 1 << 20;

// The key of a listed photo: `Ucode` as 10 hexadecimal digits followed by `USecond`; empty when
// the row does not make one.
QString AttPicKey(const QString& ucode, const QString& usecond);
// The 9 bytes of a key; false unless it is exactly 18 hexadecimal digits.
bool AttPicKeyBytes(const QString& key, QByteArray& bytes);

// `Utime` of a photo time as the terminal counts it: "yyyy-MM-dd HH:mm:ss".
QString AttPicTimeText(uint32_t seconds);

// The file a photo is saved to: `AppPath` + "AttPic/" + user id + "_" + time as "yyyyMMddHHmmss" +
// ".jpg". Empty unless the user id is decimal digits and the time a date and time, so the name
// never leaves the folder.
QString AttPicFilePath(const QString& ucode, const QString& utime);

// The number of photos (0x2A). Memo line "Msg179" on failure.
bool GetAttPicCount(CoreHost& host, const QString& caption, int64_t deviceId, int& count);

// The whole photo list in batches of 50 (0x2B) into the data module's `MemAttPic`, moving the
// dialog's gauge `PB_`. True when every batch was read or the terminal has no photo ("Msg48").
// A failed batch writes "Msg178"; a stop (`BusyFlag` clear) writes nothing. Rows of batches read
// before a failure stay.
bool DownloadAttPicInfo(CoreHost& host, const QString& caption, int64_t deviceId);

// Appends the entries of one list batch to `dm.MemAttPic`, with the user's name and department
// from the database. False, adding nothing, when the entry count does not fit the reply's data or
// the look-up fails.
bool ParseAttPicInfo(const Reply& reply, TDM& dm);

// Downloads the photo of `key` in chunks (0x2C) and saves it under the name that row `row` of the
// dialog's selection gives. True when the file was saved. A failed chunk, a photo beyond
// `kMaxAttPicBytes` or a row that names no file writes "Msg186" and leaves no file; a stop writes
// nothing.
bool DownloadAttPic(CoreHost& host, const QString& caption, int64_t deviceId, const QString& key, int row);

// Deletes the photo of `key`, or every photo with `kAllAttPicsKey` (0x2D). No memo line.
bool DeleteAttPic(CoreHost& host, const QString& caption, int64_t deviceId, const QString& key);

} // namespace polldesk
