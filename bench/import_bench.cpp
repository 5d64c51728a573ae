// Punch import benchmark: N punches of E employees (--punches, default 100000; --employees, default
// 500) into a fresh database, through
//   text  – Rotaworks' record import of a text file, every punch new, then the same file again,
//           every punch a duplicate;
//   usb   – Polldesk's import of a USB record file, the same two runs;
//   dates – the old-date correction: the punches set aside and put back a day earlier.
// Prints seconds and punches per second of each. With --refused N instead, Rotaworks' record import
// window reads a file of N lines that name no employee (a 2-byte line each) and lists them: seconds,
// the peak memory of the process during the import, and the longest time the window did not
// answer. With --window instead, the record import window over the N punches (new, then the same
// file again, every punch a duplicate) and the employee import window over E employees (new, then
// updated), each step with the longest time the window did not answer (--window-runs times, and
// the median of those). With --sheets instead, the employee import's workbook reading of two
// files, a few kilobytes of 6.7 million empty shared strings and a worksheet that unpacks to 30 MB:
// the peak memory above the process's own before the reading, and how long the reading goes on
// after Stop (the longest of several stops at different moments). With --db SETTING naming a
// PostgreSQL server, each run stores into a throw-away database of its own on that server instead
// of a fresh file.
#include "AppPath.h"
#include "BenchDb.h"
#include "Database.h"
#include "FreezeProbe.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "imports/EmployeeImport.h"
#include "imports/RecordImport.h"
#include "imports/SheetRead.h"
#include "imports/UnitInRecord.h"
#include "imports/UnitInUser.h"
#include "records/OldDates.h"
#include "terminal/MachineInfo.h"
#include "usbdisk/UsbDisk.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <optional>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

const QString kConnection = QStringLiteral("import_bench");

struct BenchPunch {
    QString userid;
    QString time;
    quint32 seconds = 0; // after 2000-01-02 00:00:00
    quint64 user = 0;
};

// Each employee punches once a minute in turn, from 2012-03-01: inside the old-date period.
std::vector<BenchPunch> makePunches(int n, int employees) {
    const QDateTime usbEpoch(QDate(2000, 1, 2), QTime(0, 0));
    const QDateTime start(QDate(2012, 3, 1), QTime(8, 0));
    std::vector<BenchPunch> punches(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        BenchPunch& p = punches[size_t(i)];
        p.user = quint64(1000 + i % employees);
        p.userid = QString::number(p.user);
        const QDateTime at = start.addSecs(60 * qint64(i / employees));
        p.time = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        p.seconds = quint32(usbEpoch.secsTo(at));
    }
    return punches;
}

