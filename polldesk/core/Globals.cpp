/*
 * Defines the program-wide settings and the busy flag, which starts cleared.
 */
#include "Globals.h"

namespace polldesk {

SettingsGlobals Settings;
uint8_t BusyFlag = 0;

} // namespace polldesk
