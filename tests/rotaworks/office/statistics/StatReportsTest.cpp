// The statistics reports drawn to PDF: pages and the texts a reader finds in them.

#include "statistics/StatReports.h"
#include "Clock.h"
#include "OpsFixture.h"
#include "leave/LeaveReport.h"
#include "records/FirstLastReport.h"
#include "records/UnitOpendoor.h"
#include "statistics/ReportPreview.h"
#include "widgets/Dialogs.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

using namespace rotaworks;

namespace {

class ReportTest : public OpsTest {
protected:
    ReportContext ctx() {
        ReportContext c;
        c.Company = "总公司";
        c.OPname = "张三";
        c.FromDate = QDate(2026, 3, 30);
        c.ToDate = QDate(2026, 4, 30);
        c.unitCaptions = {"小时", "分钟", "分钟", "小时", "小时", "工作日", "小时", "次", "小时"};
        return c;
    }
    // Renders to a PDF file; returns the page count and the file's text (pdftotext, layout kept).
    int render(const ReportDoc& doc, QString* text) {
        const QString path = folder.file("report.pdf");
        int pages = 0;
        {
            QPdfWriter pdf(path);
            pages = RenderReport(doc, pdf);
        }
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(p.waitForFinished(20000));
        *text = QString::fromUtf8(p.readAllStandardOutput());
        return pages;
    }
    static MemStat stat(const QString& dept, const QString& code, double rate) {
        MemStat r;
        r.Udept = dept;
        r.Ucode = code;
        r.Uname = "员工" + code;
        r.Normal = 22;
        r.Latetime = 0.5;
        r.Attrate = rate;
        r.Noin = 1;
        return r;
    }
};

// Lines read from a source while drawing page exactly like the same lines held: over the first
// page boundary the count, the pages in the file and the last page's "n / N" agree.
TEST_F(ReportTest, StreamedLinesPageLikeHeldLinesOverAPageBoundary) {
    const auto held = [](int n) {
        ReportDoc doc;
        doc.title = "T";
        doc.columnWidths = {1, 1};
        for (int i = 0; i < n; ++i)
            doc.lines.append({ReportLine::Detail, {QStringLiteral("row%1").arg(i), "x"}});
        return doc;
    };
    const auto streamed = [](int n) {
        ReportDoc doc;
        doc.title = "T";
        doc.columnWidths = {1, 1};
        doc.stream = [n](const ReportLineSink& sink) {
            for (int i = 0; i < n; ++i)
                if (!sink({ReportLine::Detail, {QStringLiteral("row%1").arg(i), "x"}})) return false;
            return true;
        };
        return doc;
    };
    const auto pagesInFile = [this] {
        QProcess p;
        p.start("pdfinfo", {folder.file("report.pdf")});
        EXPECT_TRUE(p.waitForFinished(20000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const qsizetype at = info.indexOf("Pages:");
        return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    };
    QString text;
    int fits = 1;
    while (render(held(fits + 1), &text) == 1)
        ++fits;
    for (const int n : {fits, fits + 1}) {
        SCOPED_TRACE(n);
        const int pages = n == fits ? 1 : 2;
        EXPECT_EQ(render(held(n), &text), pages);
        EXPECT_EQ(render(streamed(n), &text), pages);
        EXPECT_EQ(pagesInFile(), pages);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("%1\\s*/\\s*%1").arg(pages))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("row%1").arg(n - 1)));
    }
}

