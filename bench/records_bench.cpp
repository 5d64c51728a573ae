// How the record browser holds up over years of punches. On a generated database of N employees
// and M punches over a year (or on --db DATABASE, a file or a connection setting; a new, empty one is
// filled first) it runs the browser's all-time search of every department and prints the time to
// the first screen (the rows a grid shows) and to the whole count, the user's path through the grid
// (the last screen; a header sort while at the end, against a plain ORDER BY of the same rows in
// sqlite3 or psql; the longest the window is blocked; --grid-only stops there), the grid's text and
// .xlsx exports against a plain read of the same rows into a TAB file (the floor) with their ratios, whether
// every export holds every row found, and the peak memory of the search and the exports.
// --employees N (default 5000), --punches M (default 5000000), --keep FILE keeps the generated
// database for later runs with --db; --arrival-order stores the punches in the order terminals
// deliver them (moment by moment) rather than employee by employee; --preview-only gives the
// preview figures alone.
// --exports-only leaves out the grid path and the preview; --polldesk adds the terminal program's
// record exports (text and .xlsx, every field) of the same rows against the office's text export.
// --polldesk-xlsx gives only the pairs of .xlsx exports of --polldesk, after the search.
// --grid-report [ROWS] (default 420000) gives only the statistics window's print of a punch grid
// of that many rows held in memory (no database).

#include "BenchDb.h"
#include "Database.h"
#include "GridPath.h"
#include "RowFeed.h"
#include "Schema.h"
#include "database/DataSet.h"
#include "records/RecordExport.h"
#include "records/RecordGrid.h"
#include "records/UnitRecord.h"
#include "statistics/ReportPreview.h"
#include "statistics/WorkGridModel.h"
#include "widgets/FieldGrid.h"
#include "widgets/GridTools.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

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

// N employees in ten departments below one root; M punches spread evenly over 2023, each employee's
// punches at working times of its days. They are stored employee by employee, or with
// `arrivalOrder` in the order terminals deliver them: the whole site's punches of one moment
// after those of the moment before.
void generate(QSqlDatabase& db, int employees, qint64 punches, bool arrivalOrder) {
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
    const qint64 total = std::min(punches, perEmployee * employees);
    for (qint64 n = 0; n < total; ++n) {
        const int e = int(arrivalOrder ? n % employees : n / perEmployee) + 1;
        const qint64 k = arrivalOrder ? n / employees : n % perEmployee;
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
                              .arg(tallydb::PagedQueryModel::SplitOrderBy(statement).first, path.sortedBy)
                              .replace(QStringLiteral(":Rq1"), QLatin1Char('\'') + from + QLatin1Char('\''))
                              .replace(QStringLiteral(":Rq2"), QLatin1Char('\'') + to + QLatin1Char('\''));
    const double peak = PeakMemoryMb();
    PrintGridPath(path, PlainOrderByMs(dbArg, plain), peak);
}

QString arg(const QStringList& args, const QString& name, const QString& def = {}) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

// The lines of a text file, each ended by CR LF.
qint64 textLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 lines = 0;
    while (!f.atEnd())
        lines += f.readLine().endsWith("\r\n") ? 1 : 0;
    return lines;
}

// The rows of every sheet of an .xlsx file but their header rows, read from the file itself
// (unzip streams each sheet); `sheets` tells how many sheets there are.
qint64 xlsxRows(const QString& path, int* sheets) {
    qint64 rows = 0;
    *sheets = 0;
    for (int sheet = 1;; ++sheet) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)});
        qint64 found = 0;
        QByteArray tail;
        while (unzip.waitForReadyRead(-1) || unzip.bytesAvailable() > 0) {
            const QByteArray chunk = tail + unzip.readAll();
            found += chunk.count("<row ");
            // A mark cut in two between chunks is found in the next one, and none is counted twice.
            tail = chunk.right(4);
        }
        unzip.waitForFinished(-1);
        if (found == 0) break;
        ++*sheets;
        rows += found - 1;
    }
    return rows;
}

