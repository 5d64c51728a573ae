// The program-wide settings of Polldesk and the busy flag of a running long operation.
#include "app/Globals.h"

namespace polldesk {

SettingsGlobals Settings;
uint8_t BusyFlag = 0;

} // namespace polldesk
