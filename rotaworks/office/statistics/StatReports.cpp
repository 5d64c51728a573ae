// The printed reports of the statistics window: summary, abnormalities, punches, symbols.
#include "statistics/StatReports.h"

#include "Clock.h"
#include "DateText.h"
#include "app/OfficeLang.h"
#include "tables/CalcTime.h"
#include "tables/DecimalRound.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace rotaworks {

namespace {

// The room between a cell's text and its neighbours, on each side, in points at the full size: two
// neighbouring values stand at least twice that apart.
constexpr double kCellPaddingPoints = 2;
// The captions and the lines print in 8 points, and in no less than 6 where the columns need it.
constexpr double kCellPoints = 8;
constexpr double kSmallestPoints = 6;
// The room between the band columns of a page whose records flow down several.
constexpr double kBandGapMillimetres = 5;
// A text with letters (a name, a department, a reason) may be cut short to its column, keeping this
// many characters at least; figures, times and dates always print whole.
constexpr qsizetype kKeptCharacters = 8;

QFont reportFont(double points, bool bold = false) {
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString text(const QString& section, const QString& key, const QString& def) {
    return GetLangText(section, key, def);
}

double heightOf(const QFont& font, QPaintDevice& device) {
    return QFontMetricsF(font, &device).height() * 1.35;
}

ReportGeometry pageGeometry(const ReportDoc& doc, QPagedPaintDevice& device) {
    ReportGeometry g;
    g.page = QRectF(device.pageLayout().paintRectPixels(device.logicalDpiX()));
    g.page.moveTo(0, 0);
    g.lineHeight = heightOf(reportFont(8), device);
    g.groupHeight = heightOf(reportFont(10), device);
    g.titleHeight = heightOf(reportFont(16, true), device);
    const double captions = g.lineHeight * doc.headerRows.size();
    g.bodyTop = g.page.top() + captions;
    g.bodyTopFirst = g.bodyTop + g.titleHeight + (doc.subtitle.isEmpty() ? 0 : g.lineHeight);
    g.bodyBottom = g.page.bottom() - g.lineHeight * (doc.note.isEmpty() ? 1.5 : 2.5);
    g.cellPadding = kCellPaddingPoints * device.logicalDpiX() / 72.0;
    g.bandGap = kBandGapMillimetres * device.logicalDpiX() / 25.4;
    return g;
}

// The width of a band column of the page, and where band `band` starts.
double bandWidthOf(const ReportDoc& doc, const ReportGeometry& g) {
    const int bands = std::max(1, doc.bandColumns);
    return (g.page.width() - (bands - 1) * g.bandGap) / bands;
}

double bandLeft(const ReportDoc& doc, const ReportGeometry& g, int band) {
    return g.page.left() + band * (bandWidthOf(doc, g) + g.bandGap);
}

double lineHeight(const ReportLine& line, const ReportGeometry& g) {
    return line.kind == ReportLine::GroupHeader ? g.groupHeight : g.lineHeight;
}

// Places the lines one after the other: down the band columns of a page, then on the next page.
class Pager {
public:
    Pager(const ReportDoc& doc, const ReportGeometry& g)
        : g_(g), bands_(std::max(1, doc.bandColumns)), y_(g.bodyTopFirst) {}

    ReportPlacement place(const ReportLine& line) {
        const double h = lineHeight(line, g_);
        if (y_ + h > g_.bodyBottom && y_ > (page_ == 0 ? g_.bodyTopFirst : g_.bodyTop)) {
            if (++band_ >= bands_) {
                band_ = 0;
                ++page_;
            }
            y_ = page_ == 0 ? g_.bodyTopFirst : g_.bodyTop;
        }
        const ReportPlacement at{page_, band_, y_};
        y_ += h;
        return at;
    }
    int pages() const { return page_ + 1; }

private:
    ReportGeometry g_;
    int bands_;
    int page_ = 0;
    int band_ = 0;
    double y_;
};

bool mayBeCut(const QString& text) {
    if (text.size() <= kKeptCharacters) return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The width each column needs, measured line by line: for its widest caption or value whole, and
// at least, with long texts cut short.
class ColumnNeeds {
public:
    ColumnNeeds(const ReportDoc& doc, QPaintDevice& device, double padding)
        : whole_(doc.columnWidths.size(), 0.0), least_(doc.columnWidths.size(), 0.0), padding_(padding),
          plain_(reportFont(kCellPoints), &device), bold_(reportFont(kCellPoints, true), &device) {
        for (const QStringList& row : doc.headerRows)
            measure(row, bold_);
    }
    void add(const ReportLine& line) {
        if (line.kind != ReportLine::GroupHeader && !line.spread)
            measure(line.cells, line.kind == ReportLine::Detail ? plain_ : bold_);
    }
    const QList<double>& whole() const { return whole_; }
    const QList<double>& least() const { return least_; }

private:
    void measure(const QStringList& cells, const QFontMetricsF& fm) {
        for (qsizetype i = 0; i < whole_.size() && i < cells.size(); ++i) {
            const QString& text = cells[i];
            if (text.isEmpty()) continue;
            // A little room beyond the measure, for the glyphs of a smaller size.
            const double width = fm.horizontalAdvance(text) * 1.02 + 2 * padding_;
            whole_[i] = std::max(whole_[i], width);
            least_[i] = std::max(
                least_[i],
                mayBeCut(text)
                    ? fm.horizontalAdvance(text.left(kKeptCharacters) + QChar(0x2026)) * 1.02 + 2 * padding_
                    : width);
        }
    }
    QList<double> whole_;
    QList<double> least_;
    double padding_;
    QFontMetricsF plain_;
    QFontMetricsF bold_;
};

double sumOf(const QList<double>& widths) {
    double sum = 0;
    for (const double w : widths)
        sum += w;
    return sum;
}

// The widths of the columns across `width`, and the font's scale. When every caption and value fits
// whole, the columns take the proportions the report asks for, except that no column is narrower
// than its texts, the others giving up what that takes. Otherwise the long texts are cut short
// first, the widest first; then, while even that does not fit, the font shrinks down to its
// smallest size; only beyond that do all columns shrink alike.
QList<double> fitColumns(const ReportDoc& doc, const ColumnNeeds& needs, double width, double* scale) {
    QList<double> need = needs.whole();
    QList<double> least = needs.least();
    const qsizetype n = need.size();
    *scale = 1;
    QList<double> widths(n, 0.0);
    if (sumOf(need) > width) {
        if (sumOf(least) > width) *scale = std::max(kSmallestPoints / kCellPoints, width / sumOf(least));
        for (qsizetype i = 0; i < n; ++i) {
            need[i] *= *scale;
            least[i] *= *scale;
        }
        const double atLeast = sumOf(least);
        if (atLeast > width) {
            for (qsizetype i = 0; i < n; ++i)
                widths[i] = least[i] * width / atLeast;
            return widths;
        }
        // The widest columns give up down to a common width, none below its least.
        const auto widthsAt = [&](double cap) {
            QList<double> w(n, 0.0);
            for (qsizetype i = 0; i < n; ++i)
                w[i] = std::max(least[i], std::min(need[i], cap));
            return w;
        };
        double low = 0;
        double high = width;
        for (int step = 0; step < 60; ++step) {
            const double cap = (low + high) / 2;
            (sumOf(widthsAt(cap)) > width ? high : low) = cap;
        }
        return widthsAt(low);
    }
    // Columns whose share is too small for their texts take what the texts need; the rest share
    // what is left by their proportions.
    QList<bool> atNeed(n, false);
    for (bool settled = false; !settled;) {
        settled = true;
        double left = width;
        double weights = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (atNeed[i])
                left -= need[i];
            else
                weights += doc.columnWidths[i];
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (atNeed[i]) continue;
            widths[i] = weights > 0 ? left * doc.columnWidths[i] / weights : 0;
            if (widths[i] < need[i]) {
                atNeed[i] = true;
                settled = false;
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i)
        if (atNeed[i]) widths[i] = need[i];
    return widths;
}

// Draws the cells in the columns `widths` from `left`, in the painter's font, each text cut short
// to its column less `padding` on either side.
void drawCells(QPainter& p, const ReportDoc& doc, const QList<double>& widths, const QStringList& cells,
               double left, double top, double height, double padding) {
    double x = left;
    const QFontMetricsF fm(p.font(), p.device());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        if (i < cells.size() && !cells[i].isEmpty()) {
            const QRectF cell(x + padding, top, std::max(0.0, widths[i] - 2 * padding), height);
            const Qt::Alignment a = i < doc.aligns.size() ? doc.aligns[i] : Qt::AlignLeft;
            p.drawText(cell, int(a | Qt::AlignVCenter),
                       fm.elidedText(cells[i], Qt::ElideRight, cell.width()));
        }
        x += widths[i];
    }
}

// Draws the cells of a spread line: equal parts of the width from `left`.
void drawSpread(QPainter& p, const QStringList& cells, double left, double width, double top, double height,
                double padding) {
    if (cells.isEmpty()) return;
    const QFontMetricsF fm(p.font(), p.device());
    const double part = width / double(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF cell(left + double(i) * part + padding, top, std::max(0.0, part - 2 * padding), height);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(cells[i], Qt::ElideRight, cell.width()));
    }
}

} // namespace

QString ReportNumber(double value) {
    QString s = FormatFixed(value, 2);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("0") || s == QLatin1String("-0")) return QString();
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

bool ForEachReportLine(const ReportDoc& doc, const ReportLineSink& sink) {
    for (const ReportLine& line : doc.lines)
        if (!sink(line)) return false;
    return !doc.stream || doc.stream(sink);
}

void PrepareReportDevice(const ReportDoc& doc, QPagedPaintDevice& device) {
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(doc.orientation);
    device.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

struct ReportCounter::State {
    State(const ReportDoc& doc, QPagedPaintDevice& device)
        : geometry(pageGeometry(doc, device)), pager(doc, geometry),
          needs(doc, device, geometry.cellPadding) {}
    ReportGeometry geometry;
    Pager pager;
    ColumnNeeds needs;
};

ReportCounter::ReportCounter(const ReportDoc& doc, QPagedPaintDevice& device)
    : doc_(doc), state_(std::make_unique<State>(doc, device)) {}

ReportCounter::~ReportCounter() = default;

ReportPlacement ReportCounter::add(const ReportLine& line) {
    state_->needs.add(line);
    return state_->pager.place(line);
}

ReportLayout ReportCounter::layout() const {
    ReportLayout l;
    l.geometry = state_->geometry;
    l.pages = state_->pager.pages();
    l.widths = fitColumns(doc_, state_->needs, bandWidthOf(doc_, l.geometry), &l.fontScale);
    l.printed = platform::DateTimeText(platform::now());
    return l;
}

ReportPageDrawer::ReportPageDrawer(const ReportDoc& doc, const ReportLayout& layout, QPainter& painter)
    : doc_(doc), layout_(layout), p_(painter) {}

void ReportPageDrawer::head(int page) {
    const ReportGeometry& g = layout_.geometry;
    const int bands = std::max(1, doc_.bandColumns);
    double y = g.page.top();
    if (page == 0) {
        p_.setFont(reportFont(16, true));
        p_.drawText(QRectF(g.page.left(), y, g.page.width(), g.titleHeight), Qt::AlignCenter, doc_.title);
        y += g.titleHeight;
        if (!doc_.subtitle.isEmpty()) {
            p_.setFont(reportFont(8));
            p_.drawText(QRectF(g.page.left(), y, g.page.width(), g.lineHeight),
                        int(doc_.subtitleAlign | Qt::AlignVCenter), doc_.subtitle);
            y += g.lineHeight;
        }
    }
    p_.setFont(reportFont(kCellPoints * layout_.fontScale, true));
    for (const QStringList& row : doc_.headerRows) {
        for (int b = 0; b < bands; ++b)
            drawCells(p_, doc_, layout_.widths, row, bandLeft(doc_, g, b), y, g.lineHeight,
                      g.cellPadding * layout_.fontScale);
        y += g.lineHeight;
    }
    if (!doc_.headerRows.isEmpty()) p_.drawLine(QPointF(g.page.left(), y), QPointF(g.page.right(), y));
}

void ReportPageDrawer::foot(int page) {
    const ReportGeometry& g = layout_.geometry;
    p_.setFont(reportFont(8));
    const double bottom = g.page.bottom() - g.lineHeight;
    if (!doc_.note.isEmpty())
        p_.drawText(QRectF(g.page.left(), bottom - g.lineHeight, g.page.width(), g.lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, doc_.note);
    const QRectF rect(g.page.left(), bottom, g.page.width(), g.lineHeight);
    p_.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, doc_.footer);
    p_.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, layout_.printed);
    // Rows added between the two readings may add a page: the total then counts it.
    p_.drawText(rect, Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("%1 / %2").arg(page + 1).arg(std::max(layout_.pages, page + 1)));
}

void ReportPageDrawer::line(const ReportPlacement& at, const ReportLine& line) {
    const ReportGeometry& g = layout_.geometry;
    const double bandWidth = bandWidthOf(doc_, g);
    const double left = bandLeft(doc_, g, at.band);
    const double h = lineHeight(line, g);
    if (line.kind == ReportLine::GroupHeader) {
        if (doc_.shadedGroups) p_.fillRect(QRectF(left, at.top, bandWidth, h), QColor(217, 217, 217));
        p_.setFont(reportFont(10, true));
        const QRectF text(left + g.cellPadding, at.top, bandWidth - 2 * g.cellPadding, h);
        p_.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(p_.font(), p_.device())
                        .elidedText(line.cells.value(0), Qt::ElideRight, text.width()));
        return;
    }
    // A spread line stands apart from the columns: its font keeps its size.
    const double scale = line.spread ? 1 : layout_.fontScale;
    p_.setFont(reportFont(kCellPoints * scale, line.kind != ReportLine::Detail));
    if (line.kind != ReportLine::Detail)
        p_.drawLine(QPointF(left, at.top), QPointF(left + bandWidth, at.top));
    if (line.spread)
        drawSpread(p_, line.cells, left, bandWidth, at.top, h, g.cellPadding);
    else
        drawCells(p_, doc_, layout_.widths, line.cells, left, at.top, h, g.cellPadding * scale);
}

