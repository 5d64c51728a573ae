// The preview window of the printed reports: pages drawn as they are shown, zoom and print.
#pragma once

#include "statistics/StatReports.h"

#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QPrinter>
#include <functional>
#include <list>
#include <map>

class QAction;
class QLabel;
class QAbstractScrollArea;
class QSpinBox;

namespace rotaworks {

class TReportPages;

// The preview of a report. It opens maximised and fitted to the width, shows the first page as soon
// as its lines are read while the rest are counted, and draws only the pages in sight: a report of
// thousands of pages holds a few pages' lines and pictures, never all of them. Printing keeps the
// window open.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // Pages whose lines are kept.
    static constexpr size_t kLinesKept = 64;
    // Pages whose pictures are kept: as many as can be in sight at once, so that a paint draws no
    // page twice; a page fitted to a wide screen is taller than the view, its picture megabytes.
    size_t picturesKept() const;
    // Pages read at once when a page not kept is shown.
    static constexpr int kPagesRead = 8;

    explicit TReportPreview(const ReportDoc& doc, QWidget* parent = nullptr);
    ~TReportPreview() override;

    // Counts the pages, showing the first as soon as it is read; started when the window shows.
    void countPages();
    bool counted() const { return counted_; }
    int pageCount() const { return layout_.pages; }
    int currentPage() const; // 0 first
    void showPage(int page);
    double zoom() const { return zoom_; }
    void fitWidth();
    void fitPage();
    void zoomBy(double factor);
    // Prints through the print dialog (a PDF by printing to a file); the window stays open.
    void print();
    size_t pagesKept() const { return lines_.size(); }
    bool linesKept(int page) const { return lines_.count(page) != 0; }

    // The picture of a page at the current zoom (white paper, margins included), its lines read
    // first when they are not kept (the window answers meanwhile).
    QImage pageImage(int page);
    // The same for the view: a page whose lines are not kept is drawn without them, not kept, and its
    // lines are read after the paint, with the window answering.
    QImage shownPageImage(int page);
    // True while lines of pages far from the kept ones are read for the view.
    bool readingPages() const { return reading_; }
    QSize pageSize() const; // at the current zoom
    static constexpr int kGap = 12;

    QAction* P_First;
    QAction* P_Prior;
    QAction* P_Next;
    QAction* P_Last;
    QSpinBox* P_Page;
    QLabel* P_Count;
    QAction* P_ZoomIn;
    QAction* P_ZoomOut;
    QAction* P_FitWidth;
    QAction* P_FitPage;
    QAction* P_Print;
    QAction* P_Close;
    QAbstractScrollArea* P_View;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    QImage drawPage(int page, bool wait);
    const std::vector<PlacedReportLine>* linesOf(int page, bool wait);
    // Reads the lines of the pages around `page` with the window answering; false when it was cut
    // short: the window closed, or, for the view, the view went on to a page out of their reach.
    bool readAround(int page, bool forView);
    void want(int page);
    void readWanted();
    // The report, its rows read with the window answering: `input` says which events it takes.
    ReportDoc answeringDoc(QEventLoop::ProcessEventsFlags input, const std::function<bool()>& goOn) const;
    void keepLines(int page, std::vector<PlacedReportLine> lines);
    void layoutChanged();
    void updatePageControls();

    const ReportDoc& doc_;
    QPrinter printer_{QPrinter::HighResolution};
    ReportLayout layout_;
    QSizeF paper_;   // the whole sheet in the device's pixels
    QPointF margin_; // where the layout's page lies on it
    double zoom_ = 0.1;
    bool fitting_ = true; // the zoom follows the window's width
    bool counting_ = false;
    bool counted_ = false;
    bool closed_ = false;
    bool reading_ = false; // lines read for a page not kept
    bool printing_ = false;
    bool readScheduled_ = false;
    int wanted_ = -1; // a page the view shows without its lines
    std::map<int, std::vector<PlacedReportLine>> lines_;
    std::list<int> linesUsed_; // most recent first
    std::map<int, QImage> pictures_;
    std::list<int> picturesUsed_;
    TReportPages* pages_;
};

} // namespace rotaworks
