// How fast the attendance calculation runs: on a generated database of N employees over 31 days
// (a day shift and a rotating shift, four punches a working day with some late, early, missing and
// overtime punches, holidays, leave and business trips) it times the whole run as the statistics window
// starts it, the time just to read the same punches from SQLite (the floor), their ratio, the time
// per employee-day and the run's peak memory (the growth of the resident set over the run) per
// employee-day. With --db DATABASE naming a PostgreSQL server (a connection setting) the generated
// databases are throw-away databases of their own on that server instead of files. With --db
// DATABASE --from yyyy-MM-dd --to yyyy-MM-dd it runs the calculation on that database (a file or a
// connection setting) for every employee instead and leaves the results in its table MemStat (the
// parameters are loaded as the program loads them at start-up, which adds the rows BasePara and
// Statitems lack). --generate DATABASE writes the generated database of --employees N (default
// 1000) into that new database, to run --db on it. With --dump OUT as well as --db it writes every field
// of every row the run left in its views to OUT, one line a row, so that two builds' results can be
// compared byte for byte.

#include "BenchDb.h"
#include "Database.h"
#include "Schema.h"
#include "input/CalcParams.h"
#include "input/SqlCalcReader.h"
#include "run/CountHandler.h"
#include "tables/CalcTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <random>
#include <string>

using namespace rotaworks;

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);
const QList<QDate> kHolidays{QDate(2024, 3, 8), QDate(2024, 3, 29)};

void check(bool ok, const QSqlQuery& q) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    std::exit(1);
}

void exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    check(q.prepare(sql), q);
    for (const QVariant& v : values)
        q.addBindValue(v);
    check(q.exec(), q);
}

struct Part {
    int on, off; // minutes of the day; off may pass midnight (then it is larger than 1440)
};