int RenderReport(const ReportDoc& doc, QPagedPaintDevice& device) {
    PrepareReportDevice(doc, device);
    // A first reading counts the pages for the page footers and measures the columns, a second
    // draws the lines as they come: no more than a line is held at a time.
    ReportLayout layout;
    {
        ReportCounter counter(doc, device);
        ForEachReportLine(doc, [&](const ReportLine& line) {
            counter.add(line);
            return true;
        });
        layout = counter.layout();
    }
    QPainter p(&device);
    ReportPageDrawer drawer(doc, layout, p);
    Pager pager(doc, layout.geometry);
    int page = 0;
    drawer.head(page);
    ForEachReportLine(doc, [&](const ReportLine& line) {
        const ReportPlacement at = pager.place(line);
        while (page < at.page) {
            drawer.foot(page);
            device.newPage();
            drawer.head(++page);
        }
        drawer.line(at, line);
        return true;
    });
    drawer.foot(page);
    p.end();
    return page + 1;
}

std::vector<std::vector<PlacedReportLine>>
ReportPageLines(const ReportDoc& doc, const ReportGeometry& geometry, int first, int count) {
    std::vector<std::vector<PlacedReportLine>> pages(static_cast<size_t>(std::max(0, count)));
    Pager pager(doc, geometry);
    ForEachReportLine(doc, [&](const ReportLine& line) {
        const ReportPlacement at = pager.place(line);
        if (at.page >= first + count) return false;
        if (at.page >= first) pages[static_cast<size_t>(at.page - first)].push_back({at, line});
        return true;
    });
    return pages;
}

