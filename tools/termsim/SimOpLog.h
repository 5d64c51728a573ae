// The simulated terminal's operation log and the reader's place in it.
#pragma once

#include "SimTerminal.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace termsim {

// One entry of the terminal's operation log.
struct SimLogEntry {
    uint64_t userId = 0;  // 0 the administrator, 0xFFFFFFFFFE the communication link
    uint32_t seconds = 0; // since 2000-01-02 00:00:00
    QByteArray text;      // UTF-8, at most 64 bytes are sent
};

// The operation log and the reader's place in it: flag 1 starts from the first entry, 0 moves on
// past the last batch, 0x10 repeats it. Replies carry code 0xC0.
struct OpLogState {
    std::vector<SimLogEntry> entries;
    int batchStart = 0;
    int batchCount = 0;
    // When >= 0, every reply names this many entries, whatever it holds.
    int countOverride = -1;
    // Called (state locked) after each batch is answered, with its request flag.
    std::function<void(uint8_t flag)> served;
};

// The operation-log command 0x13 over `state`.
void InstallOpLogHandlers(Terminal& terminal, std::shared_ptr<OpLogState> state);

} // namespace termsim
