#include "PeerInfo.h"

namespace polldesk {

std::atomic<const TPeerInfo*> CurrentPeerRecord{nullptr};
std::mutex ServerLock;

void SetCurrentPeer(PeerPtr peer) {
    // The pointer the connection threads compare is cleared before the record may go, and set only
    // once CurrentPeer holds it, so it never names a freed record.
    CurrentPeerRecord.store(nullptr, std::memory_order_release);
    CurrentPeer = std::move(peer);
    if (CurrentPeer) CurrentPeerRecord.store(CurrentPeer.get(), std::memory_order_release);
}

} // namespace polldesk
