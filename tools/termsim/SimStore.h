// The simulated terminal's short messages and compare photos.
#pragma once

#include "SimTerminal.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace termsim {

// The terminal's short messages: 50 slots, each the 59 bytes of an add request (user id, first
// day, last day, 48-byte text). A slot whose user id is FF FF FF FF FF is empty.
struct MessageState {
    static constexpr int kSlots = 50;
    static constexpr int kSlotSize = 59;
    std::array<std::array<uint8_t, kSlotSize>, kSlots> stored;
    MessageState();
    bool used(int slot) const;
    void clear(int slot);
};

// One compare photo: user id (40 bits), punch time in seconds since 2000-01-02, JPEG bytes.
struct SimPhoto {
    uint64_t userId = 0;
    uint32_t seconds = 0;
    QByteArray jpeg;
};

// The terminal's compare photos and its place in the list and in the photo being read: flag 1
// starts, 0 moves on, 0x10 repeats the last batch or chunk.
struct PhotoState {
    std::vector<SimPhoto> photos;
    int chunkSize = 512; // JPEG bytes per chunk reply, at most 588
    // List reading.
    bool listing = false;
    int listStart = 0;
    int listCount = 0;
    // Photo reading.
    int photo = -1;
    int chunkStart = 0;
    int chunkLength = 0;
    // Called (state locked) after each list batch or chunk is answered, with its command code.
    std::function<void(uint8_t code)> served;
};

// The message commands 0x56-0x59 over `state`.
void InstallMessageHandlers(Terminal& terminal, std::shared_ptr<MessageState> state);
// The compare-photo commands 0x2A-0x2D over `state`.
void InstallPhotoHandlers(Terminal& terminal, std::shared_ptr<PhotoState> state);

} // namespace termsim