// The longest time the calling thread went between two moments it answered (a progress or a wait
// for rows, where the window repaints and looks at Stop).
// The time to the first row is how long the thread was blocked when it read the rows itself.
class Freeze {
public:
    Freeze() { clock_.start(); }
    void answered() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    void row() {
        if (firstRow_ < 0) firstRow_ = clock_.nsecsElapsed();
        answered();
    }
    // The export is over: the time since the last answer counts up to here.
    void end() { answered(); }
    double longestMs() const { return longest_ / 1e6; }
    double firstRowMs() const { return firstRow_ / 1e6; }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 firstRow_ = -1;
};

// The record browser's report of one month (a group per employee, one line per punch, the count
// per employee), read from the query at every drawing.
ReportDoc monthReport(TDataSet& month) {
    ReportDoc doc;
    doc.title = QStringLiteral("总公司 员工考勤记录表");
    doc.subtitle = QStringLiteral("2023-03-01 至 2023-03-31");
    doc.footer = QStringLiteral("制表：bench");
    doc.columnWidths = {3, 2};
    doc.stream = [&month](const ReportLineSink& sink) {
        QVariant key;
        int punches = 0;
        const auto closeGroup = [&] {
            const bool more = punches == 0 || sink({ReportLine::GroupFooter,
                                                    {QStringLiteral("考勤次数:"), QString::number(punches)}});
            punches = 0;
            return more;
        };
        const bool read = month.forEachRow(
            {QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("CheckType")},
            [&](const std::vector<QVariant>& v) {
                if (punches == 0 || v[0] != key) {
                    if (!closeGroup()) return false;
                    key = v[0];
                    if (!sink({ReportLine::GroupHeader,
                               {QStringLiteral("部门    员工    ") + v[0].toString()}}))
                        return false;
                }
                ++punches;
                return sink({ReportLine::Detail, {v[1].toString(), v[2].toString()}});
            });
        return read && closeGroup();
    };
    return doc;
}

