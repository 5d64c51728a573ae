/*
 * Draws the list of leaves on a paged device and returns the number of pages. PrintLeaveReport
 * derives its layout from the page size and the font heights, so it adapts to the device's
 * resolution, and takes its fixed texts from LeaveReportCell. Column heads and footer are repeated
 * on each page; the title and the period stand on the first only.
 */
#include "LeaveReport.h"

#include "OfficeGlobals.h"
#include "OfficeLang.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace rotaworks {

// Cell names are matched without regard to case; an unknown name gives an empty text.
QString LeaveReportCell(const QString& cell, const QDate& from, const QDate& to) {
    const QString name = cell.toLower();
    const QString section = QStringLiteral("Report_Leave");
    if (name == QLatin1String("cell1"))
        return GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_OP"),
                           QStringLiteral("制表：")) +
               CZY.Name;
    if (name == QLatin1String("cell2"))
        return from.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_Date"),
                           QStringLiteral("至")) +
               QLatin1Char(' ') + to.toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("cell100"))
        return BasePar.Company + QLatin1Char(' ') +
               GetLangText(section, QStringLiteral("Cell100"), QStringLiteral("员工请假明细表"));
    static const std::pair<const char*, const char*> titles[] = {{"cell101", "姓名"},
                                                                 {"cell102", "编号"},
                                                                 {"cell103", "起止时间"},
                                                                 {"cell104", "类别"},
                                                                 {"cell105", "请假原因"}};
    // The language key is rebuilt as "Cell101" whatever the case of the request, while the table
    // supplies the default text.
    for (const auto& t : titles)
        if (name == QLatin1String(t.first))
            return GetLangText(section, cell.left(1).toUpper() + cell.mid(1).toLower(),
                               QString::fromUtf8(t.second));
    return {};
}

int PrintLeaveReport(QPagedPaintDevice& device, const std::vector<LeaveReportRow>& rows, const QDate& from,
                     const QDate& to, const QDateTime& printed) {
    QPainter painter(&device);
    // The painter is inactive when it could not begin on the device; 0 then tells the caller that
    // nothing was drawn.
    if (!painter.isActive()) return 0;
    const QRect page = painter.viewport();
    const int margin = page.width() / 20;
    const QRect area = page.adjusted(margin, margin, -margin, -margin);
    QFont body = painter.font();
    body.setPointSize(10);
    QFont title = body;
    title.setPointSize(16);
    title.setBold(true);
    // Measuring against the device gives the height in its own units; half a height is added as
    // spacing, so a font height of 40 makes lines of 60.
    const int line = QFontMetrics(body, &device).height() * 3 / 2;
    // Name, number, start, end, type, reason: parts of the width.
    const int parts[] = {3, 3, 5, 5, 3, 6};
    // x[i] is the left edge of column i and x[6] the right edge of the last. The parts add up to
    // 25, so a width of 1000 gives columns of 120, 120, 200, 200, 120 and 240.
    int x[7] = {area.left()};
    for (int i = 0; i < 6; ++i)
        x[i + 1] = x[i] + area.width() * parts[i] / 25;
    // Draws one line of text across columns `first` to `last`, which lets the heading of the times
    // span both start and end.
    auto cell = [&](int y, int first, int last, const QString& text, int align = Qt::AlignLeft) {
        painter.drawText(QRect(x[first], y, x[last + 1] - x[first], line), align | Qt::AlignVCenter, text);
    };

    const int titleHeight = QFontMetrics(title, &device).height() * 3 / 2;
    // Room for the title, the period line and the column heads is kept on every page, so that each
    // page holds the same number of rows and the row arithmetic below stays simple.
    const int top = area.top() + titleHeight + line * 2;
    const int bottom = area.bottom() - line * 2;
    // At least one row per page, as the page count divides by this and a very small page would
    // otherwise give 0.
    const int perPage = std::max(1, (bottom - top) / line);
    // Rounds up: 45 rows at 20 per page give (45 + 19) / 20 = 3 pages. An empty list gives 0,
    // raised to 1, so that the title and heads are still printed.
    const int pages =
        std::max(1, static_cast<int>((rows.size() + static_cast<size_t>(perPage) - 1) / perPage));
    for (int p = 0; p < pages; ++p) {
        // The painter already starts on a first page; asking for a new one there would leave a
        // blank sheet in front.
        if (p > 0) device.newPage();
        int y = area.top();
        if (p == 0) {
            painter.setFont(title);
            painter.drawText(QRect(area.left(), y, area.width(), titleHeight), Qt::AlignCenter,
                             LeaveReportCell(QStringLiteral("Cell100"), from, to));
            painter.setFont(body);
            painter.drawText(QRect(area.left(), y + titleHeight, area.width(), line),
                             Qt::AlignRight | Qt::AlignVCenter,
                             LeaveReportCell(QStringLiteral("Cell2"), from, to));
        }
        painter.setFont(body);
        y = top - line;
        cell(y, 0, 0, LeaveReportCell(QStringLiteral("Cell101"), from, to));
        cell(y, 1, 1, LeaveReportCell(QStringLiteral("Cell102"), from, to));
        cell(y, 2, 3, LeaveReportCell(QStringLiteral("Cell103"), from, to), Qt::AlignHCenter);
        cell(y, 4, 4, LeaveReportCell(QStringLiteral("Cell104"), from, to));
        cell(y, 5, 5, LeaveReportCell(QStringLiteral("Cell105"), from, to));
        painter.drawLine(area.left(), top, area.right(), top);
        y = top;
        // With 20 rows per page, the second page (p = 1) takes rows 20 to 39, or fewer when the
        // list ends before.
        for (int i = p * perPage; i < std::min<int>((p + 1) * perPage, static_cast<int>(rows.size())); ++i) {
            const LeaveReportRow& r = rows[static_cast<size_t>(i)];
            const QString texts[] = {r.Username, r.Userid, r.BeginTime, r.EndTime, r.LeaveType, r.Whys};
            for (int c = 0; c < 6; ++c)
                cell(y, c, c, texts[c]);
            y += line;
        }
        // The footer takes the last line of the area, one blank line below the rows. Its three
        // texts share one rectangle and are kept apart by their alignment alone.
        const int footer = area.bottom() - line;
        painter.drawLine(area.left(), footer, area.right(), footer);
        painter.drawText(QRect(area.left(), footer, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                         LeaveReportCell(QStringLiteral("Cell1"), from, to));
        painter.drawText(QRect(area.left(), footer, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                         printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        painter.drawText(QRect(area.left(), footer, area.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(p + 1));
    }
    return pages;
}

} // namespace rotaworks
