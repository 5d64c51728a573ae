// A command whose reply must carry at least the data bytes the operation goes on to read.
#include "link/CommandRead.h"

namespace polldesk {

bool ReadCommand(CoreHost& host, const QString& caption, int64_t deviceId, uint8_t code,
                 const QByteArray& data, int minDataLength, const QString& failKey,
                 const QString& failDefault, Reply& reply) {
    const bool ok = ExchangeCommand(host, deviceId, code, data, reply) && reply.dataLength() >= minDataLength;
    if (!ok && !failKey.isEmpty()) ReportCommand(host, caption, failKey, failDefault);
    return ok;
}

} // namespace polldesk
