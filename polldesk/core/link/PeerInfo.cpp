// One server connection of a terminal and the hand-over of its replies between threads.
#include "link/PeerInfo.h"

#include "Clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace polldesk {

std::atomic<const TPeerInfo*> CurrentPeerRecord{nullptr};
std::mutex ServerLock;

namespace {
// How often a waiting side looks at what changes without a signal: CurrentPeer, the window's
// messages, the connection closing.
constexpr auto kWaitSlice = std::chrono::milliseconds(5);

bool isCurrent(const TPeerInfo& peer) {
    return CurrentPeerRecord.load(std::memory_order_acquire) == &peer;
}
} // namespace

void SetCurrentPeer(PeerPtr peer) {
    // The pointer the connection threads compare is cleared before the record may go, and set only
    // once CurrentPeer holds it, so it never names a freed record.
    CurrentPeerRecord.store(nullptr, std::memory_order_release);
    CurrentPeer = std::move(peer);
    if (CurrentPeer) CurrentPeerRecord.store(CurrentPeer.get(), std::memory_order_release);
}

void HandOverReply(TPeerInfo& peer) {
    std::unique_lock<std::mutex> lock(peer.ReplyLock);
    if (peer.OwedReply != 0 && peer.Received > 5 && peer.Frame[5] == peer.OwedReply) {
        // No request is sent while a reply is owed, so a frame of its code is that reply, however
        // late and whatever came before it.
        peer.OwedReply = 0;
        peer.ReplyChanged.notify_all();
    } else if (isCurrent(peer)) {
        peer.ReplyReady.store(1, std::memory_order_release);
        peer.ReplyChanged.notify_all();
        while (isCurrent(peer) && peer.ReplyReady.load(std::memory_order_acquire) == 1 && !peer.Closed.load())
            peer.ReplyChanged.wait_for(lock, kWaitSlice);
    }
    peer.Received = 0;
    peer.ReplyReady.store(0, std::memory_order_release);
}

void HandOverDamaged(TPeerInfo& peer) {
    if (!isCurrent(peer)) return;
    std::lock_guard<std::mutex> lock(peer.ReplyLock);
    peer.Damaged = true;
    peer.ReplyChanged.notify_all();
}

void ClearPeerReply(TPeerInfo& peer) {
    peer.StartClean.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(peer.ReplyLock);
    peer.ReplyReady.store(0, std::memory_order_release);
    peer.Damaged = false;
    peer.ReplyChanged.notify_all();
}

PeerReply TakePeerReply(TPeerInfo& peer, uint8_t expectedCode, qint64 deadlineMs, uint8_t* reply,
                        const std::function<void()>& idle) {
    std::unique_lock<std::mutex> lock(peer.ReplyLock);
    for (;;) {
        if (peer.ReplyReady.load(std::memory_order_acquire)) {
            const bool ours = peer.Received > 5 && peer.Frame[5] == expectedCode;
            if (ours) {
                const int n = std::clamp(peer.Received, 0, kFrameBufferSize);
                std::memcpy(reply, peer.Frame, static_cast<size_t>(n));
            }
            // Taken or not, the connection thread may go on with the next frame.
            peer.ReplyReady.store(0, std::memory_order_release);
            peer.ReplyChanged.notify_all();
            if (ours) return PeerReply::Taken;
        }
        if (peer.Damaged) {
            reply[5] = expectedCode;
            peer.Damaged = false;
            return PeerReply::Damaged;
        }
        if (peer.Closed.load()) return PeerReply::Closed;
        if (platform::monotonicMs() > deadlineMs) {
            peer.ReplyReady.store(0, std::memory_order_release);
            // Decided under the lock the connection thread hands frames over under: a reply that
            // comes from now on is the owed one.
            peer.OwedReply = expectedCode;
            peer.ReplyChanged.notify_all();
            return PeerReply::TimedOut;
        }
        peer.ReplyChanged.wait_for(lock, kWaitSlice);
        if (idle && !peer.ReplyReady.load(std::memory_order_acquire)) {
            lock.unlock();
            idle();
            lock.lock();
        }
    }
}

bool AwaitOwedReply(TPeerInfo& peer, qint64 deadlineMs, const std::function<void()>& idle) {
    std::unique_lock<std::mutex> lock(peer.ReplyLock);
    for (;;) {
        if (peer.ReplyReady.load(std::memory_order_acquire)) {
            // Not the owed reply (an unasked frame): the connection thread may go on.
            peer.ReplyReady.store(0, std::memory_order_release);
            peer.ReplyChanged.notify_all();
        }
        if (peer.OwedReply == 0) return true;
        if (peer.Closed.load() || platform::monotonicMs() > deadlineMs) return false;
        peer.ReplyChanged.wait_for(lock, kWaitSlice);
        if (idle) {
            lock.unlock();
            idle();
            lock.lock();
        }
    }
}

} // namespace polldesk
