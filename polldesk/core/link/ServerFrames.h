// Assembles the bytes a terminal sends on a server connection into checked frames.
#pragma once

#include "link/PeerInfo.h"

#include <cstdint>
#include <functional>

namespace polldesk {

// Assembles the bytes a terminal sends on a server connection into whole frames in its
// `TPeerInfo.Frame`. A frame starts at 0xA5 (earlier bytes are dropped one by one) and is 9 head
// bytes plus the data length of bytes 7 and 8 plus 2. A frame that cannot fit the 600-byte buffer,
// or whose checksum is wrong, is dropped; the search for the next 0xA5 then starts again at the byte
// after its start byte, so a frame that a false start swallowed is still found. When no whole frame
// follows a dropped one in the bytes that arrived with it, the exchange waiting on the connection
// learns of a damaged reply at once, even while a start found among the dropped bytes waits for
// more: an 0xA5 inside damaged data may announce a length that never comes. Such a start never
// holds the reply to the next request: a request sent on the connection (`TPeerInfo.StartClean`)
// makes the assembly drop what it holds, as the other links drop what an earlier exchange left.
class ServerFrameAssembler {
public:
    explicit ServerFrameAssembler(TPeerInfo& peer) : peer_(peer) {}

    // Feeds bytes in the order they arrived. `onFrame` runs once per complete, checked frame, with
    // the frame in `TPeerInfo.Frame` and its length in `TPeerInfo.Received`; afterwards `Received`
    // and `ReplyReady` are 0 and the next frame is assembled into the same buffer.
    void Feed(const uint8_t* data, int count, const std::function<void()>& onFrame);

    // Frames dropped so far.
    int Dropped() const { return dropped_; }

private:
    void accept(uint8_t byte, const std::function<void()>& onFrame);
    void drop();

    TPeerInfo& peer_;
    // Bytes of dropped frames still to be searched, in front of the bytes not fed yet.
    uint8_t pending_[kFrameBufferSize] = {};
    int pendingHead_ = 0;
    int pendingCount_ = 0;
    int dropped_ = 0;
    // A dropped frame not yet followed by a whole one.
    bool damaged_ = false;
};

} // namespace polldesk
