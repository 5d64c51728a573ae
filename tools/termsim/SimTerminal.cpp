// The simulated terminal: request frames in, command handlers, reply frames out.
#include "SimTerminal.h"

#include "link/CRC16.h"
#include "link/Frame.h"

namespace termsim {

using polldesk::CalcCRC16;

// `bytes` must be exactly one frame: a start byte, four id bytes, the command, two length bytes, n
// data bytes and two CRC bytes, so ten bytes surround the data. A length field of 00 30 therefore
// needs 58 bytes. `out` is written only after length and CRC match; a false return leaves it
// untouched.
bool ParseRequest(const QByteArray& bytes, Request* out) {
    if (bytes.size() < 10 || static_cast<uint8_t>(bytes[0]) != polldesk::kStartByte)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int n = b[6] * 256 + b[7];
    if (bytes.size() != n + 10)
        return false;
    // The CRC covers everything before it, start byte included, and travels low byte first, while
    // id and length travel high byte first.
    const uint16_t crc = CalcCRC16(b, n + 8);
    if (b[n + 8] != (crc & 0xFF) || b[n + 9] != (crc >> 8))
        return false;
    out->deviceId = (uint32_t(b[1]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 8) | b[4];
    out->code = b[5];
    out->data = bytes.mid(8, n);
    return true;
}

// The handler reads registrationData when a query arrives, so a value set later is the one
// answered.
Terminal::Terminal(uint32_t deviceId) : registrationData(6, '\0'), deviceId_(deviceId) {
    setHandler(polldesk::Cmd::Query, [](Terminal& t, const Request&) { return Response::ok(t.registrationData); });
}

uint32_t Terminal::deviceId() const {
    std::lock_guard g(mutex_);
    return deviceId_;
}

void Terminal::setDeviceId(uint32_t id) {
    std::lock_guard g(mutex_);
    deviceId_ = id;
}

void Terminal::setHandler(uint8_t code, Handler handler) {
    std::lock_guard g(mutex_);
    handlers_[code] = std::move(handler);
}

// A negative `forCode` matches any command. Faults wait in the order they were pushed.
void Terminal::pushFault(const Fault& fault, int forCode) {
    std::lock_guard g(mutex_);
    faults_.emplace_back(forCode, fault);
}

void Terminal::clearFaults() {
    std::lock_guard g(mutex_);
    faults_.clear();
}

std::vector<Request> Terminal::received() const {
    std::lock_guard g(mutex_);
    return received_;
}

int Terminal::receivedCount(uint8_t code) const {
    std::lock_guard g(mutex_);
    int n = 0;
    for (const auto& r : received_)
        n += r.code == code;
    return n;
}

// Works entirely under the state lock, which is recursive so that a handler may call locking
// methods such as deviceId(). Pauses are returned in the writes, not slept here, so the lock is
// not held through them.
std::vector<Write> Terminal::handle(const QByteArray& frame) {
    std::lock_guard g(mutex_);
    Request req;
    if (!ParseRequest(frame, &req))
        return {};
    // A terminal answers its own id; id 0 reaches every terminal (the query of a new connection).
    if (req.deviceId != deviceId_ && req.deviceId != 0)
        return {};
    received_.push_back(req);

    // A command without a handler is answered with status 1, not with silence.
    Response resp = Response::fail(1);
    if (auto it = handlers_.find(req.code); it != handlers_.end())
        resp = it->second(*this, req);

    Fault fault;
    // The oldest matching fault is used up, even if the handler stays silent. With one queued for
    // 0x2A and then one for any command, a 0x38 request takes the second and leaves the first
    // waiting.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->first < 0 || it->first == req.code) {
            fault = it->second;
            faults_.erase(it);
            break;
        }
    }
    if (resp.silent || fault.noAnswer) {
        if (fault.disconnect)
            return {Write{fault.delayMs, {}, true}};
        return {};
    }

