// Makes a terminal list item the current terminal and marks it reachable or not.
#include "terminal/TerminalSelect.h"

#include "terminal/MachineInfo.h"

namespace polldesk {

// Carries state between the terminal list and the shared globals: selecting copies an item's
// sub-items into CurrentClientNumber and MachineInfo, and marking writes the reachable state back
// to the item.
void SelectTerminal(CoreHost& host, int item) {
    const QString number = host.TerminalSubItem(item, SubClientNumber);
    host.CurrentClientNumber = number;
    MachineInfo.ClientNumber = number.toInt();
    // Read as 64 bits first, because an id above 2147483647 would not fit toInt; the cast then
    // keeps the low 32 bits.
    MachineInfo.DeviceId = static_cast<uint32_t>(host.TerminalSubItem(item, SubDeviceId).toLongLong());
    MachineInfo.Name = host.TerminalSubItem(item, SubName);
    MachineInfo.LinkMode = host.TerminalSubItem(item, SubLinkMode).toInt();
    MachineInfo.Address = host.TerminalSubItem(item, SubAddress);
}

void MarkTerminal(CoreHost& host, int item, bool online) {
    host.SetTerminalSubItem(item, SubOnline, online ? QStringLiteral("1") : QStringLiteral("0"));
    host.SetTerminalImage(item, online ? ImageOnline : ImageOffline);
}

int CheckedTerminalCount(const CoreHost& host) {
    int n = 0;
    for (int i = 0; i < host.TerminalCount(); ++i)
        n += host.TerminalChecked(i) ? 1 : 0;
    return n;
}

} // namespace polldesk
