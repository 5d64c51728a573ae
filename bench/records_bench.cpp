// How the record browser holds up over years of punches. On a generated database of N employees
// and M punches over a year (or on --db DATABASE, a file or a connection setting; a new, empty one is
// filled first) it runs the browser's all-time search of every department and prints the time to
// the first screen (the rows a grid shows) and to the whole count, the user's path through the grid
// (the last screen; a header sort while at the end, against a plain ORDER BY of the same rows in
// sqlite3 or psql; the longest the window is blocked; --grid-only stops there), the grid's text and
// .xlsx exports against a plain read of the same rows into a TAB file (the floor) with their ratios, whether
// every export holds every row found, and the peak memory of the search and the exports.
// --employees N (default 5000), --punches M (default 5000000), --keep FILE keeps the generated
// database for later runs with --db.

#include "BenchDb.h"
#include "Database.h"
#include "GridPath.h"
#include "Schema.h"
#include "database/DataSet.h"
#include "records/UnitRecord.h"
#include "widgets/FieldGrid.h"
#include "widgets/GridTools.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace rotaworks;

namespace {

const QString kConnection = QStringLiteral("records_bench");

void check(bool ok, const QSqlQuery& q) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    std::exit(1);
}

// Peak resident memory in MB since the last reset.
double peakMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// N employees in ten departments below one root; M punches spread evenly over 2023, each employee's
// punches at working times of its days.
void generate(QSqlDatabase& db, int employees, qint64 punches) {
    QSqlQuery q(db);
    check(db.transaction(), q);
    check(q.exec(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('总公司', 0)")), q);
    const int root = q.lastInsertId().toInt();
    QList<int> depts;
    for (int d = 0; d < 10; ++d) {
        check(q.prepare(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, ?)")), q);
        q.addBindValue(QStringLiteral("部门%1").arg(d + 1));
        q.addBindValue(root);
        check(q.exec(), q);
        depts << q.lastInsertId().toInt();
    }
    check(q.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES (?, ?, ?)")), q);
    for (int e = 1; e <= employees; ++e) {
        q.addBindValue(QString::number(e));
        q.addBindValue(QStringLiteral("员工%1").arg(e));
        q.addBindValue(depts[e % depts.size()]);
        check(q.exec(), q);
    }
    // The indexes are built once after the rows, as a bulk load does.
    check(q.exec(QStringLiteral("DROP INDEX CheckinoutUserTime")), q);
    check(q.exec(QStringLiteral("DROP INDEX CheckinoutTime")), q);
    check(q.prepare(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, "
                                   "WorkType) VALUES (?, ?, ?, '1', 0)")),
          q);
    const qint64 perEmployee = std::max<qint64>(1, punches / employees);
    const QDateTime start(QDate(2023, 1, 1), QTime(0, 0));
    const qint64 yearSeconds = 365LL * 86400;
    const char* types[] = {"I", "O", "I", "O"};
    qint64 written = 0;
    for (int e = 1; e <= employees && written < punches; ++e)
        for (qint64 k = 0; k < perEmployee && written < punches; ++k, ++written) {
            // Spread over the year, at 8:00 plus some minutes, one second apart per employee.
            const qint64 at = k * yearSeconds / perEmployee;
            const QDateTime moment = start.addSecs(at - at % 86400 + 8 * 3600 + (at % 86400) / 3 + e % 60);
            q.addBindValue(QString::number(e));
            q.addBindValue(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.addBindValue(QString::fromLatin1(types[k % 4]));
            check(q.exec(), q);
        }
    check(q.exec(QStringLiteral("CREATE UNIQUE INDEX CheckinoutUserTime ON Checkinout (Userid, CheckTime)")),
          q);
    check(q.exec(QStringLiteral("CREATE INDEX CheckinoutTime ON Checkinout (CheckTime)")), q);
    check(db.commit(), q);
    check(q.exec(QStringLiteral("ANALYZE")), q);
}

// The user's path through the grid at the end of the result, against the command-line client's
// plain ORDER BY of the same rows.
void WalkAndPrintGridPath(TDataSet& records, TFieldGrid& grid, const QSqlDatabase& db, const QString& dbArg,
                          const QString& statement, const QString& from, const QString& to,
                          std::pair<double, double> countBlock) {
    QSqlQuery newest(db);
    check(newest.exec(QStringLiteral("SELECT MAX(CheckTime) FROM Checkinout")) && newest.next(), newest);
    GridPathFigures path = WalkGridPath(records, grid, 3, newest.value(0).toString());
    if (countBlock.first > path.longestBlock) {
        path.longestBlock = countBlock.first;
        path.longestBlockCpu = countBlock.second;
        path.longestCall = QStringLiteral("an event-loop turn while counting");
    }
    const QString plain = QStringLiteral("SELECT * FROM (%1) paged_rows ORDER BY %2")
                              .arg(platform::PagedQueryModel::SplitOrderBy(statement).first, path.sortedBy)
                              .replace(QStringLiteral(":Rq1"), QLatin1Char('\'') + from + QLatin1Char('\''))
                              .replace(QStringLiteral(":Rq2"), QLatin1Char('\'') + to + QLatin1Char('\''));
    const double peak = peakMb();
    PrintGridPath(path, PlainOrderByMs(dbArg, plain), peak);
}

QString arg(const QStringList& args, const QString& name, const QString& def = {}) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp;
    QString path = arg(args, QStringLiteral("--db"));
    if (path.isEmpty()) {
        path = arg(args, QStringLiteral("--keep"), temp.filePath(QStringLiteral("Tallydb.db")));
        QFile::remove(path);
    }
    QString error;
    if (!OpenBenchDatabase(kConnection, path)) return 1;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (polldesk::IsFreshDatabase(db)) {
            const int employees = arg(args, QStringLiteral("--employees"), QStringLiteral("5000")).toInt();
            const qint64 punches =
                arg(args, QStringLiteral("--punches"), QStringLiteral("5000000")).toLongLong();
            if (!polldesk::EnsureSchema(db, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            QElapsedTimer t;
            t.start();
            generate(db, employees, punches);
            std::printf("generated %d employees, %lld punches in %.1f s\n", employees, punches,
                        t.elapsed() / 1000.0);
        }
        QSqlQuery q(db);
        check(q.exec(QStringLiteral("SELECT Deptid FROM Dept")), q);
        QStringList depts;
        while (q.next())
            depts << q.value(0).toString();
        const QString who = QStringLiteral("c.Userid IN (SELECT Userid FROM Userinfo WHERE Deptid IN (%1))")
                                .arg(depts.join(QLatin1Char(',')));
        const QString from = QStringLiteral("1900-01-01 00:00:00");
        const QString to = QStringLiteral("2999-12-31 23:59:59");
        const QString statement = TFrmRecord::SearchStatement(who);
        q.finish();
        resetPeak();

        // The first screen: the search as the browser runs it, then the cells of its first rows.
        TDataSet records(kConnection, statement);
        records.setBackgroundCount(true);
        records.setRowKey(QStringLiteral("Logid"));
        records.addField(
            QStringLiteral("Typename"),
            [](const QSqlRecord& r) { return r.value(QStringLiteral("CheckType")); },
            QStringLiteral("CheckType"));
        records.addField(
            QStringLiteral("Userid_int"),
            [](const QSqlRecord& r) { return r.value(QStringLiteral("Userid")).toString().toInt(); },
            QStringLiteral("CAST(Userid AS INTEGER)"));
        TFieldGrid grid;
        grid.setDataSet(&records,
                        {{QStringLiteral("C1"), QStringLiteral("部门"), QStringLiteral("Deptname")},
                         {QStringLiteral("C2"), QStringLiteral("员工编号"), QStringLiteral("Userid_int")},
                         {QStringLiteral("C3"), QStringLiteral("姓名"), QStringLiteral("Username")},
                         {QStringLiteral("C4"), QStringLiteral("考勤时间"), QStringLiteral("CheckTime")},
                         {QStringLiteral("C5"), QStringLiteral("状态"), QStringLiteral("Typename")},
                         {QStringLiteral("C6"), QStringLiteral("机器号"), QStringLiteral("Sensorid")},
                         {QStringLiteral("C7"), QStringLiteral("工作码"), QStringLiteral("WorkType")}});
        QElapsedTimer t;
        t.start();
        records.setParam(QStringLiteral("Rq1"), from);
        records.setParam(QStringLiteral("Rq2"), to);
        if (!records.open(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const QAbstractItemModel* shown = grid.model();
        for (int r = 0; r < std::min(40, shown->rowCount()); ++r)
            for (int c = 0; c < shown->columnCount(); ++c)
                shown->index(r, c).data();
        const double firstScreen = t.nsecsElapsed() / 1e6;
        // The rows beyond the first screen's count follow when the whole result is counted.
        const std::pair<double, double> countBlock = WaitForCount(records);
        const double wholeCount = t.nsecsElapsed() / 1e6;
        const int found = records.rowCount();
        std::printf("rows found %d\nfirst screen %.1f ms, whole count %.1f ms\n", found, firstScreen,
                    wholeCount);
        WalkAndPrintGridPath(records, grid, db, path, statement, from, to, countBlock);
        if (args.contains(QStringLiteral("--grid-only"))) return 0;
        grid.sortByColumn(-1, Qt::AscendingOrder);

        // The floor: the same statement read forward into a TAB file.
        const QString floorFile = temp.filePath(QStringLiteral("floor.txt"));
        t.restart();
        {
            QSqlQuery plain(db);
            plain.setForwardOnly(true);
            check(plain.prepare(statement), plain);
            plain.bindValue(QStringLiteral(":Rq1"), from);
            plain.bindValue(QStringLiteral(":Rq2"), to);
            check(plain.exec(), plain);
            QFile out(floorFile);
            out.open(QIODevice::WriteOnly);
            const QSqlRecord rec = plain.record();
            const int iDept = rec.indexOf(QStringLiteral("Deptname")),
                      iUser = rec.indexOf(QStringLiteral("Userid")),
                      iName = rec.indexOf(QStringLiteral("Username")),
                      iTime = rec.indexOf(QStringLiteral("CheckTime")),
                      iType = rec.indexOf(QStringLiteral("CheckType")),
                      iSensor = rec.indexOf(QStringLiteral("Sensorid")),
                      iWork = rec.indexOf(QStringLiteral("WorkType"));
            QByteArray buffer;
            while (plain.next()) {
                for (const int i : {iDept, iUser, iName, iTime, iType, iSensor}) {
                    buffer += plain.value(i).toString().toUtf8();
                    buffer += '\t';
                }
                buffer += plain.value(iWork).toString().toUtf8();
                buffer += "\r\n";
                if (buffer.size() > 65536) {
                    out.write(buffer);
                    buffer.clear();
                }
            }
            out.write(buffer);
        }
        const double floorMs = t.nsecsElapsed() / 1e6;

        int textRows = 0;
        int xlsxRows = 0;
        const GridRows rows = GridRowsOf(grid);
        t.restart();
        const bool textOk = WriteGridText(
            rows, temp.filePath(QStringLiteral("grid.txt")),
            [&textRows](int n) { return textRows = n, true; }, &error);
        const double textMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const bool xlsxOk = WriteGridXlsx(
            rows, temp.filePath(QStringLiteral("grid.xlsx")),
            [&xlsxRows](int n) { return xlsxRows = n, true; }, &error);
        const double xlsxMs = t.nsecsElapsed() / 1e6;
        int lines = 0;
        {
            QFile f(temp.filePath(QStringLiteral("grid.txt")));
            f.open(QIODevice::ReadOnly);
            while (!f.atEnd())
                lines += f.readLine().endsWith("\r\n") ? 1 : 0;
        }
        const auto rate = [found](double ms) { return ms > 0 ? found / (ms / 1000.0) : 0.0; };
        std::printf("floor (plain read into a TAB file) %.0f ms, %.0f rows/s\n", floorMs, rate(floorMs));
        std::printf("text export %.0f ms, %.0f rows/s, %.2f x floor, %s\n", textMs, rate(textMs),
                    textMs / floorMs, textOk ? "written" : qPrintable(error));
        std::printf(".xlsx export %.0f ms, %.0f rows/s, %.2f x floor, %s\n", xlsxMs, rate(xlsxMs),
                    xlsxMs / floorMs, xlsxOk ? "written" : qPrintable(error));
        std::printf("rows exported: text %d (lines in the file %d), .xlsx %d; rows found %d: %s\n", textRows,
                    lines, xlsxRows, found,
                    textRows == found && lines == found && xlsxRows == found ? "all" : "MISSING");
        std::printf("peak memory of search and exports %.1f MB\n", peakMb());
    }
    platform::CloseDbConnection(kConnection);
    return 0;
}
