// Punch import benchmark: N punches of E employees (--punches, default 100000; --employees, default
// 500) into a fresh database, through
//   text  – Rotaworks' record import of a text file, every punch new, then the same file again,
//           every punch a duplicate;
//   usb   – Polldesk's import of a USB record file, the same two runs;
//   dates – the old-date correction: the punches set aside and put back a day earlier.
// Prints seconds and punches per second of each. With --refused N instead, Rotaworks' record import
// window reads a file of N lines that name no employee (a 2-byte line each) and lists them: seconds,
// the peak memory of the process during the import, and the longest time the window did not
// answer. With --db SETTING naming a PostgreSQL server, each run stores into a throw-away database
// of its own on that server instead of a fresh file.
#include "AppPath.h"
#include "BenchDb.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "database/DataModule.h"
#include "imports/RecordImport.h"
#include "imports/UnitInRecord.h"
#include "records/OldDates.h"
#include "terminal/MachineInfo.h"
#include "usbdisk/UsbDisk.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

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
        return q.exec(QStringLiteral("SELECT count(*) FROM Checkinout")) && q.next() ? q.value(0).toInt() : -1;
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

} // namespace

int main(int argc, char** argv) {
    // The record import window of --refused runs without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Punch import benchmark."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("punches"), QStringLiteral("Punches of the file (100000)."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("employees"), QStringLiteral("Employees punching (500)."), QStringLiteral("E"),
                      QStringLiteral("500")});
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("A PostgreSQL server's setting on which each run makes a throw-away "
                                     "database (default: a fresh file)."),
                      QStringLiteral("SETTING")});
    parser.addOption({QStringLiteral("refused"),
                      QStringLiteral("Instead: the record import window over a file of N lines it refuses."),
                      QStringLiteral("N")});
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
    if (parser.isSet(QStringLiteral("refused"))) {
        bool okR = false;
        const qint64 refused = parser.value(QStringLiteral("refused")).toLongLong(&okR);
        if (!okR || refused <= 0) {
            std::fprintf(stderr, "--refused wants a positive number\n");
            return 2;
        }
        return runRefused(refused, server) ? 0 : 1;
    }
    return runAll(makePunches(n, employees), employees, server) ? 0 : 1;
}