// The working parts of an employee's day, as the generator lays punches on them.
QList<Part> partsOf(bool rotating, int cycleDay, QDate d) {
    if (kHolidays.contains(d)) return {};
    if (!rotating) {
        if (d.dayOfWeek() >= 6) return {};
        return {{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};
    }
    switch (cycleDay) {
    case 0:
    case 1:
        return {{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};
    case 2:
    case 3:
        return {{18 * 60, 22 * 60}, {22 * 60 + 30, 26 * 60 + 30}};
    default:
        return {};
    }
}

QString moment(QDate d, int minutes, int seconds) {
    return calctime::secondText(calctime::momentOf(d, 0) + qint64(minutes) * 60 + seconds);
}

// Fills a fresh database with N employees and their month.
qint64 Generate(const QSqlDatabase& db, int employees) {
    QSqlQuery q(db);
    QSqlDatabase conn = db;
    conn.transaction();
    exec(q, "insert into BasePara (Company, Twoday, Noclockin, Noclockout, Isovertime, Latetime, Leavetime, "
            "Overtime, Workdaylong, WOvertime, HOvertime, FOvertime) values ('Bench', 0, 0, 0, 1, 0, 0, 30, "
            "480, 1, 1.5, 2)");
    const char* names[9] = {"Normal", "Late", "Early",    "BLeave", "Leave",
                            "Absent", "Out",  "Overtime", "FreeOT"};
    const int units[9] = {2, 0, 0, 2, 1, 2, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
        exec(q,
             "insert into Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) values (?, ?, ?, "
             "2, 0, 0)",
             {QLatin1String(names[i]), units[i], units[i] == 0 ? 1.0 : 0.5});
    exec(q, "insert into Dept (Deptid, DeptName, SupDeptid) values (1, 'Company', 0)");
    for (int k = 0; k < 10; ++k)
        exec(q, "insert into Dept (Deptid, DeptName, SupDeptid) values (?, ?, 1)",
             {k + 2, QStringLiteral("Dept %1").arg(k + 1)});
    exec(q,
         "insert into LeaveClass (Classid, Classname, Showas) values (1, 'Personal', 'S'), (2, 'Sick', 'B')");
    for (const QDate& h : kHolidays)
        exec(q, "insert into Holiday (Name, BDate, Days) values ('Holiday', ?, 1)", {calctime::dateText(h)});

    const auto time = [&](int id, const char* name, const char* in, const char* out, const char* bIn,
                          const char* eIn, const char* bOut, const char* eOut) {
        exec(
            q,
            "insert into TimeTable (Timeid, Timename, Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime, "
            "Latetime, Leavetime, WorkDays, Longtime, MustIn, MustOut) values (?, ?, ?, ?, ?, ?, ?, ?, 5, 5, "
            "0.5, 240, 1, 1)",
            {id, QLatin1String(name), QLatin1String(in), QLatin1String(out), QLatin1String(bIn),
             QLatin1String(eIn), QLatin1String(bOut), QLatin1String(eOut)});
    };
    time(1, "AM", "08:00", "12:00", "07:00", "09:30", "11:30", "12:30");
    time(2, "PM", "13:00", "17:00", "12:31", "14:00", "16:30", "19:30");
    time(3, "Evening", "18:00", "22:00", "17:00", "19:00", "21:30", "22:14");
    time(4, "Night", "22:30", "02:30", "22:15", "23:30", "02:00", "04:30");
    exec(q, "insert into Schedule (Schid, Schname, Cycles, Units, AutoClass) values (1, 'Day', 1, 1, 0), (2, "
            "'Rotating', 6, 0, 0)");
    for (int weekday = 1; weekday <= 5; ++weekday)
        exec(q, "insert into SchTime (Schid, BeginDay, Timeid) values (1, ?, 1), (1, ?, 2)",
             {weekday, weekday});
    exec(q,
         "insert into SchTime (Schid, BeginDay, Timeid) values (2, 0, 1), (2, 0, 2), (2, 1, 1), (2, 1, 2), "
         "(2, 2, 3), (2, 2, 4), (2, 3, 3), (2, 3, 4)");

    std::mt19937 random(20240301);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };

    QSqlQuery user(db), shift(db), punch(db), leave(db);
    check(user.prepare("insert into Userinfo (Userid, Name, Deptid, IsAtt, Isrest) values (?, ?, ?, 1, 1)"),
          user);
    check(shift.prepare(
              "insert into Usershift (Userid, Schid, BeginDate, EndDate) values (?, ?, ?, '2024-12-31')"),
          shift);
    check(punch.prepare("Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                        "values(?, ?, ?, '1', 0, 1)"),
          punch);
    check(
        leave.prepare(
            "insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) values (?, ?, ?, ?, '')"),
        leave);
    qint64 punches = 0;
    const auto store = [&](qint64 id, const QString& at, const char* type) {
        punch.addBindValue(id);
        punch.addBindValue(at);
        punch.addBindValue(QLatin1String(type));
        check(punch.exec(), punch);
        ++punches;
    };

    for (int e = 0; e < employees; ++e) {
        const qint64 id = 10001 + e;
        const bool rotating = e % 2 == 1;
        const int offset = e % 6;
        const QDate begin = kFrom.addDays(-offset);
        user.addBindValue(QString::number(id));
        user.addBindValue(QStringLiteral("Employee %1").arg(id));
        user.addBindValue(2 + e % 10);
        check(user.exec(), user);
        shift.addBindValue(QString::number(id));
        shift.addBindValue(rotating ? 2 : 1);
        shift.addBindValue(calctime::dateText(begin));
        check(shift.exec(), shift);

        QDate leaveDay;
        if (chance(5)) leaveDay = kFrom.addDays(between(0, 30));
        if (leaveDay.isValid()) {
            leave.addBindValue(QString::number(id));
            leave.addBindValue(moment(leaveDay, 8 * 60, 0));
            leave.addBindValue(moment(leaveDay, 17 * 60, 0));
            leave.addBindValue(between(1, 2));
            check(leave.exec(), leave);
        }
        if (chance(2)) {
            const QDate trip = kFrom.addDays(between(0, 29));
            leave.addBindValue(QString::number(id));
            leave.addBindValue(moment(trip, 8 * 60, 0));
            leave.addBindValue(moment(trip.addDays(1), 17 * 60, 0));
            leave.addBindValue(0);
            check(leave.exec(), leave);
        }

        for (QDate d = kFrom; d <= kTo; d = d.addDays(1)) {
            if (d == leaveDay) continue;
            const int cycleDay = int(begin.daysTo(d) % 6);
            for (const Part& p : partsOf(rotating, cycleDay, d)) {
                if (!chance(2)) {
                    const int in = chance(5) ? p.on + between(6, 40) : p.on - between(1, 12);
                    store(id, moment(d, in, between(0, 59)), "I");
                }
                if (!chance(2)) {
                    int out = p.off + between(1, 12);
                    if (chance(3))
                        out = p.off - between(10, 60);
                    else if (chance(5))
                        out = p.off + between(60, 120);
                    store(id, moment(d, out, between(0, 59)), "O");
                }
            }
        }
    }
    conn.commit();
    return punches;
}

// Reads every employee's punches of the range as the run reads them, a block of employees at a time.
qint64 ReadFloor(const QSqlDatabase& db, const QList<CalcEmployee>& employees, const CalcRange& range) {
    SqlCalcReader reader(db);
    CalcReadPlan plan{{}, range.FromDate, range.ToDate, range.FromText, range.ToText, range.FromText,
                      range.ToText};
    for (const CalcEmployee& e : employees)
        plan.Userids << e.Userid;
    reader.plan(plan);
    qint64 rows = 0;
    for (const CalcEmployee& e : employees)
        rows += reader.readPunches(e.Userid, range.FromText, range.ToText).size();
    return rows;
}

// The parameters and rules as the program loads them at start-up.
CalcSettings Settings(const QSqlDatabase& db) {
    CalcSettings s;
    QSqlDatabase connection = db;
    QString error;
    if (!LoadBaseParaRules(connection, kDefaultCompany, s.BasePar, s.Rule, &error)) {
        std::fprintf(stderr, "BasePara/Statitems: %s\n", qPrintable(error));
        std::exit(1);
    }
    return s;
}

CountSelection Everyone(QDate from, QDate to) {
    CountSelection s;
    s.S_Date = from;
    s.E_Date = to;
    s.Everyone = true;
    return s;
}


// How much the resident set grows above where it stood at start(): the heap's free pages go back to
// the system first and the kernel's high-water mark is reset, so the peak is the measured code's own.
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush;
        if (reset) base_ = ProcStatusKb("VmRSS");
    }
    // In bytes; -1 when the system does not tell.
    double growth() const {
        const long long peak = ProcStatusKb("VmHWM");
        return base_ < 0 || peak < base_ ? -1.0 : double(peak - base_) * 1024.0;
    }

private:
    long long base_ = -1;
};

double Milliseconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// One size, in a fresh file or, when `server` is given, a throw-away database on that server.
int Measure(int employees, int repeats, const QString& server) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("bench-%1").arg(employees);
    std::optional<ThrowAwayDatabase> serverDatabase;
    if (!server.isEmpty() && !serverDatabase.emplace(server).ok()) return 1;
    if (!OpenBenchDatabase(name, serverDatabase ? serverDatabase->setting() : dir.filePath("Tallydb.db")))
        return 1;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        if (!tallydb::EnsureSchema(db, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer g;
        g.start();
        const qint64 punches = Generate(db, employees);
        const double generated = Milliseconds(g);

        const CalcSettings settings = Settings(db);
        const CountSelection selection = Everyone(kFrom, kTo);
        const QList<CalcEmployee> all = SelectEmployees(db, selection, settings.texts.SelAll);
        const CalcRange range = CalcRange::of(kFrom, selection.S_Time, kTo, selection.E_Time);

        double floor = 1e300, runTime = 1e300, peak = -1.0;
        qint64 read = 0;
        int slotCount = 0;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer t;
            t.start();
            read = ReadFloor(db, all, range);
            floor = std::min(floor, Milliseconds(t));

            CalcViewTables tables;
            CalcRunObserver quiet;
            const PeakMemory memory;
            t.restart();
            const CountResult r = CountClick(db, selection, settings, tables, quiet);
            runTime = std::min(runTime, Milliseconds(t));
            peak = std::max(peak, memory.growth());
            if (r.outcome != CountOutcome::Completed) {
                std::fprintf(stderr, "run failed: %s\n", qPrintable(r.error));
                return 1;
            }
            slotCount = int(tables.memUClass.size());
        }
        const double employeeDays = double(employees) * double(kFrom.daysTo(kTo) + 1);
        std::printf("%6d employees  %8lld punches (%lld read)  %7d slots  generated in %7.0f ms\n", employees,
                    static_cast<long long>(punches), static_cast<long long>(read), slotCount, generated);
        std::printf("        run %8.1f ms   floor %7.1f ms   ratio %5.2f   %6.2f us per employee-day\n",
                    runTime, floor, runTime / floor, runTime * 1000.0 / employeeDays);
        if (peak >= 0)
            std::printf("        peak memory %8.1f MB   %7.0f bytes per employee-day\n", peak / 1048576.0,
                        peak / employeeDays);
        else
            std::printf("        peak memory not known (no /proc/self/clear_refs)\n");
    }
    tallydb::CloseDbConnection(name);
    return 0;
}

