// Record download benchmark.
//
// Without arguments: a simulated terminal in this process, reached over loopback TCP, holds
// 100,000 new punches; DownloadNewRecords stores them into a fresh database. Runs:
//   full         – exchanges, parsing and storing;
//   protocol     – the same exchanges, records parsed but not stored;
//   duplicates   – as full, with half of the punches already in the database;
//   server link  – as full, the simulated terminal calling in to Polldesk's server;
//   SQLite floor – the same rows inserted in one transaction with the plain sqlite3 API.
// Prints punches per second of each, the ratio full / protocol and full / the slower of protocol
// and floor. With --db SETTING naming a PostgreSQL server, each run stores into a throw-away
// database of its own on that server instead of a fresh file (and the SQLite floor is left out).
//
// With --tcp HOST:PORT --id N --db DATABASE: downloads from that terminal into that database (a
// file or a connection setting) instead (new records; --all for every record, --old-time for the
// old time format).
// With --server PORT --id N --db DATABASE: listens as Polldesk's server does, waits for terminal N
// to register, downloads from it over that connection into the database and exits.
#include "AppPath.h"
#include "BenchDb.h"
#include "Database.h"
#include "Schema.h"
#include "SimRecords.h"
#include "SimTransport.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "link/TerminalItems.h"
#include "link/TerminalServer.h"
#include "records/RecordDownload.h"
#include "records/RecordStore.h"
#include "terminal/MachineInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace polldesk;
using namespace tallydb;

