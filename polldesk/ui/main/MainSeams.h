// The start-up and shutdown steps of the main window that other parts of the program plug in.
#pragma once

#include <QString>
#include <functional>

namespace polldesk {

// Steps of the main window's start-up and shutdown that other parts of the program plug in (the
// terminal list, the schedule, the TCP server, the code tables, the department tree, the device
// type, the real-time monitor). A step left empty is skipped. Steps that read the database return
// false with the reason when they fail; that ends the start-up steps with an error report.
struct TMainSeams {
    std::function<void()> InitCodeTables;
    std::function<bool(QString* error)> LoadTerminalList;
    std::function<bool(QString* error)> ScheduleAutoDownload;
    // Start-up's last step; a failure (port in use) leaves the server inactive without a report.
    std::function<bool()> ActivateServer;
    // FormShow's steps on the open database (department tree and staff grid, device type).
    std::function<bool(QString* error)> FormShowSteps;
    // FormClose: stop the real-time monitor while it runs; close every server connection and stop
    // the server.
    std::function<void()> StopMonitor;
    std::function<void()> CloseServer;
};

} // namespace polldesk