void SetReportCells(ReportDoc& doc, const ReportContext& ctx, const QString& title) {
    const QString section = QStringLiteral("ReportSource");
    doc.footer = text(section, QStringLiteral("Report_OP"), QStringLiteral(u"制表：")) + ctx.OPname;
    doc.subtitle = platform::DateText(ctx.FromDate) + QLatin1Char(' ') +
                   text(section, QStringLiteral("Report_Date"), QStringLiteral(u"至")) + QLatin1Char(' ') +
                   platform::DateText(ctx.ToDate);
    doc.title = ctx.Company + QLatin1Char(' ') + title;
}

// A rate is a whole percentage, 0 included: "0%", never a bare "%".
static QString RateText(double rate) {
    return QString::number(RoundHalfEven(rate), 'f', 0) + QLatin1Char('%');
}

ReportDoc StatSummaryReport(const std::vector<MemStat>& rows, const ReportContext& ctx) {
    const QString s = QStringLiteral("Report_Stat");
    auto cell = [&s](int n, const char16_t* def) {
        return text(s, QStringLiteral("Cell%1").arg(n), QString::fromUtf16(def));
    };
    ReportDoc doc;
    doc.orientation = QPageLayout::Landscape;
    SetReportCells(doc, ctx, cell(100, u"员工考勤统计总表"));
    static const char16_t* firstRow[16] = {u"姓名",   u"工号",   u"应到",     u"实到",  u"旷工", u"迟到",
                                           u"早退",   u"加班",   u"自由加班", u"外出",  u"公出", u"请假",
                                           u"未签到", u"未签退", u"工作时间", u"出勤率"};
    QStringList first;
    for (int i = 0; i < 16; ++i)
        first << cell(101 + i, firstRow[i]);
    // Units: items Normal, Normal, Absent, Late, Early, Overtime, FreeOT, Out, BLeave, Leave.
    static const int unitItems[10] = {0, 0, 5, 1, 2, 7, 8, 6, 3, 4};
    QStringList second{QString(), QString()};
    for (const int item : unitItems)
        second << ctx.unitCaptions[size_t(item)];
    second << cell(117, u"次") << cell(118, u"次") << cell(119, u"小时") << QStringLiteral("%");
    doc.headerRows = {first, second};
    doc.columnWidths = {10, 8};
    for (int i = 0; i < 14; ++i)
        doc.columnWidths << 6;
    doc.aligns = {Qt::AlignLeft, Qt::AlignLeft};
    for (int i = 0; i < 14; ++i)
        doc.aligns << Qt::AlignRight;

    struct Sums {
        int count = 0;
        std::array<double, 14> v{};
        void add(const MemStat& r) {
            ++count;
            const double values[14] = {r.Normal,    r.Actual,   r.Absenttime,   r.Latetime,
                                       r.Earlytime, r.Overtime, r.Freeovertime, r.Awaytime,
                                       r.Busyleave, r.Leave,    double(r.Noin), double(r.Noout),
                                       r.Worktime,  r.Attrate};
            for (size_t i = 0; i < 14; ++i)
                v[i] += values[i];
        }
        QStringList cells(const QString& caption) const {
            QStringList c{caption, QString::number(count)};
            for (size_t i = 0; i < 13; ++i)
                c << ReportNumber(v[i]);
            c << RateText(count ? v[13] / count : 0.0);
            return c;
        }
    };
    Sums total;
    Sums group;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MemStat& r = rows[i];
        if (i == 0 || rows[i - 1].Udept != r.Udept) {
            doc.lines.append({ReportLine::GroupHeader, {r.Udept}});
            group = Sums();
        }
        doc.lines.append({ReportLine::Detail,
                          {r.Uname, r.Ucode, ReportNumber(r.Normal), ReportNumber(r.Actual),
                           ReportNumber(r.Absenttime), ReportNumber(r.Latetime), ReportNumber(r.Earlytime),
                           ReportNumber(r.Overtime), ReportNumber(r.Freeovertime), ReportNumber(r.Awaytime),
                           ReportNumber(r.Busyleave), ReportNumber(r.Leave), ReportNumber(r.Noin),
                           ReportNumber(r.Noout), ReportNumber(r.Worktime), RateText(r.Attrate)}});
        group.add(r);
        total.add(r);
        if (i + 1 == rows.size() || rows[i + 1].Udept != r.Udept)
            doc.lines.append({ReportLine::GroupFooter, group.cells(cell(120, u"小计"))});
    }
    doc.lines.append({ReportLine::Summary, total.cells(cell(121, u"合计"))});
    return doc;
}