namespace {

// The one Qt connection name that the open, count and close helpers and the CoreHost share. A run
// closes it at its end, so the next run can open its own database under the same name.
const char* const kConnection = "bench";

// Takes the place of the real store function in the Protocol series. It reports success, so the
// download carries on to its end, and gives one false flag per punch, since no row was added; the
// expected row count of that series is therefore 0.
bool noStore(QSqlDatabase&, const std::vector<Punch>& punches, std::vector<bool>& inserted, QSqlError*) {
    inserted.assign(punches.size(), false);
    return true;
}

// Opens kConnection and brings the schema and the status table up to what a download needs, so it
// works on an empty file as well as on an existing database. A failure is reported on stderr and
// returns false, and callers stop there.
bool openDatabase(const QString& fileOrSetting) {
    if (!OpenBenchDatabase(QString::fromLatin1(kConnection), fileOrSetting)) return false;
    QString error;
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    if (!EnsureSchema(db, &error) || !LoadStatusTable(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    UpgradeSchema(db);
    return true;
}

// Gives -1 when the count yields no row. That can't equal an expected count, which is 0 or n, so
// runSimulated treats a failed query as a failed run.
int rowCount() {
    QSqlQuery q(QSqlDatabase::database(kConnection));
    q.exec(QStringLiteral("SELECT count(*) FROM Checkinout"));
    return q.next() ? q.value(0).toInt() : -1;
}

// Copies the client number out of MachineInfo, so MachineInfo.ClientNumber has to be set before
// this is called.
void prepareHost(CoreHost& host) {
    host.databaseConnection = QString::fromLatin1(kConnection);
    host.CurrentClientNumber = QString::number(MachineInfo.ClientNumber);
    BusyFlag = 1;
}

// Builds the same punches on every call, so all series and repeats handle equal data. Punch 4321
// belongs to user 1 + 321 = 322, lies 4321 * 7 = 30247 after the start and carries 1 << 1 = 2,
// 4321 % 6 = 1 and work code 21. A user comes round again only after 2000 punches, 14000 later in
// time, so no user has two punches at the same time and n punches can give n rows.
std::vector<termsim::SimRecord> makePunches(int n) {
    std::vector<termsim::SimRecord> out;
    out.reserve(size_t(n));
    const uint32_t start = termsim::NewFormatTime(QStringLiteral("2014-01-02 07:00:00"));
    for (int i = 0; i < n; ++i)
        out.push_back({uint64_t(1 + i % 2000), start + uint32_t(i) * 7, uint8_t(1 << (i % 4)), uint8_t(i % 6),
                       uint32_t(i % 100)});
    return out;
}

// Starts out as a failure: an early return from runOnce hands back ok == false without setting
// anything.
struct RunResult {
    double seconds = 0;
    int rows = 0;
    bool ok = false;
};

// The kinds differ only where runOnce asks for them: Protocol swaps the store function, HalfStored
// fills in every other row first, ServerLink turns round who connects to whom, and Floor leaves
// the terminal out altogether. Full takes none of these branches.
enum class Kind { Full, Protocol, HalfStored, ServerLink, Floor };

// The rows a download of these punches stores, inserted in one transaction with the plain sqlite3
// API into the same schema: what storage costs at the least.
bool storeFloor(const QString& path, const std::vector<termsim::SimRecord>& punches) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    // Stays null when the statement can't be prepared; sqlite3_finalize accepts null, so the
    // clean-up below needs no case of its own.
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                                 "values(?,?,?,?,?,?)",
                                 -1, &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < punches.size(); ++i) {
        const termsim::SimRecord& r = punches[i];
        const QByteArray user = QByteArray::number(qulonglong(r.userId));
        const QByteArray time = NewFormatTimeText(r.time).toUtf8();
        // The state is an index into StatusCache. A state beyond its end is written as its number:
        // with four entries, state 5 becomes the text "5".
        const QByteArray type = StatusCache.size() > r.state ? StatusCache[r.state].StatusChar.toUtf8()
                                                             : QByteArray::number(r.state);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the arrays die at the end of each
        // pass while the bindings stay on the statement. The literal "1" below lives as long as
        // the program, so it is bound without a copy.
        sqlite3_bind_text(insert, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "1", 1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, r.workCode);
        sqlite3_bind_int(insert, 6, r.verifyMode);
        const int rc = sqlite3_step(insert);
        // A row that breaks a constraint, such as a duplicate, is passed over and the transaction
        // goes on; any other result ends the loop through ok.
        ok = rc == SQLITE_DONE || rc == SQLITE_CONSTRAINT;
        // The statement must be reset before it can be bound and stepped again for the next punch.
        sqlite3_reset(insert);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has a
    // prepared statement.
    sqlite3_finalize(insert);
    // Commits only when every row went in or was a duplicate. Otherwise the transaction is still
    // open at the close, and SQLite rolls it back.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// One download of `n` new punches from a fresh simulated terminal into a fresh database: a file, or
// a throw-away database on the server of `serverSetting` when that is given.
RunResult runOnce(Kind kind, int n, const QString& serverSetting) {
    RunResult result;
    // Declared first so that it is destroyed last: the folder holds the database file and the Log
    // directory, and is removed with them when the run returns.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Log"));
    platform::setAppPath(folder.path());
    // Stays empty for a file. With a server it owns the run's database until the function returns,
    // so it outlives the connection opened on it below.
    std::optional<ThrowAwayDatabase> serverDatabase;
    if (!serverSetting.isEmpty() && !serverDatabase.emplace(serverSetting).ok()) return result;
    if (!openDatabase(serverDatabase ? serverDatabase->setting() : folder.filePath(QStringLiteral("Tallydb.db"))))
        return result;

    const std::vector<termsim::SimRecord> punches = makePunches(n);
    if (kind == Kind::Floor) {
        const QString path = folder.filePath(QStringLiteral("Tallydb.db"));
        // openDatabase was needed only to create the schema. The connection is closed here so that
        // the plain sqlite3 handle has the file to itself, and opened again after the timing
        // because rowCount goes through it.
        tallydb::CloseDbConnection(kConnection);
        QElapsedTimer timer;
        timer.start();
        result.ok = storeFloor(path, punches);
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        openDatabase(path);
        result.rows = rowCount();
        tallydb::CloseDbConnection(kConnection);
        platform::setAppPath(QString());
        return result;
    }
    termsim::Terminal terminal(1);
    termsim::SimRecords sim(terminal);
    // The punches are loaded before the server starts, so the terminal already holds all of them
    // when the first connection arrives.
    sim.add(punches);
    termsim::TcpServer server(terminal);
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return result;
    }
    // These globals outlive a run, so they are rebuilt each time; otherwise a LinkServer mode left
    // by the server link series would carry over into the next run.
    Settings = SettingsGlobals{};
    Settings.NETPort = server.port();
    MachineInfo = TMachineInfo{};
    // Matches the id the simulated terminal was built with and the one passed to
    // DownloadNewRecords.
    MachineInfo.DeviceId = 1;
    MachineInfo.ClientNumber = 1;
    MachineInfo.Name = QStringLiteral("Bench");
    MachineInfo.LinkMode = LinkTcpClient;
    MachineInfo.Address = QStringLiteral("127.0.0.1");
    MachineInfo.NewTimeFormat = 1;
    MachineInfo.DatesChecked = 1;
    {
        // This block ends the lives of the host, the item list and Polldesk's server before the
        // simulated terminal stops and the database connection is closed.
        CoreHost host;
        prepareHost(host);
        if (kind == Kind::HalfStored) {
            // Every other punch is in the database already, stored as a download would have.
            std::vector<Punch> stored;
            // Takes indexes 0, 2, 4 and so on: 50,000 of 100,000 punches, or 3 of 5. The type is
            // "I" whatever the punch's state, so this series reaches its expected n rows only
            // while the database does not tell punches apart by type.
            for (size_t i = 0; i < punches.size(); i += 2) {
                Punch p;
                p.record.UserId = punches[i].userId;
                p.Userid = QString::number(punches[i].userId);
                p.CheckTime = NewFormatTimeText(punches[i].time);
                p.CheckType = QStringLiteral("I");
                p.Sensorid = host.CurrentClientNumber;
                stored.push_back(p);
            }
            QSqlDatabase db = QSqlDatabase::database(kConnection);
            std::vector<bool> inserted;
            QSqlError error;
            if (!StorePunches(db, stored, inserted, &error)) {
                std::fprintf(stderr, "pre-store: %s\n", qPrintable(error.text()));
                return result;
            }
        }
        // The store function is a global setting, so it is set on each run and put back to null
        // after the download.
        SetPunchStore(kind == Kind::Protocol ? &noStore : nullptr);
        // The server link: the terminal calls in and registers before the download starts.
        MemoryTerminalItems items;
        // The terminal server reports through this row: its Online column turns to "1" once the
        // terminal has registered, which is what the wait below looks for.
        const int item = items.AddItem(QStringLiteral("1"), QStringLiteral("1"));
        TTerminalServer pcServer(items, host);
        termsim::ClientLink callingIn(terminal);
        if (kind == Kind::ServerLink) {
            MachineInfo.LinkMode = LinkServer;
            // Port 0 asks for no particular port; the one actually in use is read back for the
            // simulated terminal to call.
            if (!pcServer.Start(0) || !callingIn.connectTo(QStringLiteral("127.0.0.1"), pcServer.serverPort())) {
                std::fprintf(stderr, "cannot set up the server link\n");
                return result;
            }
            QElapsedTimer wait;
            wait.start();
            // Both ends live in this process, so the events that carry the registration are
            // handled here; merely sleeping would not let it proceed. After 5 seconds the loop
            // gives up and control passes on to OpenDevice.
            while (items.SubItemText(item, SubItem::Online) != QLatin1String("1") && wait.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
            }
        }
        // Connecting stays outside the timed part, as do the registration wait and the storing of
        // the duplicates, so the series compare downloads alone.
        if (!OpenDevice(host)) {
            std::fprintf(stderr, "cannot reach the simulated terminal\n");
            return result;
        }
        QElapsedTimer timer;
        timer.start();
        result.ok = DownloadNewRecords(host, QStringLiteral("1[Bench]"), 1);
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        CloseDevice(host);
        SetPunchStore(nullptr);
        callingIn.disconnect();
        pcServer.Stop();
        for (const QString& line : host.infoLines)
            if (!result.ok) std::fprintf(stderr, "%s\n", qPrintable(line));
        // The terminal must also have handed over exactly n records, so a download that reports
        // success but stopped short still counts as failed. This holds for half duplicates too,
        // where the stored punches are read again.
        result.ok = result.ok && sim.readCount() == n;
    }
    // Counted while the connection is still open; closing it first would leave nothing to query.
    result.rows = rowCount();
    server.stop();
    tallydb::CloseDbConnection(kConnection);
    platform::setAppPath(QString());
    return result;
}

// Sorts its own copy, so the caller's order is kept. An even number of values gives the upper of
// the middle two: 1, 2, 3, 4 gives 3. The list must not be empty, which main ensures by refusing
// fewer than one run.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int runSimulated(int n, int runs, const QString& server) {
    struct Series {
        const char* name;
        Kind kind;
        int expectedRows;
        std::vector<double> seconds;
    };
    // The order matters: the ratios further down pick out full, protocol only and server link by
    // the indexes 0, 1 and 3.
    std::vector<Series> series = {{"full", Kind::Full, n, {}},
                                  {"protocol only", Kind::Protocol, 0, {}},
                                  {"half duplicates", Kind::HalfStored, n, {}},
                                  {"server link", Kind::ServerLink, n, {}}};
    // Added last so that it gets index 4, which is read below only under the same condition.
    if (server.isEmpty()) series.push_back({"SQLite floor", Kind::Floor, n, {}});
    // Interleaved, so that a busy moment of the machine does not fall on one series alone.
    for (int r = 0; r < runs; ++r) {
        for (Series& s : series) {
            const RunResult res = runOnce(s.kind, n, server);
            // One failed run or wrong row count ends the whole benchmark, so no figures are
            // printed from partial series.
            if (!res.ok || res.rows != s.expectedRows) {
                std::fprintf(stderr, "%s: download failed (rows %d, expected %d)\n", s.name, res.rows,
                             s.expectedRows);
                return 1;
            }
            s.seconds.push_back(res.seconds);
        }
    }
    // The batch count is rounded up: 100,000 punches make 4000 batches, 101 make 5.
    std::printf("%d punches, %d batches of 25, median of %d runs, %s\n", n, (n + 24) / 25, runs,
                server.isEmpty() ? "SQLite file" : "PostgreSQL server");
    for (const Series& s : series) {
        const double t = median(s.seconds);
        std::printf("  %-16s %8.3f s  %9.0f punches/s\n", s.name, t, n / t);
    }
    const double full = median(series[0].seconds);
    const double proto = median(series[1].seconds);
    // With medians of 3.0 s for full and 2.0 s for protocol only this prints 1.50 and 50%.
    std::printf("  full / protocol only: %.2f (storage adds %.0f%% of the protocol-only time)\n",
                full / proto, 100.0 * (full - proto) / proto);
    // The slower of the two is the one with the larger time. Full at 2.6 s, protocol at 2.0 s and
    // floor at 1.0 s give 2.6 / 2.0 = 1.30, just within the goal.
    if (server.isEmpty())
        std::printf("  full / slower of protocol only and SQLite floor: %.2f (goal: at most 1.30)\n",
                    full / std::max(proto, median(series[4].seconds)));
    std::printf("  server link: %.0f punches/s (goal: at least 20000)\n", n / median(series[3].seconds));
    return 0;
}

// Downloads from the terminal of the open link and prints what came of it.
int downloadOverLink(CoreHost& host, const QString& name, qint64 id, bool all) {
    // Taken before the download because the database may already hold rows. The difference
    // afterwards is what was added, which can be less than what was received when punches were
    // already stored.
    const int before = rowCount();
    QElapsedTimer timer;
    timer.start();
    const QString caption = QStringLiteral("1[") + name + QLatin1Char(']');
    const bool ok = all ? DownloadAllRecords(host, caption, id) : DownloadNewRecords(host, caption, id);
    // Read before the link is closed, so that closing does not count towards the rate.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    CloseDevice(host);
    for (const QString& line : host.infoLines)
        std::printf("%s\n", qPrintable(line));
    const int added = rowCount() - before;
    std::printf("%s: %d punches received, %d rows added in %.3f s (%.0f punches/s)\n", ok ? "done" : "failed",
                host.progressPosition, added, seconds, seconds > 0 ? host.progressPosition / seconds : 0.0);
    return ok ? 0 : 1;
}

// Opens the database; the traffic log goes into the bench's own temporary folder, which goes with
// the bench: it writes nowhere else.
bool prepareExternal(const QTemporaryDir& folder, const QString& database, qint64 id, const QString& name,
                     bool oldTime) {
    if (!folder.isValid() || !openDatabase(database)) return false;
    platform::setAppPath(folder.path());
    QDir(platform::AppPath()).mkpath(QStringLiteral("Log"));
    // Fills in what both link types share. LinkMode, and for TCP the address and port, are left to
    // the caller, which must set them before OpenDevice.
    MachineInfo.DeviceId = id;
    MachineInfo.ClientNumber = 1;
    MachineInfo.Name = name;
    MachineInfo.NewTimeFormat = oldTime ? 0 : 1;
    MachineInfo.DatesChecked = 1;
    return true;
}

int runExternal(const QString& target, qint64 id, const QString& database, bool all, bool oldTime) {
    // Splits at the last colon: "terminal:5005" has it at 8, giving port 5005 and address
    // "terminal". A missing colon or an empty host leaves okPort false and is refused with the
    // same message as a bad port.
    const int colon = int(target.lastIndexOf(QLatin1Char(':')));
    bool okPort = false;
    const int port = colon > 0 ? target.mid(colon + 1).toInt(&okPort) : 0;
    if (!okPort || port <= 0 || port > 65535) {
        std::fprintf(stderr, "--tcp wants HOST:PORT\n");
        return 2;
    }
    // Has to live until this function returns, because the application path points into it during
    // the download.
    const QTemporaryDir folder;
    if (!prepareExternal(folder, database, id, target, oldTime)) return 1;
    Settings.NETPort = port;
    MachineInfo.LinkMode = LinkTcpClient;
    MachineInfo.Address = target.left(colon);
    CoreHost host;
    prepareHost(host);
    if (!OpenDevice(host)) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(target));
        tallydb::CloseDbConnection(kConnection);
        return 1;
    }
    const int rc = downloadOverLink(host, target, id, all);
    tallydb::CloseDbConnection(kConnection);
    return rc;
}