// The preview of a month: the time to its first page and to the whole count and the peak memory,
// then the same for a preview that draws every page before it shows one (Qt's print preview).
void previewFigures(const QString& statement) {
    TDataSet month(kConnection, statement);
    month.setParam(QStringLiteral("Rq1"), QStringLiteral("2023-03-01 00:00:01"));
    month.setParam(QStringLiteral("Rq2"), QStringLiteral("2023-03-31 23:59:59"));
    QString error;
    if (!month.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    ReportDoc doc = monthReport(month);
    const ReportLineSource lines = doc.stream;
    ResetPeakMemory();
    const double before = PeakMemoryMb();
    QElapsedTimer t;
    t.start();
    double firstPage = -1;
    {
        TReportPreview preview(doc);
        doc.stream = [&](const ReportLineSink& sink) {
            return lines([&](const ReportLine& line) {
                if (firstPage < 0 && preview.pageCount() > 1) firstPage = t.nsecsElapsed() / 1e6;
                return sink(line);
            });
        };
        preview.resize(1366, 768);
        preview.show();
        preview.countPages();
        const double whole = t.nsecsElapsed() / 1e6;
        for (int page = 0; page < preview.pageCount(); page += preview.pageCount() / 20 + 1)
            preview.pageImage(page);
        std::printf("preview of a month, %d pages: first page %.0f ms, all pages counted %.0f ms, "
                    "20 pages shown across it %.0f ms, peak memory %.1f MB (%.1f MB before it)\n",
                    preview.pageCount(), firstPage, whole, t.nsecsElapsed() / 1e6 - whole, PeakMemoryMb(),
                    before);
        // The last page as the view reaches it: read after the paint, with the window answering.
        Freeze silence;
        bool read = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            silence.answered();
            read = read || preview.readingPages();
        });
        probe.start(5);
        t.restart();
        preview.P_Last->trigger();
        while (t.elapsed() < 120000 && !(read && !preview.readingPages()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        silence.end();
        std::printf("the last page shown from the first: its lines drawn after %.0f ms, the window silent at "
                    "most %.0f ms\n",
                    t.nsecsElapsed() / 1e6, silence.longestMs());
    }
    doc.stream = lines;
    ResetPeakMemory();
    t.restart();
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget drawAll(&printer);
        QObject::connect(&drawAll, &QPrintPreviewWidget::paintRequested, &drawAll,
                         [&doc](QPrinter* target) { RenderReport(doc, *target); });
        drawAll.resize(1366, 768);
        drawAll.show();
        drawAll.updatePreview();
        std::printf("the same drawn whole before it shows (Qt's print preview): first page %.0f ms, "
                    "peak memory %.1f MB\n",
                    t.nsecsElapsed() / 1e6, PeakMemoryMb());
    }
}
// The print of a statistics grid ("生成当前数据报表") over `rows` punch rows of a month held in
// memory, as the window runs it: the report made from the grid's model, then its preview counting
// every page. The longest the window stood still from the click to the last page counted, and the
// peak memory.
void gridReportFigures(int rows) {
    const QStringList captions = {QStringLiteral("部门"),     QStringLiteral("员工编号"),
                                  QStringLiteral("姓名"),     QStringLiteral("考勤时间"),
                                  QStringLiteral("状态"),     QStringLiteral("处理方法"),
                                  QStringLiteral("错误描述"), QStringLiteral("对应时段"),
                                  QStringLiteral("工作码"),   QStringLiteral("审核")};
    std::vector<WorkGridColumn> gridColumns;
    std::vector<int> columns;
    for (int c = 0; c < captions.size(); ++c) {
        gridColumns.push_back({QStringLiteral("C%1").arg(c), captions[c], captions[c]});
        columns.push_back(c);
    }
    const std::vector<int> widths(columns.size(), 80);
    // About 88 punches an employee in the month, four a working day.
    TWorkGridModel model;
    model.setColumns(gridColumns);
    model.setSource([rows] { return rows; },
                    [](int row, int column) -> QVariant {
                        const int employee = row / 88 + 1;
                        switch (column) {
                        case 0:
                            return QStringLiteral("部门%1").arg(employee % 10 + 1);
                        case 1:
                            return QString::number(employee);
                        case 2:
                            return QStringLiteral("员工%1").arg(employee);
                        case 3:
                            return QStringLiteral("2023-03-%1 %2:00:00")
                                .arg(row % 88 / 4 + 1, 2, 10, QLatin1Char('0'))
                                .arg(QStringList({"08", "12", "13", "17"})[row % 4]);
                        case 4:
                            return row % 2 ? QStringLiteral("下班签退") : QStringLiteral("上班签到");
                        case 6:
                            return QStringLiteral("正常记录");
                        case 7:
                            return QStringLiteral("白班");
                        case 9:
                            return QStringLiteral("否");
                        default:
                            return QString();
                        }
                    });
    model.refresh();
    ResetPeakMemory();
    const double before = PeakMemoryMb();
    Freeze silence;
    QElapsedTimer t;
    const TReportPreview* shown = nullptr;
    double firstPage = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        silence.answered();
        if (shown && firstPage < 0 && shown->pagesKept() > 0) firstPage = t.nsecsElapsed() / 1e6;
    });
    probe.start(5);
    t.start();
    {
        const ReportDoc doc = GridReport(model, columns, widths, QStringLiteral("总公司 员工考勤记录"));
        const double made = t.nsecsElapsed() / 1e6;
        TReportPreview preview(doc);
        shown = &preview;
        preview.resize(1366, 768);
        preview.show();
        while (!preview.counted() && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        silence.end();
        probe.stop();
        std::printf("grid report of %d rows, %d pages: report made %.0f ms, first page %.0f ms, all pages "
                    "counted %.0f ms, the window silent at most %.0f ms, peak memory %.1f MB (%.1f MB "
                    "before it)\n",
                    rows, preview.pageCount(), made, firstPage, t.nsecsElapsed() / 1e6, silence.longestMs(),
                    PeakMemoryMb(), before);
    }
}