int GenerateFile(const QString& file, int employees) {
    if (!OpenBenchDatabase(QStringLiteral("bench-generate"), file)) return 1;
    QString error;
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-generate"));
        if (!tallydb::IsFreshDatabase(db) || !tallydb::EnsureSchema(db, &error)) {
            std::fprintf(stderr, "%s: not a new database %s\n", qPrintable(file), qPrintable(error));
            status = 1;
        } else {
            const qint64 punches = Generate(db, employees);
            std::printf("%d employees, %lld punches from %s to %s\n", employees,
                        static_cast<long long>(punches), qPrintable(calctime::dateText(kFrom)),
                        qPrintable(calctime::dateText(kTo)));
        }
    }
    tallydb::CloseDbConnection(QStringLiteral("bench-generate"));
    return status;
}

// One line per row: the table's name, then each value of `columns` after a '|'.
template <class Rows, class Value>
void DumpRows(QSaveFile& out, const char* table, const Rows& rows, int columns, Value value) {
    for (const auto& row : rows) {
        QString line = QLatin1String(table);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = value(row, c);
            line += QLatin1Char('|') + (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out.write(line.toUtf8() + '\n');
    }
}

template <class Rows>
void DumpTable(QSaveFile& out, const char* table, const Rows& rows, const TableLayout& layout) {
    DumpRows(out, table, rows, int(layout.fields.size()),
             [&](const auto& row, int c) { return FieldValue(row, layout.fields[size_t(c)].name); });
}

// Every view of the run and the last employee's work tables; MemStat with the fields of both its
// layouts and every leave-class value.
bool DumpViews(const CalcViewTables& tables, const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    DumpTable(out, "MemRecord2", tables.memRecord2, MemRecordLayout());
    DumpTable(out, "MemUClass", tables.memUClass, MemUClassLayout());
    DumpTable(out, "MemAbnor", tables.memAbnor, MemAbnorLayout());
    DumpTable(out, "MemDay", tables.memDay, MemDayLayout());
    DumpTable(out, "MemTab", tables.memTab, MemTabLayout());
    DumpTable(out, "MemRecord", tables.memRecord, MemRecordLayout());
    qsizetype leaveClasses = 0;
    for (const MemStat& r : tables.memStat)
        leaveClasses = std::max(leaveClasses, r.LeaveClassValues.size());
    QStringList names;
    for (qsizetype i = 0; i < leaveClasses; ++i)
        names << QStringLiteral("Leave class %1").arg(i + 1);
    const TableLayout statistics = MemStatStatisticsLayout(names);
    const TableLayout& base = MemStatBaseLayout();
    const int baseColumns = int(base.fields.size());
    DumpRows(out, "MemStat", tables.memStat, baseColumns + int(statistics.fields.size()),
             [&](const MemStat& r, int c) {
                 return c < baseColumns ? FieldValue(r, c, base) : FieldValue(r, c - baseColumns, statistics);
             });
    return out.commit();
}

int RunOnDatabase(const QString& file, QDate from, QDate to, const QString& dump) {
    if (!OpenBenchDatabase(QStringLiteral("bench-db"), file)) return 1;
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-db"));
        CalcViewTables tables;
        CalcRunObserver quiet;
        QElapsedTimer t;
        t.start();
        CountResult r;
        try {
            r = CountClick(db, Everyone(from, to), Settings(db), tables, quiet);
        } catch (const CalcError& e) {
            r.outcome = CountOutcome::Failed;
            r.error = QString::fromStdString(e.what());
        }
        const double ms = Milliseconds(t);
        switch (r.outcome) {
        case CountOutcome::Completed:
            std::printf("%d employees, %lld slots, %lld punches classified in %.1f ms; statistics in "
                        "table MemStat\n",
                        r.employees, static_cast<long long>(tables.memUClass.size()),
                        static_cast<long long>(tables.memRecord2.size()), ms);
            if (!dump.isEmpty() && !DumpViews(tables, dump)) {
                std::fprintf(stderr, "%s: cannot be written\n", qPrintable(dump));
                status = 1;
            }
            break;
        case CountOutcome::NoUser:
            std::printf("no employees\n");
            break;
        case CountOutcome::NothingToDo:
            std::fprintf(stderr, "--from is later than --to\n");
            status = 2;
            break;
        default:
            std::fprintf(stderr, "failed: %s\n", qPrintable(r.error));
            status = 1;
            break;
        }
    }
    tallydb::CloseDbConnection(QStringLiteral("bench-db"));
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const char* option) {
        const qsizetype i = args.indexOf(QLatin1String(option));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };

    const bool range = args.contains("--from") || args.contains("--to");
    if (args.contains("--db") && (range || !NamesServer(value("--db")))) {
        const QDate from = QDate::fromString(value("--from"), Qt::ISODate);
        const QDate to = QDate::fromString(value("--to"), Qt::ISODate);
        if (value("--db").isEmpty() || !from.isValid() || !to.isValid()) {
            std::fprintf(stderr,
                         "usage: calc_bench --db DATABASE --from yyyy-MM-dd --to yyyy-MM-dd [--dump OUT]\n");
            return 2;
        }
        return RunOnDatabase(value("--db"), from, to, value("--dump"));
    }

    if (!value("--generate").isEmpty())
        return GenerateFile(value("--generate"),
                            value("--employees").isEmpty() ? 1000 : value("--employees").toInt());

    QList<int> sizes{100, 1000, 5000};
    if (!value("--employees").isEmpty()) sizes = {value("--employees").toInt()};
    const int repeats = std::max(1, value("--repeats").isEmpty() ? 3 : value("--repeats").toInt());
    for (const int n : sizes)
        if (const int status = Measure(n, repeats, value("--db"))) return status;
    return 0;
}
