// The printed reports of the statistics window: summary, abnormalities, punches, symbols.
#pragma once

// The statistics window's printed reports: the statistics summary, the abnormality list, the punch
// list per employee, the daily symbol grid and the print of a grid as shown. Each report is built as
// a document of lines (titles, captions, group lines, detail lines, sums) and drawn with QPainter on
// any paged device: a printer for the preview and the print, a PDF writer for a file.

#include "tables/WorkTables.h"

#include <QDate>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace rotaworks {

struct ReportLine {
    enum Kind { Detail, GroupHeader, GroupFooter, Summary };
    Kind kind = Detail;
    QStringList cells; // one per column; a group header spans the width with its first cell
    // The cells share the width equally instead of standing in the columns (free texts under them).
    bool spread = false;
};

// Hands a report's lines one at a time to the sink, in order; the sink gives false to stop. False
// when stopped or when reading the lines failed.
using ReportLineSink = std::function<bool(const ReportLine&)>;
using ReportLineSource = std::function<bool(const ReportLineSink&)>;

struct ReportDoc {
    QString title;    // Cell100, 16 points, on the first page
    QString subtitle; // Cell2, the date range
    Qt::Alignment subtitleAlign = Qt::AlignHCenter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int bandColumns = 1;           // the detail flows down this many columns of the page
    QList<double> columnWidths;    // relative widths of the cells of a line
    QList<Qt::Alignment> aligns;   // per cell; left when missing
    QList<QStringList> headerRows; // captions printed at the top of every page
    QList<ReportLine> lines;
    // Lines too many to hold (rows read from a query): read again, after `lines`, at every drawing,
    // so that a report of any length is drawn page by page.
    ReportLineSource stream;
    QString footer;            // Cell1: "制表：" and the operator
    QString note;              // a line above the page footer on every page (the symbol legend)
    bool shadedGroups = false; // the group headings stand on a grey ground
};

// Every line of the report: `lines`, then those of `stream`.
bool ForEachReportLine(const ReportDoc& doc, const ReportLineSink& sink);

// The page of a report (A4 in its orientation, 10 mm margins).
void PrepareReportDevice(const ReportDoc& doc, QPagedPaintDevice& device);

// Where a report's lines go on one kind of page, in the device's pixels: line heights and the
// rectangles every page shares.
struct ReportGeometry {
    QRectF page;
    double lineHeight = 0;   // detail, captions, footer (8 points)
    double groupHeight = 0;  // department lines (10 points)
    double titleHeight = 0;  // title (16 points)
    double bodyTopFirst = 0; // below the title and the captions on the first page
    double bodyTop = 0;      // below the captions on the other pages
    double bodyBottom = 0;   // above the note and the page footer
    double cellPadding = 0;  // the room on each side of a cell's text, at the full font size
    double bandGap = 0;      // between the band columns of a page
};

// Where a line lies: page, band column and top.
struct ReportPlacement {
    int page = 0;
    int band = 0;
    double top = 0;
};

struct PlacedReportLine {
    ReportPlacement at;
    ReportLine line;
};

// What the drawing of any page needs: the geometry, the columns' widths, the number of pages.
struct ReportLayout {
    ReportGeometry geometry;
    QList<double> widths;
    // The size of the captions' and the lines' font against its 8 points: smaller only where the
    // columns' values do not fit the page otherwise.
    double fontScale = 1;
    int pages = 1;
    QString printed; // the print date and time of the page footers
};

// Places the lines one by one and measures the columns, without drawing: the number of pages and
// the columns' widths of the lines so far.
class ReportCounter {
public:
    // `device` must have been prepared (PrepareReportDevice).
    ReportCounter(const ReportDoc& doc, QPagedPaintDevice& device);
    ~ReportCounter();
    ReportPlacement add(const ReportLine& line);
    ReportLayout layout() const;

private:
    struct State;
    const ReportDoc& doc_;
    std::unique_ptr<State> state_;
};

// Draws the parts of a page: the head (title, captions), the lines and the foot.
class ReportPageDrawer {
public:
    ReportPageDrawer(const ReportDoc& doc, const ReportLayout& layout, QPainter& painter);
    void head(int page);
    void foot(int page);
    void line(const ReportPlacement& at, const ReportLine& line);

private:
    const ReportDoc& doc_;
    const ReportLayout& layout_;
    QPainter& p_;
};

// The lines of `count` pages from page `first`, read from the start of the report and no further
// than those pages.
std::vector<std::vector<PlacedReportLine>>
ReportPageLines(const ReportDoc& doc, const ReportGeometry& geometry, int first, int count);

// Draws the report; returns the number of pages.
int RenderReport(const ReportDoc& doc, QPagedPaintDevice& device);

// "#.##": at most two decimals, no trailing zeros, no leading zero, nothing for 0.
QString ReportNumber(double value);

// What every report shows besides its table.
struct ReportContext {
    QString Company;
    QString OPname;
    QDate FromDate;
    QDate ToDate;
    std::array<QString, 9> unitCaptions; // per statistic item (ItemUnitCaption)
    QString LeaveLegend;
};

// The common cells: Cell1, Cell2 and Cell100 with the report's title.
void SetReportCells(ReportDoc& doc, const ReportContext& ctx, const QString& title);

// frReport1: MemStat in its order, a group per department with its count and sums, the total.
ReportDoc StatSummaryReport(const std::vector<MemStat>& rows, const ReportContext& ctx);
// frReport2: MemAbnor, a group per department.
ReportDoc AbnormalReport(const std::vector<MemAbnor>& rows, const ReportContext& ctx);
// frReport3: the punches shown (under the record filter), a group per employee with its count, in
// three columns. Its lines are made from `rows` as they are read (the report's `stream`): the rows
// must stay as they are while the report is in use.
ReportDoc PunchListReport(std::vector<const MemRecord*> rows, const ReportContext& ctx);
// frReport4: MemDay with 31 day columns titled by the days of the month from FromDate.
ReportDoc DailyReport(const std::vector<MemDay>& rows, const ReportContext& ctx);

// Landscape when the sum of the visible columns' widths modulo 725 is at most 290.
QPageLayout::Orientation GridPrintOrientation(int totalWidth);

// The print of a grid as shown: the visible columns in shown order, their captions and widths, every
// row, under `title`. The rows are read from `model` at every drawing of the report (its `stream`):
// the model must stay as it is while the report is in use.
ReportDoc GridReport(const QAbstractItemModel& model, const std::vector<int>& columns,
                     const std::vector<int>& widths, const QString& title);

// The preview window of a report (zoom, pages, print; a PDF by printing to a file), maximised and
// fitted to the width; it draws the pages as they are shown and stays open after printing. Modal
// through RunModal.
void PreviewReport(const ReportDoc& doc, QWidget* parent);

} // namespace rotaworks
