#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Frame.h"

namespace polldesk {

// One connection of a terminal to the PC's server. Shared between the connection's thread and the
// UI thread: it stays valid while it is `CurrentPeer`, even after its connection closed (`Closed`).
struct TPeerInfo {
    QString PeerIP;
    QDateTime ConnectTime;
    QDateTime LastActive;
    QString ClientNumber;
    QString DeviceId;
    // Set by the connection thread once Frame and Received are complete; cleared by the UI thread.
    std::atomic<uint8_t> ReplyReady{0};
    uint8_t Frame[kFrameBufferSize] = {};
    int32_t Remaining = 0;
    int32_t Received = 0;
    // Writes bytes on the connection from any thread; false when the connection is gone.
    std::function<bool(const uint8_t*, int)> Send;
    // Ends the connection from any thread; the server then closes it.
    std::function<void()> Disconnect;
    std::atomic<bool> Closed{false};
};

using PeerPtr = std::shared_ptr<TPeerInfo>;

// The open server connections in the order they connected, with the list's own lock.
struct TPeerList {
    std::mutex lock;
    std::vector<PeerPtr> peers;
};

extern TPeerList PeerList;
// The connection the current mode-4 operation talks to; UI thread only, changed through SetCurrentPeer.
extern PeerPtr CurrentPeer;
// The record CurrentPeer points at, for the connection threads: they only compare it with their own.
extern std::atomic<const TPeerInfo*> CurrentPeerRecord;
void SetCurrentPeer(PeerPtr peer);

// Lets one complete frame at a time, of all server connections, through HandleServerFrame.
extern std::mutex ServerLock;

} // namespace polldesk
