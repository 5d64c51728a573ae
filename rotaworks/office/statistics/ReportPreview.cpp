// The preview window of the printed reports: pages drawn as they are shown, zoom and print.
#include "statistics/ReportPreview.h"

#include "FileDialog.h"
#include "ProgressThrottle.h"
#include "RowFeed.h"
#include "widgets/Dialogs.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace rotaworks {

// The pages one under the other; only those in sight are drawn. The view scrolls over the pages'
// whole height without a widget that tall, so a report of any length and zoom reaches its last page.
class TReportPages : public QAbstractScrollArea {
public:
    explicit TReportPages(TReportPreview* preview) : QAbstractScrollArea(preview), preview_(preview) {
        setObjectName(QStringLiteral("P_View"));
        viewport()->setObjectName(QStringLiteral("P_Pages"));
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The scroll ranges for the pages as they are now (their number, the zoom).
    void layoutPages() {
        const QSize page = preview_->pageSize();
        const qint64 height =
            qint64(preview_->pageCount()) * (page.height() + TReportPreview::kGap) + TReportPreview::kGap;
        const int width = page.width() + 2 * TReportPreview::kGap;
        QScrollBar* vertical = verticalScrollBar();
        vertical->setRange(
            0, int(std::clamp<qint64>(height - viewport()->height(), 0, std::numeric_limits<int>::max())));
        vertical->setPageStep(viewport()->height());
        vertical->setSingleStep(std::max(1, page.height() / 20));
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        layoutPages();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void paintEvent(QPaintEvent* event) override {
        QPainter p(viewport());
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QSize page = preview_->pageSize();
        const qint64 step = page.height() + TReportPreview::kGap;
        if (step <= 0) return;
        const qint64 top = verticalScrollBar()->value();
        // Centred while narrower than the view.
        const int x = page.width() + 2 * TReportPreview::kGap <= viewport()->width()
                          ? (viewport()->width() - page.width()) / 2
                          : TReportPreview::kGap - horizontalScrollBar()->value();
        const qint64 first = std::max<qint64>(0, (top + event->rect().top() - TReportPreview::kGap) / step);
        const qint64 last =
            std::min<qint64>(preview_->pageCount() - 1, (top + event->rect().bottom()) / step);
        for (qint64 n = first; n <= last; ++n)
            p.drawImage(QPoint(x, int(TReportPreview::kGap + n * step - top)),
                        preview_->shownPageImage(int(n)));
    }

private:
    TReportPreview* preview_;
};

namespace {

// Qt's print dialog browses for its output file with QFileDialog's own function, whose dialog reads
// the files it lists for their types and so drops this process's locks on the database when it
// shows its folder: its browse button opens the programs' file dialog instead.
void BrowseForTheOutputWithOurDialog(QPrintDialog& dialog) {
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!browse || !name) return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, name] {
        const QString file = platform::GetSaveFileName(
            &dialog, QCoreApplication::translate("QPrintDialog", "Print To File ..."), name->text(),
            QString(), QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty()) name->setText(QDir::toNativeSeparators(file));
    });
}

QAction* addTool(QToolBar* bar, const char* name, const QString& text, const QKeySequence& key = {}) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// How often a long reading of the report lets the window answer: often enough that a loaded
// machine, which stretches the time between two turns, still answers within a tenth of a second.
constexpr qint64 kAnswerMs = 20;

// What the zoom may be, in screen pixels per device pixel: from a tenth to four times the size of
// the paper on a screen of 96 dots per inch.
double clampZoom(double zoom, int dpi) {
    const double natural = 96.0 / std::max(1, dpi);
    return std::clamp(zoom, natural * 0.1, natural * 4);
}

} // namespace