// A grid's print reads its rows from the grid's model as it is drawn: over the first page boundary
// it gives the lines, the pages and the printed text of the same rows held by the report.
TEST_F(ReportTest, GridReportReadsTheModelLikeHeldLinesOverAPageBoundary) {
    platform::setClock([] { return QDateTime(QDate(2026, 4, 1), QTime(9, 30)); });
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"部门", "隐藏", "姓名"});
    const auto fill = [&model](int n) {
        model.setRowCount(0);
        for (int i = 0; i < n; ++i)
            model.appendRow({new QStandardItem(i % 3 ? QStringLiteral("生产部") : QString()),
                             new QStandardItem("x"), new QStandardItem(QStringLiteral("员工%1").arg(i))});
    };
    const auto streamed = [&model] { return GridReport(model, {2, 0}, {100, 600}, "总公司 考勤统计"); };
    // The same report with its lines made at once from the rows, the visible columns in shown order.
    const auto held = [&] {
        ReportDoc doc = streamed();
        doc.stream = nullptr;
        for (int r = 0; r < model.rowCount(); ++r)
            doc.lines.append({ReportLine::Detail, {model.item(r, 2)->text(), model.item(r, 0)->text()}});
        return doc;
    };
    const auto lines = [](const ReportDoc& doc) {
        QStringList out;
        ForEachReportLine(doc, [&out](const ReportLine& line) {
            out << QString::number(line.kind) + ":" + line.cells.join('|');
            return true;
        });
        return out;
    };
    QString text;
    int fits = 1;
    for (fill(fits + 1); render(held(), &text) == 1; fill(++fits + 1)) {
    }
    for (const int n : {fits, fits + 1}) {
        SCOPED_TRACE(n);
        fill(n);
        const ReportDoc doc = streamed();
        EXPECT_TRUE(doc.lines.isEmpty()); // no row is held by the report itself
        EXPECT_EQ(lines(doc), lines(held()));
        QString heldText;
        const int pages = render(held(), &heldText);
        EXPECT_EQ(pages, n == fits ? 1 : 2);
        EXPECT_EQ(render(doc, &text), pages);
        EXPECT_EQ(text, heldText);
        EXPECT_TRUE(text.contains(QStringLiteral("员工%1").arg(n - 1)));
    }
    platform::setClock(nullptr);

    // A report whose grid is gone reads nothing and says so.
    auto* gone = new QStandardItemModel(1, 1);
    const ReportDoc orphan = GridReport(*gone, {0}, {1}, "T");
    delete gone;
    EXPECT_FALSE(ForEachReportLine(orphan, [](const ReportLine&) { return true; }));
}

TEST_F(ReportTest, NumbersPrintAsTheReportFormat) {
    const std::pair<double, QString> cases[] = {
        {0, ""},       {22, "22"},      {0.5, ".5"},          {7.125, "7.13"},
        {1.10, "1.1"}, {-0.25, "-.25"}, {1234.567, "1234.57"}};
    for (const auto& [v, s] : cases)
        EXPECT_EQ(ReportNumber(v), s) << v;
}

TEST_F(ReportTest, GridPrintTurnsByTheRemainderOfTheWidth) {
    const std::pair<int, QPageLayout::Orientation> cases[] = {
        {700, QPageLayout::Portrait},  {800, QPageLayout::Landscape}, {200, QPageLayout::Landscape},
        {290, QPageLayout::Landscape}, {291, QPageLayout::Portrait},  {1015, QPageLayout::Landscape}};
    for (const auto& [w, o] : cases)
        EXPECT_EQ(GridPrintOrientation(w), o) << w;
}

