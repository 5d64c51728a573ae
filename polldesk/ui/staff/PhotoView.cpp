// Crops the selected area of a photo to the 100-pixel width employee photos are kept at.
#include "staff/PhotoView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace polldesk {

namespace {
// Shows a picture with zoom and scroll bars, lets the user drag out a selection of fixed
// proportions, and scales a cut-out area to the photo width. The selection and its anchor are kept
// in image pixels, so zooming and scrolling leave them on the same part of the picture. Painting
// shifts by the scroll position and then scales; toImage does the reverse for the mouse. Changes
// of picture, zoom or size recompute the scroll ranges.
constexpr double kAspect = 1.2; // height : width of a selection
constexpr int kDpi = 300;
constexpr double kInch = 0.0254;
} // namespace

QImage SelectedArea(const QImage& picture, const QRect& area) {
    // Cut to the picture first, because QImage::copy would pad the parts outside it with blank
    // pixels. No overlap gives a null image.
    const QRect inside = area.intersected(picture.rect());
    return inside.isEmpty() ? QImage() : picture.copy(inside);
}

QImage PhotoFromArea(const QImage& area) {
    if (area.isNull()) return {};
    // Keeps the proportions: 250 by 300 gives 300 * 100 / 250 = 120. A very flat area could round
    // to 0, which would make the scaled image null, hence at least 1.
    const int height =
        std::max(1, static_cast<int>(std::lround(double(area.height()) * kPhotoWidth / area.width())));
    QImage scaled = area.scaled(kPhotoWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // 300 dots per inch are 11811 per metre. This sets the stated resolution and leaves the pixels
    // alone.
    const int dotsPerMeter = static_cast<int>(std::lround(kDpi / kInch));
    scaled.setDotsPerMeterX(dotsPerMeter);
    scaled.setDotsPerMeterY(dotsPerMeter);
    return scaled;
}

TPhotoView::TPhotoView(QWidget* parent) : QAbstractScrollArea(parent) {
    setMinimumSize(200, 200);
    viewport()->setMouseTracking(false);
}

void TPhotoView::setImage(const QImage& image) {
    image_ = image;
    selection_ = {};
    updateScrollBars();
    viewport()->update();
}

void TPhotoView::setSelection(const QRect& area) {
    // A selection dragged past the picture's edge is cut there, so it can lose the 1.2 proportion.
    selection_ = area.intersected(image_.rect());
    viewport()->update();
}

void TPhotoView::clearSelection() {
    selection_ = {};
    viewport()->update();
}

void TPhotoView::setZoom(int percent) {
    percent = std::clamp(percent, 1, 500);
    // Compared after clamping: a wheel step up at 500 asks for 510, becomes 500 and ends here
    // without a signal.
    if (percent == zoom_) return;
    zoom_ = percent;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoom_);
}

void TPhotoView::fit() {
    if (image_.isNull()) return;
    const double sx = double(viewport()->width()) / image_.width();
    const double sy = double(viewport()->height()) / image_.height();
    // The tighter direction decides. An 800 by 1000 picture in a 600 by 500 viewport gives 0.75
    // and 0.5, so 50 percent.
    setZoom(std::max(1, static_cast<int>(std::min(sx, sy) * 100)));
}

void TPhotoView::updateScrollBars() {
    const QSize shown = image_.isNull() ? QSize() : image_.size() * (zoom_ / 100.0);
    const QSize view = viewport()->size();
    // A picture 1000 wide at 150 percent in a 600-pixel viewport scrolls from 0 to 900; one that
    // fits gets the range 0.
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TPhotoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

QPoint TPhotoView::toImage(const QPointF& at) const {
    const QPointF scrolled = at + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // With the view scrolled by 100 at 200 percent, viewport x 50 is image x 75. The point may lie
    // outside the picture.
    return (scrolled * 100.0 / zoom_).toPoint();
}

void TPhotoView::scrollTowards(const QPointF& at) {
    const QRect view = viewport()->rect();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (at.x() < view.left()) h->setValue(h->value() - static_cast<int>(view.left() - at.x()));
    if (at.x() > view.right()) h->setValue(h->value() + static_cast<int>(at.x() - view.right()));
    if (at.y() < view.top()) v->setValue(v->value() - static_cast<int>(view.top() - at.y()));
    if (at.y() > view.bottom()) v->setValue(v->value() + static_cast<int>(at.y() - view.bottom()));
}

void TPhotoView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().window());
    if (image_.isNull()) return;
    p.save();
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.scale(zoom_ / 100.0, zoom_ / 100.0);
    p.drawImage(0, 0, image_);
    if (!selection_.isEmpty()) {
        // The area outside the selection is marked.
        QRegion outside(image_.rect());
        outside -= QRegion(selection_);
        p.setClipRegion(outside);
        p.fillRect(image_.rect(), QColor(0, 0, 0, 96));
        // The clip excludes the selection, so it must go before the frame is drawn. Pen width 0
        // keeps the frame one pixel wide at every zoom.
        p.setClipping(false);
        p.setPen(QPen(Qt::white, 0, Qt::DashLine));
        p.drawRect(selection_);
    }
    p.restore();
}

void TPhotoView::mousePressEvent(QMouseEvent* event) {
    anchor_ = toImage(event->position());
    selection_ = {};
    viewport()->update();
}

void TPhotoView::mouseMoveEvent(QMouseEvent* event) {
    // Scrolls first, so that the pointer is converted with the new scroll position.
    scrollTowards(event->position());
    const QPoint at = toImage(event->position());
    const int w = std::abs(at.x() - anchor_.x());
    // The width alone sets the size; vertical movement only picks the direction. From anchor (200,
    // 200) to (150, 190) the width is 50, the height 60 and the corner (150, 140).
    const int h = static_cast<int>(std::lround(w * kAspect));
    const int x = at.x() < anchor_.x() ? anchor_.x() - w : anchor_.x();
    const int y = at.y() < anchor_.y() ? anchor_.y() - h : anchor_.y();
    setSelection(QRect(x, y, w, h));
}

void TPhotoView::wheelEvent(QWheelEvent* event) {
    const int step = event->angleDelta().y() > 0 ? 10 : -10;
    setZoom(zoom_ + step);
}

} // namespace polldesk
