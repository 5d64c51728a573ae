// Sends one request on the open link with the bus pause, for commands that judge replies themselves.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace polldesk {

// Waits `DelayTime` ms when the current terminal sits on an RS-485 bus (link mode 2), as every
// command does before its request there.
void PauseOnBus();

// Builds one request and sends it over the open link, without the pause and without clearing
// `reply`: a reply code that arrived at an earlier try of the same request stays visible.
bool SendRequest(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply);

// The request flag that asks for the same batch again.
constexpr uint8_t kFlagAgain = 0x10;

enum class ResendOutcome { Accepted, Refused, Failed };
// One request of a batch transfer, data = `flag` + `rest`. A reply that arrived but was damaged (the
// link rejected it) or that `whole` finds incomplete is asked for again with flag 0x10, at most three
// times. The reply buffer is cleared once, so a reply code that arrived at any try makes a later
// silence count as a damaged reply too; silence from the start fails at once. Refused: the reply
// carried a status other than 0.
ResendOutcome ExchangeWithResend(CoreHost& host, int64_t deviceId, uint8_t code, uint8_t flag,
                                 const QByteArray& rest, Reply& reply,
                                 const std::function<bool(const Reply&)>& whole = {});

} // namespace polldesk