TEST_F(ReportTest, SummaryGroupsDepartmentsWithCountsSumsAndTheAverageRate) {
    const std::vector<MemStat> rows = {stat("生产部", "1", 100), stat("生产部", "2", 95),
                                       stat("生产部", "3", 96), stat("销售部", "4", 90)};
    const ReportDoc doc = StatSummaryReport(rows, ctx());
    EXPECT_EQ(doc.orientation, QPageLayout::Landscape);
    EXPECT_EQ(doc.title, "总公司 员工考勤统计总表");
    EXPECT_EQ(doc.subtitle, "2026-03-30 至 2026-04-30");
    EXPECT_EQ(doc.headerRows[1].mid(2, 10),
              QStringList({"小时", "小时", "工作日", "分钟", "分钟", "次", "小时", "小时", "小时", "小时"}));
    // Department 1: three employees, rates 100, 95, 96 average 97 (97.0), sums 66 and 1.5.
    const ReportLine& footer = doc.lines[4];
    ASSERT_EQ(footer.kind, ReportLine::GroupFooter);
    EXPECT_EQ(footer.cells.mid(0, 3), QStringList({"小计", "3", "66"}));
    EXPECT_EQ(footer.cells[5], "1.5");
    EXPECT_EQ(footer.cells.last(), "97%");
    EXPECT_EQ(doc.lines.last().cells.first(), "合计");
    EXPECT_EQ(doc.lines.last().cells[1], "4");
    // 381 / 4 = 95.25
    EXPECT_EQ(doc.lines.last().cells.last(), "95%");

    QString text;
    EXPECT_EQ(render(doc, &text), 1);
    for (const char* s : {"总公司 员工考勤统计总表", "2026-03-30 至 2026-04-30", "生产部", "销售部", "小计",
                          "合计", "97%", "制表：张三", "出勤率"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// Each employee's rate is a whole percentage; a rate of 0 (no due workdays) reads "0%" like the
// footers, never a bare "%".
TEST_F(ReportTest, SummaryRateColumnShowsEveryRateWithItsNumber) {
    const std::pair<double, QString> cases[] = {{0, "0%"}, {95, "95%"}, {100, "100%"}};
    std::vector<MemStat> rows;
    for (const auto& [rate, shown] : cases)
        rows.push_back(stat("生产部", QString::number(rows.size() + 1), rate));
    rows.push_back(stat("销售部", "9", 0));
    const ReportDoc doc = StatSummaryReport(rows, ctx());
    QStringList details;
    QStringList footers;
    for (const ReportLine& line : doc.lines)
        (line.kind == ReportLine::Detail ? details : footers) << line.cells.last();
    EXPECT_EQ(details, QStringList({"0%", "95%", "100%", "0%"}));
    // Headers of the two departments, their subtotals (65 and 0), the total (195 / 4 = 48.75).
    EXPECT_EQ(footers, QStringList({"生产部", "65%", "销售部", "0%", "49%"}));
}

TEST_F(ReportTest, LongReportsRunOverPagesWithTheirCaptionsAndNumbers) {
    std::vector<MemStat> rows;
    for (int i = 0; i < 120; ++i)
        rows.push_back(stat(i < 60 ? "生产部" : "销售部", QString::number(1000 + i), 100));
    QString text;
    const int pages = render(StatSummaryReport(rows, ctx()), &text);
    EXPECT_GT(pages, 2);
    EXPECT_EQ(text.count("姓名"), pages);
    EXPECT_TRUE(QString(text).remove(' ').contains(QStringLiteral("%1/%1").arg(pages)));
    EXPECT_EQ(text.count("总公司 员工考勤统计总表"), 1);
}

TEST_F(ReportTest, DailyGridTitlesTheDaysFromTheFirstDayOnAndShowsTheLegend) {
    MemDay d;
    d.Udept = "生产部";
    d.Ucode = "1";
    d.Uname = "甲";
    d.Day[0] = "/";
    d.Day[2] = ">";
    ReportContext c = ctx();
    c.LeaveLegend = "  S:事假";
    const ReportDoc doc = DailyReport({d}, c);
    const QStringList head = doc.headerRows[0];
    ASSERT_EQ(head.size(), 33);
    EXPECT_EQ(head.mid(2, 4), QStringList({"30", "31", "01", "02"}));
    EXPECT_EQ(head.last(), "29");
    QString text;
    EXPECT_EQ(render(doc, &text), 1);
    EXPECT_TRUE(text.contains("员工每日考勤统计表"));
    EXPECT_TRUE(text.contains("S:事假"));
    EXPECT_TRUE(text.contains("BL:公出"));
}

TEST_F(ReportTest, PunchListCountsEachEmployeesPunchesInThreeColumns) {
    std::vector<MemRecord> rows;
    for (int i = 0; i < 5; ++i) {
        MemRecord r;
        r.Ucode = i < 3 ? "1" : "2";
        r.Uname = i < 3 ? "甲" : "乙";
        r.Udept = "生产部";
        r.Checktime = QStringLiteral("2026-03-0%1 0%2:00:00").arg(i + 1).arg(i == 1 ? 0 : 8);
        r.Utypename = "上班签到";
        rows.push_back(r);
    }
    // The report keeps its own list of the rows: the caller's may go.
    const ReportDoc doc = PunchListReport(
        [&rows] {
            std::vector<const MemRecord*> shown;
            for (const MemRecord& r : rows)
                shown.push_back(&r);
            return shown;
        }(),
        ctx());
    EXPECT_EQ(doc.bandColumns, 3);
    QList<ReportLine> lines;
    ForEachReportLine(doc, [&lines](const ReportLine& l) {
        lines << l;
        return true;
    });
    QStringList footers;
    for (const ReportLine& l : lines)
        if (l.kind == ReportLine::GroupFooter) footers << l.cells.join(' ');
    EXPECT_EQ(footers, QStringList({"考勤次数: 3", "考勤次数: 2"}));
    // A reader that stops gets no further line, and the report says it stopped.
    int read = 0;
    EXPECT_FALSE(ForEachReportLine(doc, [&read](const ReportLine&) { return ++read < 2; }));
    EXPECT_EQ(read, 2);
    QString text;
    EXPECT_EQ(render(doc, &text), 1);
    EXPECT_TRUE(text.contains("2026-03-05 08:00:00"));
    // A punch at midnight is printed as its date alone.
    QStringList details;
    for (const ReportLine& l : lines)
        if (l.kind == ReportLine::Detail) details << l.cells.value(0);
    EXPECT_EQ(details.mid(0, 3), QStringList({"2026-03-01 08:00:00", "2026-03-02", "2026-03-03 08:00:00"}));
}

TEST_F(ReportTest, AbnormalityListAndGridPrintCarryTheirCaptions) {
    MemAbnor a;
    a.Udept = "生产部";
    a.Ucode = "1";
    a.Uname = "甲";
    a.Begintime = "2026-03-02 18:00:00";
    a.Endtime = "2026-03-02 20:00:00";
    a.Abnorshow = "自由加班";
    QString text;
    render(AbnormalReport({a}, ctx()), &text);
    for (const char* s : {"员工考勤异常表", "异常日期/时间", "2026-03-02 20:00:00", "自由加班"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"部门", "隐藏", "姓名"});
    model.setItem(0, 0, new QStandardItem("生产部"));
    model.setItem(0, 2, new QStandardItem("甲"));
    const ReportDoc grid = GridReport(model, {2, 0}, {100, 600}, "总公司 考勤统计");
    EXPECT_EQ(grid.orientation, QPageLayout::Portrait);
    EXPECT_EQ(grid.headerRows[0], QStringList({"姓名", "部门"}));
    render(grid, &text);
    EXPECT_FALSE(text.contains("隐藏"));
    EXPECT_TRUE(text.contains("总公司 考勤统计"));
}

// A column's share of the page never cuts its caption or its values: the rate column of a grid,
// left a sliver of the grid's width on the screen, prints whole.
TEST_F(ReportTest, EveryColumnTakesTheWidthOfItsCaptionAndValues) {
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({"部门", "姓名", "出勤率"});
    model.setItem(0, 0, new QStandardItem("生产部"));
    model.setItem(0, 1, new QStandardItem("甲"));
    model.setItem(0, 2, new QStandardItem("100%"));
    QString text;
    render(GridReport(model, {0, 1, 2}, {400, 400, 4}, "考勤统计"), &text);
    for (const char* s : {"生产部", "出勤率", "100%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// A word of a PDF's text as pdftotext finds it, with its box in points.
struct PdfWord {
    QRectF box;
    QString text;
};

// The words of the first page of a PDF, in lines from the top, each line from the left.
QList<QList<PdfWord>> pdfLines(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-f", "1", "-l", "1", "-bbox", path, "-"});
    EXPECT_TRUE(p.waitForFinished(20000));
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PdfWord> words;
    for (auto m = word.globalMatch(xml); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        QString text = w.captured(5);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        words.append({QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                             QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                      text});
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const PdfWord& a, const PdfWord& b) { return a.box.bottom() < b.box.bottom(); });
    QList<QList<PdfWord>> lines;
    for (const PdfWord& w : words) {
        if (lines.isEmpty() || w.box.bottom() - lines.last().first().box.bottom() > 2)
            lines.append(QList<PdfWord>());
        lines.last().append(w);
    }
    for (QList<PdfWord>& line : lines)
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    return lines;
}

// Whether `line` shows the texts of `cells` (blank cells left out) from the left, each in a word or
// words of its own, at least `gap` points from the next. A text longer than `whole` characters may
// be cut short with "…", keeping at least four of its characters; a shorter one prints whole.
bool showsCells(const QList<PdfWord>& line, const QStringList& cells, double gap, int whole, QString* why) {
    qsizetype at = 0;
    double lastRight = -1;
    for (const QString& cell : cells) {
        if (cell.isEmpty()) continue;
        const QString want = QString(cell).remove(' ');
        QString got;
        while (got != want) {
            if (at >= line.size()) {
                *why = "missing " + cell;
                return false;
            }
            const PdfWord& w = line[at++];
            if (got.isEmpty() && lastRight >= 0 && w.box.left() - lastRight < gap) {
                *why = QStringLiteral("%1 stands %2 pt from the text before it")
                           .arg(cell)
                           .arg(w.box.left() - lastRight);
                return false;
            }
            lastRight = w.box.right();
            got += w.text;
            const QString kept = got.chopped(1);
            if (got.endsWith(QChar(0x2026)) && cell.size() > whole && want.startsWith(kept) &&
                kept.size() >= 4)
                break;
            if (!want.startsWith(got)) {
                *why = QStringLiteral("\"%1\" where \"%2\" belongs").arg(got, cell);
                return false;
            }
        }
    }
    if (at < line.size()) {
        *why = "more words: " + line[at].text;
        return false;
    }
    return true;
}

// Every report prints each value in its own column, readable and apart from its neighbours, also
// with long generated names and two-digit values side by side on a page too narrow for them all.
TEST_F(ReportTest, EveryValueKeepsAGapToItsNeighbours) {
    const QString name = "Employee-10011-with-a-generated-long-name";
    const QString dept = "Department-of-generated-long-names-7";
    struct Case {
        const char* report;
        ReportDoc doc;
        QList<QStringList> rows; // as they print on the first page
    };
    std::vector<Case> cases;

    // The statistics grid as shown: 22 columns on a portrait page.
    const QStringList captions = {"部门",   "编号",   "姓名",     "应到",     "实到",     "迟到",
                                  "早退",   "旷工",   "加班",     "平日加班", "假日加班", "节日加班",
                                  "未签到", "未签退", "外出",     "公出",     "请假",     "事假",
                                  "婚假",   "丧假",   "工作时间", "出勤率"};
    QStandardItemModel grid(1, int(captions.size()));
    grid.setHorizontalHeaderLabels(captions);
    QStringList gridRow = {dept, "10011", name};
    for (qsizetype c = 3; c < captions.size(); ++c)
        gridRow << (c % 2 ? "18.5" : "55");
    for (qsizetype c = 0; c < gridRow.size(); ++c)
        grid.setItem(0, int(c), new QStandardItem(gridRow[c]));
    std::vector<int> columns;
    std::vector<int> widths = {80, 100, 100};
    for (int c = 0; c < int(captions.size()); ++c)
        columns.push_back(c);
    widths.resize(columns.size(), 50);
    cases.push_back({"grid", GridReport(grid, columns, widths, "总公司 考勤统计"), {captions, gridRow}});
    EXPECT_EQ(cases.back().doc.orientation, QPageLayout::Portrait);

    MemStat s = stat(dept, "10011", 100);
    s.Uname = name;
    s.Actual = 18.5;
    s.Absenttime = 55;
    s.Latetime = 12.25;
    s.Earlytime = 99;
    s.Overtime = 18.5;
    s.Noout = 10;
    s.Worktime = 176.5;
    const ReportDoc summary = StatSummaryReport({s}, ctx());
    cases.push_back(
        {"summary", summary, {summary.headerRows[0], summary.lines[1].cells, summary.lines[2].cells}});

    MemAbnor a;
    a.Udept = dept;
    a.Ucode = "10011";
    a.Uname = name;
    a.Begintime = "2026-03-02 18:00:00";
    a.Endtime = "2026-03-02 20:00:00";
    a.Abnorshow = "自由加班";
    a.Timelong = "02:00";
    a.Remark = "Remark-generated-long-text";
    const ReportDoc abnormal = AbnormalReport({a}, ctx());
    cases.push_back({"abnormalities", abnormal, {abnormal.headerRows[0], abnormal.lines[1].cells}});

    MemRecord r;
    r.Udept = dept;
    r.Uname = name;
    r.Ucode = "10011";
    r.Checktime = "2026-03-02 08:00:00";
    r.Utypename = "上班签到";
    cases.push_back({"punches", PunchListReport({&r}, ctx()), {{r.Checktime, r.Utypename}}});

    MemDay d;
    d.Udept = dept;
    d.Uname = name;
    d.Ucode = "10011";
    const char* symbols[] = {"/", ">", "<", "-", "[", "]", "+", "BL", "L"};
    for (size_t i = 0; i < d.Day.size(); ++i)
        d.Day[i] = symbols[i % std::size(symbols)];
    const ReportDoc daily = DailyReport({d}, ctx());
    cases.push_back({"daily", daily, {daily.headerRows[0], daily.lines[1].cells}});

    const DoorOpenRecord door{dept, "10005", "Employee-10005-with-a-generated-long-name",
                              "2026-03-02 08:00:00", "12"};
    const ReportDoc doors = DoorOpenReport({door}, QDate(2026, 3, 1), QDate(2026, 3, 31));
    cases.push_back({"doors",
                     doors,
                     {doors.headerRows[0] + doors.headerRows[0], // over both columns of records
                      {door.Username, door.Userid, door.CheckTime, door.Sensorid}}});

    const LeaveReportRow leave{name,
                               "10011",
                               "2026-03-02 08:00:00",
                               "2026-03-03 17:30:00",
                               "Annual-leave",
                               "Reason-generated-long-text-of-the-period"};
    const ReportDoc leaves = LeaveReportDoc(
        [leave](const std::function<bool(const LeaveReportRow&)>& perRow) { return perRow(leave); },
        QDate(2026, 3, 1), QDate(2026, 3, 31));
    cases.push_back(
        {"leave",
         leaves,
         {leaves.headerRows[0],
          {leave.Username, leave.Userid, leave.BeginTime, leave.EndTime, leave.LeaveType, leave.Whys}}});

    MemReportRow day;
    day.Userid = "10011";
    day.Uname = name;
    day.Udept = dept;
    day.date = QDate(2026, 3, 2);
    day.time1 = 8 * 3600;
    day.time2 = 19 * 3600 + 30 * 60;
    day.totalTime = *day.time2 - day.time1;
    day.restTime = 3600;
    day.workTime = *day.totalTime - *day.restTime;
    day.normalTime = 8 * 3600;
    day.OTHours = day.workTime - day.normalTime;
    const std::vector<MemReportRow> days = {day};
    const ReportDoc firstLast = FirstLastReportDoc(days, QDate(2026, 3, 1), QDate(2026, 3, 31));
    cases.push_back({"first and last",
                     firstLast,
                     {firstLast.headerRows[0],
                      {"2026-03-02", "08:00", "19:30", "11:30", "01:00", "10:30", "08:00", "02:30"},
                      {"Net hours Worked  10.50", "O.T Worked  2.50", "Total hours worked  11.50"}}});

    const QString path = folder.file("report.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        {
            QPdfWriter pdf(path);
            RenderReport(c.doc, pdf);
        }
        const QList<QList<PdfWord>> lines = pdfLines(path);
        for (const QStringList& row : c.rows) {
            QStringList whys;
            bool shown = false;
            for (const QList<PdfWord>& line : lines) {
                QString why;
                if (showsCells(line, row, 2.0, 12, &why)) {
                    shown = true;
                    break;
                }
                QStringList words;
                for (const PdfWord& w : line)
                    words << w.text;
                whys << words.join(' ') + "  <- " + why;
            }
            EXPECT_TRUE(shown) << row.join('|').toStdString() << "\n" << whys.join('\n').toStdString();
        }
    }
}

// The door-open report: the date range under the title on the right, each department's heading on
// a grey ground (the lines of records stay on white).
TEST_F(ReportTest, DoorReportDatesOnTheRightAndShadesTheDepartments) {
    const std::vector<DoorOpenRecord> records = {{"生产部", "1", "Ann", "2026-03-02 08:00:00", "12"},
                                                 {"销售部", "2", "Ben", "2026-03-02 09:00:00", "12"}};
    const QString path = folder.file("report.pdf");
    {
        QPdfWriter pdf(path);
        RenderReport(DoorOpenReport(records, QDate(2026, 3, 1), QDate(2026, 3, 31)), pdf);
    }
    QProcess p;
    p.start("pdftoppm",
            {"-r", "72", "-gray", "-f", "1", "-l", "1", "-singlefile", "-png", path, folder.file("page")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QImage page(folder.file("page.png"));
    ASSERT_FALSE(page.isNull());
    // At 72 dots an inch a pixel is a point: the page's right margin is 10 mm.
    const double right = page.width() - 10 / 25.4 * 72;
    const auto shade = [&page](const PdfWord& w, double dx) {
        return qGray(page.pixel(int(w.box.right() + dx), int(w.box.center().y())));
    };
    QStringList seen;
    for (const QList<PdfWord>& line : pdfLines(path)) {
        const PdfWord& first = line.first();
        if (first.text == "2026-03-01") {
            EXPECT_NEAR(line.last().box.right(), right, 3);
            seen << "dates";
        } else if (first.text == "生产部" || first.text == "销售部") {
            EXPECT_LT(shade(first, 20), 240) << first.text.toStdString();
            seen << first.text;
        } else if (first.text == "Ann") {
            EXPECT_EQ(shade(line.last(), 20), 255);
            seen << first.text;
        }
    }
    EXPECT_EQ(seen, QStringList({"dates", "生产部", "Ann", "销售部"}));
}

// The pixels of a page that are not white, one in four looked at.
int inked(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

// A report of hundreds of pages read from a source: the preview opens maximised and fitted to the
// width, shows the first page while the rest are still counted, reads no page it does not show,
// keeps a bounded number of pages however many it shows, and stays open after printing.
TEST_F(ReportTest, ThePreviewDrawsOnlyThePagesItShows) {
    constexpr int kLines = 30000;
    int read = 0;
    bool firstPageDuringCount = false;
    TReportPreview* shown = nullptr;
    ReportDoc doc;
    doc.title = "T";
    doc.columnWidths = {1, 1};
    doc.stream = [&](const ReportLineSink& sink) {
        for (int i = 0; i < kLines; ++i) {
            ++read;
            if (i == 5000 && shown && !shown->counted())
                firstPageDuringCount = shown->pageCount() >= 2 && inked(shown->pageImage(0)) > 100;
            if (!sink({ReportLine::Detail, {QStringLiteral("row%1").arg(i), "x"}})) return false;
        }
        return true;
    };
    TReportPreview preview(doc);
    shown = &preview;
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    preview.resize(1200, 900);
    preview.show();
    preview.countPages();
    ASSERT_TRUE(preview.counted());
    EXPECT_TRUE(firstPageDuringCount);
    const int pages = preview.pageCount();
    ASSERT_GT(pages, 300);
    EXPECT_EQ(read, kLines);
    EXPECT_NEAR(preview.pageSize().width(), preview.P_View->viewport()->width() - 2 * TReportPreview::kGap,
                2);

    // The last page: one reading up to it, then its neighbours come without reading again.
    read = 0;
    EXPECT_GT(inked(preview.pageImage(pages - 1)), 100);
    EXPECT_EQ(read, kLines);
    read = 0;
    inked(preview.pageImage(pages - 2));
    EXPECT_EQ(read, 0);
    for (int page = 0; page < pages; page += 7)
        preview.pageImage(page);
    EXPECT_LE(preview.pagesKept(), TReportPreview::kLinesKept);

    QString printed;
    setModalRunner([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print) return int(QDialog::Rejected);
        printed = folder.file("printed.pdf");
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(printed);
        return int(QDialog::Accepted);
    });
    preview.P_Print->trigger();
    setModalRunner({});
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_GT(QFile(printed).size(), 1000);
    EXPECT_TRUE(preview.isVisible());
}

// A page the view reaches far from the pages kept is drawn at once without its lines, and its lines
// are read after the paint, with the window answering; a view that moves on to a page out of that
// reading's reach cuts it short and has its own page read instead.
TEST_F(ReportTest, ThePreviewReadsAFarPageAfterThePaint) {
    constexpr int kLines = 30000;
    int read = 0;
    int readsStarted = 0;
    int jumpTo = -1;
    TReportPreview* shown = nullptr;
    ReportDoc doc;
    doc.title = "T";
    doc.columnWidths = {1, 1};
    doc.stream = [&](const ReportLineSink& sink) {
        ++readsStarted;
        for (int i = 0; i < kLines; ++i) {
            ++read;
            // A paint of a far page while the view's reading runs.
            if (i == 100 && jumpTo >= 0 && shown->readingPages()) {
                shown->shownPageImage(jumpTo);
                jumpTo = -1;
            }
            if (!sink({ReportLine::Detail, {QStringLiteral("row%1").arg(i), "x"}})) return false;
        }
        return true;
    };
    TReportPreview preview(doc);
    shown = &preview;
    preview.resize(1200, 900);
    preview.show();
    preview.countPages();
    ASSERT_TRUE(preview.counted());
    const int pages = preview.pageCount();
    ASSERT_GT(pages, 300);

    read = 0;
    readsStarted = 0;
    const int middle = pages / 2;
    // The page's frame alone: the page number, no lines.
    const int frame = inked(preview.shownPageImage(middle));
    EXPECT_EQ(read, 0);
    jumpTo = pages - 1;
    // The reading for the middle page stops at the jump; the last page's reading follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readsStarted == 2 && !preview.readingPages(); }, 20000));
    EXPECT_EQ(read, 101 + kLines);
    read = 0;
    EXPECT_GT(inked(preview.shownPageImage(pages - 1)), frame + 100);
    EXPECT_EQ(read, 0);
    // The middle page was never kept: it is still to be read.
    EXPECT_EQ(inked(preview.shownPageImage(middle)), frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readsStarted == 3 && !preview.readingPages(); }, 20000));
    read = 0;
    EXPECT_GT(inked(preview.shownPageImage(middle)), frame + 100);
    EXPECT_EQ(read, 0);
}

// A report whose pages at the largest zoom run far taller than any widget may be: the view still
// scrolls to its last page.
TEST_F(ReportTest, ThePreviewReachesTheLastPageOfAVeryLongReport) {
    constexpr int kLines = 320000;
    ReportDoc doc;
    doc.title = "T";
    doc.columnWidths = {1, 1};
    doc.stream = [&](const ReportLineSink& sink) {
        for (int i = 0; i < kLines; ++i)
            if (!sink({ReportLine::Detail, {QStringLiteral("row%1").arg(i), "x"}})) return false;
        return true;
    };
    TReportPreview preview(doc);
    preview.resize(1200, 900);
    preview.show();
    preview.countPages();
    ASSERT_TRUE(preview.counted());
    preview.zoomBy(1000); // as far as it goes
    const qint64 height = qint64(preview.pageCount()) * (preview.pageSize().height() + TReportPreview::kGap);
    ASSERT_GT(height, qint64(QWIDGETSIZE_MAX));
    preview.P_Last->trigger();
    EXPECT_EQ(preview.currentPage(), preview.pageCount() - 1);
    EXPECT_EQ(preview.P_Page->value(), preview.pageCount());
}

} // namespace