ReportDoc AbnormalReport(const std::vector<MemAbnor>& rows, const ReportContext& ctx) {
    const QString s = QStringLiteral("Report_Abnormal");
    auto cell = [&s](int n, const char16_t* def) {
        return text(s, QStringLiteral("Cell%1").arg(n), QString::fromUtf16(def));
    };
    ReportDoc doc;
    SetReportCells(doc, ctx, cell(100, u"员工考勤异常表"));
    // Cell103 stands over both time columns.
    doc.headerRows = {{cell(101, u"姓名"), cell(102, u"工号"), cell(103, u"异常日期/时间"), QString(),
                       cell(104, u"异常类型"), cell(105, u"时长"), cell(106, u"备注")}};
    doc.columnWidths = {10, 8, 16, 16, 10, 8, 10};
    for (size_t i = 0; i < rows.size(); ++i) {
        const MemAbnor& r = rows[i];
        if (i == 0 || rows[i - 1].Udept != r.Udept) doc.lines.append({ReportLine::GroupHeader, {r.Udept}});
        doc.lines.append({ReportLine::Detail,
                          {r.Uname, r.Ucode, r.Begintime, r.Endtime, r.Abnorshow, r.Timelong, r.Remark}});
    }
    return doc;
}

ReportDoc PunchListReport(std::vector<const MemRecord*> rows, const ReportContext& ctx) {
    const QString s = QStringLiteral("Report_Rec");
    ReportDoc doc;
    SetReportCells(doc, ctx, text(s, QStringLiteral("Cell100"), QStringLiteral(u"员工考勤记录表")));
    doc.bandColumns = 3;
    doc.columnWidths = {3, 2};
    // A month of a large site has hundreds of thousands of punches: their lines are made as the
    // report is read, never held all at once.
    doc.stream = [rows = std::make_shared<const std::vector<const MemRecord*>>(std::move(rows)),
                  countCaption = text(s, QStringLiteral("Cell101"), QStringLiteral(u"考勤次数:"))](
                     const ReportLineSink& sink) {
        const std::vector<const MemRecord*>& shown = *rows;
        int count = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const MemRecord& r = *shown[i];
            if (i == 0 || shown[i - 1]->Ucode != r.Ucode) {
                if (!sink({ReportLine::GroupHeader,
                           {r.Udept + QLatin1Char(' ') + r.Uname + QLatin1Char(' ') + r.Ucode}}))
                    return false;
                count = 0;
            }
            if (!sink({ReportLine::Detail, {calctime::punchText(r.Checktime), r.Utypename}})) return false;
            ++count;
            if (i + 1 == shown.size() || shown[i + 1]->Ucode != r.Ucode)
                if (!sink({ReportLine::GroupFooter, {countCaption, QString::number(count)}})) return false;
        }
        return true;
    };
    return doc;
}

