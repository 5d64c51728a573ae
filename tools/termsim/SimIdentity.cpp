// Identity commands of the simulated terminal: model, state names, device id, serial number.
#include "SimDevice.h"
#include "link/Frame.h"

namespace termsim {

namespace {

// Answers queries for the model, state names, serial number and device id, and takes new state
// names and ids. Text and state names come from the shared DeviceState; the device id lives in the
// Terminal, and the state only decides which of the two id command pairs is honoured. Fixed-width
// text is padded or cut before sending, and a write is taken only at its exact length.
QByteArray bytesOf(const uint8_t* data, int n) {
    return QByteArray(reinterpret_cast<const char*>(data), n);
}

QByteArray idBytes(uint32_t id) {
    QByteArray b(4, '\0');
    b[0] = char(id >> 24);
    b[1] = char(id >> 16);
    b[2] = char(id >> 8);
    b[3] = char(id);
    return b;
}

// Needs at least four bytes. The casts to uint8_t keep a byte such as 0x80 from being
// sign-extended over the higher ones.
uint32_t idOf(const QByteArray& d) {
    return (uint32_t(uint8_t(d[0])) << 24) | (uint32_t(uint8_t(d[1])) << 16) |
           (uint32_t(uint8_t(d[2])) << 8) | uint8_t(d[3]);
}

// Both pairs are installed and altIdCommands is compared at each request, so changing it in the
// shared state switches pairs without reinstalling.
void installIdPair(Terminal& terminal, std::shared_ptr<DeviceState> state, uint8_t get, uint8_t set,
                   bool alt) {
    terminal.setHandler(get, [state, alt](Terminal& t, const Request&) {
        if (state->altIdCommands != alt) return Response::fail();
        return Response::ok(idBytes(t.deviceId()));
    });
    terminal.setHandler(set, [state, alt](Terminal& t, const Request& r) {
        if (state->altIdCommands != alt || r.data.size() != 4) return Response::fail();
        t.setDeviceId(idOf(r.data));
        return Response::ok();
    });
}

} // namespace

void InstallIdentityHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state) {
    using namespace polldesk;
    terminal.setHandler(Cmd::GetDeviceModel, [state](Terminal&, const Request&) {
        // The final true also cuts a longer model name, so the reply is always 8 bytes.
        return Response::ok(state->model.leftJustified(8, '\0', true));
    });
    terminal.setHandler(Cmd::GetStatusList, [state](Terminal&, const Request&) {
        return Response::ok(bytesOf(state->stateList.data(), int(state->stateList.size())));
    });
    terminal.setHandler(Cmd::SetStatusList, [state](Terminal&, const Request& r) {
        if (r.data.size() != int(state->stateList.size())) return Response::fail();
        std::copy(r.data.begin(), r.data.end(), state->stateList.begin());
        return Response::ok();
    });
    terminal.setHandler(Cmd::GetSerialNumber, [state](Terminal&, const Request&) {
        return Response::ok(state->serial.leftJustified(16, '\0', true));
    });
    installIdPair(terminal, state, Cmd::GetDeviceId, Cmd::SetDeviceId, false);
    installIdPair(terminal, state, Cmd::GetDeviceIdAlt, Cmd::SetDeviceIdAlt, true);
}

} // namespace termsim
