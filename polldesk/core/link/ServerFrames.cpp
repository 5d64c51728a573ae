// Assembles the bytes a terminal sends on a server connection into checked frames.
#include "link/ServerFrames.h"

#include "link/CRC16.h"

#include <algorithm>
#include <cstring>

namespace polldesk {

namespace {
constexpr int kHeadSize = 9;
}

void ServerFrameAssembler::Feed(const uint8_t* data, int count, const std::function<void()>& onFrame) {
    // These bytes were read after a request was sent: what an earlier exchange left half assembled
    // is not its reply.
    if (peer_.StartClean.exchange(false, std::memory_order_acq_rel)) {
        peer_.Received = 0;
        peer_.Remaining = 0;
        damaged_ = false;
    }
    int next = 0;
    for (;;) {
        uint8_t byte = 0;
        if (pendingHead_ < pendingCount_)
            byte = pending_[pendingHead_++];
        else if (next < count)
            byte = data[next++];
        else
            break;
        accept(byte, onFrame);
    }
    // A dropped frame counts as a damaged reply (asked for again, as on the other links) unless a
    // whole frame was found behind it.
    if (damaged_) {
        HandOverDamaged(peer_);
        damaged_ = false;
    }
}

void ServerFrameAssembler::accept(uint8_t byte, const std::function<void()>& onFrame) {
    int& received = peer_.Received;
    if (received == 0) {
        if (byte != kStartByte) return;
        peer_.Frame[0] = byte;
        received = 1;
        return;
    }
    // Below the head received < 9; after it received < 9 + Remaining <= 600: always inside Frame.
    peer_.Frame[received++] = byte;
    if (received == kHeadSize) {
        peer_.Remaining = peer_.Frame[7] * 256 + peer_.Frame[8] + 2;
        if (kHeadSize + peer_.Remaining > kFrameBufferSize) {
            drop();
            return;
        }
    }
    if (received < kHeadSize || received < kHeadSize + peer_.Remaining) return;
    const uint16_t crc = CalcCRC16(peer_.Frame, received - 2);
    if (peer_.Frame[received - 2] != (crc & 0xFF) || peer_.Frame[received - 1] != (crc >> 8)) {
        drop();
        return;
    }
    damaged_ = false;
    onFrame();
    peer_.Received = 0;
    peer_.Remaining = 0;
    peer_.ReplyReady.store(0, std::memory_order_release);
}

void ServerFrameAssembler::drop() {
    ++dropped_;
    damaged_ = true;
    // The bytes after the dropped start byte are searched again, before what was still pending.
    // Both come from one stretch of at most 600 received bytes, so they fit the buffer.
    uint8_t again[kFrameBufferSize];
    const int tail = peer_.Received - 1;
    std::memcpy(again, peer_.Frame + 1, static_cast<size_t>(tail));
    const int rest = std::min(pendingCount_ - pendingHead_, kFrameBufferSize - tail);
    std::memcpy(again + tail, pending_ + pendingHead_, static_cast<size_t>(rest));
    std::memcpy(pending_, again, static_cast<size_t>(tail + rest));
    pendingHead_ = 0;
    pendingCount_ = tail + rest;
    peer_.Received = 0;
    peer_.Remaining = 0;
}

} // namespace polldesk
