// Where the punch notifications appear on the screen's edge and how they slide in and out.
#include "records/PopupGeometry.h"

namespace polldesk {

namespace {
// Exclusive right and bottom, as the work area's edges are counted here.
int rightOf(const QRect& r) {
    // QRect::right() and bottom() name the last pixel inside, one less than these sums; the
    // comparisons and one-pixel strips below need the edge just past it.
    return r.x() + r.width();
}
int bottomOf(const QRect& r) {
    return r.y() + r.height();
}

int mulDiv(int a, int b, int c) {
    // With n = 0, BlendColor therefore returns the channels of c1 instead of dividing by zero.
    if (c == 0) return 0;
    // The product is widened first so that it cannot overflow int. For a positive c, 5/2 gives
    // (10+2)/4 = 3 and -5/2 gives (-10-2)/4 = -3.
    const long long p = static_cast<long long>(a) * b;
    // Rounded to nearest, halves away from zero.
    return static_cast<int>(p >= 0 ? (2 * p + c) / (2 * c) : (2 * p - c) / (2 * c));
}
} // namespace

int TaskbarEdgeOf(const QRect& screen, const QRect& workArea) {
    // The first match wins, so a work area cut on several sides reports bottom before top, left
    // and right.
    if (bottomOf(workArea) < bottomOf(screen)) return EdgeBottom;
    if (workArea.y() > screen.y()) return EdgeTop;
    if (workArea.x() > screen.x()) return EdgeLeft;
    if (rightOf(workArea) < rightOf(screen)) return EdgeRight;
    return EdgeBottom;
}

bool PopupFits(int edge, int cascadeOffset, const QSize& size, const QPoint& start, const QRect& workArea) {
    if (edge == EdgeTop)
        return workArea.y() + start.y() + cascadeOffset + size.height() <= bottomOf(workArea);
    // An exact fit counts. With a work area from y 0 to 1040, start.y 10 and height 100, offset
    // 930 leaves 0 and fits, while 931 does not. The width is not checked.
    return bottomOf(workArea) - start.y() - cascadeOffset - size.height() >= workArea.y();
}

QPoint PopupPosition(int edge, int cascadeOffset, const QSize& size, const QPoint& start,
                     const QRect& workArea) {
    const int left =
        edge == EdgeLeft ? workArea.x() + start.x() : rightOf(workArea) - size.width() - start.x();
    const int top = edge == EdgeTop ? workArea.y() + start.y() + cascadeOffset
                                    : bottomOf(workArea) - start.y() - size.height() - cascadeOffset;
    return {left, top};
}

int NextCascadeOffset(int cascadeOffset, int height, int marge, bool cascade) {
    // Without cascading each window gets offset 0, the base position.
    return cascade ? cascadeOffset + height + marge : 0;
}

QRect CollapsedGeometry(int edge, const QRect& full) {
    switch (edge) {
    case EdgeLeft:
        return {full.x(), full.y(), 1, full.height()};
    case EdgeTop:
        return {full.x(), full.y(), full.width(), 1};
    case EdgeRight:
        // The strip lies on the outer edge: x 1610 and width 300 give x 1909. SlideInStep then
        // grows it back towards 1610.
        return {rightOf(full) - 1, full.y(), 1, full.height()};
    default:
        return {full.x(), bottomOf(full) - 1, full.width(), 1};
    }
}

SlideStep SlideInStep(int edge, const QRect& current, const QRect& full, int speed) {
    QRect r = current;
    const bool horizontal = edge == EdgeLeft || edge == EdgeRight;
    const int size = horizontal ? r.width() : r.height();
    const int fullSize = horizontal ? full.width() : full.height();
    // Returning `full` itself stops the last step from overshooting: at size 290 of 300 with speed
    // 20 the result is 300, not 310.
    if (size + speed >= fullSize) return {full, true};
    switch (edge) {
    case EdgeLeft:
        r.setWidth(size + speed);
        break;
    case EdgeTop:
        r.setHeight(size + speed);
        break;
    case EdgeRight:
        // Moving x back by as much as the width grows keeps the right edge still; the default case
        // does the same with the bottom edge.
        r = QRect(r.x() - speed, r.y(), size + speed, r.height());
        break;
    default:
        r = QRect(r.x(), r.y() - speed, r.width(), size + speed);
        break;
    }
    return {r, false};
}

SlideStep SlideOutStep(int edge, const QRect& current, int speed) {
    QRect r = current;
    const bool horizontal = edge == EdgeLeft || edge == EdgeRight;
    const int size = (horizontal ? r.width() : r.height()) - speed;
    // The last rectangle comes back unchanged, so the caller never gets an empty or negative size:
    // 15 left at speed 20 ends the slide.
    if (size <= 0) return {r, true};
    switch (edge) {
    case EdgeLeft:
        r.setWidth(size);
        break;
    case EdgeTop:
        r.setHeight(size);
        break;
    case EdgeRight:
        r = QRect(r.x() + speed, r.y(), size, r.height());
        break;
    default:
        r = QRect(r.x(), r.y() + speed, r.width(), size);
        break;
    }
    return {r, false};
}

QColor BlendColor(const QColor& c1, const QColor& c2, int i, int n) {
    // i = 0 gives c1 and i = n gives c2; from 0 to 255, step 1 of 2 gives 128. An i outside 0..n
    // can push a channel out of range. Alpha is not blended: the result is opaque.
    return QColor(c1.red() + mulDiv(i, c2.red() - c1.red(), n),
                  c1.green() + mulDiv(i, c2.green() - c1.green(), n),
                  c1.blue() + mulDiv(i, c2.blue() - c1.blue(), n));
}

} // namespace polldesk
