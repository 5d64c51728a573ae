// The busy flag up and the Stop button usable for as long as a transfer runs, however it ends.
#pragma once

#include "app/CoreHost.h"
#include "app/Globals.h"

namespace polldesk {

// While it lives, Stop (`SP_Stop`) can end the transfer and the monitor's timer waits; both go back
// when the transfer ends, whichever way.
class StopScope {
public:
    explicit StopScope(CoreHost& host) : host_(host) {
        BusyFlag = 1;
        host_.SetStopEnabled(true);
    }
    ~StopScope() {
        BusyFlag = 0;
        host_.SetStopEnabled(false);
    }
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    CoreHost& host_;
};

} // namespace polldesk
