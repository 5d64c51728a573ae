// Parameter commands of the simulated terminal: basic, advanced, network and extended blocks.
#include "SimDevice.h"
#include "link/Frame.h"

namespace termsim {

namespace {

// Keeps four parameter blocks as raw bytes in DeviceState and copies them to and from the wire
// without interpreting them. Writes go through store, which checks the length before it copies, so
// a refused write leaves the old block whole and the next read still shows the last accepted one.
template <size_t N> QByteArray bytesOf(const std::array<uint8_t, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N));
}

// Stores the first N bytes of a write of exactly `length` data bytes.
template <size_t N> bool store(std::array<uint8_t, N>& into, const QByteArray& data, int length) {
    if (data.size() != length) return false;
    // Needs length to be at least N; data bytes past N are dropped.
    std::copy(data.begin(), data.begin() + int(N), into.begin());
    return true;
}

} // namespace

void InstallParamHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state) {
    using namespace polldesk;
    terminal.setHandler(Cmd::GetDeviceParams, [state](Terminal&, const Request&) {
        // The reply is 18 bytes: version 8, basic block 8, a zero and the revision.
        QByteArray d = state->version.leftJustified(8, ' ', true);
        d += bytesOf(state->basic);
        d += char(0);
        d += char(state->revision);
        return Response::ok(d);
    });
    terminal.setHandler(Cmd::SetBaseParams, [state](Terminal&, const Request& r) {
        // Ten bytes are required but the block holds eight, so the last two must be present and
        // are not kept.
        return store(state->basic, r.data, 10) ? Response::ok() : Response::fail();
    });
    terminal.setHandler(Cmd::GetAdvancedParams, [state](Terminal&, const Request&) {
        return Response::ok(bytesOf(state->advanced));
    });
    terminal.setHandler(Cmd::SetAdvancedParams, [state](Terminal&, const Request& r) {
        // Here 13 of the 15 bytes are kept, and a read returns just those 13.
        return store(state->advanced, r.data, 15) ? Response::ok() : Response::fail();
    });
    terminal.setHandler(Cmd::GetNetParams, [state](Terminal&, const Request&) {
        return state->hasNetBlock ? Response::ok(bytesOf(state->net)) : Response::fail();
    });
    terminal.setHandler(Cmd::SetNetParams, [state](Terminal&, const Request& r) {
        // Without a network block the && stops before store, so the state stays untouched.
        return state->hasNetBlock && store(state->net, r.data, 27) ? Response::ok() : Response::fail();
    });
    terminal.setHandler(Cmd::GetExtBlock, [state](Terminal&, const Request&) {
        return Response::ok(bytesOf(state->extBlock));
    });
    terminal.setHandler(Cmd::SetExtBlock, [state](Terminal&, const Request& r) {
        return store(state->extBlock, r.data, 13) ? Response::ok() : Response::fail();
    });
}

} // namespace termsim
