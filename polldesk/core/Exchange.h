#pragma once

#include "CoreHost.h"
#include "Frame.h"

#include <QByteArray>
#include <cstdint>

namespace polldesk {

// Waits `DelayTime` ms when the current terminal sits on an RS-485 bus (link mode 2), as every
// command does before its request there.
void PauseOnBus();

// Builds one request and sends it over the open link, without the pause and without clearing
// `reply`: a reply code that arrived at an earlier try of the same request stays visible.
bool SendRequest(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply);

} // namespace polldesk