// The terminal program's record search of the same rows and its text and .xlsx exports of every
// field, each against the office's export of the same kind, run just before it; the better of two
// such pairs, as other work on the machine slows either at times.
void polldeskExports(const QString& from, const QString& to, int found, const GridRows& officeRows,
                     QTemporaryDir& temp, bool xlsxOnly) {
    polldesk::RecordGridModel grid;
    QString error;
    if (!grid.search(kConnection, from, to, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    polldesk::ExportOptions options;
    options.fields = (1 << polldesk::kExportFieldCount) - 1;
    QStringList fieldTexts;
    for (int bit = 0; bit < polldesk::kExportFieldCount; ++bit)
        fieldTexts << QStringLiteral("F%1").arg(bit);
    for (const polldesk::ExportKind kind : {polldesk::ExportKind::Text, polldesk::ExportKind::Excel}) {
        if (xlsxOnly && kind == polldesk::ExportKind::Text) continue;
        const bool text = kind == polldesk::ExportKind::Text;
        options.kind = kind;
        const QString file = temp.filePath(polldesk::WithExportExtension(QStringLiteral("polldesk"), kind));
        const QString officeFile =
            temp.filePath(text ? QStringLiteral("office.txt") : QStringLiteral("office.xlsx"));
        double officeMs = 1e300;
        double ms = 1e300;
        double firstRow = 0;
        double longest = 0;
        bool ok = false;
        for (int pair = 0; pair < 2; ++pair) {
            QElapsedTimer t;
            t.start();
            int sheets = 0;
            if (text)
                WriteGridText(
                    officeRows, officeFile, [](int) { return true; }, &error);
            else
                WriteGridXlsx(
                    officeRows, officeFile, [](int) { return true; }, &error, &sheets);
            officeMs = std::min(officeMs, t.nsecsElapsed() / 1e6);
            Freeze freeze;
            t.restart();
            {
                const tallydb::WaitingForRows waiting([&freeze] { return freeze.answered(), true; });
                ok = polldesk::WriteRecordExport(
                    file, grid.rows(options.fields), options, fieldTexts, [&] { return freeze.row(), true; },
                    &error, &sheets);
            }
            freeze.end();
            if (t.nsecsElapsed() / 1e6 < ms) {
                ms = t.nsecsElapsed() / 1e6;
                firstRow = freeze.firstRowMs();
                longest = freeze.longestMs();
            }
        }
        int sheetsInFile = 0;
        const qint64 inFile = text ? textLines(file) : xlsxRows(file, &sheetsInFile);
        std::printf(
            "terminal program's %s export %.0f ms against the office's %.0f ms: %.2f x, first row after "
            "%.0f ms, longest without answering %.0f ms, rows in the file %lld of %d: %s\n",
            text ? "text" : ".xlsx", ms, officeMs, ms / officeMs, firstRow, longest, inFile, found,
            ok && inFile == found ? "all" : qPrintable(error));
        QFile::remove(file);
        QFile::remove(officeFile);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--grid-report"))) {
        gridReportFigures(arg(args, QStringLiteral("--grid-report"), QStringLiteral("420000")).toInt());
        return 0;
    }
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
        if (tallydb::IsFreshDatabase(db)) {
            const int employees = arg(args, QStringLiteral("--employees"), QStringLiteral("5000")).toInt();
            const qint64 punches =
                arg(args, QStringLiteral("--punches"), QStringLiteral("5000000")).toLongLong();
            if (!tallydb::EnsureSchema(db, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            QElapsedTimer t;
            t.start();
            generate(db, employees, punches, args.contains(QStringLiteral("--arrival-order")));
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
        if (args.contains(QStringLiteral("--preview-only"))) {
            previewFigures(statement);
            return 0;
        }
        ResetPeakMemory();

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
        const bool polldeskXlsx = args.contains(QStringLiteral("--polldesk-xlsx"));
        const bool exportsOnly = polldeskXlsx || args.contains(QStringLiteral("--exports-only"));
        if (!exportsOnly) WalkAndPrintGridPath(records, grid, db, path, statement, from, to, countBlock);
        if (args.contains(QStringLiteral("--grid-only"))) return 0;
        grid.sortByColumn(-1, Qt::AscendingOrder);
        if (polldeskXlsx) {
            polldeskExports(from, to, found, GridRowsOf(grid), temp, true);
            return 0;
        }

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
        Freeze textFreeze;
        t.restart();
        bool textOk = false;
        {
            const tallydb::WaitingForRows waiting([&textFreeze] { return textFreeze.answered(), true; });
            textOk = WriteGridText(
                rows, temp.filePath(QStringLiteral("grid.txt")),
                [&](int n) { return textFreeze.row(), textRows = n, true; }, &error);
        }
        textFreeze.end();
        const double textMs = t.nsecsElapsed() / 1e6;
        Freeze xlsxFreeze;
        t.restart();
        bool xlsxOk = false;
        int sheets = 0;
        {
            const tallydb::WaitingForRows waiting([&xlsxFreeze] { return xlsxFreeze.answered(), true; });
            xlsxOk = WriteGridXlsx(
                rows, temp.filePath(QStringLiteral("grid.xlsx")),
                [&](int n) { return xlsxFreeze.row(), xlsxRows = n, true; }, &error, &sheets);
        }
        xlsxFreeze.end();
        const double xlsxMs = t.nsecsElapsed() / 1e6;
        const double exportPeak = PeakMemoryMb();
        const qint64 lines = textLines(temp.filePath(QStringLiteral("grid.txt")));
        int sheetsInFile = 0;
        const qint64 cells = ::xlsxRows(temp.filePath(QStringLiteral("grid.xlsx")), &sheetsInFile);
        const auto rate = [found](double ms) { return ms > 0 ? found / (ms / 1000.0) : 0.0; };
        std::printf("floor (plain read into a TAB file) %.0f ms, %.0f rows/s\n", floorMs, rate(floorMs));
        std::printf("text export %.0f ms, %.0f rows/s, %.2f x floor, first row after %.0f ms, longest "
                    "without answering %.0f ms, %s\n",
                    textMs, rate(textMs), textMs / floorMs, textFreeze.firstRowMs(), textFreeze.longestMs(),
                    textOk ? "written" : qPrintable(error));
        std::printf(".xlsx export %.0f ms, %.0f rows/s, %.2f x floor, first row after %.0f ms, longest "
                    "without answering %.0f ms, %d sheets, %s\n",
                    xlsxMs, rate(xlsxMs), xlsxMs / floorMs, xlsxFreeze.firstRowMs(), xlsxFreeze.longestMs(),
                    sheets, xlsxOk ? "written" : qPrintable(error));
        std::printf(
            "rows in the files: text %lld (handed over %d), .xlsx %lld in %d sheets (handed over %d); "
            "rows found %d: %s\n",
            lines, textRows, cells, sheetsInFile, xlsxRows, found,
            lines == found && cells == found ? "all" : "MISSING");
        std::printf("peak memory of search and exports %.1f MB\n", exportPeak);
        if (args.contains(QStringLiteral("--polldesk"))) polldeskExports(from, to, found, rows, temp, false);
        if (!exportsOnly) previewFigures(statement);
    }
    tallydb::CloseDbConnection(kConnection);
    return 0;
}
