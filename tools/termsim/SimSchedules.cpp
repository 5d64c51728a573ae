// Schedule commands of the simulated terminal: bells, door time zones, groups, state switch.
#include "SimDevice.h"
#include "link/Frame.h"

namespace termsim {

namespace {

// Stores bells, door time zones, groups and state-switch entries in DeviceState, one entry per
// request, indexed by the number in the first data byte. A handler checks the model's feature,
// then the exact length, then the number, and refuses without a change if one of them fails. The
// length has to be checked before byteAt is called, as that reads without a check of its own. Of
// these tables, only the state switch has a read command here.
uint8_t byteAt(const QByteArray& d, int i) {
    return static_cast<uint8_t>(d[i]);
}

} // namespace

void InstallScheduleHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state) {
    using namespace polldesk;
    terminal.setHandler(Cmd::SetRingTime, [state](Terminal&, const Request& r) {
        // Numbers index the array directly, so bell 30 needs the array of 31 and element 0 stays
        // unused.
        if (!state->hasBells || r.data.size() != 4 || byteAt(r.data, 0) < 1 || byteAt(r.data, 0) > 30)
            return Response::fail();
        state->bells[byteAt(r.data, 0)] = SimBell{byteAt(r.data, 1), byteAt(r.data, 2), byteAt(r.data, 3)};
        return Response::ok();
    });
    terminal.setHandler(Cmd::SetDoorTimeZone, [state](Terminal&, const Request& r) {
        if (!state->hasDoorZones || r.data.size() != 29 || byteAt(r.data, 0) < 1 || byteAt(r.data, 0) > 32)
            return Response::fail();
        auto& zone = state->zones[byteAt(r.data, 0)];
        std::copy(r.data.begin() + 1, r.data.end(), zone.begin());
        return Response::ok();
    });
    terminal.setHandler(Cmd::SetGroup, [state](Terminal&, const Request& r) {
        // Groups depend on the door-zone feature and begin at 2, so elements 0 and 1 stay unused.
        if (!state->hasDoorZones || r.data.size() != 5 || byteAt(r.data, 0) < 2 || byteAt(r.data, 0) > 16)
            return Response::fail();
        auto& group = state->groups[byteAt(r.data, 0)];
        std::copy(r.data.begin() + 1, r.data.end(), group.begin());
        return Response::ok();
    });
    terminal.setHandler(Cmd::SetStatusSwitch, [state](Terminal&, const Request& r) {
        if (!state->hasStateSwitch || r.data.size() != 30 || byteAt(r.data, 0) < 1 || byteAt(r.data, 0) > 16)
            return Response::fail();
        auto& entry = state->switches[byteAt(r.data, 0)];
        // Data bytes 1 to 28 are the weekly times and byte 29 is the state.
        std::copy(r.data.begin() + 1, r.data.begin() + 29, entry.week.begin());
        entry.state = byteAt(r.data, 29);
        return Response::ok();
    });
    terminal.setHandler(Cmd::GetStatusSwitch, [state](Terminal&, const Request& r) {
        if (!state->hasStateSwitch || r.data.size() != 1 || byteAt(r.data, 0) < 1 || byteAt(r.data, 0) > 16)
            return Response::fail();
        const auto& entry = state->switches[byteAt(r.data, 0)];
        // The reply has 29 bytes and leaves out the entry number.
        QByteArray d(reinterpret_cast<const char*>(entry.week.data()), 28);
        d += char(entry.state);
        return Response::ok(d);
    });
}

} // namespace termsim
