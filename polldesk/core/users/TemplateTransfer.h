// Downloads and uploads fingerprint templates between a terminal and the template files.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <cstdint>

namespace polldesk {

// Fingers are numbered 1..10 on the wire; a template file carries the number minus one.
constexpr int kMaxFingers = 10;

// The number of fingers a model keeps per user: 10 with feature 6, else 2.
int FingersOfModel(const QString& model);

// Stores one template of the terminal as the user's template file, replacing it. True also when the
// terminal answers that it has no template for the finger (a status other than 0 and 1; an existing
// file stays). False when no valid reply came, the reply had another code or status 1, the template
// was shorter than 338 bytes, or the file could not be written: the old file then stays as it was.
// No memo line.
bool DownloadTemplate(CoreHost& host, int finger, uint64_t userId, int64_t deviceId);

// Sends the user's template file of one finger. A finger without a file, or whose file is not a
// template file, counts as done: true, nothing sent. A file that exists but cannot be read
// (permissions, an I/O error) fails the upload: false, nothing sent, the reason in `error`. Else true
// when the terminal answered with a status other than 1. No memo line.
bool UploadTemplate(CoreHost& host, int finger, uint64_t userId, int64_t deviceId, QString* error = nullptr);

// Downloads the templates of every user selected in the user grid that `UserPower` assigns to the
// current terminal (`CurrentClientNumber`): fingers 1..10 on a ten-finger model, else 1 and 2. A
// failed finger gets the bare line id + "下载指纹 %d 失败" and, under `AutoDisconnect`, ends the
// operation. False when stopped, ended by `AutoDisconnect` or by a database error.
bool DownloadSelectedTemplates(CoreHost& host, const QString& caption, int64_t deviceId);

} // namespace polldesk
