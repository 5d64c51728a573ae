// Makes a terminal list item the current terminal and marks it reachable or not.
#pragma once

#include "app/CoreHost.h"

namespace polldesk {

// Makes list item `item` the terminal being served: `CurrentClientNumber` and `MachineInfo`
// (number, id, name, link mode, address) from its sub-items; the id is taken as 32 bits.
void SelectTerminal(CoreHost& host, int item);

// Shows a terminal's state on its list item: sub-item 5 "1" with the online image, or "0" with
// the offline image.
void MarkTerminal(CoreHost& host, int item, bool online);

// Number of ticked items of the terminal list.
int CheckedTerminalCount(const CoreHost& host);

} // namespace polldesk
