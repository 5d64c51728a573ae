// The terminal being served, filled from its list item before each operation.
#pragma once

#include <QString>
#include <cstdint>

namespace polldesk {

enum LinkModes { LinkSerialAuto = 0, LinkTcpClient = 1, LinkSerialPort = 2, LinkUsb = 3, LinkServer = 4 };

// The terminal being served; the front end fills it from the terminal's list item before each
// operation.
struct TMachineInfo {
    int32_t ClientNumber = 0;
    int64_t DeviceId = 0;
    QString Name;
    int32_t LinkMode = 0;
    QString Address;        // host (mode 1), COM port number (modes 0 after the search, and 2)
    uint8_t NewTimeFormat = 0;
    QString Model;
    uint8_t DatesChecked = 0;
};

extern TMachineInfo MachineInfo;

} // namespace polldesk
