// One command exchange with its bus pause, status check and memo line of success or failure.
#include "link/Command.h"

#include "app/Globals.h"
#include "app/LangText.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"

#include <QThread>

namespace polldesk {

// The status is looked at only once the code has matched; a refused command returns false but
// leaves its status in `reply` for the caller.
bool ExchangeCommand(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply) {
    return ExchangeCommandByCode(host, deviceId, code, data, reply) && reply.status() == 0;
}

bool ExchangeCommandByCode(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data,
                           Reply& reply) {
    // Only LinkSerialPort pauses; the other serial mode, LinkSerialAuto, sends at once.
    if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
        QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
    uint8_t request[kFrameBufferSize];
    const int length = BuildRequestFrame(request, static_cast<uint32_t>(deviceId), code,
                                         reinterpret_cast<const uint8_t*>(data.constData()),
                                         static_cast<int>(data.size()));
    if (length < 0)
        return false;
    // A caller may reuse one Reply for several exchanges. Without the clearing, a silent terminal
    // would leave the code and data of the previous reply to be read as new.
    reply.buf.fill(0);
    if (!SendCommand(host, request, length, reply.bytes()))
        return false;
    // The sum is an int, so the cast brings it back to the byte range of code(): 0x31 expects
    // 0xB1.
    return reply.code() == static_cast<uint8_t>(code + 0x80);
}

void ReportCommand(CoreHost& host, const QString& caption, const QString& key, const QString& def) {
    host.AppendInfo(MemoTimeStamp() + caption + GetLangText(QStringLiteral("Message"), key, def));
}

bool RunCommand(CoreHost& host, const QString& caption, int64_t deviceId, uint8_t code, const QByteArray& data,
                const CommandTexts& texts, Reply* replyOut) {
    Reply local;
    // Callers that need no reply data pass no buffer, and the exchange then works on the local
    // one.
    Reply& reply = replyOut ? *replyOut : local;
    const bool ok = ExchangeCommand(host, deviceId, code, data, reply);
    if (ok && !texts.okKey.isEmpty())
        ReportCommand(host, caption, texts.okKey, texts.okDefault);
    if (!ok && !texts.failKey.isEmpty())
        ReportCommand(host, caption, texts.failKey, texts.failDefault);
    return ok;
}

} // namespace polldesk