TReportPreview::TReportPreview(const ReportDoc& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(doc.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    PrepareReportDevice(doc_, printer_);
    const int dpi = printer_.resolution();
    paper_ = printer_.pageLayout().fullRectPixels(dpi).size();
    margin_ = printer_.pageLayout().paintRectPixels(dpi).topLeft();
    // Until the lines are counted: the page's frame, without widths.
    layout_ = ReportCounter(doc_, printer_).layout();

    auto* bar = new QToolBar(this);
    P_First = addTool(bar, "P_First", QStringLiteral("首页"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    P_Prior = addTool(bar, "P_Prior", QStringLiteral("上一页"), QKeySequence(Qt::Key_PageUp));
    P_Page = new QSpinBox(bar);
    P_Page->setObjectName(QStringLiteral("P_Page"));
    P_Page->setRange(1, 1);
    P_Page->setMinimumWidth(P_Page->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 24);
    bar->addWidget(P_Page);
    P_Count = new QLabel(bar);
    P_Count->setObjectName(QStringLiteral("P_Count"));
    bar->addWidget(P_Count);
    P_Next = addTool(bar, "P_Next", QStringLiteral("下一页"), QKeySequence(Qt::Key_PageDown));
    P_Last = addTool(bar, "P_Last", QStringLiteral("末页"), QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    P_ZoomIn = addTool(bar, "P_ZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn);
    P_ZoomOut = addTool(bar, "P_ZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut);
    P_FitWidth = addTool(bar, "P_FitWidth", QStringLiteral("适合宽度"));
    P_FitPage = addTool(bar, "P_FitPage", QStringLiteral("整页"));
    bar->addSeparator();
    P_Print = addTool(bar, "P_Print", QStringLiteral("打印"), QKeySequence::Print);
    P_Close = addTool(bar, "P_Close", QStringLiteral("关闭"));

    pages_ = new TReportPages(this);
    P_View = pages_;
    P_View->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(P_View, 1);

    connect(P_First, &QAction::triggered, this, [this] { showPage(0); });
    connect(P_Prior, &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    connect(P_Next, &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    connect(P_Last, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(P_Page, &QSpinBox::editingFinished, this, [this] { showPage(P_Page->value() - 1); });
    connect(P_ZoomIn, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(P_ZoomOut, &QAction::triggered, this, [this] { zoomBy(0.8); });
    connect(P_FitWidth, &QAction::triggered, this, &TReportPreview::fitWidth);
    connect(P_FitPage, &QAction::triggered, this, &TReportPreview::fitPage);
    connect(P_Print, &QAction::triggered, this, &TReportPreview::print);
    connect(P_Close, &QAction::triggered, this, &QDialog::reject);
    connect(P_View->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TReportPreview::updatePageControls);
    layoutChanged();
}

TReportPreview::~TReportPreview() {
    // The dialog's own end takes the focus from the page number and may move the scroll bar: what
    // they signal then must not reach this part of the window, which is gone by then.
    P_Page->disconnect(this);
    P_View->verticalScrollBar()->disconnect(this);
}

void TReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fitting_) fitWidth();
    // The window first shows, then the lines are read.
    if (!counting_ && !counted_) QTimer::singleShot(0, this, &TReportPreview::countPages);
}

void TReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (fitting_) fitWidth();
}

void TReportPreview::done(int result) {
    // A count still reading stops at its next line.
    closed_ = true;
    QDialog::done(result);
}

void TReportPreview::countPages() {
    if (counting_ || counted_) return;
    counting_ = true;
    closed_ = false;
    ReportCounter counter(doc_, printer_);
    std::vector<std::vector<PlacedReportLine>> first(static_cast<size_t>(kPagesRead));
    int complete = 0; // pages whose lines are all read
    platform::ProgressThrottle throttle(kAnswerMs);
    // While the database sorts or reads, the window answers and may be closed.
    const tallydb::WaitingForRows waiting([this] {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        return !closed_;
    });
    ForEachReportLine(doc_, [&](const ReportLine& line) {
        const ReportPlacement at = counter.add(line);
        if (at.page < kPagesRead) first[static_cast<size_t>(at.page)].push_back({at, line});
        if (at.page > complete) {
            // The first page is shown as soon as it is whole, with the columns measured so far.
            const bool firstPage = complete == 0;
            for (; complete < at.page; ++complete)
                if (complete < kPagesRead)
                    keepLines(complete, std::move(first[static_cast<size_t>(complete)]));
            if (firstPage) {
                layout_ = counter.layout();
                layoutChanged();
                QApplication::processEvents();
                return !closed_;
            }
        }
        if (throttle.due()) {
            P_Count->setText(QStringLiteral("/ %1 …").arg(at.page + 1));
            QApplication::processEvents();
        }
        return !closed_;
    });
    counting_ = false;
    if (closed_) return;
    layout_ = counter.layout();
    for (int n = complete; n < std::min(kPagesRead, layout_.pages); ++n)
        keepLines(n, std::move(first[static_cast<size_t>(n)]));
    counted_ = true;
    layoutChanged();
}

void TReportPreview::keepLines(int page, std::vector<PlacedReportLine> lines) {
    linesUsed_.remove(page);
    linesUsed_.push_front(page);
    lines_[page] = std::move(lines);
    while (linesUsed_.size() > kLinesKept) {
        lines_.erase(linesUsed_.back());
        linesUsed_.pop_back();
    }
}

const std::vector<PlacedReportLine>* TReportPreview::linesOf(int page, bool wait) {
    auto found = lines_.find(page);
    if (found == lines_.end()) {
        // While the count runs, only the pages it kept are drawn: the report is read once at a time.
        if (!counted_) return nullptr;
        if (!wait || reading_) {
            want(page);
            return nullptr;
        }
        readAround(page, false);
        found = lines_.find(page);
        if (found == lines_.end()) return nullptr;
    }
    linesUsed_.remove(page);
    linesUsed_.push_front(page);
    return &found->second;
}

ReportDoc TReportPreview::answeringDoc(QEventLoop::ProcessEventsFlags input,
                                       const std::function<bool()>& goOn) const {
    ReportDoc doc = doc_;
    if (!doc_.stream) return doc;
    doc.stream = [source = doc_.stream, input, goOn](const ReportLineSink& sink) {
        platform::ProgressThrottle throttle(kAnswerMs);
        return source([&](const ReportLine& line) {
            if (throttle.due()) QApplication::processEvents(input);
            return goOn() && sink(line);
        });
    };
    return doc;
}

bool TReportPreview::readAround(int page, bool forView) {
    // The pages around it come with it: those a reader turns to next, forward or back.
    const int from = std::max(0, std::min(page - kPagesRead / 2, layout_.pages - kPagesRead));
    const int count = std::min(kPagesRead, layout_.pages - from);
    // A view that moved on to a page out of this reach makes its reading pointless.
    const auto goOn = [this, from, count, forView] {
        return !closed_ && (!forView || wanted_ < 0 || (wanted_ >= from && wanted_ < from + count));
    };
    reading_ = true;
    std::vector<std::vector<PlacedReportLine>> read;
    bool whole = false;
    {
        const tallydb::WaitingForRows waiting([&goOn] {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            return goOn();
        });
        read = ReportPageLines(answeringDoc(QEventLoop::AllEvents, goOn), layout_.geometry, from, count);
        whole = goOn();
    }
    reading_ = false;
    if (whole)
        for (size_t i = 0; i < read.size(); ++i)
            if (from + static_cast<int>(i) != page) keepLines(from + static_cast<int>(i), std::move(read[i]));
    // Kept last, as the most recent.
    if (whole && size_t(page - from) < read.size()) keepLines(page, std::move(read[size_t(page - from)]));
    // A page the view asked for meanwhile, while nobody was going to read it.
    if (wanted_ >= 0) want(wanted_);
    return whole;
}

void TReportPreview::want(int page) {
    wanted_ = page;
    if (readScheduled_) return;
    readScheduled_ = true;
    QTimer::singleShot(0, this, &TReportPreview::readWanted);
}

void TReportPreview::readWanted() {
    readScheduled_ = false;
    // A read or a print that runs looks at the wanted page when it ends.
    if (reading_ || printing_) return;
    while (!closed_ && wanted_ >= 0 && lines_.find(wanted_) == lines_.end()) {
        const int page = wanted_;
        const bool read = readAround(page, true);
        pages_->viewport()->update();
        // Read, or failed where the view stands: the next paint asks again if it must.
        if (read || wanted_ == page) break;
    }
    wanted_ = -1;
}

size_t TReportPreview::picturesKept() const {
    const int step = pageSize().height() + kGap;
    return size_t(P_View->viewport()->height() / std::max(1, step)) + 2;
}

QSize TReportPreview::pageSize() const {
    return QSize(std::max(1, int(std::lround(paper_.width() * zoom_))),
                 std::max(1, int(std::lround(paper_.height() * zoom_))));
}

QImage TReportPreview::pageImage(int page) {
    return drawPage(page, true);
}

QImage TReportPreview::shownPageImage(int page) {
    return drawPage(page, false);
}

QImage TReportPreview::drawPage(int page, bool wait) {
    const auto found = pictures_.find(page);
    if (found != pictures_.end()) {
        picturesUsed_.remove(page);
        picturesUsed_.push_front(page);
        return found->second;
    }
    // The reports print black on white paper: a page's picture needs one byte a pixel, a quarter
    // of a colour picture (a page fitted to a wide screen is then two and a half megabytes).
    QImage image(pageSize(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    const std::vector<PlacedReportLine>* lines = nullptr;
    // The picture has the printer's resolution, so that the report's fonts take the sizes they
    // take on paper; the painter scales the device's pixels down to the zoom.
    const int dotsPerMeter = int(std::lround(printer_.resolution() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(zoom_, zoom_);
        p.translate(margin_);
        ReportPageDrawer drawer(doc_, layout_, p);
        drawer.head(page);
        lines = linesOf(page, wait);
        if (lines)
            for (const PlacedReportLine& placed : *lines)
                drawer.line(placed.at, placed.line);
        drawer.foot(page);
    }
    // A page drawn before its lines were read is drawn again once they are.
    if (!lines && counted_) return image;
    picturesUsed_.remove(page);
    picturesUsed_.push_front(page);
    pictures_[page] = image;
    while (picturesUsed_.size() > picturesKept()) {
        pictures_.erase(picturesUsed_.back());
        picturesUsed_.pop_back();
    }
    return image;
}

void TReportPreview::layoutChanged() {
    pictures_.clear();
    picturesUsed_.clear();
    pages_->layoutPages();
    P_Page->setRange(1, std::max(1, layout_.pages));
    updatePageControls();
}

int TReportPreview::currentPage() const {
    const int step = pageSize().height() + kGap;
    // The page that fills the middle of the view.
    const int middle = P_View->verticalScrollBar()->value() + P_View->viewport()->height() / 2;
    return std::clamp(middle / std::max(1, step), 0, std::max(0, layout_.pages - 1));
}

void TReportPreview::updatePageControls() {
    const int page = currentPage();
    const QSignalBlocker block(P_Page);
    P_Page->setValue(page + 1);
    P_Count->setText(counted_ ? QStringLiteral("/ %1").arg(layout_.pages)
                              : QStringLiteral("/ %1 …").arg(layout_.pages));
    P_First->setEnabled(page > 0);
    P_Prior->setEnabled(page > 0);
    P_Next->setEnabled(page + 1 < layout_.pages);
    P_Last->setEnabled(page + 1 < layout_.pages);
}

void TReportPreview::showPage(int page) {
    page = std::clamp(page, 0, std::max(0, layout_.pages - 1));
    P_View->verticalScrollBar()->setValue(page * (pageSize().height() + kGap));
    updatePageControls();
}

void TReportPreview::fitWidth() {
    fitting_ = true;
    const int width = P_View->viewport()->width() - 2 * kGap;
    const int page = currentPage();
    zoom_ = clampZoom(width / paper_.width(), printer_.resolution());
    layoutChanged();
    showPage(page);
}

void TReportPreview::fitPage() {
    fitting_ = false;
    const int page = currentPage();
    const QSize view = P_View->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    zoom_ = clampZoom(std::min(view.width() / paper_.width(), view.height() / paper_.height()),
                      printer_.resolution());
    layoutChanged();
    showPage(page);
}

void TReportPreview::zoomBy(double factor) {
    fitting_ = false;
    const int page = currentPage();
    zoom_ = clampZoom(zoom_ * factor, printer_.resolution());
    layoutChanged();
    showPage(page);
}

void TReportPreview::print() {
    QPrintDialog dialog(&printer_, this);
    BrowseForTheOutputWithOurDialog(dialog);
    if (RunModal(dialog) != QDialog::Accepted) return;
    // Thousands of pages take a while: the window goes on painting, without taking input.
    printing_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const auto goOn = [] { return true; };
        const tallydb::WaitingForRows waiting([] {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            return true;
        });
        RenderReport(answeringDoc(QEventLoop::ExcludeUserInputEvents, goOn), printer_);
    }
    QApplication::restoreOverrideCursor();
    printing_ = false;
    if (wanted_ >= 0) want(wanted_);
}

void PreviewReport(const ReportDoc& doc, QWidget* parent) {
    TReportPreview preview(doc, parent);
    RunModal(preview);
}

} // namespace rotaworks