ReportDoc DailyReport(const std::vector<MemDay>& rows, const ReportContext& ctx) {
    const QString s = QStringLiteral("Report_Day");
    ReportDoc doc;
    doc.orientation = QPageLayout::Landscape;
    SetReportCells(doc, ctx, text(s, QStringLiteral("Cell100"), QStringLiteral(u"员工每日考勤统计表")));
    QStringList head{text(s, QStringLiteral("Cell101"), QStringLiteral(u"姓名")),
                     text(s, QStringLiteral("Cell102"), QStringLiteral(u"工号"))};
    doc.columnWidths = {8, 6};
    for (int n = 0; n < 31; ++n) {
        // DayColumnTitle: the two-digit day of the month of From + n.
        head << ctx.FromDate.addDays(n).toString(QStringLiteral("dd"));
        doc.columnWidths << 2;
        doc.aligns.resize(2 + n + 1, Qt::AlignLeft);
        doc.aligns[2 + n] = Qt::AlignHCenter;
    }
    doc.headerRows = {head};
    doc.note =
        text(s, QStringLiteral("Cell103"),
             QStringLiteral(u"备注： /:正常   >:迟到  <:早退  -:旷工  [:未签到  ]:未签退    :休息  +:加班  "
                            u"BL:公出  L:请假")) +
        ctx.LeaveLegend;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MemDay& r = rows[i];
        if (i == 0 || rows[i - 1].Udept != r.Udept) doc.lines.append({ReportLine::GroupHeader, {r.Udept}});
        QStringList cells{r.Uname, r.Ucode};
        for (const SmallText& d : r.Day)
            cells << d.toString();
        doc.lines.append({ReportLine::Detail, cells});
    }
    return doc;
}

