// CD-ROM-class drives behind a fake SCSI port, some of them terminals on a USB cable.
#include "SimUsb.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace termsim {

// The name comes from the drive's index, so the first is /dev/sim-sr0; names stay unique because
// drives are never removed. A null terminal makes a plain drive.
QString UsbDrives::add(Terminal* terminal, const QByteArray& identifyAnswer) {
    Drive d;
    d.device = QStringLiteral("/dev/sim-sr%1").arg(drives_.size());
    d.terminal = terminal;
    d.identifyAnswer = identifyAnswer;
    drives_.push_back(d);
    return d.device;
}

QString UsbDrives::addPlainDrive() {
    return add(nullptr, {});
}

QString UsbDrives::addTerminal(Terminal& terminal, const QByteArray& identifyAnswer) {
    return add(&terminal, identifyAnswer);
}

void UsbDrives::failOpen(const QString& device) {
    for (auto& d : drives_)
        if (d.device == device) d.openFails = true;
}

QStringList UsbDrives::CdromDevices() {
    QStringList names;
    for (const auto& d : drives_)
        names << d.device;
    return names;
}

// Handles map to an index, not a pointer, because drives_ may move its elements as it grows.
// Numbers only count up, so a closed handle never becomes valid again.
int UsbDrives::Open(const QString& device) {
    for (size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i].device != device) continue;
        if (drives_[i].openFails) {
            // Cleared on use, so one failOpen() fails one Open and the next succeeds.
            drives_[i].openFails = false;
            return -1;
        }
        opened << device;
        handles_[nextHandle_] = i;
        return nextHandle_++;
    }
    return -1;
}

bool UsbDrives::Close(int handle) {
    const auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    closed << drives_[it->second].device;
    handles_.erase(it);
    return true;
}

// A request on an open handle is recorded before it is judged, so rejected ones appear in
// `requests` too; an unknown handle leaves no trace.
bool UsbDrives::PassThrough(int handle, polldesk::TScsiPassThrough& request) {
    const auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    Drive& d = drives_[it->second];
    Request seen;
    seen.device = d.device;
    std::copy(std::begin(request.Cdb), std::end(request.Cdb), seen.cdb.begin());
    seen.dataIn = request.DataIn;
    seen.length = request.DataTransferLength;
    seen.timeOutSeconds = request.TimeOutValue;
    if (!request.DataIn)
        seen.written =
            QByteArray(reinterpret_cast<const char*>(request.DataBuffer), int(request.DataTransferLength));
    requests.push_back(seen);

    // A drive that is no terminal rejects the vendor commands.
    if (!d.terminal) return false;
    const uint32_t length = request.DataTransferLength;
    switch (request.Cdb[0]) {
    case polldesk::UsbCmd::Identify: {
        // The buffer is zeroed first, so a short answer is padded: AA 55 in an 8-byte buffer is
        // followed by six zeros.
        std::memset(request.DataBuffer, 0, length);
        std::memcpy(request.DataBuffer, d.identifyAnswer.constData(),
                    std::min<size_t>(length, size_t(d.identifyAnswer.size())));
        return true;
    }
    case polldesk::UsbCmd::Write:
        // A new request discards a reply not yet read. The terminal's writes are joined into one
        // reply, and their pauses are slept here, so a slow terminal shows as a slow write
        // command.
        d.outbox.clear();
        for (const auto& w : d.terminal->handle(seen.written)) {
            if (w.pauseBeforeMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(w.pauseBeforeMs));
            d.outbox.append(w.bytes);
        }
        return true;
    case polldesk::UsbCmd::Read: {
        // Nothing to answer: the terminal rejects the read.
        if (d.outbox.isEmpty()) return false;
        std::memset(request.DataBuffer, 0, length);
        std::memcpy(request.DataBuffer, d.outbox.constData(),
                    std::min<size_t>(length, size_t(d.outbox.size())));
        // A reply can be read once; another read before the next write is rejected.
        d.outbox.clear();
        return true;
    }
    default:
        return false;
    }
}

} // namespace termsim
