// A terminal program reduced to its record download, for the tests that kill it mid-run:
//   download_child --port PORT --db CONNECTION --app FOLDER --mode batches|download|grouped
// "batches" reads and marks one batch after another until none is new; "download" runs
// DownloadNewRecords once; "grouped" does so committing every 100 punches. The exit code is 0 on
// success.
#include "AppPath.h"
#include "Database.h"
#include "Schema.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "records/RecordDownload.h"
#include "records/RecordStore.h"
#include "terminal/MachineInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace polldesk;
using namespace tallydb;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"port", "Terminal's TCP port.", "PORT"});
    parser.addOption({"db", "Connection setting of the database.", "CONNECTION"});
    parser.addOption({"app", "Program folder.", "FOLDER"});
    parser.addOption({"mode", "batches or download.", "MODE"});
    parser.process(app);

    platform::setAppPath(parser.value("app"));
    QString error;
    if (!tallydb::OpenDbConnection("child", parser.value("db"), parser.value("app"), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::database("child");
    if (!EnsureSchema(db, &error) || !LoadStatusTable(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 2;
    }
    CoreHost host;
    host.databaseConnection = "child";
    host.CurrentClientNumber = "1";
    MachineInfo.DeviceId = 1;
    MachineInfo.ClientNumber = 1;
    MachineInfo.Name = "Gate";
    MachineInfo.NewTimeFormat = 1;
    MachineInfo.DatesChecked = 1;
    MachineInfo.LinkMode = LinkTcpClient;
    MachineInfo.Address = "127.0.0.1";
    Settings.NETPort = parser.value("port").toInt();
    // Replies on a loaded test machine may be slow; the test kills this program at a chosen request.
    Settings.NET_RespTimeout = 20;
    BusyFlag = 1;
    if (!OpenDevice(host)) {
        std::fprintf(stderr, "no link\n");
        return 3;
    }
    bool ok = true;
    if (parser.value("mode") == "batches") {
        // Until the terminal reports nothing new: the no-new-records line ends the loop.
        while (ok && host.infoLines.isEmpty())
            ok = ReadNewRecordBatch(host, "1[Gate]", 1);
    } else {
        if (parser.value("mode") == "grouped") SetCommitPolicy({.maxPending = 100});
        ok = DownloadNewRecords(host, "1[Gate]", 1);
    }
    CloseDevice(host);
    for (const QString& line : host.infoLines)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    return ok ? 0 : 1;
}