    // A fault's code wins over the handler's, and the default is the command plus 0x80: 0x38 gives
    // 0xB8.
    const uint8_t code = fault.replyCode >= 0 ? uint8_t(fault.replyCode)
                         : resp.code >= 0     ? uint8_t(resp.code)
                                              : uint8_t(req.code + 0x80);
    const uint8_t status = fault.status >= 0 ? uint8_t(fault.status) : resp.status;
    QByteArray reply = polldesk::ReplyFrame(deviceId_, code, status, resp.data);
    // Only the header's length changes, not the data. The CRC is computed again so that the length
    // is the only thing wrong with the frame.
    if (fault.declaredLength >= 0) {
        reply[7] = char(fault.declaredLength >> 8);
        reply[8] = char(fault.declaredLength & 0xFF);
        const uint16_t crc = CalcCRC16(reinterpret_cast<const uint8_t*>(reply.constData()), int(reply.size() - 2));
        reply[reply.size() - 2] = char(crc & 0xFF);
        reply[reply.size() - 1] = char(crc >> 8);
    }
    if (fault.badChecksum)
        reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x5A);
    if (fault.extraBytes > 0)
        reply.append(QByteArray(fault.extraBytes, char(0x00)));
    // Cut after the extra bytes were added, so they count towards the limit; the garbage is
    // prepended later and does not.
    if (fault.sendBytes >= 0)
        reply.truncate(fault.sendBytes);

    std::vector<Write> writes;
    // `pause` belongs to whichever write comes next, so the initial delay is spent once, on the
    // first one.
    int pause = fault.delayMs;
    if (!fault.leading.isEmpty()) {
        writes.push_back({pause, fault.leading});
        pause = 0;
    }
    const QByteArray busy = polldesk::ReplyFrame(deviceId_, polldesk::kBusyCode, 0, {});
    for (int i = 0; i < fault.busyFrames; ++i) {
        const bool last = i == fault.busyFrames - 1;
        if (last && fault.busyJoined) {
            // The busy frame and the start of the reply arrive in one read.
            writes.push_back({pause, busy + reply.left(5)});
            reply.remove(0, 5);
        } else {
            writes.push_back({pause, busy});
        }
        pause = fault.busyPauseMs;
    }
    reply.prepend(fault.garbage);
    size_t afterBusy = writes.size();
    // The part size is rounded up: 20 bytes in 3 parts go out as 7, 7 and 6. A short reply may
    // need fewer writes than asked, as 4 bytes in 3 parts make two of 2, and an empty one makes
    // none.
    const int parts = std::max(1, fault.splitParts);
    const int partSize = int((reply.size() + parts - 1) / parts);
    for (int i = 0; i < parts && i * partSize < reply.size(); ++i) {
        writes.push_back({i == 0 ? pause : fault.splitPauseMs, reply.mid(i * partSize, partSize)});
    }
    if (fault.registerAtMs >= 0) {
        // Into the writes at its moment: the pause of the write it comes before is split.
        size_t at = 0;
        int elapsed = 0;
        while (at < writes.size() && elapsed + writes[at].pauseBeforeMs < fault.registerAtMs)
            elapsed += writes[at++].pauseBeforeMs;
        // With pauses of 100 and 50 and a moment of 120, the frame goes before the second write
        // with a pause of 20, and that write keeps 30, so its own time is unchanged.
        const int before = fault.registerAtMs - elapsed;
        if (at < writes.size()) writes[at].pauseBeforeMs -= before;
        writes.insert(writes.begin() + long(at), Write{before, registrationFrame()});
        if (at < afterBusy) ++afterBusy;
    }
    if (fault.disconnect) {
        // A reply cut to nothing may leave no write to carry the close, so an empty one is added.
        if (writes.empty())
            writes.push_back({pause, {}});
        writes.back().closeAfter = true;
    }
    if (fault.answerMeanwhile && afterBusy < writes.size()) writes[afterBusy].meanwhile = true;
    return writes;
}

QByteArray Terminal::registrationFrame() const {
    std::lock_guard g(mutex_);
    return polldesk::ReplyFrame(deviceId_, polldesk::kRegistrationCode, 0, registrationData);
}

} // namespace termsim
