// Fuzz target: the server's path after a frame is assembled. Three connections from two addresses
// hand whole frames of the fuzzer's choosing (any code, terminal id, status and data) to
// HandleServerFrame, registrations and disconnections reach the window side, and an operation may
// be talking to one of them. Nothing may be read or written outside a record or the list; a
// registration leaves every listed connection with a terminal id that no other listed one has.
#include "link/CRC16.h"
#include "link/PeerInfo.h"
#include "link/ServerHandoff.h"
#include "link/TerminalItems.h"

#include <QCoreApplication>
#include <QSet>
#include <fuzzer/FuzzedDataProvider.h>

using namespace polldesk;

namespace {

constexpr int kPeers = 3;

void checkList() {
    std::lock_guard<std::mutex> guard(PeerList.lock);
    QSet<QString> ids;
    for (const PeerPtr& p : PeerList.peers) {
        if (p->DeviceId.isEmpty()) continue;
        if (ids.contains(p->DeviceId)) std::abort();
        ids.insert(p->DeviceId);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    MemoryTerminalItems items;
    for (int id = 1; id <= 4; ++id)
        items.AddItem(QString::number(id), QString::number(id));
    TServerHandoff window(items);
    PeerPtr peers[kPeers];
    {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        PeerList.peers.clear();
        for (int i = 0; i < kPeers; ++i) {
            peers[i] = std::make_shared<TPeerInfo>();
            peers[i]->PeerIP = i == 2 ? QStringLiteral("10.0.0.2") : QStringLiteral("10.0.0.1");
            const PeerPtr peer = peers[i];
            peer->Send = [](const uint8_t*, int) { return true; };
            peer->Disconnect = [p = peer.get()] { p->Closed.store(true); };
            PeerList.peers.push_back(peers[i]);
        }
    }
    while (input.remaining_bytes() > 0) {
        const int i = input.ConsumeIntegralInRange(0, kPeers - 1);
        TPeerInfo& p = *peers[i];
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            // The connection closes; its disconnection reaches the window.
            p.Closed.store(true);
            window.PostDisconnection(peers[i]);
            break;
        case 1:
            // An operation talks to this connection, or to none. A reply for it is taken at once, as
            // the waiting command does: the connection is closed under it.
            SetCurrentPeer(input.ConsumeBool() ? peers[i] : nullptr);
            break;
        default: {
            // One whole frame, checksum included, as the assembly hands it over.
            const uint8_t code = input.ConsumeBool() ? 0xB8 : input.ConsumeIntegral<uint8_t>();
            const uint32_t id = input.ConsumeIntegralInRange<uint32_t>(0, 6);
            const std::vector<uint8_t> body =
                input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, kMaxReplyData));
            p.Frame[0] = kStartByte;
            p.Frame[1] = uint8_t(id >> 24);
            p.Frame[2] = uint8_t(id >> 16);
            p.Frame[3] = uint8_t(id >> 8);
            p.Frame[4] = uint8_t(id);
            p.Frame[5] = code;
            p.Frame[6] = input.ConsumeIntegral<uint8_t>();
            p.Frame[7] = uint8_t(body.size() >> 8);
            p.Frame[8] = uint8_t(body.size());
            if (!body.empty()) std::memcpy(p.Frame + 9, body.data(), body.size());
            const uint16_t crc = CalcCRC16(p.Frame, int(body.size()) + 9);
            p.Frame[body.size() + 9] = uint8_t(crc);
            p.Frame[body.size() + 10] = uint8_t(crc >> 8);
            p.Received = int(body.size()) + 11;
            if (CurrentPeerRecord.load() == &p) p.Closed.store(true);
            std::lock_guard<std::mutex> guard(ServerLock);
            HandleServerFrame(peers[i], window);
            if (p.Received != 0 || p.ReplyReady.load() != 0) std::abort();
            break;
        }
        }
        QCoreApplication::sendPostedEvents(&window);
        checkList();
    }
    SetCurrentPeer(nullptr);
    QCoreApplication::sendPostedEvents(&window);
    {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        PeerList.peers.clear();
    }
    return 0;
}
