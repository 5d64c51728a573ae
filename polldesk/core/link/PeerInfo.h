// One server connection of a terminal and the hand-over of its replies between threads.
#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/Frame.h"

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
    // Both sides change it under ReplyLock and signal ReplyChanged, so neither polls.
    std::atomic<uint8_t> ReplyReady{0};
    uint8_t Frame[kFrameBufferSize] = {};
    int32_t Remaining = 0;
    int32_t Received = 0;
    // A frame was dropped for its checksum or length while this connection was current (since the
    // last request); the waiting exchange takes it as a damaged reply to its request, whatever the
    // dropped bytes held where a code would be.
    bool Damaged = false;
    // Set by the UI thread before each request: the connection thread drops the frame it is
    // assembling before it takes the next bytes, so a false start never holds the new reply.
    std::atomic<bool> StartClean{false};
    std::mutex ReplyLock;
    std::condition_variable ReplyChanged;
    // Writes bytes on the connection from any thread; false when the connection is gone.
    std::function<bool(const uint8_t*, int)> Send;
    // Ends the connection from any thread; the server then closes it.
    std::function<void()> Disconnect;
    std::atomic<bool> Closed{false};
    // The terminal id of the newest registration that waits for the window thread, -1 when none
    // waits: a peer that sends registrations faster than the window takes them replaces the waiting
    // one instead of queueing another.
    std::atomic<int64_t> PendingRegistration{-1};
    // Under ReplyLock: the reply code of a request that timed out on this connection, 0 when none.
    // Its reply may still come and would be taken for the reply to a later request of the same
    // code; until it has come (and been let go) no request is sent (ServerSendCommand).
    uint8_t OwedReply = 0;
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

// Connection thread: the frame assembled in `peer.Frame` is let go when it is the reply owed to a
// request that timed out, or when the connection is not current; otherwise it is handed to the
// exchange waiting on this connection, and the call returns once that exchange took it or let it
// go, or the connection is no longer current or closed. Leaves `Received` and `ReplyReady` at 0.
void HandOverReply(TPeerInfo& peer);
// Connection thread: a frame of this connection was dropped (checksum or length). While the
// connection is current, the waiting exchange ends as on a damaged reply to its request.
void HandOverDamaged(TPeerInfo& peer);

// UI thread, before a request: forgets whatever was handed over for an earlier one and has the
// assembly start clean with the next bytes that arrive.
void ClearPeerReply(TPeerInfo& peer);
enum class PeerReply { Taken, Damaged, Closed, TimedOut };
// UI thread: waits until `deadlineMs` (monotonic) for a reply whose code is `expectedCode`, copying
// it into `reply`; frames with another code are let go. A damaged frame leaves `expectedCode` in
// reply byte 5, so the request may be asked for again. On a time-out the reply becomes owed
// (`OwedReply`). `idle` runs between waits (the window's messages).
PeerReply TakePeerReply(TPeerInfo& peer, uint8_t expectedCode, qint64 deadlineMs, uint8_t* reply,
                        const std::function<void()>& idle);
// UI thread: waits until `deadlineMs` for the owed reply, letting go every frame handed over
// meanwhile; true when none is owed (any more), false when the connection closed or the time is up.
bool AwaitOwedReply(TPeerInfo& peer, qint64 deadlineMs, const std::function<void()>& idle);

} // namespace polldesk
