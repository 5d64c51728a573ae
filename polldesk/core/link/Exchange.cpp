// Sends one request on the open link with the bus pause, for commands that judge replies themselves.
#include "link/Exchange.h"

#include "app/Globals.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"

#include <QThread>

namespace polldesk {

void PauseOnBus() {
    if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
        QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
}

// Returns what the link reports and compares neither code nor status here; ExchangeWithResend
// judges the status itself.
bool SendRequest(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply) {
    uint8_t request[kFrameBufferSize];
    const int length =
        BuildRequestFrame(request, static_cast<uint32_t>(deviceId), code,
                          reinterpret_cast<const uint8_t*>(data.constData()), static_cast<int>(data.size()));
    if (length < 0) return false;
    return SendCommand(host, request, length, reply.bytes());
}

ResendOutcome ExchangeWithResend(CoreHost& host, int64_t deviceId, uint8_t code, uint8_t flag,
                                 const QByteArray& rest, Reply& reply,
                                 const std::function<bool(const Reply&)>& whole) {
    constexpr int kMaxResends = 3;
    reply.buf.fill(0);
    // The first send plus kMaxResends repeats make at most four requests.
    for (int resends = 0;; ++resends) {
        const bool got = SendRequest(host, deviceId, code, QByteArray(1, char(flag)) + rest, reply);
        // A refusal is final and is tested before `whole`, so that callback only sees replies with
        // status 0.
        if (got && reply.status() != 0) return ResendOutcome::Refused;
        if (got && (!whole || whole(reply))) return ResendOutcome::Accepted;
        // Code 0 means that no reply code has arrived since the clearing, or that the link sent
        // nothing because it was out of step; a repeat is pointless in both cases.
        if (reply.code() == 0 || resends == kMaxResends) return ResendOutcome::Failed;
        // From the second try on, the flag asks for the same batch, so the terminal does not move
        // on to the next one.
        flag = kFlagAgain;
    }
}

} // namespace polldesk