QByteArray bigEndian(quint64 v, int width) {
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A fresh database with the employees, open as kConnection while the object lives.
class FreshDatabase {
public:
    FreshDatabase(const QString& serverSetting, const QString& file, int employees) {
        if (!serverSetting.isEmpty() && !server_.emplace(serverSetting).ok()) return;
        if (!OpenBenchDatabase(kConnection, server_ ? server_->setting() : file)) return;
        QSqlDatabase db = database();
        QString error;
        if (!tallydb::EnsureSchema(db, &error) || !tallydb::LoadStatusTable(db, &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return;
        }
        tallydb::UpgradeSchema(db);
        std::vector<QVariantList> rows;
        for (int e = 0; e < employees; ++e)
            rows.push_back({QString::number(1000 + e), QStringLiteral("E%1").arg(e)});
        tallydb::DuplicateSkippingInsert insert(db, QStringLiteral("Userinfo"),
                                                {QStringLiteral("Userid"), QStringLiteral("Name")},
                                                {QStringLiteral("Userid")});
        std::vector<bool> added;
        QSqlError failure;
        if (!db.transaction() || !insert.Insert(rows, &added, &failure) || !db.commit()) {
            std::fprintf(stderr, "employees: %s\n", qPrintable(failure.text()));
            return;
        }
        ok_ = true;
    }
    ~FreshDatabase() { tallydb::CloseDbConnection(kConnection); }
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    bool ok() const { return ok_; }
    // The connection setting of the database, for a program's own connection to it.
    QString setting(const QString& file) const {
        return server_ ? server_->setting() : tallydb::SqliteConnection(file);
    }
    static QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }
    static int punchesStored() {
        QSqlQuery q(database());
        return q.exec(QStringLiteral("SELECT count(*) FROM Checkinout")) && q.next() ? q.value(0).toInt()
                                                                                     : -1;
    }

private:
    std::optional<ThrowAwayDatabase> server_;
    bool ok_ = false;
};

double timed(const std::function<bool()>& step, bool* ok) {
    QElapsedTimer timer;
    timer.start();
    *ok = step();
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char* what, int n, double seconds, bool ok, int stored) {
    std::printf("%-28s %8.2f s  %9.0f punches/s  stored %d%s\n", what, seconds, n / seconds, stored,
                ok ? "" : "  FAILED");
}

bool importText(const QStringList& lines) {
    rotaworks::TRecordImport import(FreshDatabase::database());
    QString error;
    qsizetype next = 0;
    const bool ok = import.Run(
        [&](QString* line, bool*, QString*) {
            if (next == lines.size()) return false;
            *line = lines[next++];
            return true;
        },
        [](const QStringList&, const std::vector<rotaworks::TRecordImport::Result>&) { return true; },
        &error);
    if (!ok) std::fprintf(stderr, "text import: %s\n", qPrintable(error));
    return ok;
}

bool importUsb(const QString& file) {
    polldesk::CoreHost host;
    host.databaseConnection = kConnection;
    polldesk::UsbCounters counters;
    // The reader stops when the busy flag is clear, as Stop leaves it.
    polldesk::BusyFlag = 1;
    return polldesk::ReadUsbRecordFile(host, file, 0, counters);
}

bool runAll(const std::vector<BenchPunch>& punches, int employees, const QString& serverSetting) {
    QTemporaryDir folder;
    platform::setAppPath(folder.path());
    const int n = int(punches.size());
    QStringList lines;
    QByteArray usb = bigEndian(quint64(n), 3);
    for (const BenchPunch& p : punches) {
        lines << p.userid + QStringLiteral("\t") + p.time + QStringLiteral("\t1\tI");
        usb += bigEndian(p.user, 5) + bigEndian(p.seconds, 4) + bigEndian(1, 1) + bigEndian(0, 1) +
               bigEndian(0, 3);
    }
    QDir(folder.path()).mkpath(QStringLiteral("drive/1"));
    const QString usbFile = folder.filePath(QStringLiteral("drive/1/bak.kq"));
    if (!writeFile(usbFile, usb)) return false;

    polldesk::CoreHost host;
    host.databaseConnection = kConnection;
    polldesk::MachineInfo = polldesk::TMachineInfo{};
    polldesk::MachineInfo.ClientNumber = 1;
    QString error;
    const auto datesDone = [&](bool done) {
        if (!done) std::fprintf(stderr, "old dates: %s\n", qPrintable(error));
        return done;
    };
    struct Step {
        const char* what;
        std::function<bool()> run;
    };
    // Each list of steps runs on a fresh database of its own.
    const std::vector<std::vector<Step>> series = {
        {{"text import, new", [&] { return importText(lines); }},
         {"text import, duplicates", [&] { return importText(lines); }}},
        {{"USB import, new", [&] { return importUsb(usbFile); }},
         {"USB import, duplicates", [&] { return importUsb(usbFile); }},
         {"old dates set aside", [&] { return datesDone(polldesk::BackupOldDates(host, &error)); }},
         {"old dates put back", [&] { return datesDone(polldesk::RestoreOldDates(host, false, &error)); }}},
    };
    bool allOk = true;
    for (size_t i = 0; i < series.size(); ++i) {
        FreshDatabase db(serverSetting, folder.filePath(QStringLiteral("Tallydb%1.db").arg(i)), employees);
        if (!db.ok()) return false;
        for (const Step& step : series[i]) {
            bool ok = true;
            const double seconds = timed(step.run, &ok);
            print(step.what, n, seconds, ok, db.punchesStored());
            allOk = allOk && ok;
        }
    }
    platform::setAppPath(QString());
    return allOk;
}

// The record import window over a file of `n` lines that name no employee.
bool runRefused(qint64 n, const QString& serverSetting) {
    QTemporaryDir folder;
    platform::setAppPath(folder.path());
    const QString file = folder.filePath(QStringLiteral("refused.txt"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return false;
        const QByteArray block = QByteArray("x\n").repeated(1 << 16);
        for (qint64 left = n; left > 0; left -= 1 << 16)
            out.write(left >= (1 << 16) ? block : block.left(2 * left));
    }
    const QString dbFile = folder.filePath(QStringLiteral("Tallydb.db"));
    FreshDatabase fresh(serverSetting, dbFile, 1);
    if (!fresh.ok()) return false;
    rotaworks::TDM dm;
    QString error;
    if (!dm.Connect(fresh.setting(dbFile), &error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return false;
    }
    // The window's answer: the longest stretch between two turns of its event loop.
    QElapsedTimer sinceTick;
    qint64 longestPause = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
    bool ok = false;
    double seconds = 0;
    {
        rotaworks::TFrmInRecord form(dm);
        form.Flname->setText(file);
        ResetPeakMemory();
        tick.start(10);
        sinceTick.start();
        seconds = timed(
            [&] {
                form.S_OK->click();
                return form.LinesRead() == n;
            },
            &ok);
        longestPause = std::max(longestPause, sinceTick.elapsed());
        tick.stop();
    }
    std::printf("%lld refused lines: %.2f s, peak %.0f MB, window silent at most %.2f s%s\n",
                static_cast<long long>(n), seconds, PeakMemoryMb(), double(longestPause) / 1000.0,
                ok ? "" : "  FAILED");
    dm.Disconnect();
    platform::setAppPath(QString());
    return ok;
}

// The import windows over files of the punches and of `employees` employees, each step under the
// probe of the window's main loop; the longest gap of each step is added to `longest`.
bool runWindows(const std::vector<BenchPunch>& punches, int employees, const QString& serverSetting,
                std::vector<std::vector<double>>* longest) {
    QTemporaryDir folder;
    platform::setAppPath(folder.path());
    const QString records = folder.filePath(QStringLiteral("records.txt"));
    const QString people = folder.filePath(QStringLiteral("employees.txt"));
    {
        QByteArray text;
        for (const BenchPunch& p : punches)
            text += (p.userid + QStringLiteral("\t") + p.time + QStringLiteral("\t1\tI\r\n")).toLatin1();
        QByteArray staff;
        for (int e = 0; e < employees; ++e)
            staff += QStringLiteral("%1\tW%2\t\r\n").arg(100000 + e).arg(e).toLatin1();
        if (!writeFile(records, text) || !writeFile(people, staff)) return false;
    }
    const QString dbFile = folder.filePath(QStringLiteral("Tallydb.db"));
    FreshDatabase fresh(serverSetting, dbFile, employees);
    if (!fresh.ok()) return false;
    {
        QSqlQuery q(FreshDatabase::database());
        if (!q.exec(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Root', 0)")))
            return false;
        rotaworks::CZY.DeptIds = q.lastInsertId().toString();
    }
    rotaworks::TDM dm;
    QString error;
    if (!dm.Connect(fresh.setting(dbFile), &error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return false;
    }
    FreezeProbe probe(QString(), 0, 5);
    bool ok = true;
    size_t step = 0;
    const auto measure = [&](const QString& name, const std::function<bool()>& run) {
        probe.begin(name);
        const bool done = run();
        probe.end();
        if (!done) std::printf("  FAILED\n");
        ok = ok && done;
        if (longest->size() <= step) longest->emplace_back();
        (*longest)[step].push_back(probe.longestMs(step));
        ++step;
    };
    for (const char* pass : {"new", "duplicates"}) {
        rotaworks::TFrmInRecord form(dm);
        form.show();
        form.Flname->setText(records);
        measure(QStringLiteral("record import window, %1").arg(QLatin1String(pass)), [&] {
            form.S_OK->click();
            return form.LinesRead() == int(punches.size());
        });
    }
    for (const char* pass : {"new", "updated"}) {
        rotaworks::TFrmInUser form(dm);
        form.show();
        form.Flname->setText(people);
        measure(QStringLiteral("employee import window, %1").arg(QLatin1String(pass)), [&] {
            form.S_OK->click();
            return form.Imported() == employees;
        });
    }
    probe.printTable();
    dm.Disconnect();
    platform::setAppPath(QString());
    return ok;
}

// A zip archive of deflated members, as a spreadsheet program writes a workbook.
QByteArray deflatedZip(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char(v >> (8 * i));
        return b;
    };
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, data] : members) {
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        QByteArray packed(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const QByteArray common = le(20, 2) + le(0, 2) + le(8, 2) + le(0, 4) + le(crc, 4) +
                                  le(quint32(packed.size()), 4) + le(quint32(data.size()), 4) +
                                  le(quint32(name.size()), 2) + le(0, 2);
        directory += le(0x02014b50, 4) + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                     le(quint32(body.size()), 4) + name;
        body += le(0x04034b50, 4) + common + name + packed;
    }
    return body + directory + le(0x06054b50, 4) + le(0, 4) + le(quint32(members.size()), 2) +
           le(quint32(members.size()), 2) + le(quint32(directory.size()), 4) + le(quint32(body.size()), 4) +
           le(0, 2);
}

QByteArray workbookOf(const QByteArray& sheet, const QByteArray& shared) {
    return deflatedZip(
        {{"xl/workbook.xml",
          R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
         {"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>"}});
}

// The employee import's reading of one workbook file: the peak memory above what the process held
// before, and the longest the reading went on after Stop.
bool runSheet(const char* what, const QString& file) {
    malloc_trim(0);
    const long long before = ProcStatusKb("VmRSS");
    ResetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    rotaworks::SheetCells cells;
    QString error;
    const bool ok = rotaworks::ReadSheetFile(file, rotaworks::kEmployeeSheetRows,
                                             rotaworks::kEmployeeSheetColumns, &cells, &error);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double peak = PeakMemoryMb() - double(before) / 1024.0;
    const size_t rows = cells.rows.size();
    cells.rows.clear();
    // Stop at several moments of the reading: the longest wait for it to end.
    qint64 longestStop = 0;
    int stopsSeen = 0;
    for (const double share : {0.1, 0.3, 0.5, 0.7}) {
        const int afterMs = int(seconds * 1000 * share);
        std::atomic<bool> stop{false};
        QElapsedTimer sinceStop;
        bool stopped = false;
        QString stopError;
        std::thread reader([&] {
            rotaworks::SheetCells some;
            stopped = !rotaworks::ReadSheetFile(file, rotaworks::kEmployeeSheetRows,
                                                rotaworks::kEmployeeSheetColumns, &some, &stopError, &stop);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        sinceStop.start();
        stop = true;
        reader.join();
        const qint64 waited = sinceStop.elapsed();
        // A read that ended before the stop came (the later reads run faster than the first, whose
        // memory was new) tells nothing of the stop.
        if (!stopped && stopError.isEmpty()) continue;
        if (stopError != QLatin1String("stopped")) {
            std::fprintf(stderr, "%s: the stop at %d ms was not seen (%s)\n", what, afterMs,
                         qPrintable(stopError));
            return false;
        }
        longestStop = std::max(longestStop, waited);
        ++stopsSeen;
    }
    if (stopsSeen == 0) {
        std::fprintf(stderr, "%s: every read ended before its stop\n", what);
        return false;
    }
    std::printf("%-34s %6.2f s, %zu rows, peak %.0f MB above the process's own, Stop ends it within %lld ms "
                "(%d stops)%s\n",
                what, seconds, rows, peak, static_cast<long long>(longestStop), stopsSeen,
                ok ? "" : qPrintable(QStringLiteral("  FAILED: ") + error));
    return ok;
}

bool runSheets() {
    QTemporaryDir folder;
    const QString flood = folder.filePath(QStringLiteral("flood.xlsx"));
    const QString large = folder.filePath(QStringLiteral("large.xlsx"));
    {
        // As many empty strings as the bound of a part allows, and a sheet that names the last.
        constexpr int kStrings = 6700000;
        if (!writeFile(flood, workbookOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" +
                                             QByteArray::number(kStrings - 1) + "</v></c></row>",
                                         QByteArray("<si/>").repeated(kStrings))))
            return false;
    }
    {
        // 14 columns of employees, as the import reads them, to 30 MB unpacked.
        QByteArray sheet;
        for (int r = 1; sheet.size() < 30 * 1024 * 1024; ++r) {
            const QByteArray n = QByteArray::number(r);
            sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + QByteArray::number(100000 + r) +
                     "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) + "</v></c>";
            for (char c = 'C'; c <= 'N'; ++c)
                sheet += QByteArray("<c r=\"") + c + n + "\" t=\"inlineStr\"><is><t>v" + n + "</t></is></c>";
            sheet += "</row>";
        }
        QByteArray shared;
        for (int i = 0; i < 1000; ++i)
            shared += "<si><t>Name " + QByteArray::number(i) + "</t></si>";
        if (!writeFile(large, workbookOf(sheet, shared))) return false;
    }
    std::printf("files: %lld and %lld bytes\n", static_cast<long long>(QFileInfo(flood).size()),
                static_cast<long long>(QFileInfo(large).size()));
    const bool floodOk = runSheet("6.7 million empty shared strings", flood);
    const bool largeOk = runSheet("a sheet of 30 MB unpacked", large);
    return floodOk && largeOk;
}

} // namespace

int main(int argc, char** argv) {
    // The record import window of --refused runs without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Punch import benchmark."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("punches"), QStringLiteral("Punches of the file (100000)."),
                      QStringLiteral("N"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("employees"), QStringLiteral("Employees punching (500)."),
                      QStringLiteral("E"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("A PostgreSQL server's setting on which each run makes a throw-away "
                                     "database (default: a fresh file)."),
                      QStringLiteral("SETTING")});
    parser.addOption({QStringLiteral("sheets"),
                      QStringLiteral("Instead: the employee import's reading of two large workbooks: memory "
                                     "and the time Stop takes.")});
    parser.addOption({QStringLiteral("refused"),
                      QStringLiteral("Instead: the record import window over a file of N lines it refuses."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("window"),
                      QStringLiteral("Instead: the record and employee import windows, with the longest "
                                     "time each did not answer.")});
    parser.addOption({QStringLiteral("window-runs"), QStringLiteral("Runs of --window (3)."),
                      QStringLiteral("R"), QStringLiteral("3")});
    parser.process(app);
    bool okN = false, okE = false;
    const int n = parser.value(QStringLiteral("punches")).toInt(&okN);
    const int employees = parser.value(QStringLiteral("employees")).toInt(&okE);
    if (!okN || n <= 0 || n > 0xFFFFFF || !okE || employees <= 0) {
        std::fprintf(stderr, "--punches wants 1..16777215 and --employees a positive number\n");
        return 2;
    }
    const QString server = parser.value(QStringLiteral("db"));
    if (!server.isEmpty() && !NamesServer(server)) {
        std::fprintf(stderr, "--db names a PostgreSQL server\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("sheets"))) return runSheets() ? 0 : 1;
    if (parser.isSet(QStringLiteral("refused"))) {
        bool okR = false;
        const qint64 refused = parser.value(QStringLiteral("refused")).toLongLong(&okR);
        if (!okR || refused <= 0) {
            std::fprintf(stderr, "--refused wants a positive number\n");
            return 2;
        }
        return runRefused(refused, server) ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("window"))) {
        const int runs = std::max(1, parser.value(QStringLiteral("window-runs")).toInt());
        std::vector<std::vector<double>> longest;
        bool ok = true;
        for (int r = 0; r < runs; ++r)
            ok = runWindows(makePunches(n, employees), employees, server, &longest) && ok;
        std::printf("\nmedian of %d runs, longest gap:\n", runs);
        for (size_t i = 0; i < longest.size(); ++i) {
            std::vector<double> v = longest[i];
            std::sort(v.begin(), v.end());
            std::printf("  step %zu: %.0f ms (of %s)\n", i + 1, v[v.size() / 2], qPrintable([&] {
                            QStringList all;
                            for (const double ms : longest[i])
                                all << QString::number(ms, 'f', 0);
                            return all.join(QLatin1Char(' '));
                        }()));
        }
        return ok ? 0 : 1;
    }
    return runAll(makePunches(n, employees), employees, server) ? 0 : 1;
}
