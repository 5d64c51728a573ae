// Opens the record browser, system parameters, imports, export and about box from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;
class TFrmReport;

// Provides the main window's entries for the record browser, the system parameters, the record
// import and export, the employee import and the about box: each creates its window with the main
// window as owner, shows it modally and frees it.
void RegisterRecordWindows(TFrmmain& main, TDM& dm);

// Creates the daily report window once at start-up, after the login, owned by the main window for
// the whole run: its creation resets the shared department and employee queries and fills its
// department list (a failure is shown). No command shows it. On a start without a database
// connection nothing is created: the window could only report the missing connection again.
TFrmReport* CreateReportWindow(TFrmmain& main, TDM& dm);

} // namespace rotaworks
