// A command whose reply must carry at least the data bytes the operation goes on to read.
#pragma once

#include "link/Command.h"

namespace polldesk {

// A command whose reply carries data the operation reads: it succeeds only when the reply has
// the expected code, status 0 and at least `minDataLength` data bytes, so nothing is read from
// beyond what the terminal sent. A failure writes the memo line of `failKey` (none when empty).
bool ReadCommand(CoreHost& host, const QString& caption, int64_t deviceId, uint8_t code,
                 const QByteArray& data, int minDataLength, const QString& failKey,
                 const QString& failDefault, Reply& reply);

} // namespace polldesk