QPageLayout::Orientation GridPrintOrientation(int totalWidth) {
    return totalWidth % 725 <= 290 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

ReportDoc GridReport(const QAbstractItemModel& model, const std::vector<int>& columns,
                     const std::vector<int>& widths, const QString& title) {
    ReportDoc doc;
    doc.title = title;
    int total = 0;
    QStringList head;
    for (size_t i = 0; i < columns.size(); ++i) {
        head << model.headerData(columns[i], Qt::Horizontal).toString();
        const int w = i < widths.size() ? std::max(1, widths[i]) : 64;
        doc.columnWidths << w;
        total += w;
    }
    doc.orientation = GridPrintOrientation(total);
    doc.headerRows = {head};
    // A month's punch grid of a large site has hundreds of thousands of rows: their lines are made
    // from the model as the report is read, never held all at once. A model gone meanwhile ends the
    // reading as failed.
    doc.stream = [model = QPointer<const QAbstractItemModel>(&model), columns](const ReportLineSink& sink) {
        for (int row = 0; model && row < model->rowCount(); ++row) {
            QStringList cells;
            cells.reserve(qsizetype(columns.size()));
            for (const int c : columns)
                cells << model->data(model->index(row, c)).toString();
            if (!sink({ReportLine::Detail, cells})) return false;
        }
        return !model.isNull();
    };
    return doc;
}

} // namespace rotaworks