int runServer(int port, qint64 id, const QString& database, bool all, bool oldTime, int waitSeconds) {
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "--server wants a port 1..65535\n");
        return 2;
    }
    const QString name = QStringLiteral("terminal %1").arg(id);
    const QTemporaryDir folder;
    if (!prepareExternal(folder, database, id, name, oldTime)) return 1;
    MemoryTerminalItems items;
    // The row carries the expected terminal's id, and its Online column is what the wait below
    // watches.
    const int item = items.AddItem(QStringLiteral("1"), QString::number(id));
    CoreHost host;
    TTerminalServer server(items, host);
    if (!server.Start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on port %d\n", port);
        tallydb::CloseDbConnection(kConnection);
        return 1;
    }
    std::printf("listening on %d, waiting for terminal %lld\n", port, static_cast<long long>(id));
    // Output to a pipe is buffered, so without the flush a script would not see the line until
    // long after it could have started the terminal.
    std::fflush(stdout);
    QElapsedTimer wait;
    wait.start();
    // Handles events in this thread so that the terminal can register while the loop waits. The
    // long long factor keeps the product from overflowing an int: 60 s becomes 60000 ms, but
    // 3,000,000 s would not fit.
    while (items.SubItemText(item, SubItem::Online) != QLatin1String("1") && wait.elapsed() < waitSeconds * 1000LL) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Remains 1 on both failure paths; only a download that was actually started replaces it.
    int rc = 1;
    prepareHost(host);
    MachineInfo.LinkMode = LinkServer;
    // Asked again because the loop also ends on the time limit; a terminal that registered during
    // the last pass is still accepted.
    if (items.SubItemText(item, SubItem::Online) != QLatin1String("1")) {
        std::fprintf(stderr, "terminal %lld did not register within %d s\n", static_cast<long long>(id), waitSeconds);
    } else if (!OpenDevice(host)) {
        std::fprintf(stderr, "terminal %lld registered but its connection is gone\n", static_cast<long long>(id));
        LinkOpenFlag = 0;
    } else {
        rc = downloadOverLink(host, name, id, all);
    }
    server.Stop();
    tallydb::CloseDbConnection(kConnection);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Record download benchmark."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("records"),
                      QStringLiteral("Punches of the simulated terminal (100000)."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per series (3)."), QStringLiteral("R"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("tcp"),
                      QStringLiteral("Download from the terminal at HOST:PORT instead."),
                      QStringLiteral("HOST:PORT")});
    parser.addOption({QStringLiteral("server"),
                      QStringLiteral("Listen on PORT as Polldesk's server and download from terminal --id "
                                     "once it registers."),
                      QStringLiteral("PORT")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("With --server: seconds to wait for the terminal (60)."),
                      QStringLiteral("S"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("id"), QStringLiteral("Its terminal id (1)."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("With --tcp or --server: the database to store into, a file (created when "
                                     "missing) or a connection setting (Tallydb.db). Otherwise: a PostgreSQL "
                                     "server's setting on which each run makes a throw-away database."),
                      QStringLiteral("DATABASE"), QStringLiteral("Tallydb.db")});
    parser.addOption(
        {QStringLiteral("all"), QStringLiteral("Download every record, not only the new ones.")});
    parser.addOption({QStringLiteral("old-time"), QStringLiteral("The terminal uses the old time format.")});
    // Prints the help or reports an unknown option and exits by itself, so the code below sees
    // only options that parsed.
    parser.process(app);

    if (parser.isSet(QStringLiteral("tcp")) || parser.isSet(QStringLiteral("server"))) {
        bool okId = false;
        const qint64 id = parser.value(QStringLiteral("id")).toLongLong(&okId);
        if (!okId) {
            std::fprintf(stderr, "--id wants a number\n");
            return 2;
        }
        // When both options are given, --server wins. Text that is not a number turns into port 0,
        // which runServer refuses, and a wait of less than one second is raised to 1.
        if (parser.isSet(QStringLiteral("server")))
            return runServer(parser.value(QStringLiteral("server")).toInt(), id, parser.value(QStringLiteral("db")),
                             parser.isSet(QStringLiteral("all")), parser.isSet(QStringLiteral("old-time")),
                             std::max(1, parser.value(QStringLiteral("wait")).toInt()));
        return runExternal(parser.value(QStringLiteral("tcp")), id, parser.value(QStringLiteral("db")),
                           parser.isSet(QStringLiteral("all")), parser.isSet(QStringLiteral("old-time")));
    }
    bool okN = false, okRuns = false;
    const int n = parser.value(QStringLiteral("records")).toInt(&okN);
    const int runs = parser.value(QStringLiteral("runs")).toInt(&okRuns);
    // 16777215 is 0xFFFFFF. A positive number of runs also guarantees that median gets at least
    // one value.
    if (!okN || n <= 0 || n > 0xFFFFFF || !okRuns || runs <= 0) {
        std::fprintf(stderr, "--records wants 1..16777215 and --runs a positive number\n");
        return 2;
    }
    // The option has a default file name, so isSet is what tells a given --db from none; using the
    // value alone would make a plain call fail the server check below.
    const QString server = parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db")) : QString();
    if (!server.isEmpty() && !NamesServer(server)) {
        std::fprintf(stderr, "without --tcp or --server, --db names a PostgreSQL server\n");
        return 2;
    }
    return runSimulated(n, runs, server);
}
