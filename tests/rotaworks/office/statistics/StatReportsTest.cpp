// The statistics reports drawn to PDF: pages and the texts a reader finds in them.

#include "statistics/StatReports.h"
#include "Clock.h"
#include "OpsFixture.h"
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
