// The window-thread side of the server: registrations and disconnections in the terminal list.
#include "link/ServerHandoff.h"

#include "Clock.h"
#include "link/Frame.h"

#include <algorithm>

namespace polldesk {

namespace {
constexpr uint8_t kIgnoredCode = 0xFF;
constexpr int kIdTextWidth = 10;

void discard(TPeerInfo& peer) {
    peer.Received = 0;
    peer.ReplyReady.store(0, std::memory_order_release);
}

// The first item whose terminal id is `idText`, or -1.
int findItem(const TerminalItems& items, const QString& idText) {
    for (int i = 0; i < items.ItemCount(); ++i)
        if (items.SubItemText(i, SubItem::DeviceId) == idText) return i;
    return -1;
}

QString nowText() {
    return platform::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

TServerHandoff::TServerHandoff(TerminalItems& items, QObject* parent) : QObject(parent), items_(items) {}

void TServerHandoff::PostRegistration(const PeerPtr& peer, uint32_t deviceId) {
    // The protocol has no authentication: a peer may send nothing but registrations. One call per
    // connection waits at a time, and takes the newest id when it runs.
    if (peer->PendingRegistration.exchange(deviceId, std::memory_order_acq_rel) >= 0) return;
    QMetaObject::invokeMethod(
        this,
        [this, peer] {
            const int64_t id = peer->PendingRegistration.exchange(-1, std::memory_order_acq_rel);
            if (id >= 0) RegisterPeer(peer, static_cast<uint32_t>(id));
        },
        Qt::QueuedConnection);
}

void TServerHandoff::PostDisconnection(const PeerPtr& peer) {
    QMetaObject::invokeMethod(
        this, [this, peer] { DisconnectPeer(peer); }, Qt::QueuedConnection);
}

void TServerHandoff::RegisterPeer(const PeerPtr& peer, uint32_t deviceId) {
    const QString idText = QString::number(deviceId);
    PeerPtr older;
    {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        auto& peers = PeerList.peers;
        if (peer->Closed.load() || std::find(peers.begin(), peers.end(), peer) == peers.end()) return;
        // The connection's own record is skipped: a terminal that registers again on the same
        // connection stays reachable.
        const auto it = std::find_if(peers.begin(), peers.end(),
                                     [&](const PeerPtr& p) { return p != peer && p->DeviceId == idText; });
        if (it != peers.end()) {
            older = *it;
            peers.erase(it);
        }
    }
    if (older) {
        // Unlisted, the older connection could never be reached again; it would only hold its place.
        older->Closed.store(true);
        if (older->Disconnect) older->Disconnect();
    }
    const int item = findItem(items_, idText);
    if (item < 0) return;
    items_.SetSubItemText(item, SubItem::Online, QStringLiteral("1"));
    items_.SetItemImage(item, ItemImage::Online);
    items_.SetSubItemText(item, SubItem::Address, peer->PeerIP);
    items_.SetSubItemText(item, SubItem::LastConnection, nowText());
    std::lock_guard<std::mutex> guard(PeerList.lock);
    peer->ClientNumber = items_.SubItemText(item, SubItem::ClientNumber).left(kIdTextWidth);
    peer->DeviceId = items_.SubItemText(item, SubItem::DeviceId).left(kIdTextWidth);
}

void TServerHandoff::DisconnectPeer(const PeerPtr& peer) {
    {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        auto& peers = PeerList.peers;
        const auto it = std::find(peers.begin(), peers.end(), peer);
        if (it == peers.end()) return;
        peers.erase(it);
    }
    if (peer->DeviceId.isEmpty()) return;
    const int item = findItem(items_, peer->DeviceId);
    if (item < 0) return;
    items_.SetItemImage(item, ItemImage::Offline);
    items_.SetSubItemText(item, SubItem::Online, QStringLiteral("0"));
    items_.SetSubItemText(item, SubItem::LastConnection, nowText());
}

void HandleServerFrame(const PeerPtr& peer, TServerHandoff& window) {
    TPeerInfo& p = *peer;
    const uint8_t code = p.Frame[5];
    if (code == kBusyCode || code == kIgnoredCode) {
        discard(p);
        return;
    }
    if (code == kRegistrationCode) {
        // A terminal may register whenever it likes: the frame is never a reply to a request.
        const uint32_t id = (uint32_t(p.Frame[1]) << 24) | (uint32_t(p.Frame[2]) << 16) |
                            (uint32_t(p.Frame[3]) << 8) | p.Frame[4];
        window.PostRegistration(peer, id);
        discard(p);
        return;
    }
    HandOverReply(p);
}

} // namespace polldesk
