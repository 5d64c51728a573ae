// Appends the frames of every exchange to the day's traffic log in the Log folder.
#pragma once

#include <QString>
#include <cstdint>

namespace polldesk {

// Appends `text` (already ending in CR LF) to today's traffic log, AppPath/Log/<yyyy-MM-dd>.txt.
// Returns false when the file cannot be written.
bool WriteCommLog(const QString& text);

// "HH:mm:ss", a blank and the hex text of the request: the line of a request sent.
bool LogRequestSent(const uint8_t* frame, int length);
// The hex text of the reply alone: the line of a reply accepted.
bool LogReplyAccepted(const uint8_t* frame, int length);

} // namespace polldesk
