// The simulated terminal's identity, parameters, network block, bells, doors and state switch.
#include "SimDevice.h"

#include "terminal/ModelCaps.h"

namespace termsim {

DeviceState ModelPreset(const QString& model) {
    using polldesk::ModelSupports;
    DeviceState s;
    s.model = model.toLatin1().left(8);
    s.version = QByteArrayLiteral("V6.00.80");
    s.revision = 0x02;
    // No password, sleep 10 min, volume 3, language 0, yy-mm-dd 24 h, FF.
    s.basic = {0xFF, 0xFF, 0xFF, 10, 3, 0, 0x00, 0xFF};
    // Precision 1, area code FF, Wiegand 26, prompts off, update on, bell off, lock 5 s,
    // alarm at 1000 records, repeat 5 min, verification mode 249.
    s.advanced = {1, 0xFF, 0, 0, 0, 1, 0, 5, 0x00, 0x03, 0xE8, 5, 249};
    // 192.168.1.201, mask 255.255.255.0, MAC, gateway 192.168.1.1, server 192.168.1.100, port 5010, server
    // mode.
    s.net = {192, 168, 1, 201, 255, 255, 255, 0,   0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,
             192, 168, 1, 1,   192, 168, 1,   100, 0x07, 0x13, 0x92, 0,    0x09};
    s.extBlock.fill(0xFF);
    s.serial = QByteArrayLiteral("SN") + s.model.left(6) + QByteArrayLiteral("00000001");
    s.hasNetBlock = !ModelSupports(model, 4);
    s.hasBells = ModelSupports(model, 1);
    s.hasDoorZones = ModelSupports(model, 10);
    s.hasStateSwitch = ModelSupports(model, 6);
    s.altIdCommands = ModelSupports(model, 14);
    return s;
}

void InstallDeviceHandlers(Terminal& terminal, std::shared_ptr<DeviceState> state) {
    InstallIdentityHandlers(terminal, state);
    InstallParamHandlers(terminal, state);
    InstallScheduleHandlers(terminal, state);
}

std::shared_ptr<DeviceState> InstallModel(Terminal& terminal, const QString& model) {
    auto state = std::make_shared<DeviceState>(ModelPreset(model));
    InstallDeviceHandlers(terminal, state);
    return state;
}

} // namespace termsim
