// Corrects the punches an old-time-format terminal stored a day late in 2011 and 2012.
#pragma once

#include "app/CoreHost.h"

#include <QString>

namespace polldesk {

// One-time correction of the punches stored for an old-time-format terminal between 2011-01-01 and
// 2013-01-01 (both excluded): they are set aside in `T_Checkinout`, a complete download stores the
// terminal's records afresh, and the set-aside rows come back, one day earlier unless the download
// holds them. `T_UpdateClient` lists the terminals whose correction is done.

// Sets `TMachineInfo.DatesChecked` (1: nothing to correct) and, for a terminal not yet corrected,
// moves its rows of the period to `T_Checkinout` in one transaction. On a database error nothing
// moves, `DatesChecked` is 1 so that this run downloads as usual, and the result is false.
bool BackupOldDates(CoreHost& host, QString* error = nullptr);

// Puts the current terminal's set-aside rows back and marks it corrected, in one transaction.
// `compare`: the terminal's records were all downloaded just before (false: it held none).
// A punch already stored again is a duplicate; any other database error leaves every row where
// it was and the terminal uncorrected, and the result is false.
bool RestoreOldDates(CoreHost& host, bool compare, QString* error = nullptr);

} // namespace polldesk
